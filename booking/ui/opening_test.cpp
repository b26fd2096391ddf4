/*
 * Drives the opening-balance dialog with scripted keys and checks what it leaves in the chart and
 * the journal. A test builds a key sequence, runs AbListe on it to the end, and then compares the
 * balance of the account with the opening lines of the journal.
 */
#include "booking/ui/opening.h"

#include <gtest/gtest.h>

#include "booking/ui/correction_test_support.h"
#include "data/files.h"

namespace vx::booking::ui {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
using screen::K_DOWN;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;

// Kasse (1000) is the eighth account in number order.
KeySeq ToKasse() { return KeySeq(7, K_DOWN); }

// Enters `amount` for Kasse, then leaves the list with the given answers.
KeySeq Enter(const char* amount, KeySeq leave) {
  // For "500" the sequence is seven times down, Return, 5, 0, 0, Return, then the leaving keys,
  // which must end the list.
  KeySeq k = ToKasse();
  k.push_back(K_ENTER);
  for (int c : screen::KeysOf(amount)) k.push_back(c);
  k.push_back(K_ENTER);
  k.insert(k.end(), leave.begin(), leave.end());
  return k;
}

class OpeningDialogTest : public testing::DialogTest {
 protected:
  void RunAb(const KeySeq& keys) {
    Run(keys, [this] { AbListe(ctx_); });
  }
  // Opening-balance lines of the journal: account -> amount.
  std::map<std::string, Money> Lines() {
    std::map<std::string, Money> out;
    ForEachLine(bu::kFile, [&out](data::WorkArea& j) {
      // Only lines with the opening-balance document number count, so other bookings in the
      // journal do not disturb the comparison.
      if (j.Raw(bu::kBeleg) == bu::kOpeningBalanceBeleg) {
        out[std::string(TrimRight(j.Raw(bu::kKontonr)))] = (*j.Get(bu::kBetrag)).number();
      }
    });
    return out;
  }
  Money Ab1(const char* konto) {
    EXPECT_TRUE(*SeekAccount(*chart_, konto));
    return (*chart_->Get(ko::Ab(1))).number();
  }
};

// The rows build on each other in one fixture: 500 is booked, rewritten to 750, then to 20, and
// removed by 0. Their order therefore matters; the last row proves a removal only because a line
// exists by then.
TEST_F(OpeningDialogTest, EnteredBalanceIsBookedOnLeavingAndRemovedWhenSetTo0) {
  const struct {
    const char* what;
    KeySeq keys;
    Money ab1;
    std::map<std::string, Money> lines;
  } rows[] = {
      {"500 entered, left with j",
       Enter("500", {K_ESC, 'j'}),
       Money::FromInt(500),
       {{"1000", Money::FromInt(500)}}},
      {"changed to 750",
       Enter("750", {K_ESC, 'j'}),
       Money::FromInt(750),
       {{"1000", Money::FromInt(750)}}},
      {"n goes on; the balance is stored at once",
       Enter("20", {K_ESC, 'n', K_ESC, 'j'}),
       Money::FromInt(20),
       {{"1000", Money::FromInt(20)}}},
      {"set to 0: the line goes", Enter("0", {K_ESC, 'j'}), Money(), {}},
  };
  for (const auto& r : rows) {
    RunAb(r.keys);
    EXPECT_EQ(Ab1("1000"), r.ab1) << r.what;
    EXPECT_EQ(Lines(), r.lines) << r.what;
    ExpectConsistent(r.what);
  }
  // A zero balance must also leave the kAb mark blank, which the amounts compared above would not
  // show.
  ASSERT_TRUE(*SeekAccount(*chart_, "1000"));
  EXPECT_EQ(chart_->Raw(ko::kAb), " ");
}

TEST_F(OpeningDialogTest, WorkingDateKeyIsOffDuringTheListAndBackAfterwards) {
  // The key needs a procedure before the run; without one the list would have nothing to bind
  // again.
  ASSERT_TRUE(s_.hot_keys().SetKey(screen::K_ALT_S, "dat_aendern").ok());
  // Alt+S in the list is only a key the list ignores.
  RunAb({screen::K_ALT_S, K_ESC, 'j'});
  bool bound = false;
  for (const auto& slot : s_.hot_keys().slots()) {
    if (slot.key == screen::K_ALT_S) bound = slot.procedure == "dat_aendern";
  }
  EXPECT_TRUE(bound);
  EXPECT_EQ(g_.neu_datum, g_.kbr_dat);
}

}  // namespace
}  // namespace vx::booking::ui
