// The bookings behind every line of the Anlage EÜR of a demo year: their
// sums are the amounts on the form, a second year's bookings never appear,
// and a damaged or deleted journal line is handled.
#include "reports/euer_bookings.h"

#include <gtest/gtest.h>

#include <set>

#include "base/task.h"
#include "base/text.h"
#include "booking/demo.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/paths.h"
#include "data/record_scanner.h"
#include "data/session.h"
#include "master/year.h"
#include "reports/sources.h"
#include "tests/support/temp_dir.h"

namespace vx::reports {
namespace {

std::string Forms() { return (testing::SourceDir() / "templates" / "forms").string(); }

class EuerBookingsTest : public ::testing::Test {
 protected:
  explicit EuerBookingsTest(int64_t bookings = 400)
      : prog_((tmp_.path() / "prog").string()),
        made_(booking::MakeDemo(prog_, bookings, 3, 2026)),
        dirs_(data::DefaultFileSystem(), prog_) {}

  void Enter(const std::string& jahr) {
    if (!dirs_.InProgramDir()) {
      ASSERT_TRUE(dirs_.Cd("../.."));
    }
    ASSERT_TRUE(dirs_.Cd("01/" + jahr));
  }
  // The form of year `jahr` (its directory made current) with its chart.
  struct Year {
    std::vector<rules::ChartAccount> chart;
    EuerFigures f;
  };
  Year Form(const std::string& jahr) {
    EXPECT_TRUE(made_.ok()) << made_.ToString();
    Enter(jahr);
    data::Session session;
    data::UseOptions use;
    use.alias = "RAHMEN";
    for (data::IndexRef i : data::ChartIndexes("DATEV-03")) {
      i.file = *dirs_.NewFile(i.file);
      use.indexes.push_back(i);
    }
    session.Select(session.FreeArea());
    Result<data::WorkArea*> chart = session.Use(*dirs_.Find("DATEV-03.DBF"), use);
    EXPECT_TRUE(chart.ok()) << chart.status().ToString();
    Year y;
    if (!chart.ok()) return y;
    y.chart = *ReadChart(**chart);
    Result<std::vector<rules::AccountRange>> defaults =
        LoadDefaults(data::DefaultFileSystem(), Forms());
    Result<std::map<std::string, std::string>> assignment =
        YearAssignment(session, dirs_, y.chart, *defaults);
    EXPECT_TRUE(assignment.ok());
    y.f = ComputeEuer(*LoadForm(data::DefaultFileSystem(), Forms(), std::stoi(jahr)), y.chart,
                      *assignment);
    return y;
  }
  std::unique_ptr<data::Table> Journal() {
    Result<std::unique_ptr<data::Table>> t =
        OpenYearJournal(data::DefaultFileSystem(), dirs_, false);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    return t.ok() ? std::move(*t) : nullptr;
  }
  static Money YearAmount(const std::vector<rules::ChartAccount>& chart, const std::string& k) {
    for (const rules::ChartAccount& a : chart) {
      if (Trim(a.kontonr) == k) return rules::PeriodSum(a.balances.saldo, rules::Period::Year());
    }
    return Money();
  }
  // For every line of the form fed by accounts: each account's bookings add
  // up to its amount, all of them to the line's, the column sums to the
  // same, in date order; every date lies in `year`.
  void ExpectEveryLineAddsUp(const Year& y, int year) {
    std::unique_ptr<data::Table> journal = Journal();
    ASSERT_NE(journal, nullptr);
    int lines = 0;
    for (const rules::FormRow& row : y.f.form.rows) {
      std::vector<FormAccount> accounts = AccountsOfLine(y.f, y.chart, row.kz);
      if (accounts.empty()) continue;
      ++lines;
      Result<FormBookings> b = BookingsOf(*journal, accounts);
      ASSERT_TRUE(b.ok()) << b.status().ToString();
      for (size_t k = 0; k < accounts.size(); ++k) {
        EXPECT_EQ(b->per_account[k], YearAmount(y.chart, accounts[k].kontonr))
            << "line " << row.line << ", account " << accounts[k].kontonr;
      }
      EXPECT_EQ(b->counted, y.f.inputs.by_kz.at(row.kz)) << "line " << row.line;
      const bool tax = accounts.size() == 1 && accounts[0].tax_account;
      EXPECT_EQ(tax ? b->sums.tax : b->sums.net, b->counted) << "line " << row.line;
      for (size_t i = 0; i < b->lines.size(); ++i) {
        EXPECT_EQ(b->lines[i].datum.year(), year) << "line " << row.line;
        if (i > 0) {
          EXPECT_LE(b->lines[i - 1].datum, b->lines[i].datum) << "line " << row.line;
        }
      }
    }
    EXPECT_GT(lines, 5);
  }

  vx::testing::TempDir tmp_;
  std::string prog_;
  Status made_;
  data::Dirs dirs_;
};

TEST_F(EuerBookingsTest, TheBookingsOfEveryLineAddUpToItsAmount) {
  const Year y = Form("2026");
  ExpectEveryLineAddsUp(y, 2026);
}

// A tax line shows the document number and text of its booking, and the
// net and gross amount beside its tax.
TEST_F(EuerBookingsTest, ATaxLineShowsItsBooking) {
  const Year y = Form("2026");
  std::unique_ptr<data::Table> journal = Journal();
  Result<FormBookings> b = BookingsOf(*journal, AccountsOfLine(y.f, y.chart, "25.185"));
  ASSERT_TRUE(b.ok());
  int tax_lines = 0;
  for (const FormBooking& l : b->lines) {
    Result<BookingTexts> t = TextsOf(*journal, l);
    ASSERT_TRUE(t.ok());
    EXPECT_FALSE(t->beleg.empty()) << l.recno;
    if (l.text_recno == l.recno) continue;  // booked on the account itself
    ++tax_lines;
    EXPECT_EQ(l.text_recno, l.recno - 1);
    EXPECT_NE(t->text.rfind('+', 0), 0u) << t->text;  // not the tax line's own text
    EXPECT_GT(l.amounts.gross.Abs(), l.amounts.tax.Abs()) << l.recno;
  }
  EXPECT_GT(tax_lines, 10);
}

// The other year of the client has bookings of its own on the same
// accounts: neither year shows those of the other.
TEST_F(EuerBookingsTest, ASecondYearKeepsItsBookingsToItself) {
  ASSERT_TRUE(made_.ok());
  ASSERT_TRUE(master::CreateFreshYear(dirs_, "01", "2027", "DATEV-03").ok());
  Enter("2027");
  {
    Result<std::unique_ptr<booking::BatchBooking>> batch =
        booking::BatchBooking::Open(dirs_, "DATEV-03");
    ASSERT_TRUE(batch.ok()) << batch.status().ToString();
    for (int m = 1; m <= 12; ++m) {
      booking::EnteredBooking e{Date::Ymd(2027, m, 3),   "8400", "1200", "", "Folgejahr",
                                Money::FromInt(100 * m), 1,      true};
      ASSERT_TRUE((*batch)->Book(e).ok());
      e.kontonr = "3400";
      ASSERT_TRUE((*batch)->Book(e).ok());
    }
    ASSERT_TRUE((*batch)->Finish().ok());
  }
  struct Case {
    const char* jahr;
    bool folgejahr;  // the texts of the other year's bookings appear
  } cases[] = {{"2026", false}, {"2027", true}};
  for (const Case& c : cases) {
    const Year y = Form(c.jahr);
    ExpectEveryLineAddsUp(y, std::stoi(c.jahr));
    std::unique_ptr<data::Table> journal = Journal();
    for (const char* kz : {"20.112", "25.100", "25.185", "20.140"}) {
      Result<FormBookings> b = BookingsOf(*journal, AccountsOfLine(y.f, y.chart, kz));
      ASSERT_TRUE(b.ok());
      ASSERT_FALSE(b->lines.empty()) << c.jahr << " " << kz;
      bool all = true;
      for (const FormBooking& l : b->lines) all = all && TextsOf(*journal, l)->text == "Folgejahr";
      EXPECT_EQ(all, c.folgejahr) << c.jahr << " " << kz;
    }
  }
}

// A journal line marked deleted leaves the bookings and their sum; a line
// whose amount cannot be read is named, nothing is shown as complete.
TEST_F(EuerBookingsTest, DeletedAndDamagedLines) {
  const Year y = Form("2026");
  const std::vector<FormAccount> accounts = AccountsOfLine(y.f, y.chart, "20.112");
  uint32_t victim = 0;
  Money amount;
  {
    std::unique_ptr<data::Table> journal = Journal();
    Result<FormBookings> b = BookingsOf(*journal, accounts);
    ASSERT_TRUE(b.ok());
    ASSERT_GT(b->lines.size(), 3u);
    victim = b->lines[2].recno;
    amount = b->lines[2].amounts.net;
  }
  struct Case {
    const char* what;
    void (*change)(char* rec, const data::Table& t);
    Code code;
  } cases[] = {
      {"deleted", [](char* rec, const data::Table&) { data::MarkDeleted(rec); }, Code::ok},
      {"damaged amount",
       [](char* rec, const data::Table& t) {
         const data::Field& f = t.fields()[static_cast<size_t>(t.FieldIndex("BETRAG_N"))];
         std::fill(rec + f.offset, rec + f.offset + f.length, 'x');
       },
       Code::corrupt},
  };
  for (const Case& c : cases) {
    const std::string path = *dirs_.Find("BUCHEN.DBF");
    Result<std::unique_ptr<data::Table>> t = data::Table::Open(data::DefaultFileSystem(), path);
    ASSERT_TRUE(t.ok());
    std::vector<char> rec((*t)->record_length()), saved;
    ASSERT_TRUE((*t)->Read(victim, rec.data()).ok());
    saved = rec;
    c.change(rec.data(), **t);
    ASSERT_TRUE((*t)->Write(victim, rec.data()).ok());
    ASSERT_TRUE((*t)->Close().ok());
    {
      std::unique_ptr<data::Table> journal = Journal();
      Result<FormBookings> b = BookingsOf(*journal, accounts);
      EXPECT_EQ(b.status().code(), c.code) << c.what << ": " << b.status().ToString();
      if (b.ok()) {
        EXPECT_EQ(b->counted, y.f.inputs.by_kz.at("20.112") - amount) << c.what;
        for (const FormBooking& l : b->lines) EXPECT_NE(l.recno, victim) << c.what;
      } else {
        EXPECT_NE(b.status().message().find("Satz " + std::to_string(victim)), std::string::npos)
            << b.status().message();
      }
    }
    t = data::Table::Open(data::DefaultFileSystem(), path);
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE((*t)->Write(victim, saved.data()).ok());
    ASSERT_TRUE((*t)->Close().ok());
  }
}

// A journal large enough for several slices gives the same bookings on one
// thread and on several, a tax line at a slice's start included.
class EuerBookingsSlicesTest : public EuerBookingsTest {
 protected:
  EuerBookingsSlicesTest() : EuerBookingsTest(40000) {}
};

TEST_F(EuerBookingsSlicesTest, OneThreadAndSeveralGiveTheSameBookings) {
  const Year y = Form("2026");
  std::unique_ptr<data::Table> journal = Journal();
  for (const char* kz : {"25.185", "20.112"}) {
    const std::vector<FormAccount> accounts = AccountsOfLine(y.f, y.chart, kz);
    Task::LimitWorkers(1);
    Result<FormBookings> one = BookingsOf(*journal, accounts);
    Task::LimitWorkers(0);
    Result<FormBookings> many = BookingsOf(*journal, accounts);
    ASSERT_TRUE(one.ok() && many.ok());
    ASSERT_EQ(one->lines.size(), many->lines.size()) << kz;
    for (size_t i = 0; i < one->lines.size(); ++i) {
      const FormBooking &a = one->lines[i], &b = many->lines[i];
      EXPECT_EQ(a.recno, b.recno);
      EXPECT_EQ(a.text_recno, b.text_recno) << a.recno;
      EXPECT_EQ(a.amounts.net, b.amounts.net) << a.recno;
      EXPECT_EQ(a.amounts.gross, b.amounts.gross) << a.recno;
    }
    EXPECT_EQ(many->counted, y.f.inputs.by_kz.at(kz));
  }
}

}  // namespace
}  // namespace vx::reports
