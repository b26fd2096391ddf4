/*
 * Prints the two asset lists into a string in place of a printer and searches that string for the
 * expected text. Add writes finished records straight into the register file, without the entry
 * and posting dialogs, so a test chooses book value and depreciation itself. The lists then open
 * the register on their own, which is why each helper step flushes and closes its work area first.
 */
#include <gtest/gtest.h>

#include "assets/ui/asset_lists.h"
#include "base/cp437.h"
#include "booking/ui/correction_test_support.h"
#include "data/files.h"
#include "print/test_support.h"

namespace vx::assets::ui {
namespace {

namespace an = data::anlagen;
using expr::Value;

Money M(const char* s) { return *Money::Parse(s); }

class AssetListTest : public booking::ui::testing::DialogTest {
 protected:
  // print_ takes the address of ui_ and actx_ that of print_, so the members have to stay declared
  // in this order.
  AssetListTest() : print_(g_, dirs_, &ui_), actx_{ctx_, {}, &print_, {}} {
    print::testing::TestPrinter(g_);
    print_.today = Date::Ymd(2026, 12, 24);
    // Whatever sink the report opens forwards to printed_, so the text can still be examined after
    // the list has closed its report.
    print_.open_printer = [this](std::string_view,
                                 std::string_view) -> Result<std::unique_ptr<print::Sink>> {
      return std::unique_ptr<print::Sink>(
          std::make_unique<print::testing::YearFixture::Forward>(printed_));
    };
    print_.printer_ready = [](std::string_view) { return true; };
  }

  // An asset of the register; `posted` with this year's depreciation.
  void Add(const char* text, const char* cost, const char* restwert, const char* summe, int afa_art,
           bool posted, int month) {
    data::UseOptions use;
    use.alias = "ADDASSET";
    session_.Select(session_.FreeArea());
    data::WorkArea& a = **session_.Use(YearFile("ANLAGEN.DBF"), use);
    ASSERT_TRUE(a.AppendBlank().ok());
    ASSERT_TRUE(a.Put(an::kBuchNr, Value::Int(a.RecNo())).ok());
    ASSERT_TRUE(a.Put(an::kKontonr, Value::Char("0210")).ok());
    ASSERT_TRUE(a.Put(an::kText, Value::Char(text)).ok());
    ASSERT_TRUE(a.Put(an::kDatum, Value::FromDate(Date::Ymd(2026, month, 1))).ok());
    ASSERT_TRUE(a.Put(an::kAnDatum, Value::FromDate(Date::Ymd(2026, month, 1))).ok());
    ASSERT_TRUE(a.Put(an::kBetragN, Value::Number(M(cost), 2)).ok());
    ASSERT_TRUE(a.Put(an::kRestwert, Value::Number(M(restwert), 2)).ok());
    ASSERT_TRUE(a.Put(an::kSummeAfa, Value::Number(M(summe), 2)).ok());
    ASSERT_TRUE(a.Put(an::kAfaArt, Value::Int(afa_art)).ok());
    ASSERT_TRUE(a.Put(an::kNd, Value::Int(5)).ok());
    ASSERT_TRUE(a.Put(an::kGebucht, Value::Char(posted ? "*" : " ")).ok());
    ASSERT_TRUE(a.Flush().ok());
    // Closing frees the alias for the next call, as a test may add several assets one after the
    // other.
    ASSERT_TRUE(session_.Close(a.number()).ok());
  }

  bool Has(std::string_view text) const { return printed_.find(text) != std::string::npos; }

  print::testing::RecordingUi ui_;
  print::PrintContext print_;
  AssetContext actx_;
  std::string printed_;
};

TEST_F(AssetListTest, OverallListOfOnePageSumsOnce) {
  // For a posted asset the book value and the depreciation must add up to the cost, here 8 333.50
  // + 1 666.50, or the opening value would not come out at 10 000.00.
  Add("Fraesmaschine", "10000.00", "8333.50", "1666.50", 1, true, 3);
  Add("Regal", "900.00", "900.00", "0.00", 1, false, 5);
  Run({}, [this] { AfaPlan(actx_, false); });
  EXPECT_TRUE(
      Has("Gesamt\x81"
          "bersicht des Anlageverm\x94gens"))
      << printed_;
  // Posted: opens at 10 000.00, 1 666.50 off; not posted: 900.00 throughout.
  EXPECT_TRUE(Has("Fraesmaschine             01.03.26      10000.00  Lin.   "));
  EXPECT_TRUE(Has("  10000.00      1666.50      8333.50")) << printed_;
  EXPECT_TRUE(Has("    900.00         0.00       900.00")) << printed_;
  EXPECT_TRUE(Has("Summen:"));
  // The search is case-sensitive, so the "Summen:" found above cannot be the tail of
  // "Gesamtsummen:".
  EXPECT_FALSE(Has("Gesamtsummen:"));
  // The sum of the cost column: 10 000.00 + 900.00.
  EXPECT_TRUE(Has("      10900.00")) << printed_;
}

TEST_F(AssetListTest, OverallListOfSeveralPagesSumsEachPage) {
  // Short enough that five assets do not fit on one page, which forces the page sums and the row
  // for the preceding pages.
  g_.s_laenge = 12;
  for (int i = 0; i < 5; ++i) Add("Stuhl", "100.00", "80.00", "20.00", 1, true, 2);
  Run({}, [this] { AfaPlan(actx_, false); });
  EXPECT_TRUE(Has("Summen Seite 1:"));
  EXPECT_TRUE(Has("Summen Seite 2:"));
  EXPECT_TRUE(Has("Summen der Vorseiten:"));
  EXPECT_TRUE(Has("Gesamtsummen:"));
  EXPECT_TRUE(Has("        500.00")) << printed_;
}

TEST_F(AssetListTest, SingleListNeedsEveryMethodAndEmptyRegisterIsTold) {
  // "x" dismisses the notice of an empty register; the list ends before it opens a report.
  Run({'x'}, [this] { AfaPlan(actx_, false); });
  EXPECT_TRUE(printed_.empty());
  // Method 0 stands for an asset without depreciation data, which holds back the whole single
  // list.
  Add("Regal", "900.00", "900.00", "0.00", 0, false, 5);
  Run({'x'}, [this] { EinzelAfa(actx_, false); });
  EXPECT_TRUE(printed_.empty());
  Add("Tisch", "500.00", "400.00", "100.00", 1, true, 1);
  data::UseOptions use;
  session_.Select(session_.FreeArea());
  data::WorkArea& a = **session_.Use(YearFile("ANLAGEN.DBF"), use);
  // Record 1 is the "Regal" added without a method. Once it has method 1 the same list runs
  // through.
  ASSERT_TRUE(a.Goto(1).ok());
  ASSERT_TRUE(a.Put(an::kAfaArt, Value::Int(1)).ok());
  ASSERT_TRUE(a.Flush().ok());
  ASSERT_TRUE(session_.Close(a.number()).ok());
  Run({}, [this] { EinzelAfa(actx_, false); });
  EXPECT_TRUE(Has("Bezeichnung des Anlagegegenstandes:"));
  EXPECT_TRUE(Has("Buchwert zum 01.01.2026"));
  EXPECT_TRUE(Has("500.00  EUR")) << printed_;
}

}  // namespace
}  // namespace vx::assets::ui
