/*
 * Runs Report from Open to Close against an in-memory year directory and a recording screen, then
 * checks the bytes, files and messages left behind. PrintLines supplies a small report with a
 * heading row, numbered lines and a total, and many tests vary the globals before calling it.
 * Printer bytes gather in f.printed and spooled ones in the spool file, so the unit that is set
 * decides where a test looks. Settings are put in place before Open, because a bad sequence or an
 * unready printer is expected to make Open itself fail.
 */
#include "print/report.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "print/escaped.h"
#include "print/test_support.h"
#include "tests/support/golden.h"

namespace vx::print {
namespace {

using testing::YearFixture;

// The search resumes one character after each hit, so overlapping matches count: "--" is found
// twice in "---".
size_t Count(std::string_view hay, std::string_view needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string_view::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// Converted to cp437 because it is searched for in the raw printed bytes.
const std::string kFortsetzung = Dos("F o r t s e t z u n g    n ä c h s t e    S e i t e");

// Prints `lines` body lines "Zeile N" with one heading row.
bool PrintLines(YearFixture& f, int lines) {
  Report r(f.ctx, {.title = "Testliste ",
                   .period = "Januar 2026",
                   .headings =
                       [](Report& r) {
                         r.Say(6, r.L(), "Nr.  Text");
                         // The heading text stands on row 6; 7 hands back the row after it.
                         return 7;
                       },
                   .wait_text = "Druck Testliste ..."});
  if (!r.Open()) return false;
  for (int i = 1; i <= lines; ++i) r.Say(r.NextLine(), r.L(), "Zeile " + std::to_string(i));
  // The closing rows are placed from x() and not through NextLine. The page counts below rely on
  // them adding no page: four lines at length 12 stay on one page.
  r.Rule(r.x(), r.g().b_graf1);
  r.Say(r.x() + 1, r.L(), "Summe");
  r.Rule(r.x() + 2, r.g().b_graf2);
  return r.Close();
}

// The expected bytes follow from the expressions in TestPrinter. With D_BRIEF "J", FettEin sends
// ESC x 1 before ESC E; with "N" it sends ESC E alone. SchoenEin under "N" switches on and
// straight off again, so it ends with ESC x 0.
TEST(ReportTest, AttributeProceduresSendTheirSequencesInOrder) {
  struct Case {
    const char* brief;
    void (Report::*proc)();
    const char* want;
  } cases[] = {
      {"N", &Report::FettEin, "{ESC}E"},
      {"J", &Report::FettEin, "{ESC}x{SOH}{ESC}E"},
      {"N", &Report::FettAus, "{ESC}F"},
      {"J", &Report::FettAus, "{ESC}x{NUL}{ESC}F"},
      {"N", &Report::SchmalEin, "{ESC}x{NUL}{SI}"},
      {"J", &Report::SchmalEin, "{ESC}x{NUL}{SI}"},
      {"N", &Report::SchmalAus, "{DC2}"},
      {"J", &Report::SchmalAus, "{ESC}x{SOH}{DC2}"},
      {"N", &Report::SchoenEin, "{ESC}x{SOH}{ESC}x{NUL}"},
      {"J", &Report::SchoenEin, "{ESC}x{SOH}"},
      {"J", &Report::SchoenAus, "{ESC}x{NUL}"},
      {"J", &Report::BreitEin, "{ESC}W{SOH}"},
      {"J", &Report::BreitAus, "{ESC}W{NUL}"},
      {"J", &Report::DruckInit, "{ESC}@"},
      {"J", &Report::LetzteZeil, "{CR}{LF}\n"},
  };
  for (const Case& c : cases) {
    YearFixture f;
    f.g.d_brief = std::string_view(c.brief) == "J";
    Report r(f.ctx, {.title = "T"});
    ASSERT_TRUE(r.Open());
    // The count taken before the flush must equal what has arrived after it, so bytes() has to
    // include output still buffered. Flushing here also leaves substr(flushed) with just the bytes
    // of the procedure under test.
    size_t before = r.out().bytes();
    r.out().Flush();
    size_t flushed = f.printed.size();
    (r.*c.proc)();
    r.out().Flush();
    EXPECT_EQ(before, flushed);
    EXPECT_EQ(EscapeBytes(f.printed.substr(flushed)), c.want) << "D_BRIEF " << c.brief;
    r.Close();
  }
}

TEST(ReportTest, TwoPageReportGolden) {
  YearFixture f;
  // Length 12 holds four body lines under one heading row, so 11 holds three and the five lines
  // split into 3 + 2.
  f.g.s_laenge = 11;
  ASSERT_TRUE(PrintLines(f, 5));
  EXPECT_TRUE(vx::testing::MatchesGolden("print_two_pages.prn.txt", EscapeBytes(f.printed)));
}

// Each further row of page length takes one more body line: 12 holds four, 10 holds two, so six
// lines at 10 fill three pages. Lengths 8 and 5 leave no row for the body, and the forty lines
// then run on without a break.
TEST(ReportTest, PageBreaksFollowTheLineCounter) {
  struct Case {
    const char* name;
    int laenge;
    int lines;
    size_t pages;  // form feeds: one per page
  } cases[] = {
      {"page length 8: never a break", 8, 40, 1},
      {"page length below the body: never a break", 5, 40, 1},
      {"last line exactly on the page length: no empty page", 12, 4, 1},
      {"one line more: continuation", 12, 5, 2},
      {"three full pages", 10, 6, 3},
  };
  for (const Case& c : cases) {
    YearFixture f;
    f.g.s_laenge = c.laenge;
    ASSERT_TRUE(PrintLines(f, c.lines)) << c.name;
    EXPECT_EQ(Count(f.printed, "\f"), c.pages) << c.name;
    // The continuation notice closes each page but the last, hence one fewer than the form feeds.
    EXPECT_EQ(Count(f.printed, kFortsetzung), c.pages - 1) << c.name;
    EXPECT_EQ(Count(f.printed, "Seite ....: "), c.pages) << c.name;
    EXPECT_EQ(Count(f.printed, "Zeile "), static_cast<size_t>(c.lines)) << c.name;
  }
}

TEST(ReportTest, CondensedBodyAndReportsThatLayOutTheirOwnPages) {
  YearFixture f;
  f.g.s_laenge = 9;
  {
    Report r(f.ctx, {.title = "T", .condensed_body = true});
    ASSERT_TRUE(r.Open());
    for (int i = 0; i < 3; ++i) r.Say(r.NextLine(), r.LY(), "x");
    r.Close();
  }
  // Condensed on after each page's rule; normal print before the footer.
  std::string e = EscapeBytes(f.printed);
  EXPECT_EQ(Count(e, "{ESC}x{NUL}{SI}"), 3u) << e;  // once per page, once in the footer
  EXPECT_NE(e.find("{DC2}{ESC}E"), std::string::npos) << e;

  f.printed.clear();
  Report r(f.ctx, {.title = "T", .own_pages = true});
  ASSERT_TRUE(r.Open());
  EXPECT_EQ(r.x(), 8);
  // Five lines go past the page length of 9, yet one form feed is expected: with own_pages,
  // NextLine does not break the page.
  for (int i = 0; i < 5; ++i) r.Say(r.NextLine(), r.L(), "y");
  r.Close();
  EXPECT_EQ(Count(f.printed, "\f"), 1u);
  // Count finds overlapping matches, so a rule of 73 dashes would count twice; with two rules, the
  // 2 also holds each to 72.
  EXPECT_EQ(Count(f.printed, std::string(72, '-')), 2u);  // the two rules of BRIEFKOPF only
}

TEST(ReportTest, NewSheetPauseOnlyOnPaper) {
  for (bool spool : {false, true}) {
    YearFixture f;
    f.g.s_laenge = 10;
    f.g.d_warten = true;
    SetUnit(f.g, spool);
    // Six lines at length 10 make three pages, so paper needs two changes of sheet.
    ASSERT_TRUE(PrintLines(f, 6));
    EXPECT_EQ(f.ui.sheets, spool ? 0 : 2) << (spool ? "spool" : "printer");
  }
}

TEST(ReportTest, SpooledReportsAreAppendedInOrder) {
  YearFixture f;
  SetUnit(f.g, true);
  ASSERT_TRUE(PrintLines(f, 2));
  std::string first = f.Spool();
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(f.printed.empty());
  EXPECT_FALSE(f.fs.Exists("p/01/2026/VXKBR.TMP"));
  ASSERT_TRUE(PrintLines(f, 3));
  EXPECT_EQ(f.Spool().substr(0, first.size()), first);
  EXPECT_EQ(Count(f.Spool(), "Zeile "), 5u);
  ASSERT_EQ(f.ui.waits.size(), 2u);
  // While spooling, a fixed text replaces the report's own wait_text.
  EXPECT_EQ(f.ui.waits[0], Dos("Auswertung in Spool-Datei läuft ..."));
}

TEST(ReportTest, PrintedReportLeavesAnEmptySpoolFile) {
  YearFixture f;
  ASSERT_TRUE(PrintLines(f, 2));
  EXPECT_TRUE(f.SpoolExists());
  EXPECT_EQ(f.Spool(), "");
  EXPECT_EQ(f.ui.waits, std::vector<std::string>{"Druck Testliste ..."});
}

TEST(ReportTest, FullDiskWhileSpoolingKeepsTheSpoolFile) {
  YearFixture f;
  SetUnit(f.g, true);
  ASSERT_TRUE(PrintLines(f, 2));
  const std::string before = f.Spool();
  f.g.s_laenge = 20;
  // Armed after the first report, so the failure hits the second, whose 2000 lines produce enough
  // output to reach that write.
  f.fs.FailWriteAt(3);
  EXPECT_FALSE(PrintLines(f, 2000));
  f.fs.FailWriteAt(0);
  EXPECT_EQ(f.Spool(), before);
  EXPECT_FALSE(f.fs.Exists("p/01/2026/VXKBR.TMP"));
  ASSERT_EQ(f.ui.fails.size(), 1u);
  EXPECT_NE(f.ui.fails[0].find("Spool-Datei nicht geschrieben"), std::string::npos);
  // The program goes on: the next report spools again.
  EXPECT_TRUE(PrintLines(f, 1));
  EXPECT_EQ(f.Spool().substr(0, before.size()), before);
}

TEST(ReportTest, PrinterThatCannotBeOpenedIsReported) {
  YearFixture f;
  f.printer_error = Status::NotFound("Die Warteschlange X ist nicht eingerichtet");
  EXPECT_FALSE(PrintLines(f, 2));
  // The report is not named here: with " (beim Drucken von Testliste)" the row would take 89
  // characters, against 68 in the next test.
  EXPECT_EQ(f.ui.fails,
            std::vector<std::string>{"Die Warteschlange X ist nicht eingerichtet - beliebige Taste"});
  EXPECT_TRUE(f.printed.empty());
}

// Where the row has room, a failure of the output names the report.
TEST(ReportTest, FailureNamesTheReportWhereThereIsRoom) {
  YearFixture f;
  f.printer_error = Status::NotFound("Warteschlange X fehlt");
  EXPECT_FALSE(PrintLines(f, 2));
  EXPECT_EQ(f.ui.fails, std::vector<std::string>{
                            "Warteschlange X fehlt (beim Drucken von Testliste) - beliebige Taste"});
}

// The test applies to LPT1 with DRUCK_PRUE at "N"; "J" or another unit lets the report print even
// though the printer is not ready.
TEST(ReportTest, ReadinessTestOfTheReportItself) {
  struct Case {
    const char* prue;
    const char* unit;
    bool ready;
    bool printed;
  } cases[] = {
      {"N", "LPT1", false, false}, {"N", "LPT1", true, true}, {"J", "LPT1", false, true},
      {"N", "LPT2", false, true},  {"N", "COM1", false, true},
  };
  for (const Case& c : cases) {
    YearFixture f;
    f.g.druck_prue = std::string_view(c.prue) == "J";
    f.g.d_einheit = c.unit;
    f.ready = c.ready;
    Report r(f.ctx, {.title = "T", .ready_test = true});
    EXPECT_EQ(r.Open(), c.printed) << c.prue << " " << c.unit;
    if (c.printed) r.Close();
    EXPECT_EQ(f.printed.empty(), !c.printed);
    if (!c.printed) {
      EXPECT_EQ(f.ui.fails, std::vector<std::string>{"Drucker ist nicht in Betrieb - beliebige Taste"});
    }
  }
}

TEST(ReportTest, SequenceThatIsNoTextStopsTheReportWithAMessage) {
  YearFixture f;
  // The text "27" is a valid expression but yields a number, which EvaluateSequence refuses.
  // Nothing is printed, not even the valid initialisation.
  f.g.d_fettein = "27";
  Report r(f.ctx, {.title = "T"});
  EXPECT_FALSE(r.Open());
  ASSERT_EQ(f.ui.fails.size(), 1u);
  EXPECT_EQ(f.ui.fails[0].rfind("Drucker-Sequenz Fettdruck EIN", 0), 0u);
  EXPECT_TRUE(f.printed.empty());
}

}  // namespace
}  // namespace vx::print
