#include "interface/ui/vx_auftrag.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/cp437.h"
#include "booking/journal.h"
#include "booking/test_year.h"
#include "data/session.h"
#include "interface/transfer.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::interface::ui {
namespace {

// The transfer list opened from the open-item entry of a year.
class TransferListTest : public booking::testing::YearTest {
 protected:
  TransferListTest() : s_(t_) {
    s_.colors = screen::ColorSet::Colour();
    g_.SetWorkingDate(Date::Ymd(2026, 3, 5));
    g_.uebergabe = app::BookingKind::obuch;
    g_.aktiv = true;
    g_.erloese = "8400";
    g_.vx_nr = 41;
    s_.hot_keys().BindDirect(screen::K_F12, [this] { shot_ = screen::DumpGrid(s_.grid()); });
  }

  TransferList Run(const screen::KeySeq& keys) {
    booking::ui::BookingContext ctx{g_, s_, session_, dirs_, nullptr};
    ctx.journal =
        *booking::OpenBookingArea(session_, dirs_, data::TableId::offpost, "OFFPOST", 3, false);
    t_.Keys(keys);
    const TransferList r = Schnittste(ctx);
    EXPECT_EQ(t_.pending(), 0u);
    session_.Close(ctx.journal->number());
    return r;
  }

  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  std::string shot_;
};

// No transfer file, a damaged one, an empty one: a warning each time, the
// list not shown, the document number unchanged.
TEST_F(TransferListTest, MissingDamagedOrEmptyTransferFileIsAWarning) {
  struct Row {
    const char* what;
    const char* contents;  // nullptr: no file
    const char* shown;
  } rows[] = {
      {"missing", nullptr, "Die Übergabedatei VXAUF.DBF fehlt -"},
      {"damaged", "kein dBASE", "Die Übergabedatei VXAUF.DBF kann nicht gelesen werden:"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.contents != nullptr) std::ofstream(prog_ / "VXAUF.DBF") << r.contents;
    shot_.clear();
    EXPECT_EQ(Run({screen::K_F12, 'x'}), TransferList::nothing_to_show);
    EXPECT_NE(shot_.find(r.shown), std::string::npos) << shot_;
    EXPECT_EQ(g_.vx_nr, 41);
  }
  std::filesystem::remove(prog_ / "VXAUF.DBF");
  data::Session s;
  ASSERT_TRUE(CreateTransferFile(s, dirs_).ok());
  shot_.clear();
  EXPECT_EQ(Run({screen::K_F12, 'x'}), TransferList::nothing_to_show);
  EXPECT_NE(shot_.find("VX-Auftragsbearbeitung vorhanden."), std::string::npos) << shot_;
}

// The interface's settings take the switch only as J or N: a refused letter
// keeps the field, and the record receives "J" or "N".
TEST_F(TransferListTest, SettingsSwitchTakesOnlyJaNein) {
  struct Case {
    screen::KeySeq first;  // typed into the switch before the accepted letter
    char letter;
    bool aktiv;
    const char* stored;
  } cases[] = {
      {{'x', screen::K_ENTER}, 'n', false, "N"},
      {{}, 'n', false, "N"},
      {{'?', screen::K_ENTER, '1', screen::K_ENTER}, 'N', false, "N"},
  };
  for (const Case& c : cases) {
    g_.aktiv = true;
    booking::ui::BookingContext ctx{g_, s_, session_, dirs_, nullptr};
    screen::KeySeq keys = c.first;
    for (int k : {static_cast<int>(c.letter), screen::K_ENTER, screen::K_ENTER, screen::K_ENTER,
                  screen::K_ENTER, static_cast<int>('j')}) {
      keys.push_back(k);
    }
    t_.Keys(keys);
    Vxauf(ctx);
    EXPECT_EQ(t_.pending(), 0u) << c.letter;
    EXPECT_EQ(g_.aktiv, c.aktiv) << c.letter;
    data::Session probe(data::DefaultFileSystem());
    auto a = probe.Use(*dirs_.FindInProgramDir("PARAM01.DBF"));
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE((*a)->GoTop().ok());
    EXPECT_EQ((*a)->Raw("AKTIVIERT"), c.stored) << c.letter;
  }
}

}  // namespace
}  // namespace vx::interface::ui
