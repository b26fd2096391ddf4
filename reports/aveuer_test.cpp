// The Anlage AVEÜR and the depreciation lines of the Anlage EÜR of a year
// whose register was posted, sold from and written off through the asset
// management's own functions.
#include "reports/aveuer.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "booking/test_year.h"
#include "master/carry_over.h"
#include "reports/euer.h"
#include "reports/sources.h"
#include "reports/test_aveuer_year.h"

namespace vx::reports {
namespace {

Money E(int64_t euros) { return Money::FromInt(euros); }
std::string Forms() { return (vx::testing::SourceDir() / "templates" / "forms").string(); }

class AveurYearTest : public booking::testing::YearTest {
 protected:
  AveurYearTest() { testing::MakeAssetYear(session_, dirs_, *chart_); }

  std::vector<rules::ChartAccount> Chart() { return *ReadChart(*chart_); }

  AveurOfYear Aveur(int form_year) {
    Result<YearRegister> reg = ReadYearRegister(session_, dirs_, Chart(), "1360", 2026, false);
    EXPECT_TRUE(reg.ok()) << reg.status().ToString();
    Result<rules::AveurTable> t = LoadAveurTable(data::DefaultFileSystem(), Forms(), form_year);
    EXPECT_TRUE(t.ok()) << t.status().ToString();
    Result<std::vector<rules::AccountRange>> g =
        LoadAssetGroups(data::DefaultFileSystem(), Forms());
    EXPECT_TRUE(g.ok()) << g.status().ToString();
    return ComputeAveurOfYear(*t, *g, reg.ok() ? *reg : YearRegister{}, 2026);
  }

  EuerFigures Euer(int form_year, const AveurOfYear& a) {
    const std::vector<rules::ChartAccount> chart = Chart();
    Result<std::vector<rules::AccountRange>> defaults =
        LoadDefaults(data::DefaultFileSystem(), Forms());
    Result<std::map<std::string, std::string>> assignment =
        YearAssignment(session_, dirs_, chart, *defaults);
    EXPECT_TRUE(assignment.ok()) << assignment.status().ToString();
    Result<rules::FormTable> form = LoadForm(data::DefaultFileSystem(), Forms(), form_year);
    EXPECT_TRUE(form.ok());
    const std::optional<rules::RegisterFeed> feed = EuerFeed(a, chart, "2310");
    EXPECT_TRUE(feed.has_value());
    return ComputeEuer(*form, chart, *assignment, feed ? &*feed : nullptr);
  }

};

TEST_F(AveurYearTest, TheScheduleOfTheYearByHand) {
  const AveurOfYear a = Aveur(2026);
  ASSERT_TRUE(a.from_register);
  EXPECT_TRUE(a.figures.problems.empty()) << a.figures.problems.front();
  const std::map<std::string, Money> by_hand = {
      // Andere bewegliche WG: the machine.
      {"40.420", E(12000)}, {"40.421", E(6000)}, {"40.424", E(2000)}, {"40.426", E(4000)},
      // Kfz: the car from the start of the year and the trailer bought in
      // it, both sold; the cost of what was sold has left the register.
      {"40.401", E(12000)}, {"40.402", E(3000)}, {"40.405", E(15000)}, {"40.406", E(0)},
      // Büroausstattung: the desk.
      {"40.410", E(2000)}, {"40.412", E(2000)}, {"40.413", E(400)}, {"40.414", E(200)},
      {"40.416", E(1400)},
      // The pool of 2026, and the sums.
      {"40.432", E(900)}, {"40.434", E(180)}, {"40.436", E(720)},
      {"40.480", E(400)}, {"40.490", E(2200)}, {"40.499", E(180)},
  };
  for (const auto& [kz, amount] : a.figures.values.kz) {
    auto want = by_hand.find(kz);
    EXPECT_EQ(amount, want == by_hand.end() ? Money() : want->second) << kz;
  }
  // Every group's row equation on the books of the year.
  for (const auto& [kz, m] : a.figures.groups) {
    EXPECT_EQ(m.end, m.start + m.additions - m.special - m.depreciation - m.disposals) << kz;
  }
}

// The same books on the EÜR of 2025 and of 2026: the same figures, the
// lines of 2026 one further down; the AVEÜR's sums are the EÜR's lines and
// the depreciation account and 2310 count once.
TEST_F(AveurYearTest, TheEuerTakesTheRegistersFiguresOnTheLinesOfItsYear) {
  const struct {
    int year;
    int afa, special, gwg, pool, residual;
  } years[] = {{2025, 33, 34, 36, 37, 38}, {2026, 34, 35, 37, 38, 39}};
  for (const auto& y : years) {
    SCOPED_TRACE(y.year);
    const AveurOfYear a = Aveur(y.year);
    const EuerFigures f = Euer(y.year, a);
    EXPECT_EQ(f.values.line.at(y.afa), E(2200));
    EXPECT_EQ(f.values.line.at(y.afa), a.figures.values.kz.at("40.490"));
    EXPECT_EQ(f.values.line.at(y.special), E(400));
    EXPECT_EQ(f.values.line.at(y.special), a.figures.values.kz.at("40.480"));
    EXPECT_EQ(f.values.line.at(y.gwg), E(600));
    EXPECT_EQ(f.values.line.at(y.pool), E(180));
    EXPECT_EQ(f.values.line.at(y.pool), a.figures.values.kz.at("40.499"));
    EXPECT_EQ(f.values.line.at(y.residual), E(15000));
    EXPECT_EQ(f.values.kz.at("20.102"), E(10000));  // the car's price
    EXPECT_EQ(f.inputs.replaced.at("480"), E(3380));
    EXPECT_EQ(f.inputs.replaced.at("2310"), E(15000));

    // Books and register agree: the reconciliation has no cause of the
    // register and shows the disposals beside it.
    const std::vector<rules::ChartAccount> chart = Chart();
    const std::optional<rules::RegisterFeed> feed = EuerFeed(a, chart, "2310");
    Result<std::map<std::string, std::string>> assignment = YearAssignment(
        session_, dirs_, chart, *LoadDefaults(data::DefaultFileSystem(), Forms()));
    const rules::Reconciliation r = rules::Reconcile(f.form, chart, *assignment, &*feed);
    EXPECT_TRUE(r.rest.IsZero());
    for (const rules::Difference& d : r.causes) {
      EXPECT_EQ(d.cause.find("Anlagenverzeichnis"), std::string::npos) << d.cause;
    }
    std::map<std::string, Money> notes;
    for (const rules::Difference& d : r.notes) notes[cp437::ToUtf8(d.cause)] = d.amount;
    EXPECT_EQ(notes.at("Darin: Restbuchwerte der Anlagenabgänge"), E(15000));
    EXPECT_EQ(notes.at("Darin: Erlöse aus Anlagenverkäufen"), E(10000));
  }
}

// The next year, carried over from this one: every group starts where it
// ended, the pool of 2026 is the pool of the year before, the low-value
// asset (book value 0) and the sold ones are gone.
TEST_F(AveurYearTest, TheNextYearStartsWhereThisOneEnded) {
  const AveurOfYear before = Aveur(2026);
  ASSERT_TRUE(session_.CloseAll().ok());
  data::Dirs root(data::DefaultFileSystem(), prog_.string());
  Status carried = master::CarryOver(root, "01", 2027, "DATEV-03");
  ASSERT_TRUE(carried.ok()) << carried.ToString();
  ASSERT_TRUE(root.Cd("01/2027"));
  data::WorkArea* chart = booking::testing::OpenChart(session_, root);
  ASSERT_NE(chart, nullptr);
  const std::vector<rules::ChartAccount> accounts = *ReadChart(*chart);
  Result<YearRegister> reg = ReadYearRegister(session_, root, accounts, "1360", 2027, false);
  ASSERT_TRUE(reg.ok()) << reg.status().ToString();
  Result<rules::AveurTable> t = LoadAveurTable(data::DefaultFileSystem(), Forms(), 2027);
  ASSERT_TRUE(t.ok());
  const AveurOfYear next = ComputeAveurOfYear(*t, *LoadAssetGroups(data::DefaultFileSystem(),
                                                                   Forms()),
                                              *reg, 2027);
  EXPECT_TRUE(next.figures.problems.empty()) << next.figures.problems.front();
  for (const auto& [kz, m] : before.figures.groups) {
    const auto n = next.figures.groups.find(kz);
    const Money start = n == next.figures.groups.end() ? Money() : n->second.start;
    EXPECT_EQ(start, m.end) << kz;
  }
  const std::map<std::string, Money> by_hand = {
      {"40.420", E(12000)}, {"40.421", E(4000)}, {"40.426", E(4000)},
      {"40.410", E(2000)},  {"40.411", E(1400)}, {"40.416", E(1400)},
      {"40.440", E(900)},   {"40.441", E(720)},  {"40.446", E(720)},
  };
  for (const auto& [kz, amount] : next.figures.values.kz) {
    auto want = by_hand.find(kz);
    EXPECT_EQ(amount, want == by_hand.end() ? Money() : want->second) << kz;
  }
}

// A year without assets keeps the form as the accounts give it.
TEST(AveurEmptyYear, WithoutARegisterTheFormTakesTheAccounts) {
  vx::testing::TempDir dir;
  data::Dirs dirs(data::DefaultFileSystem(), dir.path().string());
  data::Session session;
  Result<YearRegister> reg = ReadYearRegister(session, dirs, {}, "1360", 2026, false);
  ASSERT_TRUE(reg.ok()) << reg.status().ToString();
  EXPECT_TRUE(reg->empty());
  Result<rules::AveurTable> t = LoadAveurTable(data::DefaultFileSystem(), Forms(), 2026);
  ASSERT_TRUE(t.ok());
  const AveurOfYear a = ComputeAveurOfYear(*t, {}, *reg, 2026);
  EXPECT_FALSE(EuerFeed(a, {}, "2310").has_value());
  Result<rules::AveurTable> later = LoadAveurTable(data::DefaultFileSystem(), Forms(), 2030);
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(later->form.year, 2026);
  Result<rules::AveurTable> none = LoadAveurTable(data::DefaultFileSystem(), Forms(), 2010);
  EXPECT_FALSE(none.ok());
}

}  // namespace
}  // namespace vx::reports
