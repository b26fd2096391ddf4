// Passes over many records of a table: the records read straight from the
// file in blocks of about 1 MiB, the deletion flag, typed views of fields
// that decode a record's bytes without building values, and a pass sliced
// over a few threads. Code above the data layer reads records through
// these, never through the bytes of the record layout.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/fs.h"
#include "data/order.h"
#include "data/table.h"

namespace vx::data {

// Whether the record is marked deleted (its first byte).
inline bool IsDeleted(const char* record) { return record[0] == '*'; }
// Marks a record copy deleted (written back by Table::Write).
inline void MarkDeleted(char* record) { record[0] = '*'; }
// Whether `record` (a whole record) is live and every field holds blanks
// only, as an appended blank record is before anything is entered.
bool IsBlankRecord(std::string_view record);

// A text field of a table: the bytes of a record, trimmed or as stored.
class TextView {
 public:
  TextView() = default;
  // With the table's `record_length` a field of up to eight bytes that has
  // eight bytes of the record from its start is read as one word (Word).
  explicit TextView(const Field& f, size_t record_length = 0);
  std::string_view Raw(const char* record) const {
    return std::string_view(record + offset_, static_cast<size_t>(length_));
  }
  // Trailing blanks removed.
  std::string_view Trimmed(const char* record) const {
    if (whole_word_) {
      // The bytes up to the last one that is no blank.
      const uint64_t other = Word(record) ^ 0x2020202020202020ull;
      const size_t n = other == 0 ? 0 : static_cast<size_t>(71 - std::countl_zero(other)) / 8;
      return std::string_view(record + offset_, n);
    }
    return TrimRight(Raw(record));
  }
  // Whether the field holds blanks only.
  bool Blank(const char* record) const {
    return whole_word_ ? Word(record) == 0x2020202020202020ull : IsBlank(Raw(record));
  }
  // Whether the field holds `text` followed by blanks only.
  bool Holds(const char* record, std::string_view text) const {
    if (!text.empty() && length_ > 0 && record[offset_] != text[0]) return false;
    return HoldsText(record, text);
  }

  // Whether the field has at most eight bytes (Word).
  bool Short() const { return length_ <= 8; }
  // BlankPaddedWord(Raw(record)), equally that of Trimmed(record).
  // REQUIRES: Short().
  uint64_t Word(const char* record) const {
    if (whole_word_) {
      uint64_t w;
      std::memcpy(&w, record + offset_, 8);
      return (w & keep_) | pad_;
    }
    return BlankPaddedWord(Raw(record));
  }

 private:
  bool HoldsText(const char* record, std::string_view text) const;
  int offset_ = 0, length_ = 0;
  bool whole_word_ = false;  // Word() loads eight bytes and masks the rest
  uint64_t keep_ = 0, pad_ = 0;
};

// The short path of NumericView: stored numbers of the usual shape read
// as a few words.
namespace number_shape {

constexpr int64_t Pow10(int n) { return n == 0 ? 1 : 10 * Pow10(n - 1); }

// The value of eight ASCII digits, the first in the lowest byte; bytes of
// 0 count as leading zeros.
inline uint64_t EightDigits(uint64_t v) {
  v = (v & 0x0F0F0F0F0F0F0F0Full) * 2561 >> 8;
  v = (v & 0x00FF00FF00FF00FFull) * 6553601 >> 16;
  return (v & 0x0000FFFF0000FFFFull) * 42949672960001ull >> 32;
}

// 0x80 in every byte of `w` that is no ASCII digit, 0 in the others.
inline uint64_t NonDigits(uint64_t w) {
  const uint64_t t = w ^ 0x3030303030303030ull;
  return (((t & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | t) & 0x8080808080808080ull;
}

// Reads the usual shape of a stored number: blanks, an optional minus and
// one to eight digits filling the `whole` bytes before the point, then the
// point and D digits. False for any other bytes. The bytes are read as
// three words: the first eight (the blanks before the last eight of the
// whole part), the last eight of the whole part and the last eight of the
// field (point and decimals).
// REQUIRES: whole >= 8, a little-endian machine.
template <int D>
[[gnu::always_inline]] inline bool Read(const char* p, int length, int prefix, uint64_t prefix_mask,
                                        Money* out) {
  static_assert(D >= 0 && D <= 6);
  uint64_t u, w, e;
  std::memcpy(&u, p, 8);
  std::memcpy(&w, p + prefix, 8);
  std::memcpy(&e, p + length - 8, 8);
  if (prefix >= 8) {
    for (int i = 0; i < prefix; ++i) {
      if (p[i] != ' ') return false;
    }
  }
  // 0xFF on the bytes before the digits: they come first, and there are
  // digits.
  const uint64_t lead = (NonDigits(w) >> 7) * 0xFF;
  bool ok = (u & prefix_mask) == (0x2020202020202020ull & prefix_mask) &&
            (lead & (lead + 1)) == 0 && lead != ~uint64_t{0};
  // Blanks before the digits, the last of them may be a minus.
  const uint64_t rest = w & lead, blanks = 0x2020202020202020ull & lead;
  const bool neg = rest != blanks;
  ok &= !neg || rest == (blanks ^ ((lead ^ (lead >> 8)) & 0x0D0D0D0D0D0D0D0Dull));  // ' ' ^ '-'
  int64_t v = static_cast<int64_t>(EightDigits((w ^ 0x3030303030303030ull) & ~lead));
  if constexpr (D > 0) {
    constexpr int dot = 7 - D;  // the byte of the point in e
    constexpr uint64_t decimals = ~uint64_t{0} << (8 * (dot + 1));
    ok &= ((e >> (8 * dot)) & 0xFF) == '.' && (NonDigits(e) & decimals) == 0;
    const uint64_t f = (e ^ 0x3030303030303030ull) >> (8 * (dot + 1));
    int64_t frac = 0;
    for (int i = 0; i < D; ++i) frac = frac * 10 + static_cast<int64_t>((f >> (8 * i)) & 0xFF);
    v = v * Pow10(D) + frac;
  }
  if (!ok) return false;
  v *= Pow10(6 - D);
  *out = Money::FromMicros(neg ? -v : v);
  return true;
}

// The short path for amounts below 10^(8-D): the last 8-D bytes before the
// point and the D decimals read as one word of eight digits, the value in
// units of 10^-D; the `length` - 9 bytes before them must be blanks. False
// leaves the number to Read<D>.
// REQUIRES: 1 <= D <= 6, 9 <= length <= 17, a little-endian machine.
template <int D>
[[gnu::always_inline]] inline bool ReadNarrow(const char* p, int length, uint64_t blanks_mask,
                                              Money* out) {
  static_assert(D >= 1 && D <= 6);
  uint64_t u, c, e;
  std::memcpy(&u, p, 8);
  std::memcpy(&c, p + length - 9, 8);  // ends before the last decimal
  std::memcpy(&e, p + length - 8, 8);  // ends with it
  constexpr int dot = 7 - D;           // the byte of the point in e
  constexpr uint64_t decimals = ~uint64_t{0} << (8 * (dot + 1));
  const uint64_t x = (c & ~decimals) | (e & decimals);  // the point left out
  const uint64_t lead = (NonDigits(x) >> 7) * 0xFF;
  // The bytes before the digits come first and leave a digit before the
  // point; blanks, the last of them may be a minus.
  bool ok = (u & blanks_mask) == (0x2020202020202020ull & blanks_mask) &&
            ((e >> (8 * dot)) & 0xFF) == '.' && (lead & (lead + 1)) == 0 &&
            (lead >> (8 * dot)) == 0;
  const uint64_t rest = x & lead, blanks = 0x2020202020202020ull & lead;
  const bool neg = rest != blanks;
  ok &= !neg || rest == (blanks ^ ((lead ^ (lead >> 8)) & 0x0D0D0D0D0D0D0D0Dull));  // ' ' ^ '-'
  if (!ok) return false;
  const int64_t v =
      static_cast<int64_t>(EightDigits((x ^ 0x3030303030303030ull) & ~lead)) * Pow10(6 - D);
  *out = Money::FromMicros(neg ? -v : v);
  return true;
}

}  // namespace number_shape

// A numeric field: the value of a record's bytes, as ParseNumeric reads
// them; stored numbers of the usual shape are read as a few words.
class NumericView {
 public:
  NumericView() = default;
  explicit NumericView(const Field& f);
  // False when the bytes are no number.
  bool Read(const char* record, Money* out) const {
    // Amounts, stored with two decimals, on the inline paths.
    if (shaped_ && decimals_ == 2) {
      const char* p = record + offset_;
      if ((narrow_ && number_shape::ReadNarrow<2>(p, length_, narrow_mask_, out)) ||
          number_shape::Read<2>(p, length_, prefix_, prefix_mask_, out)) {
        return true;
      }
    }
    return ReadOther(record, out);
  }

 private:
  bool ReadOther(const char* record, Money* out) const;
  int offset_ = 0, length_ = 0, decimals_ = 0;
  // The short path: at least eight bytes before the point, at most six
  // decimals; `prefix_` bytes before the last eight of the whole part,
  // `prefix_mask_` the first of them (up to seven) in a word.
  bool shaped_ = false;
  int prefix_ = 0;
  uint64_t prefix_mask_ = 0;
  // ReadNarrow: the field has at most 17 bytes; `narrow_mask_` its first
  // length - 9 bytes in a word.
  bool narrow_ = false;
  uint64_t narrow_mask_ = 0;
};

// A date field.
class DateView {
 public:
  DateView() = default;
  explicit DateView(const Field& f) : offset_(f.offset) {}
  bool Read(const char* record, Date* out) const {
    return ParseDate(std::string_view(record + offset_, 8), out);
  }
  // The month (0 for the empty date); false when the bytes are no date.
  // As ParseMonth; the digits of a date up to the 28th are read as a word.
  bool Month(const char* record, int* month) const;

 private:
  int offset_ = 0;
};

// Finds the fields of a table for views; the first field missing (or of
// another type) makes status() corrupt, naming the table and the field.
class FieldLookup {
 public:
  explicit FieldLookup(const Table& table) : table_(table) {}
  TextView Text(std::string_view name) {
    return TextView(Find(name, FieldType::character), table_.record_length());
  }
  NumericView Number(std::string_view name) { return NumericView(Find(name, FieldType::numeric)); }
  DateView Day(std::string_view name) { return DateView(Find(name, FieldType::date)); }
  const Status& status() const { return status_; }

 private:
  const Field& Find(std::string_view name, FieldType type);
  const Table& table_;
  Status status_;
  Field none_;
};

// Reads records [first, last] of a table in order, a block at a time,
// straight from its file (what the table holds written, see Flush).
// REQUIRES: 1 <= first; last <= the table's record_count().
class RecordScanner {
 public:
  RecordScanner(Table& table, uint32_t first, uint32_t last);

  // Reads the next block; false after the last one.
  Result<bool> Next();
  uint32_t first_recno() const { return block_first_; }  // of the block
  uint32_t count() const { return block_count_; }        // records in the block
  const char* record(uint32_t i) const { return buffer_.data() + size_t{i} * length_; }

  // Calls visit(recno, record) for every record not marked deleted, in
  // order, until it returns false; `*stopped` is the record it returned
  // false for, 0 when it never did. Errors of the file.
  template <typename Visit>
  Status ForEach(Visit visit, uint32_t* stopped) {
    *stopped = 0;
    for (;;) {
      Result<bool> more = Next();
      if (!more.ok()) return more.status();
      if (!*more) return Status::Ok();
      for (uint32_t i = 0; i < block_count_; ++i) {
        const char* rec = record(i);
        if (IsDeleted(rec)) continue;
        if (!visit(block_first_ + i, rec)) {
          *stopped = block_first_ + i;
          return Status::Ok();
        }
      }
    }
  }

 private:
  Table& table_;
  std::unique_ptr<File> file_;
  Status open_;
  size_t length_;
  uint32_t next_, last_;
  uint32_t per_block_;
  uint32_t block_first_ = 0, block_count_ = 0;
  std::vector<char> buffer_;
};

// New records of a table gathered for one Table::AppendBatch; each starts
// as a blank live record that the caller fills through the field views
// and encoders.
class RecordBatch {
 public:
  explicit RecordBatch(const Table& table) : table_(&table), length_(table.record_length()) {}
  // A new blank live record after the others.
  char* Add();
  // Keeps the first `n` records (REQUIRES: n <= size()).
  void Truncate(size_t n) { bytes_.resize(n * length_); }
  void Clear() { bytes_.clear(); }
  size_t size() const { return bytes_.size() / length_; }
  bool empty() const { return bytes_.empty(); }
  const char* data() const { return bytes_.data(); }

 private:
  const Table* table_;
  size_t length_;
  std::vector<char> bytes_;
};

// Records of a table in the order of an index, a block at a time: their
// numbers and copies of their bytes, which stay valid while the table is
// read on (another block can be read while this one is decoded on other
// threads). Deleted records are among them.
class OrderedRecords {
 public:
  // Blocks of up to `per_block` records of `table` in the order of
  // `order`, from its current position on. REQUIRES: both outlive this.
  OrderedRecords(Order& order, Table& table, size_t per_block);

  // Reads the next block, the order's position moved past it; count() is
  // 0 after the last.
  Status Next();
  size_t count() const { return count_; }
  uint32_t recno(size_t i) const { return recnos_[i]; }
  const char* record(size_t i) const { return bytes_.data() + i * length_; }

 private:
  Order* order_;
  Table* table_;
  size_t per_block_;
  size_t length_;
  size_t count_ = 0;
  std::vector<uint32_t> recnos_;
  std::vector<char> bytes_;
};

// Splits records 1..n into up to Task::Workers() consecutive slices of at
// least `min_per_slice` records and runs scan(slice, first, last) for
// each, the first on the caller's thread, the others on threads of their
// own; the slices' number is `*slices`. The first failure in slice order.
Status ForEachSlice(
    uint32_t n, uint32_t min_per_slice,
    const std::function<Status(uint32_t slice, uint32_t first, uint32_t last)>& scan,
    uint32_t* slices);

// The number of slices ForEachSlice makes of n records.
uint32_t SliceCount(uint32_t n, uint32_t min_per_slice);

// Whether a record of the table is marked deleted.
Result<bool> HasDeleted(Table& table);

}  // namespace vx::data
