// The edge cases of the printed evaluations and the period choices.
#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/journal.h"
#include "print/escaped.h"
#include "print/test_support.h"
#include "reports/sources.h"
#include "reports/ui/journal.h"
#include "reports/ui/period.h"
#include "reports/ui/reports_test_support.h"
#include "reports/ui/statement.h"
#include "reports/ui/vat_return.h"
#include "screen/keys.h"

namespace vx::reports::ui {
namespace {

using rules::Period;
using namespace std::string_view_literals;

// The search resumes one character after each hit, so overlapping matches count too: "--" occurs
// 71 times in a rule of 72 dashes.
size_t Count(std::string_view hay, std::string_view needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string_view::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// The amount goes into saldo[0] alone, the first month, so these accounts suit reports of
// Period::Month(1). The parsed amount is dereferenced unchecked and must therefore be a valid
// number.
rules::ChartAccount Account(uint32_t recno, char art, const char* nr, const char* amount) {
  rules::ChartAccount a;
  a.recno = recno;
  a.art = art;
  a.kontonr = PadRight(nr, 6);
  a.konto = PadRight(std::string("Konto ") + nr, 25);
  a.balances.saldo[0] = *Money::Parse(amount);
  return a;
}

// Input tax, output tax and `incomes` further income accounts, then two
// expense accounts.
std::vector<rules::ChartAccount> SmallChart(int incomes) {
  // Record numbers 1 and 2 mark the two tax accounts; EuerZeile also recognises them by recno and
  // not by account number, so these values matter more than 161 and 171.
  std::vector<rules::ChartAccount> c = {Account(1, 'A', "161", "80"),
                                        Account(2, 'E', "171", "160")};
  for (int i = 0; i < incomes; ++i) c.push_back(Account(10 + i, 'E', "8400", "1000"));
  c.push_back(Account(40, 'A', "4210", "300"));
  c.push_back(Account(41, 'A', "4930", "100"));
  return c;
}

// Pages count from 1 and end at a form feed. For page 2 the loop steps over one form feed and
// starts right behind it; a last page without one runs to the end of the text. The page has to
// exist, since a failed find plus 1 wraps to 0 and the search starts again at page 1.
std::string Page(const std::string& bytes, int page) {
  size_t start = 0;
  for (int p = 1; p < page; ++p) start = bytes.find('\f', start) + 1;
  return bytes.substr(start, bytes.find('\f', start) - start);
}

TEST(StatementPrintTest, PageChangeOnTheLastIncomeAccountComesBeforeTheIncomeClosingRule) {
  print::testing::YearFixture f;
  // Lines from row 13: the two income accounts end at row 14, X = 15 = 18 - 3.
  f.g.s_laenge = 18;
  ASSERT_TRUE(Printguv(f.ctx, SmallChart(1), Period::Month(1), "Januar 2026"));
  const std::string page1 = Page(f.printed, 1), page2 = Page(f.printed, 2);
  EXPECT_NE(page1.find("Zwischensummen"), std::string::npos);
  EXPECT_EQ(page1.find("4210"), std::string::npos);
  const size_t carry = page2.find(Dos("Übertrag:"));
  ASSERT_NE(carry, std::string::npos);
  // Searching from the carry-over line on makes sure that the rule found is one printed below it;
  // it has to come before the first expense account.
  const size_t rule = page2.find(std::string(72, '-'), carry);
  const size_t expense = page2.find("4210");
  EXPECT_LT(rule, expense);
  EXPECT_NE(page2.find("          --"), std::string::npos);
  // Fewer than 18 rows left after the parts: the overview on a page of its own.
  const size_t pages = Count(f.printed, "\f");
  EXPECT_NE(Page(f.printed, static_cast<int>(pages)).find(Dos("II. Übersicht:")),
            std::string::npos);
  EXPECT_EQ(Page(f.printed, static_cast<int>(pages)).find("Endsummen"), std::string::npos);
}

TEST(StatementPrintTest, ShortPageLengthNeverBreaksAndZeroAccountsArePrinted) {
  print::testing::YearFixture f;
  f.g.s_laenge = 8;
  std::vector<rules::ChartAccount> chart = SmallChart(6);
  chart.push_back(Account(50, 'E', "2700", "0"));
  ASSERT_TRUE(Printguv(f.ctx, chart, Period::Month(1), "Januar 2026"));
  EXPECT_EQ(Count(f.printed, "Zwischensummen"), 0u);
  EXPECT_NE(f.printed.find("2700    Konto 2700" + std::string(25, ' ') + "         0.00"),
            std::string::npos);
  // With length 8 the limit is 8 - 18 = -10, which any row exceeds, hence one change of page
  // before the overview and one form feed at the end.
  EXPECT_EQ(Count(f.printed, "\f"), 2u);  // the overview always after X > S_LAENGE - 18
  EXPECT_NE(f.printed.find(Dos("Gewinn nach Umsatzsteuer ................... ")),
            std::string::npos);
}

TEST(VatPrintTest, TotalsRoundedBeforeThePayableAmount) {
  print::testing::YearFixture f;
  rules::TaxCodeStatistics code;
  code.match = " 1";
  code.stats.satz = Money::FromInt(19);
  // Index 4 is May: the arrays count the months from 0, Period::Month from 1.
  code.stats.ust[4] = *Money::Parse("100.004");
  // Sales of 626.32 less the tax of 100.004 give the 526.316 whose whole part is expected on the
  // second page.
  code.stats.verk[4] = *Money::Parse("626.32");
  code.stats.vst[4] = *Money::Parse("0.005");
  code.stats.eink[4] = *Money::Parse("0.03");
  ASSERT_TRUE(DruckUst(f.ctx, {code}, Period::Month(5), "Mai 2026",
                       std::vector<rules::KennzahlRule>{{"1", Money::FromInt(19), "81", ""}}));
  const std::string form = Page(f.printed, 1);
  EXPECT_NE(form.find(".   " + rules::Amount13(Money::FromCents(10000)) + "\r\n"),
            std::string::npos)
      << print::EscapeBytes(form);
  EXPECT_NE(form.find(".   " + rules::Amount13(Money::FromCents(1)) + "\r\n"), std::string::npos);
  EXPECT_NE(form.find(".   " + rules::Amount13(Money::FromCents(9999)) + "\r\n"),
            std::string::npos);
  const std::string kz = Page(f.printed, 2);
  EXPECT_NE(kz.find("81  "), std::string::npos);
  EXPECT_NE(kz.find("          526"), std::string::npos);  // 526.316 without its cents
  EXPECT_NE(kz.find("          99.99"), std::string::npos);
}

TEST(VatPrintTest, MissingKennzahlTableIsSaidOnTheSecondPage) {
  print::testing::YearFixture f;
  // An empty list of codes still prints the form with zero amounts; std::nullopt in place of the
  // rules stands for the missing table.
  ASSERT_TRUE(DruckUst(f.ctx, {}, Period::Year(), "Jahr 2026", std::nullopt));
  EXPECT_NE(Page(f.printed, 2).find("KENNZAHL.DBF fehlt"), std::string::npos);
  EXPECT_NE(Page(f.printed, 1).find("         0.00"), std::string::npos);
}

class JournalEdgeTest : public testing::DemoYearTest {
 protected:
  // The March journal of the demo year (ten bookings) at page length `laenge`.
  std::string March(int laenge) {
    g_.s_laenge = laenge;
    // Emptied because one test calls this several times and its counts must see a single printout.
    printed_.clear();
    Result<data::WorkArea*> j = booking::OpenJournal(session_, dirs_, false);
    EXPECT_TRUE(j.ok());
    JournalCursor cur(**j);
    EXPECT_TRUE(cur.Seek(MonthKey(2026, 3)).ok());
    EXPECT_EQ(PrintJournal(print_, cur, Period::Month(3), "M\x84rz 2026"), JournalPrinted::printed);
    session_.Close((*j)->number());
    return printed_;
  }
};

TEST_F(JournalEdgeTest, PageLengthsAtTheEdges) {
  const std::string kFort = Dos("F o r t s e t z u n g");
  const std::string kEnde = "E n d e   d e r";
  struct Case {
    const char* what;
    int laenge;
    size_t pages;
  } cases[] = {
      {"page length 8 or less: no break", 8, 1},
      {"page length 3: no break", 3, 1},
      {"last line exactly on the page length: end footer, no empty page", 18, 1},
      {"one line short: a second page", 17, 2},
  };
  for (const Case& c : cases) {
    std::string out = March(c.laenge);
    EXPECT_EQ(Count(out, "\f"), c.pages) << c.what;
    // The continuation footer closes the pages before the last one: at length 17 that is 2 pages
    // with 1 footer, at 18 one page with none.
    EXPECT_EQ(Count(out, kFort), c.pages - 1) << c.what;
    EXPECT_EQ(Count(out, kEnde), 1u) << c.what;
    EXPECT_EQ(Count(out, "00000030"), 1u) << c.what;
    // D_BRIEF "N": letter quality never switched on, always off before condensed print.
    EXPECT_EQ(Count(out, "\x1bx\x01"), 0u) << c.what;
    // Equal counts show that each \x0f follows directly on the sequence that switches letter
    // quality off. The sv suffix is needed because the needle holds a zero byte, at which a plain
    // C string would end.
    EXPECT_EQ(Count(out, "\x0f"), Count(out, "\x1bx\x00\x0f"sv)) << c.what;
  }
}

TEST_F(JournalEdgeTest, QuarterWithoutBookingsPrintsHeadAndHeadingsOnly) {
  Result<data::WorkArea*> j = booking::OpenJournal(session_, dirs_, false);
  ASSERT_TRUE(j.ok());
  // Delete every line of the fourth quarter.
  for (Status st = (*j)->GoTop(); !(*j)->Eof(); st = (*j)->Skip(1)) {
    JournalRecord r;
    ASSERT_TRUE(ReadJournalRecord(**j, r).ok());
    if (r.datum.month() >= 10) {
      ASSERT_TRUE((*j)->Delete().ok());
    }
  }
  JournalCursor cur(**j);
  ASSERT_TRUE(cur.Top().ok());
  EXPECT_EQ(PrintJournal(print_, cur, Period::Quarter(4), "4.Quartal 2026"),
            JournalPrinted::printed);
  EXPECT_NE(printed_.find("Datum  Beleg"), std::string::npos);
  // A period without lines still counts as printed, but it gets no closing footer.
  EXPECT_EQ(printed_.find("E n d e"), std::string::npos);
  EXPECT_EQ(Count(printed_, "\f"), 1u);
}

class PeriodChoiceTest : public testing::DemoYearTest {};

TEST_F(PeriodChoiceTest, MonthOfTheFiscalYearEvenWhenTheWorkingDateIsInTheNext) {
  g_.SetWorkingDate(Date::Ymd(2027, 1, 12));
  Run({'M'}, [this] { MonatWahl(c_); });
  // M picks March, not May, and the year is the fiscal year 2026 although the working date lies in
  // January 2027.
  EXPECT_EQ(g_.wahl_datum, Date::Ymd(2026, 3, 1));
  Run({screen::K_ESC}, [this] { MonatWahl(c_); });
  // Esc clears the date left by the choice before instead of keeping it.
  EXPECT_TRUE(g_.wahl_datum.empty());
}

TEST_F(PeriodChoiceTest, QuarterAndYearThenTheDestination) {
  int monitor = 0;
  registry_.Register("MONITOR", [&monitor](auto, auto&) {
    ++monitor;
    return expr::Value::Int(0);
  });
  Run({'3'}, [this] { QuartalWa(c_); });
  EXPECT_EQ(g_.quartal, 3);
  Run({'J'}, [this] { QuartalWa(c_); });
  EXPECT_EQ(g_.quartal, 5);
  // Cleared by hand because the year choice left 5 here; the check below then shows that Esc
  // chooses no quarter.
  g_.quartal = 0;
  Run({screen::K_ESC}, [this] { QuartalWa(c_); });
  EXPECT_EQ(g_.quartal, 0);
  // MONITOR ran after the quarter and after the year, but not after Esc.
  EXPECT_EQ(monitor, 2);
}

}  // namespace
}  // namespace vx::reports::ui
