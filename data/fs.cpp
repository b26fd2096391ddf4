/*
 * Implements the helpers that need nothing but the File and FileSystem interfaces, so they behave
 * alike on disk and in memory. The path functions only cut and join strings at '/' and do not
 * touch the file system. ReadWholeFile and CopyFile open their files themselves and close them on
 * return, and FindNoCase builds on the path functions and a directory listing. Errors travel back
 * as Status values, with message texts in German.
 */
#include "data/fs.h"

#include <memory>
#include <vector>

#include "base/cp437.h"
#include "base/text.h"

namespace vx::data {

Status File::ReadExact(uint64_t offset, char* out, size_t n) {
  auto got = ReadAt(offset, out, n);
  if (!got.ok()) return got.status();
  // ReadAt counts a short read as success, so the length is checked here. If 32 bytes are wanted
  // at 100 and 20 arrive, the message says the file ends at 120.
  if (*got != n) {
    return Status::Corrupt(DamagedText(
        path_, "endet bei Position " + std::to_string(offset + *got) + ", " + std::to_string(n) +
                   " Bytes ab " + std::to_string(offset) + " erwartet"));
  }
  return Status::Ok();
}

std::string DirName(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  // Keeps the root: "/HILFE" gives "/", since "" would stand for a bare name.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DamagedText(std::string_view path, std::string_view detail) {
  // Only the literal goes through Dos(); `detail` is added as it comes, so callers convert their
  // own umlauts.
  return "Datei " + BaseName(path) + Dos(" ist beschädigt (") + std::string(detail) + ")";
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

Result<std::string> ReadWholeFile(FileSystem& fs, const std::string& path) {
  Result<std::unique_ptr<File>> f = fs.Open(path, OpenMode::read_only);
  if (!f.ok()) return f.status();
  Result<uint64_t> size = f->get()->Size();
  if (!size.ok()) return size.status();
  // The size is taken once. A file that shrinks before the read gives a corrupt Status; bytes
  // added meanwhile are not read.
  std::string bytes(static_cast<size_t>(*size), '\0');
  VX_RETURN_IF_ERROR(f->get()->ReadExact(0, bytes.data(), bytes.size()));
  return bytes;
}

Status CopyFile(FileSystem& fs, const std::string& from, const std::string& to, bool sync) {
  Result<std::unique_ptr<File>> in = fs.Open(from, OpenMode::read_only);
  if (!in.ok()) return in.status();
  Result<std::unique_ptr<File>> out = fs.Create(to);
  if (!out.ok()) return out.status();
  std::vector<char> buf(size_t{1} << 20);
  Status s;
  // Copies in pieces of 1 MiB until a read returns 0. A file of 2.5 MiB takes three writes, at 0,
  // 1 MiB and 2 MiB, and a fourth read that ends the loop.
  for (uint64_t at = 0; s.ok();) {
    Result<size_t> n = (*in)->ReadAt(at, buf.data(), buf.size());
    if (!n.ok()) s = n.status();
    if (!s.ok() || *n == 0) break;
    s = (*out)->WriteAt(at, buf.data(), *n);
    at += *n;
  }
  if (s.ok() && sync) s = (*out)->Sync();
  // Closes the copy before it may be removed. The result of Remove is dropped so that the caller
  // gets the first error.
  out->reset();
  if (!s.ok()) (void)fs.Remove(to);
  return s;
}

std::string WithExtension(std::string_view path, std::string_view ext) {
  size_t slash = path.rfind('/');
  size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  std::string out(path);
  // A dot before `start` belongs to a directory: in "a.b/HILFE" the dot is at 1 and the name
  // starts at 4, so nothing is cut.
  if (dot != std::string_view::npos && dot >= start) out.resize(dot);
  out += ext;
  return out;
}

Result<std::string> FindNoCase(FileSystem& fs, const std::string& path) {
  if (fs.Exists(path)) return path;
  std::string dir = DirName(path);
  std::string name = BaseName(path);
  // A bare name is looked up in ".", but `dir` stays empty so that the result is a bare name too.
  auto entries = fs.List(dir.empty() ? "." : dir);
  if (!entries.ok()) return Status::NotFound("Datei " + path + " nicht gefunden");
  std::string found;
  for (const std::string& e : *entries) {
    if (!EqualsNoCase(e, name)) continue;
    // Listings are unsorted, so taking the first of several matches would make the choice depend
    // on chance.
    if (!found.empty()) {
      return Status::Invalid("Datei " + path + " gibt es mehrfach in verschiedener Schreibweise (" +
                             found + ", " + e + ")");
    }
    found = e;
  }
  if (found.empty()) return Status::NotFound("Datei " + path + " nicht gefunden");
  return JoinPath(dir, found);
}

}  // namespace vx::data
