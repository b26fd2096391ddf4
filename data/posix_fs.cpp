/*
 * Implements the file interface on POSIX descriptors: opening or creating a path yields a
 * PosixFile that owns its descriptor, and reads and writes name their offset, so no file position
 * is shared between calls. Failed system calls become a Status through one helper that reads
 * errno. Rename syncs the target's directory itself; after creating or removing a file or
 * directory, that step is left to a call of SyncDir.
 */
#include "data/posix_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/cp437.h"
#include "base/error.h"

namespace vx::data {
namespace {

// errno is copied first, since building the message may change it. A missing and an already
// existing path get a status of their own, so callers can tell them from other failures.
Status Errno(const std::string& what, const std::string& path) {
  int e = errno;
  std::string m = path + ": " + what + " fehlgeschlagen (" + SystemErrorText(e) + ")";
  if (e == ENOENT) return Status::NotFound(m);
  if (e == EEXIST) return Status::Exists(m);
  return Status::Io(m);
}

class PosixFile : public File {
 public:
  PosixFile(std::string path, int fd) : File(std::move(path)), fd_(fd) {}
  // Closing does not force data to the disk; a caller that needs it durable calls Sync first.
  ~PosixFile() override { ::close(fd_); }

  // pread may deliver less than asked for, so it is repeated until n bytes are read or the file
  // ends. A short count is no error: 100 bytes asked for at offset 950 of a 1000-byte file give
  // 50.
  Result<size_t> ReadAt(uint64_t offset, char* out, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      // A signal interrupted the call before any byte was read; the same remainder is asked for
      // again.
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Errno("Lesen bei Position " + std::to_string(offset + done), path());
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }

  // Goes on after a partial write. When a later step fails, the bytes already written stay in the
  // file.
  Status WriteAt(uint64_t offset, const char* data, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return Errno("Schreiben bei Position " + std::to_string(offset + done), path());
      done += static_cast<size_t>(r);
    }
    return Status::Ok();
  }

  Result<uint64_t> Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Errno(Dos("Größe ermitteln"), path());
    return static_cast<uint64_t>(st.st_size);
  }

  // A size above the present one extends the file with zero bytes.
  Status Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return Errno(Dos("Kürzen"), path());
    return Status::Ok();
  }

  // fdatasync also writes the metadata needed to read the data back, such as a changed size, but
  // may leave out the times.
  Status Sync() override {
    if (::fdatasync(fd_) != 0) return Errno("Sichern", path());
    return Status::Ok();
  }

  // An exclusive lock needs a descriptor open for writing, a shared one a descriptor open for
  // reading.
  Status Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    return SetLock(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  }
  Status Unlock(uint64_t offset, uint64_t length) override {
    return SetLock(F_UNLCK, offset, length);
  }

 private:
  Status SetLock(short type, uint64_t offset, uint64_t length) {
    struct flock fl;
    // F_OFD_SETLK requires l_pid to be 0, which the clearing ensures.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    // A length of 0 would lock up to the end of the file, however far it grows, not an empty
    // range.
    fl.l_len = static_cast<off_t>(length);
    // Does not wait: a conflicting lock is reported at once. A range this open already holds is
    // converted to the new type.
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return Status::Ok();
    if (errno == EACCES || errno == EAGAIN) {
      return Status::Locked("Datei " + BaseName(path()) +
                            " wird an einem anderen Arbeitsplatz benutzt (Position " +
                            std::to_string(offset) + ")");
    }
    return Errno("Sperren", path());
  }

  int fd_;
};

Status SyncDirectory(std::string dir) {
  // open() refuses an empty path, so the current directory is named explicitly.
  if (dir.empty()) dir = ".";
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno(Dos("Verzeichnis öffnen"), dir);
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return Errno("Verzeichnis sichern", dir);
  return Status::Ok();
}

}  // namespace

Result<std::unique_ptr<File>> PosixFileSystem::Open(const std::string& path, OpenMode mode) {
  int flags = (mode == OpenMode::read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return Errno(Dos("Öffnen"), path);
  struct stat st;
  // A directory can be opened read-only, so it is ruled out here. No PosixFile owns the descriptor
  // yet, hence the close by hand.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Status::Invalid(path + " ist ein Verzeichnis");
  }
  return std::unique_ptr<File>(new PosixFile(path, fd));
}

Result<std::unique_ptr<File>> PosixFileSystem::Create(const std::string& path) {
  // Without O_EXCL an existing file is emptied and reused, not refused.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Errno("Anlegen", path);
  return std::unique_ptr<File>(new PosixFile(path, fd));
}

bool PosixFileSystem::Exists(const std::string& path) {
  // stat follows symbolic links, so one whose target is gone counts as absent.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool PosixFileSystem::IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  // An existing file at the target is replaced in one step. If the sync afterwards fails, the
  // rename has still taken effect.
  if (::rename(from.c_str(), to.c_str()) != 0) return Errno("Umbenennen in " + to, from);
  return SyncDirectory(DirName(to));
}

Status PosixFileSystem::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return Errno(Dos("Löschen"), path);
  return Status::Ok();
}

Result<std::vector<std::string>> PosixFileSystem::List(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return Errno("Verzeichnis lesen", dir);
  std::vector<std::string> names;
  while (struct dirent* e = ::readdir(d)) {
    // The bare names, subdirectories included, in the order the directory yields them, unsorted.
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  ::closedir(d);
  return names;
}

Status PosixFileSystem::MakeDir(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) return Errno("Verzeichnis anlegen", path);
  return Status::Ok();
}

Status PosixFileSystem::RemoveDir(const std::string& path) {
  // rmdir takes only an empty directory; its contents must be removed before.
  if (::rmdir(path.c_str()) != 0) return Errno(Dos("Verzeichnis löschen"), path);
  return Status::Ok();
}

Status PosixFileSystem::SyncDir(const std::string& dir) { return SyncDirectory(dir); }

FileSystem& DefaultFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace vx::data
