// Creates a complete program directory from the templates kept as text in
// the source tree (templates/*.txt, templates/docs/*.TXT): every master
// table with its shipped records (tax codes, the chart register and the chart
// DATEV-03, printers, settings, help texts), the empty structure templates of
// the year files and of the chart files, and the four documents.
//
// No index file is written: the first start finds the master indexes
// missing, shows the data-safety notice and builds them, as every start
// does after index files were lost.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "data/fs.h"

namespace vx::data {

// Installs into `dir` (created when missing; its parent must exist) from
// `templates_dir`, both reached through `fs`.
// Errors (nothing of the directory's previous content is changed):
//   exists    `dir` already holds a program directory (any of the master
//             tables), or a file the installation would write
//   invalid   a template is unreadable, does not match the data model, or
//             one the program needs is missing
//   io        writing failed; the files written so far are removed again
Status Install(FileSystem& fs, const std::string& dir, const std::string& templates_dir);

// `vxkbr --install DIR`: installs into `dir` on the real file system from
// the templates found beside `executable` (FindTemplatesDir; an empty path
// means the running program). not_found when there are no templates.
Status InstallProgramDirectory(const std::string& dir,
                               const std::filesystem::path& executable = {});

// Where the templates of the program `executable` are looked for, in this
// order:
//   <exe dir>/templates                 handed out beside the program
//   <exe dir>/../share/vxkbr/templates  installed (`cmake --install`, any
//                                       prefix; the path the build names)
//   <exe dir>/../templates              a build directory in the source tree
//   <source tree>/templates             any other build directory of the
//                                       source tree the program was built from
std::vector<std::filesystem::path> TemplateCandidates(const std::filesystem::path& executable);

// The first of `candidates` that holds PARAM01.txt; nullopt when none does.
std::optional<std::filesystem::path> FirstTemplatesDir(
    const std::vector<std::filesystem::path>& candidates);

// The templates directory of an installed or built program: the first of
// TemplateCandidates(executable) that holds them.
std::optional<std::filesystem::path> FindTemplatesDir(const std::filesystem::path& executable);

}  // namespace vx::data
