// The layout helpers of the B+tree's node pages (see btree.h for the
// layout), shared by the tree's changes and its bulk build and check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"
#include "data/btree.h"
#include "data/fs.h"
#include "data/index_cache.h"

namespace vx::data::btree_page {

inline constexpr uint8_t kLeaf = 1;
inline constexpr uint8_t kInner = 2;
inline constexpr uint8_t kFree = 3;
// Deeper trees cannot occur: even two entries per page would need more
// than 2^32 entries.
inline constexpr uint32_t kMaxHeight = 32;

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

inline uint8_t Kind(const uint8_t* p) { return p[4]; }
inline int Count(const uint8_t* p) { return Get16(p + 6); }
inline void SetCount(uint8_t* p, int n) { Put16(p + 6, static_cast<uint16_t>(n)); }
inline uint32_t Link1(const uint8_t* p) { return Get32(p + 8); }
inline uint32_t Link2(const uint8_t* p) { return Get32(p + 12); }
inline void SetLink1(uint8_t* p, uint32_t v) { Put32(p + 8, v); }
inline void SetLink2(uint8_t* p, uint32_t v) { Put32(p + 12, v); }
inline void InitNode(uint8_t* p, uint8_t kind) {
  p[4] = kind;
  p[5] = 0;
  SetCount(p, 0);
  SetLink1(p, 0);
  SetLink2(p, 0);
}

// `auto lhs = *expr;` for a Result, returning its Status when it failed.
#define VX_BTREE_ASSIGN(lhs, expr)                      \
  auto lhs##_result = (expr);                           \
  if (!lhs##_result.ok()) return lhs##_result.status(); \
  auto lhs = *lhs##_result

// Accessors of the entries of one page; E = entry size.
class NodeView {
 public:
  NodeView(uint8_t* p, int e) : p_(p), e_(e) {}
  uint8_t* entry(int i) const { return p_ + BTree::kNodeHeader + i * e_; }
  uint8_t* item(int i) const { return p_ + BTree::kNodeHeader + i * (e_ + 4); }
  uint32_t child(int i) const { return i == 0 ? Link1(p_) : Get32(item(i - 1) + e_); }
  void set_child(int i, uint32_t c) const {
    if (i == 0) {
      SetLink1(p_, c);
    } else {
      Put32(item(i - 1) + e_, c);
    }
  }
  int count() const { return Count(p_); }

 private:
  uint8_t* p_;
  int e_;
};

// A corrupt Status naming the file and the page: "Datei NAME ist
// beschädigt (Seite N: what)"; `what` is code page 437.
inline Status Damaged(PageCache& cache, uint32_t page, std::string_view what) {
  return Status::Corrupt(
      DamagedText(cache.io().path(), "Seite " + std::to_string(page) + ": " + std::string(what)));
}

}  // namespace vx::data::btree_page
