/*
 * Checks the correction rules mostly by exhaustion: the marks of a journal line, the pairs of
 * account kinds and the open-item actions are run through in full combination and compared with a
 * small reference model written in the test. Tax, negative balances and asset deletion use tables
 * of hand-picked rows instead. Expected texts go through Dos before the comparison, because the
 * rules return converted text and the umlauts would not match otherwise. SCOPED_TRACE names the
 * combination, so a failure inside a loop can be traced to its input.
 */
#include "rules/correction.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace vx::rules {
namespace {

// Turns "no refusal" into an empty string, so the models and tables can write an allowed case as
// "" and one EXPECT_EQ covers both outcomes.
std::string First(const std::optional<Refusal>& r) { return r ? r->zeile_1 : std::string(); }

// Every combination of the marks a journal line can carry.
std::vector<SavedLine> AllLines() {
  std::vector<SavedLine> lines;
  // Six marks give 2 to the power of 6 = 64 lines, one bit for each mark. For example bits = 18 is
  // 2 + 16, a line with av 3 and a blank document number. A new mark in SavedLine needs another
  // bit here and a doubled limit.
  for (int bits = 0; bits < 64; ++bits) {
    SavedLine l;
    // The rules only ask whether op and av differ from 0, so one non-zero sample of each is
    // enough.
    l.op = bits & 1 ? 17 : 0;
    l.av = bits & 2 ? 3 : 0;
    l.asset_counter = bits & 4;
    l.opening_text = bits & 8;
    l.blank_document = bits & 16;
    l.plus_text = bits & 32;
    lines.push_back(l);
  }
  return lines;
}

// Lists the marks that are set, for the trace of a failing combination.
std::string Describe(const SavedLine& l) {
  return "op " + std::to_string(l.op) + " av " + std::to_string(l.av) +
         (l.asset_counter ? " Anlage" : "") + (l.opening_text ? " AB-Text" : "") +
         (l.blank_document ? " ohne Beleg" : "") + (l.plus_text ? " +Text" : "");
}

TEST(CorrectionRules, ChangeAndDeletionFollowTheReferenceOrder) {
  // The reference: the first matching row of each table decides.
  auto change = [](const SavedLine& l) -> std::string {
    // The order of these rows is what the test pins down. Lines with several marks show a swapped
    // pair of tests in ChangeRefusal, because the two texts differ.
    if (l.op != 0) return "Diese Buchung stammt aus der offenen Posten-Liste !";
    if (l.av != 0) return "Diese Buchung stammt aus der Anlagen-Verwaltung !";
    if (l.asset_counter) return "Diese Anlagebuchung kann nur in der";
    if (l.opening_text) return "Zum ändern der Bestände wählen Sie bitte im Hauptmenü";
    if (l.blank_document) return "Die Steuerbuchung kann nicht geändert werden.";
    return "";
  };
  auto deletion = [](const SavedLine& l) -> std::string {
    // This model has no row for op or asset_counter, so a line carrying only those marks is
    // expected to be deletable.
    if (l.av != 0) return "Diese Anlagebuchung kann nur in der";
    if (l.opening_text) return "Zum löschen der Bestände wählen Sie bitte im Hauptmenü";
    if (l.blank_document && l.plus_text) return "Die Steuerbuchung kann nicht gelöscht werden.";
    return "";
  };
  for (const SavedLine& l : AllLines()) {
    SCOPED_TRACE(Describe(l));
    EXPECT_EQ(First(ChangeRefusal(l)), Dos(change(l)));
    EXPECT_EQ(First(DeletionRefusal(l)), Dos(deletion(l)));
  }
  // The second lines as the user reads them.
  SavedLine part_payment;
  // Apart from op the line keeps its defaults, so the same booking is refused for a change and
  // accepted for a deletion.
  part_payment.op = 4;
  EXPECT_EQ(ChangeRefusal(part_payment)->zeile_2,
            Dos("Änderungen in der Geschäftsbuchhaltung nicht möglich."));
  EXPECT_FALSE(DeletionRefusal(part_payment).has_value());
  SavedLine tax_line;
  // Both marks must be set; with a blank document number alone DeletionRefusal returns nullopt and
  // the access to zeile_2 would be invalid.
  tax_line.blank_document = tax_line.plus_text = true;
  EXPECT_EQ(DeletionRefusal(tax_line)->zeile_2,
            Dos("Löschen Sie bitte den entsprechenden Buchungssatz."));
}

TEST(CorrectionRules, AChangeOfKindIsRefused) {
  // All ordered pairs are tried, 4 x 4 = 16, including the four where the kind stays the same and
  // no message is expected.
  const AccountKind kinds[] = {AccountKind::income, AccountKind::expense, AccountKind::money,
                               AccountKind::asset};
  // The empty name stands for the asset kind, which has no message in either direction.
  auto name = [](AccountKind k) -> std::string {
    if (k == AccountKind::income) return "Einnahmen";
    if (k == AccountKind::expense) return "Ausgaben";
    if (k == AccountKind::money) return "Geldbuchungen";
    return "";
  };
  for (AccountKind before : kinds) {
    for (AccountKind after : kinds) {
      SCOPED_TRACE(std::string(1, static_cast<char>(before)) + " -> " + static_cast<char>(after));
      std::string want;
      if (before != after && !name(before).empty() && !name(after).empty())
        want =
            name(before) + " können nicht in " + name(after) + " geändert werden - beliebige Taste";
      EXPECT_EQ(KindChangeMessage(before, after), Dos(want));
    }
  }
}

TEST(CorrectionRules, OnlyAChangeThatKeepsTheTaxLineIsAllowed) {
  // Rate 0.01 shows that the smallest amount of tax already counts as tax; the last two rows keep
  // the presence of tax as it was and pass.
  struct Row {
    bool had_tax;
    const char* rate;
    const char* refusal;
  } rows[] = {
      {false, "7", "Eine Buchung ohne Steuerbetrag können Sie nicht"},
      {false, "0.01", "Eine Buchung ohne Steuerbetrag können Sie nicht"},
      {true, "0", "Eine Buchung mit Steuerbetrag können Sie nicht"},
      {true, "19", ""},
      {false, "0", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.had_tax ? "with tax, " : "without tax, ") + r.rate);
    // Dereferencing the result of Parse requires that each rate in the table is a valid number.
    EXPECT_EQ(First(TaxPresenceRefusal(r.had_tax, *Money::Parse(r.rate))), Dos(r.refusal));
  }
}

TEST(CorrectionRules, DeletionMayNotLeaveAProtectedMoneyAccountNegative) {
  const MoneyAccountState kasse{false, *Money::Parse("300.00"), "Kasse"};
  // Copied from kasse so that balance and limits agree; apart from the name, only negative_allowed
  // can explain a different outcome.
  MoneyAccountState bank = kasse;
  bank.negative_allowed = true;
  bank.name = "Bank";
  struct Row {
    const char* what;
    AccountKind kind;
    const char* gross;
    std::optional<MoneyAccountState> from;
    bool refused;
  } rows[] = {
      {"transfer into the cash, all of it", AccountKind::money, "300.00", kasse, false},
      {"transfer into the cash, a cent more", AccountKind::money, "300.01", kasse, true},
      {"income paid into the cash", AccountKind::income, "300.00", kasse, false},
      {"income paid into the cash, more than it holds", AccountKind::income, "450.00", kasse, true},
      {"income on an account that may go negative", AccountKind::income, "450.00", bank, false},
      {"expense gives the money back", AccountKind::expense, "450.00", kasse, false},
      {"asset purchase gives the money back", AccountKind::asset, "450.00", kasse, false},
      {"no money account", AccountKind::income, "450.00", std::nullopt, false},
      {"a credit note raises the cash", AccountKind::income, "-50.00", kasse, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::optional<Refusal> got = NegativeAfterDeletion(r.kind, *Money::Parse(r.gross), r.from);
    // The reference: the account the deletion takes money from, below 0.
    const bool takes = r.kind == AccountKind::money || r.kind == AccountKind::income;
    // r.from is tested before it is dereferenced, as one row has no account at all.
    const bool model = takes && r.from && !r.from->negative_allowed &&
                       (r.from->eb - *Money::Parse(r.gross)).Sign() < 0;
    EXPECT_EQ(got.has_value(), model);
    // The result is held against the model and also against the hand-written column, so an error
    // shared by rule and model would still show.
    EXPECT_EQ(got.has_value(), r.refused);
    if (got) {
      EXPECT_EQ(got->zeile_1, Dos("Diese Buchung würde zu einem negativen Bestand"));
      EXPECT_EQ(got->zeile_2, Dos("auf dem Konto -Kasse- führen !"));
    }
  }
}

TEST(CorrectionRules, DeletionOfAnAsset) {
  // The four rows cover both flags completely. Taken over without a booked depreciation is
  // allowed, so that flag alone refuses nothing.
  struct Row {
    bool taken_over, booked;
    AssetDeletion want;
    const char* warning;
  } rows[] = {
      {false, false, AssetDeletion::allowed, ""},
      {true, false, AssetDeletion::allowed, ""},
      {false, true, AssetDeletion::allowed_after_notice,
       "Die Abschreibung wurde schon gebucht. Wenn Sie die"},
      {true, true, AssetDeletion::refused_taken_over, "Dieses Anlagegut wurde angepasst. Bitte"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.taken_over ? "taken over" : "purchased") +
                 (r.booked ? ", depreciation booked" : ""));
    EXPECT_EQ(JudgeAssetDeletion(r.taken_over, r.booked), r.want);
    // The text is asked for the expected verdict, not for the computed one, so the two functions
    // are checked independently.
    EXPECT_EQ(First(AssetDeletionWarning(r.want)), Dos(r.warning));
  }
}

TEST(CorrectionRules, ActionsOnOpenItemsAndTheirPartPayments) {
  using A = OpenItemAction;
  using V = OpenItemVerdict;
  // The reference: an item with a payment keeps its text and document
  // number; an item is deleted or paid, a part payment only deleted.
  auto model = [](A a, bool payment, bool part_paid) {
    switch (a) {
      case A::change_text:
        return payment || part_paid ? V::refused : V::allowed;
      case A::delete_payment:
        return payment ? V::allowed : V::not_here;
      // Deleting an item and entering a payment share one answer, both being actions on the item
      // itself.
      default:
        return payment ? V::not_here : V::allowed;
    }
  };
  // 4 actions x 2 x 2 flags = 16 cases. part_paid is varied for the other actions too, which
  // proves that it matters only for change_text.
  for (A a : {A::change_text, A::delete_item, A::enter_payment, A::delete_payment}) {
    for (bool payment : {false, true}) {
      for (bool part_paid : {false, true}) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(a) << (payment ? " payment" : " item")
                                          << (part_paid ? " part paid" : ""));
        EXPECT_EQ(JudgeOpenItemAction(a, payment, part_paid), model(a, payment, part_paid));
      }
    }
  }
  EXPECT_EQ(OpenItemRefusal().zeile_2, Dos("Änderung des Textes oder Beleges nicht möglich."));
}

}  // namespace
}  // namespace vx::rules
