// The rules of a chart of accounts: the built-in accounts and their fixed
// roles, which fields of an account its editors may change, when an
// account counts as booked, which accounts may be deleted, the values an
// account's fields may take, and the check of the default accounts for
// asset sales. The editors look the accounts up and show the messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/posting.h"
#include "rules/refusal.h"
#include "rules/tax_rate.h"

namespace vx::rules {

// The built-in accounts every chart holds in its first three records; their
// positions identify them.
inline constexpr uint32_t kInputTaxAccountRecord = 1;      // "161" "Vorsteuer"
inline constexpr uint32_t kOutputTaxAccountRecord = 2;     // "171" "Umsatzsteuer"
inline constexpr uint32_t kDepreciationAccountRecord = 3;  // "480" "Abschreibungen"

// True for the records of the built-in accounts, which are never deleted
// and keep their kind and negative flag.
bool IsBuiltInAccount(uint32_t recno);

// A chart that holds only the built-in accounts cannot be used for a year;
// `accounts` is the number of its accounts (not deleted).
std::optional<Refusal> ChartForYearRefusal(int64_t accounts);

// Which editor changes an account.
enum class ChartEditor {
  master,  // a chart of the program directory
  year,    // the chart copy of a year
};

// What the change of an account may touch, and the message shown while it
// is edited ("" for none).
struct AccountEditable {
  bool number = false;
  bool name = false;
  bool kind = false;
  bool negativ = false;
  std::string_view message;  // UTF-8
  bool operator==(const AccountEditable&) const = default;
};

// The editable fields of the account in record `recno` of a chart: the
// built-in accounts keep their kind and negative flag; in the year chart a
// booked account keeps everything but its name.
AccountEditable EditableFields(ChartEditor editor, uint32_t recno, bool booked);

// What the booked state is judged for: a change looks at AB1 .. AB12, a
// deletion at AB1 .. AB13 (both also at UMSATZ and EB).
enum class BookedFor { change, deletion };

struct BookedState {
  bool booked = false;
  // GEBUCHT is set although every balance is 0 (its bookings were
  // reversed): the mark is to be cleared, the account counts as not booked.
  bool clear_mark = false;
  bool operator==(const BookedState&) const = default;
};

// Whether the account with these balances counts as booked: its GEBUCHT
// mark is set and one of the balances looked at is not 0.
BookedState JudgeBooked(const AccountBalances& b, BookedFor use);

// Why an account cannot be deleted.
enum class AccountDeletion {
  allowed,
  booked,    // year chart, booked: "Auf diesem Konto wurde schon gebucht." /
             // "Es kann deshalb nicht gelöscht werden."
  built_in,  // "Dieses Konto darf nicht gelöscht werden - Weiter mit beliebiger Taste"
};

// The deletion of the account in record `recno`; `booked` as JudgeBooked
// for a deletion (it counts only in the year chart). The booked refusal
// comes first.
AccountDeletion JudgeAccountDeletion(ChartEditor editor, uint32_t recno, bool booked);

// The mark (MARKIERT) of an account chosen in the master chart's list; an
// unmarked account holds a blank.
inline constexpr char kAccountMark = '\x10';

// Whether deleting all marked (`deleting_marked`) or all unmarked accounts
// deletes the account in `recno` whose mark is `mark`: a marked one holds
// kAccountMark, an unmarked one a blank (any other character is neither);
// the built-in accounts always survive.
bool BulkDeletes(uint32_t recno, char mark, bool deleting_marked);

// The fields of an account entry and why a value is refused.
enum class AccountField { number, name, kind, negativ };
enum class AccountFieldRefusal {
  none,
  number,   // "Kontonummer ist bereits vergeben oder leer - beliebige Taste"
  name,     // "Konto ist bereits vergeben oder leer - beliebige Taste"
  kind,     // "Geben Sie bitte E, A, G oder V ein - beliebige Taste"
  negativ,  // "Geben Sie bitte J (=Ja) oder N (=Nein) ein - beliebige Taste"
};

// The check of one entered field (trailing blanks aside). A number or name
// is refused when empty or when `taken`: another account of the chart has
// exactly it (compared in capitals; the caller looks it up). The kind is
// "E", "A", "G" or "V", the negative flag "J" or "N".
AccountFieldRefusal CheckAccountField(AccountField field, std::string_view value, bool taken);
// The message of a refusal (UTF-8), "" for none.
std::string_view AccountFieldMessage(AccountFieldRefusal r);

// The account kinds "E", "A", "G", "V".
bool IsAccountKind(std::string_view art);
// "J" or "N".
bool IsJaNein(std::string_view flag);

// The outcome of the check of the default accounts for asset sales.
enum class AssetSaleCheck {
  ok,
  expense_missing,   // "Dieses Ausgabekonto ist nicht vorhanden !"
  not_expense,       // "Dieses Konto ist nicht als Ausgabekonto deklariert!"
  clearing_missing,  // "Dieses Verrechnungskonto ist nicht vorhanden !"
  not_money,         // "Das Verrechnungskonto ist nicht als Geldkonto deklariert!"
};

// The account that receives the residual book value must be an expense
// account of the chart, the clearing account a money account. Each is
// given by its kind letter (ART), nullopt when it is not in the chart.
AssetSaleCheck JudgeAssetSaleAccounts(std::optional<std::string_view> anlage_art,
                                      std::optional<std::string_view> verrech_art);
// The message of an outcome (UTF-8), "" for ok.
std::string_view AssetSaleMessage(AssetSaleCheck c);

}  // namespace vx::rules
