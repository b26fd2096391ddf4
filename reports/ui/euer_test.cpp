// The Anlage EÜR of the demo year on the screen, its Kennzahl list, the
// accounts of a line and the printed form.
#include "reports/ui/euer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"
#include "reports/sources.h"
#include "reports/ui/reports_test_support.h"
#include "screen/keys.h"

namespace vx::reports::ui {
namespace {

using expr::Value;

class EuerScreenTest : public testing::DemoYearTest {
 protected:
  EuerScreenTest() {
    UseShippedForms();
  }
  // The key that passes the window of accounts without a line, if any.
  screen::KeySeq Start(const EuerOfYear& e) {
    return e.figures.inputs.unassigned.empty() ? screen::KeySeq{} : screen::KeySeq{' '};
  }
  static std::string Utf8(std::string_view cp437) { return cp437::ToUtf8(cp437); }
  static std::string Cut20(std::string_view s) { return std::string(s.substr(0, 20)); }
};

TEST_F(EuerScreenTest, PagesThroughTheFormAndWritesTheKennzahlListTwice) {
  const EuerOfYear e = ExpectedEuer();
  ASSERT_FALSE(e.figures.form.rows.empty());
  screen::KeySeq keys = Start(e);
  keys.push_back(screen::K_F2);
  t_.Keys(keys);
  // The first page: title and the first line with its label.
  Run({screen::K_ESC}, [this] { AktEuer(c_); });
  std::string shown = Screen();
  EXPECT_TRUE(vx::testing::MatchesGolden("euer_2026.screen.txt", shown));
  EXPECT_NE(shown.find("Anlage EÜR 2026"), std::string::npos) << shown;
  EXPECT_NE(shown.find(Utf8(Cut20(e.figures.form.rows[0].label))), std::string::npos) << shown;
  EXPECT_NE(shown.find("Kennzahlen-Liste gespeichert: 01/2026/EUER2026.CSV"), std::string::npos)
      << shown;
  const std::string csv = rules::KennzahlCsv(e.figures.form, e.figures.values);
  EXPECT_EQ(FileText("EUER2026.CSV"), csv);
  EXPECT_EQ(csv.rfind("Kennzahl;Betrag\r\n", 0), 0u);
  EXPECT_NE(csv.find("\r\n20."), std::string::npos) << csv;  // income lines are there

  // A second run pages to the end, writes again (the old list replaced, no
  // temporary file left) and shows the last line of the form.
  keys = Start(e);
  keys.push_back(screen::K_PGDN);
  keys.push_back(screen::K_END);
  keys.push_back(screen::K_F2);
  t_.Keys(keys);
  Run({screen::K_ESC}, [this] { AktEuer(c_); });
  shown = Screen();
  const rules::FormRow& last = e.figures.form.rows.back();
  EXPECT_NE(shown.find(Utf8(Cut20(last.label))), std::string::npos) << shown;
  const std::string count = std::to_string(e.figures.form.rows.size());
  EXPECT_NE(shown.find(count + "/" + count), std::string::npos) << shown;
  EXPECT_NE(shown.find(Utf8(last.label)), std::string::npos) << shown;  // in full below
  EXPECT_EQ(FileText("EUER2026.CSV"), csv);
  EXPECT_FALSE(dirs_.Exists("EUER2026.$$$"));
}

TEST_F(EuerScreenTest, ReturnListsTheAccountsOfALineWithTheirAmounts) {
  const EuerOfYear e = ExpectedEuer();
  // The first line with a Kennzahl fed by accounts.
  size_t n = 0;
  for (; n < e.figures.form.rows.size(); ++n) {
    const rules::FormRow& r = e.figures.form.rows[n];
    if (r.kind != rules::FormKind::sum && e.figures.inputs.accounts_of.count(r.kz)) break;
  }
  ASSERT_LT(n, e.figures.form.rows.size());
  const rules::FormRow& row = e.figures.form.rows[n];
  screen::KeySeq keys = Start(e);
  keys.insert(keys.end(), n, screen::K_DOWN);
  keys.push_back(screen::K_RETURN);
  const std::string window = WhileWaiting(keys, [this] { AktEuer(c_); });
  EXPECT_NE(window.find("Konten der Zeile " + std::to_string(row.line) + " (" + row.kz + ")"),
            std::string::npos)
      << window;
  Money total;
  for (const std::string& k : e.figures.inputs.accounts_of.at(row.kz)) {
    Money m;
    for (const rules::ChartAccount& a : e.chart) {
      if (Trim(a.kontonr) == k) m = rules::PeriodSum(a.balances.saldo, rules::Period::Year());
    }
    total += m;
    EXPECT_NE(window.find(k), std::string::npos) << window;
    EXPECT_NE(window.find(std::string(Trim(rules::Amount13(m)))), std::string::npos) << window;
  }
  EXPECT_EQ(total, FormAmount(e.figures.values, row));
}

// F3 on the demo year: both results and the causes of their difference,
// which add up to it.
TEST_F(EuerScreenTest, F3ReconcilesTheFormWithTheStatement) {
  const EuerOfYear e = ExpectedEuer();
  const rules::Reconciliation r = rules::Reconcile(e.figures.form, e.chart, e.assignment);
  EXPECT_TRUE(r.rest.IsZero());
  Money causes;
  for (const rules::Difference& d : r.causes) causes += d.amount;
  EXPECT_EQ(causes, r.form - r.statement);
  ASSERT_FALSE(r.causes.empty());  // the demo year has VAT at least
  screen::KeySeq keys = Start(e);
  keys.push_back(screen::K_F3);
  const std::string window = WhileWaiting(keys, [this] { AktEuer(c_); });
  EXPECT_NE(window.find(Utf8(Dos("Abgleich mit der Überschuß-Rechnung"))), std::string::npos)
      << window;
  EXPECT_NE(window.find(std::string(Trim(rules::Amount13(r.statement)))), std::string::npos)
      << window;
  EXPECT_NE(window.find(std::string(Trim(rules::Amount13(r.form)))), std::string::npos) << window;
  for (const rules::Difference& d : r.causes) {
    EXPECT_NE(window.find(Utf8(d.cause.substr(0, 30))), std::string::npos) << window;
    EXPECT_NE(window.find(std::string(Trim(rules::Amount13(d.amount)))), std::string::npos)
        << window;
  }
}

TEST_F(EuerScreenTest, WithoutTheFormTablesTheUserIsToldAndNothingIsWritten) {
  c_.forms_dir = prog_ + "/keine";
  std::string shown = WhileWaiting({}, [this] { AktEuer(c_); });
  EXPECT_NE(shown.find("Anlage EÜR nicht möglich"), std::string::npos) << shown;
  EXPECT_FALSE(dirs_.Exists("EUER2026.CSV"));
  EXPECT_FALSE(dirs_.Exists("EUERZUO.DBF"));
  c_.forms_dir.clear();
  shown = WhileWaiting({}, [this] { AktEuer(c_); });
  EXPECT_NE(shown.find("Vordrucke"), std::string::npos) << shown;
}

// A form table without lines (only its year) shows no page: the dialogs
// end without a key, and nothing is read past the end of the lines.
TEST_F(EuerScreenTest, AFormTableWithoutLinesShowsNoPage) {
  const std::filesystem::path forms = dir_.path() / "forms";
  std::filesystem::create_directories(forms);
  std::filesystem::copy_file(vx::testing::SourceDir() / "templates" / "forms" / "EUERKTO.txt",
                             forms / "EUERKTO.txt");
  std::ofstream(forms / "EUER2026.txt") << "jahr 2026\n";
  c_.forms_dir = forms.string();
  ASSERT_TRUE(ExpectedEuer().figures.form.rows.empty());
  Run({}, [this] { AktEuer(c_); });
  Run({}, [this] { EuerZeile(c_, "8400"); });
}

TEST_F(EuerScreenTest, AccountsWithoutALineAreListedBeforeTheForm) {
  // Defaults that give only the goods accounts a line: every other income
  // and expense account with postings is listed; Esc there ends.
  const std::filesystem::path forms = dir_.path() / "forms";
  std::filesystem::create_directories(forms);
  std::filesystem::copy_file(vx::testing::SourceDir() / "templates" / "forms" / "EUER2026.txt",
                             forms / "EUER2026.txt");
  std::ofstream(forms / "EUERKTO.txt") << "3000 | 3999 | 25.100 | Wareneingang\n";
  c_.forms_dir = forms.string();
  const EuerOfYear e = ExpectedEuer();
  ASSERT_FALSE(e.figures.inputs.unassigned.empty());
  const std::string window = WhileWaiting({}, [this] { AktEuer(c_); });
  EXPECT_NE(window.find("Konten ohne Zeile der Anlage EÜR"), std::string::npos) << window;
  EXPECT_NE(window.find(Utf8(rules::UnassignedText(e.figures.inputs.unassigned[0]))),
            std::string::npos)
      << window;
  Run({screen::K_ESC}, [this] { AktEuer(c_); });
  EXPECT_EQ(Screen().find("Zl.  Kz"), std::string::npos) << Screen();
}

// The line of an account chosen on the form's pages: Return on a line with a
// Kennzahl moves the account (and its amount) there, Return on a sum is
// refused, Del takes the account off the form without listing it as
// forgotten; the choice is kept in the year for the next form.
TEST_F(EuerScreenTest, TheLineOfAnAccountIsChosenFromTheFormsLines) {
  const EuerOfYear before = ExpectedEuer();
  const std::vector<rules::FormRow>& rows = before.figures.form.rows;
  std::string kontonr, old_kz;
  for (const auto& [kz, accounts] : before.figures.inputs.accounts_of) {
    for (const std::string& k : accounts) {
      if (kz != "25.185" && kz != "20.140" && kontonr.empty()) {
        kontonr = k;
        old_kz = kz;
      }
    }
  }
  ASSERT_FALSE(kontonr.empty());
  size_t target = 0, sum = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!target && !rows[i].kz.empty() && rows[i].kz != old_kz &&
        rows[i].kind == rules::FormKind::plus && !before.figures.inputs.accounts_of.count(rows[i].kz)) {
      target = i;
    }
    if (!sum && rows[i].kind == rules::FormKind::sum) sum = i;
  }
  ASSERT_GT(target, 0u);
  const Value arg = Value::Char(kontonr);
  auto choose = [&] { registry_.Call("EUER_ZEILE", {&arg, 1}, session_.scope()); };

  // A sum is refused (warning, a key), then Esc: nothing changes.
  screen::KeySeq keys = {screen::K_HOME};
  keys.insert(keys.end(), sum, screen::K_DOWN);
  keys.insert(keys.end(), {screen::K_RETURN, ' ', screen::K_ESC});
  Run(keys, choose);
  EXPECT_EQ(ExpectedEuer().figures.inputs.accounts_of.at(old_kz), before.figures.inputs.accounts_of.at(old_kz));

  keys = {screen::K_HOME};
  keys.insert(keys.end(), target, screen::K_DOWN);
  keys.push_back(screen::K_RETURN);
  Run(keys, choose);
  EXPECT_NE(Screen().find("Konto " + kontonr + " gehört zu Zeile " + std::to_string(rows[target].line)),
            std::string::npos)
      << Screen();
  const EuerOfYear after = ExpectedEuer();
  EXPECT_EQ(after.figures.inputs.accounts_of.at(rows[target].kz), std::vector<std::string>{kontonr});
  Money amount;
  for (const rules::ChartAccount& a : after.chart) {
    if (Trim(a.kontonr) == kontonr) amount = rules::PeriodSum(a.balances.saldo, rules::Period::Year());
  }
  EXPECT_EQ(FormAmount(after.figures.values, rows[target]), amount);

  Run({screen::K_DEL}, choose);
  const EuerOfYear none = ExpectedEuer();
  EXPECT_EQ(none.figures.inputs.accounts_of.count(rows[target].kz), 0u);
  const std::vector<std::string>& forgotten = none.figures.inputs.unassigned;
  EXPECT_EQ(std::find(forgotten.begin(), forgotten.end(), kontonr), forgotten.end());
}

// The same books on the form of another year: the goods line keeps its
// amount and moves to that year's line; a year without its own form takes
// the newest earlier one and says so.
TEST_F(EuerScreenTest, TheSameBooksOnTheFormsOfSeveralYears) {
  struct Case {
    const char* jahr;
    int goods_line;
    const char* title;
  } cases[] = {{"2024", 27, "Anlage EÜR 2024"},
               {"2025", 27, "Anlage EÜR 2025"},
               {"2026", 29, "Anlage EÜR 2026"},
               {"2027", 29, "Anlage EÜR 2027 (Vordruck 2026)"}};
  std::optional<Money> goods;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.jahr);
    g_.kal_jahr = k.jahr;
    const EuerOfYear e = ExpectedEuer();
    const rules::FormRow* row = e.figures.form.FindKz("25.100");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->line, k.goods_line);
    if (!goods) goods = FormAmount(e.figures.values, *row);
    EXPECT_EQ(FormAmount(e.figures.values, *row), *goods);
    EXPECT_FALSE(goods->IsZero());
    screen::KeySeq keys = Start(e);
    keys.push_back(screen::K_ESC);
    Run(keys, [this] { AktEuer(c_); });
    EXPECT_NE(Screen().find(k.title), std::string::npos) << Screen();
  }
}

TEST_F(EuerScreenTest, PrintedFormThroughTheMenuProcedure) {
  CallByName(c_, "PAKT_EUER");
  EXPECT_NE(Printed().find("Anlage E"), std::string::npos);
  EXPECT_NE(Printed().find("20.159"), std::string::npos);
  printed_.clear();
}

TEST_F(EuerScreenTest, PrintedForm) {
  const EuerOfYear e = ExpectedEuer();
  ASSERT_TRUE(PrintEuer(print_, e.figures, 2026));
  const std::string printed = Printed();
  EXPECT_TRUE(vx::testing::MatchesGolden("euer_2026.prn.txt", printed));
  for (const rules::FormRow& r : e.figures.form.rows) {
    if (!r.kz.empty()) {
      EXPECT_NE(printed.find(r.kz), std::string::npos) << r.kz;
    }
  }
}

}  // namespace
}  // namespace vx::reports::ui
