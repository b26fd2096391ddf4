// The take-over of the items VX-Auftrag hands over in VXAUF.DBF (program
// directory) into the open items OFFPOST.DBF of the year (VXCOPY), and the
// creation of the transfer file when the interface is switched on.
//
// Each item is taken over on its own: its open item is written and made
// durable, then the last document number used (LFDAUFNR of PARAM01.DBF),
// then the item leaves VXAUF.DBF. An item found in the open items already
// (a take-over interrupted after its open item was written) only leaves
// VXAUF.DBF, so an interruption at any point neither loses an item nor
// takes one over twice, and no document number is given twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"

namespace vx::interface {

// The mark of a chosen item (MARKIERT).
inline constexpr char kMark = '\x10';

// One waiting item of VXAUF.DBF.
struct TransferItem {
  uint32_t recno = 0;
  bool marked = false;
  std::string aufnr, recnr, kundnr, status, su_rec, kuname;
  Date aufdatum;
  Money preis, satz;
};

// The current record of VXAUF. STATUS left empty by VX-Auftrag reads as
// "ST" for a negative amount, else "RE".
Result<TransferItem> ReadTransferItem(data::WorkArea& vxauf);

// Creates VXAUF.DBF in the program directory with its structure, unless it
// exists, and builds AUF_NR.NTX.
Status CreateTransferFile(data::Session& session, const data::Dirs& dirs);

// Whether VX-Auftrag lives in `directory`: its parameter file para01.dbf
// is there (any case). The directory is taken as given, nothing is run.
bool VxAuftragPresent(data::FileSystem& fs, const std::string& directory);

// What VXCOPY is given.
struct CopyRequest {
  bool all = false;      // every item (true) or the marked ones
  std::string erloese;   // income account of the open items
  int64_t vx_nr = 0;     // the last document number used
  int working_year = 0;  // the year of the working date
};

struct CopyResult {
  int taken = 0;                      // items written into the open items
  int other_year = 0;                 // items of another year, left unmarked
  std::optional<Money> unknown_rate;  // the rate that stopped the take-over
  int64_t vx_nr = 0;                  // the last document number used now
};

// The open files VXCOPY works on: VXAUF (index AUF_NR), OFFPOST of the year
// (its four indexes), STEUER (code order) and PARAM01.
struct TransferFiles {
  data::WorkArea& vxauf;
  data::WorkArea& offpost;
  data::WorkArea& steuer;
  data::WorkArea& param01;
};

// VXCOPY: takes the marked (or all) items over in order-number order: the
// tax code is the first code whose current rate equals the item's rate
// (none: the take-over stops there, the rest stays); an item of another
// year is unmarked and stays; the others become open items with the next
// document numbers. Errors: the tables' errors (what was taken over until
// then is complete).
Result<CopyResult> VxCopy(TransferFiles& files, const CopyRequest& request);

}  // namespace vx::interface
