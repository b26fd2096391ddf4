#include "rules/chart.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vx::rules {
namespace {

constexpr auto M = ChartEditor::master;
constexpr auto Y = ChartEditor::year;
const char* kTax = "Bitte ändern Sie das Steuerkonto  <ESC>=Ende";
const char* kAsset = "Bitte ändern Sie das Anlagekonto  <ESC>=Ende";

// The records around the built-in accounts, the last ones a chart can hold
// included.
const uint32_t kRecords[] = {0, 1, 2, 3, 4, 5, 999, 4294967295u};

// The reference: the input-tax and output-tax accounts in records 1 and 2,
// the depreciation account in record 3, everything after them the user's.
bool ModelBuiltIn(uint32_t recno) { return recno == 1 || recno == 2 || recno == 3; }

TEST(ChartRules, BuiltInAccountsAreTheFirstThreeRecords) {
  for (uint32_t r : kRecords) EXPECT_EQ(IsBuiltInAccount(r), ModelBuiltIn(r)) << r;
}

TEST(ChartRules, AYearNeedsMoreThanTheBuiltInAccounts) {
  for (int64_t n : {0, 1, 2, 3, 4, 250}) {
    std::optional<Refusal> r = ChartForYearRefusal(n);
    EXPECT_EQ(r.has_value(), n <= 3) << n;
    if (r) {
      EXPECT_EQ(r->zeile_1, "Was wollen Sie bitte auf zwei Steuerkonten und");
    }
  }
}

TEST(ChartRules, EditableFieldsFollowRecordEditorAndBookedState) {
  // The model: a booked account of the year chart keeps its number; the
  // built-in accounts keep their kind and negative flag; the tax accounts
  // and the depreciation account are named in the message.
  auto model = [](ChartEditor e, uint32_t recno, bool booked) {
    const bool keeps_number = e == Y && booked;
    const bool built_in = ModelBuiltIn(recno);
    AccountEditable a;
    a.number = !keeps_number;
    a.name = true;
    a.kind = a.negativ = !built_in && !keeps_number;
    a.message = recno == 1 || recno == 2 ? kTax : recno == 3 ? kAsset : "";
    return a;
  };
  for (ChartEditor e : {M, Y}) {
    for (uint32_t r : kRecords) {
      for (bool booked : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << (e == M ? "master " : "year ") << r << (booked ? " booked" : ""));
        EXPECT_EQ(EditableFields(e, r, booked), model(e, r, booked));
      }
    }
  }
  // A few rows of the table as the user reads it.
  EXPECT_EQ(EditableFields(Y, 2, true), (AccountEditable{false, true, false, false, kTax}));
  EXPECT_EQ(EditableFields(M, 3, true), (AccountEditable{true, true, false, false, kAsset}));
  EXPECT_EQ(EditableFields(Y, 4, false), (AccountEditable{true, true, true, true, ""}));
}

// Every single balance field set in turn (or none), with and without the
// mark, judged for a change and for a deletion.
TEST(ChartRules, BookedNeedsMarkAndBalanceAndClearsAStaleMark) {
  enum { kNone = -1, kUmsatz = 13, kEb = 14 };
  auto model = [](bool gebucht, int field, BookedFor use) {
    const bool counts = field == kUmsatz || field == kEb ||
                        (field >= 0 && field < (use == BookedFor::deletion ? 13 : 12));
    return BookedState{gebucht && counts, gebucht && !counts};
  };
  for (bool gebucht : {false, true}) {
    for (int field = kNone; field <= kEb; ++field) {
      for (BookedFor use : {BookedFor::change, BookedFor::deletion}) {
        for (const char* amount : {"0.01", "-250.00"}) {
          SCOPED_TRACE(::testing::Message()
                       << (gebucht ? "marked " : "") << "field " << field
                       << (use == BookedFor::change ? " change " : " deletion ") << amount);
          AccountBalances b;
          b.gebucht = gebucht;
          const Money m = *Money::Parse(amount);
          if (field >= 0 && field < 13) b.ab[static_cast<size_t>(field)] = m;
          if (field == kUmsatz) b.umsatz = m;
          if (field == kEb) b.eb = m;
          // The monthly balances alone do not decide.
          b.saldo[4] = Money::FromInt(9);
          EXPECT_EQ(JudgeBooked(b, use), model(gebucht, field, use));
        }
      }
    }
  }
}

TEST(ChartRules, DeletionOfAnAccount) {
  auto model = [](ChartEditor e, uint32_t recno, bool booked) {
    if (e == Y && booked) return AccountDeletion::booked;  // the booked warning comes first
    return ModelBuiltIn(recno) ? AccountDeletion::built_in : AccountDeletion::allowed;
  };
  for (ChartEditor e : {M, Y}) {
    for (uint32_t r : kRecords) {
      for (bool booked : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << (e == M ? "master " : "year ") << r << (booked ? " booked" : ""));
        EXPECT_EQ(JudgeAccountDeletion(e, r, booked), model(e, r, booked));
      }
    }
  }
  // An account whose bookings were reversed to 0 can be deleted again.
  AccountBalances reversed;
  reversed.gebucht = true;
  EXPECT_EQ(JudgeAccountDeletion(Y, 7, JudgeBooked(reversed, BookedFor::deletion).booked),
            AccountDeletion::allowed);
}

TEST(ChartRules, BulkDeletionKeepsTheBuiltInAccounts) {
  // A chart of seven accounts; records 1, 4 and 6 marked, record 7 holds a
  // character that is neither mark nor blank.
  const std::vector<char> marks = {kAccountMark, ' ', ' ', kAccountMark, ' ', kAccountMark, 'X'};
  struct Row {
    bool deleting_marked;
    std::set<uint32_t> deleted;
  } rows[] = {
      {true, {4, 6}},
      {false, {5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.deleting_marked ? "marked" : "unmarked");
    std::set<uint32_t> deleted;
    for (uint32_t recno = 1; recno <= marks.size(); ++recno) {
      if (BulkDeletes(recno, marks[recno - 1], r.deleting_marked)) deleted.insert(recno);
    }
    EXPECT_EQ(deleted, r.deleted);
  }
}

TEST(ChartRules, EnteredAccountFields) {
  using F = AccountField;
  using R = AccountFieldRefusal;
  struct Row {
    AccountField field;
    const char* value;
    bool taken;
    AccountFieldRefusal want;
  } rows[] = {
      {F::number, "161", false, R::none},      {F::number, "161   ", false, R::none},
      {F::number, "161", true, R::number},     {F::number, "999999", false, R::none},
      {F::number, "      ", false, R::number}, {F::number, "", false, R::number},
      {F::name, "Porto", false, R::none},      {F::name, "Porto", true, R::name},
      {F::name, "   ", false, R::name},        {F::kind, "E", false, R::none},
      {F::kind, "A", false, R::none},          {F::kind, "G", false, R::none},
      {F::kind, "V", false, R::none},          {F::kind, "e", false, R::kind},
      {F::kind, "X", false, R::kind},          {F::kind, " ", false, R::kind},
      {F::kind, "EA", false, R::kind},         {F::negativ, "J", false, R::none},
      {F::negativ, "N", false, R::none},       {F::negativ, "j", false, R::negativ},
      {F::negativ, "", false, R::negativ},     {F::negativ, "JN", false, R::negativ},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(r.field) << " '" << r.value << "'"
                                      << (r.taken ? " taken" : ""));
    EXPECT_EQ(CheckAccountField(r.field, r.value, r.taken), r.want);
  }
  EXPECT_EQ(AccountFieldMessage(R::number),
            "Kontonummer ist bereits vergeben oder leer - beliebige Taste");
  EXPECT_EQ(AccountFieldMessage(R::none), "");
}

TEST(ChartRules, DefaultAccountsForAssetSales) {
  const std::optional<std::string_view> kinds[] = {std::nullopt, "A", "E", "G", "V"};
  auto model = [](std::optional<std::string_view> a, std::optional<std::string_view> v) {
    if (!a) return AssetSaleCheck::expense_missing;
    if (a != "A") return AssetSaleCheck::not_expense;
    if (!v) return AssetSaleCheck::clearing_missing;
    return v == "G" ? AssetSaleCheck::ok : AssetSaleCheck::not_money;
  };
  for (auto a : kinds) {
    for (auto v : kinds) {
      SCOPED_TRACE(::testing::Message() << a.value_or("-") << " " << v.value_or("-"));
      EXPECT_EQ(JudgeAssetSaleAccounts(a, v), model(a, v));
    }
  }
  EXPECT_EQ(AssetSaleMessage(AssetSaleCheck::not_money),
            "Das Verrechnungskonto ist nicht als Geldkonto deklariert!");
}

TEST(ChartRules, FixedTaxCodes) {
  // Code "0" in record 1 and the tax-free codes "20" and "21" in 21 and 22.
  for (uint32_t r = 0; r <= 23; ++r) {
    EXPECT_EQ(IsFixedTaxRecord(r), r == 1 || r == 21 || r == 22) << r;
  }
}

}  // namespace
}  // namespace vx::rules
