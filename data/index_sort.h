// Sorting the keys of a whole table into index entries, for the rebuild of
// an index: a stable least-significant-digit radix sort on the first eight
// key bytes (digits that are the same in every key are skipped, so a date
// key of one year sorts in four passes), then runs of equal first bytes of
// longer keys by the whole key.
#pragma once

#include <cstdint>
#include <vector>

namespace vx::data {

// `keys` holds n keys of `key_length` bytes, the key of record r at
// (r - 1) * key_length. Returns the n entries (key + record number, see
// index_key.h) in index order: by key bytes, equal keys by record number.
std::vector<char> SortedEntries(const char* keys, uint32_t n, int key_length);

}  // namespace vx::data
