// An index file: the entries (key, record number) of one key expression over
// one table, in a B+tree of fixed-size pages. Opening reads the header page
// only; a change of one record rewrites the pages on one path of the tree
// (O(log n)), never the whole file.
//
// Header page (page 0; integers little-endian):
//
//   offset  size  meaning
//   0       4     checksum of the page (as every page, see index_cache.h)
//   4       8     magic "VXKBRNDX"
//   12      2     format version (1)
//   14      2     flags: bit 0 set while the file is being written; cleared
//                 by Sync(). Found set on open: a crash left it half-written.
//   16      4     page size (a power of two, 128 .. 65536)
//   20      1     key type 'C', 'N' or 'D'
//   21      1     0
//   22      2     key length (bytes of the stored key)
//   24      4     root page (0 = no entries)
//   28      4     height of the tree
//   32      4     number of entries
//   36      4     number of pages in the file, the header included
//   40      4     first free page (0 = none)
//   44      4     record count of the table when the index was last synced
//   48      8     stamp of the table then (see TableState)
//   56      8     change counter, raised by every write of the header
//   64      2     length n of the key expression (at most 255)
//   66      n     the key expression as written (cp437)
//
// Keys: see index_key.h. A file written by another program, a damaged
// header or a header that does not match the file size is refused with a
// corrupt Status naming the file and the offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/btree.h"
#include "data/index_cache.h"
#include "data/index_key.h"

namespace vx::data {

// What an index is built for: its key expression, the type and length of its keys.
struct IndexIdentity {
  std::string expression;
  KeyType type = KeyType::character;
  int key_length = 0;  // stored key bytes (8 for N, 4 for D)
};

// What the index knew of its table when it was last synced. The stamp is
// opaque here; the Order fills it from the table file (its size, header and
// modification time), so a table changed by another dBASE tool is noticed.
struct TableState {
  uint32_t records = 0;
  uint64_t stamp = 0;
  bool operator==(const TableState&) const = default;
};

struct IndexOptions {
  uint32_t page_size = 4096;  // for new files; an existing file keeps its own
  size_t cache_pages = 64;    // the page cache of one open index
  bool verify_checksums = true;
  // Other programs may use the file at the same time (a network
  // installation): a writer holds a lock on the file from its first change
  // to the end of its Sync(), so nobody rebuilds an index another program
  // is writing.
  bool shared = false;
  // An existing file that is no index of this program (another program's
  // index, such as those of VX-Auftrag) is left as it is: the order keeps
  // its index in memory instead, built anew at every open. Off: such a file
  // is replaced by an index of this program (the indexes of an older version).
  bool keep_foreign = false;
};

class IndexCursor;

// False when `f` holds the start of a file that is no index of this
// program (another magic); true for one of ours, damaged or not, and for a
// file too short to tell.
bool LooksLikeOwnIndex(File& f);

// True when another program holds the writer's lock of the index file `f`
// (see IndexOptions::shared).
bool IndexWrittenElsewhere(File& f);

// Invariant: the header in memory describes the tree in the cache plus the
// file; the header on disk is either clean and describes the file, or has
// the writing flag set.
class IndexFile {
 public:
  static constexpr int kHeaderFixed = 66;
  static constexpr int kMaxExpression = 255;
  // The byte locked by a writer of a shared index (far beyond any page).
  static constexpr uint64_t kWriterLock = uint64_t{1} << 40;

  // Creates an empty index over `io` (the file is truncated).
  // Invalid when the identity does not fit (key length, expression length,
  // a key too long for the page size).
  static Result<std::unique_ptr<IndexFile>> Create(std::unique_ptr<File> io,
                                                   const IndexIdentity& identity,
                                                   const IndexOptions& options = {});
  // Opens an existing index, reading its header page. Corrupt when the file
  // is not an index of this program or its header does not hold together.
  static Result<std::unique_ptr<IndexFile>> Open(std::unique_ptr<File> io,
                                                 const IndexOptions& options = {});
  ~IndexFile();  // syncs; a failure leaves the file marked half-written

  // Empty when the index fits `identity` and `table`, else why not (for the
  // log): half-written, another key expression or key type, another table
  // state. The expression is compared without regard to case and blanks.
  std::string StaleReason(const IndexIdentity& identity, const TableState& table) const;

  const std::string& name() const { return io_->path(); }
  const IndexIdentity& identity() const { return identity_; }
  // True when the index was built for `identity` (the expression compared
  // without regard to case and blanks).
  bool SameKey(const IndexIdentity& identity) const;
  uint32_t entries() const { return tree_->shape().entries; }
  const TreeShape& shape() const { return tree_->shape(); }
  uint32_t page_size() const { return page_size_; }
  // False when the file was found half-written when opened.
  bool clean_on_open() const { return clean_on_open_; }
  const TableState& table_state() const { return table_; }
  // Recorded with the next Sync().
  void SetTableState(const TableState& table);

  // Adds / removes the entry (key, recno). REQUIRES: key has key_length bytes.
  // Exists / NotFound when the entry is / is not there.
  Status Insert(std::string_view key, uint32_t recno);
  Status Erase(std::string_view key, uint32_t recno);

  // Replaces every entry by `n` entries (key + record number, see
  // index_key.h) stored one after another in `sorted`, ascending without
  // duplicates, writing the pages sequentially; then syncs.
  Status Build(const char* sorted, size_t n);

  // The same in pieces, for entries that do not fit in memory at once:
  // BeginBuild(n), then AddSorted() with the n entries in ascending order
  // in pieces of any size, then FinishBuild(). The file becomes byte for
  // byte the one Build() writes. From BeginBuild() on the file is marked
  // half-written and takes no other change; a failure or AbandonBuild()
  // leaves it so (the next open rebuilds it).
  Status BeginBuild(size_t n);
  Status AddSorted(const char* entries, size_t count);
  Status FinishBuild();
  void AbandonBuild(const Status& why);

  // Writes every changed page, then the header with the writing flag
  // cleared, each followed by a sync of the file.
  Status Sync();

  // Another process may have changed the file (a network installation,
  // writers serialised by the table's locks): re-reads the header and,
  // when its change counter moved, forgets every cached page. Cursors find
  // their entry again on their next move.
  Status Refresh();

  // Shared files: true when another program is writing the index now (it
  // holds the writer's lock), so its half-written state is no damage.
  bool WrittenElsewhere();

  // Walks the whole tree and checks it (tests, the fuzzer, diagnostics).
  Status Check();

  // Pages written since the file was opened (benchmarks).
  uint64_t pages_written() const { return cache_.pages_written(); }
  uint64_t pages_read() const { return cache_.pages_read(); }
  uint64_t header_writes() const { return header_writes_; }
  size_t cached_pages() const { return cache_.cached(); }

 private:
  friend class IndexCursor;

  IndexFile(std::unique_ptr<File> io, uint32_t page_size, const IndexOptions& options);
  Status ReadHeader(bool first);
  Status WriteHeader(bool writing);
  Status BeginWrite();
  Status LockWriter();
  void UnlockWriter();
  // Bounds the cache after an operation; on a failed change the file stays
  // marked half-written and refuses further changes.
  Status Finish(Status s);
  Status NotBuilding() const;
  uint64_t version() const { return version_base_ + tree_->version(); }

  std::unique_ptr<File> io_;
  uint32_t page_size_;
  PageCache cache_;
  std::unique_ptr<BTree> tree_;
  std::unique_ptr<TreeLoader> loader_;  // while a build runs
  IndexIdentity identity_;
  TableState table_;
  bool table_changed_ = false;
  uint64_t change_counter_ = 0;
  bool writing_ = false;  // the header on disk has the writing flag set
  bool clean_on_open_ = true;
  bool verify_ = true;
  bool shared_ = false;
  bool writer_locked_ = false;
  Status broken_;              // a change failed half-way: no further changes
  uint64_t version_base_ = 0;  // versions of the trees before the last reload
  uint64_t header_writes_ = 0;
};

// A position in an index. Starts unpositioned (valid() false). After the
// index changed (or was refreshed), the next move finds the cursor's entry
// again; when that entry is gone it continues from where it would be.
class IndexCursor {
 public:
  explicit IndexCursor(IndexFile& file);

  bool valid() const { return valid_; }
  // REQUIRES: valid().
  std::string_view key() const;
  uint32_t recno() const;

  Status First();
  Status Last();
  // Positions at the first entry whose key is >= `key` (the soft seek) and
  // returns whether that entry's key starts with `key` (a prefix seek of
  // character keys; a full-length key makes it an exact seek). Numeric and
  // date keys are given encoded (index_key.h); a key longer than the
  // index's keys counts with their length. Past the last entry the cursor
  // is not valid and the result is false.
  Result<bool> Seek(std::string_view key);
  // Positions exactly at (key, recno), or at the entry after where it would
  // be; returns whether it is there.
  Result<bool> SeekEntry(std::string_view key, uint32_t recno);
  // REQUIRES: valid(). Moving past either end leaves the cursor not valid.
  Status Next();
  Status Prev();
  // The record numbers of the entries from the current one on (up to
  // `max`, fewer at the end of the index) into `out`, the cursor moved past
  // them: a walk through the index a block at a time, as Next() would take
  // it. Sets *count (0 when the cursor is not valid).
  Status NextRecnos(uint32_t* out, size_t max, size_t* count);

 private:
  Status Load(Result<TreePos> pos);
  Status Resync(bool* moved);

  std::vector<char> block_;  // entries copied by NextRecnos

  IndexFile& file_;
  TreePos pos_;
  bool valid_ = false;
  std::string entry_;     // key + record number of the current entry
  uint64_t version_ = 0;  // the file's version when pos_ was taken
};

}  // namespace vx::data
