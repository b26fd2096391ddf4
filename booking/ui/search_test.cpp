/*
 * Runs the five journal searches against three known lines and checks where each one stops. The
 * keys are queued in a headless terminal before the search starts, and the outcome is read from
 * the record number, the tones and the order of the journal.
 */
#include "booking/ui/search.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/cp437.h"
#include "booking/journal.h"
#include "booking/test_year.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::booking::ui {
namespace {

using expr::Value;

// The three lines get record numbers 1 to 3 in the order they are added, and the expectations
// below rely on it. Record 2 is the tax line of record 1, and record 3 is a booking without tax on
// a later day.
class SearchTest : public testing::YearTest {
 protected:
  SearchTest() : s_(t_) {
    s_.colors = screen::ColorSet::Colour();
    s_.sound = true;
    g_.SetWorkingDate(Date::Ymd(2026, 3, 5));
    journal_ = *OpenJournal(session_, dirs_, false);
    Add("4210", 1, "ER000001", "Büromiete März", 119, 100, 19);
    Add("161", 1, "", "+ 19.00 % Vorsteuer", 0, 19, 0);
    Add("8400", 5, "AR000001", "Verkauf", 50, 50, 0);
  }

  void Add(const char* konto, int day, const char* beleg, const char* text, int gross, int net,
           int tax) {
    ASSERT_TRUE(journal_->AppendBlank().ok());
    journal_->Put("KONTONR", Value::Char(konto));
    journal_->Put("DATUM", Value::FromDate(Date::Ymd(2026, 3, day)));
    journal_->Put("BELEG", Value::Char(beleg));
    // The text is converted like the prompts and the typed keys, so umlauts compare byte for byte.
    journal_->Put("TEXT", Value::Char(Dos(text)));
    journal_->Put("BETRAG", Value::Int(gross));
    journal_->Put("BETRAG_N", Value::Int(net));
    journal_->Put("BETRAG_S", Value::Int(tax));
    ASSERT_TRUE(journal_->Commit().ok());
  }

  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  data::WorkArea* journal_ = nullptr;
};

// One journal serves all rows, so each search also starts from wherever the previous one stopped.
// Rows with found false expect record 3, the last line.
TEST_F(SearchTest, EachSearchPositionsOnTheFirstMatchOrTheLastLine) {
  struct Row {
    const char* what;
    void (*search)(BookingContext&);
    const char* typed;
    uint32_t recno;
    bool found;
  } rows[] = {
      {"date", DatGet, "010326\r", 1, true},
      {"date not booked", DatGet, "020326\r", 3, false},
      {"account", KontoGet, "8400\r", 3, true},
      {"account not booked", KontoGet, "4711\r", 3, false},
      {"a shorter number is not a prefix", KontoGet, "840\r", 3, false},
      {"document number in capitals", BelGet, "ar0\r", 3, true},
      {"empty document number matches the first line", BelGet, "\r", 1, true},
      {"net amount", BetGet, "100\r", 1, true},
      {"tax amount stands on the tax line", BetGet, "19\r", 2, true},
      {"amount not booked", BetGet, "7\r", 3, false},
      {"text, any case, umlauts", ButGet, "miete\r", 1, true},
      {"text not booked", ButGet, "Telefon\r", 3, false},
  };
  for (const Row& r : rows) {
    t_.Type(Dos(r.typed));
    if (!r.found) t_.Key(screen::K_ENTER);  // the key the message waits for
    // The tone list keeps growing, so only tones from this position on belong to the current
    // search.
    const size_t tones = t_.tones().size();
    BookingContext ctx{g_, s_, session_, dirs_};
    ctx.journal = journal_;
    r.search(ctx);
    EXPECT_EQ(journal_->RecNo(), r.recno) << r.what;
    bool error_tone = false;
    // The prompt beeps in every search; the frequency of 200 Hz is what tells the error tone
    // apart.
    for (size_t i = tones; i < t_.tones().size(); ++i) error_tone |= t_.tones()[i].hertz == 200;
    EXPECT_EQ(error_tone, !r.found) << r.what;
    // Nothing may be left in the queue: a key too many would show that a message was expected but
    // did not wait.
    EXPECT_EQ(t_.pending(), 0u) << r.what;
    // The date and account searches set the order themselves, so this checks that they end in the
    // one the list runs in.
    EXPECT_EQ(journal_->order_number(), 2) << r.what << ": the list order again";
  }
}

}  // namespace
}  // namespace vx::booking::ui
