#include "data/fs.h"

#include "base/cp437.h"
#include "base/text.h"

namespace vx::data {

Status File::ReadExact(uint64_t offset, char* out, size_t n) {
  auto got = ReadAt(offset, out, n);
  if (!got.ok()) return got.status();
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
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DamagedText(std::string_view path, std::string_view detail) {
  return "Datei " + BaseName(path) + Dos(" ist beschädigt (") + std::string(detail) + ")";
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string WithExtension(std::string_view path, std::string_view ext) {
  size_t slash = path.rfind('/');
  size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  std::string out(path);
  if (dot != std::string_view::npos && dot >= start) out.resize(dot);
  out += ext;
  return out;
}

Result<std::string> FindNoCase(FileSystem& fs, const std::string& path) {
  if (fs.Exists(path)) return path;
  std::string dir = DirName(path);
  std::string name = BaseName(path);
  auto entries = fs.List(dir.empty() ? "." : dir);
  if (!entries.ok()) return Status::NotFound("Datei " + path + " nicht gefunden");
  std::string found;
  for (const std::string& e : *entries) {
    if (!EqualsNoCase(e, name)) continue;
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
