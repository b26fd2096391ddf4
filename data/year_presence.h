// The presence of workstations in a fiscal year. A workstation that has a
// year entered holds a shared lock on one byte of the year's NUMMER.DBF;
// work that removes or replaces the year's files (deleting the year, its
// reorganisation, the balance correction, reading it for the carry-over)
// holds that byte exclusively. So such work is refused while another
// workstation is in the year, and a workstation cannot enter a year while
// another one removes or rebuilds its files.
//
// The byte lies below the locks of the table layer (Table::kLockBase - 3),
// so it never meets the open, append, record or file locks of NUMMER.DBF:
// booking's claim on the year (the table's file lock) and the table opens
// go on beside it. Only a network installation takes these locks; in a
// single-user installation only one copy of the program runs.
#pragma once

#include <memory>
#include <string>

#include "base/status.h"
#include "data/fs.h"
#include "data/table.h"

namespace vx::data {

class YearPresence {
 public:
  static constexpr uint64_t kByte = Table::kLockBase - 3;

  // Enters the year directory `year_dir`: its NUMMER.DBF opened for the
  // lock and the byte locked shared. locked (with InUseMessage) while
  // another workstation holds the year whole; not_found without NUMMER.DBF.
  static Result<std::unique_ptr<YearPresence>> Enter(FileSystem& fs, const std::string& year_dir);
  // The year whole from the start (for work done from outside the year).
  static Result<std::unique_ptr<YearPresence>> Whole(FileSystem& fs, const std::string& year_dir);

  ~YearPresence();
  YearPresence(const YearPresence&) = delete;
  YearPresence& operator=(const YearPresence&) = delete;

  // The year whole: locked (with InUseMessage) while another workstation
  // has it entered; the presence stays shared then.
  Status MakeWhole();
  // Back to a shared presence after work on the whole year.
  Status MakeShared();
  bool whole() const { return whole_; }

  // The refusal shown while another workstation is in the year (cp437).
  static std::string InUseMessage();

 private:
  explicit YearPresence(std::unique_ptr<File> file) : file_(std::move(file)) {}
  static Result<std::unique_ptr<YearPresence>> Open(FileSystem& fs, const std::string& year_dir,
                                                    bool whole);

  std::unique_ptr<File> file_;
  bool whole_ = false;
};

}  // namespace vx::data
