#include "app/prg_wahl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/main_menu.h"
#include "app/standard_screen.h"
#include "app/subsystems.h"
#include "base/cp437.h"
#include "booking/year_lock.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/installer.h"
#include "data/year_presence.h"
#include "master/client.h"
#include "master/client_fields.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using screen::K_ESC;
using screen::K_RETURN;

// An installed program directory with client 01 and its year 2026, and a
// client choice that picks them.
class WorkAreaTest : public ::testing::Test {
 protected:
  WorkAreaTest() : s_(t_, false), p_(s_, Installed()) {
    p_.g.SetProgramDir(p_.dir);
    p_.g.ResetWorkingState(Date::Ymd(2026, 3, 5));
    StandardBi(s_, p_.g);
    p_.registry.Register("WAEHLEN", [this](std::span<const expr::Value>, expr::Environment&) {
      ++choices_;
      p_.g.mnummer = "01";
      p_.g.kal_jahr = "2026";
      p_.g.mname = "Muster GmbH";
      p_.g.mrahmen = "DATEV-03";
      p_.g.durchlauf = true;
      return expr::Value::Int(0);
    });
  }

  fs::path Installed() {
    fs::path prog = dir_ / "prog";
    Status s = data::Install(data::DefaultFileSystem(), prog.string(),
                             (testing::SourceDir() / "templates").string());
    EXPECT_TRUE(s.ok()) << s.ToString();
    fs::create_directories(prog / "01" / "2026");
    for (const char* f : {"BUCHEN.DBF", "MAKRO.DBF", "MAND_ST.DBF", "OFFPOST.DBF", "ANLAGEN.DBF",
                          "NUMMER.DBF", "DATEV-03.DBF"})
      fs::copy_file(prog / f, prog / "01" / "2026" / f);
    return prog;
  }

  // A network installation with client 01 and its year 2026 chosen.
  void Network() {
    std::ofstream(p_.dir / "NETZWERK.KBR") << "";
    p_.g.s_netz = true;
    p_.g.mnummer = "01";
    p_.g.kal_jahr = "2026";
    p_.g.mrahmen = "DATEV-03";
  }

  void AddYearRecord() {
    data::Session session(p_.dirs.fs());
    data::WorkArea& years = master::OpenYears(session, p_.dirs, false);
    ASSERT_TRUE(years.AppendBlank().ok());
    master::PutText(years, data::jahrgang::kNummer, "01");
    master::PutText(years, data::jahrgang::kJahr, "2026");
    master::PutText(years, data::jahrgang::kRahmen, "DATEV-03");
    ASSERT_TRUE(session.CloseAll().ok());
  }

  // Registers `name` as a procedure that notes where and how it ran.
  void Record(const char* name) {
    p_.registry.Register(name, [this, name](std::span<const expr::Value>, expr::Environment&) {
      Seen s;
      s.name = name;
      s.dir = p_.dirs.current();
      s.kind = p_.g.uebergabe;
      s.chart_open = p_.session.Find("RAHMEN") != nullptr;
      seen_.push_back(s);
      return expr::Value::Int(0);
    });
  }
  // Esc closes the pull-down that is open again, Esc and J leave the bar.
  void Leave(bool list_open = true) {
    if (list_open) t_.Key(K_ESC);
    t_.Key(K_ESC);
    t_.Type("j");
  }

  struct Seen {
    std::string name;
    std::string dir;
    BookingKind kind;
    bool chart_open;
  };
  testing::TempDir dir_;
  screen::HeadlessTerminal t_;
  screen::Screen s_;
  Program p_;
  int choices_ = 0;
  std::vector<Seen> seen_;
};

TEST_F(WorkAreaTest, BookingEntriesRunInTheYearAndReopenTheirPullDown) {
  Record("B_LISTE");
  t_.Type("b");
  t_.Key(K_RETURN);  // Geschäftsbuchungen, the highlighted first entry
  // Typed ahead: kept through the 3-second notice of the year reorganisation.
  t_.Type("o");  // the list is open again: Offene-Posten-Buchungen
  t_.Type("a");  // and again: Anlagebuchungen
  Leave();
  Hauptmenu(p_);
  EXPECT_EQ(choices_, 1);
  ASSERT_EQ(seen_.size(), 3u);
  const BookingKind kinds[] = {BookingKind::gbuch, BookingKind::obuch, BookingKind::abuch};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen_[i].dir, "01/2026");
    EXPECT_EQ(seen_[i].kind, kinds[i]);
    EXPECT_TRUE(seen_[i].chart_open);
  }
  EXPECT_EQ(p_.dirs.current(), "");
  EXPECT_EQ(p_.session.Find("RAHMEN"), nullptr);
  for (const char* index : {"BUCHEN.NTX", "OFFEN.NTX", "MATCH_ST.NTX", "DATEV-01.NTX"})
    EXPECT_TRUE(fs::exists(p_.dir / "01" / "2026" / index)) << index;
  EXPECT_TRUE(p_.g.nummer.automatik);
  EXPECT_EQ(p_.g.nummer.kassenkto, "1000  ");
  EXPECT_EQ(p_.g.nummer.mmerk_dat, p_.g.kbr_dat);
  EXPECT_NE(s_.grid().RowText(24).find("Mandant:  01  ->  Muster GmbH"), std::string::npos);
}

TEST_F(WorkAreaTest, TheRegisteredBookingListRunsInTheYear) {
  RegisterSubsystems(p_);
  p_.registry.Register("WAEHLEN", [this](std::span<const expr::Value>, expr::Environment&) {
    p_.g.mnummer = "01";
    p_.g.kal_jahr = "2026";
    p_.g.mname = "Muster GmbH";
    p_.g.mrahmen = "DATEV-03";
    p_.g.durchlauf = true;
    return expr::Value::Int(0);
  });
  t_.Type("b");
  t_.Key(K_RETURN);
  t_.Type("n");  // the journal is empty: no booking, the list closes
  Leave();
  Hauptmenu(p_);
  EXPECT_EQ(t_.pending(), 0u);
  EXPECT_TRUE(fs::exists(p_.dir / "01" / "2026" / "BUCHEN.NTX"));
  EXPECT_EQ(p_.dirs.current(), "");
}

TEST_F(WorkAreaTest, MissingYearDirectoryIsAFatalError) {
  AddYearRecord();
  fs::remove_all(p_.dir / "01" / "2026");
  t_.Type("b");
  t_.Key(K_RETURN);
  try {
    Hauptmenu(p_);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::missing_file);
  }
  EXPECT_EQ(p_.dirs.current(), "");
}

// The year chosen was deleted since (at another workstation): the user is
// told, and the program goes on with no client chosen.
TEST_F(WorkAreaTest, AYearDeletedSinceItWasChosenIsRefused) {
  fs::remove_all(p_.dir / "01" / "2026");
  Record("B_LISTE");
  t_.Type("b");
  t_.Key(K_RETURN);
  t_.Type("x");  // "Dieses Kalenderjahr wurde nicht angelegt - beliebige Taste"
  Leave(false);
  Hauptmenu(p_);
  EXPECT_EQ(t_.pending(), 0u);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(p_.dirs.current(), "");
  EXPECT_FALSE(p_.g.ClientChosen());
}

// The work entries of a year beside another workstation of a network
// installation: one that only has the year entered, and one that books in
// it. Work that writes the year's files takes booking's claim on the year;
// work that removes or replaces them needs the year to itself. A refused
// entry says why and the program goes on.
TEST_F(WorkAreaTest, WorkOnAYearWaitsForTheOtherWorkstation) {
  Network();
  const fs::path year = p_.dir / "01" / "2026";
  for (const char* procedure : {"AB_LISTE", "MAND_VOREI", "KTO_MAND", "EA_MAKRO", "SALDO_KORR"}) {
    Record(procedure);
  }
  std::string row_1;
  s_.hot_keys().BindDirect(screen::K_F12, [&] { row_1 = s_.grid().RowText(1); });
  enum Other { away, present, booking };
  struct Case {
    const char* welchmenu;
    const char* procedure;
    Other other;
    bool runs;
  } cases[] = {
      {"m_bestand", "AB_LISTE", away, true},      {"m_bestand", "AB_LISTE", present, true},
      {"m_bestand", "AB_LISTE", booking, false},  {"m_system", "MAND_VOREI", present, true},
      {"m_system", "MAND_VOREI", booking, false}, {"m_rahmen", "KTO_MAND", booking, false},
      {"m_makro", "EA_MAKRO", booking, false},    {"m_saldo", "SALDO_KORR", away, true},
      {"m_saldo", "SALDO_KORR", present, false},  {"m_saldo", "SALDO_KORR", booking, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.welchmenu + std::string(" ") + std::to_string(c.other));
    data::Session other_session(p_.dirs.fs());
    data::Dirs other_dirs(p_.dirs.fs(), p_.dir.string());
    ASSERT_TRUE(other_dirs.Cd("01/2026"));
    std::unique_ptr<data::YearPresence> there;
    std::unique_ptr<booking::YearLock> books;
    if (c.other != away)
      there = std::move(data::YearPresence::Enter(p_.dirs.fs(), year.string()).value());
    YearNumbering n;
    if (c.other == booking) {
      books = std::move(booking::YearLock::Acquire(other_session, other_dirs, true, n).value());
    }
    seen_.clear();
    row_1.clear();
    s_.input().Keyboard(screen::KeySeq{});  // the Return the last entry left for its pull-down
    if (!c.runs) t_.Keys({screen::K_F12, 'x'});
    PrgWahl(p_, c.welchmenu, "");
    EXPECT_EQ(t_.pending(), 0u) << s_.grid().RowText(1) << "|" << s_.grid().RowText(24);
    EXPECT_EQ(seen_.size(), c.runs ? 1u : 0u);
    if (!c.runs) {
      const bool whole = std::string_view(c.procedure) == "SALDO_KORR";
      const std::string want =
          whole ? data::YearPresence::InUseMessage() : booking::YearLock::BusyMessage();
      EXPECT_NE(row_1.find(want), std::string::npos) << row_1;
    }
    EXPECT_EQ(p_.dirs.current(), "");
  }
}

// While a work entry writes the year, the other workstation cannot start
// booking in it.
TEST_F(WorkAreaTest, NoBookingBesideTheClientSettings) {
  Network();
  Status other_booking;
  p_.registry.Register("MAND_VOREI", [&](std::span<const expr::Value>, expr::Environment&) {
    data::Session other_session(p_.dirs.fs());
    data::Dirs other_dirs(p_.dirs.fs(), p_.dir.string());
    EXPECT_TRUE(other_dirs.Cd("01/2026"));
    YearNumbering n;
    other_booking = booking::YearLock::Acquire(other_session, other_dirs, true, n).status();
    return expr::Value::Int(0);
  });
  PrgWahl(p_, "m_system", "");
  EXPECT_EQ(other_booking.code(), Code::locked);
}

// A year whose indexes are missing is reorganised on entering it, but
// never while another workstation is in it.
TEST_F(WorkAreaTest, NoReorganisationBesideAnotherWorkstation) {
  Network();
  Record("AB_LISTE");
  const fs::path year = p_.dir / "01" / "2026";
  auto there = data::YearPresence::Enter(p_.dirs.fs(), year.string());
  ASSERT_TRUE(there.ok());
  t_.Keys({'x'});
  PrgWahl(p_, "m_bestand", "");
  EXPECT_EQ(t_.pending(), 0u);
  EXPECT_TRUE(seen_.empty());
  EXPECT_FALSE(fs::exists(year / "BUCHEN.NTX"));
  there->reset();
  s_.input().Keyboard(screen::KeySeq{});
  PrgWahl(p_, "m_bestand", "");
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(fs::exists(year / "BUCHEN.NTX"));
}

TEST_F(WorkAreaTest, ClientAndYearFromTheTablesCannotLeaveTheProgramDirectory) {
  p_.registry.Register("WAEHLEN", [this](std::span<const expr::Value>, expr::Environment&) {
    p_.g.mnummer = "..";
    p_.g.kal_jahr = "2026";
    p_.g.durchlauf = true;
    return expr::Value::Int(0);
  });
  t_.Type("b");
  t_.Key(K_RETURN);
  EXPECT_THROW(Hauptmenu(p_), FatalError);
  EXPECT_EQ(p_.dirs.current(), "");
}

TEST_F(WorkAreaTest, EvaluationListsReachDestinationAndReport) {
  std::vector<std::string> reports;
  p_.registry.Register("MONITOR", [this](std::span<const expr::Value>, expr::Environment&) {
    p_.g.wohin = "monitor";
    return expr::Value::Int(0);
  });
  p_.registry.Register("AUSDRUCK", [&](std::span<const expr::Value> a, expr::Environment&) {
    reports.push_back(a[0].str() + " " + a[1].str() + " " + a[2].str() + " " + a[3].str());
    return expr::Value::Int(0);
  });
  p_.registry.Register("MONAT_WAHL", [this](std::span<const expr::Value>, expr::Environment&) {
    p_.g.wahl_datum = Date::Ymd(2026, 2, 1);
    return expr::Value::Int(0);
  });
  t_.Type("a");
  t_.Key(K_RETURN);  // Allgemeine Auswertungen
  t_.Type("m");      // Mandanten-Kontenplan
  t_.Key(K_ESC);     // leaves the list; the pull-down opens again
  t_.Type("m");      // Auswertungen Monat
  t_.Key(K_RETURN);  // Summen- und Saldenliste
  t_.Key(K_ESC);
  Leave();
  Hauptmenu(p_);
  EXPECT_EQ(reports,
            (std::vector<std::string>{"monitor nuraufdruck() kto_plan(.F.) kto_plan(.T.)",
                                      "monitor makt_veraend(wahl_datum) mpakt_veraend(wahl_datum) "
                                      "mpakt_veraend(wahl_datum)"}));
}

TEST_F(WorkAreaTest, GraphicsHandOverHoldsTheClientData) {
  p_.g.s_pfad = "/daten/vx kbr";
  p_.g.mname = "Muster GmbH";
  p_.g.mrahmen = "DATEV-03";
  p_.g.mnummer = "01";
  p_.g.kal_jahr = "2026";
  p_.g.graf_farbe = false;
  std::vector<MemVar> vars = GrafikVariables(p_.g);
  ASSERT_EQ(vars.size(), 10u);
  EXPECT_EQ(vars[0].name, "M_OVL_1");
  EXPECT_EQ(std::get<std::string>(vars[0].value), "/daten/vx\xFFkbr");
  EXPECT_EQ(std::get<std::string>(vars[1].value), "Muster\xFFGmbH");
  EXPECT_EQ(std::get<std::string>(vars[5].value), "DATEV-03");
  EXPECT_EQ(std::get<std::string>(vars[6].value), "01");
  EXPECT_EQ(std::get<std::string>(vars[7].value), "2026");
  EXPECT_EQ(std::get<Date>(vars[8].value), p_.g.kbr_dat);
  EXPECT_EQ(vars[9].name, "M_OVL_10");
  EXPECT_EQ(std::get<std::string>(vars[9].value), "sw");
}

TEST_F(WorkAreaTest, GraphicsProgramRunsInTheYearWithTemp_MemWhichIsErasedAfterwards) {
  fs::path script = p_.dir / "grafik";
  std::ofstream(script) << "#!/bin/sh\ncp TEMP.MEM seen.mem\n";
  fs::permissions(script, fs::perms::owner_all);
  p_.g.modul = true;
  p_.g.s_grafik = script;
  t_.Type("a");
  t_.Type("g");  // Grafik und Statistik
  t_.Type(" ");
  Leave(false);
  Hauptmenu(p_);
  fs::path year = p_.dir / "01" / "2026";
  EXPECT_TRUE(fs::exists(year / "seen.mem"));
  EXPECT_FALSE(fs::exists(year / "TEMP.MEM"));
  std::ifstream in(year / "seen.mem", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, *EncodeMem(GrafikVariables(p_.g)));
  EXPECT_FALSE(t_.suspended());
}

}  // namespace
}  // namespace vx::app
