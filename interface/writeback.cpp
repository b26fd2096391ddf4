/*
 * Carries payments, deleted payments and deleted items over into the tables of VX-Auftrag. Each
 * public method opens the tables through WithFiles, collects the records concerned with InvoicesOf
 * and writes the new amounts back by record number. The customer balance is moved last, because
 * the customer number is read from the invoices. Two properties of the item steer the cases:
 * whether it has a collective reference (surec_nr), and whether its status is "SR", "BV" or
 * another.
 */
#include "interface/writeback.h"

#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "data/session.h"
#include "rules/open_item.h"

namespace vx::interface {
namespace {

using booking::OpenItem;
using expr::Value;

// A table, its index file and the key expression of that index. SeekText needs the index on the
// field it searches, so the three belong together.
struct VxFile {
  const char* file;
  const char* index;
  const char* key;
};
constexpr VxFile kSchrift{"SCHRIFT.DBF", "SCHAUNR.NTX", "aufnr"};
constexpr VxFile kSchnr{"SCHNR.DBF", "SC1RECNR.NTX", "recnr"};
constexpr VxFile kKunden{"KUNDEN1.DBF", "KU1KUNR.NTX", "kundnr"};

// VX-Auftrag's files of one write-back, open in a session of their own.
class VxFiles {
 public:
  VxFiles(data::FileSystem& fs, std::string dir) : session_(fs), dir_(std::move(dir)) {}

  // The work area returned belongs to the session and must not be used after Close. Each call
  // takes a free area, so SCHNR and SCHRIFT stay open while KUNDEN1 is opened.
  Result<data::WorkArea*> Open(const VxFile& f) {
    if (IsBlank(dir_) || !session_.fs().IsDirectory(dir_)) {
      return Status::NotFound(Dos("Verzeichnis von VX-Auftrag nicht gefunden: ") + dir_);
    }
    Result<std::string> path = data::FindNoCase(session_.fs(), data::JoinPath(dir_, f.file));
    if (!path.ok()) return Status::NotFound(Dos("Datei ") + f.file + Dos(" von VX-Auftrag fehlt"));
    data::UseOptions use;
    // Without this the writes below could reach the index files of VX-Auftrag, which must stay
    // byte for byte as they are.
    use.keep_foreign_indexes = true;
    // A missing index file is not refused here: the plain path is passed on together with the key
    // expression. Only a missing table ends the call.
    Result<std::string> index = data::FindNoCase(session_.fs(), data::JoinPath(dir_, f.index));
    use.indexes.push_back({index.ok() ? *index : data::JoinPath(dir_, f.index), f.key});
    session_.Select(session_.FreeArea());
    return session_.Use(*path, use);
  }
  Status Close() { return session_.CloseAll(); }

 private:
  data::Session session_;
  std::string dir_;
};

// True only when the area now stands on a record with this key. A field that is not in the table
// is reported as damage, not as "not found".
Result<bool> SeekText(data::WorkArea& a, std::string_view field, std::string_view key) {
  const int i = a.FieldIndex(field);
  if (i < 0) return Status::Corrupt(Dos("Feld ") + std::string(field) + " fehlt");
  // The key is padded to the width of the field: "A-1" in the ten characters of AUFNR is sought
  // with seven blanks behind it.
  VX_RETURN_IF_ERROR(a.Seek(Value::Char(PadRight(Trim(key), a.field(i).length))));
  return a.Found() && !a.Eof();
}

Result<Money> MoneyOf(data::WorkArea& a, std::string_view field) {
  Result<Value> v = a.Get(field);
  if (!v.ok()) return v.status();
  return v->number();
}

Status PutMoney(data::WorkArea& a, std::string_view field, Money m) {
  return a.Put(field, Value::Number(m.Round(2), 2));
}

// The invoice the SCHRIFT area stands on.
Result<rules::Invoice> InvoiceOf(data::WorkArea& s) {
  Result<Money> end = MoneyOf(s, "ENDPREIS");
  Result<Money> bez = MoneyOf(s, "BEZSUMME");
  if (!end.ok()) return end.status();
  if (!bez.ok()) return bez.status();
  // Only AUFSTAT decides whether the invoice is settled; the OK field is written by this program
  // but not read here.
  return rules::Invoice{*end, *bez, Trim(s.Raw("AUFSTAT")) == "OK"};
}

// Settled: the amount paid, the dates, AUFSTAT "OK", OK "1".
Status Settle(data::WorkArea& s, Money bezsumme, Date datum) {
  for (const char* f : {"OKDAT", "BEZDAT", "KONDAT"}) {
    VX_RETURN_IF_ERROR(s.Put(f, Value::Char(datum.Dtoc())));
  }
  VX_RETURN_IF_ERROR(PutMoney(s, "BEZSUMME", bezsumme));
  VX_RETURN_IF_ERROR(s.Put("AUFSTAT", Value::Char("OK")));
  return s.Put("OK", Value::Char("1"));
}

// An invoice as the rules left it: settled or open again.
Status Store(data::WorkArea& s, const rules::Invoice& before, const rules::Invoice& after,
             Date datum) {
  // Only the step from open to settled writes the dates. An invoice settled before and after keeps
  // its dates and gets just its amount rewritten.
  if (after.settled && !before.settled) return Settle(s, after.bezsumme, datum);
  VX_RETURN_IF_ERROR(PutMoney(s, "BEZSUMME", after.bezsumme));
  if (before.settled && !after.settled) {
    VX_RETURN_IF_ERROR(s.Put("OKDAT", Value::Char("        ")));
    VX_RETURN_IF_ERROR(s.Put("AUFSTAT", Value::Char("RE")));
    VX_RETURN_IF_ERROR(s.Put("OK", Value::Char(" ")));
  }
  return Status::Ok();
}

// The order numbers of the collective reference, in SCHNR order.
Result<std::vector<std::string>> OrdersOf(VxFiles& files, std::string_view reference) {
  Result<data::WorkArea*> schnr = files.Open(kSchnr);
  if (!schnr.ok()) return schnr.status();
  data::WorkArea& n = **schnr;
  std::vector<std::string> orders;
  Result<bool> found = SeekText(n, "RECNR", reference);
  if (!found.ok()) return found.status();
  // The index puts equal references next to each other, so the walk ends at the first other one.
  // An unknown reference gives an empty list, not an error.
  while (*found && !n.Eof() && Trim(n.Raw("RECNR")) == Trim(reference)) {
    orders.push_back(std::string(Trim(n.Raw("AUFNR"))));
    VX_RETURN_IF_ERROR(n.Skip(1));
  }
  return orders;
}

// KUSALDO (and KUMSATZ) of customer `kundnr` moved.
Status MoveCustomer(VxFiles& files, const std::string& kundnr, Money saldo, Money umsatz) {
  // The number is empty when no invoice was found; then there is no balance to move. A customer
  // missing from KUNDEN1 is passed over in the same way further down.
  if (kundnr.empty()) return Status::Ok();
  Result<data::WorkArea*> kunden = files.Open(kKunden);
  if (!kunden.ok()) return kunden.status();
  data::WorkArea& k = **kunden;
  Result<bool> found = SeekText(k, "KUNDNR", kundnr);
  if (!found.ok()) return found.status();
  if (!*found) return Status::Ok();
  // Both amounts are read before either is written, so an unreadable KUMSATZ is reported while
  // KUSALDO is still unchanged.
  Result<Money> s = MoneyOf(k, "KUSALDO");
  Result<Money> u = MoneyOf(k, "KUMSATZ");
  if (!s.ok()) return s.status();
  if (!u.ok()) return u.status();
  VX_RETURN_IF_ERROR(PutMoney(k, "KUSALDO", *s + saldo));
  if (!umsatz.IsZero()) VX_RETURN_IF_ERROR(PutMoney(k, "KUMSATZ", *u + umsatz));
  return k.Flush();
}

// The invoices of the item (its collective reference, or its own order),
// with the area positioned by the callback on each in turn.
struct Invoices {
  // Belongs to the session in VxFiles. Entry i of `recnos` and entry i of `values` describe the
  // same invoice, so both must be shortened together.
  data::WorkArea* schrift = nullptr;
  std::vector<uint32_t> recnos;
  std::vector<rules::Invoice> values;
  std::string kundnr;  // the customer of the invoices visited (the last found)
};

Result<Invoices> InvoicesOf(VxFiles& files, const OpenItem& item, bool collective) {
  Invoices inv;
  std::vector<std::string> orders;
  if (collective) {
    Result<std::vector<std::string>> o = OrdersOf(files, item.surec_nr);
    if (!o.ok()) return o.status();
    orders = std::move(*o);
  } else {
    orders.push_back(item.aufnr);
  }
  Result<data::WorkArea*> schrift = files.Open(kSchrift);
  if (!schrift.ok()) return schrift.status();
  inv.schrift = *schrift;
  for (const std::string& aufnr : orders) {
    Result<bool> found = SeekText(**schrift, "AUFNR", aufnr);
    if (!found.ok()) return found.status();
    // An order without a document is left out, so the result can be shorter than the reference or
    // empty. Callers must check before they touch the first entry.
    if (!*found) continue;
    Result<rules::Invoice> v = InvoiceOf(**schrift);
    if (!v.ok()) return v.status();
    inv.recnos.push_back((*schrift)->RecNo());
    inv.values.push_back(*v);
    inv.kundnr = std::string(Trim((*schrift)->Raw("KUNDNR")));
  }
  return inv;
}

// `after` needs an entry for each of inv.recnos, in the same order. inv.values still has to hold
// the state before the change, since Store compares the two.
Status StoreAll(Invoices& inv, const std::vector<rules::Invoice>& after, Date datum) {
  for (size_t i = 0; i < inv.recnos.size(); ++i) {
    VX_RETURN_IF_ERROR(inv.schrift->Goto(inv.recnos[i]));
    VX_RETURN_IF_ERROR(Store(*inv.schrift, inv.values[i], after[i], datum));
  }
  return inv.schrift->Flush();
}

// The files are closed even when `work` fails. Its error is then returned, and an error from
// closing counts only if the work succeeded.
Status WithFiles(data::FileSystem& fs, const std::string& dir,
                 const std::function<Status(VxFiles&)>& work) {
  VxFiles files(fs, dir);
  Status s = work(files);
  Status closed = files.Close();
  return s.ok() ? closed : s;
}

}  // namespace

Status VxAuftragPeer::Paid(const OpenItem& item, Money paid, Money remainder, Date datum) {
  const bool collective = !item.surec_nr.empty();
  const bool sr = item.stat == "SR", bv = item.stat == "BV";
  const bool settled = remainder.Round(2).IsZero();
  // A part payment of a single item is not written at all, nor is one of a cash sale; the files
  // are not even opened.
  if (!settled && (bv || !collective)) return Status::Ok();
  return WithFiles(fs_, directory_(), [&](VxFiles& files) -> Status {
    Result<Invoices> inv = InvoicesOf(files, item, collective);
    if (!inv.ok()) return inv.status();
    std::vector<rules::Invoice> after = inv->values;
    Money to_customer = paid;
    if (settled) {
      for (rules::Invoice& v : after) {
        // In a collective invoice each document is paid with its own total; otherwise each one
        // receives the amount of the item.
        v.bezsumme = sr ? v.endpreis : item.betrag;
        v.settled = true;
      }
      // Earlier part payments of a single item never reached the customer, so the last one moves
      // the full amount. For 119.00 paid as 50.00 and 69.00, the first call writes nothing and the
      // second adds 119.00.
      if (!collective) to_customer = item.betrag;
      // The payment counts once for each invoice found: 20.00 on three invoices moves the balance
      // by 60.00. For "SR" it counts once, as the part payments before it were already added.
      if (collective && !sr) to_customer = paid * Money::FromInt(int64_t(after.size()));
      // Marks the old state as open so that Store goes through Settle and writes status and dates
      // even for invoices that part payments had already settled.
      for (size_t i = 0; i < after.size(); ++i) inv->values[i].settled = false;
    } else if (sr) {
      rules::DistributePayment(after, paid);
    } else if (!after.empty()) {
      // Only the first invoice takes the part payment. All three vectors are cut to one entry, or
      // StoreAll would go on to the other records.
      after.resize(1);
      inv->recnos.resize(1);
      inv->values.resize(1);
      after[0].bezsumme += paid;
    }
    VX_RETURN_IF_ERROR(StoreAll(*inv, after, datum));
    if (bv) return Status::Ok();
    return MoveCustomer(files, inv->kundnr, to_customer, Money());
  });
}

Status VxAuftragPeer::PaymentDeleted(const OpenItem& item, Money paid) {
  // Paid wrote nothing for a part payment without a collective reference, so there is nothing to
  // take back.
  if (item.surec_nr.empty()) return Status::Ok();
  return WithFiles(fs_, directory_(), [&](VxFiles& files) -> Status {
    Result<Invoices> inv = InvoicesOf(files, item, true);
    if (!inv.ok()) return inv.status();
    std::vector<rules::Invoice> after = inv->values;
    if (item.stat == "SR") {
      rules::TakeBackPayment(after, paid);
    } else if (!after.empty()) {
      // Paid put such a part payment on the first invoice only, so it is taken from that one
      // alone.
      after.resize(1);
      inv->recnos.resize(1);
      inv->values.resize(1);
      rules::TakeBackPayment(after, paid);
    }
    VX_RETURN_IF_ERROR(StoreAll(*inv, after, Date()));
    return MoveCustomer(files, inv->kundnr, -paid, Money());
  });
}

Status VxAuftragPeer::ItemDeleted(const OpenItem& item) {
  const bool collective = !item.surec_nr.empty();
  const Money open = item.teilsumme;
  return WithFiles(fs_, directory_(), [&](VxFiles& files) -> Status {
    Result<Invoices> inv = InvoicesOf(files, item, collective);
    if (!inv.ok()) return inv.status();
    // What has been paid is the amount less what is still open: 100.00 with 60.00 open gives
    // 40.00.
    Money paid_so_far = item.betrag - item.teilsumme;
    const bool nothing_paid = paid_so_far.Round(2).IsZero();
    for (size_t i = 0; i < inv->recnos.size(); ++i) {
      data::WorkArea& s = *inv->schrift;
      VX_RETURN_IF_ERROR(s.Goto(inv->recnos[i]));
      const rules::Invoice& v = inv->values[i];
      Money total = paid_so_far;
      // Shares out the paid amount in order. With 50.00 paid on invoices of 30.00 and 40.00 that
      // both have a payment, the first gets 30.00 and the second the remaining 20.00; an invoice
      // without a payment gets zero.
      if (collective && (nothing_paid || v.bezsumme.IsZero())) {
        total = Money();
      } else if (collective && v.endpreis < paid_so_far) {
        total = v.endpreis;
        paid_so_far -= v.endpreis;
      }
      // The document total is lowered to the amount paid. Settle then writes the same figure to
      // BEZSUMME, so the closed document shows nothing open.
      VX_RETURN_IF_ERROR(PutMoney(s, "ENDPREIS", total));
      VX_RETURN_IF_ERROR(Settle(s, total, item.datum));
    }
    if (inv->schrift != nullptr) VX_RETURN_IF_ERROR(inv->schrift->Flush());
    if (!collective || item.stat == "BV") return Status::Ok();
    // KUSALDO rises by the open amount, as it would for a payment, and KUMSATZ falls by it.
    return MoveCustomer(files, inv->kundnr, open, -open);
  });
}

}  // namespace vx::interface
