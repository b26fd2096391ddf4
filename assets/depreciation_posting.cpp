/*
 * Posts the yearly depreciation of assets, takes it back, and removes assets by sale or deletion,
 * keeping chart balances, journal lines and asset records in step. An operation that touches the
 * journal first gathers what it needs, then opens a Guard that notes the records about to change,
 * changes chart and journal, writes or deletes the asset record, and clears the undo log last.
 * LinesOfAsset finds the journal lines through the number in AV, and their text tells depreciation
 * lines from the others. The asset area must stand on the record of the asset passed in; PostYear
 * walks the register itself.
 */
#include "assets/depreciation_posting.h"

#include <map>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/correction.h"
#include "data/files.h"

namespace vx::assets {
namespace {

namespace bu = data::buchen;
using expr::Value;

Status PutText(data::WorkArea& j, std::string_view field, std::string_view text) {
  return j.Put(field, Value::Char(std::string(text)));
}
Status PutMoney(data::WorkArea& j, std::string_view field, Money m) {
  return j.Put(field, Value::Number(m.Round(2), 2));
}

// One journal line of the asset management.
struct NewLine {
  Date datum;
  std::string kontonr, beleg, text, gegen;
  Money amount;
  // 0 ties the line to no asset. The two lines of a sale are written that way, because the
  // register record is deleted with the sale.
  int64_t av = 0;
};

// Fills a freshly appended blank record. The amount goes into both gross and net with zero tax, as
// these lines carry none. Nothing is flushed here; the caller does that once after its last line.
Status AppendLine(data::WorkArea& j, const NewLine& l) {
  VX_RETURN_IF_ERROR(j.AppendBlank());
  VX_RETURN_IF_ERROR(j.Put(bu::kDatum, Value::FromDate(l.datum)));
  VX_RETURN_IF_ERROR(PutText(j, bu::kKontonr, l.kontonr));
  VX_RETURN_IF_ERROR(PutText(j, bu::kBeleg, l.beleg));
  VX_RETURN_IF_ERROR(PutText(j, bu::kText, l.text));
  VX_RETURN_IF_ERROR(PutText(j, bu::kSteuersatz, " 0"));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetrag, l.amount));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragN, l.amount));
  VX_RETURN_IF_ERROR(PutMoney(j, bu::kBetragS, Money()));
  VX_RETURN_IF_ERROR(PutText(j, bu::kGegen, l.gegen));
  VX_RETURN_IF_ERROR(j.Put(bu::kOp, Value::Int(0)));
  return j.Put(bu::kAv, Value::Int(l.av));
}

// substr stops at the end of a shorter text, which then simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The text is what separates depreciation lines from purchase lines with the same AV. Changing
// either constant would leave lines already in a journal unrecognised, and their postings would no
// longer be reversed.
bool IsDepreciationLine(const AssetLine& l) {
  return StartsWith(l.text, kDepreciationText) || StartsWith(l.text, kBookValueText);
}

// The plan one journal line posted on its own account.
rules::PostingPlan PlanOfLine(const AssetLine& l) {
  // Holds only the line's own account, not the one in GEGEN. A depreciation has two lines, so
  // reversing both covers both accounts: 2499.80 on 480 and -2499.80 on 0210 are each negated
  // once.
  rules::PostingPlan p;
  p.month = l.datum.month();
  p.accounts.push_back({l.kontonr, l.betrag_n});
  return p;
}

// Reverses and deletes the depreciation lines among `lines`; the number
// reversed.
Result<int> RemoveDepreciationLines(YearFiles& f, const std::vector<AssetLine>& lines) {
  int n = 0;
  for (const AssetLine& l : lines) {
    if (!IsDepreciationLine(l)) continue;
    // The lines were read into memory beforehand, so moving and deleting in the journal does not
    // disturb this loop.
    VX_RETURN_IF_ERROR(f.store.ReverseBooking(PlanOfLine(l)));
    VX_RETURN_IF_ERROR(f.journal.Goto(l.recno));
    VX_RETURN_IF_ERROR(f.journal.Delete());
    ++n;
  }
  VX_RETURN_IF_ERROR(f.journal.Flush());
  return n;
}

// Deletes the lines among `lines` that are not depreciation lines.
Status DeleteOtherLines(data::WorkArea& journal, const std::vector<AssetLine>& lines) {
  for (const AssetLine& l : lines) {
    if (IsDepreciationLine(l)) continue;
    VX_RETURN_IF_ERROR(journal.Goto(l.recno));
    VX_RETURN_IF_ERROR(journal.Delete());
  }
  return journal.Flush();
}

// The purchase of `a` as LOESCH_ST reverses it.
booking::StoredBooking PurchaseOf(const Asset& a) {
  booking::StoredBooking b;
  // The amounts are taken as stored on the asset, not recomputed from the tax code.
  b.datum = a.datum;
  b.gross = a.betrag;
  b.tax = a.betrag_s;
  b.net = a.betrag_n;
  b.account = a.kontonr;
  b.money_account = a.gegen;
  b.code = a.steuersatz;
  return b;
}

// The undo log around one piece of work: begun with the journal's count
// and the records about to change noted, the posting store noting what it
// writes; cleared when the work is durable. Without a log it does nothing.
class Guard {
 public:
  Guard(YearFiles& f, std::string_view title) : f_(f) {
    if (f_.undo == nullptr) return;
    status_ = f_.undo->Begin(title);
    // A constructor cannot return the failure, so it is kept and comes out of the next Note, Sync
    // or Done. The store is then given no log.
    if (!status_.ok()) return;
    // Appended records have no earlier content to note; the record count is what tells them from
    // the old ones.
    f_.undo->RememberCount(f_.journal);
    f_.undo->RememberCount(f_.asset);
    f_.store.SetUndo(f_.undo);
  }
  ~Guard() {
    // Detaches the log from the store on every way out but does not clear it. After an error
    // return the log remains with the noted state; only Done removes it.
    if (f_.undo != nullptr) f_.store.SetUndo(nullptr);
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  // Notes a record before it changes and syncs the log.
  Status Note(data::WorkArea& area, uint32_t recno) {
    if (f_.undo == nullptr || !status_.ok()) return status_;
    f_.undo->Remember(area, recno);
    return f_.undo->Sync();
  }
  // Notes the records without syncing (a batch syncs once).
  void NoteLater(data::WorkArea& area, uint32_t recno) {
    if (f_.undo != nullptr && status_.ok()) f_.undo->Remember(area, recno);
  }
  Status Sync() { return f_.undo == nullptr || !status_.ok() ? status_ : f_.undo->Sync(); }
  // The work is durable: the log goes.
  Status Done() { return f_.undo == nullptr || !status_.ok() ? status_ : f_.undo->Clear(); }

 private:
  YearFiles& f_;
  Status status_;
};

// What a posting changes on the asset.
void TakePosting(Asset& a, const rules::YearDepreciation& y) {
  // With 500.00 entered for the year and nothing used before, index 1 goes from 0 to 500.00, index
  // 2 becomes 500.00 and index 3 returns to 0. Index 2 must keep the year's share, because
  // DeleteDepreciation moves exactly that amount back.
  a.sonder_ab[1] += y.special;
  a.sonder_ab[2] = y.special;
  a.sonder_ab[3] = Money();
  a.gebucht = true;
  a.summe_afa = y.amount;
  a.restwert = y.book_value;
  // AFA_SATZ (N 5,2) holds at most 99.99: the 100 % of a low-value asset or
  // of a life of one year is not noted there.
  if (y.rate < Money::FromInt(100)) a.afa_satz = y.rate;
}

Status AppendDepreciationLines(data::WorkArea& j, const Asset& a, Money amount,
                               std::string_view depreciation_account, Date working) {
  const std::string counter(data::buchen::kAssetCounter);
  // The two lines carry opposite amounts and so cancel out. The asset text is cut to 12 bytes,
  // which with the prefix and hyphen gives at most 25, as in "Abschreibung-Fräsmaschine". Both
  // texts must begin with the constants IsDepreciationLine looks for.
  VX_RETURN_IF_ERROR(AppendLine(j, {working, std::string(depreciation_account), a.beleg,
                                    std::string(kDepreciationText) + "-" + a.text.substr(0, 12),
                                    counter, amount, a.buch_nr}));
  return AppendLine(
      j, {working, a.kontonr, a.beleg, std::string(kBookValueText), counter, -amount, a.buch_nr});
}

Status DeleteRecord(data::WorkArea& asset) {
  // Deletes the current record, so the caller must have the area on the right one.
  VX_RETURN_IF_ERROR(asset.Delete());
  return asset.Flush();
}

}  // namespace

rules::PostingPlan DepreciationPlan(std::string_view depreciation_account,
                                    std::string_view asset_account, int month, Money amount) {
  rules::PostingPlan p;
  p.month = month;
  p.accounts.push_back({std::string(depreciation_account), amount});
  p.accounts.push_back({std::string(asset_account), -amount});
  return p;
}

std::optional<std::pair<std::string, std::string>> PostingRefusal(const Asset& a, Date working,
                                                                  int fiscal_year) {
  if (working.year() != fiscal_year) {
    return std::pair{
        Dos("Das Arbeitsdatum liegt nicht im Jahr " + std::to_string(fiscal_year) + "."),
        Dos("Bitte ändern Sie es zuerst mit <ALT>+<S>.")};
  }
  // The asset's own date is still allowed; only an earlier day is refused.
  if (working < a.datum) {
    return std::pair{Dos("Die Buchung des Abschreibungsbetrages ist natürlich"),
                     Dos("vor dem Anschaffungsdatum nicht möglich.")};
  }
  if (a.gebucht) {
    return std::pair{Dos("Die Abschreibung dieses Anlagegutes wurde"),
                     Dos("in diesem Kalenderjahr bereits verbucht.")};
  }
  if (a.afa_art == 0) {
    return std::pair{Dos("Bevor Sie die Abschreibung verbuchen können,"),
                     Dos("müssen Sie zuerst die Abschreibungsdaten eintragen.")};
  }
  return std::nullopt;
}

Status PostDepreciation(YearFiles& f, Asset& a, const rules::YearDepreciation& y,
                        std::string_view depreciation_account, Date working) {
  Guard guard(f, "Abschreibung " + a.text);
  // The asset record is noted and synced before the first change. The journal needs only its
  // count, since lines are appended and none are altered.
  VX_RETURN_IF_ERROR(guard.Note(f.asset, f.asset.RecNo()));
  Status posted = f.store.PostBooking(
      DepreciationPlan(depreciation_account, a.kontonr, working.month(), y.amount));
  if (!posted.ok()) {
    // Any other failure leaves the log in place, since writes may already have begun.
    if (posted.code() == Code::not_found) (void)guard.Done();  // nothing was written
    return posted;
  }
  VX_RETURN_IF_ERROR(
      AppendDepreciationLines(f.journal, a, y.amount, depreciation_account, working));
  VX_RETURN_IF_ERROR(f.journal.Flush());
  // The caller's value changes only once chart and journal are written, so a refused posting
  // leaves it as it was.
  TakePosting(a, y);
  VX_RETURN_IF_ERROR(WriteAsset(f.asset, a));
  return guard.Done();
}

Result<int> PostYear(YearFiles& f, const rules::DepreciationLaw& law, int fiscal_year,
                     std::string_view depreciation_account, Date working) {
  struct Due {
    uint32_t recno;
    Asset asset;
    rules::YearDepreciation year;
  };
  std::vector<Due> due;
  // Order 0 walks the register in record order. All due assets are computed and held in memory
  // before the first write, so a read error in the middle of the register returns with nothing
  // changed.
  VX_RETURN_IF_ERROR(f.asset.SetOrder(0));
  VX_RETURN_IF_ERROR(f.asset.GoTop());
  while (!f.asset.Eof()) {
    Result<Asset> a = ReadAsset(f.asset);
    if (!a.ok()) return a.status();
    if (!PostingRefusal(*a, working, fiscal_year) && a->nd > 0) {
      due.push_back({f.asset.RecNo(), *a, rules::JahresAfa(FiguresOf(*a, fiscal_year), law)});
    }
    VX_RETURN_IF_ERROR(f.asset.Skip());
  }
  if (due.empty()) return 0;
  rules::PostingPlan plan;
  plan.month = working.month();
  // Assets on the same account are summed: 100.00 and 250.00 on one account become a single entry
  // of -350.00, against 350.00 in the total for the depreciation account. The plan as a whole adds
  // up to zero.
  std::map<std::string, Money> by_account;
  Money total;
  for (const Due& d : due) {
    by_account[d.asset.kontonr] -= d.year.amount;
    total += d.year.amount;
  }
  plan.accounts.push_back({std::string(depreciation_account), total});
  for (const auto& [account, amount] : by_account) plan.accounts.push_back({account, amount});
  Guard guard(f, "Abschreibungen des Jahres");
  for (const Due& d : due) guard.NoteLater(f.asset, d.recno);
  // One sync covers all the notes and must come before the chart posting, the first change of the
  // batch.
  VX_RETURN_IF_ERROR(guard.Sync());
  Status posted = f.store.PostBooking(plan);
  if (!posted.ok()) {
    if (posted.code() == Code::not_found) (void)guard.Done();  // nothing was written
    return posted;
  }
  for (Due& d : due) {
    VX_RETURN_IF_ERROR(
        AppendDepreciationLines(f.journal, d.asset, d.year.amount, depreciation_account, working));
    // WriteAsset writes into the current record, and after the first pass the area stands at the
    // end of the register, so each asset is located by its noted record number.
    VX_RETURN_IF_ERROR(f.asset.Goto(d.recno));
    TakePosting(d.asset, d.year);
    VX_RETURN_IF_ERROR(WriteAsset(f.asset, d.asset, false));
  }
  // Both tables must be flushed before the log is cleared; otherwise a crash could lose written
  // records with no log left to restore the old state.
  VX_RETURN_IF_ERROR(f.journal.Flush());
  VX_RETURN_IF_ERROR(f.asset.Flush());
  VX_RETURN_IF_ERROR(guard.Done());
  return static_cast<int>(due.size());
}

// Reads the whole journal in record order and then puts the previous order back. The record
// position is not restored, so callers go to the record numbers they receive.
Result<std::vector<AssetLine>> LinesOfAsset(data::WorkArea& journal, int64_t buch_nr) {
  std::vector<AssetLine> out;
  const int order = journal.order_number();
  VX_RETURN_IF_ERROR(journal.SetOrder(0));
  VX_RETURN_IF_ERROR(journal.GoTop());
  // The field is looked up once because it is read for every journal line; the other fields are
  // fetched by name only for matches.
  const int av = journal.FieldIndex(bu::kAv);
  for (; !journal.Eof();) {
    Value v;
    VX_RETURN_IF_ERROR(journal.Get(av, v));
    if (v.number().Truncated() != buch_nr) {
      VX_RETURN_IF_ERROR(journal.Skip());
      continue;
    }
    AssetLine l;
    l.recno = journal.RecNo();
    Result<Value> d = journal.Get(bu::kDatum);
    Result<Value> n = journal.Get(bu::kBetragN);
    if (!d.ok()) return d.status();
    if (!n.ok()) return n.status();
    l.datum = d->date();
    l.betrag_n = n->number();
    l.kontonr = std::string(TrimRight(journal.Raw(bu::kKontonr)));
    l.text = std::string(TrimRight(journal.Raw(bu::kText)));
    out.push_back(std::move(l));
    VX_RETURN_IF_ERROR(journal.Skip());
  }
  VX_RETURN_IF_ERROR(journal.SetOrder(order));
  return out;
}

Result<bool> DeleteDepreciation(YearFiles& f, Asset& a) {
  if (!a.gebucht) return false;
  Result<std::vector<AssetLine>> lines = LinesOfAsset(f.journal, a.buch_nr);
  if (!lines.ok()) return lines.status();
  bool any = false;
  for (const AssetLine& l : *lines) any = any || IsDepreciationLine(l);
  // Checked before the Guard opens, so this way out leaves no log behind.
  if (!any) return false;
  Guard guard(f, "Abschreibung " + a.text + " gelöscht");
  for (const AssetLine& l : *lines) guard.NoteLater(f.journal, l.recno);
  guard.NoteLater(f.asset, f.asset.RecNo());
  VX_RETURN_IF_ERROR(guard.Sync());
  Result<int> removed = RemoveDepreciationLines(f, *lines);
  if (!removed.ok()) return removed.status();
  // Undoes TakePosting. SUMME_AFA has to be added before it is cleared: 7500.20 + 2499.80 gives
  // 10000.00 again. A special depreciation of 500.00 leaves index 1 and returns to index 3 as the
  // amount entered; it is added there, so anything already in that field is kept.
  a.restwert += a.summe_afa;
  a.summe_afa = Money();
  a.gebucht = false;
  a.sonder_ab[1] -= a.sonder_ab[2];
  a.sonder_ab[3] += a.sonder_ab[2];
  a.sonder_ab[2] = Money();
  VX_RETURN_IF_ERROR(WriteAsset(f.asset, a));
  VX_RETURN_IF_ERROR(guard.Done());
  return true;
}

Status SellAsset(YearFiles& f, const Asset& a, std::string_view anlage_kto,
                 std::string_view v_konto, Date datum, const SaleTexts& texts) {
  // Rounded once, so that the four plan entries and both journal lines use the same amount.
  const Money book = a.restwert.Round(2);
  rules::PostingPlan plan;
  plan.month = datum.month();
  // With a book value of 10000.00 the asset account receives -10000.00 and the expense account
  // 10000.00, while the clearing account receives both and ends unchanged.
  plan.accounts = {{a.kontonr, -book},
                   {std::string(v_konto), -book},
                   {std::string(anlage_kto), book},
                   {std::string(v_konto), book}};
  Result<std::vector<AssetLine>> lines = LinesOfAsset(f.journal, a.buch_nr);
  if (!lines.ok()) return lines.status();
  Guard guard(f, "Verkauf " + a.text);
  for (const AssetLine& l : *lines) guard.NoteLater(f.journal, l.recno);
  guard.NoteLater(f.asset, f.asset.RecNo());
  VX_RETURN_IF_ERROR(guard.Sync());
  VX_RETURN_IF_ERROR(f.store.PostBooking(plan));
  VX_RETURN_IF_ERROR(
      AppendLine(f.journal, {datum, a.kontonr, a.beleg, std::string(Trim(texts.correction)),
                             std::string(v_konto), -book, 0}));
  VX_RETURN_IF_ERROR(
      AppendLine(f.journal, {datum, std::string(anlage_kto), a.beleg,
                             std::string(Trim(texts.expense)), std::string(v_konto), book, 0}));
  for (const AssetLine& l : *lines) {
    VX_RETURN_IF_ERROR(f.journal.Goto(l.recno));
    // The purchase lines stay in the journal, but the asset number they point to is about to
    // disappear.
    VX_RETURN_IF_ERROR(f.journal.Put(bu::kAv, Value::Int(0)));
  }
  VX_RETURN_IF_ERROR(f.journal.Flush());
  VX_RETURN_IF_ERROR(DeleteRecord(f.asset));
  return guard.Done();
}

Status DeleteAsset(YearFiles& f, const Asset& a) {
  // Noted first because the record is needed again after the reversals below.
  const uint32_t recno = f.asset.RecNo();
  // A taken-over asset with nothing posted needs no journal or chart change, so a single deletion
  // without a log is enough.
  if (a.loeschen == 1 && !a.gebucht) return DeleteRecord(f.asset);
  Result<std::vector<AssetLine>> lines = LinesOfAsset(f.journal, a.buch_nr);
  if (!lines.ok()) return lines.status();
  Guard guard(f, "Anlage " + a.text + " gelöscht");
  for (const AssetLine& l : *lines) guard.NoteLater(f.journal, l.recno);
  guard.NoteLater(f.asset, recno);
  VX_RETURN_IF_ERROR(guard.Sync());
  if (a.gebucht) {
    Result<int> removed = RemoveDepreciationLines(f, *lines);
    if (!removed.ok()) return removed.status();
  }
  // For a taken-over asset only the depreciation is reversed. Otherwise the purchase is reversed
  // on the chart first, and then its journal lines are deleted separately.
  if (a.loeschen != 1) {
    VX_RETURN_IF_ERROR(booking::LoeschSt(f.store, f.chart, PurchaseOf(a)));
    VX_RETURN_IF_ERROR(DeleteOtherLines(f.journal, *lines));
  }
  VX_RETURN_IF_ERROR(f.asset.Goto(recno));
  VX_RETURN_IF_ERROR(DeleteRecord(f.asset));
  return guard.Done();
}

}  // namespace vx::assets
