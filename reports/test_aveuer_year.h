// The asset year of the AVEÜR tests, 2026, worked by hand and booked through
// the asset management's own functions:
//   machine 0210, carried over at 6 000.00 (cost 12 000.00), depreciation 2 000.00;
//   car 0320, carried over at 12 000.00 (cost 24 000.00), depreciated 4 000.00
//     and then sold on 30 September for 11 900.00 gross (8800): the
//     depreciation is taken back, 12 000.00 go to 2310;
//   trailer 0320, bought on 1 February for 3 000.00 and sold on 15 October
//     before any depreciation: 3 000.00 go to 2310;
//   desk 0420, bought for 2 000.00: special depreciation 400.00 and 200.00;
//   printer 0480 for 600.00, a low-value asset written off at once;
//   shelves 0485 for 900.00 in the pool of 2026, released 180.00.
// Depreciation account 480, clearing account 1360, bank 1200.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "assets/asset.h"
#include "assets/depreciation_posting.h"
#include "base/cp437.h"
#include "booking/correction_test_support.h"
#include "booking/journal.h"
#include "data/dirs.h"
#include "data/files.h"
#include "data/session.h"
#include "data/work_area.h"

namespace vx::reports::testing {

// An asset of the register: bought in 2026 from the bank (gross at 19 %)
// or carried over on 1 January at its book value.
struct AssetSpec {
  int nr;
  const char* konto;
  const char* beleg;
  std::string text;
  Date bought;  // empty: carried over
  Date acquired;
  int64_t cost, book_value;
  int afa_art = 1, nd = 5;
  bool gwg = false;
};

// Books the year of this file (see above).
class AssetYear {
  using Value = expr::Value;
  static Money E(int64_t euros) { return Money::FromInt(euros); }
  static Date D(int month, int day) { return Date::Ymd(2026, month, day); }

 public:
  AssetYear(data::Session& session, data::Dirs& dirs, data::WorkArea& chart)
      : session_(session), dirs_(dirs), chart_(&chart) {
    journal_ = *booking::OpenJournal(session_, dirs_, false);
    booking::StatisticsFile f;
    f.path = *dirs_.Find("MAND_ST.DBF");
    store_ = std::make_unique<booking::PostingStore>(session_, *chart_, f);
    data::UseOptions use;
    use.alias = "ANLAGE";
    session_.Select(session_.FreeArea());
    asset_ = *session_.Use(*dirs_.Find("ANLAGEN.DBF"), use);
    files_ = std::make_unique<assets::YearFiles>(
        assets::YearFiles{*store_, *chart_, *journal_, *asset_});

    const uint32_t machine = Register({1, "0210", "AB1", "Drehbank", {}, Date::Ymd(2023, 1, 2),
                                       12000, 6000, 1, 6, false});
    const uint32_t car = Register({2, "0320", "AB2", "Lieferwagen", {}, Date::Ymd(2023, 1, 5),
                                   24000, 12000, 1, 6, false});
    const uint32_t trailer =
        Register({3, "0320", "ER3", Dos("Anhänger"), D(2, 1), D(2, 1), 3000, 3000, 1, 8, false});
    const uint32_t desk =
        Register({4, "0420", "ER4", "Schreibtisch", D(3, 1), D(3, 1), 2000, 2000, 1, 10, false});
    const uint32_t printer =
        Register({5, "0480", "ER5", "Drucker", D(5, 2), D(5, 2), 600, 600, 1, 1, true});
    const uint32_t shelves =
        Register({6, "0485", "ER6", "Regale", D(4, 1), D(4, 1), 900, 900, 4, 5, false});
    Post(machine, 2000);
    Post(car, 4000);
    Post(desk, 200, 400);
    Post(printer, 600);
    Post(shelves, 180);
    Sell(car, D(9, 30));
    Sell(trailer, D(10, 15));
    booking::testing::Book(*store_, *journal_, *chart_,
                           {"8800", D(9, 30), "AR7", "Verkauf Lieferwagen", E(11900), " 3",
                            E(19), "1200"});
    EXPECT_TRUE(session_.Close(asset_->number()).ok());
    EXPECT_TRUE(session_.Close(journal_->number()).ok());
    session_.Select(chart_->number());
  }

  uint32_t Register(const AssetSpec& s) {
    if (!s.bought.empty()) {
      const uint32_t main = booking::testing::Book(
          *store_, *journal_, *chart_,
          {s.konto, s.bought, s.beleg, s.text, E(s.cost * 119 / 100),
           " 3", E(19), "1200"});
      for (uint32_t r : {main, main + 1}) {
        EXPECT_TRUE(journal_->Goto(r).ok());
        EXPECT_TRUE(journal_->Put(data::buchen::kAv, Value::Int(s.nr)).ok());
      }
      EXPECT_TRUE(journal_->Flush().ok());
    }
    EXPECT_TRUE(asset_->AppendBlank().ok());
    const uint32_t recno = asset_->RecNo();
    auto put = [this](std::string_view f, Value v) { EXPECT_TRUE(asset_->Put(f, v).ok()) << f; };
    put(data::anlagen::kBuchNr, Value::Int(s.nr));
    put(data::anlagen::kKontonr, Value::Char(s.konto));
    put(data::anlagen::kDatum, Value::FromDate(s.bought.empty() ? D(1, 1) : s.bought));
    put(data::anlagen::kAnDatum, Value::FromDate(s.acquired));
    put(data::anlagen::kBeleg, Value::Char(s.beleg));
    put(data::anlagen::kText, Value::Char(s.text));
    put(data::anlagen::kBetragN, Value::Number(E(s.cost), 2));
    put(data::anlagen::kGegen, Value::Char("1200"));
    put(data::anlagen::kRestwert, Value::Number(E(s.book_value), 2));
    put(data::anlagen::kAfaArt, Value::Int(s.afa_art));
    put(data::anlagen::kUrAfa, Value::Int(s.afa_art));
    put(data::anlagen::kNd, Value::Int(s.nd));
    put(data::anlagen::kLoeschen, Value::Int(s.bought.empty() ? 1 : 0));
    if (s.gwg) put(data::anlagen::kGwg, Value::Char("*"));
    EXPECT_TRUE(asset_->Flush().ok());
    return recno;
  }

  void Post(uint32_t recno, int64_t regular, int64_t special = 0) {
    ASSERT_TRUE(asset_->Goto(recno).ok());
    assets::Asset a = *assets::ReadAsset(*asset_);
    rules::YearDepreciation y;
    y.special = E(special);
    y.amount = E(regular + special);
    y.book_value = a.restwert - y.amount;
    a.sonder_ab[3] = y.special;  // entered for the year, taken by the posting
    ASSERT_TRUE(assets::WriteAsset(*asset_, a).ok());
    Status s = assets::PostDepreciation(*files_, a, y, "480", D(12, 20));
    ASSERT_TRUE(s.ok()) << s.ToString();
  }

  void Sell(uint32_t recno, Date when) {
    ASSERT_TRUE(asset_->Goto(recno).ok());
    assets::Asset a = *assets::ReadAsset(*asset_);
    if (a.gebucht) {
      ASSERT_TRUE(*assets::DeleteDepreciation(*files_, a));
    }
    Status s = assets::SellAsset(*files_, a, "2310", "1360", when, {});
    ASSERT_TRUE(s.ok()) << s.ToString();
  }

  data::Session& session_;
  data::Dirs& dirs_;
  data::WorkArea* chart_;
  data::WorkArea* journal_ = nullptr;
  data::WorkArea* asset_ = nullptr;
  std::unique_ptr<booking::PostingStore> store_;
  std::unique_ptr<assets::YearFiles> files_;
};

// Books that year into the current (year) directory of `dirs`, whose chart
// is open as `chart`; the register and the journal are closed again and
// the chart selected.
inline void MakeAssetYear(data::Session& session, data::Dirs& dirs, data::WorkArea& chart) {
  AssetYear year(session, dirs, chart);
}

}  // namespace vx::reports::testing
