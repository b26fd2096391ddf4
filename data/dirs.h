// The program directory, the current directory inside it, the file search
// path and the directory functions MD, CD and RD.
//
// The program always works inside its program directory: the current
// directory is the program directory itself or one of its client and year
// directories, kept here as a path relative to the program directory (the
// process's own working directory is never changed). Every path handed in
// ("01\1994", "01/1994", "..", the program directory's own absolute path, or
// one below it) is resolved against the current directory and refused when
// it would lead outside the program directory.
//
// Search path: a name not found in the current directory is looked up in the
// program directory, but only for the files that live there (the master
// tables with their memo and index files, the documents). A year file or a
// chart copy that is missing in a year directory is reported as missing and
// never replaced by the template or master chart of the same name.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "data/fs.h"

namespace vx::data {

// Invariant: current_ is "" (the program directory) or a relative path of
// plain names below it ("01", "01/2026").
class Dirs {
 public:
  // REQUIRES: `program_dir` is the path of an existing directory; `fs`
  // outlives this object.
  Dirs(FileSystem& fs, std::string program_dir);

  FileSystem& fs() const { return fs_; }
  const std::string& program_dir() const { return root_; }
  // The current directory relative to the program directory ("" = itself).
  const std::string& current() const { return current_; }
  // The current directory as a path the file system understands.
  std::string CurrentPath() const;
  bool InProgramDir() const { return current_.empty(); }

  // The relative path `path` leads to from the current directory, or Invalid
  // when it leaves the program directory or is not a usable path.
  Result<std::string> Resolve(std::string_view path) const;

  // MD, CD, RD: true exactly when the directory was created, made current,
  // removed. A path that would leave the program directory gives false.
  // RD refuses the current directory and the program directory itself.
  bool Md(std::string_view path);
  bool Cd(std::string_view path);
  bool Rd(std::string_view path);

  // The file system path of the existing file `name` (relative to the
  // current directory; any case): in the current directory, else, for a
  // bare name of a file that belongs to the program directory, there.
  // not_found naming the file otherwise; Invalid for a name that leaves the
  // program directory.
  Result<std::string> Find(std::string_view name) const;
  bool Exists(std::string_view name) const { return Find(name).ok(); }

  // The file system path to create `name` at in the current directory: the existing
  // file's own spelling when one of any case exists, else the upper-case
  // name. Invalid when `name` leaves the program directory.
  Result<std::string> NewFile(std::string_view name) const;

  // The same two for the program directory, whatever the current directory.
  Result<std::string> FindInProgramDir(std::string_view name) const;
  Result<std::string> NewFileInProgramDir(std::string_view name) const;

  // True for the names the search path may find in the program directory.
  static bool BelongsToProgramDir(std::string_view file_name);

 private:
  std::string FullPath(const std::string& relative) const;
  Result<std::string> FindIn(const std::string& relative_dir, std::string_view name) const;
  Result<std::string> NewFileIn(const std::string& relative_dir, std::string_view name) const;

  FileSystem& fs_;
  std::string root_;
  std::string current_;
};

}  // namespace vx::data
