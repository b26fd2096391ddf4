/*
 * Answers what an editor may do with a chart account: change its fields, delete it, accept an
 * entered value or use it for asset sales. Roles hang on record positions, so the built-in
 * accounts are recognized by number and not by name. The functions are stateless and build on one
 * another through the caller: JudgeBooked turns balances into the booked flag that EditableFields
 * and JudgeAccountDeletion take, and the check results are turned into text by the matching
 * message functions.
 */
#include "rules/chart.h"

#include "base/text.h"

namespace vx::rules {

bool IsBuiltInAccount(uint32_t recno) {
  // The range test relies on the built-in records being consecutive; record 0 falls outside it.
  return recno >= kInputTaxAccountRecord && recno <= kDepreciationAccountRecord;
}

std::optional<Refusal> ChartForYearRefusal(int64_t accounts) {
  // The last built-in record number doubles as the count of built-in accounts: 3 accounts are
  // refused, 4 are enough.
  if (accounts > kDepreciationAccountRecord) return std::nullopt;
  return Refusal{"Was wollen Sie bitte auf zwei Steuerkonten und",
                 "einem Abschreibungskonto verbuchen ?"};
}

AccountEditable EditableFields(ChartEditor editor, uint32_t recno, bool booked) {
  // The returned message is a view of a string literal, so it stays valid after the function
  // returns.
  constexpr std::string_view kTax = "Bitte ändern Sie das Steuerkonto  <ESC>=Ende";
  constexpr std::string_view kAsset = "Bitte ändern Sie das Anlagekonto  <ESC>=Ende";
  const bool locked_number = editor == ChartEditor::year && booked;
  if (recno == kInputTaxAccountRecord || recno == kOutputTaxAccountRecord)
    return {!locked_number, true, false, false, kTax};
  if (recno == kDepreciationAccountRecord) return {!locked_number, true, false, false, kAsset};
  // Built-in accounts have already returned above, so a booked one keeps its own message instead
  // of the empty one here.
  if (locked_number) return {false, true, false, false, ""};
  return {true, true, true, true, ""};
}

BookedState JudgeBooked(const AccountBalances& b, BookedFor use) {
  if (!b.gebucht) return {};
  // The extra entry is ab[12], the balance after month 12. If it alone is nonzero, a deletion
  // finds the account booked, while a change reports the mark as stale.
  const size_t months = use == BookedFor::deletion ? 13 : 12;
  bool any = !b.umsatz.IsZero() || !b.eb.IsZero();
  // The running balances reveal bookings that cancel out over the year: +50.00 in month 3 and
  // -50.00 in month 5 leave umsatz and eb at 0, but ab[3] and ab[4] hold 50.00. Amounts that
  // cancel within one month leave no trace here.
  for (size_t m = 0; m < months && !any; ++m) any = !b.ab[m].IsZero();
  return {any, !any};
}

AccountDeletion JudgeAccountDeletion(ChartEditor editor, uint32_t recno, bool booked) {
  if (editor == ChartEditor::year && booked) return AccountDeletion::booked;
  if (IsBuiltInAccount(recno)) return AccountDeletion::built_in;
  return AccountDeletion::allowed;
}

bool BulkDeletes(uint32_t recno, char mark, bool deleting_marked) {
  return !IsBuiltInAccount(recno) && mark == (deleting_marked ? kAccountMark : ' ');
}

AccountFieldRefusal CheckAccountField(AccountField field, std::string_view value, bool taken) {
  // Only trailing blanks are dropped, so "E " is accepted as a kind but " E" is not.
  const std::string_view v = TrimRight(value);
  switch (field) {
    case AccountField::number:
      return IsBlank(v) || taken ? AccountFieldRefusal::number : AccountFieldRefusal::none;
    case AccountField::name:
      return IsBlank(v) || taken ? AccountFieldRefusal::name : AccountFieldRefusal::none;
    case AccountField::kind:
      return IsAccountKind(v) ? AccountFieldRefusal::none : AccountFieldRefusal::kind;
    case AccountField::negativ:
      break;
  }
  // Reached by the break for negativ; for this field, as for kind, taken has no influence.
  return IsJaNein(v) ? AccountFieldRefusal::none : AccountFieldRefusal::negativ;
}

std::string_view AccountFieldMessage(AccountFieldRefusal r) {
  switch (r) {
    case AccountFieldRefusal::none:
      return "";
    case AccountFieldRefusal::number:
      return "Kontonummer ist bereits vergeben oder leer - beliebige Taste";
    case AccountFieldRefusal::name:
      return "Konto ist bereits vergeben oder leer - beliebige Taste";
    case AccountFieldRefusal::kind:
      return "Geben Sie bitte E, A, G oder V ein - beliebige Taste";
    case AccountFieldRefusal::negativ:
      return "Geben Sie bitte J (=Ja) oder N (=Nein) ein - beliebige Taste";
  }
  return "";
}

bool IsAccountKind(std::string_view art) {
  // The comparison is exact: "e", "EA" and an untrimmed "E " fail, so callers trim first.
  return art == "E" || art == "A" || art == "G" || art == "V";
}

bool IsJaNein(std::string_view flag) { return flag == "J" || flag == "N"; }

AssetSaleCheck JudgeAssetSaleAccounts(std::optional<std::string_view> anlage_art,
                                      std::optional<std::string_view> verrech_art) {
  // The order matters: each optional must be tested before it is dereferenced, and when both
  // accounts are wrong the expense account is reported first.
  if (!anlage_art) return AssetSaleCheck::expense_missing;
  if (*anlage_art != "A") return AssetSaleCheck::not_expense;
  if (!verrech_art) return AssetSaleCheck::clearing_missing;
  if (*verrech_art != "G") return AssetSaleCheck::not_money;
  return AssetSaleCheck::ok;
}

std::string_view AssetSaleMessage(AssetSaleCheck c) {
  switch (c) {
    case AssetSaleCheck::ok:
      return "";
    case AssetSaleCheck::expense_missing:
      return "Dieses Ausgabekonto ist nicht vorhanden !";
    case AssetSaleCheck::not_expense:
      return "Dieses Konto ist nicht als Ausgabekonto deklariert!";
    case AssetSaleCheck::clearing_missing:
      return "Dieses Verrechnungskonto ist nicht vorhanden !";
    case AssetSaleCheck::not_money:
      return "Das Verrechnungskonto ist nicht als Geldkonto deklariert!";
  }
  // Standing after the switch instead of in a default case, this covers values outside the enum
  // and leaves compilers able to warn about an unhandled enumerator.
  return "";
}

}  // namespace vx::rules
