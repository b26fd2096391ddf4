// The Anlage AVEÜR of the demo year with an asset register (sold, written
// off, pooled) on the screen, its Kennzahl list and printed form, and the
// depreciation lines of the Anlage EÜR fed from it.
#include "reports/ui/aveuer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"
#include "reports/test_aveuer_year.h"
#include "reports/ui/report_support.h"
#include "reports/ui/euer.h"
#include "reports/ui/reports_test_support.h"
#include "screen/keys.h"

namespace vx::reports::ui {
namespace {

Money E(int64_t euros) { return Money::FromInt(euros); }

class AveurScreenTest : public testing::DemoYearTest {
 protected:
  AveurScreenTest() {
    UseShippedForms();
    g_.nummer.v_konto = "1360";
    g_.nummer.anlage_kto = "2310";
    reports::testing::MakeAssetYear(session_, dirs_, *chart_);
  }
  AveurOfYear Expected() {
    std::optional<AveurOfYear> a = LoadAveur(c_, Chart(c_, "TEST"), 2026);
    EXPECT_TRUE(a.has_value());
    return a ? *a : AveurOfYear{};
  }
  // The forms with an assignment of asset accounts that lacks the office
  // furniture.
  void FormsWithoutOffice() {
    const std::filesystem::path forms = dir_.path() / "forms";
    std::filesystem::create_directories(forms);
    const std::filesystem::path shipped = vx::testing::SourceDir() / "templates" / "forms";
    for (const char* f : {"AVEUR2026.txt", "EUER2026.txt", "EUERKTO.txt"}) {
      std::filesystem::copy_file(shipped / f, forms / f);
    }
    std::ofstream(forms / "AVEURKTO.txt") << "0010 | 0049 | 40.320 | Immaterielle WG\n"
                                          << "0200 | 0319 | 40.420 | Andere bewegliche WG\n"
                                          << "0320 | 0399 | 40.400 | Kfz\n";
    c_.forms_dir = forms.string();
  }
};

TEST_F(AveurScreenTest, PagesThroughTheFormAndWritesItsKennzahlList) {
  const AveurOfYear a = Expected();
  ASSERT_TRUE(a.figures.problems.empty()) << a.figures.problems.front();
  Run({screen::K_F2, screen::K_ESC}, [this] { AktAveur(c_); });
  std::string shown = Screen();
  EXPECT_TRUE(vx::testing::MatchesGolden("aveur_2026.screen.txt", shown));
  EXPECT_NE(shown.find("Anlage AVEÜR 2026"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Kennzahlen-Liste gespeichert: 01/2026/AVEUR2026.CSV"), std::string::npos)
      << shown;
  const std::string csv = FileText("AVEUR2026.CSV");
  EXPECT_EQ(csv, rules::KennzahlCsv(a.table.form, a.figures.values));
  for (const char* row : {"Kennzahl;Betrag\r\n", "\r\n40.421;6000,00\r\n",
                          "\r\n40.405;15000,00\r\n", "\r\n40.490;2200,00\r\n",
                          "\r\n40.499;180,00\r\n"}) {
    EXPECT_NE(csv.find(row), std::string::npos) << row << csv;
  }
  EXPECT_FALSE(dirs_.Exists("AVEUR2026.$$$"));

  // Paged to the last line; a second list replaces the first.
  Run({screen::K_PGDN, screen::K_END, screen::K_F2, screen::K_ESC}, [this] { AktAveur(c_); });
  shown = Screen();
  const std::string count = std::to_string(a.table.form.rows.size());
  EXPECT_NE(shown.find(count + "/" + count), std::string::npos) << shown;
  EXPECT_EQ(FileText("AVEUR2026.CSV"), csv);
}

// Return on a line of a group: the year's movement of the group, which
// ends where the form's end line does.
TEST_F(AveurScreenTest, ReturnShowsTheMovementOfTheLinesGroup) {
  const AveurOfYear a = Expected();
  const std::vector<rules::FormRow>& rows = a.table.form.rows;
  size_t n = 0;
  while (n < rows.size() && rows[n].kz != "40.404") ++n;
  ASSERT_LT(n, rows.size());
  screen::KeySeq keys(n, screen::K_DOWN);
  keys.push_back(screen::K_RETURN);
  const std::string window = WhileWaiting(keys, [this] { AktAveur(c_); });
  EXPECT_NE(window.find("Bewegliche Wirtschaftsgüter - Kfz"), std::string::npos) << window;
  for (int64_t amount : {12000, 3000, 15000}) {
    const std::string text(Trim(rules::Amount13(E(amount))));
    EXPECT_NE(window.find(text), std::string::npos) << text << window;
  }
  EXPECT_NE(window.find("= Buchwert am Ende des Jahres"), std::string::npos) << window;
}

// What the form cannot show comes first, on the screen and at the end of
// the paper; the office furniture without a group is named, not dropped
// silently.
TEST_F(AveurScreenTest, AnAssetAccountWithoutAGroupIsShownBeforeTheForm) {
  FormsWithoutOffice();
  const AveurOfYear a = Expected();
  ASSERT_FALSE(a.figures.problems.empty());
  const std::string window = WhileWaiting({}, [this] { AktAveur(c_); });
  EXPECT_NE(window.find("Hinweise zur Anlage AVEÜR"), std::string::npos) << window;
  EXPECT_NE(window.find("Anlagekonto 0420 gehört zu keiner Gruppe"), std::string::npos) << window;
  Run({screen::K_ESC}, [this] { AktAveur(c_); });
  EXPECT_EQ(Screen().find("Zl.  Kz"), std::string::npos) << Screen();
  ASSERT_TRUE(PrintAveur(print_, a));
  EXPECT_NE(Printed().find("Anlagekonto 0420 geh"), std::string::npos) << Printed();
  printed_.clear();
}

TEST_F(AveurScreenTest, WithoutItsFormTableTheUserIsToldAndNothingIsWritten) {
  c_.forms_dir = prog_ + "/keine";
  std::string shown = WhileWaiting({}, [this] { AktAveur(c_); });
  EXPECT_NE(shown.find("Anlage AVEÜR nicht möglich"), std::string::npos) << shown;
  EXPECT_FALSE(dirs_.Exists("AVEUR2026.CSV"));
}

TEST_F(AveurScreenTest, PrintedForm) {
  const AveurOfYear a = Expected();
  ASSERT_TRUE(PrintAveur(print_, a));
  const std::string printed = Printed();
  EXPECT_TRUE(vx::testing::MatchesGolden("aveur_2026.prn.txt", printed));
  printed_.clear();
  CallByName(c_, "PAKT_AVEUR");
  EXPECT_EQ(Printed(), printed);
  printed_.clear();
}

// The Anlage EÜR of the same year takes its depreciation lines from the
// register; the AVEÜR's sums are its lines, the depreciation account and
// the residual book values count once, and F3 shows the disposals.
TEST_F(AveurScreenTest, TheEuerOfTheYearTakesTheRegister) {
  const AveurOfYear a = Expected();
  std::optional<EuerOfYear> e = LoadEuer(c_, "TEST");
  ASSERT_TRUE(e.has_value());
  ASSERT_TRUE(e->feed.has_value());
  const rules::FormTable& form = e->figures.form;
  const struct {
    const char* euer_kz;
    const char* aveur_kz;
  } sums[] = {{"25.130", "40.490"}, {"25.134", "40.480"}, {"25.137", "40.499"}};
  for (const auto& s : sums) {
    EXPECT_EQ(FormAmount(e->figures.values, *form.FindKz(s.euer_kz)), a.figures.values.kz.at(s.aveur_kz))
        << s.euer_kz;
  }
  EXPECT_EQ(FormAmount(e->figures.values, *form.FindKz("25.132")), E(600));
  EXPECT_EQ(FormAmount(e->figures.values, *form.FindKz("25.135")), E(15000));
  EXPECT_EQ(e->figures.inputs.replaced.count("480"), 1u);
  EXPECT_EQ(e->figures.inputs.replaced.count("2310"), 1u);

  screen::KeySeq keys;
  if (!e->figures.inputs.unassigned.empty()) keys.push_back(' ');
  keys.push_back(screen::K_F3);
  const std::string window = WhileWaiting(keys, [this] { AktEuer(c_); });
  EXPECT_NE(window.find("Darin: Restbuchwerte der Anlagenabgänge"), std::string::npos) << window;
  EXPECT_NE(window.find(std::string(Trim(rules::Amount13(E(15000))))), std::string::npos) << window;
  EXPECT_EQ(window.find("laut Anlagenverzeichnis"), std::string::npos) << window;
}

// A depreciation booked by hand on the depreciation account does not reach
// the form, which takes the register: the user is told before the form,
// on the screen and before printing, and Esc there ends.
TEST_F(AveurScreenTest, BookingsOnTheDepreciationAccountBesideTheRegisterAreNamed) {
  ASSERT_TRUE(chart_->Goto(3).ok());  // 480 Abschreibungen
  const Money june = chart_->Get("SALDO6")->number();
  ASSERT_TRUE(chart_->Put("SALDO6", expr::Value::Number(june + E(100), 2)).ok());
  ASSERT_TRUE(chart_->Flush().ok());
  std::optional<EuerOfYear> e = LoadEuer(c_, "TEST");
  ASSERT_TRUE(e.has_value());
  screen::KeySeq keys;
  if (!e->figures.inputs.unassigned.empty()) keys.push_back(' ');
  const std::string window = WhileWaiting(keys, [this] { AktEuer(c_); });
  EXPECT_NE(window.find("Anlagenverzeichnis und Konten weichen ab"), std::string::npos) << window;
  const std::string text = "Konto 480: gebucht " + std::string(Trim(rules::Amount13(E(3480)))) +
                           ", laut Anlagenverzeichnis " +
                           std::string(Trim(rules::Amount13(E(3380))));
  EXPECT_NE(window.find(text), std::string::npos) << window;
  keys.push_back(screen::K_ESC);
  Run(keys, [this] { AktEuer(c_); });
  EXPECT_EQ(Screen().find("Zl.  Kz"), std::string::npos) << Screen();
  Run(keys, [this] { PaktEuer(c_); });
  EXPECT_TRUE(printed_.empty());
}

// A damaged register: the AVEÜR is refused with the reason, the EÜR says it
// takes the accounts and shows the form with the depreciation account as
// booked; nothing is written.
TEST_F(AveurScreenTest, ADamagedRegisterIsNamedAndTheEuerTakesTheAccounts) {
  const std::string path = prog_ + "/01/2026/ANLAGEN.DBF";
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8);
    const char garbage[4] = {'\x7f', '\x7f', '\x7f', '\x7f'};  // header length and record size
    f.write(garbage, sizeof garbage);
  }
  std::string shown = WhileWaiting({}, [this] { AktAveur(c_); });
  EXPECT_NE(shown.find("Anlage AVEÜR nicht möglich"), std::string::npos) << shown;
  shown = WhileWaiting({}, [this] { AktEuer(c_); });
  EXPECT_NE(shown.find("Das Anlagenverzeichnis ist nicht lesbar"), std::string::npos) << shown;
  t_.Keys({' '});
  std::optional<EuerOfYear> e = LoadEuer(c_, "TEST");
  ASSERT_TRUE(e.has_value());
  EXPECT_FALSE(e->feed.has_value());
  EXPECT_TRUE(e->figures.inputs.replaced.empty());
  EXPECT_EQ(FormAmount(e->figures.values, *e->figures.form.FindKz("25.130")), E(3380));
  EXPECT_FALSE(dirs_.Exists("AVEUR2026.CSV"));
}

}  // namespace
}  // namespace vx::reports::ui
