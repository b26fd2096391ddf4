// The open items of a year (OFFPOST.DBF) without screen: reading an item,
// the payment entered against it (its part-payment record, the item's new
// remainder, the journal lines of the paid part and their posting), the
// deletion of a payment (the exact mirror: the journal lines and their
// posting reversed, the amount given back to the item), the deletion of an
// item with its payments, the change of text and document number, and the
// open totals.
//
// An item and its part-payment records share SATZNUMMER; a part-payment
// record has VERBOT "*", KONTONR "Teilz." and its payment number in OFFEN,
// which the payment's journal lines carry in OP.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "booking/posting_store.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"
#include "rules/open_item.h"
#include "rules/tax_rate.h"

namespace vx::booking {

// Order numbers of OFFPOST.DBF (opening order).
inline constexpr int kOpenByAccount = 1;  // OFFEN.NTX
inline constexpr int kOpenByDate = 2;     // OP_DAT.NTX
inline constexpr int kOpenByNumber = 3;   // SATZ_NR.NTX
inline constexpr int kOpenByPayment = 4;  // OP_OFF.NTX

// An open item as stored.
struct OpenItem {
  uint32_t recno = 0;
  int64_t satznummer = 0;
  std::string kontonr, beleg, text, steuersatz, gegen;
  Date datum;
  Money betrag, teilsumme, a_satz;
  char ar = ' ';
  bool teil = false;  // TEIL "*"
  // Set for items taken over from VX-Auftrag.
  std::string aufnr, stat, surec_nr;
  bool FromVxAuftrag() const;
};

// A part-payment record as stored.
struct PartPayment {
  uint32_t recno = 0;
  int64_t satznummer = 0;
  int64_t offen = 0;  // the payment number
  Date datum;
  Money betrag;
  std::string gegen;
};

// Whether the current record is a part payment (VERBOT "*").
bool IsPartPayment(data::WorkArea& offpost);
Result<OpenItem> ReadItem(data::WorkArea& offpost);
Result<PartPayment> ReadPartPayment(data::WorkArea& offpost);
// The item numbered `satznummer` (the record that is no part payment).
// not_found when there is none. The area is on it afterwards.
Result<OpenItem> FindItem(data::WorkArea& offpost, int64_t satznummer);

// Who else hears of a payment: VX-Auftrag for the items taken over from it.
class OpenItemPeer {
 public:
  virtual ~OpenItemPeer() = default;
  // A payment of `paid` on `item` (its fields as before), leaving
  // `remainder` open; `datum` is the payment date.
  virtual Status Paid(const OpenItem& item, Money paid, Money remainder, Date datum) = 0;
  // A payment of `paid` on `item` was deleted.
  virtual Status PaymentDeleted(const OpenItem& item, Money paid) = 0;
  // `item` is deleted with `open` still open.
  virtual Status ItemDeleted(const OpenItem& item) = 0;
};

// The files the open items post into.
struct OpenItemBooks {
  data::Session& session;
  const data::Dirs& dirs;
  data::WorkArea& offpost;  // OFFPOST with its four indexes
  data::WorkArea& chart;    // RAHMEN
  StatisticsFile statistics;
  bool shared = false;
  std::string vst_label = "Vorsteuer";     // B_VST
  std::string ust_label = "Umsatzsteuer";  // B_UST
};

// What became of an entered payment.
struct PaymentResult {
  rules::PaymentOutcome outcome;
  int64_t op_nr = 0;  // the payment number taken
  OpenItem item;      // the item before the payment
  Money paid;
  Date datum;
  std::string gegen;
  rules::VatSplit split;  // what was booked (settled / part only)
};

// Books the payment whose record `payment_recno` the payment mask filled
// (DATUM, TEILSUMME the amount paid, GEGEN, SATZNUMMER the item's). The
// next payment number is taken from `jlop_nr` (raised also when the
// payment is refused). A refused payment (too high, part payment of a cash
// sale) removes the record and leaves the item as it was. Otherwise the
// record becomes the part-payment record, the item gets its remainder (and
// goes with all its payment records when settled), the paid part with its
// tax is appended to the journal with OP = the payment number and posted.
// Errors: not_found when the item is missing (nothing changes), invalid
// for a payment of 0, the tables' errors.
Result<PaymentResult> BookPayment(OpenItemBooks& books, uint32_t payment_recno, int64_t& jlop_nr);

// Deletes the part payment `payment_recno`: its journal lines (found by
// their OP) are reversed and deleted, the record deleted and its amount
// given back to the item's remainder (TEIL cleared when nothing is paid
// any more). Returns the payment as it was. not_found when the record is
// no part payment.
Result<PartPayment> DeletePayment(OpenItemBooks& books, uint32_t payment_recno);

// Deletes item `satznummer` and all its part-payment records; the journal
// lines of its payments stay.
Status DeleteItem(data::WorkArea& offpost, int64_t satznummer);

// The new document number and text of the item `recno`. Invalid when one
// of them is blank or the item has payments.
Status ChangeItem(data::WorkArea& offpost, uint32_t recno, std::string_view beleg,
                  std::string_view text);

// Writes the last payment number into OPOS of the numbering record
// `nummer` and makes it durable.
Status SavePaymentNumber(data::WorkArea& nummer, int64_t jlop_nr);

// The open totals of the file (the area keeps its position).
Result<rules::OpenTotals> OpenTotalsOf(data::WorkArea& offpost);

}  // namespace vx::booking
