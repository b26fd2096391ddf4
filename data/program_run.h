// The workstations running the program on one program directory, seen by
// each other through locks on two bytes of its PARAM01.DBF (below the locks
// of the table layer, so they never meet a table's own locks):
//
//   * the run byte: held shared by every workstation of a network
//     installation while it runs, exclusively by the only copy of a
//     single-user installation and by the workstation that rebuilds the
//     master indexes (no other may have them open meanwhile);
//   * the start byte: held exclusively during the start-up checks (the
//     conversion, the master indexes), so workstations started at the same
//     time go through them one after the other and the later ones find the
//     indexes rebuilt by the first.
#pragma once

#include <memory>
#include <string>

#include "base/status.h"
#include "data/fs.h"
#include "data/table.h"

namespace vx::data {

class ProgramRun {
 public:
  static constexpr uint64_t kRunByte = Table::kLockBase - 4;
  static constexpr uint64_t kStartByte = Table::kLockBase - 5;

  // Opens PARAM01.DBF of `program_dir` for the locks (no lock taken yet);
  // not_found without it.
  static Result<std::unique_ptr<ProgramRun>> Open(FileSystem& fs, const std::string& program_dir);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Each returns locked (at once, without waiting) when another workstation
  // holds what it needs.
  Status Start();    // the start byte
  void StartDone();  // releases it
  Status Alone();    // the run byte exclusively
  Status Beside();   // the run byte shared (from alone: others may start now)

 private:
  explicit ProgramRun(std::unique_ptr<File> file) : file_(std::move(file)) {}
  std::unique_ptr<File> file_;
  bool start_ = false, run_ = false;
};

}  // namespace vx::data
