// The payments of items taken over from VX-Auftrag written back into
// VX-Auftrag's own files in its directory: the documents SCHRIFT.DBF
// (AUFNR, KUNDNR, ENDPREIS document total, BEZSUMME amount paid, OKDAT,
// BEZDAT, KONDAT dates as dd.mm.yy, AUFSTAT "OK" paid / "RE" invoiced, OK
// "1" settled), the orders of a collective reference SCHNR.DBF (RECNR,
// AUFNR) and the customers KUNDEN1.DBF (KUNDNR, KUSALDO, KUMSATZ).
//
// The files are opened by their fixed names in the configured directory
// only; VX-Auftrag's index files are left as they are (this program keeps
// its own copies of them in memory). A missing or damaged file is reported
// as a status and changes nothing in the other files.
#pragma once

#include <functional>
#include <string>

#include "booking/open_items.h"
#include "data/fs.h"

namespace vx::interface {

class VxAuftragPeer : public booking::OpenItemPeer {
 public:
  // `directory` gives VX-Auftrag's directory at the time of each call.
  VxAuftragPeer(data::FileSystem& fs, std::function<std::string()> directory)
      : fs_(fs), directory_(std::move(directory)) {}

  // Settled (remainder 0): the invoice (or each invoice of the collective
  // reference) settled, the customer balance raised. A part payment of a
  // collective reference: the first invoice (a collective invoice "SR":
  // its invoices in order) receives it, and the customer balance. A part
  // payment without collective reference and anything of a cash sale
  // ("BV") leave the balance alone.
  Status Paid(const booking::OpenItem& item, Money paid, Money remainder, Date datum) override;
  // The mirror of a part payment of a collective reference.
  Status PaymentDeleted(const booking::OpenItem& item, Money paid) override;
  // The invoices closed with what was paid so far; for a collective
  // reference the customer's balance and turnover lose the open amount.
  Status ItemDeleted(const booking::OpenItem& item) override;

 private:
  data::FileSystem& fs_;
  std::function<std::string()> directory_;
};

}  // namespace vx::interface
