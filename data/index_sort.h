// Sorting the keys of a whole table into index entries, for the rebuild of
// an index. Keys that already ascend are taken as they are. Otherwise a
// stable least-significant-digit radix sort orders them, skipping digits
// that are the same in every key: when the keys differ in at most four of
// their bytes (an account number, a date key of one year) or are whole
// numbers within a range of 2^32 (a numeric key), each key is packed with
// its record number into eight bytes; other keys sort by their first eight
// bytes, and longer keys then by the rest within runs of equal first bytes.
#pragma once

#include <cstdint>

#include "data/index_buffer.h"
#include "data/index_key.h"

namespace vx::data {

// `keys` holds the keys of n consecutive records from record `first` on,
// `key_length` bytes each, the key of record r at (r - first) * key_length.
// Returns the n entries (key + record number, see index_key.h) in index
// order: by key bytes, equal keys by record number.
// REQUIRES: first + n - 1 <= UINT32_MAX.
BigArray<char> SortedEntries(const char* keys, uint32_t n, int key_length, KeyType type,
                             uint32_t first = 1);

// The same for slice after slice of a table (a rebuild in slices), keeping
// its buffers from one slice to the next: fresh memory costs more to touch
// than sorting in it does.
class EntrySorter {
 public:
  // As SortedEntries; the entries stay valid until the next Sort().
  const char* Sort(const char* keys, uint32_t n, int key_length, KeyType type, uint32_t first);

 private:
  BigArray<char> a_, b_, out_;
};

}  // namespace vx::data
