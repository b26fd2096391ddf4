// The work directory of the conversion of older data: new files are written
// there first and moved into place only when all of them are complete (see
// conversion.h for the whole protocol). Also used by RecoverConversion.
#pragma once

#include <string>
#include <vector>

#include "base/status.h"
#include "data/conversion.h"
#include "data/fs.h"
#include "data/table.h"

namespace vx::data {

class ConversionStaging {
 public:
  // `dir` is the program directory; the work directory lies inside it.
  ConversionStaging(FileSystem& fs, std::string dir);

  // Creates the new table that will replace `target` (a path relative to
  // the program directory, as it shall be named) in the work directory.
  Result<std::unique_ptr<Table>> CreateTable(const std::string& target,
                                             const std::vector<FieldDef>& fields);
  // `path` (relative to the program directory) is removed at the end.
  void RemoveLater(const std::string& path);
  // Writes the list of moves and removals, makes it the moment of the
  // conversion and carries it out. REQUIRES: every created table closed.
  Status Commit();
  // Throws the work directory away (before Commit).
  Status Abandon();

  // Finishes a conversion whose list was committed, or throws an unfinished
  // work directory away (RecoverConversion).
  static Result<Recovery> Recover(FileSystem& fs, const std::string& dir);

 private:
  struct Move {
    std::string from;  // relative to the program directory
    std::string to;
  };
  static Status Apply(FileSystem& fs, const std::string& dir, const std::vector<Move>& moves,
                      const std::vector<std::string>& removals);
  static Status RemoveTree(FileSystem& fs, const std::string& path);
  Status MakeDirs(const std::string& rel_dir);

  FileSystem& fs_;
  std::string dir_;
  std::string work_;  // relative: KONVERT.NEU
  std::vector<Move> moves_;
  std::vector<std::string> removals_;
};

}  // namespace vx::data
