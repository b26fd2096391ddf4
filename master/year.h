// Fiscal years: the year proposed for a new year, the files a year
// directory holds and a deletion removes, and the file steps of creating a
// fresh year (the year templates and the chosen chart copied from the
// program directory) and of deleting one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/status.h"
#include "data/dirs.h"

namespace vx::master {

// The year a new year of a client gets: the working date's year when the
// client has none, else the last year + 1 (years follow each other without
// gaps). `years` are the client's years in any order.
int ProposedYear(const std::vector<int>& years, Date working_date);

// True when `text` is a four-digit year 1000..9999 (no blanks); the year
// as a number in `year`.
bool ParseYear(std::string_view text, int* year);

// The files the deletion of a year removes from its directory, upper
// case, in this order: the year tables with their indexes, the chart copy
// of `chart` with its four indexes, NUMMER.DBF and the spool files; the
// safety copies of the balance correction when `has_kor` (BUCHEN.KOR
// exists) and its scratch journal when `has_buchtest`.
std::vector<std::string> YearFilesToDelete(std::string_view chart, bool has_kor, bool has_buchtest);

// The year directory of `client`/`year` as a file-system path. Invalid
// when the two cannot name a directory inside the program directory.
Result<std::string> YearDirPath(const data::Dirs& dirs, std::string_view client,
                                std::string_view year);

// True when directory `dir` exists and holds a table, memo or index file
// (of a year, whatever created it).
bool HoldsYearFiles(data::FileSystem& fs, const std::string& dir);

// Creates the year directory (using an empty one left behind) and copies the empty
// templates BUCHEN, MAKRO, MAND_ST, OFFPOST, ANLAGEN and NUMMER and the
// chart file of `chart` from the program directory into it.
// Errors: exists when the directory already holds year files (nothing is
// written then); invalid for a bad client, year or chart name; not_found
// for a missing template or chart; io.
Status CreateFreshYear(data::Dirs& dirs, std::string_view client, std::string_view year,
                       std::string_view chart);

// Makes the year directory and copies the named templates into it;
// exists when the directory already holds year files.
Status MakeYearDir(data::Dirs& dirs, std::string_view client, std::string_view year,
                   const std::vector<std::string>& templates);

// Removes the files of YearFilesToDelete that exist (any case) and then the
// directory; other files stay, and with them the directory. Returns the
// names removed. Errors: invalid for bad names; io when a file cannot be
// removed.
Result<std::vector<std::string>> DeleteYearFiles(data::Dirs& dirs, std::string_view client,
                                                 std::string_view year, std::string_view chart);

}  // namespace vx::master
