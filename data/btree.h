// The B+tree of an index file: fixed-size entries (key + record number,
// compared with memcmp) kept in leaf pages chained both ways, with inner
// pages of separators above them. The tree works on pages of a PageCache
// and never trusts a page: a count, a child or a sibling that does not fit
// gives a corrupt Status, never a wild read.
//
// Node page layout (all integers little-endian):
//
//   offset  size  meaning
//   0       4     checksum (written and checked by the PageCache)
//   4       1     kind: 1 leaf, 2 inner, 3 free
//   5       1     0
//   6       2     count: entries of a leaf, separators of an inner page
//   8       4     leaf: next leaf (0 = last); inner: leftmost child;
//                 free: next free page (0 = end of the free list)
//   12      4     leaf: previous leaf (0 = first); otherwise 0
//   16      ...   leaf: count entries of E bytes;
//                 inner: count items of a separator (E bytes) followed by
//                 the child (4 bytes) holding the entries >= that separator
//
// Invariants: entries of a leaf ascend; every entry of child i of an inner
// page is >= separator i-1 and < separator i; all leaves are at depth
// height-1 below the root; no page but the root is empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/index_cache.h"

namespace vx::data {

// The shape of a tree as the index header stores it.
struct TreeShape {
  uint32_t root = 0;    // 0: the tree is empty
  uint32_t height = 0;  // levels; 1 = the root is a leaf
  uint32_t entries = 0;
  uint32_t pages = 1;  // pages in the file, the header page included
  uint32_t free_head = 0;
};

// A position in the tree: entry `index` of leaf page `leaf`. leaf 0 is the
// position after the last (or before the first) entry.
struct TreePos {
  uint32_t leaf = 0;
  int index = 0;
  bool valid() const { return leaf != 0; }
};

class BTree {
 public:
  static constexpr int kNodeHeader = 16;

  // REQUIRES: entry_size <= MaxEntrySize(cache.page_size()).
  BTree(PageCache& cache, int entry_size, const TreeShape& shape);

  // The largest entry a page of `page_size` holds (at least four per inner page).
  static int MaxEntrySize(uint32_t page_size);

  const TreeShape& shape() const { return shape_; }
  int entry_size() const { return entry_size_; }
  // Bumped by every change, so cursors can tell that their position moved.
  uint64_t version() const { return version_; }

  // Adds an entry. Exists when it is already there.
  Status Insert(std::string_view entry);
  // Removes an entry. NotFound when it is not there.
  Status Erase(std::string_view entry);

  // The first entry >= `target` (an entry-sized byte string; shorter
  // targets are padded with zero bytes), or an invalid position.
  Result<TreePos> LowerBound(std::string_view target);
  Result<TreePos> First();
  Result<TreePos> Last();
  // REQUIRES: pos.valid().
  Result<TreePos> Next(TreePos pos);
  Result<TreePos> Prev(TreePos pos);
  // The entry at a position. REQUIRES: pos.valid(), a position this tree
  // returned since its last change.
  Result<std::string_view> EntryAt(TreePos pos);
  // Copies the entries from `*pos` on, along the leaves, into `out` (up to
  // `max` entries of entry_size() bytes) and moves *pos to the entry after
  // the last one copied (invalid past the end); returns how many. Checks
  // the leaves as Next() does. REQUIRES: pos->valid().
  Result<size_t> EntriesFrom(TreePos* pos, char* out, size_t max);

  // Replaces the whole tree by `n` entries stored one after another in
  // `sorted` (ascending, no duplicates), written sequentially from page 1
  // (a TreeLoader given all entries at once).
  // REQUIRES: the cache is empty of dirty pages of this file.
  Status Build(const char* sorted, size_t n);

  // Walks the whole tree and checks every invariant; returns the number of
  // entries in `*entries`. For tests and the fuzzer.
  Status Check(uint64_t* entries);

 private:
  struct PathStep {
    uint32_t page;
    int child;       // index of the child taken (inner pages)
    uint8_t* bytes;  // the cached page (no page leaves the cache during an operation)
  };

  int LeafCapacity() const;
  int InnerCapacity() const;
  int Compare(const uint8_t* a, const uint8_t* b) const;
  Result<uint8_t*> Node(uint32_t page, int level);
  Status Descend(std::string_view target, std::vector<PathStep>* path);
  Result<uint32_t> NewPage();
  void FreePage(uint32_t page);

  Status InsertIntoLeaf(std::vector<PathStep>& path, const uint8_t* entry);
  Status InsertIntoParent(std::vector<PathStep>& path, size_t level, const uint8_t* separator,
                          uint32_t right);
  Status SplitLeaf(std::vector<PathStep>& path, uint8_t* leaf, int pos, const uint8_t* entry);
  Status SplitInner(std::vector<PathStep>& path, size_t level, uint8_t* node, int pos,
                    const uint8_t* separator, uint32_t right);
  struct Neighbourhood {
    int j = 0;  // the separator between the two
    uint32_t left = 0, right = 0;
    uint8_t* l = nullptr;
    uint8_t* r = nullptr;
  };
  Result<Neighbourhood> Neighbours(std::vector<PathStep>& path, size_t level);
  Status Rebalance(std::vector<PathStep>& path, size_t level);
  Status RebalanceLeaf(std::vector<PathStep>& path, size_t level, uint8_t* parent);
  Status MergeLeaves(const Neighbourhood& pair, int leaf_level, uint8_t* parent);
  void BalanceLeaves(const Neighbourhood& pair, uint8_t* parent);
  Status RebalanceInner(std::vector<PathStep>& path, size_t level, uint8_t* parent);
  Status ShrinkRoot();

  friend class TreeLoader;
  Status CheckFreeList();
  Status CheckNode(uint32_t page, int level, const std::string* low, const std::string* high,
                   uint64_t* entries, uint32_t* prev_leaf);

  PageCache& cache_;
  int entry_size_;
  TreeShape shape_;
  uint64_t version_ = 0;
  uint32_t check_visits_ = 0;
};

// The bulk build of a tree whose number of entries is known in advance,
// from entries given in ascending order in pieces of any size. Every page
// number follows from that number: leaves 1..L, each spread evenly and
// filled to nine tenths, then each inner level after the one below it, the
// root last. Leaves are written in groups, an inner page as soon as its
// last child is known, so the loader holds a group of leaves and one page
// per level, however many entries come.
//
// Invariant: after Finish() returned ok the tree holds exactly the entries
// added, in pages byte for byte those of Build() of the same entries.
class TreeLoader {
 public:
  // Starts replacing the tree by `n` entries (forgetting its cached pages).
  // REQUIRES: as Build(); nothing else uses the tree until Finish().
  TreeLoader(BTree& tree, size_t n);

  // The next `count` entries, stored one after another: ascending, above
  // every entry added before, no duplicates. Invalid when more than the
  // announced number come; io when a write fails (the loader then refuses
  // every further call).
  Status Add(const char* entries, size_t count);
  // Writes what is left and gives the tree its shape. Invalid when fewer
  // entries than announced came.
  Status Finish();

 private:
  // One inner level: its node being filled and where its pages start.
  struct Level {
    size_t children = 0;  // pages of the level below
    size_t nodes = 0;
    uint32_t first_page = 0;
    size_t node = 0;   // the node being filled
    size_t taken = 0;  // children it has
    std::vector<uint8_t> page;
  };

  void StartLeaf();
  Status FlushLeaves();
  Status AddChild(size_t level, const uint8_t* first, uint32_t page);

  BTree& tree_;
  size_t n_;
  size_t e_;
  size_t page_size_;
  size_t leaves_ = 0;
  uint32_t pages_ = 1;  // pages of the finished file, the header included
  std::vector<Level> levels_;
  std::vector<uint8_t> chunk_;  // the group of leaves being filled
  size_t chunk_start_ = 0;      // its first leaf
  size_t leaf_ = 0;             // the leaf being filled
  size_t in_leaf_ = 0;          // entries it has
  size_t added_ = 0;
  Status status_;
};

}  // namespace vx::data
