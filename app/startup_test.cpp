#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/program.h"
#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
#include "data/installer.h"
#include "data/program_run.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using screen::K_ESC;
using screen::K_RETURN;

const Date kToday = Date::Ymd(2026, 3, 5);

// A program directory made by the installer, as `vxkbr --install` makes it.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    prog_ = dir_ / "prog";
    Status s = data::Install(data::DefaultFileSystem(), prog_.string(),
                             (testing::SourceDir() / "templates").string());
    EXPECT_TRUE(s.ok()) << s.ToString();
  }

  RunResult Run(std::string_view word = "", const ProgramSetup& setup = {}) {
    return RunVxkbr(t_, prog_, word, kToday, setup);
  }
  // Accepts the data-safety notice of the first start. The keys typed
  // after it wait through the 3-second notice of the rebuilt indexes.
  void Accept() { t_.Type("J"); }
  void Leave() {
    t_.Key(K_ESC);
    t_.Type("j");
  }
  bool Exists(const char* name) const { return fs::exists(prog_ / name); }

  testing::TempDir dir_;
  fs::path prog_;
  screen::HeadlessTerminal t_;
};

TEST_F(StartupTest, FirstStartShowsTheNoticeRebuildsIndexesAndEndsWithZero) {
  Accept();
  Leave();
  std::vector<std::string> row1;  // at each opening of the help system
  RunResult r = Run("", [&](Program& p) {
    p.registry.Register("HILFE_AUF", [&](std::span<const expr::Value>, expr::Environment&) {
      row1.push_back(std::string(Trim(p.s.grid().RowText(1))));
      return expr::Value::Int(0);
    });
  });
  EXPECT_EQ(row1,
            (std::vector<std::string>{"Alle Stammdateien wurden erfolgreich reorganisiert", ""}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(t_.pending(), 0u);
  for (const char* index : {"HILFE.NTX", "JAHRNAME.NTX", "JAHRNR.NTX", "KR.NTX", "MATCH.NTX",
                            "NUMMER.NTX", "IND_DRUC.NTX", "NAME.NTX"})
    EXPECT_TRUE(Exists(index)) << index;
  EXPECT_EQ(t_.shown().at(10, 10).ch, ' ');  // screen cleared at the exit
  EXPECT_EQ(t_.cursor_shape(), screen::CursorShape::normal);
}

TEST_F(StartupTest, SecondStartGoesStraightToTheMenu) {
  Accept();
  Leave();
  Run();
  fs::remove(prog_ / "KR.NTX");  // one missing index brings the notice back
  Accept();
  Leave();
  EXPECT_EQ(Run().exit_code, 0);
  EXPECT_TRUE(Exists("KR.NTX"));
  Leave();
  bool notice = false;
  RunResult r = Run("", [&](Program& p) {
    p.registry.Register("HILFE_AUF", [&](std::span<const expr::Value>, expr::Environment&) {
      notice = p.s.grid().Text(0, 0, 28) == "ACHTUNG!  Wichtiger Hinweis:";
      return expr::Value::Int(0);
    });
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(notice);
}

// Which index missing at the next start leads to the data-safety notice
// and the rebuild of the master indexes: each of the seven the start-up
// checks (found without regard to case), not an index the tables rebuild
// on their own when they are opened (NAME.NTX of the clients, AUF_NR.NTX of
// the transfer file).
TEST_F(StartupTest, EachCheckedMasterIndexMissingBringsTheNoticeAndItsRebuild) {
  Accept();
  Leave();
  ASSERT_EQ(Run().exit_code, 0);
  struct Case {
    const char* file;
    const char* renamed;  // instead of removed: the name on the disk
    bool notice;
  } cases[] = {
      {"HILFE.NTX", nullptr, true},   {"JAHRNAME.NTX", nullptr, true},
      {"JAHRNR.NTX", nullptr, true},  {"KR.NTX", nullptr, true},
      {"MATCH.NTX", nullptr, true},   {"NUMMER.NTX", nullptr, true},
      {"IND_DRUC.NTX", nullptr, true}, {"KR.NTX", "kr.ntx", false},
      {"NAME.NTX", nullptr, false},   {"AUF_NR.NTX", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renamed ? c.renamed : c.file);
    if (c.renamed) {
      fs::rename(prog_ / c.file, prog_ / c.renamed);
    } else {
      fs::remove(prog_ / c.file);
    }
    if (c.notice) Accept();
    Leave();
    std::string row1 = "?";  // at the opening of the help system
    RunResult r = Run("", [&](Program& p) {
      p.registry.Register("HILFE_AUF", [&](std::span<const expr::Value>, expr::Environment&) {
        if (row1 == "?") row1 = std::string(Trim(p.s.grid().RowText(1)));
        return expr::Value::Int(0);
      });
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(t_.pending(), 0u);
    EXPECT_EQ(row1, c.notice ? "Alle Stammdateien wurden erfolgreich reorganisiert" : "");
    if (c.notice) {
      EXPECT_TRUE(Exists(c.file));
    }
    if (c.renamed) fs::rename(prog_ / c.renamed, prog_ / c.file);
  }
}

TEST_F(StartupTest, DecliningTheNoticeEndsWithoutRebuilding) {
  t_.Type("x");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.farewell, "... dann eben nicht ....\n");
  EXPECT_EQ(t_.shown().Text(0, 0, 24), "... dann eben nicht ....");
  EXPECT_FALSE(Exists("KR.NTX"));
}

// A second copy started by mistake on a single-user installation is
// refused before it touches a file: the leftover work file stays, no index
// is rebuilt, no notice is asked.
TEST_F(StartupTest, ASecondCopyOfASingleUserInstallationIsRefusedBeforeItWritesAnything) {
  auto first = data::ProgramRun::Open(data::DefaultFileSystem(), prog_.string());
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE((*first)->Alone().ok());
  std::ofstream(prog_ / "ABCXYZ.TMP") << "x";
  const auto before = fs::last_write_time(prog_ / "PARAM01.DBF");
  t_.Type(" ");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  ASSERT_TRUE(r.error);
  std::string lines;
  for (const std::string& l : *r.error) lines += l + "\n";
  EXPECT_NE(lines.find(Dos("VX-KBR läuft in diesem Verzeichnis bereits")), std::string::npos)
      << lines;
  EXPECT_TRUE(Exists("ABCXYZ.TMP"));
  EXPECT_FALSE(Exists("KR.NTX"));
  EXPECT_EQ(fs::last_write_time(prog_ / "PARAM01.DBF"), before);

  first->reset();  // the first copy ends: the next start goes through
  Accept();
  Leave();
  EXPECT_EQ(Run().exit_code, 0);
  EXPECT_FALSE(Exists("ABCXYZ.TMP"));
  EXPECT_TRUE(Exists("KR.NTX"));
}

TEST_F(StartupTest, MissingSettingsFileShowsThePlainWordsWindow) {
  fs::remove(prog_ / "PARAM01.DBF");
  t_.Type(" ");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  ASSERT_TRUE(r.error);
  EXPECT_EQ((*r.error)[0], Dos("Datei PARAM01.DBF ist nicht vorhanden! Könnte es sein,"));
  EXPECT_EQ(t_.shown().Text(7, 23, 33), "FOLGENDER FEHLER IST AUFGETRETEN:");
  EXPECT_EQ(t_.shown().Text(9, 13, 17), "Datei PARAM01.DBF");
}

TEST_F(StartupTest, DamagedSettingsFileShowsTheTechnicalWindow) {
  fs::resize_file(prog_ / "PARAM01.DBF", 40);
  t_.Type(" ");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  ASSERT_TRUE(r.error);
  EXPECT_TRUE((*r.error)[0].starts_with("Art des Fehlers : ")) << (*r.error)[0];
  EXPECT_EQ((*r.error)[1], "Funktionsname ..: PARA_DEKL");
}

TEST_F(StartupTest, StartWordChoosesTheColourSet) {
  struct Row {
    const char* word;
    screen::Attr work;  // F_HINTERDU at the frame
    bool graphics_colour;
  };
  for (const Row& r : {Row{"", 0x1F, true}, Row{"sw", 0x07, false}, Row{"SW", 0x07, true},
                       Row{"farbe", 0x1F, true}}) {
    SCOPED_TRACE(r.word);
    screen::Attr frame = 0;
    bool colour = false;
    Accept();
    Leave();
    Run(r.word, [&](Program& p) {
      p.registry.Register("HILFE_AUF", [&](std::span<const expr::Value>, expr::Environment&) {
        frame = p.s.grid().at(23, 0).attr;
        colour = p.g.graf_farbe;
        return expr::Value::Int(0);
      });
    });
    EXPECT_EQ(frame, r.work);
    EXPECT_EQ(colour, r.graphics_colour);
    fs::remove(prog_ / "KR.NTX");
  }
}

TEST_F(StartupTest, SettingsRecordFillsTheGlobals) {
  Accept();
  Leave();
  Globals seen;
  Run("", [&](Program& p) {
    p.registry.Register("HILFE_AUF", [&](std::span<const expr::Value>, expr::Environment&) {
      seen = p.g;
      return expr::Value::Int(0);
    });
  });
  EXPECT_EQ(seen.d_druck, "LPT1");
  EXPECT_EQ(seen.d_einheit, seen.d_druck);
  EXPECT_EQ(seen.mitkomma, seen.strich);
  EXPECT_GT(seen.s_laenge, 0);
  EXPECT_FALSE(seen.d_schoenei.empty());
  EXPECT_EQ(seen.s_pfad, fs::absolute(prog_));
  EXPECT_EQ(seen.kbr_dat, kToday);
  EXPECT_EQ(seen.std_nr5, Dos("Hauptmenü"));
  EXPECT_FALSE(seen.ClientChosen());
}

TEST_F(StartupTest, MarkerFileDeclaresANetworkInstallation) {
  for (bool marker : {false, true}) {
    SCOPED_TRACE(marker);
    if (marker) std::ofstream(prog_ / "netzwerk.kbr") << "";
    bool netz = !marker;
    Accept();
    Leave();
    Run("", [&](Program& p) {
      p.registry.Register("HILFE_AUF", [&](std::span<const expr::Value>, expr::Environment&) {
        netz = p.g.s_netz;
        return expr::Value::Int(0);
      });
    });
    EXPECT_EQ(netz, marker);
    fs::remove(prog_ / "KR.NTX");
  }
}

TEST_F(StartupTest, AltMShowsTheFreeMemoryUntilAKeyAndRestoresTheFooter) {
  Accept();
  t_.Key(screen::K_ALT_M);
  t_.Key(screen::K_F9);  // looks at the screen while the notice waits
  t_.Type(" ");          // ends the notice
  t_.Key(screen::K_F9);  // looks again on the menu bar
  Leave();
  std::vector<std::string> footers;
  RunResult r = Run("", [&](Program& p) {
    p.s.hot_keys().BindDirect(screen::K_F9, [&] { footers.push_back(p.s.grid().RowText(24)); });
  });
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_EQ(footers.size(), 2u);
  EXPECT_NE(footers[0].find("Freier Arbeitsspeicher: "), std::string::npos) << footers[0];
  EXPECT_NE(footers[0].find(" Kbyte"), std::string::npos);
  EXPECT_NE(footers[1].find(Dos("Hauptmenü")), std::string::npos) << footers[1];
}

TEST_F(StartupTest, DataReorganisationFromTheMenuShowsEveryPart) {
  Accept();
  t_.Type("d");
  t_.Key(K_RETURN);  // Datenreorganisation; the keys typed ahead survive its closing pause
  Leave();
  Leave();
  screen::CellGrid seen;
  int helps = 0;
  fs::remove(prog_ / "NAME.NTX");
  RunResult r = Run("", [&](Program& p) {
    p.registry.Register("HILFE_AUF", [&](std::span<const expr::Value>, expr::Environment&) {
      if (++helps == 3) seen = p.s.grid();  // start-up, DIENST02, then DIENST01
      return expr::Value::Int(0);
    });
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(seen.Text(1, 25, 30), "Datenreorganisation-Stammdaten");
  EXPECT_EQ(seen.Text(9, 15, 50), "Stammdaten werden reorganisiert - Bitte warten    ");
  EXPECT_EQ(seen.Text(12, 21, 31), "Kontendatei wurde reorganisiert");
  EXPECT_EQ(seen.Text(14, 20, 34), "Mandantendatei wurde reorganisiert");
  EXPECT_EQ(seen.Text(16, 22, 30), Dos("Jahrgänge wurden reorganisiert"));
  EXPECT_EQ(seen.Text(18, 21, 31), "Hilfssystem wurde reorganisiert");
  EXPECT_EQ(seen.Text(21, 13, 50), "Alle Stammdateien wurden erfolgreich reorganisiert");
  EXPECT_EQ(seen.at(8, 9).ch, 0xDA);
  EXPECT_EQ(seen.at(10, 9).ch, 0xC3);
  EXPECT_EQ(seen.at(20, 69).ch, 0xB4);
  EXPECT_TRUE(Exists("NAME.NTX"));
}

TEST_F(StartupTest, FatalErrorDuringTheRunEndsThroughTheErrorWindow) {
  Accept();
  t_.Key(screen::K_F9);
  t_.Type(" ");  // the key that ends the error window
  RunResult r = Run("", [&](Program& p) { p.s.hot_keys().SetKey(screen::K_F9, "gibtsnicht"); });
  EXPECT_EQ(r.exit_code, 1);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(t_.shown().Text(15, 23, 33), "PROGRAMMENDE MIT BELIEBIGER TASTE");
  EXPECT_EQ(t_.pending(), 0u);
}

}  // namespace
}  // namespace vx::app
