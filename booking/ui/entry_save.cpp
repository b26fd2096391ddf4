/*
 * Completes a confirmed booking mask: the entered amount is split into net and tax, the split is
 * stored, and the accounts are posted last. Both entry points start from the record ctx.journal
 * stands on and hand the same SplitResult to the tax line and to the posting, so the two agree.
 * ctx.journal is the journal for a business booking but the asset register for an asset booking,
 * where a purchase opens the journal separately. Record positions are shared state, so helpers
 * that move a table return it to the record they found.
 */
#include "booking/ui/entry_save.h"

#include "base/cp437.h"
#include "booking/journal.h"
#include "booking/numbering.h"
#include "booking/ui/entry_support.h"
#include "booking/ui/tax_split.h"
#include "data/files.h"
#include "screen/message.h"

namespace vx::booking::ui {

namespace bu = data::buchen;
namespace ko = data::konten;
using expr::Value;
using rules::AccountKind;
using namespace entry_support;

namespace {

// The tax line of the saved main line (the current journal line).
void WriteTaxLine(BookingContext& ctx, const EntryState& st, const SplitResult& split) {
  data::WorkArea& chart = Chart(ctx);
  // Every kind other than income takes the input-tax record. An expense of 119 at 19 % gives a
  // line of 19 on that account.
  const bool income = st.st_art == AccountKind::income;
  const uint32_t chart_rec = chart.RecNo();
  Check(chart.Goto(income ? ko::kOutputTaxRecord : ko::kInputTaxRecord), "RAHMEN", "B_MASKE");
  TaxLine line;
  line.tax_account = std::string(TrimRight(chart.Raw(ko::kKontonr)));
  Check(chart.Goto(chart_rec), "RAHMEN", "B_MASKE");
  // Date and contra account are read while the journal still stands on the main line, before
  // AppendTaxLine adds a record.
  line.datum = DateOf(ctx);
  line.text = TaxLineText(st.st_berechn, Trim(income ? ctx.g.b_ust : ctx.g.b_vst));
  line.tax = split.stored.tax;
  line.gegen = Field(ctx, bu::kGegen);
  line.changed_by_hand = split.changed_by_hand;
  Check(AppendTaxLine(*ctx.journal, line), bu::kFile, "B_MASKE");
}

}  // namespace

// Saving a business booking: amounts, tax line, journal on the disk, then
// the posting (a crash in between leaves the journal ahead of the
// balances, which the balance correction rebuilds from it).
void SaveBusinessBooking(BookingContext& ctx, EntryState& st) {
  data::WorkArea& j = *ctx.journal;
  const uint32_t main = j.RecNo();
  BuchWindo(ctx);
  SplitResult split = StRechnen(ctx, st.st_berechn, st.st_betrag, st.st_art);
  // Captured before the tax line is appended, because Field and DateOf read whatever record is
  // current.
  app::LastBooking last{Field(ctx, bu::kKontonr), DateOf(ctx),  Field(ctx, bu::kBeleg),
                        Field(ctx, bu::kText),    st.st_betrag, Field(ctx, bu::kSteuersatz),
                        Field(ctx, bu::kGegen)};
  LBuchMer(ctx.g, last);
  // With separate counters an expense keeps abel_nr raised, say to 2, while ebel_nr stays at 1.
  KeepOwnCounter(ctx.g.nummer, st.st_art);
  // An ordinary booking has no linked records: OP, BESTAND and AV are stored as 0.
  Check(StoreNoLinks(j), bu::kFile, "B_MASKE");
  if (!st.st_berechn.IsZero()) WriteTaxLine(ctx, st, split);
  Check(j.Flush(), bu::kFile, "B_MASKE");
  Check(j.Goto(main), bu::kFile, "B_MASKE");
  PostCurrentLine(ctx, st, split);
}

namespace {

// The next asset number: the highest of the register + 1.
int64_t NextAssetNumber(data::WorkArea& a) {
  namespace an = data::anlagen;
  // Must run before the new record receives its number, or that number would be counted as the
  // highest. If the new record is the only one, its empty number reads as 0 and the result is 1.
  const uint32_t recno = a.RecNo();
  constexpr int kByBuchNr = 3, kByDate = 2;
  Check(a.SetOrder(kByBuchNr), an::kFile, "B_MASKE");
  Check(a.GoBottom(), an::kFile, "B_MASKE");
  Result<Value> last = a.Get(an::kBuchNr);
  Check(last.status(), an::kFile, "B_MASKE");
  // The order is set to by-date, not to whatever was active before, so callers must be working in
  // that order.
  Check(a.SetOrder(kByDate), an::kFile, "B_MASKE");
  Check(a.Goto(recno), an::kFile, "B_MASKE");
  return last->number().Truncated() + 1;
}

// The journal lines of an asset purchase (AV = the asset number), then its
// posting.
void TransferPurchase(BookingContext& ctx, const EntryState& st, const SplitResult& split,
                      int64_t buch_nr) {
  // Here ctx.journal is the asset register; j below is the real journal.
  data::WorkArea& asset = *ctx.journal;
  Result<data::WorkArea*> opened = OpenJournal(ctx.session, ctx.dirs, ctx.g.s_netz);
  Check(opened.status(), bu::kFile, "B_MASKE");
  data::WorkArea& j = **opened;
  // The undo log must hold the old record count before the journal grows.
  if (ctx.undo != nullptr && ctx.undo->active()) {
    ctx.undo->RememberCount(j);
    Check(ctx.undo->Sync(), kUndoLogFile, "B_MASKE");
  }
  Check(j.AppendBlank(), bu::kFile, "B_MASKE");
  for (std::string_view f :
       {bu::kDatum, bu::kKontonr, bu::kText, bu::kBeleg, bu::kSteuersatz, bu::kGegen}) {
    Result<Value> v = asset.Get(f);
    Check(v.status(), data::anlagen::kFile, "B_MASKE");
    Check(j.Put(f, *v), bu::kFile, "B_MASKE");
  }
  // The amounts come from the split, not from the asset record: 1190 at 19 % is stored as net 1000
  // and tax 190.
  Check(StoreAmounts(j, split.stored, split.changed_by_hand), bu::kFile, "B_MASKE");
  Check(j.Put(bu::kAv, Value::Int(buch_nr)), bu::kFile, "B_MASKE");
  if (!st.st_berechn.IsZero()) {
    data::WorkArea& chart = Chart(ctx);
    const uint32_t chart_rec = chart.RecNo();
    Check(chart.Goto(ko::kInputTaxRecord), "RAHMEN", "B_MASKE");
    TaxLine line;
    line.tax_account = std::string(TrimRight(chart.Raw(ko::kKontonr)));
    Check(chart.Goto(chart_rec), "RAHMEN", "B_MASKE");
    line.datum = DateOf(ctx);
    line.text = TaxLineText(st.st_berechn, ctx.g.b_vst);
    line.tax = split.stored.tax;
    line.gegen = Field(ctx, bu::kGegen);
    line.changed_by_hand = split.changed_by_hand;
    line.av = buch_nr;
    Check(AppendTaxLine(j, line), bu::kFile, "B_MASKE");
  }
  Check(j.Flush(), bu::kFile, "B_MASKE");
  j.ClearRelations();
  // From here j must not be used; the posting works with ctx.journal, still on the asset record.
  Check(ctx.session.Close(j.number()), bu::kFile, "B_MASKE");
  PostCurrentLine(ctx, st, split);
}

}  // namespace

// Saving an asset booking: the asset number, the amounts, the remaining
// value, and for a purchase (not a take-over) its journal lines and posting.
void SaveAssetBooking(BookingContext& ctx, EntryState& st) {
  namespace an = data::anlagen;
  data::WorkArea& a = *ctx.journal;
  const uint32_t recno = a.RecNo();
  BuchWindo(ctx);
  const int64_t buch_nr = NextAssetNumber(a);
  Check(a.Put(an::kBuchNr, Value::Int(buch_nr)), an::kFile, "B_MASKE");
  SplitResult split = StRechnen(ctx, st.st_berechn, st.st_betrag, st.st_art);
  st.aend_afa = split.changed_by_hand;
  const bool purchase = !ctx.g.anpassung;
  if (purchase) {
    screen::Bittewarte(ctx.s, Dos("Buchung wird in die Geschäftsbuchhaltung übertragen ..."));
  }
  // Only abel_nr keeps the value the mask left in it; the other two counters return to their
  // stored values.
  if (Separate(ctx.g.nummer) && Automatic(ctx.g.nummer)) {
    app::YearNumbering stored = ctx.g.nummer;
    Check(LoadNumbering(ctx.lock->nummer(), stored), data::nummer::kFile, "B_MASKE");
    ctx.g.nummer.ebel_nr = stored.ebel_nr;
    ctx.g.nummer.gbel_nr = stored.gbel_nr;
  }
  Check(a.Goto(recno), an::kFile, "B_MASKE");
  Check(a.Put(an::kRestwert, Value::Number(split.stored.net, 2)), an::kFile, "B_MASKE");
  Check(a.Put(an::kPasseAfa, Value::Int(purchase ? 0 : 1)), an::kFile, "B_MASKE");
  Check(a.Put(an::kLoeschen, Value::Int(purchase ? 0 : 1)), an::kFile, "B_MASKE");
  // The asset is written out before journal lines refer to its number through AV.
  Check(a.Flush(), an::kFile, "B_MASKE");
  if (purchase) TransferPurchase(ctx, st, split, buch_nr);
  Check(a.Goto(recno), an::kFile, "B_MASKE");
}

}  // namespace vx::booking::ui
