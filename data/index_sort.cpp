#include "data/index_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "data/index_key.h"

namespace vx::data {

namespace {

struct Item {
  uint64_t prefix;  // the first (up to) eight key bytes, big-endian
  uint32_t recno;
};

uint64_t PrefixOf(const char* key, int length) {
  uint64_t v = 0;
  const int m = std::min(length, 8);
  for (int i = 0; i < m; ++i) v = (v << 8) | static_cast<uint8_t>(key[i]);
  return v << (8 * (8 - m));
}

using Histogram = std::array<std::array<uint32_t, 256>, 8>;

int Digit(uint64_t prefix, int byte) {
  return static_cast<int>((prefix >> (8 * (7 - byte))) & 0xFF);
}

void RadixSort(std::vector<Item>& items) {
  const size_t n = items.size();
  auto hist = std::make_unique<Histogram>();
  for (auto& h : *hist) h.fill(0);
  for (const Item& it : items) {
    for (int b = 0; b < 8; ++b) ++(*hist)[b][Digit(it.prefix, b)];
  }
  std::vector<Item> tmp(n);
  for (int b = 7; b >= 0; --b) {
    std::array<uint32_t, 256>& h = (*hist)[b];
    if (std::find(h.begin(), h.end(), static_cast<uint32_t>(n)) != h.end()) continue;
    uint32_t sum = 0;
    for (uint32_t& c : h) {
      const uint32_t k = c;
      c = sum;
      sum += k;
    }
    for (const Item& it : items) tmp[h[Digit(it.prefix, b)]++] = it;
    items.swap(tmp);
  }
}

// Keys longer than eight bytes: order runs of equal prefixes by the rest.
void SortRuns(std::vector<Item>& items, const char* keys, int length) {
  const size_t len = static_cast<size_t>(length);
  auto less = [&](const Item& a, const Item& b) {
    const int c = std::memcmp(keys + (a.recno - 1) * len, keys + (b.recno - 1) * len, len);
    return c != 0 ? c < 0 : a.recno < b.recno;
  };
  size_t i = 0;
  while (i < items.size()) {
    size_t j = i + 1;
    while (j < items.size() && items[j].prefix == items[i].prefix) ++j;
    if (j - i > 1) std::sort(items.begin() + i, items.begin() + j, less);
    i = j;
  }
}

}  // namespace

std::vector<char> SortedEntries(const char* keys, uint32_t n, int key_length) {
  const size_t len = static_cast<size_t>(key_length);
  std::vector<Item> items(n);
  for (uint32_t i = 0; i < n; ++i) items[i] = {PrefixOf(keys + i * len, key_length), i + 1};
  RadixSort(items);
  if (key_length > 8) SortRuns(items, keys, key_length);
  const size_t e = len + kRecnoLength;
  std::vector<char> entries(n * e);
  char* out = entries.data();
  for (const Item& it : items) {
    std::memcpy(out, keys + (it.recno - 1) * len, len);
    PutRecno(it.recno, out + len);
    out += e;
  }
  return entries;
}

}  // namespace vx::data
