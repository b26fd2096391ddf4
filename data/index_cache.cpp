/*
 * Keeps pages of an index file in memory, verifies their checksum on reading and renews it on
 * writing. Get and Fresh hand out pointers into the frames; whoever changes a page from Get must
 * call MarkDirty, and Flush writes the dirty pages back. Neither Get nor Fresh evicts, so the
 * cache may outgrow its capacity until Trim is called. Pointers stay good until Trim, Discard or
 * WritePages drops the page, and epoch_ advances whenever that happens. dirty_count_ must always
 * equal the number of dirty frames, since Flush relies on it to return early.
 */
#include "data/index_cache.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/cp437.h"

namespace vx::data {

namespace {

uint64_t Load64(const uint8_t* p) {
  // memcpy allows any address, where a cast pointer would need an aligned one.
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint64_t Mix(uint64_t h, uint64_t w) {
  // Each step can be undone (xor, multiplication by an odd number, xor with the shifted value), so
  // different inputs w give different results for the same h.
  h = (h ^ w) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

void Store32(uint8_t* p, uint32_t v) {
  // Lowest byte first on every machine: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

uint32_t Load32(const uint8_t* p) {
  // The cast keeps a top byte of 128 or more from being shifted into the sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Four independent lanes over 32-byte blocks; each step is a bijection of
// the lane state, so any single changed word changes the result.
uint32_t PageChecksum(const uint8_t* page, size_t page_size, uint32_t page_no) {
  // The page number is part of the start value, so an intact page that lands in another page's
  // place is meant to fail the check too.
  uint64_t lane[4] = {0x243F6A8885A308D3ull ^ page_no, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                      0x082EFA98EC4E6C89ull ^ page_size};
  // Bytes 0-3 hold the checksum itself; hash 4-7 as a word of their own.
  lane[0] = Mix(lane[0], Load32(page + 4));
  size_t i = 8;
  for (; i + 32 <= page_size; i += 32) {
    for (int k = 0; k < 4; ++k) lane[k] = Mix(lane[k], Load64(page + i + 8 * k));
  }
  // Takes the words left after the blocks. With 128 bytes the blocks cover 8 to 103 and three
  // words remain; since sizes are powers of two, no odd bytes are left over.
  for (; i + 8 <= page_size; i += 8) lane[0] = Mix(lane[0], Load64(page + i));
  uint64_t h = Mix(Mix(Mix(lane[0], lane[1]), lane[2]), lane[3]);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

PageCache::PageCache(File& io, uint32_t page_size, size_t capacity)
    : io_(io), page_size_(page_size), capacity_(capacity) {
  assert(page_size >= 128 && (page_size & (page_size - 1)) == 0);
  assert(capacity >= 8);
}

PageCache::Frame& PageCache::Insert(uint32_t page_no) {
  last_bytes_ = nullptr;
  Frame& f = frames_[page_no];
  // operator[] has just created the frame if it has no bytes yet; only then does it need a buffer
  // and a place in lru_.
  if (f.bytes.empty()) {
    f.bytes.assign(page_size_, 0);
    lru_.push_front(page_no);
    f.lru = lru_.begin();
  } else {
    Touch(f);
  }
  return f;
}

// splice moves the node without copying it, so the iterator kept in the frame stays valid.
void PageCache::Touch(Frame& f) { lru_.splice(lru_.begin(), lru_, f.lru); }

Result<uint8_t*> PageCache::Get(uint32_t page_no) {
  // A repeated request skips the lookup. Touch is not needed, as the page is still at the front of
  // lru_.
  if (last_bytes_ != nullptr && last_page_ == page_no) return last_bytes_;
  auto it = frames_.find(page_no);
  if (it != frames_.end()) {
    Touch(it->second);
    last_page_ = page_no;
    last_bytes_ = it->second.bytes.data();
    return last_bytes_;
  }
  // Read and checked in a buffer of its own, so a failed read or a wrong checksum leaves no frame
  // behind.
  std::vector<uint8_t> bytes(page_size_);
  const uint64_t offset = uint64_t{page_no} * page_size_;
  VX_RETURN_IF_ERROR(io_.ReadExact(offset, reinterpret_cast<char*>(bytes.data()), page_size_));
  ++pages_read_;
  if (verify_ && Load32(bytes.data()) != PageChecksum(bytes.data(), page_size_, page_no)) {
    return Status::Corrupt(
        DamagedText(io_.path(), "Seite " + std::to_string(page_no) + Dos(", Prüfsumme")));
  }
  Frame& f = Insert(page_no);
  f.bytes = std::move(bytes);
  last_page_ = page_no;
  // Must follow the move, which replaces the buffer Insert had set up.
  last_bytes_ = f.bytes.data();
  return last_bytes_;
}

// Gives a zeroed page without reading the file, so the page need not exist there yet. It is dirty
// from the start.
uint8_t* PageCache::Fresh(uint32_t page_no) {
  Frame& f = Insert(page_no);
  std::fill(f.bytes.begin(), f.bytes.end(), 0);
  if (!f.dirty) ++dirty_count_;
  f.dirty = true;
  return f.bytes.data();
}

void PageCache::MarkDirty(uint32_t page_no) {
  auto it = frames_.find(page_no);
  assert(it != frames_.end());
  if (!it->second.dirty) ++dirty_count_;
  it->second.dirty = true;
}

Status PageCache::WriteFrame(uint32_t page_no, Frame& f) {
  // Bytes 0 to 3 are overwritten here, so page contents must begin at byte 4.
  Store32(f.bytes.data(), PageChecksum(f.bytes.data(), page_size_, page_no));
  VX_RETURN_IF_ERROR(io_.WriteAt(uint64_t{page_no} * page_size_,
                                 reinterpret_cast<const char*>(f.bytes.data()), page_size_));
  ++pages_written_;
  // Reached only after a successful write; a page that failed stays dirty and is tried again by
  // the next Flush.
  f.dirty = false;
  --dirty_count_;
  return Status::Ok();
}

Status PageCache::Flush() {
  if (dirty_count_ == 0) return Status::Ok();
  std::vector<uint32_t> dirty;
  for (auto& [no, f] : frames_) {
    if (f.dirty) dirty.push_back(no);
  }
  // Writes in ascending page order, whatever order the map yields.
  std::sort(dirty.begin(), dirty.end());
  for (uint32_t no : dirty) VX_RETURN_IF_ERROR(WriteFrame(no, frames_[no]));
  return Status::Ok();
}

Status PageCache::Trim() {
  if (frames_.size() <= capacity_) return Status::Ok();
  // Eviction drops frames without looking at their dirty flag, so everything is written first; if
  // that fails, nothing is evicted. With capacity 8 and 11 frames, the three least recently used
  // go.
  VX_RETURN_IF_ERROR(Flush());
  last_bytes_ = nullptr;
  while (frames_.size() > capacity_) {
    frames_.erase(lru_.back());
    lru_.pop_back();
  }
  ++epoch_;
  return Status::Ok();
}

// Forgets changes that were not flushed; the next Get reads the file again.
void PageCache::Discard() {
  frames_.clear();
  lru_.clear();
  last_bytes_ = nullptr;
  dirty_count_ = 0;
  ++epoch_;
}

Status PageCache::WritePages(uint32_t first, uint8_t* pages, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t no = first + static_cast<uint32_t>(i);
    uint8_t* p = pages + i * page_size_;
    Store32(p, PageChecksum(p, page_size_, no));
    // A cached copy is outdated by the new contents and is dropped even when dirty, or a later
    // Flush would write the old page over the new one.
    auto it = frames_.find(no);
    if (it != frames_.end()) {
      if (it->second.dirty) --dirty_count_;
      lru_.erase(it->second.lru);
      frames_.erase(it);
      last_bytes_ = nullptr;
      ++epoch_;
    }
  }
  // One write for the whole run: first = 5 and count = 3 cover pages 5 to 7.
  VX_RETURN_IF_ERROR(io_.WriteAt(uint64_t{first} * page_size_, reinterpret_cast<const char*>(pages),
                                 count * page_size_));
  pages_written_ += count;
  return Status::Ok();
}

}  // namespace vx::data
