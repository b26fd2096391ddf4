/*
 * Turns the lines of a small text file into a map from printer interface to destination, and opens
 * a destination as a byte sink. Load reads the file and hands its text to Parse, which starts from
 * one default entry and lets valid lines add or replace entries. For yields kind none for an
 * interface the map lacks, and OpenDestination turns that into a message. Devices and files share
 * one sink on a POSIX descriptor, while CUPS jobs go to OpenCupsJob.
 */
#include "print/destinations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"

namespace vx::print {
namespace {

bool IsUnit(std::string_view u) {
  for (std::string_view k : {"LPT1", "LPT2", "COM1", "COM2", "COM3"}) {
    if (u == k) return true;
  }
  return false;
}

std::string LineError(int line, std::string_view why) {
  return Dos(std::string(kDestinationFile) + ", Zeile " + std::to_string(line) + ": ") +
         std::string(why);
}

Result<DestinationKind> KindOf(std::string_view word) {
  std::string w = Lower(word);
  if (w == "cups") return DestinationKind::cups;
  if (w == "geraet" || w == "gerät") return DestinationKind::device;
  if (w == "datei") return DestinationKind::file;
  // The empty message never reaches the user: Parse replaces it with its own text and the line
  // number.
  return Status::Invalid("");
}

// The system's reason in German for the failures a printer or a disk gives.
std::string ErrnoText(int err) {
  switch (err) {
    case ENOSPC:
      return Dos("kein Platz mehr auf dem Datenträger");
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return Dos("nicht vorhanden");
    case EACCES:
    case EPERM:
      return Dos("keine Berechtigung");
    case EIO:
      return Dos("Ein-/Ausgabefehler");
    case EBUSY:
      return Dos("belegt");
    default:
      return Dos("Fehler ") + std::to_string(err) + " (" + Dos(std::strerror(err)) + ")";
  }
}

// A device or file opened with POSIX calls.
class FdSink : public Sink {
 public:
  FdSink(int fd, std::string path, bool is_file) : fd_(fd), path_(std::move(path)), file_(is_file) {}
  ~FdSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  Status Write(std::string_view bytes) override {
    // write() may take fewer bytes than offered, so the loop drops what was taken and offers the
    // rest: if 600 of 1000 bytes are accepted, the next call gets 400. A call interrupted by a
    // signal is repeated, and a return of 0 is reported as EIO so that the loop cannot spin.
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Failed(n < 0 ? errno : EIO);
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return Status::Ok();
  }
  Status Finish() override {
    // Forces a file's data to disk so that a late write error surfaces here. If it fails, fd_
    // stays set and the destructor still closes the descriptor.
    if (file_ && ::fsync(fd_) != 0) return Failed(errno);
    int fd = fd_;
    // Cleared before close() so that the destructor cannot close the same number a second time,
    // when it may already belong to another open file.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return Failed(errno);
    return Status::Ok();
  }
  void Abandon() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (file_) ::unlink(path_.c_str());
  }

 private:
  Status Failed(int err) {
    return Status::Io(Dos(file_ ? "Druckdatei " : "Druckergerät ") +
                      cp437::FromUtf8(path_) + ": " + ErrnoText(err));
  }
  // Owned by the sink; -1 once it has been closed.
  int fd_;
  std::string path_;
  bool file_;
};

Result<std::unique_ptr<Sink>> OpenFd(const std::string& path, bool is_file) {
  // O_NOCTTY keeps a serial port from becoming the controlling terminal of the process. The mode
  // 0644 below matters only when O_CREAT makes a new file.
  int flags = is_file ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_WRONLY | O_NOCTTY | O_CLOEXEC);
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    // Saved at once, because building the message may itself change errno.
    int err = errno;
    return Status::Io(Dos(is_file ? "Druckdatei " : "Druckergerät ") +
                      cp437::FromUtf8(path) + Dos(" lässt sich nicht öffnen: ") +
                      ErrnoText(err));
  }
  return std::unique_ptr<Sink>(std::make_unique<FdSink>(fd, path, is_file));
}

}  // namespace

Result<Destinations> Destinations::Parse(std::string_view text, const std::string& program_dir) {
  Destinations d;
  // Set before the lines are read, so an LPT1 line in the text replaces it.
  d.map_["LPT1"] = {DestinationKind::cups, ""};
  std::istringstream in{std::string(text)};
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    std::string_view l = Trim(raw);
    // getline cuts only the LF, so text with CRLF line ends still carries a CR here.
    if (!l.empty() && l.back() == '\r') l = Trim(l.substr(0, l.size() - 1));
    if (l.empty() || l.front() == '#') continue;
    size_t eq = l.find('=');
    if (eq == std::string_view::npos) {
      return Status::Invalid(LineError(line, Dos("\"=\" fehlt (Schnittstelle = Ziel)")));
    }
    std::string unit = Upper(Trim(l.substr(0, eq)));
    if (!IsUnit(unit)) {
      return Status::Invalid(
          LineError(line, Dos("unbekannte Schnittstelle (LPT1, LPT2, COM1, COM2, COM3)")));
    }
    std::string_view rest = Trim(l.substr(eq + 1));
    // Only the first blank separates kind and target, so a target may contain blanks. "cups
    // Buero-Laser" gives sp = 4, the word "cups" and the target "Buero-Laser"; a bare "cups" gives
    // npos and an empty target.
    size_t sp = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, sp);
    std::string target(sp == std::string_view::npos ? "" : Trim(rest.substr(sp)));
    Result<DestinationKind> kind = KindOf(word);
    if (!kind.ok()) {
      return Status::Invalid(LineError(line, Dos("Ziel muss cups, geraet oder datei sein")));
    }
    if (*kind != DestinationKind::cups && target.empty()) {
      return Status::Invalid(LineError(line, Dos("Pfad fehlt")));
    }
    if (*kind == DestinationKind::file && !std::filesystem::path(target).is_absolute()) {
      target = (std::filesystem::path(program_dir) / target).string();
    }
    // The last line for an interface wins.
    d.map_[unit] = {*kind, target};
  }
  return d;
}

Result<Destinations> Destinations::Load(data::FileSystem& fs, const std::string& path,
                                        const std::string& program_dir) {
  Result<std::unique_ptr<data::File>> f = fs.Open(path, data::OpenMode::read_only);
  if (!f.ok()) return Parse("", program_dir);
  Result<uint64_t> size = (*f)->Size();
  if (!size.ok()) return size.status();
  // Bounds the allocation: at most 65536 bytes are read, whatever size the file reports.
  std::string text(static_cast<size_t>(std::min<uint64_t>(*size, 64 * 1024)), '\0');
  VX_RETURN_IF_ERROR((*f)->ReadExact(0, text.data(), text.size()));
  return Parse(text, program_dir);
}

Destination Destinations::For(std::string_view unit) const {
  auto it = map_.find(Upper(Trim(unit)));
  return it == map_.end() ? Destination{} : it->second;
}

Result<std::unique_ptr<Sink>> OpenDestination(const Destination& d, std::string_view unit,
                                              std::string_view title) {
  switch (d.kind) {
    case DestinationKind::cups:
      return OpenCupsJob(d.target, title);
    case DestinationKind::device:
      return OpenFd(d.target, false);
    case DestinationKind::file:
      return OpenFd(d.target, true);
    case DestinationKind::none:
      break;
  }
  return Status::NotFound(Dos("Schnittstelle ") + std::string(Trim(unit)) +
                          Dos(" ist keinem Drucker zugeordnet (") + std::string(kDestinationFile) +
                          ")");
}

bool DestinationReady(const Destination& d) {
  switch (d.kind) {
    case DestinationKind::cups:
      return CupsQueueReady(d.target);
    case DestinationKind::device:
      // access() checks the permission without opening, so asking sends nothing to the device.
      return ::access(d.target.c_str(), W_OK) == 0;
    case DestinationKind::file: {
      std::filesystem::path dir = std::filesystem::path(d.target).parent_path();
      // The file itself may not exist yet, so its directory is tested; a bare name has no parent
      // path and stands for the current directory.
      return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
    }
    case DestinationKind::none:
      break;
  }
  return false;
}

}  // namespace vx::print
