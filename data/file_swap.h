// Work that needs a table to itself and replaces its files: the table
// opened exclusively, a replacement written beside a file and put in its
// place in one step, and the indexes of a table built again from the key
// expressions of the data model (data/files.h). The reorganisations and
// the balance correction do their file work through these, so a table is
// never found half replaced:
//
//   * A replacement is written beside its target (the target's name with
//     another extension), made durable (fsync) and renamed over the
//     target; the rename syncs the directory. A crash at any point leaves
//     the target as it was or the whole replacement; a failing write (a
//     full disk) leaves the target as it was and removes the replacement.
//   * A pack (Table::Pack) follows the same rule through ".PAK".
//   * An index is rebuilt by removing its file and building it again in
//     one pass with the table's other indexes. A crash in between leaves
//     the file missing or short of its end, which the next open of the
//     table's indexes rebuilds (see Order) and the index checks on entering
//     the year or starting the program lead to.
//
// Exclusive means: no other program has the table open (the open lock of
// data/table.h). Work on a whole year takes the year's presence byte of
// data/year_presence.h before it opens the tables; that is the callers'.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/dirs.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/order.h"
#include "data/table.h"

namespace vx::data {

// Opens the table at `path` exclusively. locked, naming the file, while
// another program has it open; not_found; corrupt.
Result<std::unique_ptr<Table>> OpenExclusive(FileSystem& fs, const std::string& path);
// The same for the table `file` found as Dirs::Find finds it.
Result<std::unique_ptr<Table>> OpenExclusive(Dirs& dirs, std::string_view file);

// The file name of table `id` in the data model; for the chart
// (TableId::konten) the file of the chart `chart` ("DATEV-03.DBF"). Its
// indexes are IndexesOf(id, chart).
std::string TableFileOf(TableId id, std::string_view chart = {});

// Replaces the index files `indexes` (names relative to the table's
// directory) of the table opened exclusively by new ones built in one
// pass over the table and synced. A file already there keeps its spelling.
// With `kept` the new orders stay open for the caller.
Status RebuildIndexes(Table& table, const std::vector<IndexRef>& indexes,
                      std::vector<std::unique_ptr<Order>>* kept = nullptr);

// Whether the reorganisation of a table packs it.
enum class PackMode {
  always,        // pack
  when_deleted,  // pack only when a record is marked deleted
  never,         // indexes only (records at fixed positions)
};

// Opens table `id` (found as Dirs::Find finds it; the chart named by
// `chart`) exclusively, packs it as `pack` says, rebuilds its indexes of
// the data model beside it and closes it. Errors: not_found, locked,
// corrupt, io; the table is then as before or packed, never damaged.
Status ReorganiseTable(Dirs& dirs, TableId id, std::string_view chart, PackMode pack);
// The same for the table at `path` with the given indexes.
Status ReorganiseTableAt(FileSystem& fs, const std::string& path,
                         const std::vector<IndexRef>& indexes, PackMode pack);

// Removes the file named as `path` in any case, when there is one.
Status RemoveIfPresent(FileSystem& fs, const std::string& path);

// Makes the file durable.
Status SyncFile(FileSystem& fs, const std::string& path);

// Copies `from` into the place of `to`: written beside `to` under the
// extension ".CPY", synced when `sync`, then renamed over `to`. `to` is
// either as before or the whole copy (after a power cut only when synced:
// an unsynced copy must be synced before it is relied on, as ReplaceFile
// does); a failure removes the ".CPY" file.
Status CopyInto(FileSystem& fs, const std::string& from, const std::string& to, bool sync);

// Puts the file `replacement` in the place of `target` (which may be
// missing): synced, then renamed over it. A failure leaves both as they
// were.
Status ReplaceFile(FileSystem& fs, const std::string& replacement, const std::string& target);

}  // namespace vx::data
