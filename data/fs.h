// The file system as the data layer sees it. Every table, memo and index
// file is reached through this interface, so tests can run on the
// in-memory file system (mem_fs.h) and make the N-th write fail or drop what
// was not yet synced, and the program runs on the real one (posix_fs.h).
//
// Paths are plain strings ("01/1994/BUCHEN.DBF"); names are compared with
// their case as given. FindNoCase() looks a name up without regard to case,
// as the tables of DOS days need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace vx::data {

enum class OpenMode { read_only, read_write };

// An open file. Reads and writes are positioned (pread/pwrite); nothing is
// buffered here, so what WriteAt returned ok for is in the operating
// system's hands and becomes durable with the next Sync().
//
// Byte-range locks belong to this open file (not to the process): two File
// objects of the same path conflict with each other as two programs would.
// They are advisory and never wait: a range held by another open file gives
// a `locked` Status at once.
class File {
 public:
  virtual ~File() = default;

  // Reads up to n bytes at `offset` into `out`; returns how many were read
  // (fewer only at the end of the file, 0 past it).
  virtual Result<size_t> ReadAt(uint64_t offset, char* out, size_t n) = 0;
  // Writes all n bytes at `offset`, growing the file as needed.
  virtual Status WriteAt(uint64_t offset, const char* data, size_t n) = 0;
  virtual Result<uint64_t> Size() = 0;
  virtual Status Truncate(uint64_t size) = 0;
  // Makes every write so far durable.
  virtual Status Sync() = 0;

  // Locks bytes [offset, offset + length) shared (several readers) or
  // exclusive. Locking a range this file already holds changes its kind.
  virtual Status Lock(uint64_t offset, uint64_t length, bool exclusive) = 0;
  virtual Status Unlock(uint64_t offset, uint64_t length) = 0;

  // The path the file was opened under (for messages).
  const std::string& path() const { return path_; }
  // After the file was renamed while open: the name messages use from now.
  void SetPath(std::string path) { path_ = std::move(path); }

  // Reads exactly n bytes; a short read is a corrupt Status naming the file
  // and offset.
  Status ReadExact(uint64_t offset, char* out, size_t n);

 protected:
  explicit File(std::string path) : path_(std::move(path)) {}

 private:
  std::string path_;
};

// Invariant of implementations: a failed call changes nothing it reports on
// except where its comment says so.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file. not_found when there is none.
  virtual Result<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) = 0;
  // Creates a file, or empties an existing one, open for reading and writing.
  virtual Result<std::unique_ptr<File>> Create(const std::string& path) = 0;

  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  // Replaces `to` atomically when it exists; durable when it returns ok.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  virtual Status Remove(const std::string& path) = 0;
  // The names (not paths) of the entries of a directory, unsorted.
  virtual Result<std::vector<std::string>> List(const std::string& dir) = 0;
  virtual Status MakeDir(const std::string& path) = 0;
  // REQUIRES: the directory is empty (else an io Status).
  virtual Status RemoveDir(const std::string& path) = 0;
  // Makes the entries of a directory (files created in it) durable. The
  // in-memory file system has nothing to do.
  virtual Status SyncDir(const std::string& /*dir*/) { return Status::Ok(); }
};

// The real file system of the process (posix_fs.h); lives for the whole run.
FileSystem& DefaultFileSystem();

// The directory part of a path ("" for a bare name) and the name part.
std::string DirName(std::string_view path);
std::string BaseName(std::string_view path);
// The message of a damaged file: "Datei NAME ist beschädigt (DETAIL)", the
// file named without its directory.
std::string DamagedText(std::string_view path, std::string_view detail);
// dir + "/" + name (just name when dir is empty).
std::string JoinPath(std::string_view dir, std::string_view name);
// The path with its extension (from the last '.' of the name part) replaced
// by `ext` (".DBT"), or added when there is none.
std::string WithExtension(std::string_view path, std::string_view ext);

// Copies the file `from` byte for byte to a new file `to` (replacing one
// there); `sync` makes the copy durable. A failed copy leaves no `to`.
Status CopyFile(FileSystem& fs, const std::string& from, const std::string& to, bool sync);

// The whole content of the file `path`; the errors of opening and reading.
Result<std::string> ReadWholeFile(FileSystem& fs, const std::string& path);

// The existing file whose name equals the name part of `path` without
// regard to ASCII case, in the directory of `path`: the exact name when it
// exists, else the one entry matching case-insensitively. not_found when
// none matches; invalid when several match and none exactly.
Result<std::string> FindNoCase(FileSystem& fs, const std::string& path);

}  // namespace vx::data
