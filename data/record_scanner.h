// Passes over many records of a table: the records read straight from the
// file in blocks of about 1 MiB, the deletion flag, typed views of fields
// that decode a record's bytes without building values, and a pass sliced
// over a few threads. Code above the data layer reads records through
// these, never through the bytes of the record layout.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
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
  explicit TextView(const Field& f) : offset_(f.offset), length_(f.length) {}
  std::string_view Raw(const char* record) const {
    return std::string_view(record + offset_, static_cast<size_t>(length_));
  }
  std::string_view Trimmed(const char* record) const;  // trailing blanks removed
  // Whether the field holds `text` followed by blanks only.
  bool Holds(const char* record, std::string_view text) const;

 private:
  int offset_ = 0, length_ = 0;
};

// A numeric field: the value of a record's bytes, as ParseNumeric reads
// them; stored numbers of the usual shape are read eight bytes at a time.
class NumericView {
 public:
  NumericView() = default;
  explicit NumericView(const Field& f)
      : offset_(f.offset), length_(f.length), decimals_(f.decimals) {}
  // False when the bytes are no number.
  bool Read(const char* record, Money* out) const;

 private:
  int offset_ = 0, length_ = 0, decimals_ = 0;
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
  bool Month(const char* record, int* month) const {
    return ParseMonth(std::string_view(record + offset_, 8), month);
  }

 private:
  int offset_ = 0;
};

// Finds the fields of a table for views; the first field missing (or of
// another type) makes status() corrupt, naming the table and the field.
class FieldLookup {
 public:
  explicit FieldLookup(const Table& table) : table_(table) {}
  TextView Text(std::string_view name) { return TextView(Find(name, FieldType::character)); }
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
Status ForEachSlice(uint32_t n, uint32_t min_per_slice,
                    const std::function<Status(uint32_t slice, uint32_t first, uint32_t last)>& scan,
                    uint32_t* slices);

// The number of slices ForEachSlice makes of n records.
uint32_t SliceCount(uint32_t n, uint32_t min_per_slice);

// Whether a record of the table is marked deleted.
Result<bool> HasDeleted(Table& table);

}  // namespace vx::data
