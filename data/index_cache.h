// The page cache of an index file: a bounded number of fixed-size pages kept
// in memory, read on demand, written back when flushed or evicted. Every page
// carries a checksum in its first four bytes, set when it is written and
// checked when it is read, so a flipped byte or a page from another place is
// found before the tree looks at it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/status.h"
#include "data/fs.h"

namespace vx::data {

// The checksum of a page as stored in its first four bytes: a hash of the
// rest of the page and of its page number.
uint32_t PageChecksum(const uint8_t* page, size_t page_size, uint32_t page_no);

// Invariant: at most `capacity` pages stay cached between operations (an
// operation may touch a few more; Trim() brings the count back); dirty pages
// are never dropped without being written, except by Discard().
class PageCache {
 public:
  // REQUIRES: page_size is a power of two >= 128; capacity >= 8.
  PageCache(File& io, uint32_t page_size, size_t capacity);

  uint32_t page_size() const { return page_size_; }
  File& io() { return io_; }
  // Changes whenever a cached page may have gone away (evicted, dropped),
  // so holders of a page pointer know to fetch it again.
  uint64_t epoch() const { return epoch_; }
  uint64_t pages_written() const { return pages_written_; }
  uint64_t pages_read() const { return pages_read_; }
  size_t cached() const { return frames_.size(); }

  // Checks checksums of pages read from the file (on by default; the fuzzer
  // turns it off to reach the structure checks behind it).
  void set_verify(bool verify) { verify_ = verify; }

  // The bytes of page `page_no`, read from the file when not cached.
  // Corrupt when the checksum does not match, Io on a failed read.
  // The pointer stays valid until the next Trim(), Discard() or WritePages().
  Result<uint8_t*> Get(uint32_t page_no);
  // A zeroed page that replaces whatever page `page_no` held; dirty.
  uint8_t* Fresh(uint32_t page_no);
  // REQUIRES: page_no is cached (returned by Get or Fresh).
  void MarkDirty(uint32_t page_no);
  bool has_dirty() const { return dirty_count_ > 0; }

  // Writes every dirty page (in page order) with its checksum.
  Status Flush();
  // Writes dirty pages and drops the least recently used ones until at most
  // `capacity` remain.
  Status Trim();
  // Forgets every page, dirty ones included.
  void Discard();
  // Writes `count` pages stored one after another in `pages` at page
  // `first`, stamping their checksums (the bulk build). Pages of that range
  // still cached are dropped.
  Status WritePages(uint32_t first, uint8_t* pages, size_t count);

 private:
  struct Frame {
    std::vector<uint8_t> bytes;
    bool dirty = false;
    std::list<uint32_t>::iterator lru;
  };

  Frame& Insert(uint32_t page_no);
  void Touch(Frame& f);
  Status WriteFrame(uint32_t page_no, Frame& f);

  File& io_;
  uint32_t page_size_;
  size_t capacity_;
  bool verify_ = true;
  std::unordered_map<uint32_t, Frame> frames_;
  std::list<uint32_t> lru_;  // most recently used first
  // The page the last Get() returned: a scan asks for the same leaf again
  // and again, and this spares it the map lookup and the LRU move (it is
  // the most recently used page already). Cleared whenever a frame is
  // added or dropped.
  uint32_t last_page_ = 0;
  uint8_t* last_bytes_ = nullptr;
  size_t dirty_count_ = 0;
  uint64_t epoch_ = 0;
  uint64_t pages_written_ = 0;
  uint64_t pages_read_ = 0;
};

}  // namespace vx::data
