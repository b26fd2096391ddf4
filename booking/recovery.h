// Entering a year after the program stopped half-way through a booking
// (killed, or the disk became full): the undo log left behind is undone
// (undo_log.h), and live all-blank lines at the end of the journal (the
// new line of a booking mask that was open) are removed, before any
// figure of the year is shown.
#pragma once

#include <string>
#include <vector>

#include "globals/globals.h"
#include "base/status.h"
#include "booking/undo_log.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"

namespace vx::booking {

// What entering the year repaired.
struct Recovery {
  UndoReport undo;         // the undone log, if any
  int blank_lines = 0;     // blank journal lines removed
  bool skipped = false;    // another workstation books in the year: left to it
  bool repaired() const { return undo.undone || blank_lines > 0; }
};

// Marks deleted every live all-blank record at the end of the journal and
// makes it durable; returns how many. The journal keeps its order; it
// stands at the top afterwards.
Result<int> RemoveBlankTail(data::WorkArea& journal);

// The repair of the current (year) directory by the holder of the year
// lock, whose numbering record `nummer` is: undoes a log left behind
// through `chart` (RAHMEN, may be null) and `nummer`, removes the blank
// tail of the journal (which must not be open), and reloads `numbering`
// when the log was undone. Errors of the tables; the log stays then.
Result<Recovery> RepairLockedYear(data::Session& session, const data::Dirs& dirs, bool shared,
                                  data::WorkArea* chart, data::WorkArea& nummer,
                                  app::YearNumbering& numbering);

// The same for a year entered without the lock: takes the year lock (when
// another workstation holds it, the year is in use and nothing is done),
// repairs, and gives the lock back.
Result<Recovery> RecoverYear(data::Session& session, const data::Dirs& dirs, bool shared,
                             data::WorkArea* chart, app::YearNumbering& numbering);

// What entering the year found of a balance correction or another work on
// whole tables that was interrupted.
struct WorkFiles {
  bool correction_finished = false;  // the correction was run to its end
  int removed = 0;                   // temporary files removed
};

// The work files an interrupted run leaves in the current (year)
// directory: temporary copies, packs and index sorts (*.CPY, *.PAK, *.SRT)
// are removed; a KORREKT.TMP means a balance correction stopped before its
// end, possibly half-way through rewriting the balances, so the correction
// is run again to its end from the journal (which it changes only by whole
// renames) and its safety copies (*.KOR) are removed. REQUIRES: the year's
// tables are not open, and no other workstation works in the year.
Result<WorkFiles> CleanWorkFiles(data::Dirs& dirs, const std::string& chart_name);
// The notice when the correction was finished; temporary files go without
// one.
std::vector<std::string> WorkFilesNotice(const WorkFiles& w);

// The notice of a repair (cp437 lines); empty when nothing was repaired.
std::vector<std::string> RecoveryNotice(const Recovery& r);

}  // namespace vx::booking
