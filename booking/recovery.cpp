/*
 * Puts a year back in order after a run that stopped half-way. RecoverYear takes the year lock and
 * leaves the work to RepairLockedYear, which undoes the log left behind and then deletes blank
 * lines at the end of the journal. CleanWorkFiles is a separate step on closed tables: it removes
 * temporary files and runs an interrupted balance correction to its end. The notice functions turn
 * the results into lines for the user.
 */
#include "booking/recovery.h"

#include "base/cp437.h"
#include "base/text.h"
#include "booking/balance_correction.h"
#include "booking/journal.h"
#include "booking/numbering.h"
#include "booking/year_lock.h"
#include "data/file_swap.h"
#include "data/files.h"
#include "data/record_scanner.h"

namespace vx::booking {

Result<int> RemoveBlankTail(data::WorkArea& j) {
  int removed = 0;
  for (uint32_t r = j.RecCount(); r >= 1; --r) {
    VX_RETURN_IF_ERROR(j.Goto(r));
    // Deleted records are passed over and don't end the search. With 7 filled, 8 blank, 9 deleted
    // and 10 blank, records 10 and 8 are deleted, the loop stops at 7 and the result is 2.
    if (j.Deleted()) continue;
    if (!data::IsBlankRecord(j.RecordBytes())) break;
    VX_RETURN_IF_ERROR(j.Delete());
    ++removed;
  }
  if (removed > 0) VX_RETURN_IF_ERROR(j.Flush());
  VX_RETURN_IF_ERROR(j.GoTop());
  return removed;
}

Result<Recovery> RepairLockedYear(data::Session& session, const data::Dirs& dirs, bool shared,
                                  data::WorkArea* chart, data::WorkArea& nummer,
                                  app::YearNumbering& numbering) {
  Recovery r;
  Result<UndoReport> undo = UndoLeftBehind(session, dirs, {chart, &nummer}, shared);
  if (!undo.ok()) return undo.status();
  r.undo = *undo;
  // The undo may have put back the record of the counters, so the numbers read before it no longer
  // hold.
  if (r.undo.undone) VX_RETURN_IF_ERROR(LoadNumbering(nummer, numbering));
  Result<data::WorkArea*> j =
      data::UseTable(session, dirs, data::TableId::buchen, "BUCHEN_R", shared);
  if (!j.ok()) return j.status();
  Result<int> blank = RemoveBlankTail(**j);
  // Closed before either result is looked at, so the journal doesn't stay open when the removal
  // failed.
  Status closed = session.Close((*j)->number());
  if (!blank.ok()) return blank.status();
  VX_RETURN_IF_ERROR(closed);
  r.blank_lines = *blank;
  return r;
}

Result<Recovery> RecoverYear(data::Session& session, const data::Dirs& dirs, bool shared,
                             data::WorkArea* chart, app::YearNumbering& numbering) {
  // The numbering as the caller read it stays, unless the undo changed
  // the counters.
  app::YearNumbering read = numbering;
  Result<std::unique_ptr<YearLock>> lock = YearLock::Acquire(session, dirs, shared, read);
  // A lock held elsewhere is no error: the caller gets a result marked as skipped.
  if (!lock.ok() && lock.status().code() == Code::locked) {
    Recovery r;
    r.skipped = true;
    return r;
  }
  if (!lock.ok()) return lock.status();
  Result<Recovery> r = RepairLockedYear(session, dirs, shared, chart, (*lock)->nummer(), read);
  if (r.ok() && r->undo.undone) {
    // Only the counters are copied back; the caller's other numbering fields stay as they were.
    // The lock is released when `lock` goes out of scope on return.
    numbering.allgemein = read.allgemein;
    numbering.abel_nr = read.abel_nr;
    numbering.ebel_nr = read.ebel_nr;
    numbering.gbel_nr = read.gbel_nr;
  }
  return r;
}

namespace {

// `ext` must be given in capitals, since only the name is converted. A name that is nothing but
// the extension doesn't match.
bool HasExtension(std::string_view name, std::string_view ext) {
  return name.size() > ext.size() && Upper(name.substr(name.size() - ext.size())) == ext;
}

Status FinishCorrection(data::Dirs& dirs, const std::string& chart_name) {
  BalanceCorrection run(dirs, chart_name);
  VX_RETURN_IF_ERROR(run.CleanUp());
  VX_RETURN_IF_ERROR(run.MakeBackups());
  bool stopped = false;
  VX_RETURN_IF_ERROR(run.CheckAccounts([](const AccountCheck&) { return true; }, &stopped));
  VX_RETURN_IF_ERROR(run.Rewrite(nullptr));
  // Reached only when the rewrite succeeded; after an earlier error the safety copies stay.
  for (std::string_view backup : {kJournalBackup, kChartBackup, kStatisticsBackup}) {
    VX_RETURN_IF_ERROR(
        data::RemoveIfPresent(dirs.fs(), data::JoinPath(dirs.CurrentPath(), backup)));
  }
  return Status::Ok();
}

}  // namespace

Result<WorkFiles> CleanWorkFiles(data::Dirs& dirs, const std::string& chart_name) {
  WorkFiles w;
  data::FileSystem& fs = dirs.fs();
  Result<std::vector<std::string>> names = fs.List(dirs.CurrentPath());
  if (!names.ok()) return names.status();
  bool interrupted = false;
  for (const std::string& name : *names) {
    // Only noted here. The correction runs after the loop, so that old temporary files are gone
    // before it starts.
    if (Upper(name) == data::korrekt::kFile) interrupted = true;
    if (HasExtension(name, ".CPY") || HasExtension(name, ".PAK") || HasExtension(name, ".SRT")) {
      VX_RETURN_IF_ERROR(fs.Remove(data::JoinPath(dirs.CurrentPath(), name)));
      ++w.removed;
    }
  }
  if (interrupted) {
    VX_RETURN_IF_ERROR(FinishCorrection(dirs, chart_name));
    w.correction_finished = true;
  }
  return w;
}

std::vector<std::string> WorkFilesNotice(const WorkFiles& w) {
  if (w.correction_finished) {
    return {Dos("Eine abgebrochene Salden-Reorganisation wurde zu Ende geführt:"),
            Dos("alle Salden und Steuerdaten neu aus dem Journal berechnet.")};
  }
  return {};
}

std::vector<std::string> RecoveryNotice(const Recovery& r) {
  // If a log was undone and blank lines were removed too, only the undo is reported.
  if (r.undo.undone) return UndoNotice(r.undo);
  if (r.blank_lines > 0) {
    return {Dos("Eine beim letzten Mal offene, leere Buchungszeile"),
            Dos("wurde aus dem Journal entfernt.")};
  }
  return {};
}

}  // namespace vx::booking
