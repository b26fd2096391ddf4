/*
 * Ties a workstation's presence in a year to the life of an object. Enter and Whole both go
 * through Open, which finds the file, opens it and takes the lock; the destructor gives the byte
 * back. MakeWhole and MakeShared change the lock on the same open file, and whole_ follows only a
 * lock call that succeeded.
 */
#include "data/year_presence.h"

#include "base/cp437.h"
#include "data/files.h"

namespace vx::data {

std::string YearPresence::InUseMessage() {
  return Dos("Dieses Jahr wird an einem anderen Arbeitsplatz bearbeitet - beliebige Taste");
}

Result<std::unique_ptr<YearPresence>> YearPresence::Open(FileSystem& fs,
                                                         const std::string& year_dir, bool whole) {
  Result<std::string> path = FindNoCase(fs, JoinPath(year_dir, nummer::kFile));
  if (!path.ok()) return path.status();
  // Opened for writing, as an exclusive lock needs; nothing is written
  // through it (the table is written through the table layer only).
  Result<std::unique_ptr<File>> file = fs.Open(*path, OpenMode::read_write);
  if (!file.ok()) return file.status();
  // The object owns the file before the lock is tried, so an early return below also runs the
  // destructor and its Unlock.
  std::unique_ptr<YearPresence> p(new YearPresence(std::move(*file)));
  Status s = p->file_->Lock(kByte, 1, whole);
  if (s.code() == Code::locked) return Status::Locked(InUseMessage());
  if (!s.ok()) return s;
  p->whole_ = whole;
  return p;
}

Result<std::unique_ptr<YearPresence>> YearPresence::Enter(FileSystem& fs,
                                                          const std::string& year_dir) {
  return Open(fs, year_dir, false);
}

Result<std::unique_ptr<YearPresence>> YearPresence::Whole(FileSystem& fs,
                                                          const std::string& year_dir) {
  return Open(fs, year_dir, true);
}

YearPresence::~YearPresence() { file_->Unlock(kByte, 1); }

Status YearPresence::MakeWhole() {
  if (whole_) return Status::Ok();
  // The shared lock is not released first. After a refusal whole_ is still false, so a later call
  // tries again.
  Status s = file_->Lock(kByte, 1, true);
  if (s.code() == Code::locked) return Status::Locked(InUseMessage());
  if (s.ok()) whole_ = true;
  return s;
}

Status YearPresence::MakeShared() {
  if (!whole_) return Status::Ok();
  Status s = file_->Lock(kByte, 1, false);
  if (s.ok()) whole_ = false;
  return s;
}

}  // namespace vx::data
