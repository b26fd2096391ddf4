/*
 * Decides whether a booking may go on a chosen account and whether a protected money account can
 * bear it, returning a two-line warning or nullopt to let it pass. No state is kept: the caller
 * supplies the account data and balances, and the first matching check settles the answer.
 */
#include "rules/booking_account.h"

#include "base/cp437.h"
#include "rules/chart.h"

namespace vx::rules {
namespace {

Refusal Warn(std::string_view a, std::string_view b) { return {Dos(a), Dos(b)}; }

}  // namespace

std::optional<Refusal> BookingAccountRefusal(BookingArea area, const BookingAccount& a) {
  // A missing account loses its kind here, so no kind check below can match leftover data; the tax
  // check goes by recno and has to ask for found itself.
  const std::optional<AccountKind> kind = a.found ? a.kind : std::nullopt;
  if (area == BookingArea::assets) {
    if (a.found && (a.recno == kInputTaxAccountRecord || a.recno == kOutputTaxAccountRecord))
      return Warn("Steuerkonten stehen zum Buchen nicht zur Verfügung.", " ");
    if (kind == AccountKind::income || kind == AccountKind::expense || kind == AccountKind::money)
      return Warn("Sie befinden sich im Programmpunkt Anlage-Buchungen.",
                  "Dieses Konto ist kein Anlagenkonto !");
    return std::nullopt;
  }
  const bool open_items = area == BookingArea::open_items;
  if (kind == AccountKind::expense && a.recno == kDepreciationAccountRecord)
    return Warn("Abschreibungsbuchungen sind nur", "in der Anlage-Verwaltung möglich.");
  if (kind == AccountKind::money && open_items)
    return Warn("Reine Geldbewegungen sind in der offenen",
                "Posten-Verwaltung nicht möglich - beliebige Taste");
  // The count includes this account, so 1 means there is no other to transfer to.
  if (kind == AccountKind::money && a.money_accounts == 1)
    return Warn("Diese Buchung ist nicht möglich, da in dem Konten-",
                "rahmen kein zweites Geldkonto zur Verfügung steht.");
  if (kind == AccountKind::asset) {
    return open_items
               ? Warn("Buchungen des Anlagevermögens sind nur", "in der Anlageverwaltung möglich!")
               : Warn("Buchungen des Anlagevermögens sind nur",
                      "in der Anlage-Verwaltung möglich.");
  }
  return std::nullopt;
}

std::optional<Refusal> MoneyAccountRefusal(bool negative_allowed, Money balance, Money old_effect,
                                           AccountKind kind, Money gross) {
  if (negative_allowed) return std::nullopt;
  // Undoing the old booking lets a change be judged like a new one: balance 20.00 less effect
  // -80.00 gives 100.00, so an expense of 100.01 ends at -0.01 and is refused.
  const Money before = balance - old_effect;
  const Money after = kind == AccountKind::income ? before + gross : before - gross;
  // The result counts, not the direction: an income of 10.00 on a balance of -20.00 is refused
  // too.
  if (after.Sign() >= 0) return std::nullopt;
  return Warn("Diese Buchung ist nicht möglich, da auf dem Konto ",
              "kein negativer Betrag verbucht werden darf.");
}

Refusal NoMoneyAccountRefusal() {
  return Warn("Diese Buchung ist nicht möglich, da Sie im",
              "Kontenrahmen kein Geldkonto definiert haben!");
}

}  // namespace vx::rules
