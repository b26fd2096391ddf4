/*
 * Changes or deletes the booking on which the booking list stands. A change first takes a snapshot
 * of the line and of its posting, then lets the mask write into the journal line, and at the end
 * either puts the snapshot back or reverses the old posting and makes the new one. A deletion
 * shows the booking, asks, checks the balances and then removes line and posting together. Both do
 * their writing between BeginWork and EndWork with the old lines in the undo log, and a FatalError
 * in between goes to FailedWork.
 */
#include "booking/ui/correction.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/correction.h"
#include "booking/journal.h"
#include "booking/ui/tax_split.h"
#include "booking/ui/work_log.h"
#include "data/files.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen_data/message_table.h"

namespace vx::booking::ui {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
namespace op = data::offpost;
using rules::AccountKind;

data::WorkArea& Chart(BookingContext& ctx, std::string_view procedure) {
  return data::AreaOf(ctx.session, ko::kYearAlias, procedure);
}

void Warn(BookingContext& ctx, const Refusal& r) { screen::Warnung(ctx.s, r.zeile_1, r.zeile_2); }

// What the change needs to know of the booking before the mask.
struct Before {
  LineValues values;                       // I_DATUM, I_BETRAG ... I_BELEG
  // Worked out before the mask runs: afterwards the journal line holds the new values and the old
  // posting could no longer be derived from it.
  rules::PostingPlan posting;              // what its posting did
  AccountKind art = AccountKind::expense;  // I_ART
  bool had_tax = false;                    // a tax line follows
  bool by_hand = false;                    // MWST_AEND set
};

// The booking as it stands; nullopt (after a warning) when its account is
// no longer in the chart, so its posting cannot be undone.
std::optional<Before> Remember(BookingContext& ctx, data::WorkArea& j, data::WorkArea& chart) {
  Before b;
  b.values = CheckedIo(ReadLine(j), bu::kFile, "JL_AENDERN");
  b.had_tax = CheckedIo(HasTaxLine(j), bu::kFile, "JL_AENDERN");
  b.by_hand = !IsBlank(b.values.mwst_aend);
  Result<rules::PostingPlan> plan = PlanOfLine(j, chart);
  Result<ChartFacts> facts = FactsOf(chart, b.values.kontonr);
  // Only not_found and invalid are answered with a warning, as they mean that this booking cannot
  // be changed; other failures go to CheckIo. When both results failed, the plan's status is the
  // one reported.
  if (!plan.ok() || !facts.ok()) {
    Status s = plan.ok() ? facts.status() : plan.status();
    if (s.code() != Code::not_found && s.code() != Code::invalid)
      CheckIo(s, bu::kFile, "JL_AENDERN");
    screen::Warnung(ctx.s, Dos("Diese Buchung kann nicht geändert werden:"), s.message());
    return std::nullopt;
  }
  b.posting = *plan;
  b.art = facts->kind;
  return b;
}

void DateWarning(BookingContext& ctx) {
  screen::Warnung(ctx.s, Dos("Da Sie bei dieser Änderung auch das Datum geändert haben,"),
                  Dos("müssen Sie jetzt die Mandanten-Dateien reorganisieren!"));
}

// Compares the journal line as the mask left it with the snapshot, so it must run before Restore.
// A date that cannot be read counts as changed.
bool DateChanged(BookingContext& ctx, const Before& b) {
  Result<expr::Value> d = ctx.journal->Get(bu::kDatum);
  return !d.ok() || d->date() != b.values.datum;
}

// Writes back the journal line only. That is enough for the paths of Decide that use it, since
// they return before Take reverses or posts anything.
void Restore(BookingContext& ctx, const Before& b) {
  CheckIo(RestoreLine(*ctx.journal, b.values), bu::kFile, "JL_AENDERN");
}

// The tax label of the tax line: output tax for income, input tax else.
std::string TaxLabel(BookingContext& ctx, AccountKind kind) {
  // Without this exit a money account would fall into the "else" of the choice below and get the
  // input tax label.
  if (kind == AccountKind::money) return {};
  return std::string(Trim(kind == AccountKind::income ? ctx.g.b_ust : ctx.g.b_vst));
}

// "j": the old posting reversed, the new amounts stored and posted, the tax
// line rewritten.
void Take(BookingContext& ctx, EntryState& st, const Before& b) {
  data::WorkArea& j = *ctx.journal;
  data::WorkArea& chart = Chart(ctx, "JL_AENDERN");
  // Kept because the steps below may move the journal; Goto returns here before the tax line is
  // rewritten.
  const uint32_t main = j.RecNo();
  PostingStore store(ctx.session, chart, YearStatistics(ctx));
  // The undo log must be attached before the first posting call, or the reversal would run without
  // it.
  store.SetUndo(ctx.undo);
  // Reverses the plan of the snapshot, not one read from the line, which already holds the new
  // values. Example: 116.00 at 16 % changed to 107.00 at 7 % takes back 116.00, 100.00 and 16.00
  // here, and PostCurrentLine then posts 107.00, 100.00 and 7.00.
  CheckIo(store.ReverseBooking(b.posting), bu::kFile, "LOESCH_ST");
  SplitResult split = StRechnen(ctx, st.st_berechn, st.st_betrag, st.st_art);
  screen::Bittewarte(ctx.s, Dos("Änderung wird übernommen - Salden werden korrigiert"));
  CheckIo(j.Goto(main), bu::kFile, "JL_AENDERN");
  // Decide has let through only changes that keep the presence of tax, so the existing tax line is
  // rewritten in place and none has to be added or removed.
  if (b.had_tax) {
    const Date datum = CheckedIo(j.Get(bu::kDatum), bu::kFile, "JL_AENDERN").date();
    CheckIo(RewriteTaxLine(j, datum, TaxLineText(st.st_berechn, TaxLabel(ctx, st.st_art)),
                           split.stored.tax, TrimRight(j.Raw(bu::kGegen)), split.changed_by_hand),
            bu::kFile, "JL_AENDERN");
  }
  CheckIo(j.Flush(), bu::kFile, "JL_AENDERN");
  PostCurrentLine(ctx, st, split);
}

// The end of the mask of a change: accepted, refused or rejected.
void Decide(BookingContext& ctx, EntryState& st, const Before& b) {
  screen::Screen& s = ctx.s;
  BuchWindo(ctx);
  // Read now, because Restore puts the old date back and would hide the change.
  const bool date_changed = DateChanged(ctx, b);
  // A forbidden change of the account kind ends here without the J/N question. An empty message
  // skips only text and tones; the old values still come back.
  if (st.st_art != b.art) {
    const std::string message = rules::KindChangeMessage(b.art, st.st_art);
    if (!message.empty()) {
      screen::Nachricht(s, 1, message);
      s.Beep();
      s.Brumm();
    }
    // Both branches wait for a key, so the message can be read before the standard text below
    // replaces it in row 1.
    if (date_changed) {
      DateWarning(ctx);
    } else {
      screen::Warte(s);
    }
    Restore(ctx, b);
    screen::Nachricht(s, 1, ctx.g.std_nr2);
    return;
  }
  screen::Nachricht(s, 1, Dos("Änderungen übernehmen (J/N) ?"));
  s.Beep();
  if (!screen::Antwort(s)) {
    if (date_changed) DateWarning(ctx);
    Restore(ctx, b);
    return;
  }
  // Checked only after the user has accepted. Example: a booking with a tax line whose code is
  // changed to 0 is refused here and restored.
  if (std::optional<Refusal> r = rules::TaxPresenceRefusal(b.had_tax, st.st_berechn)) {
    Warn(ctx, *r);
    Restore(ctx, b);
    return;
  }
  Take(ctx, st, b);
}

// The actions hold ctx by reference and stay bound after Change has returned, so ctx must live as
// long as these keys can be pressed.
void BindGrossNet(BookingContext& ctx, bool on) {
  screen::HotKeys& keys = ctx.s.hot_keys();
  keys.BindDirect(screen::K_ALT_B, on ? screen::HotKeys::Action([&ctx] { BrutUmsch(ctx); })
                                      : screen::HotKeys::Action());
  keys.BindDirect(screen::K_ALT_N, on ? screen::HotKeys::Action([&ctx] { NettUmsch(ctx); })
                                      : screen::HotKeys::Action());
}

// The current main line and the line after it (its tax line) go into the
// undo log before the work may change them.
void RememberLines(BookingContext& ctx) {
  if (ctx.undo == nullptr) return;
  data::WorkArea& j = *ctx.journal;
  ctx.undo->Remember(j, j.RecNo());
  ctx.undo->Remember(j, j.RecNo() + 1);
  // Synced before the mask starts, so that the old lines are in the log before the journal is
  // written.
  CheckIo(ctx.undo->Sync(), kUndoLogFile, "JL_AENDERN");
}

// The mask of the change and what follows it.
void Change(BookingContext& ctx, const Before& b) {
  screen::Screen& s = ctx.s;
  screen::Nachricht(s, 1,
                    Dos("Die Buchungs-Daten können geändert werden - <F1>=Hilfe  <ESC>=Ende"));
  if (b.by_hand) {
    screen::Warnung(s, Dos("Bei dieser Buchung wurde der Steuerbetrag geändert !"),
                    Dos("Bitte beachten Sie den Betrag bei der Änderung."));
  }
  // The mask of a change works in gross entry. Net entry is switched off for its duration and
  // comes back at the end, and Alt+B and Alt+N are unbound so that the mode cannot turn over in
  // between.
  const bool net = !ctx.g.b_buch;
  if (net) BrutUmsch(ctx);
  BindGrossNet(ctx, false);
  EntryState st;
  st.i_betragn = b.values.betrag_n;
  st.i_gegen = b.values.gegen;
  // What the old booking did to the counter account: income raised it, anything else lowered it.
  // An expense of 116.00 gives -116.00, which lets the mask's balance check leave the old payment
  // out.
  st.i_gegen_effect = b.art == AccountKind::income ? b.values.betrag : -b.values.betrag;
  st.st_art = b.art;
  // A copy, so that both an abandoned and a failed change can put the numbering back.
  const app::YearNumbering counters = ctx.g.nummer;
  // When the work cannot begin, the mask is skipped, but the entry mode and the keys are still
  // restored below.
  if (BeginWork(ctx, Dos("Änderung der Buchung ") + b.values.beleg)) {
    try {
      RememberLines(ctx);
      BMaske(ctx, st, true, "aendern");
      // Taken directly after the mask, before the questions of Decide read further keys.
      const bool esc = s.input().LastKey() == screen::K_ESC;
      // A change never draws a document number; an abandoned one leaves
      // the counters as they were.
      if (!st.erlaubt) ctx.g.nummer = counters;
      if (!esc && st.erlaubt) Decide(ctx, st, b);
      // Inside the try block, so that a failed write is handled by FailedWork and never reaches
      // EndWork.
      CheckIo(ctx.journal->Flush(), bu::kFile, "JL_AENDERN");
      EndWork(ctx);
    } catch (FatalError& e) {
      e.AddContext(OnDocument(Dos("Ändern"), b.values.beleg));
      FailedWork(ctx, e);
      ctx.g.nummer = counters;
    }
  }
  if (net) NettUmsch(ctx);
  BindGrossNet(ctx, true);
}

// The open items of the year, for the return of a part payment.
void GiveBack(BookingContext& ctx, int64_t op_nr) {
  screen::Bittewarte(ctx.s, Dos("Offener Posten wird geprüft und korrigiert"));
  data::WorkArea* offpost = CheckedIo(
      data::UseTable(ctx.session, ctx.dirs, data::TableId::offpost, "OFFPOST", ctx.g.s_netz),
      op::kFile, "JL_LOESCHE");
  Status s = GiveBackPartPayment(*offpost, op_nr, ctx.undo);
  // Closed before either status is checked; otherwise a failed return would leave the open items
  // open.
  Status closed = ctx.session.Close(offpost->number());
  // A part payment no longer in the open items has nothing to give back.
  if (s.code() != Code::not_found) CheckIo(s, op::kFile, "JL_LOESCHE");
  CheckIo(closed, op::kFile, "JL_LOESCHE");
}

void Delete(BookingContext& ctx, data::WorkArea& chart) {
  data::WorkArea& j = *ctx.journal;
  // 0 marks a plain booking, any other value the part payment to give back. Read now because the
  // line is gone after the deletion.
  const int64_t op_nr = CheckedIo(j.Get(bu::kOp), bu::kFile, "JL_LOESCHE").number().Truncated();
  screen::Bittewarte(ctx.s, op_nr == 0 ? Dos("Geschäftsbuchung wird gelöscht")
                                       : Dos("Teilzahlung aus der OP-Verwaltung wird gelöscht"));
  // Serves only as a test that the posting can be derived; a booking without a plan is refused
  // before the work begins.
  Result<rules::PostingPlan> plan = PlanOfLine(j, chart);
  if (!plan.ok()) {
    if (plan.status().code() != Code::not_found && plan.status().code() != Code::invalid) {
      CheckIo(plan.status(), bu::kFile, "JL_LOESCHE");
    }
    screen::Warnung(ctx.s, Dos("Diese Buchung kann nicht gelöscht werden:"),
                    plan.status().message());
    return;
  }
  // Copied out of the record, since the error text needs it when the line may already be deleted.
  const std::string beleg(Trim(j.Raw(bu::kBeleg)));
  if (!BeginWork(ctx, Dos("Löschen der Buchung ") + beleg)) return;
  try {
    RememberLines(ctx);
    PostingStore store(ctx.session, chart, YearStatistics(ctx));
    store.SetUndo(ctx.undo);
    Status deleted = DeleteBooking(store, j, chart);
    if (deleted.code() == Code::not_found) {
      // Nothing was changed: the booking and its posting stay as they are.
      EndWork(ctx);
      screen::Warnung(ctx.s, Dos("Diese Buchung kann nicht gelöscht werden:"), deleted.message());
      return;
    }
    CheckIo(deleted, bu::kFile, "JL_LOESCHE");
    // Part of the same work as the deletion: if the open item cannot be corrected, the whole
    // deletion goes to FailedWork.
    if (op_nr != 0) GiveBack(ctx, op_nr);
    EndWork(ctx);
  } catch (FatalError& e) {
    e.AddContext(OnDocument(Dos("Löschen"), beleg));
    FailedWork(ctx, e);
  }
}

}  // namespace

// Collects paths and keys only and opens nothing; the posting store built from the result uses
// them.
StatisticsFile YearStatistics(BookingContext& ctx) {
  StatisticsFile stats;
  stats.path = CheckedIo(ctx.dirs.Find(data::mand_st::kFile), data::mand_st::kFile, "LOESCH_ST");
  stats.shared = ctx.g.s_netz;
  for (const data::IndexRef& i : data::IndexesOf(data::TableId::mand_st)) {
    stats.indexes.push_back({CheckedIo(ctx.dirs.NewFile(i.file), i.file, "LOESCH_ST"), i.key});
  }
  return stats;
}

void JlAendern(BookingContext& ctx) {
  data::WorkArea& j = *ctx.journal;
  if (j.Eof()) return;
  // Lines that may not be changed, such as a tax line, are turned away before anything is read or
  // logged.
  if (std::optional<Refusal> r = ChangeRefusal(j)) {
    Warn(ctx, *r);
    return;
  }
  std::optional<Before> b = Remember(ctx, j, Chart(ctx, "JL_AENDERN"));
  if (b) Change(ctx, *b);
}

void JlLoesche(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  data::WorkArea& j = *ctx.journal;
  data::WorkArea& chart = Chart(ctx, "JL_LOESCHE");
  if (j.Eof()) return;
  if (std::optional<Refusal> r = DeletionRefusal(j)) {
    Warn(ctx, *r);
    return;
  }
  screen::Nachricht(s, 1, Dos("Wollen Sie diese Buchung wirklich löschen (J/N) ?"));
  s.Brumm();
  EntryState st;
  // Shows the booking without entry, so that the user sees what the question in row 1 is about.
  BMaske(ctx, st, false, "loeschen");
  if (!screen::Antwort(s)) {
    screen::Nachricht(s, 1, ctx.g.std_nr2);
    return;
  }
  // Asked after the confirmation but before any write: a deletion that would push an account into
  // a forbidden negative balance ends with a warning.
  std::optional<Refusal> negative =
      CheckedIo(NegativeAfterDeletion(j, chart), bu::kFile, "JL_LOESCHE");
  if (negative) {
    Warn(ctx, *negative);
  } else {
    Delete(ctx, chart);
    // SatzEnd1 may move the record pointer, so the position is kept and set again. At end of file
    // there is no line to return to.
    const uint32_t remembered = j.RecNo();
    CheckIo(screen_data::SatzEnd1(s, j), bu::kFile, "JL_LOESCHE");
    if (!j.Eof()) CheckIo(j.Goto(remembered), bu::kFile, "JL_LOESCHE");
  }
  screen::Nachricht(s, 1, ctx.g.std_nr2);
}

}  // namespace vx::booking::ui
