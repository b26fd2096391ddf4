/*
 * Runs one booking work between BeginWork and either EndWork or FailedWork, with ctx.undo as the
 * log they share. Undo does the taking back for BeginWork and FailedWork: it hands over the tables
 * already open and then reloads the counters. With ctx.undo null the first two do nothing and
 * FailedWork throws its error on. RepairYear stands apart: it runs on entering the year, under the
 * lock.
 */
#include "booking/ui/work_log.h"

#include "base/cp437.h"
#include "base/text.h"
#include "booking/numbering.h"
#include "booking/recovery.h"
#include "data/files.h"
#include "screen/message.h"

namespace vx::booking::ui {
namespace {

// The tables a work of the lists has open.
std::vector<data::WorkArea*> OpenTables(BookingContext& ctx) {
  // Entries may be null, for instance without a lock; the undo skips them.
  return {ctx.session.Find(data::konten::kYearAlias),
          ctx.lock != nullptr ? &ctx.lock->nummer() : nullptr, ctx.journal};
}

// Undoes what the log on the disk names; the counters follow the
// numbering record again.
Status Undo(BookingContext& ctx, UndoReport* report) {
  Result<UndoReport> r = UndoLeftBehind(ctx.session, ctx.dirs, OpenTables(ctx), ctx.g.s_netz);
  if (!r.ok()) return r.status();
  if (report != nullptr) *report = *r;
  // The undone work may have advanced the counters in memory, so they are read back from the
  // restored record.
  if (ctx.lock != nullptr) VX_RETURN_IF_ERROR(LoadNumbering(ctx.lock->nummer(), ctx.g.nummer));
  return Status::Ok();
}

// A warning whose lines wrap rather than being cut; a path in the second
// line (the reason) is shortened to its file name.
void Tell(BookingContext& ctx, std::string_view line1, std::string_view line2) {
  screen::Warnung(ctx.s, std::vector<std::string>{std::string(line1), FileNamesOnly(line2)});
}

}  // namespace

bool BeginWork(BookingContext& ctx, std::string_view title) {
  if (ctx.undo == nullptr) return true;
  // Begin writes its header to this same path, so an older log has to be played back before it.
  if (ctx.dirs.fs().Exists(ctx.undo->path())) {
    UndoReport report;
    Status s = Undo(ctx, &report);
    if (!s.ok()) {
      Tell(ctx, Dos("Die unterbrochene Arbeit kann noch nicht zurückgenommen werden:"),
           s.message());
      return false;
    }
    if (report.undone) {
      std::vector<std::string> notice = UndoNotice(report);
      Tell(ctx, notice[0], notice[1]);
    }
  }
  Status s = ctx.undo->Begin(title);
  if (!s.ok()) {
    Tell(ctx, Dos("Die Buchung ist nicht möglich - nichts wurde geändert:"), s.message());
    return false;
  }
  return true;
}

void EndWork(BookingContext& ctx) {
  if (ctx.undo == nullptr) return;
  CheckIo(ctx.undo->Clear(), kUndoLogFile, "B_MASKE");
}

void FailedWork(BookingContext& ctx, const FatalError& e) {
  if (ctx.undo == nullptr || !ctx.undo->active()) throw e;
  UndoReport report;
  // The undo comes before the look at the kind, so it has also been tried for the errors thrown on
  // below.
  Status undone = Undo(ctx, &report);
  if (e.kind() != ErrorKind::io) throw e;
  std::vector<std::string> lines;
  lines.push_back(undone.ok()
                      ? Dos("Speichern fehlgeschlagen - Journal und Salden unverändert:")
                      : Dos("Speichern fehlgeschlagen; wird beim nächsten Öffnen zurückgenommen:"));
  std::string reason = FileNamesOnly(e.description());
  // Adds the file name only where the reason lacks it: one without BUCHEN.NTX gets " (BUCHEN.NTX)"
  // at its end.
  if (!e.name().empty() && reason.find(e.name()) == std::string::npos) {
    reason += " (" + e.name() + ")";
  }
  lines.push_back(reason);
  if (!e.context().empty()) lines.push_back("Aufgetreten " + ContextText(e.context()));
  screen::Warnung(ctx.s, lines);
  screen::Nachricht(ctx.s, 1, ctx.g.std_nr2);
}

std::string OnDocument(std::string_view verb, std::string_view beleg) {
  beleg = Trim(beleg);
  return "beim " + std::string(verb) + (beleg.empty() ? "" : " von Beleg " + std::string(beleg));
}

void RepairYear(BookingContext& ctx) {
  Result<Recovery> r =
      RepairLockedYear(ctx.session, ctx.dirs, ctx.g.s_netz, ctx.session.Find(data::konten::kYearAlias),
                       ctx.lock->nummer(), ctx.g.nummer);
  CheckIo(r.status(), data::buchen::kFile, "B_LISTE");
  std::vector<std::string> notice = RecoveryNotice(*r);
  // Both entries are indexed, so a notice that isn't empty needs at least two.
  if (!notice.empty()) Tell(ctx, notice[0], notice[1]);
}

}  // namespace vx::booking::ui
