// Test fixture of the correction, macro and opening-balance dialogues: an
// installed year, a headless screen, the program's state and the
// procedures the booking list calls by name, bound to this fixture's
// booking context.
#pragma once

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "booking/correction_test_support.h"
#include "booking/posting_store.h"
#include "booking/test_year.h"
#include "booking/ui/booking_list.h"
#include "booking/ui/correction.h"
#include "booking/ui/macro.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::booking::ui::testing {

class DialogTest : public booking::testing::YearTest {
 protected:
  DialogTest() : s_(t_), ctx_{g_, s_, session_, dirs_, &registry_} {
    s_.colors = screen::ColorSet::Colour();
    s_.sound = true;
    g_.SetWorkingDate(Date::Ymd(2026, 3, 5));
    g_.kal_jahr = "2026";
    g_.mnummer = "01";
    g_.b_buch = true;
    g_.b_bere = false;
    g_.b_vst = "Vorsteuer";
    g_.b_ust = "Umsatzsteuer";
    g_.std_nr1 = "Standard 1";
    g_.std_nr2 = "Standard 2";
    g_.std_nr3 = "Standard 3";
    g_.nummer.mmerk_dat = Date::Ymd(2026, 3, 5);
    g_.strich = false;
    g_.mitkomma = false;
    registry_.RegisterAction("JL_AENDERN", [this] { JlAendern(ctx_); });
    registry_.RegisterAction("JL_LOESCHE", [this] { JlLoesche(ctx_); });
    registry_.RegisterAction("MAKROTEXT", [this] { Makrotext(ctx_); });
  }

  // Books through the stores, as a saved booking mask does; returns the
  // main line's record number.
  uint32_t Book(const booking::testing::Entry& e) {
    data::WorkArea* j = *OpenJournal(session_, dirs_, false);
    StatisticsFile f;
    f.path = YearFile("MAND_ST.DBF");
    PostingStore store(session_, *chart_, f);
    uint32_t main = booking::testing::Book(store, *j, *chart_, e);
    session_.Close(j->number());
    return main;
  }

  // Runs `dialog` over the typed keys; fails with the screen when it waits
  // for more.
  template <typename F>
  void Run(const screen::KeySeq& keys, F dialog) {
    t_.Keys(keys);
    try {
      dialog();
    } catch (const screen::ScriptExhausted& e) {
      FAIL() << e.what();
    }
    EXPECT_EQ(t_.pending(), 0u) << screen::DumpGrid(s_.grid());
  }
  void RunList(const screen::KeySeq& keys) {
    Run(keys, [this] { BListe(ctx_); });
  }

  // The balances compared with those rebuilt from the journal.
  void ExpectConsistent(const std::string& where) {
    data::WorkArea* j = *OpenJournal(session_, dirs_, false);
    booking::testing::ExpectSameLedger(
        booking::testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF")),
        booking::testing::RebuiltLedger(*chart_, *j), where);
    session_.Close(j->number());
  }

  // The visible lines of a year table, each read by `read`.
  template <typename F>
  void ForEachLine(std::string_view file, F read) {
    session_.Select(session_.FreeArea());
    data::WorkArea* a = *session_.Use(YearFile(file));
    for (Status st = a->GoTop(); !a->Eof(); st = a->Skip(1)) read(*a);
    session_.Close(a->number());
  }

  bool Shown(std::string_view utf8) const {
    for (int r = 0; r < 25; ++r) {
      if (screen::RowUtf8(t_.shown(), r).find(utf8) != std::string::npos) return true;
    }
    return false;
  }

  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  expr::Registry registry_;
  BookingContext ctx_;
};

}  // namespace vx::booking::ui::testing
