// The bulk build and the full check of the B+tree.
#include <algorithm>
#include <cstring>

#include "base/cp437.h"
#include "data/btree.h"
#include "data/btree_page.h"

namespace vx::data {

using namespace btree_page;

namespace {

// Pages the bulk build writes with one call.
constexpr size_t kBuildChunk = 64;

}  // namespace

// ---------------------------------------------------------------------------
// Bulk build: leaves first, from page 1 on, each level after the one below;
// the root is the last page written.

namespace {
// The number of pages for `n` items of at most `cap` each, and how many
// items the i-th page takes when they are spread evenly.
size_t PagesFor(size_t n, size_t cap) { return (n + cap - 1) / cap; }
// A built page keeps a tenth free, so that the first records added after a
// rebuild do not split nearly every page they reach.
size_t BuildFill(int capacity) { return static_cast<size_t>(capacity - capacity / 10); }
size_t ShareOf(size_t i, size_t n, size_t pages) { return n / pages + (i < n % pages ? 1 : 0); }
}  // namespace

Status BTree::Build(const char* sorted, size_t n) {
  TreeLoader loader(*this, n);
  VX_RETURN_IF_ERROR(loader.Add(sorted, n));
  return loader.Finish();
}

TreeLoader::TreeLoader(BTree& tree, size_t n)
    : tree_(tree),
      n_(n),
      e_(static_cast<size_t>(tree.entry_size_)),
      page_size_(tree.cache_.page_size()) {
  tree_.cache_.Discard();
  tree_.shape_ = TreeShape{};
  ++tree_.version_;
  if (n == 0) return;
  leaves_ = PagesFor(n, BuildFill(tree_.LeafCapacity()));
  if (leaves_ + 1 >= UINT32_MAX) {
    status_ = Status::Io("Datei " + BaseName(tree_.cache_.io().path()) + " ist voll");
    return;
  }
  uint64_t next = leaves_ + 1;
  const size_t fanout = BuildFill(tree_.InnerCapacity()) + 1;
  for (size_t children = leaves_; children > 1;) {
    Level level;
    level.children = children;
    level.nodes = PagesFor(children, fanout);
    level.first_page = static_cast<uint32_t>(next);
    level.page.assign(page_size_, 0);
    next += level.nodes;
    children = level.nodes;
    levels_.push_back(std::move(level));
  }
  pages_ = static_cast<uint32_t>(next);
  chunk_.assign(std::min(leaves_, kBuildChunk) * page_size_, 0);
}

// Sets up the header of leaf leaf_ in the group; its entries follow.
void TreeLoader::StartLeaf() {
  uint8_t* p = chunk_.data() + (leaf_ - chunk_start_) * page_size_;
  const uint32_t no = static_cast<uint32_t>(leaf_ + 1);
  InitNode(p, kLeaf);
  SetCount(p, static_cast<int>(ShareOf(leaf_, n_, leaves_)));
  SetLink1(p, leaf_ + 1 < leaves_ ? no + 1 : 0);
  SetLink2(p, leaf_ > 0 ? no - 1 : 0);
}

Status TreeLoader::Add(const char* entries, size_t count) {
  VX_RETURN_IF_ERROR(status_);
  if (count > n_ - added_) {
    status_ = Status::Invalid("Datei " + BaseName(tree_.cache_.io().path()) +
                              Dos(": mehr Indexeinträge als angekündigt"));
    return status_;
  }
  added_ += count;
  while (count > 0) {
    const size_t want = ShareOf(leaf_, n_, leaves_);
    uint8_t* p = chunk_.data() + (leaf_ - chunk_start_) * page_size_;
    if (in_leaf_ == 0) {
      StartLeaf();
      status_ =
          AddChild(0, reinterpret_cast<const uint8_t*>(entries), static_cast<uint32_t>(leaf_ + 1));
      VX_RETURN_IF_ERROR(status_);
    }
    const size_t take = std::min(want - in_leaf_, count);
    std::memcpy(p + BTree::kNodeHeader + in_leaf_ * e_, entries, take * e_);
    in_leaf_ += take;
    entries += take * e_;
    count -= take;
    if (in_leaf_ < want) break;
    in_leaf_ = 0;
    ++leaf_;
    if (leaf_ - chunk_start_ == kBuildChunk || leaf_ == leaves_) {
      status_ = FlushLeaves();
      VX_RETURN_IF_ERROR(status_);
    }
  }
  return Status::Ok();
}

// Writes the group of leaves [chunk_start_, leaf_) and starts the next.
Status TreeLoader::FlushLeaves() {
  const size_t count = leaf_ - chunk_start_;
  VX_RETURN_IF_ERROR(
      tree_.cache_.WritePages(static_cast<uint32_t>(chunk_start_ + 1), chunk_.data(), count));
  std::fill(chunk_.begin(), chunk_.begin() + count * page_size_, 0);
  chunk_start_ = leaf_;
  return Status::Ok();
}

// Page `page` of the level below starts with the entry `first`: it becomes
// the next child of this level's node, the node's separator before it
// unless it is the node's first child (whose first entry goes up a level).
Status TreeLoader::AddChild(size_t level, const uint8_t* first, uint32_t page) {
  if (level == levels_.size()) return Status::Ok();  // the root has no parent
  Level& l = levels_[level];
  uint8_t* p = l.page.data();
  NodeView v(p, static_cast<int>(e_));
  if (l.taken == 0) {
    InitNode(p, kInner);
    SetCount(p, static_cast<int>(ShareOf(l.node, l.children, l.nodes) - 1));
    v.set_child(0, page);
    VX_RETURN_IF_ERROR(AddChild(level + 1, first, l.first_page + static_cast<uint32_t>(l.node)));
  } else {
    std::memcpy(v.item(static_cast<int>(l.taken - 1)), first, e_);
    v.set_child(static_cast<int>(l.taken), page);
  }
  if (++l.taken < ShareOf(l.node, l.children, l.nodes)) return Status::Ok();
  VX_RETURN_IF_ERROR(tree_.cache_.WritePages(l.first_page + static_cast<uint32_t>(l.node), p, 1));
  std::fill(l.page.begin(), l.page.end(), 0);
  l.taken = 0;
  ++l.node;
  return Status::Ok();
}

Status TreeLoader::Finish() {
  VX_RETURN_IF_ERROR(status_);
  if (added_ != n_) {
    status_ = Status::Invalid("Datei " + BaseName(tree_.cache_.io().path()) +
                              Dos(": weniger Indexeinträge als angekündigt"));
    return status_;
  }
  if (n_ == 0) return Status::Ok();
  TreeShape& shape = tree_.shape_;
  shape.pages = pages_;
  shape.height = static_cast<uint32_t>(levels_.size() + 1);
  shape.root = levels_.empty() ? 1 : levels_.back().first_page;
  shape.entries = static_cast<uint32_t>(n_);
  return Status::Ok();
}

// ---------------------------------------------------------------------------
// Full check.

Status BTree::Check(uint64_t* entries) {
  *entries = 0;
  VX_RETURN_IF_ERROR(CheckFreeList());
  if (shape_.root == 0) {
    if (shape_.height != 0 || shape_.entries != 0) {
      return Damaged(cache_, 0, Dos("leerer Baum mit Einträgen"));
    }
    return Status::Ok();
  }
  if (shape_.height == 0 || shape_.height > kMaxHeight)
    return Damaged(cache_, 0, Dos("falsche Höhe"));
  uint32_t prev_leaf = 0;
  check_visits_ = 0;
  VX_RETURN_IF_ERROR(CheckNode(shape_.root, 0, nullptr, nullptr, entries, &prev_leaf));
  VX_BTREE_ASSIGN(last, cache_.Get(prev_leaf));
  if (Link1(last) != 0) return Damaged(cache_, prev_leaf, "letzte Blattseite hat einen Nachfolger");
  if (*entries != shape_.entries)
    return Damaged(cache_, 0, Dos("Zahl der Einträge passt nicht zum Baum"));
  return Status::Ok();
}

// Every free page is marked free and the list ends within the file.
Status BTree::CheckFreeList() {
  uint32_t n = 0;
  for (uint32_t page = shape_.free_head; page != 0; ++n) {
    if (page >= shape_.pages || n >= shape_.pages)
      return Damaged(cache_, page, "Freiliste fehlerhaft");
    VX_BTREE_ASSIGN(p, cache_.Get(page));
    if (Kind(p) != kFree) return Damaged(cache_, page, "Seite der Freiliste ist belegt");
    page = Link1(p);
  }
  return Status::Ok();
}

Status BTree::CheckNode(uint32_t page, int level, const std::string* low, const std::string* high,
                        uint64_t* entries, uint32_t* prev_leaf) {
  if (++check_visits_ > shape_.pages) return Damaged(cache_, page, "Seite zweimal erreicht");
  VX_BTREE_ASSIGN(p, Node(page, level));
  NodeView v(p, entry_size_);
  const auto in_range = [&](const uint8_t* x) {
    if (low && Compare(x, reinterpret_cast<const uint8_t*>(low->data())) < 0) return false;
    return !(high && Compare(x, reinterpret_cast<const uint8_t*>(high->data())) >= 0);
  };
  const bool leaf = static_cast<uint32_t>(level) + 1 == shape_.height;
  for (int i = 0; i < v.count(); ++i) {
    const uint8_t* x = leaf ? v.entry(i) : v.item(i);
    if (!in_range(x))
      return Damaged(cache_, page, Dos("Eintrag außerhalb des Bereichs der Elternseite"));
    if (i > 0 && Compare(leaf ? v.entry(i - 1) : v.item(i - 1), x) >= 0) {
      return Damaged(cache_, page, Dos("Einträge außer der Reihe"));
    }
  }
  if (leaf) {
    if (Link2(p) != *prev_leaf)
      return Damaged(cache_, page, "falscher Verweis auf die vorige Blattseite");
    if (*prev_leaf != 0) {
      VX_BTREE_ASSIGN(q, cache_.Get(*prev_leaf));
      if (Link1(q) != page)
        return Damaged(cache_, *prev_leaf, Dos("falscher Verweis auf die nächste Blattseite"));
    }
    *prev_leaf = page;
    *entries += static_cast<uint64_t>(v.count());
    return Status::Ok();
  }
  const size_t e = static_cast<size_t>(entry_size_);
  for (int i = 0; i <= v.count(); ++i) {
    const std::string lo = i > 0 ? std::string(reinterpret_cast<char*>(v.item(i - 1)), e) : "";
    const std::string hi = i < v.count() ? std::string(reinterpret_cast<char*>(v.item(i)), e) : "";
    VX_RETURN_IF_ERROR(CheckNode(v.child(i), level + 1, i > 0 ? &lo : low,
                                 i < v.count() ? &hi : high, entries, prev_leaf));
  }
  return Status::Ok();
}

}  // namespace vx::data
