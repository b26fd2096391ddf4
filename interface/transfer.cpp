/*
 * Takes orders from the transfer table into the open items and removes them from the transfer
 * table. VxCopy first reads the chosen orders and what the open items already hold, then handles
 * one order at a time: find the tax code, check the year, write the open item, save the last
 * number, delete the transfer record. Each of these writes is flushed before the next, so a run
 * that broke off can be repeated: an order already written is recognised by order number and
 * status and is not written twice. CreateTransferFile provides the table and its index.
 */
#include "interface/transfer.h"

#include <map>
#include <utility>

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/order.h"
#include "data/table.h"
#include "rules/open_item.h"

namespace vx::interface {
namespace {

namespace vx = data::vxauf;
namespace op = data::offpost;
namespace stx = data::steuer;
namespace pa = data::param01;
using expr::Value;

std::string Text(data::WorkArea& a, std::string_view f) { return std::string(Trim(a.Raw(f))); }

Result<Money> MoneyOf(data::WorkArea& a, std::string_view field) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  return v->number();
}

// The number behind the "\" of a transferred document number, 0 if none.
int64_t NumberOf(std::string_view beleg) {
  const size_t slash = beleg.find('\\');
  if (slash == std::string_view::npos) return 0;
  return Money::Parse(Trim(beleg.substr(slash + 1))).value_or(Money()).Truncated();
}

// The items already in the open items, by order number and status, with
// their document numbers; and the highest item number.
struct Present {
  // The status belongs to the key because one order number can occur with different statuses, each
  // being an item of its own.
  std::map<std::pair<std::string, std::string>, int64_t> numbers;
  int64_t last_satznummer = 0;
};

Result<Present> PresentItems(data::WorkArea& offpost) {
  Present p;
  VX_RETURN_IF_ERROR(offpost.GoTop());
  while (!offpost.Eof()) {
    Result<Money> n = MoneyOf(offpost, op::kSatznummer);
    if (!n.ok()) return n.status();
    // Items without an order number count here as well, since new item numbers must lie above all
    // existing ones.
    p.last_satznummer = std::max(p.last_satznummer, n->Truncated());
    const std::string aufnr = Text(offpost, op::kAufnr);
    if (!aufnr.empty()) {
      p.numbers[{aufnr, Text(offpost, op::kStat)}] = NumberOf(offpost.Raw(op::kBeleg));
    }
    VX_RETURN_IF_ERROR(offpost.Skip(1));
  }
  return p;
}

// The first code (in code order) whose current rate is `rate`.
Result<std::optional<std::string>> CodeOf(data::WorkArea& steuer, Money rate) {
  VX_RETURN_IF_ERROR(steuer.GoTop());
  while (!steuer.Eof()) {
    Result<Money> a = MoneyOf(steuer, stx::kASatz);
    if (!a.ok()) return a.status();
    // Both sides are rounded to two places, so 7.001 and 7.00 count as the same rate.
    if (a->Round(2) == rate.Round(2)) {
      // Codes are right-aligned to two characters: "1" becomes " 1".
      return std::optional<std::string>(PadLeft(Trim(steuer.Raw(stx::kMatch)), 2));
    }
    VX_RETURN_IF_ERROR(steuer.Skip(1));
  }
  // A successful result holding nothing means that no code has this rate; a read error comes back
  // as a status instead.
  return std::optional<std::string>();
}

Status PutText(data::WorkArea& a, std::string_view f, std::string_view v) {
  return a.Put(f, Value::Char(v));
}

Status WriteOpenItem(data::WorkArea& offpost, const TransferItem& item, const CopyRequest& req,
                     const std::string& code, int64_t number, int64_t satznummer) {
  VX_RETURN_IF_ERROR(offpost.AppendBlank());
  VX_RETURN_IF_ERROR(PutText(offpost, op::kAr, "E"));
  VX_RETURN_IF_ERROR(PutText(offpost, op::kKontonr, req.erloese));
  VX_RETURN_IF_ERROR(offpost.Put(op::kDatum, Value::FromDate(item.aufdatum)));
  VX_RETURN_IF_ERROR(
      PutText(offpost, op::kBeleg, rules::TransferDocumentNumber(item.status, number)));
  VX_RETURN_IF_ERROR(PutText(offpost, op::kText, rules::TransferText(item.status, item.recnr)));
  VX_RETURN_IF_ERROR(offpost.Put(op::kBetrag, Value::Number(item.preis, 2)));
  VX_RETURN_IF_ERROR(offpost.Put(op::kTeilsumme, Value::Number(item.preis, 2)));
  VX_RETURN_IF_ERROR(PutText(offpost, op::kSteuersatz, code));
  VX_RETURN_IF_ERROR(offpost.Put(op::kASatz, Value::Number(item.satz, 2)));
  VX_RETURN_IF_ERROR(offpost.Put(op::kSatznummer, Value::Int(satznummer)));
  VX_RETURN_IF_ERROR(PutText(offpost, op::kAufnr, item.aufnr));
  VX_RETURN_IF_ERROR(PutText(offpost, op::kStat, item.status));
  VX_RETURN_IF_ERROR(PutText(offpost, op::kSurecNr, item.su_rec));
  // Flushed here so that the item is stored before the caller deletes the transfer record.
  return offpost.Flush();
}

Status SaveLastNumber(data::WorkArea& param01, int64_t vx_nr) {
  // The last number given is kept in record 1 of this table.
  VX_RETURN_IF_ERROR(param01.Goto(1));
  VX_RETURN_IF_ERROR(param01.Put(pa::kLfdaufnr, Value::Int(vx_nr)));
  return param01.Flush();
}

Status LeaveTransferFile(data::WorkArea& vxauf, uint32_t recno) {
  VX_RETURN_IF_ERROR(vxauf.Goto(recno));
  VX_RETURN_IF_ERROR(vxauf.Delete());
  return vxauf.Flush();
}

// The chosen items in order-number order.
Result<std::vector<TransferItem>> Chosen(data::WorkArea& vxauf, bool all) {
  // The orders are copied out before anything is changed, because VxCopy later moves through the
  // same table, unmarks records and deletes them.
  std::vector<TransferItem> items;
  // With the order-number index active, the new document numbers rise with the order numbers.
  VX_RETURN_IF_ERROR(vxauf.SetOrder(1));
  VX_RETURN_IF_ERROR(vxauf.GoTop());
  while (!vxauf.Eof()) {
    Result<TransferItem> item = ReadTransferItem(vxauf);
    if (!item.ok()) return item.status();
    if (all || item->marked) items.push_back(std::move(*item));
    VX_RETURN_IF_ERROR(vxauf.Skip(1));
  }
  return items;
}

}  // namespace

Result<TransferItem> ReadTransferItem(data::WorkArea& a) {
  TransferItem t;
  t.recno = a.RecNo();
  // The length is tested first, as an empty field has no first character.
  t.marked = !a.Raw(vx::kMarkiert).empty() && a.Raw(vx::kMarkiert)[0] == kMark;
  t.aufnr = Text(a, vx::kAufnr);
  t.recnr = Text(a, vx::kRecnr);
  t.kundnr = Text(a, vx::kKundnr);
  t.su_rec = Text(a, vx::kSuRec);
  t.kuname = Text(a, vx::kKuname);
  Result<Value> d = a.Get(vx::kAufdatum);
  if (!d.ok()) return d.status();
  t.aufdatum = d->date();
  Result<Money> preis = MoneyOf(a, vx::kPreis);
  Result<Money> satz = MoneyOf(a, vx::kSatz);
  if (!preis.ok()) return preis.status();
  if (!satz.ok()) return satz.status();
  t.preis = *preis;
  t.satz = *satz;
  t.status = Text(a, vx::kStatus);
  // Without a status the sign of the price decides: -12.50 becomes "ST", while 12.50 and also 0
  // become "RE".
  if (t.status.empty()) t.status = t.preis.Sign() < 0 ? "ST" : "RE";
  return t;
}

Status CreateTransferFile(data::Session& session, const data::Dirs& dirs) {
  Result<std::string> path = dirs.NewFileInProgramDir(vx::kFile);
  if (!path.ok()) return path.status();
  Result<std::string> index = dirs.NewFileInProgramDir(vx::kByAufnr.file);
  if (!index.ok()) return index.status();
  std::unique_ptr<data::Table> table;
  // An existing table keeps its records; the index is created anew from it either way.
  if (dirs.fs().Exists(*path)) {
    auto opened = data::Table::Open(dirs.fs(), *path);
    if (!opened.ok()) return opened.status();
    table = std::move(*opened);
  } else {
    auto made =
        data::Table::Create(dirs.fs(), *path, data::FieldDefsOf(data::Spec(data::TableId::vxauf)));
    if (!made.ok()) return made.status();
    table = std::move(*made);
  }
  auto order = data::Order::Create(*table, *index, vx::kByAufnr.key);
  if (!order.ok()) return order.status();
  VX_RETURN_IF_ERROR((*order)->Sync());
  // The index works on the table, so it is let go before the table is closed.
  order->reset();
  (void)session;
  return table->Close();
}

bool VxAuftragPresent(data::FileSystem& fs, const std::string& directory) {
  // Trailing blanks are cut off, and a directory that is blank throughout counts as not present.
  const std::string dir(TrimRight(directory));
  if (dir.empty() || !fs.IsDirectory(dir)) return false;
  return data::FindNoCase(fs, data::JoinPath(dir, "para01.dbf")).ok();
}

Result<CopyResult> VxCopy(TransferFiles& f, const CopyRequest& req) {
  CopyResult r;
  r.vx_nr = req.vx_nr;
  Result<std::vector<TransferItem>> items = Chosen(f.vxauf, req.all);
  if (!items.ok()) return items.status();
  Result<Present> present = PresentItems(f.offpost);
  if (!present.ok()) return present.status();
  int64_t satznummer = present->last_satznummer;
  for (const TransferItem& item : *items) {
    Result<std::optional<std::string>> code = CodeOf(f.steuer, item.satz);
    if (!code.ok()) return code.status();
    // An unknown rate ends the run, even for an order of another year, since the rate is checked
    // first. It is no error status: the rate is reported in the result, and orders taken before it
    // remain taken.
    if (!*code) {
      r.unknown_rate = item.satz;
      break;
    }
    // Orders without a date or from another year lose their mark and stay in the transfer table.
    if (item.aufdatum.empty() || item.aufdatum.year() != req.working_year) {
      VX_RETURN_IF_ERROR(f.vxauf.Goto(item.recno));
      VX_RETURN_IF_ERROR(PutText(f.vxauf, vx::kMarkiert, " "));
      VX_RETURN_IF_ERROR(f.vxauf.Flush());
      ++r.other_year;
      continue;
    }
    auto done = present->numbers.find({item.aufnr, item.status});
    if (done != present->numbers.end()) {
      // Already written by an earlier run, so only its number counts: with 10 as the last number
      // and 12 found here, the next new order gets 13.
      r.vx_nr = std::max(r.vx_nr, done->second);
    } else {
      ++r.vx_nr;
      VX_RETURN_IF_ERROR(WriteOpenItem(f.offpost, item, req, **code, r.vx_nr, ++satznummer));
      ++r.taken;
    }
    // The order of steps matters. Deleting the transfer record first would lose the order if
    // writing the item then failed.
    VX_RETURN_IF_ERROR(SaveLastNumber(f.param01, r.vx_nr));
    VX_RETURN_IF_ERROR(LeaveTransferFile(f.vxauf, item.recno));
  }
  // Also reached when nothing was chosen or the loop was left early; with nothing taken, the
  // number from the request is stored.
  VX_RETURN_IF_ERROR(SaveLastNumber(f.param01, r.vx_nr));
  return r;
}

}  // namespace vx::interface
