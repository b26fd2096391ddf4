/*
 * Runs the set-up screen on a program directory that the installer creates in a temporary folder.
 * The keys for a whole visit, from F2 or F3 to the closing Escape, are queued before Sequenz is
 * called, and the results are read back from the database files and the globals. F2 and F3 reach
 * their procedures through a hot key resolver that looks the names up in the registry.
 */
#include "print/ui/printer_setup.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/text.h"
#include "data/installer.h"
#include "print/ui/output.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "tests/support/temp_dir.h"

namespace vx::print::ui {
namespace {

// Sent after a new text to clear what is left of the old one in the field.
constexpr int kCtrlY = 25;

// A program directory made by the installer, a headless screen and the
// set-up screen's procedures bound to F2 and F3.
class PrinterSetupTest : public ::testing::Test {
 protected:
  PrinterSetupTest()
      : s(t), dirs(data::DefaultFileSystem(), Installed()), ui(g, s), print(g, dirs, &ui),
        c{print, s, session} {
    s.colors = screen::ColorSet::Colour();
    s.sound = true;
    session.set_hide_deleted(true);
    g.SetProgramDir(prog);
    RegisterSetupProcedures(registry, c);
    s.hot_keys().SetResolver([this](std::string_view name) -> screen::HotKeys::Action {
      const expr::Procedure* p = registry.Find(name);
      // A name that is not registered gives an empty action.
      if (p == nullptr) return {};
      return [this, p] {
        expr::EmptyEnvironment env;
        (*p)({}, env);
      };
    });
  }
  std::string Field(std::string_view file, std::string_view field, uint32_t recno = 1) {
    data::UseOptions use;
    use.exclusive = false;
    use.alias = "PROBE";
    // Opened shared and under an alias of its own. A file that cannot be opened and a record past
    // the end both give an empty string.
    auto area = session.UseIn(session.FreeArea(), (prog / std::string(file)).string(), use);
    if (!area.ok()) return "";
    std::string v;
    // Copied into `v` before the area is closed.
    if ((*area)->Goto(recno).ok() && !(*area)->Eof()) v = std::string(TrimRight((*area)->Raw(field)));
    (void)session.Close((*area)->number());
    return v;
  }
  std::vector<std::string> Models() {
    std::vector<std::string> out;
    data::UseOptions use;
    use.exclusive = false;
    use.alias = "PROBE";
    // Read through the index, so the order of the result shows whether the index was kept up to
    // date.
    use.indexes = {{(prog / "IND_DRUC.NTX").string(), "drucker"}};
    auto area = session.UseIn(session.FreeArea(), (prog / "DRUPARA.DBF").string(), use);
    if (!area.ok()) return out;
    for ((*area)->GoTop(); !(*area)->Eof(); (*area)->Skip(1)) {
      out.emplace_back(TrimRight((*area)->Raw("DRUCKER")));
    }
    (void)session.Close((*area)->number());
    return out;
  }
  int Brumms() const {
    int n = 0;
    // Counts the tones of 200 hertz, the sound of a refusal; callers compare the count before and
    // after.
    for (const auto& tone : t.tones()) n += tone.hertz == 200;
    return n;
  }
  // F2, then the name and the initialisation typed over, the other fields
  // confirmed, and the answer to "Eingabe sichern".
  void Edit(std::string_view name, std::vector<std::string> inits, char answer) {
    t.Key(screen::K_F2);
    t.Type(name);
    t.Key(kCtrlY);
    t.Key(screen::K_ENTER);
    // Each text but the last is expected to be refused, so the next one is typed into the same
    // field.
    for (const std::string& init : inits) {
      t.Type(init);
      t.Key(kCtrlY);
      t.Key(screen::K_ENTER);
      if (&init != &inits.back()) t.Type(" ");  // the key the refusal waits for
    }
    // The window has eleven rows below the name; the initialisation is done, which leaves ten to
    // confirm.
    for (int i = 0; i < 10; ++i) t.Key(screen::K_ENTER);
    t.Type(std::string(1, answer));
    t.Key(screen::K_ESC);
    Sequenz(c);
  }

  // The order matters: `Installed` runs while `dirs` is being built and uses `dir` and assigns
  // `prog`, so both must exist by then.
  vx::testing::TempDir dir;
  std::filesystem::path prog;
  screen::HeadlessTerminal t;
  screen::Screen s;
  app::Globals g;
  data::Dirs dirs;
  data::Session session;
  expr::Registry registry;
  ScreenPrintUi ui;
  PrintContext print;
  SetupContext c;

 private:
  std::string Installed() {
    prog = dir.path() / "prog";
    Status st = data::Install(data::DefaultFileSystem(), prog.string(),
                              (vx::testing::SourceDir() / "templates").string());
    // Thrown because this runs in the constructor's initialiser list and returns a value, where a
    // fatal test assertion cannot be used.
    if (!st.ok()) throw std::runtime_error(st.ToString());
    return prog.string();
  }
};

TEST_F(PrinterSetupTest, WindowShowsTheActivePrinterOfTheSettings) {
  t.Key(screen::K_ESC);
  Sequenz(c);
  // After the screen closed the globals hold what PARAM01 holds.
  EXPECT_EQ(std::string(Trim(g.d_dru_cker)), Field("PARAM01.DBF", "DRU_CKER"));
  EXPECT_EQ(std::string(TrimRight(g.d_fettein)), Field("PARAM01.DBF", "FETTEIN"));
}

TEST_F(PrinterSetupTest, LetterJumpsThroughTheModelsAndReturnTakesOneOverKeepingTheMargins) {
  // Set only in the globals. Loading leaves them alone and taking a model over saves them, so they
  // must turn up in PARAM01 as "5" and "7".
  g.d_links = 5;
  g.y = 7;
  struct Case {
    const char* letters;
    const char* model;
    const char* nlq_on;
  } cases[] = {
      {"E", "Epson LQ-570 (24 Nadeln)", "chr(27)+chr(120)+chr(1)"},
      {"EEE", "Epson FX-80 (9 Nadeln)", "chr(27)+chr(71)"},  // back to the first E
      {"h", "HP DeskJet (PCL 3)", "chr(27)+'(s2Q'"},
      {"Q", "Epson FX-80 (9 Nadeln)", "chr(27)+chr(71)"},  // no Q: stays
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.letters);
    // F3 opens the list on its first model, Enter takes one over and closes the list, and Escape
    // leaves the set-up screen.
    t.Key(screen::K_F3);
    t.Type(k.letters);
    t.Key(screen::K_ENTER);
    t.Key(screen::K_ESC);
    Sequenz(c);
    EXPECT_EQ(Field("PARAM01.DBF", "DRU_CKER"), k.model);
    EXPECT_EQ(Field("PARAM01.DBF", "SCHOENEIN"), k.nlq_on);
    EXPECT_EQ(Trim(Field("PARAM01.DBF", "LINKS_RAND")), "5");
    EXPECT_EQ(Trim(Field("PARAM01.DBF", "RECHTS")), "7");
  }
}

TEST_F(PrinterSetupTest, SavedEditRenamesTheModelAndRefusesABadSequence) {
  const std::string before = Field("PARAM01.DBF", "DRU_CKER");
  const int brumms = Brumms();
  Edit("Buero-Drucker", {"chr(300)", "27", "chr(27)+chr(64)+chr(18)"}, 'j');
  EXPECT_EQ(Brumms(), brumms + 2);  // the two refused sequences
  EXPECT_EQ(Field("PARAM01.DBF", "DRU_CKER"), "Buero-Drucker");
  EXPECT_EQ(Field("PARAM01.DBF", "INIT"), "chr(27)+chr(64)+chr(18)");
  std::vector<std::string> models = Models();
  EXPECT_NE(std::find(models.begin(), models.end(), "Buero-Drucker"), models.end());
  // The old name is gone because the edit was written over the same record, not added as a new
  // model.
  EXPECT_EQ(std::find(models.begin(), models.end(), before), models.end());
  EXPECT_TRUE(std::is_sorted(models.begin(), models.end()));
}

TEST_F(PrinterSetupTest, DeclinedEditStoresNothingButStaysInEffect) {
  const std::string before = Field("PARAM01.DBF", "INIT");
  Edit("Anderer", {"chr(27)+'@'"}, 'n');
  EXPECT_EQ(Field("PARAM01.DBF", "INIT"), before);
  EXPECT_EQ(Field("PARAM01.DBF", "DRU_CKER"), "Test-Drucker");
  // What was typed is in effect until the printer is next loaded.
  EXPECT_EQ(std::string(Trim(g.d_dru_cker)), "Anderer");
  EXPECT_EQ(g.d_init, "chr(27)+'@'");
  t.Key(screen::K_ESC);
  // Opening the screen again loads PARAM01, which still has the installed name.
  Sequenz(c);
  EXPECT_EQ(std::string(Trim(g.d_dru_cker)), "Test-Drucker");
}

}  // namespace
}  // namespace vx::print::ui
