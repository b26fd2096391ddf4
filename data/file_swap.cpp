/*
 * Reorganises tables and swaps files in an order that keeps the old contents until the new ones
 * are complete. ReorganiseTable turns a table id into a path and index list, and ReorganiseTableAt
 * then opens, packs if asked, rebuilds the indexes and closes. CopyInto and ReplaceFile serve
 * whole files: both finish the new file first and make the rename their last step.
 */
#include "data/file_swap.h"

#include "base/error.h"
#include "data/paths.h"
#include "data/record_scanner.h"

namespace vx::data {

Result<std::unique_ptr<Table>> OpenExclusive(FileSystem& fs, const std::string& path) {
  // Tables open exclusively unless asked otherwise; the open lock refuses
  // a table another program has open with a locked Status naming it.
  return Table::Open(fs, path);
}

Result<std::unique_ptr<Table>> OpenExclusive(Dirs& dirs, std::string_view file) {
  Result<std::string> path = dirs.Find(file);
  if (!path.ok()) return path.status();
  return OpenExclusive(dirs.fs(), *path);
}

std::string TableFileOf(TableId id, std::string_view chart) {
  if (id == TableId::konten) return ChartFileName(chart);
  return std::string(Spec(id).file);
}

Status RebuildIndexes(Table& table, const std::vector<IndexRef>& indexes,
                      std::vector<std::unique_ptr<Order>>* kept) {
  FileSystem& fs = table.fs();
  std::vector<IndexRef> targets;
  const std::string dir = DirName(table.path());
  for (const IndexRef& index : indexes) {
    std::string path = JoinPath(dir, index.file);
    Result<std::string> old = FindNoCase(fs, path);
    // A file found under another spelling passes that spelling on, so DATUM.NTX is rebuilt as
    // datum.ntx if that is what was there. Otherwise the name from the data model stands.
    if (old.ok()) {
      VX_RETURN_IF_ERROR(fs.Remove(*old));
      path = *old;
    }
    targets.push_back({path, index.key});
  }
  // Pending table writes go out first, so the new indexes are built over records already written.
  VX_RETURN_IF_ERROR(table.Flush());
  Result<std::vector<std::unique_ptr<Order>>> orders = Order::OpenAll(table, targets);
  if (!orders.ok()) return orders.status();
  // Synced while still open; without `kept` the orders are destroyed on return.
  for (auto& order : *orders) VX_RETURN_IF_ERROR(order->Sync());
  if (kept != nullptr) *kept = std::move(*orders);
  return Status::Ok();
}

Status ReorganiseTableAt(FileSystem& fs, const std::string& path,
                         const std::vector<IndexRef>& indexes, PackMode pack) {
  // The steps run in a lambda so that an early return from any of them still passes through
  // InContext.
  return InContext("beim Reorganisieren von " + BaseName(path), [&]() -> Status {
    Result<std::unique_ptr<Table>> opened = OpenExclusive(fs, path);
    if (!opened.ok()) return opened.status();
    Table& t = **opened;
    bool packs = pack == PackMode::always;
    // The table is searched for deleted records only in this mode; the other two are decided
    // without reading it.
    if (pack == PackMode::when_deleted) {
      Result<bool> deleted = HasDeleted(t);
      if (!deleted.ok()) return deleted.status();
      packs = *deleted;
    }
    // Packing comes before the indexes because it renumbers the records their entries point to.
    if (packs) VX_RETURN_IF_ERROR(t.Pack());
    VX_RETURN_IF_ERROR(RebuildIndexes(t, indexes));
    // The result of closing is returned, so a failure at this last step is reported too.
    return t.Close();
  });
}

Status ReorganiseTable(Dirs& dirs, TableId id, std::string_view chart, PackMode pack) {
  // Checked before the name becomes part of a path: "../X" ends here as invalid.
  if (id == TableId::konten) VX_RETURN_IF_ERROR(CheckChartName(chart));
  Result<std::string> path = dirs.Find(TableFileOf(id, chart));
  if (!path.ok()) return path.status();
  return ReorganiseTableAt(dirs.fs(), *path, IndexesOf(id, chart), pack);
}

Status RemoveIfPresent(FileSystem& fs, const std::string& path) {
  Result<std::string> found = FindNoCase(fs, path);
  // Nothing found counts as success, so the call can be repeated.
  if (!found.ok()) return Status::Ok();
  return fs.Remove(*found);
}

Status SyncFile(FileSystem& fs, const std::string& path) {
  Result<std::unique_ptr<File>> f = fs.Open(path, OpenMode::read_write);
  if (!f.ok()) return f.status();
  return (*f)->Sync();
}

Status CopyInto(FileSystem& fs, const std::string& from, const std::string& to, bool sync) {
  // OLD.DAT is written as OLD.CPY in the same directory, which keeps the rename within one file
  // system.
  const std::string temp = WithExtension(to, ".CPY");
  Status s = CopyFile(fs, from, temp, sync);
  if (s.ok()) s = fs.Rename(temp, to);
  // The result of the removal is dropped so that the caller gets the error that stopped the copy.
  if (!s.ok() && fs.Exists(temp)) (void)fs.Remove(temp);
  return s;
}

Status ReplaceFile(FileSystem& fs, const std::string& replacement, const std::string& target) {
  // The order matters: renamed before its bytes are durable, the replacement could be incomplete
  // under the target's name after a power cut.
  VX_RETURN_IF_ERROR(SyncFile(fs, replacement));
  return fs.Rename(replacement, target);
}

}  // namespace vx::data
