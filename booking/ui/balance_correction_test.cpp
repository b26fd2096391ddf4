/*
 * Drives the balance correction through a scripted terminal against a freshly installed year whose
 * March sum for account 4210 has been falsified. The fixture books three payments, damages the
 * stored sum and offers helpers that feed keys and read the result back. The tests cover the
 * account screen by itself, a completed run, a failure, an abort and a refusal at the start.
 * Whether the stored sum is 777.77 or 200.00 afterwards tells if the correction took effect.
 */
#include "booking/ui/balance_correction.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/demo.h"
#include "booking/posting_store.h"
#include "booking/test_year.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::booking::ui {
namespace {

using expr::Value;
using screen::K_ESC;
using screen::K_RETURN;

class SaldoKorrTest : public testing::YearTest {
 protected:
  SaldoKorrTest() : s_(t_) {
    s_.colors = screen::ColorSet::Colour();
    g_.mrahmen = "DATEV-03";
    g_.mnummer = "01";
    g_.kal_jahr = "2026";
    // The base fixture left the chart open; it is closed so that the batch booking can open the
    // year's files itself.
    session_.CloseAll();
    auto b = BatchBooking::Open(dirs_, "DATEV-03");
    EXPECT_TRUE(b.ok()) << b.status().ToString();
    // Two bookings fall in March and one in July. Each gross 119.00 leaves 100.00 net on 4210, so
    // the correct sums are 200.00 for March and 100.00 for July.
    for (int month : {3, 3, 7}) {
      EnteredBooking e;
      e.datum = Date::Ymd(2026, month, 2);
      e.kontonr = "4210";
      e.gegen = "1200";
      e.text = "Miete";
      e.amount = Money::FromCents(11900);
      e.tax_code = 1;
      EXPECT_TRUE((*b)->Book(e).ok());
    }
    EXPECT_TRUE((*b)->Finish().ok());
    chart_ = testing::OpenChart(session_, dirs_);
    // Damages the stored March sum after the batch is finished, so the journal and the chart
    // disagree in that one month.
    SetSaldo3(Money::FromCents(77777));
  }

  void SetSaldo3(Money m) {
    ASSERT_TRUE(*SeekAccount(*chart_, "4210"));
    ASSERT_TRUE(chart_->Put(data::konten::Saldo(3), Value::Number(m, 2)).ok());
    ASSERT_TRUE(chart_->Flush().ok());
  }

  Money Saldo3() {
    // Looks the chart up by alias because a run closes and reopens it, after which chart_ may no
    // longer point to an open area.
    data::WorkArea* chart = session_.Find("RAHMEN");
    EXPECT_NE(chart, nullptr);
    if (chart == nullptr) return Money();
    EXPECT_TRUE(*SeekAccount(*chart, "4210"));
    rules::AccountBalances b;
    EXPECT_TRUE(ReadBalances(*chart, b).ok());
    // The array counts from zero, so index 2 is March.
    return b.saldo[2];
  }

  void Run(std::string_view keys) {
    // The whole script is queued before the run starts: '\r' stands for Return, 'E' for Esc, and
    // other characters for themselves. An uppercase E can therefore not be typed as a letter.
    for (char c : keys) t_.Key(c == '\r' ? K_RETURN : c == 'E' ? K_ESC : c);
    CorrectionContext ctx{g_, s_, session_, dirs_, {}, {}};
    try {
      SaldoKorr(ctx);
    } catch (const screen::ScriptExhausted& e) {
      FAIL() << e.what();
    }
    beenden_ = ctx.beenden;
    // Too few keys end in ScriptExhausted above; this catches the opposite case, a run that asked
    // fewer questions than the script answers.
    EXPECT_EQ(t_.pending(), 0u);
  }

  std::string Shown(int row, int col, int n) { return cp437::ToUtf8(t_.shown().Text(row, col, n)); }

  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  bool beenden_ = false;
};

TEST_F(SaldoKorrTest, AccountScreenMarksTheDamagedMonth) {
  AccountCheck a;
  a.kontonr = "4210";
  a.konto = "Miete";
  a.stored[2] = Money::FromCents(77777);
  a.computed[2] = Money::FromCents(20000);
  a.stored[6] = a.computed[6] = Money::FromCents(10000);
  Korrektur(s_, a);
  // Korrektur does not flush, so the text is read from the screen's own grid and not from the
  // terminal as Shown does.
  const screen::CellGrid& g = s_.grid();
  // The 37 cells are the 20 of the label, the account number padded to 6, the 6 of the arrow with
  // its blanks, and the 5 of the name in capitals.
  EXPECT_EQ(cp437::ToUtf8(g.Text(7, 2, 37)), "Geprüft wird Konto: 4210    ─>  MIETE");
  EXPECT_EQ(cp437::ToUtf8(g.Text(9, 2, 7)), "Monat  ");
  struct Row {
    int month;
    const char* name;
    const char* computed;
    const char* stored;
    const char* mark;
  } rows[] = {
      {1, "Januar   ", "         0.00", "            0.00", "√"},
      {3, "März     ", "       200.00", "          777.77", "╪"},
      {7, "Juli     ", "       100.00", "          100.00", "√"},
  };
  for (const Row& r : rows) {
    const int row = 10 + r.month;
    EXPECT_EQ(cp437::ToUtf8(g.Text(row, 2, 9)), r.name) << r.month;
    EXPECT_EQ(cp437::ToUtf8(g.Text(row, 30, 13)), r.computed) << r.month;
    EXPECT_EQ(cp437::ToUtf8(g.Text(row, 45, 16)), r.stored) << r.month;
    EXPECT_EQ(cp437::ToUtf8(g.Text(row, 70, 1)), r.mark) << r.month;
  }
}

TEST_F(SaldoKorrTest, CompletedRunRewritesTheSumAndDeletesTheCopiesOnRequest) {
  Run("\rjn"
      "j");  // warning, start, no pause, delete the safety copies
  EXPECT_FALSE(beenden_);
  EXPECT_EQ(Saldo3(), Money::FromCents(20000));
  EXPECT_EQ(Shown(14, 15, 48), "Salden-Reorganisation wurde erfolgreich beendet!");
  EXPECT_EQ(Shown(16, 15, 48), "Wollen Sie die Sicherheitsdateien löschen (J/N)?");
  // The closing window ends at row 17, so the last line of the phase window below it is still
  // visible with its OK.
  EXPECT_EQ(Shown(18, 10, 21), "Index-Dateien ......:");
  EXPECT_EQ(Shown(18, 68, 2), "OK");
  for (const char* gone :
       {"BUCHEN.KOR", "RAHMEN.KOR", "MAND_ST.KOR", "BUCHTEST.DBF", "KORREKT.TMP"}) {
    EXPECT_FALSE(dirs_.Exists(gone)) << gone;
  }
}

// A correction that cannot go on says which year it was correcting.
TEST_F(SaldoKorrTest, AFailureNamesTheYear) {
  // Without the journal the run fails after the questions, so three keys are enough: the warning,
  // the start and no pause.
  std::filesystem::remove(YearFile("BUCHEN.DBF"));
  for (char c : std::string("\rjn")) t_.Key(c == '\r' ? K_RETURN : c);
  // The run is called directly because Run() does not catch FatalError, which is what this test
  // has to inspect.
  CorrectionContext ctx{g_, s_, session_, dirs_, {}, {}};
  try {
    SaldoKorr(ctx);
    ADD_FAILURE() << "the correction went on without its journal";
  } catch (const FatalError& e) {
    ASSERT_FALSE(e.context().empty()) << e.what();
    // The year is added by the outermost call, so it is the last context entry.
    EXPECT_EQ(e.context().back(), "bei der Saldenkorrektur des Jahres 2026");
  } catch (const screen::ScriptExhausted& e) {
    ADD_FAILURE() << e.what();
  }
}

TEST_F(SaldoKorrTest, EscAfterTheThirdAccountAbortsAndRestores) {
  Run("\rjj\r\rE\r");  // warning, start, pause, two accounts, Esc, the index notice
  EXPECT_TRUE(beenden_);
  EXPECT_EQ(Saldo3(), Money::FromCents(77777));
  // The notice has 64 characters and is centred in 80 columns, so it starts at (80 - 64) / 2 = 8.
  EXPECT_EQ(
      Shown(1, 0, 80).find("Index-Dateien werden neu aufgebaut - Weiter mit beliebiger Taste"), 8u);
  for (const char* gone : {"BUCHEN.KOR", "RAHMEN.KOR", "MAND_ST.KOR", "KORREKT.TMP"}) {
    EXPECT_FALSE(dirs_.Exists(gone)) << gone;
  }
  // These indexes must exist again after the abort, since the chart is reopened with its own.
  for (const char* index : {"BUCHEN.NTX", "DATUM.NTX", "DATEV-01.NTX", "MATCH_ST.NTX"}) {
    EXPECT_TRUE(dirs_.Exists(index)) << index;
  }
}

// The answer n ends the run before the session is closed, so the chart opened by the fixture still
// shows the damaged sum.
TEST_F(SaldoKorrTest, DecliningTheStartChangesNothing) {
  Run("\rn");
  EXPECT_EQ(Saldo3(), Money::FromCents(77777));
  EXPECT_FALSE(dirs_.Exists("BUCHTEST.DBF"));
}

}  // namespace
}  // namespace vx::booking::ui
