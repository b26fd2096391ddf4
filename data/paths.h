// File naming of the program directory: client and year directories, the
// year file paths (DATVAR), chart file and chart index names, and the checks
// that keep every name the program builds from user input inside the
// program directory.
//
// Names built here are upper case ("01/2026/BUCHEN.DBF"); finding an existing
// file regardless of case and the search path are in data/dirs.h.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/files.h"

namespace vx::data {

// Ok when `name` is a plain file or directory name: not empty, at most 255
// bytes, no "/" or "\", no ":" (drive letters), none of * ? " < > | (which a
// Windows file server refuses), not "." or "..", no control characters.
// Invalid otherwise, with a message naming the text.
Status CheckFileName(std::string_view name);

// Ok when `path` is relative and each of its parts ("/" or "\" separated) is
// a plain name as above, so it can never leave the directory it is taken
// relative to.
Status CheckRelativePath(std::string_view path);

// A DOS path ("01\1994\buchen.dbf") with "/" separators.
std::string SlashPath(std::string_view dos_path);

// The file name a new file gets: upper case.
std::string NewFileName(std::string_view name);

// "01" for client 1. REQUIRES: 1 <= client <= 99.
std::string ClientDirName(int client);

// Ok when `client` is a two-digit client number "01".."99" and `year` a
// four-digit year; Invalid otherwise.
Status CheckClientYear(std::string_view client, std::string_view year);

// "01/2026": the year directory relative to the program directory.
// REQUIRES: CheckClientYear(client, year).ok().
std::filesystem::path YearDirRelative(std::string_view client, std::string_view year);

// The year file paths relative to the program directory (DATVAR): each is
// the year directory followed by the file name.
struct YearPaths {
  std::filesystem::path budbf;     // BUCHEN.DBF
  std::filesystem::path makrodbf;  // MAKRO.DBF
  std::filesystem::path mstdbf;    // MAND_ST.DBF
  std::filesystem::path opdbf;     // OFFPOST.DBF
  std::filesystem::path abdbf;     // ANLAGEN.DBF
  std::filesystem::path nummerdb;  // NUMMER.DBF
  std::filesystem::path ktodbf;    // the chart copy, chart name + ".DBF"
};
// REQUIRES: CheckClientYear(client, year).ok() and CheckChartName(chart).ok().
YearPaths Datvar(std::string_view client, std::string_view year, std::string_view chart);

// Ok when the trimmed chart name is a usable file name stem: 1 to 8
// characters, a plain file name, no ".". Invalid otherwise.
Status CheckChartName(std::string_view chart);

// "DATEV-03.DBF": the chart file of a chart name (trimmed, upper case).
std::string ChartFileName(std::string_view chart);

// The chart index prefix: the trimmed name if it has at most 6 characters,
// else its first 6 characters (upper case). "DATEV-03" -> "DATEV-".
std::string ChartIndexPrefix(std::string_view chart);

// prefix + "01.NTX" ... prefix + "04.NTX", in opening order.
std::array<std::string, 4> ChartIndexFiles(std::string_view chart);

// The four chart indexes with their keys, in opening order.
std::vector<IndexRef> ChartIndexes(std::string_view chart);

// True when a new chart of this name would share its index files with an
// existing one: the first 6 characters agree in capitals.
bool ChartPrefixClash(std::string_view new_chart, std::string_view existing_chart);

}  // namespace vx::data
