// The repair a damaged table can be given without losing what it holds:
// its header names more records than the file holds (the count disagrees
// with the file size, or the last record is torn). The repaired table keeps
// every whole record; the original is kept as a copy beside it. Nothing
// here runs on its own: the program asks the user first.
#pragma once

#include <string>

#include "base/status.h"
#include "data/fs.h"

namespace vx::data {

// Whether the table `path` (its exact path) is damaged in the way
// RepairCount() mends: a header that holds together but names more
// records than the file holds.
bool RepairableByCount(FileSystem& fs, const std::string& path);

// The name the copy of the original gets: `path` with the extension ".BAK",
// or ".B01" ... ".B99" when that is taken.
std::string RepairCopyName(FileSystem& fs, const std::string& path);

// Copies the table (and its .DBT, as "<copy stem>.TBK") to `copy`, synced,
// then writes the header with the count of the whole records the file
// holds. A torn last record is left out. Errors of the copy leave the
// table untouched; corrupt when the table is damaged in another way too.
Status RepairCount(FileSystem& fs, const std::string& path, const std::string& copy);

}  // namespace vx::data
