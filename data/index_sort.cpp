#include "data/index_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace vx::data {

namespace {

struct Item {
  uint64_t prefix;  // the first (up to) eight key bytes, big-endian
  uint32_t index;   // of the key, counted from 1
};

uint64_t PrefixOf(const char* key, size_t length) {
  uint64_t v = 0;
  const size_t m = std::min<size_t>(length, 8);
  for (size_t i = 0; i < m; ++i) v = (v << 8) | static_cast<uint8_t>(key[i]);
  return v << (8 * (8 - m));
}

int Digit(uint64_t v, int byte) { return static_cast<int>((v >> (8 * (7 - byte))) & 0xFF); }

// Stable LSD radix sort of a[0..n) on bytes [first, 8) of key(item) (byte 0
// the most significant), using tmp as the second buffer; a byte that is
// the same in every item costs no pass. Returns the buffer holding the
// result (a or tmp).
template <typename T, typename Key>
T* RadixSort(T* a, T* tmp, size_t n, int first, Key key) {
  auto hist = std::make_unique<std::array<std::array<uint32_t, 256>, 8>>();
  for (auto& h : *hist) h.fill(0);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = key(a[i]);
    for (int b = first; b < 8; ++b) ++(*hist)[b][Digit(k, b)];
  }
  for (int b = 7; b >= first; --b) {
    std::array<uint32_t, 256>& h = (*hist)[b];
    if (std::find(h.begin(), h.end(), static_cast<uint32_t>(n)) != h.end()) continue;
    uint32_t sum = 0;
    for (uint32_t& c : h) {
      const uint32_t k = c;
      c = sum;
      sum += k;
    }
    for (size_t i = 0; i < n; ++i) tmp[h[Digit(key(a[i]), b)]++] = a[i];
    std::swap(a, tmp);
  }
  return a;
}

// The entry of the i-th key (counted from 1), whose record number is
// i + base.
void PutEntry(const char* keys, size_t len, uint32_t i, uint32_t base, char* out) {
  std::memcpy(out, keys + size_t{i - 1} * len, len);
  PutRecno(i + base, out + len);
}

bool Ascending(const char* keys, uint32_t n, size_t len) {
  for (uint32_t i = 1; i < n; ++i) {
    if (std::memcmp(keys + (i - 1) * len, keys + i * len, len) > 0) return false;
  }
  return true;
}

// How prefixes of at most eight bytes pack into 32 bits keeping their
// order: numbers that are all whole, counted from the smallest, when the
// range fits; otherwise the bytes in which the prefixes differ, when there
// are at most four of them.
struct Packing {
  bool possible = false;
  bool whole_numbers = false;
  uint64_t smallest = 0;
  int bytes[4] = {};
  int count = 0;

  uint32_t Pack(uint64_t p) const {
    if (whole_numbers) return static_cast<uint32_t>((p - smallest) / Money::kOne);
    uint32_t c = 0;
    for (int k = 0; k < count; ++k) c = (c << 8) | static_cast<uint32_t>(Digit(p, bytes[k]));
    return c;
  }
};

Packing PackingOf(const char* keys, uint32_t n, size_t len, KeyType type) {
  uint64_t mn = UINT64_MAX, mx = 0, differ = 0;
  const uint64_t first = PrefixOf(keys, len);
  bool whole = type == KeyType::numeric;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t p = PrefixOf(keys + i * len, len);
    mn = std::min(mn, p);
    mx = std::max(mx, p);
    differ |= p ^ first;
  }
  Packing k;
  if (whole) {
    for (uint32_t i = 0; i < n && whole; ++i) {
      whole = (PrefixOf(keys + i * len, len) - mn) % Money::kOne == 0;
    }
  }
  if (whole && (mx - mn) / Money::kOne <= UINT32_MAX) {
    k.possible = k.whole_numbers = true;
    k.smallest = mn;
    return k;
  }
  for (int b = 0; b < 8; ++b) {
    if (Digit(differ, b) == 0) continue;
    if (k.count == 4) return k;
    k.bytes[k.count++] = b;
  }
  k.possible = true;
  return k;
}

// The buffers of a sort: two for the radix sort's items, one for the
// entries. Each grows when a sort needs more than it holds.
struct Buffers {
  BigArray<char>& a;
  BigArray<char>& b;
  BigArray<char>& out;

  template <typename T>
  static T* Room(BigArray<char>& buf, size_t count) {
    if (buf.size() < count * sizeof(T)) buf = BigArray<char>(count * sizeof(T));
    return reinterpret_cast<T*>(buf.data());
  }
};

// Entry emission in sorted order; `index_of` gives the key (counted from 1)
// of item i.
template <typename T, typename Index>
const char* Emit(const char* keys, const T* items, uint32_t n, size_t len, uint32_t base,
                 Buffers& buf, Index index_of) {
  char* const entries = Buffers::Room<char>(buf.out, size_t{n} * (len + kRecnoLength));
  char* out = entries;
  for (uint32_t i = 0; i < n; ++i, out += len + kRecnoLength) {
    PutEntry(keys, len, index_of(items[i]), base, out);
  }
  return entries;
}

const char* SortPacked(const char* keys, uint32_t n, size_t len, uint32_t base, const Packing& k,
                       Buffers& buf) {
  uint64_t* items = Buffers::Room<uint64_t>(buf.a, n);
  uint64_t* tmp = Buffers::Room<uint64_t>(buf.b, n);
  for (uint32_t i = 0; i < n; ++i) {
    items[i] = (uint64_t{k.Pack(PrefixOf(keys + i * len, len))} << 32) | (i + 1);
  }
  const uint64_t* sorted = RadixSort(items, tmp, n, 4, [](uint64_t v) { return v >> 32; });
  return Emit(keys, sorted, n, len, base, buf, [](uint64_t v) { return static_cast<uint32_t>(v); });
}

const char* SortWide(const char* keys, uint32_t n, size_t len, uint32_t base, Buffers& buf) {
  Item* items = Buffers::Room<Item>(buf.a, n);
  Item* tmp = Buffers::Room<Item>(buf.b, n);
  for (uint32_t i = 0; i < n; ++i) items[i] = {PrefixOf(keys + i * len, len), i + 1};
  Item* sorted = RadixSort(items, tmp, n, 0, [](const Item& it) { return it.prefix; });
  if (len > 8) {  // runs of equal first bytes by the whole key
    auto less = [&](const Item& a, const Item& b) {
      const int c =
          std::memcmp(keys + size_t{a.index - 1} * len, keys + size_t{b.index - 1} * len, len);
      return c != 0 ? c < 0 : a.index < b.index;
    };
    for (uint32_t i = 0, j; i < n; i = j) {
      for (j = i + 1; j < n && sorted[j].prefix == sorted[i].prefix;) ++j;
      if (j - i > 1) std::sort(sorted + i, sorted + j, less);
    }
  }
  return Emit(keys, sorted, n, len, base, buf, [](const Item& it) { return it.index; });
}

const char* Sort(const char* keys, uint32_t n, int key_length, KeyType type, uint32_t first,
                 Buffers& buf) {
  const size_t len = static_cast<size_t>(key_length);
  const uint32_t base = first - 1;
  if (Ascending(keys, n, len)) {
    char* const entries = Buffers::Room<char>(buf.out, size_t{n} * (len + kRecnoLength));
    for (uint32_t i = 1; i <= n; ++i) {
      PutEntry(keys, len, i, base, entries + size_t{i - 1} * (len + kRecnoLength));
    }
    return entries;
  }
  if (len <= 8) {
    const Packing k = PackingOf(keys, n, len, type);
    if (k.possible) return SortPacked(keys, n, len, base, k, buf);
  }
  return SortWide(keys, n, len, base, buf);
}

}  // namespace

BigArray<char> SortedEntries(const char* keys, uint32_t n, int key_length, KeyType type,
                             uint32_t first) {
  BigArray<char> a, b, out;
  Buffers buf{a, b, out};
  Sort(keys, n, key_length, type, first, buf);
  return out;
}

const char* EntrySorter::Sort(const char* keys, uint32_t n, int key_length, KeyType type,
                              uint32_t first) {
  Buffers buf{a_, b_, out_};
  return data::Sort(keys, n, key_length, type, first, buf);
}

}  // namespace vx::data
