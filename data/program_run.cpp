/*
 * Holds byte locks on one open file for as long as the object lives. Two flags record which locks
 * were obtained, so that StartDone and the destructor release just those, and a refused lock goes
 * straight back to the caller.
 */
#include "data/program_run.h"

#include "data/files.h"

namespace vx::data {

Result<std::unique_ptr<ProgramRun>> ProgramRun::Open(FileSystem& fs,
                                                     const std::string& program_dir) {
  Result<std::string> path = FindNoCase(fs, JoinPath(program_dir, param01::kFile));
  if (!path.ok()) return path.status();
  // Opened for writing, as exclusive locks need; nothing is written
  // through it.
  Result<std::unique_ptr<File>> file = fs.Open(*path, OpenMode::read_write);
  if (!file.ok()) return file.status();
  return std::unique_ptr<ProgramRun>(new ProgramRun(std::move(*file)));
}

ProgramRun::~ProgramRun() {
  if (start_) file_->Unlock(kStartByte, 1);
  if (run_) file_->Unlock(kRunByte, 1);
}

Status ProgramRun::Start() {
  VX_RETURN_IF_ERROR(file_->Lock(kStartByte, 1, true));
  start_ = true;
  return Status::Ok();
}

void ProgramRun::StartDone() {
  if (start_) file_->Unlock(kStartByte, 1);
  start_ = false;
}

Status ProgramRun::Alone() {
  VX_RETURN_IF_ERROR(file_->Lock(kRunByte, 1, true));
  run_ = true;
  return Status::Ok();
}

Status ProgramRun::Beside() {
  // After Alone this asks for the same byte again, with no unlock between, so the byte is not
  // given up on the way.
  VX_RETURN_IF_ERROR(file_->Lock(kRunByte, 1, false));
  run_ = true;
  return Status::Ok();
}

}  // namespace vx::data
