// The undo log of a booking in progress: before the first write of a new
// booking (from the moment its mask appends the journal line), of a change
// or of a deletion, the record counts and the records as they were go into
// BUCHEN.LOG in the year directory, and every later write is preceded by
// the synced log entries of the records it changes. The log is removed
// after the last sync. A log that is still there means the work stopped
// half-way (the program was killed, the disk became full): undoing it puts
// every table back exactly as before the work began, and the user is told.
//
// File layout (little-endian):
//
//   offset  size  meaning
//   0       8     "VXUNDO1\n"
//   8       2     length t of the title
//   10      t     title (cp437): what was in progress, for the notice
//   then entries, each:
//           1     kind: 'C' record count, 'R' record before the change
//           1     length n of the table's file name
//           n     the file name (no directory: the table lies beside the log)
//           4     'C': the record count; 'R': the record number
//           4     length b of the record bytes ('C': 0)
//           b     the record as the table held it, deletion flag first
//           4     FNV-1a checksum of the entry's bytes before it
//
// An entry cut short or failing its checksum ends the log: it was never
// synced, so nothing it guarded was written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/dirs.h"
#include "data/fs.h"
#include "data/session.h"
#include "data/work_area.h"

namespace vx::booking {

inline constexpr std::string_view kUndoLogFile = "BUCHEN.LOG";

class UndoLog {
 public:
  // The log of the directory `dir` (the year directory).
  UndoLog(data::FileSystem& fs, const std::string& dir);
  ~UndoLog();
  UndoLog(const UndoLog&) = delete;
  UndoLog& operator=(const UndoLog&) = delete;

  // Starts the log (replacing one of a finished work): its header with
  // `title`, written and synced. Errors of the file system.
  Status Begin(std::string_view title);
  bool active() const { return file_ != nullptr; }

  // Notes record `recno` of the area's table as the table holds it now (a
  // record beyond the table's count is covered by a count entry). The
  // entries reach the disk with Sync(). REQUIRES: active().
  void Remember(data::WorkArea& area, uint32_t recno);
  // Notes the table's record count: records appended later are removed
  // again by the undo.
  void RememberCount(data::WorkArea& area);
  // Appends the noted entries and syncs; only then may the writes they
  // guard begin. ok without anything noted.
  Status Sync();
  // The work is complete and durable: the log goes.
  Status Clear();

  const std::string& path() const { return path_; }

 private:
  void Entry(char kind, const std::string& name, uint32_t number, std::string_view bytes);

  data::FileSystem& fs_;
  std::string path_;
  std::unique_ptr<data::File> file_;
  uint64_t size_ = 0;
  std::string pending_;
};

// What an undo did.
struct UndoReport {
  bool undone = false;  // a log was found and undone
  std::string title;    // its title
};

// Undoes the log left behind in the current (year) directory of `dirs`,
// if there is one, and removes it: every noted record written back, the
// records beyond a noted count marked deleted, the tables synced, the
// journal's and open items' indexes rebuilt. Tables already open in
// `open` (the chart RAHMEN, the numbering record of the year lock, the
// journal) are changed through their areas; others are opened (shared
// when `shared`). REQUIRES: the caller holds the year lock, so no other
// workstation works in the year. Errors: those of the tables and files;
// the log stays then, for the next attempt.
Result<UndoReport> UndoLeftBehind(data::Session& session, const data::Dirs& dirs,
                                  const std::vector<data::WorkArea*>& open, bool shared);

// The notice after an undo (two lines, cp437).
std::vector<std::string> UndoNotice(const UndoReport& report);

}  // namespace vx::booking
