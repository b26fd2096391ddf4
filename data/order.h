// An order: an index file bound to an open table. It knows how to compute
// the key of a record (order_key.h), keeps the index up to date when the
// work area tells it about appended and changed records, and rebuilds the
// index silently when the file is missing, damaged, half-written by a crash,
// built for another key or stale against the table (changed by another
// program since).
//
// Deleting a record only marks it: its entry stays in the index (hidden
// deleted records are skipped by the work area); Pack() and Zap() of the
// table are followed by Rebuild().
//
// Shared tables (a network installation): every move and change first
// looks whether another program has changed the index file and then forgets
// its cached pages. Changes need the table's lock, held until Sync(). An
// index found half-written or damaged while another workstation is writing
// it is not rebuilt: the call gives a locked Status, to be tried again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/expr/value.h"
#include "data/files.h"
#include "data/index_file.h"
#include "data/order_key.h"
#include "data/table.h"

namespace vx::data {

// What the index's header records of its table: the record count and a
// stamp of the table's header (version, date of the last change, header
// and record length) as it is on the disk.
Result<TableState> CurrentTableState(Table& table);

// The memory one rebuild (all the orders it builds together) uses for
// keys, sorting and merging, in bytes (default 32 MiB). When the keys of
// the whole table fit, it is sorted in memory as one; otherwise the table
// is read in slices of consecutive records, each slice sorted and written
// as a run to a work file beside each index (see RebuildWorkFile), and the
// runs are merged straight into the index's pages. The work files are
// removed when the rebuild ends, whether it succeeded or not. On top of the
// budget come the blocks the table is read in (1 MB per reading thread, at
// most eight) and 64 pages per index being written. Process-wide; tests
// and benchmarks change it.
inline constexpr size_t kDefaultRebuildBudget = size_t{32} << 20;
void SetRebuildBudget(size_t bytes);
size_t RebuildBudget();
// The work file of a rebuild of the index `index_path`: the same name with
// the extension ".SRT" (no file of the program has it). One left by a crash
// is overwritten by the next rebuild.
std::string RebuildWorkFile(const std::string& index_path);

// A record as the table holds it or is about to hold it.
struct KnownRecord {
  uint32_t recno;
  std::string_view bytes;
};

// Invariant: between calls the index holds exactly one entry (key of the
// record, record number) per record of the table, as of the last call the
// work area made. An index found inconsistent on the way (damage, an entry
// missing or doubled) is rebuilt from the table and the call completed.
// REQUIRES: the table outlives its orders. Calls that compute keys throw
// FatalError when the key expression fails on a record (only possible for
// expressions the key builder evaluates).
class Order {
 public:
  // Opens the index file `path` (found without regard to case; created
  // under this name when missing) of `table` for key `expression`. Invalid
  // when the expression does not compile against the table's fields or gives
  // no indexable key; io when the file cannot be read or written.
  static Result<std::unique_ptr<Order>> Open(Table& table, const std::string& path,
                                             std::string_view expression,
                                             const IndexOptions& options = {});
  // Creates (or replaces) the index file and builds it from the table.
  static Result<std::unique_ptr<Order>> Create(Table& table, const std::string& path,
                                               std::string_view expression,
                                               const IndexOptions& options = {});
  // Opens the indexes of a table in their order; the ones that need a
  // rebuild are rebuilt together in one pass over the table.
  static Result<std::vector<std::unique_ptr<Order>>> OpenAll(Table& table,
                                                             const std::vector<IndexRef>& indexes,
                                                             const IndexOptions& options = {});
  // Rebuilds orders of one table from the table in one pass (after Pack,
  // Zap, or as a reorganisation). REQUIRES: every order belongs to `table`.
  static Status RebuildAll(Table& table, std::span<Order* const> orders);

  ~Order();  // Sync(); call it yourself to see a failure

  const std::string& path() const { return path_; }
  const std::string& expression() const { return key_.expression(); }
  KeyType key_type() const { return key_.type(); }
  int key_length() const { return key_.length(); }
  const KeyBuilder& key_builder() const { return key_; }
  IndexFile& file() { return *file_; }
  // Empty unless the index was rebuilt when opened, or when a seek found it
  // out of step with its table; then why.
  const std::string& rebuild_reason() const { return rebuild_reason_; }

  // The key of a record (its bytes as stored, deletion flag first).
  // Throws FatalError when the key expression fails on the record.
  std::string KeyOf(std::string_view record, uint32_t recno) const;
  // The key bytes to Seek() for a search value (see KeyBuilder::SeekKey).
  Result<std::string> SeekKey(const expr::Value& v) const { return key_.SeekKey(v); }

  // --- keeping the index up to date (called by the work area) ------------
  // The table's write may come before or after these calls: an index that
  // must be mended on the way is rebuilt from the table with the record
  // given here taking the place of the stored one.
  //
  // Record `recno` was (or is being) appended with the bytes `record`.
  Status OnAppend(uint32_t recno, std::string_view record);
  // Record `recno` changes from `before` to `after`; moves its entry when
  // the key changed.
  Status OnChange(uint32_t recno, std::string_view before, std::string_view after);
  // The same in two steps, for a work area that changes the record in
  // place: BeforeChange with the old bytes, AfterChange with the new ones.
  Status BeforeChange(uint32_t recno, std::string_view record);
  Status AfterChange(uint32_t recno, std::string_view record);
  // Rebuilds this index from the table.
  Status Rebuild();
  // Records the table's state and makes the index durable. Call it after
  // the table's Flush(), so the stamp is that of the table on the disk.
  Status Sync();

  // --- the position in index order ----------------------------------------
  bool valid() const { return cursor_.valid(); }
  // REQUIRES: valid().
  uint32_t recno() const { return cursor_.recno(); }
  std::string_view key() const { return cursor_.key(); }
  Status First();
  Status Last();
  // REQUIRES: valid(). Past either end valid() turns false.
  Status Next();
  Status Prev();
  // The record numbers from the current entry on, up to `max` of them, the
  // position moved past them (see IndexCursor::NextRecnos): a long walk in
  // index order a block at a time. A damaged index is rebuilt and the
  // block read again, as for the other moves.
  Status NextRecnos(uint32_t* out, size_t max, size_t* count);
  // Soft seek: positions at the first key >= `key`; returns whether that
  // key starts with `key` (see IndexCursor::Seek).
  Result<bool> Seek(std::string_view key);
  // Seek for a search value: SeekKey() then Seek().
  Result<bool> SeekValue(const expr::Value& v);
  // Positions at the entry of record `recno` whose bytes are `record` (after
  // a GOTO, or when this order becomes the controlling one); false when
  // the index holds no such entry.
  Result<bool> Locate(uint32_t recno, std::string_view record);

 private:
  Order(Table& table, std::string path, KeyBuilder key, std::unique_ptr<IndexFile> file);
  static Result<std::unique_ptr<Order>> Prepare(Table& table, const std::string& path,
                                                std::string_view expression,
                                                const IndexOptions& options, bool create);
  static Result<std::unique_ptr<Order>> InMemory(Table& table, const std::string& path,
                                                 KeyBuilder key, const IndexIdentity& identity,
                                                 const IndexOptions& options);
  static Status RebuildWith(Table& table, std::span<Order* const> orders, const KnownRecord* known);
  Status Mend(uint32_t recno, std::string_view record);
  Status Heal();
  Status Refresh();
  // Whether the entry the cursor stands on has the key of its record as the
  // table holds it now (true when the cursor is not valid, while a change
  // or an append is under way, and on a network installation, where other
  // workstations change table and index one after the other).
  Result<bool> EntryMatchesRecord();

  Table& table_;
  std::string path_;
  KeyBuilder key_;
  std::unique_ptr<FileSystem> private_fs_;  // holds file_ for another program's index
  std::unique_ptr<IndexFile> file_;
  IndexCursor cursor_;       // on *file_
  std::string pending_key_;  // BeforeChange's key
  uint32_t pending_recno_ = 0;
  std::string rebuild_reason_;
};

}  // namespace vx::data
