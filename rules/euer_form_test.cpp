#include "rules/euer_form.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "tests/support/temp_dir.h"

namespace vx::rules {
namespace {

std::string Shipped(int year) {
  std::ifstream in(testing::SourceDir() / "templates" / "forms" /
                   ("EUER" + std::to_string(year) + ".txt"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

FormTable Form(int year) {
  Result<FormTable> t = ParseFormTable(Shipped(year));
  EXPECT_TRUE(t.ok()) << year << ": " << t.status().ToString();
  return t.ok() ? *t : FormTable{};
}

Money E(int64_t euros) { return Money::FromInt(euros); }

// A small business's year by Kennzahl: revenue at 19 % and 7 % together,
// exempt receipts, VAT received and refunded, an asset sold; goods, rent,
// telephone, entertainment (70 % deductible), a low-value asset, the
// depreciation, the book value of the asset sold, input VAT and VAT paid.
const std::map<std::string, Money> kYear = {
    {"20.112", E(12000)}, {"20.103", E(500)},  {"20.140", E(2040)}, {"20.141", E(100)},
    {"20.102", E(300)},   {"25.100", E(3000)}, {"25.150", E(1200)}, {"25.280", E(400)},
    {"25.175", E(70)},    {"25.165", E(30)},   {"25.132", E(600)},  {"25.130", E(1000)},
    {"25.135", E(200)},   {"25.185", E(800)},  {"25.186", E(900)},
};

TEST(EuerForm, EveryShippedYearParsesWithFormulasOverItsOwnLines) {
  for (int year : {2024, 2025, 2026}) {
    FormTable t = Form(year);
    EXPECT_EQ(t.year, year);
    EXPECT_GT(t.rows.size(), 80u) << year;
    for (const char* kz : {"20.159", "25.199", "25.219", "25.185", "20.140"}) {
      EXPECT_NE(t.FindKz(kz), nullptr) << year << " " << kz;
    }
  }
}

TEST(EuerForm, TheFiguresOfAYearByHand) {
  FormValues v = ComputeForm(Form(2025), kYear);
  EXPECT_EQ(v.kz["20.159"], E(14940));  // 12000 + 500 + 2040 + 100 + 300
  EXPECT_EQ(v.line[28], E(3000));       // Übertrag: the goods
  EXPECT_EQ(v.line[61], E(8100));       // + AfA, GWG, Restbuchwert, rent, phone, VSt, USt
  EXPECT_EQ(v.kz["25.199"], E(8170));   // + the deductible entertainment; the memo not
  EXPECT_EQ(v.line[76], E(14940));
  EXPECT_EQ(v.line[77], E(8170));
  EXPECT_EQ(v.line[90], E(6770));
  EXPECT_EQ(v.kz["25.219"], E(6770));
  EXPECT_EQ(v.kz["25.165"], E(30));     // the memo keeps its own amount
}

// 2026 inserts line 27 and moves everything from 29 on down by one, Waren
// to 29: the same books give the same figures on the shifted lines.
TEST(EuerForm, FormYearsGiveTheSameFiguresOnTheirOwnLines) {
  FormValues y2024 = ComputeForm(Form(2024), kYear);
  FormValues y2025 = ComputeForm(Form(2025), kYear);
  FormValues y2026 = ComputeForm(Form(2026), kYear);
  EXPECT_EQ(y2025.kz, y2026.kz);
  EXPECT_EQ(y2024.line, y2025.line);
  EXPECT_EQ(Form(2025).FindKz("25.100")->line, 27);
  EXPECT_EQ(Form(2026).FindKz("25.100")->line, 29);
  EXPECT_EQ(Form(2026).FindKz("25.199")->line, 76);
  EXPECT_EQ(y2026.line[77], E(14940));
  EXPECT_EQ(y2026.line[78], E(8170));
  EXPECT_EQ(y2026.line[98], E(6770));
}

TEST(EuerForm, ABrokenTableIsRefusedWithItsReason) {
  struct Row {
    const char* text;
    const char* reason;
  };
  const Row rows[] = {
      {"jahr 2025\n1 | 20.1 | * | x |\n", "unbekannte Art"},
      {"jahr 2025\n1 | | = | Summe | Z2\n", "fehlende Zeile 2"},
      {"jahr 2025\n1 | | = | a | Z2\n2 | | = | b | Z1\n", "von sich selbst ab"},
      {"jahr 2025\n1 | | = | Summe |\n", "ohne Formel"},
      {"jahr 2025\n1 | | + | a | Z2*3\n2 | | + | b |\n", "unlesbare Formel"},
      {"1 | | + | a |\n", "jahr"},
      {"jahr 2025\n1 | + | a\n", "fünf Spalten"},
  };
  for (const Row& r : rows) {
    Result<FormTable> t = ParseFormTable(r.text);
    ASSERT_FALSE(t.ok()) << r.text;
    EXPECT_NE(cp437::ToUtf8(t.status().message()).find(r.reason), std::string::npos)
        << r.text << " -> " << t.status().message();
  }
}

}  // namespace
}  // namespace vx::rules
