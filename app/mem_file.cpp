/*
 * Encodes variables into the bytes of a .MEM file and puts them on disk in one step. AppendVar
 * checks each variable and adds header and value; EncodeMem joins them and closes with the end
 * byte. WriteMemFile encodes before it touches the disk, so invalid input creates no file, then
 * writes a temporary file that replaces the target only after everything succeeded.
 */
#include "app/mem_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"

namespace vx::app {
namespace {

constexpr size_t kHeader = 32;

// Shifting the bits out lowest byte first gives little-endian output whatever the byte order of
// the machine.
void PutDouble(std::string& out, double d) {
  uint64_t bits = std::bit_cast<uint64_t>(d);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Header bytes for a variable of `type` with the two size bytes.
std::string Header(const std::string& name, char type, unsigned lo, unsigned hi) {
  std::string h(kHeader, '\0');
  std::string up = Upper(name);
  // Relies on the length check in AppendVar: with at most 10 characters, byte 10 stays NUL and the
  // type at 11 is not touched.
  std::memcpy(h.data(), up.data(), up.size());
  h[11] = static_cast<char>(static_cast<unsigned char>(type) | 0x80);
  h[16] = static_cast<char>(lo);
  h[17] = static_cast<char>(hi);
  return h;
}

Status AppendVar(std::string& out, const MemVar& v) {
  if (v.name.empty() || v.name.size() > 10)
    return Status::Invalid(Dos("Variablenname ungültig: \"") + v.name + "\"");
  if (const auto* s = std::get_if<std::string>(&v.value)) {
    // The stored length includes the NUL and has two bytes, so 65534 + 1 = 65535 is the largest
    // that fits.
    if (s->size() > 65534) return Status::Invalid("Text zu lang: " + v.name);
    size_t len = s->size() + 1;
    // A text of 300 bytes has length 301, stored as 0x2D and 0x01.
    out += Header(v.name, 'C', len & 0xFF, len >> 8);
    out += *s;
    out.push_back('\0');
  } else if (const auto* d = std::get_if<double>(&v.value)) {
    out += Header(v.name, 'N', 18, 6);
    PutDouble(out, *d);
  } else if (const auto* date = std::get_if<Date>(&v.value)) {
    out += Header(v.name, 'D', 1, 0);
    PutDouble(out, static_cast<double>(date->julian()));
  } else {
    out += Header(v.name, 'L', 1, 0);
    out.push_back(std::get<bool>(v.value) ? 1 : 0);
  }
  return Status::Ok();
}

Status WriteAll(int fd, const std::string& bytes, const std::string& name) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal may interrupt the write before any byte is taken; the same rest is then tried
    // again. Short writes just advance done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Status::Io(name + ": " + SystemErrorText(errno));
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd) != 0) return Status::Io(name + ": " + SystemErrorText(errno));
  return Status::Ok();
}

}  // namespace

Result<std::string> EncodeMem(const std::vector<MemVar>& vars) {
  std::string out;
  for (const MemVar& v : vars) {
    Status s = AppendVar(out, v);
    if (!s.ok()) return s;
  }
  out.push_back('\x1A');
  return out;
}

Status WriteMemFile(const std::filesystem::path& file, const std::vector<MemVar>& vars) {
  Result<std::string> bytes = EncodeMem(vars);
  if (!bytes.ok()) return bytes.status();
  // The temporary name lies in the directory of the target, because rename cannot cross file
  // systems.
  std::string tmp = file.string() + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Status::Io(tmp + ": " + SystemErrorText(errno));
  Status s = WriteAll(fd, *bytes, tmp);
  // The descriptor is closed in either case, but a failing close does not replace an earlier
  // error.
  if (::close(fd) != 0 && s.ok()) s = Status::Io(tmp + ": " + SystemErrorText(errno));
  if (s.ok() && std::rename(tmp.c_str(), file.c_str()) != 0)
    s = Status::Io(file.string() + ": " + SystemErrorText(errno));
  if (!s.ok()) ::unlink(tmp.c_str());
  return s;
}

}  // namespace vx::app
