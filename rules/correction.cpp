/*
 * Decides whether a saved booking, an asset or an open item may be changed or deleted, and
 * supplies the two-line German warning when it may not. The functions keep no state and touch no
 * records; they work on the values the caller passes in. For bookings the judgement and the text
 * come back together as an optional Refusal. Assets and open items take two steps:
 * JudgeAssetDeletion and JudgeOpenItemAction give a verdict, AssetDeletionWarning and
 * OpenItemRefusal the text for it.
 */
#include "rules/correction.h"

#include "base/cp437.h"

namespace vx::rules {
namespace {

Refusal Warn(std::string_view a, std::string_view b) { return {Dos(a), Dos(b)}; }

const char* KindName(AccountKind k) {
  switch (k) {
    case AccountKind::expense:
      return "Ausgaben";
    case AccountKind::income:
      return "Einnahmen";
    case AccountKind::money:
      return "Geldbuchungen";
    // An asset has no name for the message; it ends in nullptr, which KindChangeMessage turns into
    // an empty text.
    case AccountKind::asset:
      break;
  }
  return nullptr;
}

}  // namespace

std::optional<Refusal> ChangeRefusal(const SavedLine& l) {
  // The first hit wins, so the order of the tests is part of the rule: a line with op 17 and av 3
  // gets the open-item text, not the asset text.
  if (l.op != 0) {
    return Warn("Diese Buchung stammt aus der offenen Posten-Liste !",
                "Änderungen in der Geschäftsbuchhaltung nicht möglich.");
  }
  if (l.av != 0) {
    return Warn("Diese Buchung stammt aus der Anlagen-Verwaltung !",
                "Änderungen in der Geschäftsbuchhaltung nicht möglich.");
  }
  if (l.asset_counter) {
    return Warn("Diese Anlagebuchung kann nur in der", "Anlagen-Verwaltung geändert werden.");
  }
  if (l.opening_text) {
    return Warn("Zum ändern der Bestände wählen Sie bitte im Hauptmenü",
                "den Punkt - Anfangsbestände eingeben/ändern - !");
  }
  if (l.blank_document) {
    return Warn("Die Steuerbuchung kann nicht geändert werden.",
                "Ändern Sie bitte den entsprechenden Buchungssatz.");
  }
  return std::nullopt;
}

std::optional<Refusal> DeletionRefusal(const SavedLine& l) {
  if (l.av != 0) {
    return Warn("Diese Anlagebuchung kann nur in der", "Anlagen-Verwaltung gelöscht werden.");
  }
  if (l.opening_text) {
    return Warn("Zum löschen der Bestände wählen Sie bitte im Hauptmenü",
                "den Punkt - Anfangsbestände eingeben/ändern - !");
  }
  // Both marks are needed here, whereas ChangeRefusal stops at a blank document number alone.
  if (l.blank_document && l.plus_text) {
    return Warn("Die Steuerbuchung kann nicht gelöscht werden.",
                "Löschen Sie bitte den entsprechenden Buchungssatz.");
  }
  return std::nullopt;
}

std::string KindChangeMessage(AccountKind before, AccountKind after) {
  if (before == after) return {};
  const char* from = KindName(before);
  const char* to = KindName(after);
  if (from == nullptr || to == nullptr) return {};
  return Dos(std::string(from) + " können nicht in " + to + " geändert werden - beliebige Taste");
}

std::optional<Refusal> TaxPresenceRefusal(bool had_tax, Money new_rate) {
  // Only the presence of tax counts, not its height: going from 7 to 19 percent passes both tests.
  if (!had_tax && !new_rate.IsZero()) {
    return Warn("Eine Buchung ohne Steuerbetrag können Sie nicht",
                "in eine Buchung mit Steuerbetrag umändern !");
  }
  if (had_tax && new_rate.IsZero()) {
    return Warn("Eine Buchung mit Steuerbetrag können Sie nicht",
                "in eine Buchung ohne Steuerbetrag umändern !");
  }
  return std::nullopt;
}

std::optional<Refusal> NegativeAfterDeletion(AccountKind kind, Money gross,
                                             const std::optional<MoneyAccountState>& taken_from) {
  if (kind != AccountKind::money && kind != AccountKind::income) return std::nullopt;
  if (!taken_from || taken_from->negative_allowed) return std::nullopt;
  // A balance of exactly 0 still passes: 300.00 less 300.00 is accepted, 300.00 less 300.01 is
  // not. A negative gross raises the balance.
  if ((taken_from->eb - gross).Sign() >= 0) return std::nullopt;
  // The account name is already in cp437, so only the literals around it go through Dos.
  return Refusal{Dos("Diese Buchung würde zu einem negativen Bestand"),
                 Dos("auf dem Konto -") + taken_from->name + Dos("- führen !")};
}

AssetDeletion JudgeAssetDeletion(bool taken_over, bool depreciation_booked) {
  // The narrower case has to come first; with the tests swapped, a taken-over asset would get the
  // notice instead of the refusal.
  if (taken_over && depreciation_booked) return AssetDeletion::refused_taken_over;
  if (depreciation_booked) return AssetDeletion::allowed_after_notice;
  return AssetDeletion::allowed;
}

// A notice returns a text as well as a refusal does, so the caller must go by the verdict to know
// whether the deletion continues.
std::optional<Refusal> AssetDeletionWarning(AssetDeletion d) {
  switch (d) {
    case AssetDeletion::refused_taken_over:
      return Warn("Dieses Anlagegut wurde angepasst. Bitte",
                  "löschen zuerst die Abschreibungsbuchung!");
    case AssetDeletion::allowed_after_notice:
      return Warn("Die Abschreibung wurde schon gebucht. Wenn Sie die",
                  "Buchung löschen, werden alle Daten neu berechnet.");
    case AssetDeletion::allowed:
      break;
  }
  return std::nullopt;
}

OpenItemVerdict JudgeOpenItemAction(OpenItemAction a, bool payment_record, bool part_paid) {
  switch (a) {
    case OpenItemAction::change_text:
      return payment_record || part_paid ? OpenItemVerdict::refused : OpenItemVerdict::allowed;
    case OpenItemAction::delete_item:
    case OpenItemAction::enter_payment:
      return payment_record ? OpenItemVerdict::not_here : OpenItemVerdict::allowed;
    // Leaves the switch for the final return, the mirror image of the item actions: it applies to
    // payment records only.
    case OpenItemAction::delete_payment:
      break;
  }
  return payment_record ? OpenItemVerdict::allowed : OpenItemVerdict::not_here;
}

Refusal OpenItemRefusal() {
  return Warn("Es wurde schon eine Teilzahlung eingegeben -",
              "Änderung des Textes oder Beleges nicht möglich.");
}

}  // namespace vx::rules
