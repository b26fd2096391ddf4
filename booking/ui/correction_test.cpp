/*
 * Runs changes and deletions through the real booking list with scripted keys. Each test books an
 * expense through the posting stores, lets the list work on it, and then reads the journal, the
 * statistics or the open items back from the files. Where bookings remain, or a part payment was
 * returned, the stored balances are also compared with those rebuilt from the journal, so a
 * posting that was only half reversed shows up.
 */
#include "booking/ui/correction.h"

#include <gtest/gtest.h>

#include "booking/correction.h"
#include "booking/ui/correction_test_support.h"
#include "data/files.h"

namespace vx::booking::ui {
namespace {

namespace bu = data::buchen;
using booking::testing::Entry;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;

constexpr int kClear = 25;  // Ctrl+Y: clears the field from the cursor on

Money M(int64_t cents) { return Money::FromCents(cents); }

// 116.00 gross under tax code 3 at 16 %, that is 100.00 net and 16.00 tax, paid from 1200. It
// makes two journal lines, the booking and its tax line.
const Entry kExpense16{"4210", Date::Ymd(2026, 3, 10), "ER1", "Miete", M(11600),
                       " 3",   Money::FromInt(16),     "1200"};

// Keys that open the change of the booking from the list: the list opens
// with its menu on the last line (the tax line); Esc closes the menu, Up
// goes to the booking, Return opens the menu again.
KeySeq ChangeMenu() { return {K_ESC, screen::K_UP, K_ENTER, 0x84}; }
// The same for the deletion.
KeySeq DeleteMenu() { return {K_ESC, screen::K_UP, K_ENTER, 'l'}; }

// The keys of the seven fields of a change: each replacement is typed over
// a cleared field (the amount field clears itself at the first digit),
// nullptr keeps the field.
KeySeq Fields(std::initializer_list<const char*> values) {
  // Example: four nullptr, "107", "2", nullptr gives four Enter, then 1 0 7 Enter, Ctrl+Y 2 Enter,
  // and a last Enter.
  KeySeq k;
  int field = 0;
  for (const char* v : values) {
    // Counts kept fields too, so that number 5 is the amount field whichever fields are replaced.
    ++field;
    if (v != nullptr && field != 5) k.push_back(kClear);
    if (v != nullptr) {
      for (int c : screen::KeysOf(v)) k.push_back(c);
    }
    k.push_back(K_ENTER);
  }
  return k;
}

KeySeq Join(std::initializer_list<KeySeq> parts) {
  KeySeq k;
  for (const KeySeq& p : parts) k.insert(k.end(), p.begin(), p.end());
  return k;
}

class CorrectionDialogTest : public testing::DialogTest {
 protected:
  struct Line {
    std::string kontonr, text, steuersatz;
    Money betrag, netto, steuer;
  };
  // Reads the journal from its file, so it sees what was stored and not what the screen showed.
  // The tax code is left untrimmed, which is why the tests expect " 2" with its blank.
  std::vector<Line> Live() {
    std::vector<Line> out;
    ForEachLine(bu::kFile, [&out](data::WorkArea& j) {
      out.push_back({std::string(TrimRight(j.Raw(bu::kKontonr))),
                     std::string(TrimRight(j.Raw(bu::kText))), std::string(j.Raw(bu::kSteuersatz)),
                     (*j.Get(bu::kBetrag)).number(), (*j.Get(bu::kBetragN)).number(),
                     (*j.Get(bu::kBetragS)).number()});
    });
    return out;
  }
  // Rebuilds the stored ledger at each call, so a result from before a dialogue is never reused.
  rules::TaxStatistics Statistics(int code) {
    return booking::testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"))
        .statistics[code];
  }
};

TEST_F(CorrectionDialogTest, ChangeFrom16To7PercentMovesEveryPosting) {
  Book(kExpense16);
  // Only the amount and the tax code are typed: 107.00 at 7 % is 100.00 net and 7.00 tax. After
  // "j" the two Esc leave the menu and the list.
  RunList(Join({ChangeMenu(),
                Fields({nullptr, nullptr, nullptr, nullptr, "107", "2", nullptr}),
                {'j', K_ESC, K_ESC}}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].betrag, M(10700));
  EXPECT_EQ(live[0].netto, M(10000));
  EXPECT_EQ(live[0].steuer, M(700));
  EXPECT_EQ(live[0].steuersatz, " 2");
  EXPECT_EQ(live[1].kontonr, "161");
  EXPECT_EQ(live[1].text, "+  7.00 % Vorsteuer");
  // The tax line carries the tax as its own net amount.
  EXPECT_EQ(live[1].netto, M(700));
  EXPECT_EQ(Statistics(3), rules::TaxStatistics{}) << "the old code is free again";
  // The months count from 0, so the booking of 10 March stands at index 2.
  EXPECT_EQ(Statistics(2).vst[2], M(700));
  EXPECT_EQ(Statistics(2).eink[2], M(10700));
  ExpectConsistent("after the change");
}

// A money account that may not go negative: the change of a payment is
// checked against the balance without the old payment (its gross amount),
// so lowering a payment that took the account to 0 is allowed.
TEST_F(CorrectionDialogTest, OverdraftCheckOfAChangeUndoesTheOldGrossAmount) {
  ASSERT_TRUE(chart_->SetOrder(1).ok());
  ASSERT_TRUE(chart_->Seek(expr::Value::Char("1200")).ok());
  ASSERT_TRUE(chart_->Found());
  ASSERT_TRUE(chart_->Put("NEGATIV", expr::Value::Char("N")).ok());
  // The opening balance equals the payment booked below: 116.00 - 116.00 leaves 0.00, so any
  // further payment would overdraw the account.
  ASSERT_TRUE(chart_->Put("EB", expr::Value::Number(M(11600), 2, 14)).ok());
  ASSERT_TRUE(chart_->Commit().ok());
  Book(kExpense16);  // the bank account is at 0.00 now
  // With the old gross amount undone, 0.00 + 116.00 - 110.00 leaves 6.00 and the change passes.
  // Undoing only the net 100.00 would give -10.00 and a refusal.
  RunList(Join({ChangeMenu(),
                Fields({nullptr, nullptr, nullptr, nullptr, "110", nullptr, nullptr}),
                {'j', K_ESC, K_ESC}}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].betrag, M(11000));
}

TEST_F(CorrectionDialogTest, RefusedChangesBringTheOldValuesBack) {
  // The key scripts also fix the course of the dialogue: the first row has no answer to a
  // question, the second answers "j" before the warning. A question too many or too few would
  // leave keys over or exhaust the script.
  const struct {
    const char* what;
    KeySeq keys;
  } rows[] = {
      {"expense into income: message, any key, no question",
       Join({ChangeMenu(),
             Fields({"8400", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}),
             {' ', K_ESC, K_ESC}})},
      {"tax into no tax: refused after j, any key ends the warning",
       Join({ChangeMenu(),
             Fields({nullptr, nullptr, nullptr, nullptr, nullptr, "0", nullptr}),
             {'j', ' ', K_ESC, K_ESC}})},
      {"answered n", Join({ChangeMenu(),
                           Fields({nullptr, nullptr, nullptr, "Pacht", "50", nullptr, nullptr}),
                           {'n', K_ESC, K_ESC}})},
      {"Esc in the mask", Join({ChangeMenu(), {K_ESC, K_ESC, K_ESC}})},
  };
  // Booked once for all rows: each refusal must leave the booking as it was, so the next row
  // starts from the same state.
  Book(kExpense16);
  const std::vector<Line> before = Live();
  for (const auto& r : rows) {
    RunList(r.keys);
    std::vector<Line> after = Live();
    ASSERT_EQ(after.size(), before.size()) << r.what;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].kontonr, before[i].kontonr) << r.what << " line " << i;
      EXPECT_EQ(after[i].text, before[i].text) << r.what << " line " << i;
      EXPECT_EQ(after[i].betrag, before[i].betrag) << r.what << " line " << i;
      EXPECT_EQ(after[i].netto, before[i].netto) << r.what << " line " << i;
      EXPECT_EQ(after[i].steuersatz, before[i].steuersatz) << r.what << " line " << i;
    }
    // Equal lines are not enough: a refusal must leave the balances and statistics untouched as
    // well.
    ExpectConsistent(r.what);
  }
}

TEST_F(CorrectionDialogTest, DeletingTheOnlyBookingRemovesBothLinesAndClosesTheList) {
  // The script ends with "j" and has no Esc for the list. If the list did not close by itself on
  // the empty journal, it would wait for a key and the run would fail.
  Book(kExpense16);
  // The list stands on the tax line (the last line); Up reaches the booking.
  RunList(Join({DeleteMenu(), {'j'}}));
  EXPECT_TRUE(Live().empty());
  rules::Ledger l = booking::testing::StoredLedger(session_, *chart_, YearFile("MAND_ST.DBF"));
  // The expense, the bank and the input tax account must all be back at zero, in the opening
  // balance and in each of the twelve months.
  for (const char* konto : {"4210", "1200", "161"}) {
    EXPECT_TRUE(l.accounts[konto].eb.IsZero()) << konto;
    EXPECT_EQ(l.accounts[konto].saldo, (std::array<Money, 12>{})) << konto;
  }
  EXPECT_EQ(Statistics(3), rules::TaxStatistics{});
}

TEST_F(CorrectionDialogTest, DeletingAPartPaymentGivesItsAmountBackToTheItem) {
  uint32_t main = Book(kExpense16);
  namespace op = data::offpost;
  using expr::Value;
  {
    data::WorkArea* j = *OpenJournal(session_, dirs_, false);
    ASSERT_TRUE(j->Goto(main).ok());
    // Turns the plain booking into a part payment: the number 11 is the one given to the "Teilz."
    // line of the open items below.
    ASSERT_TRUE(j->Put(bu::kOp, Value::Int(11)).ok());
    session_.Close(j->number());
    // The indexes are opened with the table, so that the lines added here are entered in them and
    // the dialogue can find them.
    data::UseOptions use;
    for (const data::IndexRef& i : data::IndexesOf(data::TableId::offpost)) {
      use.indexes.push_back({*dirs_.NewFile(i.file), i.key});
    }
    data::WorkArea* o = *session_.UseIn(session_.FreeArea(), YearFile("OFFPOST.DBF"), use);
    auto add = [o](const char* konto, int64_t offen, Money betrag, Money teil, const char* mark) {
      ASSERT_TRUE(o->AppendBlank().ok());
      ASSERT_TRUE(o->Put(op::kKontonr, Value::Char(konto)).ok());
      ASSERT_TRUE(o->Put(op::kOffen, Value::Int(offen)).ok());
      ASSERT_TRUE(o->Put(op::kSatznummer, Value::Int(5)).ok());
      ASSERT_TRUE(o->Put(op::kBetrag, Value::Number(betrag, 2)).ok());
      ASSERT_TRUE(o->Put(op::kTeilsumme, Value::Number(teil, 2)).ok());
      ASSERT_TRUE(o->Put(op::kTeil, Value::Char(mark)).ok());
    };
    // The item of 200.00 has 84.00 left after a part payment of 116.00. Deleting the payment must
    // give 84.00 + 116.00 = 200.00, clear the mark and remove the "Teilz." line.
    add("4210", 0, M(20000), M(8400), "*");
    add("Teilz.", 11, M(11600), Money(), " ");
    session_.Close(o->number());
  }
  RunList(Join({DeleteMenu(), {'j'}}));
  EXPECT_TRUE(Live().empty());
  std::vector<std::string> items;
  ForEachLine(op::kFile, [&items](data::WorkArea& o) {
    items.push_back(std::string(TrimRight(o.Raw(op::kKontonr))) + " " +
                    (*o.Get(op::kTeilsumme)).number().ToString(2) + " [" +
                    std::string(o.Raw(op::kTeil)) + "]");
  });
  EXPECT_EQ(items, (std::vector<std::string>{"4210 200.00 [ ]"}));
  ExpectConsistent("after the part payment");
}

TEST_F(CorrectionDialogTest, TaxLineIsNeitherChangedNorDeleted) {
  Book(kExpense16);
  // No Esc and Up here: the list opens with its menu on the last line, which is the tax line. The
  // blank ends the warning, and the two Esc leave the menu and the list.
  RunList({0x84, ' ', K_ESC, K_ESC});
  RunList({'l', ' ', K_ESC, K_ESC});
  EXPECT_EQ(Live().size(), 2u);
  ExpectConsistent("after the refusals");
}

}  // namespace
}  // namespace vx::booking::ui
