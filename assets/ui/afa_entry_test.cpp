/*
 * Plays scripted keystrokes into the asset dialogs and checks the outcome in the stored record, on
 * the screen and in the consistency of the year's files. The fixture opens the register of a test
 * year and appends one asset, on which the work area then stands. A test normally enters the
 * depreciation data with AfaBuch before it posts, since posting needs a useful life. Dialogs and
 * checks share the work area's current record and the working date in g_, so a test that moves
 * either one changes what the following steps see.
 */
#include <gtest/gtest.h>

#include "assets/asset.h"
#include "assets/ui/asset_dialogs.h"
#include "base/cp437.h"
#include "booking/ui/correction_test_support.h"
#include "data/files.h"

namespace vx::assets::ui {
namespace {

namespace an = data::anlagen;
using expr::Value;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;

// The parse result is dereferenced unchecked, so the argument has to be a valid amount literal.
Money M(const char* s) { return *Money::Parse(s); }

// A part that begins with Enter or Esc yields that one key and the rest of the part is dropped, so
// these keys must stand as parts of their own. Other parts are typed character by character.
KeySeq Keys(std::initializer_list<const char*> parts) {
  KeySeq out;
  for (const char* p : parts) {
    if (*p == '\r') {
      out.push_back(K_ENTER);
    } else if (*p == '\x1b') {
      out.push_back(K_ESC);
    } else {
      for (int c : screen::KeysOf(p)) out.push_back(c);
    }
  }
  return out;
}

// The asset list's dialogs on one asset of the register, bought on 10 March
// 2026 for 10 000.00 net; the working date 15 December 2026.
class AssetDialogTest : public booking::ui::testing::DialogTest {
 protected:
  // The null member is the print context, which AfaPlan and EinzelAfa need but the dialogs tested
  // here do not.
  AssetDialogTest() : actx_{ctx_, {}, nullptr, {}} {
    g_.SetWorkingDate(Date::Ymd(2026, 12, 15));
    g_.d_gwg = M("800.00");
    g_.b_waehrung = "EUR";
    g_.uebergabe = app::BookingKind::abuch;
    data::UseOptions use;
    use.alias = "ANLAGE";
    // The loop variable is a copy, so redirecting its file name leaves the table's index
    // definitions as they are.
    for (data::IndexRef i : data::IndexesOf(data::TableId::anlagen)) {
      i.file = *dirs_.NewFile(i.file);
      use.indexes.push_back(i);
    }
    session_.Select(session_.FreeArea());
    asset_ = *session_.Use(YearFile("ANLAGEN.DBF"), use);
    ctx_.journal = asset_;
    Add("10000.00");
  }

  void Add(const char* cost) {
    // ASSERT_TRUE leaves just this lambda: a failed Put marks the test as failed, but the
    // remaining fields are still written.
    auto put = [this](std::string_view f, Value v) { ASSERT_TRUE(asset_->Put(f, v).ok()) << f; };
    ASSERT_TRUE(asset_->AppendBlank().ok());
    put(an::kBuchNr, Value::Int(asset_->RecNo()));
    put(an::kKontonr, Value::Char("0210"));
    put(an::kDatum, Value::FromDate(Date::Ymd(2026, 3, 10)));
    put(an::kAnDatum, Value::FromDate(Date::Ymd(2026, 3, 10)));
    put(an::kText, Value::Char("Maschine"));
    put(an::kBetrag, Value::Number(M(cost), 2));
    put(an::kBetragN, Value::Number(M(cost), 2));
    // The book value starts at the full cost because nothing has been written off yet.
    put(an::kRestwert, Value::Number(M(cost), 2));
    put(an::kGegen, Value::Char("1200"));
    put(an::kSteuersatz, Value::Char(" 0"));
    ASSERT_TRUE(asset_->Flush().ok());
  }

  // Reads whichever record the work area stands on, so after a dialog that moves the pointer a
  // test must use Goto first.
  Asset Current() { return *ReadAsset(*asset_); }

  data::WorkArea* asset_ = nullptr;
  AssetContext actx_;
};

TEST_F(AssetDialogTest, DecliningRateWithinTheLimitAndNoSpecialDepreciation) {
  // 30.01 is refused with the limit of the acquisition date, 0 stays in the
  // field, 30.00 is taken.
  Run(Keys({"2", "\r", "3001", "\r", "x", "0000", "\r", "3000", "\r", "5", "\r", "1", "\r", "n"}),
      [this] { AfaBuch(actx_); });
  const Asset a = Current();
  EXPECT_EQ(a.afa_art, 2);
  EXPECT_EQ(a.ur_afa, 2);
  EXPECT_EQ(a.afa_satz, M("30.00"));
  EXPECT_EQ(a.nd, 5);
  EXPECT_EQ(a.rest_afa, M("1.00"));
  EXPECT_FALSE(a.sieben_g);
}

TEST_F(AssetDialogTest, LinearAssetCannotTurnDecliningAndPostsOnceAYear) {
  // With method 1 no rate is asked for, so the useful life follows the method directly.
  Run(Keys({"1", "\r", "5", "\r", "1", "\r", "n"}), [this] { AfaBuch(actx_); });
  ASSERT_EQ(Current().afa_art, 1);
  // Posting: ten months of 9 999.00 / 5 (the notice of the months first).
  Run(Keys({"x"}), [this] { Abschreibu(actx_, false); });
  // 9 999.00 / 5 is 1 999.80 a year; the ten months from March to December give 1 999.80 * 10 / 12
  // = 1 666.50.
  EXPECT_EQ(Current().summe_afa, M("1666.50"));
  ExpectConsistent("after the posting");
  Run(Keys({"x"}), [this] { Abschreibu(actx_, false); });
  EXPECT_TRUE(Shown("in diesem Kalenderjahr bereits verbucht."));
  EXPECT_EQ(Current().summe_afa, M("1666.50"));
  // The data of a posted asset cannot change; after the deletion of the
  // posting, declining balance is refused for it.
  Run(Keys({"x"}), [this] { AfaBuch(actx_); });
  EXPECT_TRUE(Shown("Sie können die Daten jetzt nicht mehr ändern."));
  // With false the call takes back the posting and sells nothing: 8 333.50 + 1 666.50 restores the
  // book value of 10 000.00.
  Run({}, [this] { AfaVerkau(actx_, false); });
  EXPECT_FALSE(Current().gebucht);
  EXPECT_EQ(Current().restwert, M("10000.00"));
  // "x" dismisses the refusal of method 2 and Esc leaves the entry, so method 1 must still be
  // stored.
  Run(Keys({"2", "\r", "x", "\x1b"}), [this] { AfaBuch(actx_); });
  EXPECT_EQ(Current().afa_art, 1);
  ExpectConsistent("after the deletion");
}

TEST_F(AssetDialogTest, SpecialDepreciationAtMostTheShareOfTheCost) {
  // 40 % of 10 000.00 for an acquisition in 2026: 4 000.01 is refused.
  Run(Keys({"1", "\r", "5", "\r", "0", "\r", "j", "4000,01", "\r", "x", "4000", "\r", "j"}),
      [this] { AfaBuch(actx_); });
  const Asset a = Current();
  EXPECT_TRUE(a.sieben_g);
  EXPECT_EQ(a.sonder_ab[0], M("4000.00"));
  EXPECT_EQ(a.sonder_ab[3], M("4000.00"));
  Run(Keys({"x"}), [this] { Abschreibu(actx_, false); });
  EXPECT_EQ(Current().summe_afa, M("5666.67"));  // 10 months of 2 000.00 + 4 000.00
  // Element 2 holds the special part contained in summe_afa; the overview and the single list
  // subtract it to show the regular depreciation.
  EXPECT_EQ(Current().sonder_ab[2], M("4000.00"));
}

TEST_F(AssetDialogTest, LowValueAssetAtTheLimitIsWrittenOffAtOnce) {
  // The fixture's asset makes way for one that costs exactly the limit set in d_gwg. The single
  // "j" both enters and posts it, without a call of Abschreibu.
  ASSERT_TRUE(asset_->Delete().ok());
  Add("800.00");
  Run(Keys({"j"}), [this] { AfaBuch(actx_); });
  const Asset a = Current();
  EXPECT_TRUE(a.gwg);
  EXPECT_TRUE(a.gebucht);
  EXPECT_EQ(a.summe_afa, M("800.00"));
  EXPECT_TRUE(a.restwert.IsZero());
  ExpectConsistent("after the write-off");
}

TEST_F(AssetDialogTest, WorkingDateBeforeTheAssetOrOutsideTheYearPostsNothing) {
  Run(Keys({"1", "\r", "5", "\r", "1", "\r", "n"}), [this] { AfaBuch(actx_); });
  // One day before the acquisition date of 10 March 2026, but still inside the fiscal year, so
  // that the first refusal is tested alone.
  g_.SetWorkingDate(Date::Ymd(2026, 3, 9));
  Run(Keys({"x"}), [this] { Abschreibu(actx_, false); });
  EXPECT_TRUE(Shown("vor dem Anschaffungsdatum nicht möglich."));
  g_.SetWorkingDate(Date::Ymd(2027, 1, 5));
  Run(Keys({"x"}), [this] { Abschreibu(actx_, false); });
  EXPECT_TRUE(Shown("Das Arbeitsdatum liegt nicht im Jahr 2026."));
  EXPECT_FALSE(Current().gebucht);
}

TEST_F(AssetDialogTest, OverviewAfterThePostingNamesTheRuleAndChangesTheDate) {
  Run(Keys({"x"}), [this] { Tabelle(actx_); });
  EXPECT_TRUE(Shown("wenn die Abschreibung verbucht wurde."));
  Run(Keys({"1", "\r", "5", "\r", "1", "\r", "n"}), [this] { AfaBuch(actx_); });
  Run(Keys({"x"}), [this] { Abschreibu(actx_, false); });
  // Keys knows no function keys, so F10 is put in front by hand. Then come the new date 01.03.25,
  // the yes to saving and Esc to leave the overview.
  KeySeq keys = {screen::K_F10};
  for (int k : Keys({"010325", "\r", "j", "\x1b"})) keys.push_back(k);
  Run(keys, [this] { Tabelle(actx_); });
  EXPECT_EQ(Current().an_datum, Date::Ymd(2025, 3, 1));
  // The overview is opened again because the change of date does not redraw the rule line.
  Run(Keys({"\x1b"}), [this] { Tabelle(actx_); });
  EXPECT_TRUE(Shown("Angewandte Regel: Monatsregel (ab 2004)"));
  EXPECT_TRUE(Shown("Buchwert zum 01.01.2026       10000.00 EUR"));
  EXPECT_TRUE(Shown("- Abschreibung                 1666.50 EUR"));
}

TEST_F(AssetDialogTest, WholeRegisterPostedAtOnceAfterTheQuestion) {
  Run(Keys({"1", "\r", "5", "\r", "1", "\r", "n"}), [this] { AfaBuch(actx_); });
  Add("1200.00");
  Run(Keys({"3", "\r", "4", "\r", "0", "\r", "n"}), [this] { AfaBuch(actx_); });
  Run(Keys({"n"}), [this] { AbschreibuAlle(actx_); });
  EXPECT_FALSE(Current().gebucht);
  Run(Keys({"j", "x"}), [this] { AbschreibuAlle(actx_); });
  EXPECT_TRUE(Shown("2 Abschreibungen gebucht"));
  // Posting the register leaves it on its last record in date order, hence the explicit Goto
  // before each check.
  ASSERT_TRUE(asset_->Goto(1).ok());
  EXPECT_EQ(Current().summe_afa, M("1666.50"));
  ASSERT_TRUE(asset_->Goto(2).ok());
  EXPECT_EQ(Current().summe_afa, M("250.00"));  // ten months of 1 200.00 / 4
  ExpectConsistent("after posting the register");
}

}  // namespace
}  // namespace vx::assets::ui
