// The bulk build and the full check of the B+tree.
#include <algorithm>
#include <cstring>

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
  cache_.Discard();
  shape_ = TreeShape{};
  ++version_;
  if (n == 0) return Status::Ok();
  std::vector<std::string> firsts;
  std::vector<uint32_t> pages;
  VX_RETURN_IF_ERROR(WriteLeaves(sorted, n, &firsts, &pages));
  shape_.height = 1;
  while (pages.size() > 1) {
    VX_RETURN_IF_ERROR(WriteInnerLevel(&firsts, &pages));
    ++shape_.height;
  }
  shape_.root = pages[0];
  shape_.entries = static_cast<uint32_t>(n);
  return Status::Ok();
}

Status BTree::WriteLeaves(const char* sorted, size_t n, std::vector<std::string>* firsts,
                          std::vector<uint32_t>* pages) {
  const size_t e = static_cast<size_t>(entry_size_);
  const size_t ps = cache_.page_size();
  const size_t leaves = PagesFor(n, BuildFill(LeafCapacity()));
  if (leaves + 1 >= UINT32_MAX) return Status::Io(cache_.io().path() + ": index is full");
  std::vector<uint8_t> chunk(std::min(leaves, kBuildChunk) * ps);
  size_t done = 0;
  for (size_t start = 0; start < leaves; start += kBuildChunk) {
    const size_t count = std::min(kBuildChunk, leaves - start);
    std::fill(chunk.begin(), chunk.begin() + count * ps, 0);
    for (size_t i = 0; i < count; ++i) {
      const size_t leaf = start + i;
      const size_t k = ShareOf(leaf, n, leaves);
      uint8_t* p = chunk.data() + i * ps;
      const uint32_t no = static_cast<uint32_t>(leaf + 1);
      InitNode(p, kLeaf);
      SetCount(p, static_cast<int>(k));
      SetLink1(p, leaf + 1 < leaves ? no + 1 : 0);
      SetLink2(p, leaf > 0 ? no - 1 : 0);
      std::memcpy(p + kNodeHeader, sorted + done * e, k * e);
      firsts->emplace_back(sorted + done * e, e);
      pages->push_back(no);
      done += k;
    }
    VX_RETURN_IF_ERROR(cache_.WritePages(static_cast<uint32_t>(start + 1), chunk.data(), count));
  }
  shape_.pages = static_cast<uint32_t>(leaves + 1);
  return Status::Ok();
}

Status BTree::WriteInnerLevel(std::vector<std::string>* firsts, std::vector<uint32_t>* pages) {
  const size_t e = static_cast<size_t>(entry_size_);
  const size_t ps = cache_.page_size();
  const size_t children = pages->size();
  const size_t nodes = PagesFor(children, BuildFill(InnerCapacity()) + 1);
  std::vector<uint8_t> buf(nodes * ps, 0);
  std::vector<std::string> up_firsts;
  std::vector<uint32_t> up_pages;
  size_t c = 0;
  for (size_t i = 0; i < nodes; ++i) {
    const size_t k = ShareOf(i, children, nodes);
    uint8_t* p = buf.data() + i * ps;
    NodeView v(p, entry_size_);
    InitNode(p, kInner);
    SetCount(p, static_cast<int>(k - 1));
    up_firsts.push_back(std::move((*firsts)[c]));
    up_pages.push_back(shape_.pages + static_cast<uint32_t>(i));
    v.set_child(0, (*pages)[c]);
    for (size_t j = 1; j < k; ++j) {
      std::memcpy(v.item(static_cast<int>(j - 1)), (*firsts)[c + j].data(), e);
      v.set_child(static_cast<int>(j), (*pages)[c + j]);
    }
    c += k;
  }
  VX_RETURN_IF_ERROR(cache_.WritePages(shape_.pages, buf.data(), nodes));
  shape_.pages += static_cast<uint32_t>(nodes);
  *firsts = std::move(up_firsts);
  *pages = std::move(up_pages);
  return Status::Ok();
}

// ---------------------------------------------------------------------------
// Full check.

Status BTree::Check(uint64_t* entries) {
  *entries = 0;
  VX_RETURN_IF_ERROR(CheckFreeList());
  if (shape_.root == 0) {
    if (shape_.height != 0 || shape_.entries != 0) {
      return Damaged(cache_, 0, "empty tree with entries");
    }
    return Status::Ok();
  }
  if (shape_.height == 0 || shape_.height > kMaxHeight) return Damaged(cache_, 0, "bad height");
  uint32_t prev_leaf = 0;
  check_visits_ = 0;
  VX_RETURN_IF_ERROR(CheckNode(shape_.root, 0, nullptr, nullptr, entries, &prev_leaf));
  VX_BTREE_ASSIGN(last, cache_.Get(prev_leaf));
  if (Link1(last) != 0) return Damaged(cache_, prev_leaf, "last leaf has a successor");
  if (*entries != shape_.entries) return Damaged(cache_, 0, "entry count differs from the tree");
  return Status::Ok();
}

// Every free page is marked free and the list ends within the file.
Status BTree::CheckFreeList() {
  uint32_t n = 0;
  for (uint32_t page = shape_.free_head; page != 0; ++n) {
    if (page >= shape_.pages || n >= shape_.pages) return Damaged(cache_, page, "bad free list");
    VX_BTREE_ASSIGN(p, cache_.Get(page));
    if (Kind(p) != kFree) return Damaged(cache_, page, "page on the free list is in use");
    page = Link1(p);
  }
  return Status::Ok();
}

Status BTree::CheckNode(uint32_t page, int level, const std::string* low, const std::string* high,
                        uint64_t* entries, uint32_t* prev_leaf) {
  if (++check_visits_ > shape_.pages) return Damaged(cache_, page, "page reached twice");
  VX_BTREE_ASSIGN(p, Node(page, level));
  NodeView v(p, entry_size_);
  const auto in_range = [&](const uint8_t* x) {
    if (low && Compare(x, reinterpret_cast<const uint8_t*>(low->data())) < 0) return false;
    return !(high && Compare(x, reinterpret_cast<const uint8_t*>(high->data())) >= 0);
  };
  const bool leaf = static_cast<uint32_t>(level) + 1 == shape_.height;
  for (int i = 0; i < v.count(); ++i) {
    const uint8_t* x = leaf ? v.entry(i) : v.item(i);
    if (!in_range(x)) return Damaged(cache_, page, "entry outside its parent's range");
    if (i > 0 && Compare(leaf ? v.entry(i - 1) : v.item(i - 1), x) >= 0) {
      return Damaged(cache_, page, "entries out of order");
    }
  }
  if (leaf) {
    if (Link2(p) != *prev_leaf) return Damaged(cache_, page, "bad previous-leaf link");
    if (*prev_leaf != 0) {
      VX_BTREE_ASSIGN(q, cache_.Get(*prev_leaf));
      if (Link1(q) != page) return Damaged(cache_, *prev_leaf, "bad next-leaf link");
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
