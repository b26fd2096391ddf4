/*
 * Drives the output dialogs on a headless screen with a year directory held in memory. Since the
 * dialogs wait for keys, a test queues its keystrokes first, then calls the dialog and looks at
 * what it left: the globals, row 1, the printed bytes and the spool file. The fixture OutputBed
 * ties the print context to a ScreenPrintUi on the same screen and counts the two callbacks of the
 * OutputContext.
 */
#include "print/ui/output.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/cp437.h"
#include "base/error.h"
#include "data/expr/environment.h"
#include "print/spool.h"
#include "print/test_support.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::print::ui {
namespace {

// A year directory in memory, a headless screen and the output dialogs.
struct OutputBed : ::testing::Test {
  OutputBed() : s(t), screen_ui(f.g, s), c{f.ctx, s, [this] { ++mandohne; }, [this] { ++rundung; }} {
    s.colors = screen::ColorSet::Colour();
    s.sound = true;
    // Sends the failures and Escape checks of the print code to the headless screen, where queued
    // keys can answer them.
    f.ctx.ui = &screen_ui;
  }
  // Works after a dialog has returned, because Notice leaves its text standing in row 1.
  std::string Row1() const { return s.grid().RowText(1); }

  // Members are built in this order, and the later ones refer to the earlier: `s` needs `t`,
  // `screen_ui` needs `f` and `s`, and `c` needs `f` and `s`.
  print::testing::YearFixture f;
  screen::HeadlessTerminal t;
  screen::Screen s;
  ScreenPrintUi screen_ui;
  OutputContext c;
  int mandohne = 0;
  int rundung = 0;
};

TEST_F(OutputBed, MonitorSetsTheDestination) {
  struct Case {
    const char* keys;
    bool ready;
    const char* wohin;
    const char* einheit;
  } cases[] = {
      {"\r", true, "monitor", "LPT2"},  {"d", true, "printer", "LPT1"},
      {"d", false, "n_druck", "LPT1"}, {"p", true, "spool", "vxkbr.tmp"},
      {"f", true, "pdf", "LPT1"},      {"\x1b", true, "zurueck", "LPT2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    // A unit that no entry sets, so that a destination leaving D_EINHEIT alone shows up as "LPT2",
    // as the screen entry and Escape do.
    f.g.d_einheit = "LPT2";
    // With `druck_prue` off the state in `f.ready` counts, which is how the third case gets
    // "n_druck".
    f.g.druck_prue = false;
    f.ready = k.ready;
    if (k.keys[0] == '\x1b') {
      t.Key(screen::K_ESC);
    } else if (k.keys[0] == '\r') {
      t.Key(screen::K_ENTER);  // the bar starts on the screen entry
    } else {
      t.Type(k.keys);
    }
    Monitor(c);
    EXPECT_EQ(f.g.wohin, k.wohin);
    EXPECT_EQ(f.g.d_einheit, k.einheit);
  }
  // Only the one screen case of the six gives the rounding notice.
  EXPECT_EQ(rundung, 1);
  EXPECT_EQ(mandohne, 4);  // screen, printer, spool, PDF
}

TEST_F(OutputBed, AusdruckRunsTheActionOfTheDestination) {
  expr::Registry registry;
  std::vector<std::string> calls;
  registry.Register("BERICHT", [&](std::span<const expr::Value> args, expr::Environment&) {
    // Notes the argument, which tells the three actions apart, and whether a PDF was pending at
    // the time of the call.
    calls.push_back(args[0].str() + (f.ctx.pdf_pending ? " pdf" : ""));
    return expr::Value::Int(0);
  });
  // The expressions find BERICHT through `procedures()`, so `r` has to be set before the first
  // Ausdruck.
  struct Env : expr::Environment {
    const expr::Registry* r;
    const expr::Registry* procedures() const override { return r; }
  } env;
  env.r = &registry;
  for (const char* w : {"monitor", "printer", "spool", "pdf", "zurueck"}) {
    Ausdruck(c, w, "bericht('s')", "bericht('p')", "bericht('t')", env);
  }
  // Five destinations give four calls: "zurueck" runs nothing, and "pdf" runs the printer action a
  // second time with the PDF pending.
  EXPECT_EQ(calls, (std::vector<std::string>{"s", "p", "t", "p pdf"}));
  EXPECT_FALSE(f.ctx.pdf_pending);
  // A report that fails before it opens leaves no PDF pending for the next.
  registry.Register("FEHLER", [](std::span<const expr::Value>, expr::Environment&) -> expr::Value {
    throw FatalError(ErrorKind::undefined, "Prozedur nicht definiert", "FEHLER");
  });
  EXPECT_THROW(Ausdruck(c, "pdf", "", "fehler()", "", env), FatalError);
  EXPECT_FALSE(f.ctx.pdf_pending);
  // The key Drucknicht waits for, queued before the call.
  t.Type(" ");
  Ausdruck(c, "n_druck", "", "", "", env);
  EXPECT_NE(Row1().find("Drucker ist nicht in Betrieb - beliebige Taste"), std::string::npos);
}

// A report that cannot go on says which report it was printing and where
// to; one that failed before it began names none (not the one before it).
TEST_F(OutputBed, AFailedReportNamesItselfAndItsDestination) {
  expr::Registry registry;
  registry.Register("BERICHT", [&](std::span<const expr::Value> args, expr::Environment&) {
    std::optional<Report> r;
    // Beginning a report is what records its title in the context; with "n" the failure comes
    // before that.
    if (args[0].str() == "j") r.emplace(f.ctx, ReportLayout{.title = "Umsatzsteuer-Voranmeldung "});
    throw FatalError(ErrorKind::io, "Lesefehler", "MAND_ST.DBF");
    // Not reached after the throw, but it gives the lambda its return type.
    return expr::Value::Int(0);
  });
  struct Env : expr::Environment {
    const expr::Registry* r;
    const expr::Registry* procedures() const override { return r; }
  } env;
  env.r = &registry;
  struct Row {
    const char* wohin;
    const char* begun;  // "j": the report had begun
    std::vector<std::string> context;
  };
  // The "n" row comes after rows that had a title, so it would show a title left over from them.
  const Row rows[] = {
      {"printer", "j", {"beim Drucken von Umsatzsteuer-Voranmeldung"}},
      {"spool", "j", {"beim Drucken von Umsatzsteuer-Voranmeldung in die Spool-Datei"}},
      {"pdf", "j", {"beim Erstellen der PDF-Datei von Umsatzsteuer-Voranmeldung"}},
      {"printer", "n", {"beim Drucken"}},
      {"monitor", "j", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.wohin) + " " + r.begun);
    const std::string action = std::string("bericht('") + r.begun + "')";
    try {
      // The same action is passed for each destination, so a difference in the context can come
      // only from `wohin`.
      Ausdruck(c, r.wohin, action, action, action, env);
      ADD_FAILURE() << "nothing thrown";
    } catch (const FatalError& e) {
      std::vector<std::string> ours = e.context();
      // The expression's own frame ("beim Auswerten von ...") comes first.
      if (!ours.empty() && ours.front().starts_with("beim Auswerten")) ours.erase(ours.begin());
      EXPECT_EQ(ours, r.context);
    }
  }
  EXPECT_FALSE(f.ctx.pdf_pending);
}

TEST_F(OutputBed, SpoolPrintStopsOnEscapeAndAsksBeforeDeleting) {
  // Twenty blocks, so that a print stopped after the first is plainly shorter than a whole one.
  std::string spool(20 * kSpoolBlock, 'x');
  struct Case {
    const char* keys;  // typed before: Escape stops after the first block
    size_t printed;
    bool deleted;
  } cases[] = {
      {"j", 20 * kSpoolBlock, true},
      {"n", 20 * kSpoolBlock, false},
      {"\x1bj", kSpoolBlock, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    // Put back for each case, as the one before may have deleted it.
    f.fs.SetContents("p/01/2026/VXKBR.PRN", spool);
    f.printed.clear();
    // The keys lie in the buffer while the print runs. With "\x1bj" the Escape is taken after the
    // first block and the j is left to answer the deletion question; with "j" alone the print
    // finds no Escape and goes to the end.
    for (const char* p = k.keys; *p; ++p) {
      if (*p == '\x1b') {
        t.Key(screen::K_ESC);
      } else {
        t.Type(std::string(1, *p));
      }
    }
    SpoolAusdrucken(c);
    EXPECT_EQ(f.printed.size(), k.printed);
    EXPECT_EQ(!f.SpoolExists(), k.deleted);
  }
}

TEST_F(OutputBed, SpoolPrintFailuresKeepTheSpoolFile) {
  // Missing spool file.
  t.Type(" ");
  SpoolAusdrucken(c);
  EXPECT_NE(Row1().find("Spool-Datei VXKBR.PRN ist nicht vorhanden - beliebige Taste"),
            std::string::npos);
  // LPT1 not ready while the test is on.
  f.fs.SetContents("p/01/2026/VXKBR.PRN", "abc");
  f.g.druck_prue = false;
  f.ready = false;
  t.Type(" ");
  SpoolAusdrucken(c);
  EXPECT_NE(Row1().find("Drucker ist nicht bereit - beliebige Taste"), std::string::npos);
  EXPECT_TRUE(f.printed.empty());
  // The printer refuses the job: message, no deletion question.
  f.ready = true;
  f.printer_error = Status::Io("Die Warteschlange X nimmt keine Auftr\x84ge an");
  // The space ends the failure message. The j would say yes to a deletion question, so the file
  // still holding "abc" proves that none was asked.
  t.Type(" j");
  SpoolAusdrucken(c);
  EXPECT_EQ(f.Spool(), "abc");
}

TEST_F(OutputBed, SpoolDeletionAsksFirst) {
  // Answers the notice; without a spool file no question comes.
  t.Type(" ");
  SpoolLoeschen(c);
  EXPECT_NE(Row1().find("Spooldatei ist nicht vorhanden - weiter mit beliebiger Taste"),
            std::string::npos);
  f.fs.SetContents("p/01/2026/VXKBR.PRN", "abc");
  t.Type("n");
  SpoolLoeschen(c);
  EXPECT_TRUE(f.SpoolExists());
  t.Type("j");
  SpoolLoeschen(c);
  EXPECT_FALSE(f.SpoolExists());
}

}  // namespace
}  // namespace vx::print::ui
