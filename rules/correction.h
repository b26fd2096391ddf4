// Which saved bookings may be changed or deleted, and the warning when not:
// journal lines made by the open-item or the asset management, depreciation
// lines, opening balances and tax lines; a change of account kind or of the
// presence of tax; a deletion that would leave a money account negative
// although it may not be; the deletion of an asset; the actions on open
// items and their part payments. The stores read the records and do the
// work; these rules only judge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/money.h"
#include "rules/refusal.h"
#include "rules/tax_rate.h"

namespace vx::rules {

// What decides about a saved journal line.
struct SavedLine {
  int64_t op = 0;               // OP: a part payment of the open-item management
  int64_t av = 0;               // AV: made by the asset management (asset number)
  bool asset_counter = false;   // GEGEN "Anlage": a depreciation line
  bool opening_text = false;    // TEXT "Anfangsbestands-Buchung"
  bool blank_document = false;  // BELEG blank
  bool plus_text = false;       // TEXT (trimmed) begins with "+"
};

// Why a journal line cannot be changed, the first reason in this order:
// made by the open-item management, by the asset management, a
// depreciation line, an opening balance, a tax line (blank document
// number). nullopt when it may be changed.
std::optional<Refusal> ChangeRefusal(const SavedLine& l);

// Why a journal line cannot be deleted as a business booking: made by the
// asset management, an opening balance, a tax line (blank document number
// and a text beginning with "+"). A part payment may be deleted (its open
// item gets the amount back).
std::optional<Refusal> DeletionRefusal(const SavedLine& l);

// The row-1 message when a change moves a booking to an account of another
// kind ("Ausgaben können nicht in Einnahmen geändert werden - beliebige
// Taste" ...); "" for a change to or from an asset account and for none.
// A change of kind is always refused, with or without a message.
std::string KindChangeMessage(AccountKind before, AccountKind after);

// A booking with tax cannot become one without tax nor the other way, as
// its tax line would have to appear or vanish. `had_tax`: a tax line
// follows the main line; `new_rate` the rate of the changed booking.
std::optional<Refusal> TaxPresenceRefusal(bool had_tax, Money new_rate);

// A money account the deletion of a booking takes money from.
struct MoneyAccountState {
  bool negative_allowed = true;  // NEGATIV "J"
  Money eb;                      // its balance
  std::string name;              // KONTO, trimmed (cp437)
};

// Whether deleting a booking would leave a money account below 0 that may
// not become negative: a money transfer (kind "G") takes its amount off the
// booking account, an income booking its gross amount off its money
// account; an expense deletion gives money back. `taken_from` is that
// account (nullopt when it is not in the chart or is no money account).
std::optional<Refusal> NegativeAfterDeletion(AccountKind kind, Money gross,
                                             const std::optional<MoneyAccountState>& taken_from);

// The deletion of an asset from the register.
enum class AssetDeletion {
  allowed,
  // Taken over (LOESCHEN 1) and its depreciation booked: refused, the
  // depreciation posting is to be deleted first.
  refused_taken_over,
  // Its depreciation booked: a warning, then the deletion goes on and
  // every figure is computed again.
  allowed_after_notice,
};
AssetDeletion JudgeAssetDeletion(bool taken_over, bool depreciation_booked);
// The warning of a refusal or a notice; nullopt for allowed.
std::optional<Refusal> AssetDeletionWarning(AssetDeletion d);

// The actions on a record of the open-item list, and whether they apply:
// an open item or a part payment (VERBOT set) of one.
enum class OpenItemAction { change_text, delete_item, enter_payment, delete_payment };
enum class OpenItemVerdict {
  allowed,
  refused,   // with the warning of OpenItemRefusal
  not_here,  // the action does not apply to this record: nothing happens
};
// `part_paid`: the item carries the part-payment mark TEIL.
OpenItemVerdict JudgeOpenItemAction(OpenItemAction a, bool payment_record, bool part_paid);
// The warning of a refused change of text or document number.
Refusal OpenItemRefusal();

}  // namespace vx::rules
