/*
 * Turns names typed by the user into file system paths that stay below the program directory.
 * Resolve reduces a path to plain components relative to the root, and the directory functions and
 * file lookups work on that result, joined to the root by FullPath. Only Cd changes the object,
 * and it stores nothing but a resolved path, which keeps current_ free of dots and backslashes.
 * Lookups ignore case and hand back the spelling found on disk.
 */
#include "data/dirs.h"

#include <filesystem>
#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "data/paths.h"

namespace vx::data {
namespace {

// Empty components are dropped, so "01//2026/" gives "01" and "2026". The parts are views into
// `path` and must not outlive it.
std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out = out.empty() ? p : out + "/" + p;
  return out;
}

// Works on the text alone, so the path need not exist; without a trailing slash two spellings of a
// directory compare equal. If no absolute form can be had, the path is normalised as given.
std::string Normal(const std::string& path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  std::string out = (ec ? std::filesystem::path(path) : abs).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

Dirs::Dirs(FileSystem& fs, std::string program_dir) : fs_(fs), root_(std::move(program_dir)) {}

std::string Dirs::FullPath(const std::string& relative) const {
  return relative.empty() ? root_ : JoinPath(root_, relative);
}

std::string Dirs::CurrentPath() const { return FullPath(current_); }

// The components need not exist, which lets Md resolve a directory it is about to create.
Result<std::string> Dirs::Resolve(std::string_view path) const {
  std::string p = SlashPath(path);
  auto outside = [&] {
    return Status::Invalid(Dos("Pfad außerhalb des Programmverzeichnisses: \"") +
                           std::string(path) + "\"");
  };
  std::vector<std::string> parts;
  if (!p.empty() && p.front() == '/') {
    std::string root = Normal(root_);
    std::string abs = Normal(p);
    // The slash in the prefix keeps a sibling out: with the root "/w/p", "/w/p/01" passes and
    // "/w/p2" does not. Dots are already folded, so "/w/p/../etc" arrives here as "/w/etc" and is
    // refused.
    if (abs != root && abs.rfind(root + "/", 0) != 0) return outside();
    p = abs.substr(root.size());
  } else {
    for (std::string_view c : Split(current_)) parts.emplace_back(c);
  }
  for (std::string_view c : Split(p)) {
    if (c == ".") continue;
    if (c == "..") {
      // Checked at each step, so a path that climbs above the root is refused even if later
      // components would lead back in.
      if (parts.empty()) return outside();
      parts.pop_back();
      continue;
    }
    VX_RETURN_IF_ERROR(CheckFileName(c));
    std::string dir = Join(parts);
    Result<std::string> found = FindNoCase(fs_, JoinPath(FullPath(dir), c));
    // Takes the spelling on disk, so current_ and the comparisons in Rd do not depend on how the
    // user typed the name. A component that is not found stays as typed.
    parts.push_back(found.ok() ? BaseName(*found) : std::string(c));
  }
  return Join(parts);
}

bool Dirs::Md(std::string_view path) {
  Result<std::string> rel = Resolve(path);
  // An empty result is the program directory itself.
  if (!rel.ok() || rel->empty() || fs_.Exists(FullPath(*rel))) return false;
  return fs_.MakeDir(FullPath(*rel)).ok();
}

bool Dirs::Cd(std::string_view path) {
  Result<std::string> rel = Resolve(path);
  // An empty path resolves to the current directory, so Cd("") succeeds and changes nothing.
  if (!rel.ok() || !fs_.IsDirectory(FullPath(*rel))) return false;
  current_ = *rel;
  return true;
}

bool Dirs::Rd(std::string_view path) {
  Result<std::string> rel = Resolve(path);
  if (!rel.ok() || rel->empty() || !fs_.IsDirectory(FullPath(*rel))) return false;
  // Parents of the current directory are refused too: in "01/2026", "01" matches by the prefix
  // "01/". The slash keeps "01" removable while "012/1994" is current.
  if (current_ == *rel || current_.rfind(*rel + "/", 0) == 0) return false;
  return fs_.RemoveDir(FullPath(*rel)).ok();
}

Result<std::string> Dirs::FindIn(const std::string& relative_dir, std::string_view name) const {
  VX_RETURN_IF_ERROR(CheckFileName(name));
  Result<std::string> found = FindNoCase(fs_, JoinPath(FullPath(relative_dir), name));
  // A directory of that name does not count as the file.
  if (found.ok() && fs_.IsDirectory(*found)) {
    return Status::NotFound("Datei " + std::string(name) + " nicht gefunden");
  }
  return found;
}

Result<std::string> Dirs::Find(std::string_view name) const {
  std::string p = SlashPath(name);
  std::string dir_part = DirName(p);
  std::string base = BaseName(p);
  Result<std::string> dir = dir_part.empty() ? Result<std::string>(current_) : Resolve(dir_part);
  if (!dir.ok()) return dir.status();
  Result<std::string> found = FindIn(*dir, base);
  // Other errors, such as an unusable name, are passed on instead of being hidden by the second
  // lookup.
  if (found.ok() || found.status().code() != Code::not_found) return found;
  // A name with a directory part means exactly that directory. In the program directory itself the
  // second lookup would repeat the first.
  if (dir_part.empty() && !current_.empty() && BelongsToProgramDir(base)) {
    found = FindIn("", base);
    if (found.ok()) return found;
  }
  return Status::NotFound("Datei " + Upper(base) + " nicht gefunden");
}

Result<std::string> Dirs::NewFileIn(const std::string& relative_dir, std::string_view name) const {
  VX_RETURN_IF_ERROR(CheckFileName(name));
  Result<std::string> existing = FindIn(relative_dir, name);
  if (existing.ok()) return existing;
  // Only a clear "not found" leads to a new name; after any other error the caller gets no path to
  // create.
  if (existing.status().code() != Code::not_found) return existing.status();
  return JoinPath(FullPath(relative_dir), NewFileName(name));
}

Result<std::string> Dirs::NewFile(std::string_view name) const {
  std::string p = SlashPath(name);
  std::string dir_part = DirName(p);
  Result<std::string> dir = dir_part.empty() ? Result<std::string>(current_) : Resolve(dir_part);
  if (!dir.ok()) return dir.status();
  return NewFileIn(*dir, BaseName(p));
}

Result<std::string> Dirs::FindInProgramDir(std::string_view name) const {
  Result<std::string> found = FindIn("", name);
  if (found.ok() || found.status().code() != Code::not_found) return found;
  return Status::NotFound("Datei " + Upper(name) + " nicht gefunden");
}

Result<std::string> Dirs::NewFileInProgramDir(std::string_view name) const {
  return NewFileIn("", name);
}

bool Dirs::BelongsToProgramDir(std::string_view file_name) {
  for (const TableSpec& t : AllTables()) {
    // konten is passed over even when its place is the program directory, so Find reports its
    // files as missing instead of falling back.
    if (t.place != Place::program || t.id == TableId::konten) continue;
    if (EqualsNoCase(t.file, file_name)) return true;
    // The memo name is derived from the table's: X.DBF gives X.DBT.
    if (t.HasMemo() && EqualsNoCase(WithExtension(t.file, ".DBT"), file_name)) return true;
    for (const IndexSpec& i : t.indexes) {
      if (EqualsNoCase(i.file, file_name)) return true;
    }
  }
  for (std::string_view doc : kDocuments) {
    if (EqualsNoCase(doc, file_name)) return true;
  }
  return false;
}

}  // namespace vx::data
