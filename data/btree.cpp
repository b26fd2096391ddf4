/*
 * Keeps fixed-size entries, in byte order and without duplicates, in a B+ tree of cached pages.
 * The entries live in the leaves, which are linked both ways; inner pages hold separators that
 * merely steer the search. Insert and Erase descend first and record the path from the root, then
 * change the leaf and carry splits or merges back up along that path. Root, height, page count,
 * free list and entry count sit in shape_ and change together with the pages. A TreePos is a leaf
 * and an index, so one taken before a change may afterwards name another entry or none.
 */
#include "data/btree.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/cp437.h"
#include "data/btree_page.h"

namespace vx::data {

using namespace btree_page;

BTree::BTree(PageCache& cache, int entry_size, const TreeShape& shape)
    : cache_(cache), entry_size_(entry_size), shape_(shape) {
  assert(entry_size > 0 && entry_size <= MaxEntrySize(cache.page_size()));
}

// Four inner items, each an entry plus a 4-byte child number, must fit behind the header. With 400
// usable bytes the limit is 400 / 4 - 4 = 96: an inner item then takes 100 bytes and four fit, as
// do four entries in a leaf. Splitting and rebalancing rely on this, for it keeps both halves of a
// split filled.
int BTree::MaxEntrySize(uint32_t page_size) {
  return static_cast<int>((page_size - kNodeHeader) / 4) - 4;
}

int BTree::LeafCapacity() const {
  return static_cast<int>((cache_.page_size() - kNodeHeader) / entry_size_);
}

int BTree::InnerCapacity() const {
  return static_cast<int>((cache_.page_size() - kNodeHeader) / (entry_size_ + 4));
}

// The order is that of unsigned bytes over the full entry width, so whatever is packed into an
// entry must be encoded to sort that way.
int BTree::Compare(const uint8_t* a, const uint8_t* b) const {
  return std::memcmp(a, b, static_cast<size_t>(entry_size_));
}

// Fetches a tree page expected at `level` (0 = root) and checks what the
// tree relies on: the page number, the kind and the count.
Result<uint8_t*> BTree::Node(uint32_t page, int level) {
  if (page == 0 || page >= shape_.pages)
    return Damaged(cache_, page, Dos("Seitennummer außerhalb des Bereichs"));
  VX_BTREE_ASSIGN(p, cache_.Get(page));
  const bool leaf = static_cast<uint32_t>(level) + 1 == shape_.height;
  if (Kind(p) != (leaf ? kLeaf : kInner)) return Damaged(cache_, page, "falsche Seitenart");
  const int n = Count(p);
  if (n < 1 || n > (leaf ? LeafCapacity() : InnerCapacity())) {
    return Damaged(cache_, page, Dos("falsche Zahl der Einträge"));
  }
  return p;
}

namespace {
// Leaf: the first entry >= target. Inner: the child to follow for target
// (the number of separators <= target).
int LeafLowerBound(const NodeView& v, const uint8_t* target, size_t e) {
  int lo = 0, hi = v.count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (std::memcmp(v.entry(mid), target, e) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Equality goes to the right, because a separator is a lower bound of the child after it. With
// separators 20 and 40, target 5 gives child 0, targets 20 and 39 give child 1, and 40 gives child
// 2.
int InnerChild(const NodeView& v, const uint8_t* target, size_t e) {
  int lo = 0, hi = v.count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (std::memcmp(v.item(mid), target, e) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}
}  // namespace

// Leads to the one leaf where the target belongs and notes which child was taken at each inner
// page. An empty tree gives ok and an empty path, which callers must test before using
// path.back(). The target needs the full entry width, since the comparisons read that many bytes.
// The page pointers kept in the path are used after further cache calls, so they must stay valid
// across them.
Status BTree::Descend(std::string_view target, std::vector<PathStep>* path) {
  path->clear();
  if (shape_.root == 0) return Status::Ok();
  const auto* t = reinterpret_cast<const uint8_t*>(target.data());
  uint32_t page = shape_.root;
  for (uint32_t level = 0; level < shape_.height; ++level) {
    VX_BTREE_ASSIGN(p, Node(page, static_cast<int>(level)));
    if (level + 1 == shape_.height) {
      path->push_back({page, 0, p});
      break;
    }
    NodeView v(p, entry_size_);
    const int c = InnerChild(v, t, static_cast<size_t>(entry_size_));
    path->push_back({page, c, p});
    page = v.child(c);
    // A child already on the path would be a cycle, and a writer would then change one page in two
    // roles.
    for (const PathStep& step : *path) {
      if (step.page == page) return Damaged(cache_, page, "Seite verweist auf sich selbst");
    }
  }
  return Status::Ok();
}

// Takes the head of the free list, or else extends the file by one page number. The page's
// contents are not prepared: the caller has to call Fresh and InitNode before linking it into the
// tree.
Result<uint32_t> BTree::NewPage() {
  if (shape_.free_head == 0) {
    // One more page would wrap the count to 0 and make every page number look out of range.
    if (shape_.pages == UINT32_MAX)
      return Status::Io("Datei " + BaseName(cache_.io().path()) + " ist voll");
    return shape_.pages++;
  }
  const uint32_t page = shape_.free_head;
  if (page >= shape_.pages) return Damaged(cache_, page, Dos("Freiliste außerhalb des Bereichs"));
  VX_BTREE_ASSIGN(p, cache_.Get(page));
  // Handing out a page that is still in use would overwrite live entries, so the head must be
  // marked free and its link must be in range and not lead back to itself.
  if (Kind(p) != kFree || Link1(p) >= shape_.pages || Link1(p) == page) {
    return Damaged(cache_, page, "falsche freie Seite");
  }
  shape_.free_head = Link1(p);
  return page;
}

// Pushes the page onto the free list, so the page freed last is reused first. Its old contents are
// lost; nothing may link to it any more or still need its bytes.
void BTree::FreePage(uint32_t page) {
  uint8_t* p = cache_.Fresh(page);
  InitNode(p, kFree);
  SetLink1(p, shape_.free_head);
  shape_.free_head = page;
}

// ---------------------------------------------------------------------------
// Insertion.

Status BTree::Insert(std::string_view entry) {
  assert(entry.size() == static_cast<size_t>(entry_size_));
  const auto* e = reinterpret_cast<const uint8_t*>(entry.data());
  if (shape_.root == 0) {
    VX_BTREE_ASSIGN(page, NewPage());
    uint8_t* p = cache_.Fresh(page);
    InitNode(p, kLeaf);
    SetCount(p, 1);
    std::memcpy(NodeView(p, entry_size_).entry(0), e, entry.size());
    shape_.root = page;
    shape_.height = 1;
  } else {
    std::vector<PathStep> path;
    VX_RETURN_IF_ERROR(Descend(entry, &path));
    VX_RETURN_IF_ERROR(InsertIntoLeaf(path, e));
  }
  ++shape_.entries;
  ++version_;
  return Status::Ok();
}

Status BTree::InsertIntoLeaf(std::vector<PathStep>& path, const uint8_t* entry) {
  uint8_t* leaf = path.back().bytes;
  NodeView v(leaf, entry_size_);
  const size_t e = static_cast<size_t>(entry_size_);
  const int pos = LeafLowerBound(v, entry, e);
  const int n = v.count();
  // The lower bound is the only place where an equal entry can stand, so this one comparison finds
  // a duplicate before anything is changed.
  if (pos < n && std::memcmp(v.entry(pos), entry, e) == 0) {
    return Status::Exists("Datei " + BaseName(cache_.io().path()) + ": Eintrag schon im Index");
  }
  if (n == LeafCapacity()) return SplitLeaf(path, leaf, pos, entry);
  std::memmove(v.entry(pos + 1), v.entry(pos), (n - pos) * e);
  std::memcpy(v.entry(pos), entry, e);
  SetCount(leaf, n + 1);
  cache_.MarkDirty(path.back().page);
  return Status::Ok();
}

// Spreads the full leaf's entries and the new one over the old page and a new right neighbour.
// With a capacity of 4 there are 5 entries: 2 stay on the left, 3 go to the right, and the third
// is copied up as the separator.
Status BTree::SplitLeaf(std::vector<PathStep>& path, uint8_t* leaf, int pos, const uint8_t* entry) {
  const size_t e = static_cast<size_t>(entry_size_);
  const uint32_t page = path.back().page;
  const uint32_t old_next = Link1(leaf);
  uint8_t* next = nullptr;
  // The following leaf is fetched and checked before any page is changed, so damage there stops
  // the split while the tree is still whole.
  if (old_next != 0) {
    VX_BTREE_ASSIGN(nx, Node(old_next, static_cast<int>(shape_.height) - 1));
    next = nx;
  }
  VX_BTREE_ASSIGN(right_page, NewPage());

  NodeView v(leaf, entry_size_);
  const int total = v.count() + 1;
  // The merged sequence is built aside because the old leaf is both the source and the target of
  // the copies.
  std::vector<uint8_t> all(total * e);
  std::memcpy(all.data(), v.entry(0), pos * e);
  std::memcpy(all.data() + pos * e, entry, e);
  std::memcpy(all.data() + (pos + 1) * e, v.entry(pos), (total - 1 - pos) * e);
  const int left_n = total / 2;

  uint8_t* right = cache_.Fresh(right_page);
  InitNode(right, kLeaf);
  SetCount(right, total - left_n);
  std::memcpy(NodeView(right, entry_size_).entry(0), all.data() + left_n * e, (total - left_n) * e);
  SetLink1(right, old_next);
  SetLink2(right, page);
  std::memcpy(v.entry(0), all.data(), left_n * e);
  SetCount(leaf, left_n);
  SetLink1(leaf, right_page);
  cache_.MarkDirty(page);
  // Link2 is the way back for Prev; without this the following leaf would still point to the left
  // half and skip the new page.
  if (next != nullptr) {
    SetLink2(next, right_page);
    cache_.MarkDirty(old_next);
  }
  const std::vector<uint8_t> separator(all.begin() + left_n * e, all.begin() + (left_n + 1) * e);
  return InsertIntoParent(path, path.size() - 1, separator.data(), right_page);
}

// Adds separator -> right after the child taken at path[level - 1]; a split
// of the root (level 0) grows the tree by one level.
Status BTree::InsertIntoParent(std::vector<PathStep>& path, size_t level, const uint8_t* separator,
                               uint32_t right) {
  const size_t e = static_cast<size_t>(entry_size_);
  if (level == 0) {
    VX_BTREE_ASSIGN(root, NewPage());
    uint8_t* p = cache_.Fresh(root);
    InitNode(p, kInner);
    NodeView v(p, entry_size_);
    SetCount(p, 1);
    // The page that was split keeps its number as the left half, so the old root becomes child 0
    // without being moved.
    v.set_child(0, shape_.root);
    std::memcpy(v.item(0), separator, e);
    v.set_child(1, right);
    shape_.root = root;
    ++shape_.height;
    return Status::Ok();
  }
  PathStep& parent = path[level - 1];
  NodeView v(parent.bytes, entry_size_);
  // The separator goes in at the index of the child that was split, and the new page becomes the
  // child right after it. Later items move up by one, each with the child to its right.
  const int pos = parent.child;
  const int n = v.count();
  if (pos > n) return Damaged(cache_, parent.page, Dos("Seite beim Teilen verändert"));
  if (n == InnerCapacity()) return SplitInner(path, level - 1, parent.bytes, pos, separator, right);
  std::memmove(v.item(pos + 1), v.item(pos), (n - pos) * (e + 4));
  std::memcpy(v.item(pos), separator, e);
  SetCount(parent.bytes, n + 1);
  v.set_child(pos + 1, right);
  cache_.MarkDirty(parent.page);
  return Status::Ok();
}

// Unlike a leaf, an inner page gives its middle separator away: it moves up and stays in neither
// half. With a capacity of 4 there are 5 items and mid is 2, so items 0 and 1 stay, item 2 goes
// up, and items 3 and 4 move to the new page.
Status BTree::SplitInner(std::vector<PathStep>& path, size_t level, uint8_t* node, int pos,
                         const uint8_t* separator, uint32_t right) {
  const size_t e = static_cast<size_t>(entry_size_);
  const size_t item = e + 4;
  VX_BTREE_ASSIGN(new_page, NewPage());
  NodeView v(node, entry_size_);
  const int total = v.count() + 1;
  std::vector<uint8_t> items(total * item);
  std::memcpy(items.data(), v.item(0), pos * item);
  std::memcpy(items.data() + pos * item, separator, e);
  Put32(items.data() + pos * item + e, right);
  std::memcpy(items.data() + (pos + 1) * item, v.item(pos), (total - 1 - pos) * item);
  const int mid = total / 2;
  const uint8_t* up = items.data() + mid * item;

  uint8_t* r = cache_.Fresh(new_page);
  InitNode(r, kInner);
  SetCount(r, total - mid - 1);
  // The child to the right of the separator moving up becomes child 0 of the new page; Link1 holds
  // that child in an inner page.
  SetLink1(r, Get32(up + e));
  std::memcpy(NodeView(r, entry_size_).item(0), up + item, (total - mid - 1) * item);
  std::memcpy(v.item(0), items.data(), mid * item);
  SetCount(node, mid);
  cache_.MarkDirty(path[level].page);
  const std::vector<uint8_t> up_copy(up, up + e);
  return InsertIntoParent(path, level, up_copy.data(), new_page);
}

// ---------------------------------------------------------------------------
// Removal.

Status BTree::Erase(std::string_view entry) {
  assert(entry.size() == static_cast<size_t>(entry_size_));
  const auto* t = reinterpret_cast<const uint8_t*>(entry.data());
  const size_t e = static_cast<size_t>(entry_size_);
  std::vector<PathStep> path;
  VX_RETURN_IF_ERROR(Descend(entry, &path));
  if (path.empty())
    return Status::NotFound("Datei " + BaseName(cache_.io().path()) + ": Eintrag nicht im Index");
  PathStep& leaf = path.back();
  NodeView v(leaf.bytes, entry_size_);
  const int pos = LeafLowerBound(v, t, e);
  const int n = v.count();
  if (pos == n || std::memcmp(v.entry(pos), t, e) != 0) {
    return Status::NotFound("Datei " + BaseName(cache_.io().path()) + ": Eintrag nicht im Index");
  }
  std::memmove(v.entry(pos), v.entry(pos + 1), (n - 1 - pos) * e);
  SetCount(leaf.bytes, n - 1);
  cache_.MarkDirty(leaf.page);
  --shape_.entries;
  ++version_;
  // A root leaf has no sibling and may hold as few as one entry. When the last one goes, the page
  // is freed and the tree returns to the empty state, root 0 and height 0, that Insert starts
  // from.
  if (path.size() == 1) {
    if (n - 1 == 0) {
      FreePage(leaf.page);
      shape_.root = 0;
      shape_.height = 0;
    }
    return Status::Ok();
  }
  // The limit lies a little above a third of the capacity: with 10 places it is 4, so a leaf left
  // with 3 entries is rebalanced. As it is at least 2, a leaf is mended before it runs empty.
  if (n - 1 < LeafCapacity() / 3 + 1) return Rebalance(path, path.size() - 1);
  return Status::Ok();
}

// path[level] has become too small; it borrows from or merges with a
// sibling under the same parent, and the parent is mended in turn.
Status BTree::Rebalance(std::vector<PathStep>& path, size_t level) {
  uint8_t* parent = path[level - 1].bytes;
  const bool leaf = level + 1 == path.size();
  VX_RETURN_IF_ERROR(leaf ? RebalanceLeaf(path, level, parent)
                          : RebalanceInner(path, level, parent));
  const int n = Count(parent);
  // The root is exempt from the lower limit. With no separator left it has a single child and is
  // only a detour, so the tree loses a level.
  if (level - 1 == 0) return n == 0 ? ShrinkRoot() : Status::Ok();
  if (n < InnerCapacity() / 3 + 1) return Rebalance(path, level - 1);
  return Status::Ok();
}

namespace {
// The pair of neighbours (child j, child j + 1) of parent that holds the
// child taken at path step `level - 1`.
int SiblingPair(int child) { return child > 0 ? child - 1 : 0; }

// Removes separator j together with the child to its right, j + 1, which is the page a merge has
// just emptied. Child j stays. The entry width is the item width less the 4 bytes of the child
// number.
void RemoveItem(uint8_t* parent, int j, size_t item) {
  NodeView v(parent, static_cast<int>(item - 4));
  const int n = v.count();
  std::memmove(v.item(j), v.item(j + 1), (n - 1 - j) * item);
  SetCount(parent, n - 1);
}
}  // namespace

// The node at path[level] and its neighbour under the same parent, as the
// pair (child j, child j + 1). A damaged tree whose links do not agree
// with the path, or whose neighbour is a page of the path, is refused.
Result<BTree::Neighbourhood> BTree::Neighbours(std::vector<PathStep>& path, size_t level) {
  const PathStep& up = path[level - 1];
  NodeView pv(up.bytes, entry_size_);
  const int c = up.child;
  // The parent must still name the page the descent went through; otherwise the wrong separator
  // would be replaced or removed. At least one separator means at least two children, so a sibling
  // exists.
  if (pv.count() < 1 || c > pv.count() || pv.child(c) != path[level].page) {
    return Damaged(cache_, up.page, Dos("Seite beim Zusammenlegen verändert"));
  }
  Neighbourhood n;
  n.j = SiblingPair(c);
  n.left = pv.child(n.j);
  n.right = pv.child(n.j + 1);
  const bool self_left = c == n.j;
  const uint32_t sibling = self_left ? n.right : n.left;
  for (const PathStep& step : path) {
    if (step.page == sibling) return Damaged(cache_, up.page, "Nachbarseite liegt auf dem Pfad");
  }
  VX_BTREE_ASSIGN(sib, Node(sibling, static_cast<int>(level)));
  // l and r follow the key order, not which of the two is too small, so the callers can move
  // entries without asking which side shrank.
  n.l = self_left ? path[level].bytes : sib;
  n.r = self_left ? sib : path[level].bytes;
  return n;
}

Status BTree::RebalanceLeaf(std::vector<PathStep>& path, size_t level, uint8_t* parent) {
  VX_BTREE_ASSIGN(pair, Neighbours(path, level));
  const int total = Count(pair.l) + Count(pair.r);
  // Merges whenever both fit on one page. With a capacity of 4, leaves of 1 and 3 entries merge,
  // while 1 and 4 make 5 and are shared out as 2 and 3.
  if (total <= LeafCapacity()) {
    VX_RETURN_IF_ERROR(MergeLeaves(pair, static_cast<int>(level), parent));
  } else {
    BalanceLeaves(pair, parent);
  }
  cache_.MarkDirty(path[level - 1].page);
  return Status::Ok();
}

// Moves every entry of the right leaf into the left one and frees it.
Status BTree::MergeLeaves(const Neighbourhood& pair, int leaf_level, uint8_t* parent) {
  const size_t e = static_cast<size_t>(entry_size_);
  NodeView lv(pair.l, entry_size_), rv(pair.r, entry_size_);
  const int ln = lv.count(), rn = rv.count();
  const uint32_t after = Link1(pair.r);
  uint8_t* next = nullptr;
  // Fetched before the first change, so a damaged following leaf is reported while both leaves are
  // still intact.
  if (after != 0) {
    VX_BTREE_ASSIGN(nx, Node(after, leaf_level));
    next = nx;
  }
  std::memcpy(lv.entry(ln), rv.entry(0), rn * e);
  SetCount(pair.l, ln + rn);
  SetLink1(pair.l, after);
  if (next != nullptr) {
    SetLink2(next, pair.left);
    cache_.MarkDirty(after);
  }
  cache_.MarkDirty(pair.left);
  // Freeing overwrites the right page, so this has to come after its entries and its link have
  // been taken over.
  FreePage(pair.right);
  RemoveItem(parent, pair.j, e + 4);
  return Status::Ok();
}

// Shares the entries of two leaves evenly; the separator between them
// becomes the right one's first entry.
void BTree::BalanceLeaves(const Neighbourhood& pair, uint8_t* parent) {
  const size_t e = static_cast<size_t>(entry_size_);
  NodeView lv(pair.l, entry_size_), rv(pair.r, entry_size_);
  const int ln = lv.count(), rn = rv.count();
  // Leaves of 1 and 4 entries give new_ln 2, so one entry moves left. Leaves of 4 and 1 also give
  // 2, and two entries move right.
  const int new_ln = (ln + rn) / 2;
  if (new_ln > ln) {  // the first entries of r to the end of l
    const int k = new_ln - ln;
    std::memcpy(lv.entry(ln), rv.entry(0), k * e);
    std::memmove(rv.entry(0), rv.entry(k), (rn - k) * e);
  } else {  // the last entries of l to the front of r
    const int k = ln - new_ln;
    // The right leaf's own entries make room first; copying before the shift would overwrite them.
    // They overlap their new place, hence memmove.
    std::memmove(rv.entry(k), rv.entry(0), rn * e);
    std::memcpy(rv.entry(0), lv.entry(new_ln), k * e);
  }
  SetCount(pair.r, ln + rn - new_ln);
  SetCount(pair.l, new_ln);
  // The old separator no longer divides the two leaves: a search for an entry that has moved would
  // end in the wrong one.
  std::memcpy(NodeView(parent, entry_size_).item(pair.j), rv.entry(0), e);
  cache_.MarkDirty(pair.left);
  cache_.MarkDirty(pair.right);
}

// Inner pages cannot simply be joined, because the right page's child 0 has no separator of its
// own. The parent's separator comes down to serve as one, so 1 and 2 items merge into 4.
Status BTree::RebalanceInner(std::vector<PathStep>& path, size_t level, uint8_t* parent) {
  const size_t e = static_cast<size_t>(entry_size_);
  const size_t item = e + 4;
  NodeView pv(parent, entry_size_);
  VX_BTREE_ASSIGN(pair, Neighbours(path, level));
  const int j = pair.j;
  const uint32_t lp = pair.left, rp = pair.right;
  uint8_t* l = pair.l;
  uint8_t* r = pair.r;
  NodeView lv(l, entry_size_), rv(r, entry_size_);
  const int ln = lv.count(), rn = rv.count();
  // The items of both pages with the parent's separator between them.
  const int total = ln + 1 + rn;
  std::vector<uint8_t> seq(total * item);
  std::memcpy(seq.data(), lv.item(0), ln * item);
  std::memcpy(seq.data() + ln * item, pv.item(j), e);
  // The separator coming down is paired with the right page's child 0, which gives it the shape of
  // an ordinary item.
  Put32(seq.data() + ln * item + e, Link1(r));
  std::memcpy(seq.data() + (ln + 1) * item, rv.item(0), rn * item);
  if (total <= InnerCapacity()) {
    std::memcpy(lv.item(0), seq.data(), total * item);
    SetCount(l, total);
    cache_.MarkDirty(lp);
    FreePage(rp);
    RemoveItem(parent, j, item);
  } else {
    // When the items do not fit on one page, the middle one goes up in place of the old separator.
    // With 1 and 4 items the total is 6 and m is 2: two items stay left, item 2 goes up, and three
    // go right.
    const int m = (total - 1) / 2;
    const uint8_t* up = seq.data() + m * item;
    std::memcpy(lv.item(0), seq.data(), m * item);
    SetCount(l, m);
    SetLink1(r, Get32(up + e));
    std::memcpy(rv.item(0), up + item, (total - 1 - m) * item);
    SetCount(r, total - 1 - m);
    std::memcpy(pv.item(j), up, e);
    cache_.MarkDirty(lp);
    cache_.MarkDirty(rp);
  }
  cache_.MarkDirty(path[level - 1].page);
  return Status::Ok();
}

Status BTree::ShrinkRoot() {
  const uint32_t old = shape_.root;
  // Read straight from the cache, because Node would refuse the root for its count of 0. Its only
  // child, held in Link1, becomes the new root.
  VX_BTREE_ASSIGN(p, cache_.Get(old));
  shape_.root = Link1(p);
  --shape_.height;
  FreePage(old);
  return Status::Ok();
}

// ---------------------------------------------------------------------------
// Positions.

Result<TreePos> BTree::LowerBound(std::string_view target) {
  std::string padded(target.substr(0, static_cast<size_t>(entry_size_)));
  padded.resize(static_cast<size_t>(entry_size_), '\0');
  std::vector<PathStep> path;
  VX_RETURN_IF_ERROR(Descend(padded, &path));
  if (path.empty()) return TreePos{};
  NodeView v(path.back().bytes, entry_size_);
  const int pos = LeafLowerBound(v, reinterpret_cast<const uint8_t*>(padded.data()),
                                 static_cast<size_t>(entry_size_));
  if (pos < v.count()) return TreePos{path.back().page, pos};
  // The target may lie after the leaf's last entry and yet before the next separator. With leaves
  // 10, 20 and 30, 40 and separator 30, target 25 ends behind 20, and Next goes on to 30.
  return Next(TreePos{path.back().page, pos - 1});
}

Result<TreePos> BTree::First() {
  if (shape_.root == 0) return TreePos{};
  uint32_t page = shape_.root;
  for (uint32_t level = 0; level + 1 < shape_.height; ++level) {
    VX_BTREE_ASSIGN(p, Node(page, static_cast<int>(level)));
    page = NodeView(p, entry_size_).child(0);
  }
  // The leaf's bytes are not needed, but the check ensures that entry 0 exists.
  VX_RETURN_IF_ERROR(Node(page, static_cast<int>(shape_.height) - 1).status());
  return TreePos{page, 0};
}

Result<TreePos> BTree::Last() {
  if (shape_.root == 0) return TreePos{};
  uint32_t page = shape_.root;
  for (uint32_t level = 0; level + 1 < shape_.height; ++level) {
    VX_BTREE_ASSIGN(p, Node(page, static_cast<int>(level)));
    NodeView v(p, entry_size_);
    // A page with n separators has n + 1 children, so the index of the last child is the count
    // itself.
    page = v.child(v.count());
  }
  VX_BTREE_ASSIGN(leaf, Node(page, static_cast<int>(shape_.height) - 1));
  return TreePos{page, Count(leaf) - 1};
}

// Crossing to a neighbour leaf checks that the order goes on: a sibling
// link into the wrong place (or a cycle) is damage, not an endless loop.
Result<TreePos> BTree::Next(TreePos pos) {
  const int leaf_level = static_cast<int>(shape_.height) - 1;
  VX_BTREE_ASSIGN(p, Node(pos.leaf, leaf_level));
  NodeView v(p, entry_size_);
  if (pos.index + 1 < v.count()) return TreePos{pos.leaf, pos.index + 1};
  const uint32_t next = Link1(p);
  if (next == 0) return TreePos{};
  VX_BTREE_ASSIGN(n, Node(next, leaf_level));
  // Entries are unique, so even an equal first entry is out of order.
  if (Compare(NodeView(n, entry_size_).entry(0), v.entry(v.count() - 1)) <= 0) {
    return Damaged(cache_, next, Dos("Blattseite außer der Reihe"));
  }
  return TreePos{next, 0};
}

Result<TreePos> BTree::Prev(TreePos pos) {
  const int leaf_level = static_cast<int>(shape_.height) - 1;
  VX_BTREE_ASSIGN(p, Node(pos.leaf, leaf_level));
  // An index behind the end is first brought back to the count, so the step leads to the leaf's
  // last entry.
  if (pos.index > 0) return TreePos{pos.leaf, std::min(pos.index, Count(p)) - 1};
  const uint32_t prev = Link2(p);
  if (prev == 0) return TreePos{};
  VX_BTREE_ASSIGN(q, Node(prev, leaf_level));
  NodeView pv(q, entry_size_);
  if (Compare(pv.entry(pv.count() - 1), NodeView(p, entry_size_).entry(0)) >= 0) {
    return Damaged(cache_, prev, Dos("Blattseite außer der Reihe"));
  }
  return TreePos{prev, pv.count() - 1};
}

// Copies up to max entries in one go, a leaf's share at a time, and returns how many it copied;
// out needs room for max times the entry width. *pos moves on to the first entry not copied and
// becomes empty at the end of the tree, so repeated calls read on without gaps.
Result<size_t> BTree::EntriesFrom(TreePos* pos, char* out, size_t max) {
  const int leaf_level = static_cast<int>(shape_.height) - 1;
  const size_t e = static_cast<size_t>(entry_size_);
  size_t done = 0;
  while (done < max && pos->valid()) {
    VX_BTREE_ASSIGN(p, Node(pos->leaf, leaf_level));
    NodeView v(p, entry_size_);
    if (pos->index < 0 || pos->index >= v.count())
      return Damaged(cache_, pos->leaf, "Eintrag fehlt");
    const size_t take = std::min(max - done, static_cast<size_t>(v.count() - pos->index));
    std::memcpy(out + done * e, v.entry(pos->index), take * e);
    done += take;
    pos->index += static_cast<int>(take);
    if (pos->index < v.count()) break;
    // Crossing by way of Next applies its check of the order here too. It starts from the last
    // entry, because the index already stands one behind it.
    VX_BTREE_ASSIGN(next, Next(TreePos{pos->leaf, v.count() - 1}));
    *pos = next;
  }
  return done;
}

// The view points into the cached page and owns nothing, so the caller must copy the bytes before
// changing the tree if they are needed afterwards.
Result<std::string_view> BTree::EntryAt(TreePos pos) {
  VX_BTREE_ASSIGN(p, Node(pos.leaf, static_cast<int>(shape_.height) - 1));
  if (pos.index < 0 || pos.index >= Count(p)) return Damaged(cache_, pos.leaf, "Eintrag fehlt");
  return std::string_view(reinterpret_cast<const char*>(NodeView(p, entry_size_).entry(pos.index)),
                          static_cast<size_t>(entry_size_));
}

}  // namespace vx::data
