/*
 * Checks the booking refusals against a second, independently written statement of the rules. One
 * test walks the full grid of areas, accounts and counts and compares first warning lines with
 * Model; the others pin down second lines and the balance limit with hand-picked amounts. Expected
 * texts go through Dos because the rules return their lines in that form.
 */
#include "rules/booking_account.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace vx::rules {
namespace {

// The reference, as the table of accounts and booking areas reads: the
// first line of the warning, "" when the account look-up decides.
std::string Model(BookingArea area, const BookingAccount& a) {
  const std::optional<AccountKind> k = a.found ? a.kind : std::nullopt;
  if (area == BookingArea::assets) {
    // The record numbers are written out instead of using the chart constants, so a changed
    // constant shows up as a failure.
    if (a.found && (a.recno == 1 || a.recno == 2))
      return "Steuerkonten stehen zum Buchen nicht zur Verfügung.";
    // Stated as "has a kind other than asset", where the rule lists the three refused kinds; an
    // account without a kind passes in both.
    if (k && *k != AccountKind::asset)
      return "Sie befinden sich im Programmpunkt Anlage-Buchungen.";
    return "";
  }
  if (k == AccountKind::expense && a.recno == 3) return "Abschreibungsbuchungen sind nur";
  if (k == AccountKind::money) {
    if (area == BookingArea::open_items) return "Reine Geldbewegungen sind in der offenen";
    // With two or more money accounts, or a count of 0, control falls through to the empty result,
    // since the kind is not asset.
    if (a.money_accounts == 1) return "Diese Buchung ist nicht möglich, da in dem Konten-";
  }
  if (k == AccountKind::asset) return "Buchungen des Anlagevermögens sind nur";
  return "";
}

TEST(BookingAccountRules, FollowTheTableOfAccountsAndAreas) {
  // The empty kind stands for a found account whose kind is unknown; paired with found = false,
  // the other kinds prove that a missing account's kind is ignored.
  const std::optional<AccountKind> kinds[] = {std::nullopt, AccountKind::income,
                                              AccountKind::expense, AccountKind::money,
                                              AccountKind::asset};
  for (BookingArea area : {BookingArea::business, BookingArea::open_items, BookingArea::assets}) {
    for (bool found : {false, true}) {
      for (std::optional<AccountKind> kind : kinds) {
        // Records 1 to 3 have special roles, while 4 is the first ordinary one and 250 lies well
        // beyond them.
        for (uint32_t recno : {1u, 2u, 3u, 4u, 250u}) {
          for (int money : {0, 1, 2, 7}) {
            SCOPED_TRACE(::testing::Message()
                         << "area " << static_cast<int>(area) << (found ? " found" : " missing")
                         << " kind " << (kind ? static_cast<char>(*kind) : '-') << " record "
                         << recno << " money accounts " << money);
            const BookingAccount a{found, kind, recno, money};
            std::optional<Refusal> got = BookingAccountRefusal(area, a);
            // Only the first line is compared. Both asset wordings share it, so their second lines
            // need the separate test below. The grid covers 3 * 2 * 5 * 5 * 4 = 600 cases.
            EXPECT_EQ(got ? got->zeile_1 : "", Dos(Model(area, a)));
          }
        }
      }
    }
  }
}

TEST(BookingAccountRules, TheTwoWordingsOfAnAssetAccount) {
  // Record 40 is neither a tax nor the depreciation record, so the kind alone leads to the
  // refusal.
  const BookingAccount asset{true, AccountKind::asset, 40, 2};
  EXPECT_EQ(BookingAccountRefusal(BookingArea::open_items, asset)->zeile_2,
            Dos("in der Anlageverwaltung möglich!"));
  EXPECT_EQ(BookingAccountRefusal(BookingArea::business, asset)->zeile_2,
            Dos("in der Anlage-Verwaltung möglich."));
  // The depreciation account is no booking account in the asset area either.
  const BookingAccount depreciation{true, AccountKind::expense, 3, 2};
  // Record 3 has no check of its own in the asset area; its expense kind brings the general
  // refusal, hence this second line rather than the depreciation text.
  EXPECT_EQ(BookingAccountRefusal(BookingArea::assets, depreciation)->zeile_2,
            Dos("Dieses Konto ist kein Anlagenkonto !"));
}

TEST(BookingAccountRules, AProtectedMoneyAccountStaysAtOrAbove0) {
  struct Row {
    const char* what;
    bool negative_allowed;
    const char* balance;
    // Signed from the account's point of view: negative when the old booking paid out, positive
    // when it paid in, and "0" for a new booking.
    const char* old_effect;
    AccountKind kind;
    const char* gross;
    bool refused;
  } rows[] = {
      {"expense paid out to the last cent", false, "100.00", "0", AccountKind::expense, "100.00",
       false},
      {"expense a cent too much", false, "100.00", "0", AccountKind::expense, "100.01", true},
      {"transfer out", false, "100.00", "0", AccountKind::money, "150.00", true},
      {"asset purchase", false, "0", "0", AccountKind::asset, "0.01", true},
      {"income paid in", false, "-20.00", "0", AccountKind::income, "20.00", false},
      {"a credit note paid back", false, "10.00", "0", AccountKind::income, "-10.01", true},
      {"may go negative", true, "0", "0", AccountKind::expense, "999.00", false},
      // A change: the old booking paid out 80.00, the balance holds it.
      {"change of an expense, same amount", false, "20.00", "-80.00", AccountKind::expense, "80.00",
       false},
      {"change of an expense, more", false, "20.00", "-80.00", AccountKind::expense, "100.01",
       true},
      {"change of an income, less", false, "30.00", "50.00", AccountKind::income, "20.00", false},
      {"change of an income, much less", false, "30.00", "50.00", AccountKind::income, "19.99",
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Parse results are dereferenced unchecked, so each amount in the table must be a valid
    // number.
    const Money balance = *Money::Parse(r.balance), effect = *Money::Parse(r.old_effect),
                gross = *Money::Parse(r.gross);
    std::optional<Refusal> got =
        MoneyAccountRefusal(r.negative_allowed, balance, effect, r.kind, gross);
    // The reference: the balance without the old booking, then the new one.
    const Money after =
        r.kind == AccountKind::income ? balance - effect + gross : balance - effect - gross;
    // The formula and the hand-written flag are checked separately, so an error shared by rule and
    // formula still fails against the table. In the last row 30.00 - 50.00 + 19.99 = -0.01, which
    // is refused; with 20.00 the result is 0 and passes.
    EXPECT_EQ(got.has_value(), !r.negative_allowed && after.Sign() < 0);
    EXPECT_EQ(got.has_value(), r.refused);
    if (got) {
      EXPECT_EQ(got->zeile_2, Dos("kein negativer Betrag verbucht werden darf."));
    }
  }
  EXPECT_EQ(NoMoneyAccountRefusal().zeile_2, Dos("Kontenrahmen kein Geldkonto definiert haben!"));
}

}  // namespace
}  // namespace vx::rules
