/*
 * The AVEÜR figures are checked against amounts worked out by hand, on the form tables under
 * templates/forms. Year() builds one small register, and ComputeAveur must turn it into kByKz on
 * the form and kEuer for the EÜR, so a change to one of the three has to be carried into the other
 * two. A later test passes the same figures through FeedOf, InputsOf and Reconcile, beside a chart
 * whose balances agree with the register or miss it by a known amount. The rest damage a table or
 * hand in an asset the form has no place for, and expect a message.
 */
#include "rules/aveuer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"
#include "tests/support/temp_dir.h"

namespace vx::rules {
namespace {

// A file that cannot be opened gives an empty string and no failure here; the caller has to
// notice.
std::string Read(const std::string& name) {
  std::ifstream in(testing::SourceDir() / "templates" / "forms" / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ASSERT macros cannot be used in a function that returns a value, so a parse error is recorded by
// EXPECT and an empty table lets the test go on.
AveurTable Table(int year) {
  Result<AveurTable> t = ParseAveurTable(Read("AVEUR" + std::to_string(year) + ".txt"));
  EXPECT_TRUE(t.ok()) << year << ": " << t.status().ToString();
  return t.ok() ? *t : AveurTable{};
}

std::vector<AccountRange> Groups() {
  Result<std::vector<AccountRange>> r = ParseAccountRanges(Read("AVEURKTO.txt"));
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  return r.ok() ? *r : std::vector<AccountRange>{};
}

Money E(int64_t euros) { return Money::FromInt(euros); }

// The register of a year `y`, worked by hand: a machine carried over, a car
// bought in the year with special depreciation, an older car sold in the
// year, a low-value asset written off, a pool asset of the year and one of
// two years before, software carried over.
struct Register {
  std::vector<AveurAsset> assets;
  std::vector<AveurDisposal> disposals;
};
// Acquisition years are relative to `y`, so the register serves several form years. The car sold
// is no asset here, only a disposal of 8000, which the form must show both as book value at the
// start and as disposal.
Register Year(int y) {
  Register r;
  // The pointer returned is for setting flags at once: the next call's push_back may move the
  // elements and leave it dangling.
  auto asset = [&](const char* konto, const char* text, int64_t cost, int64_t opening,
                   int64_t special, int64_t afa, bool addition) {
    AveurAsset a;
    a.kontonr = konto;
    a.text = text;
    a.cost = E(cost);
    a.opening = E(opening);
    a.special = E(special);
    a.depreciation = E(afa);
    // The van ends at 30000 - 6000 - 3000 = 21000. For an addition `opening` is the purchase cost,
    // which the form shows under additions, not at the start.
    a.end = E(opening - special - afa);
    a.addition = addition;
    a.acquired_year = addition ? y : y - 3;
    r.assets.push_back(a);
    return &r.assets.back();
  };
  asset("0210", "Drehbank", 10000, 6000, 0, 2000, false);
  asset("0320", "Lieferwagen", 30000, 30000, 6000, 3000, true);
  asset("0480", "Drucker", 700, 700, 0, 700, true)->low_value = true;
  AveurAsset* pool = asset("0485", "Regale", 900, 900, 0, 180, true);
  pool->pool = true;
  pool = asset("0485", "Stühle", 1000, 600, 0, 200, false);
  pool->pool = true;
  // Two years back, its figures belong on 40.450 to 40.456, apart from the year's own pool
  // although both use account 0485.
  pool->acquired_year = y - 2;
  asset("0027", "Warenwirtschaft", 3000, 2000, 0, 1000, false);
  r.disposals.push_back({"0320", E(8000), false});  // the old car, sold
  return r;
}

// Every amount of the year by Kennzahl, by hand: the groups Andere bewegliche
// WG (machine), Kfz (cars), Immaterielle WG (software), the pools of the
// year and of two years before, and the sums.
const std::map<std::string, Money> kByKz = {
    {"40.420", E(10000)}, {"40.421", E(6000)},  {"40.424", E(2000)},  {"40.426", E(4000)},
    {"40.400", E(30000)}, {"40.401", E(8000)},  {"40.402", E(30000)}, {"40.403", E(6000)},
    {"40.404", E(3000)},  {"40.405", E(8000)},  {"40.406", E(21000)}, {"40.320", E(3000)},
    {"40.321", E(2000)},  {"40.324", E(1000)},  {"40.326", E(1000)},  {"40.432", E(900)},
    {"40.434", E(180)},   {"40.436", E(720)},   {"40.450", E(1000)},  {"40.451", E(600)},
    {"40.454", E(200)},   {"40.456", E(400)},   {"40.480", E(6000)},  {"40.490", E(5000)},
    {"40.499", E(380)},
};
// What the EÜR takes from it.
const std::map<std::string, Money> kEuer = {
    {"25.130", E(5000)}, {"25.134", E(6000)}, {"25.131", E(1000)},
    {"25.137", E(380)},  {"25.135", E(8000)}, {"25.132", E(700)},
};

// The cars end at 8000 + 30000 - 6000 - 3000 - 8000 = 21000. 40.490 is 2000 + 3000 for machine and
// van, while the software's 1000 goes to 25.131; 40.499 is 180 + 200 from the two pools.
TEST(Aveur, TheRegisterOfAYearOnTheFormsOfEachYear) {
  // The same register on the three forms: every Kennzahl with its amount,
  // the lines moved (from line 47 on, 2024 has one line less).
  const struct {
    int year;
    int afa_line, pool_sum_line;
  } cases[] = {{2024, 62, 81}, {2025, 63, 82}, {2026, 63, 82}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    const AveurTable t = Table(c.year);
    const Register r = Year(c.year);
    const AveurFigures f = ComputeAveur(t, Groups(), r.assets, r.disposals, c.year);
    // The message is streamed only when the expectation fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(f.problems.empty()) << f.problems.front();
    // A Kennzahl without an expected amount must be zero. The loop after this one checks the other
    // direction, since an expected Kennzahl missing from the form would go unnoticed here.
    for (const auto& [kz, amount] : f.values.kz) {
      auto want = kByKz.find(kz);
      EXPECT_EQ(amount, want == kByKz.end() ? Money() : want->second) << kz;
    }
    for (const auto& [kz, amount] : kByKz) EXPECT_TRUE(f.values.kz.count(kz)) << kz;
    EXPECT_EQ(t.form.FindKz("40.490")->line, c.afa_line);
    EXPECT_EQ(t.form.FindKz("40.499")->line, c.pool_sum_line);
    EXPECT_EQ(f.values.line.at(c.afa_line), E(5000));
    for (const auto& [kz, amount] : f.euer) {
      auto want = kEuer.find(kz);
      EXPECT_EQ(amount, want == kEuer.end() ? Money() : want->second) << kz;
    }
    for (const auto& [kz, amount] : kEuer) EXPECT_TRUE(f.euer.count(kz)) << kz;
  }
}

TEST(Aveur, EveryGroupEndsWhereItsMovementLeadsAndTheTableIsChecked) {
  const AveurTable t = Table(2026);
  const Register r = Year(2026);
  const AveurFigures f = ComputeAveur(t, Groups(), r.assets, r.disposals, 2026);
  for (const auto& [kz, m] : f.groups) {
    EXPECT_EQ(m.end, m.start + m.additions - m.special - m.depreciation - m.disposals) << kz;
    EXPECT_EQ(f.values.kz.at(QuantityKz(kz, Quantity::end)), m.end) << kz;
  }
  // A table whose end line of the cars forgets the special depreciation:
  // the form's end differs from the register's and the user is told.
  std::string text = Read("AVEUR2026.txt");
  const std::string right = "46 | 40.406 | = | Kfz: Buchwert am Ende | Z41+Z42-Z43-Z44-Z45";
  // string::replace throws when the position is npos, so a template row that reads differently has
  // to stop the test here.
  ASSERT_NE(text.find(right), std::string::npos);
  text.replace(text.find(right), right.size(),
               "46 | 40.406 | = | Kfz: Buchwert am Ende | Z41+Z42-Z44-Z45");
  // The altered row is still well-formed, so the error shows only in the amounts: 8000 + 30000 -
  // 3000 - 8000 = 27000 on the form against 21000 in the register.
  Result<AveurTable> broken = ParseAveurTable(text);
  ASSERT_TRUE(broken.ok()) << broken.status().ToString();
  const AveurFigures g = ComputeAveur(*broken, Groups(), r.assets, r.disposals, 2026);
  ASSERT_EQ(g.problems.size(), 1u);
  EXPECT_NE(g.problems[0].find(Dos("Buchwert Ende laut Vordruck 27000,00, laut "
                                   "Anlagenverzeichnis 21000,00")),
            std::string::npos)
      << g.problems[0];
}

// A single asset whose cost equals its opening value; the caller sets the pool flag and the year
// where they matter.
AveurAsset Held(const char* konto, const char* text, int64_t opening, int64_t afa) {
  AveurAsset a;
  a.kontonr = konto;
  a.text = text;
  a.cost = a.opening = E(opening);
  a.depreciation = E(afa);
  a.end = E(opening - afa);
  return a;
}

// The two accounts fail for different reasons: 0999 belongs to no group, while 0065 has a group
// but the form has no field for its depreciation of 100.
TEST(Aveur, WhatTheFormCannotShowIsReportedNotDropped) {
  const AveurTable t = Table(2026);
  const struct {
    const char* name;
    AveurAsset asset;
    const char* problem;
  } cases[] = {
      {"an account without a group", Held("0999", "Fremdkonto", 500, 100),
       "Anlagekonto 0999 gehört zu keiner Gruppe"},
      {"depreciation of land", Held("0065", "Bauplatz", 500, 100),
       "Grund und Boden: AfA 100,00: der Vordruck hat dafür keine Zeile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AveurFigures f = ComputeAveur(t, Groups(), {c.asset}, {}, 2026);
    ASSERT_FALSE(f.problems.empty());
    EXPECT_NE(f.problems[0].find(Dos(c.problem)), std::string::npos) << f.problems[0];
  }
  AveurAsset old_pool = Held("0485", "Stuhl", 200, 100);
  old_pool.pool = true;
  old_pool.acquired_year = 2019;
  const AveurFigures f = ComputeAveur(t, Groups(), {old_pool}, {}, 2026);
  ASSERT_EQ(f.problems.size(), 2u);
  EXPECT_NE(f.problems[0].find("Sammelposten 2019"), std::string::npos) << f.problems[0];
}

// Each row follows a head of three text lines, hence "Zeile 4" at the start of most messages. The
// 63 in the missing-line message and the 6 in the sum message are line numbers of the form.
TEST(Aveur, DamagedTablesAreRefusedNamingTheLine) {
  const std::string head = "jahr 2026\n4 | 40.100 | 0 | AK | \n5 | 40.101 | + | Beginn | \n";
  const struct {
    // Malformed values are told from missing ones: 40.1 is refused for its shape, 40.110 has the
    // right shape but is no line. The sammel row is one field short, "Z5+" ends on an operator and
    // "63" lacks its Z.
    const char* row;
    const char* message;
  } cases[] = {
      {"gruppe | 40.110 | Gebäude", "Zeile 4: die Kennzahl 40.110 ist keine Zeile"},
      {"gruppe | 40.1 | Gebäude", "Zeile 4: erwartet gruppe"},
      {"sammel | 0 | 40.432 | - | 40.434", "Zeile 4: erwartet sammel"},
      {"euer | 25.130 | Z63", "Zeile 4: die Formel nennt die fehlende Zeile 63"},
      {"euer | 25.130 | 63", "Zeile 4: erwartet euer"},
      {"euer | 25.130 | ", "Zeile 4: erwartet euer"},
      {"euer | 25.130 | Z5+", "Zeile 4: erwartet euer"},
      {"gwg | 132", "Zeile 4: erwartet gwg"},
      {"6 | 40.106 | = | Ende | ", "Summe in Zeile 6 ohne Formel"},
  };
  for (const auto& c : cases) {
    Result<AveurTable> t = ParseAveurTable(head + c.row + "\n");
    ASSERT_FALSE(t.ok()) << c.row;
    EXPECT_NE(t.status().message().find(Dos(c.message)), std::string::npos)
        << t.status().message();
  }
  Result<AveurTable> ok = ParseAveurTable(head + "gruppe | 40.100 | Grund und Boden\n");
  ASSERT_TRUE(ok.ok()) << ok.status().ToString();
  EXPECT_EQ(ok->groups.size(), 1u);
}

TEST(Aveur, EveryFeedNamesALineOfTheEuerOfItsYear) {
  for (int year : {2024, 2025, 2026}) {
    std::ifstream in(testing::SourceDir() / "templates" / "forms" /
                     ("EUER" + std::to_string(year) + ".txt"));
    std::stringstream text;
    text << in.rdbuf();
    Result<FormTable> euer = ParseFormTable(text.str());
    ASSERT_TRUE(euer.ok());
    const AveurTable t = Table(year);
    for (const AveurFeed& f : t.feeds) EXPECT_NE(euer->FindKz(f.euer_kz), nullptr) << f.euer_kz;
    EXPECT_NE(euer->FindKz(t.low_value_kz), nullptr);
    for (const AveurGroup& g : t.groups) {
      // Start and end are required of each group; other quantities may lack a line, as the
      // depreciation of land does.
      EXPECT_NE(t.form.FindKz(QuantityKz(g.kz, Quantity::start)), nullptr) << g.kz;
      EXPECT_NE(t.form.FindKz(QuantityKz(g.kz, Quantity::end)), nullptr) << g.kz;
    }
    // The account ranges are one file for all the years, so each range must find its group in each
    // year's table.
    for (const AccountRange& r : Groups()) EXPECT_NE(t.Group(r.kz), nullptr) << r.kz;
  }
}

FormTable Euer(int year) {
  Result<FormTable> t = ParseFormTable(Read("EUER" + std::to_string(year) + ".txt"));
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  return t.ok() ? *t : FormTable{};
}

// The whole amount sits in one month, saldo[5]; no other balance field is set, so the year's
// amount has to come from the months.
ChartAccount Account(uint32_t recno, const char* nr, char art, int64_t euros) {
  ChartAccount a;
  a.recno = recno;
  a.kontonr = nr;
  a.art = art;
  a.balances.saldo[5] = E(euros);
  return a;
}

// The chart of the register's year: the depreciation account (record 3)
// took every depreciation the register posted, 2310 the book value of the
// car sold, 4830 a depreciation booked by hand; the car fetched 9000.00,
// private use of a car 1200.00.
std::vector<ChartAccount> Chart(int64_t depreciation, int64_t residual) {
  // The depreciation account agrees with the register at 13080: machine 2000, van 9000 with its
  // special depreciation, software 1000, pools 380, low-value asset 700.
  return {Account(1, "161", 'A', 0),     Account(2, "171", 'E', 0),
          Account(3, "480", 'A', depreciation), Account(4, "2310", 'A', residual),
          Account(5, "4830", 'A', 50),   Account(6, "8400", 'E', 100000),
          Account(7, "8800", 'E', 9000), Account(8, "8921", 'E', 1200)};
}

std::map<std::string, std::string> LinesOf(const std::vector<ChartAccount>& chart) {
  Result<std::vector<AccountRange>> ranges = ParseAccountRanges(Read("EUERKTO.txt"));
  EXPECT_TRUE(ranges.ok());
  std::map<std::string, std::string> out;
  for (const ChartAccount& a : chart) out[a.kontonr] = DefaultLine(*ranges, a.kontonr);
  return out;
}

// The register feeds the depreciation lines of the EÜR: the AVEÜR's sums are
// the EÜR's lines on the lines of each form year, the accounts the register
// posted to are not counted again, and an account that does not agree with
// the register shows in the reconciliation with its difference.
TEST(Aveur, TheRegisterFeedsTheEuerOnceOnTheLinesOfEachYear) {
  // The register and the year given to ComputeAveur stay 2026 for both tables, so the pools remain
  // 0 and 2 years back and only the form's lines change.
  const Register r = Year(2026);
  const struct {
    int year;
    int afa_line, special_line, residual_line;
  } years[] = {{2025, 33, 34, 38}, {2026, 34, 35, 39}};
  for (const auto& y : years) {
    SCOPED_TRACE(y.year);
    const AveurFigures f = ComputeAveur(Table(y.year), Groups(), r.assets, r.disposals, 2026);
    const RegisterFeed feed = FeedOf(f, "480", "2310");
    const std::vector<ChartAccount> chart = Chart(13080, 8000);
    const EuerInputs in = InputsOf(chart, LinesOf(chart), &feed);
    // 5000 from the register plus the 50 on account 4830. Were account 480 not left out, the
    // register's depreciation would count twice.
    EXPECT_EQ(in.by_kz.at("25.130"), f.values.kz.at("40.490") + E(50));
    EXPECT_EQ(in.by_kz.at("25.134"), f.values.kz.at("40.480"));
    EXPECT_EQ(in.by_kz.at("25.135"), E(8000));
    EXPECT_EQ(in.by_kz.at("25.132"), E(700));
    EXPECT_EQ(in.accounts_of.at("25.130"), std::vector<std::string>{"4830"});
    EXPECT_EQ(in.replaced, (std::map<std::string, Money>{{"2310", E(8000)}, {"480", E(13080)}}));
    EXPECT_TRUE(in.unassigned.empty());
    const FormValues v = ComputeForm(Euer(y.year), in.by_kz);
    EXPECT_EQ(v.line.at(y.afa_line), E(5050));
    EXPECT_EQ(v.line.at(y.special_line), E(6000));
    EXPECT_EQ(v.line.at(y.residual_line), E(8000));
  }

  const struct {
    const char* name;
    // The amounts booked on 480 and 2310. A cause is booked minus register: 13000 - 13080 = -80,
    // and 7900 - 8000 = -100.
    int64_t depreciation, residual;
    std::map<std::string, Money> causes;  // the register's causes, by the start of their text
  } cases[] = {
      {"books and register agree", 13080, 8000, {}},
      {"80.00 more depreciation in the register", 13000, 8000, {{"Abschreibungen", E(-80)}}},
      {"residual value booked 100.00 short", 13080, 7900, {{"Abg", E(-100)}}},
  };
  const AveurFigures f = ComputeAveur(Table(2026), Groups(), r.assets, r.disposals, 2026);
  const RegisterFeed feed = FeedOf(f, "480", "2310");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ChartAccount> chart = Chart(c.depreciation, c.residual);
    const Reconciliation rec = Reconcile(Euer(2026), chart, LinesOf(chart), &feed);
    EXPECT_TRUE(rec.rest.IsZero());
    Money explained;
    std::map<std::string, Money> register_causes;
    for (const Difference& d : rec.causes) {
      explained += d.amount;
      // Matched by the start of the text only; causes that match no start still count in
      // `explained`.
      for (const auto& [start, amount] : c.causes) {
        if (d.cause.rfind(start, 0) == 0) register_causes[start] = d.amount;
      }
    }
    EXPECT_EQ(explained, rec.form - rec.statement);
    EXPECT_EQ(register_causes, c.causes);
    // The same differences are named before the form, account by account.
    const std::vector<std::string> told = RegisterDifferences(InputsOf(chart, LinesOf(chart), &feed), feed);
    EXPECT_EQ(told.size(), c.causes.size());
    for (const std::string& m : told) {
      EXPECT_NE(m.find(Dos("die Anlage EÜR nimmt das Anlagenverzeichnis")), std::string::npos) << m;
    }
    if (c.depreciation != 13080) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].rfind(Dos("Konto 480: gebucht 13000.00, laut Anlagenverzeichnis 13080.00"), 0),
                0u)
          << told[0];
    }
    // The notes are the same in each case: the residual values stay at the register's 8000 even
    // where account 2310 holds 7900.
    std::map<std::string, Money> notes;
    for (const Difference& d : rec.notes) notes[cp437::ToUtf8(d.cause)] = d.amount;
    EXPECT_EQ(notes, (std::map<std::string, Money>{
                         {"Darin: private Nutzung und Entnahmen", E(1200)},
                         {"Darin: Restbuchwerte der Anlagenabgänge", E(8000)},
                         {"Darin: Erlöse aus Anlagenverkäufen", E(9000)}}));
  }
}

}  // namespace
}  // namespace vx::rules
