/*
 * Decodes fields of fixed-length records in place and passes over records in bulk. The views work
 * out offsets and masks once, so that a usual value takes a few word operations and unusual bytes
 * go to the general parsers. RecordScanner reads through its own read-only open of the table's
 * file, while OrderedRecords and HasDeleted go through the table. ForEachSlice spreads record
 * numbers over threads and waits for them before it reports.
 */
#include "data/record_scanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/task.h"
#include "base/text.h"

namespace vx::data {
namespace {

constexpr uint64_t kBlanks = 0x2020202020202020ull;

}  // namespace

// The eight-byte load must stay inside the record: a field of 3 bytes at offset 10 needs a record
// of at least 18. The default record length of 0 therefore selects the slower path.
TextView::TextView(const Field& f, size_t record_length)
    : offset_(f.offset),
      length_(f.length),
      whole_word_(std::endian::native == std::endian::little && f.length <= 8 &&
                  static_cast<size_t>(f.offset) + 8 <= record_length) {
  // A length of 3 keeps 0xFFFFFF, and pad_ puts blanks into the five bytes above. Length 8 is a
  // case of its own because shifting by 64 bits is undefined.
  keep_ = f.length <= 0 ? 0 : f.length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * f.length)) - 1;
  pad_ = kBlanks & ~keep_;
}

bool DateView::Month(const char* record, int* month) const {
  const char* p = record + offset_;
  uint64_t w;
  std::memcpy(&w, p, 8);
  // Eight digits: no byte below '0' (borrow) or above '9' (carry).
  if ((((w - 0x3030303030303030ull) | (w + 0x4646464646464646ull)) & 0x8080808080808080ull) == 0) {
    // 20260131 gives month 1 but day 31, so it is left to ParseMonth, as are the empty date and
    // bytes that are no digits.
    const int m = (p[4] - '0') * 10 + (p[5] - '0'), d = (p[6] - '0') * 10 + (p[7] - '0');
    // Every month has its 1st to 28th; year 0000 is no date.
    if (m >= 1 && m <= 12 && d >= 1 && d <= 28 && std::memcmp(p, "0000", 4) != 0) {
      *month = m;
      return true;
    }
  }
  return ParseMonth(std::string_view(p, 8), month);
}

bool TextView::HoldsText(const char* record, std::string_view text) const {
  std::string_view raw = Raw(record);
  // An empty text matches only a blank field. Otherwise the rest after the text must be blank: AB
  // is held by "AB  " but not by "AB C".
  if (text.empty() || raw.empty() || raw[0] != text[0] || !raw.starts_with(text)) {
    return text.empty() && raw.find_first_not_of(' ') == std::string_view::npos;
  }
  for (char c : raw.substr(text.size())) {
    if (c != ' ') return false;
  }
  return true;
}

NumericView::NumericView(const Field& f)
    : offset_(f.offset), length_(f.length), decimals_(f.decimals) {
  // Length 12 with 2 decimals leaves 9 bytes before the point: prefix_ is 1 with mask 0xFF, and
  // the narrow mask covers 3 bytes, 0xFFFFFF.
  const int whole = length_ - (decimals_ > 0 ? decimals_ + 1 : 0);
  shaped_ =
      std::endian::native == std::endian::little && whole >= 8 && decimals_ >= 0 && decimals_ <= 6;
  prefix_ = whole - 8;
  // From eight bytes on the mask is 0, because number_shape::Read then checks the prefix byte by
  // byte.
  prefix_mask_ = prefix_ <= 0 ? 0 : prefix_ >= 8 ? 0 : (uint64_t{1} << (8 * prefix_)) - 1;
  narrow_ = shaped_ && decimals_ >= 1 && length_ >= 9 && length_ <= 17;
  const int before = length_ - 9;
  narrow_mask_ = before <= 0 ? 0 : before >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * before)) - 1;
}

bool NumericView::ReadOther(const char* record, Money* out) const {
  using Shaped = bool (*)(const char*, int, int, uint64_t, Money*);
  // Indexed by the number of decimals, which shaped_ keeps within 0 to 6.
  static constexpr Shaped kShaped[] = {
      number_shape::Read<0>, number_shape::Read<1>, number_shape::Read<2>, number_shape::Read<3>,
      number_shape::Read<4>, number_shape::Read<5>, number_shape::Read<6>};
  const char* p = record + offset_;
  // Two decimals: Read() has tried the short paths.
  if (shaped_ && decimals_ != 2 && kShaped[decimals_](p, length_, prefix_, prefix_mask_, out)) {
    return true;
  }
  // A false from the short paths means only an unusual shape; this parser decides whether the
  // bytes are a number.
  return ParseNumeric(std::string_view(p, static_cast<size_t>(length_)), out);
}

const Field& FieldLookup::Find(std::string_view name, FieldType type) {
  const int i = table_.FieldIndex(name);
  if (i >= 0 && table_.fields()[static_cast<size_t>(i)].type == type) {
    return table_.fields()[static_cast<size_t>(i)];
  }
  // The first failure is kept and an empty field returned, so a caller can look up all its fields
  // and check status() once, before using the views.
  if (status_.ok()) {
    status_ = Status::Corrupt(table_.path() + ": Feld " + std::string(name) +
                              (i < 0 ? " fehlt" : " hat einen anderen Typ"));
  }
  return none_;
}

RecordScanner::RecordScanner(Table& table, uint32_t first, uint32_t last)
    : table_(table),
      length_(table.record_length()),
      next_(first),
      last_(last),
      per_block_(static_cast<uint32_t>(std::max<size_t>(1, (size_t{1} << 20) / length_))) {
  Result<std::unique_ptr<File>> f = table.fs().Open(table.path(), OpenMode::read_only);
  if (f.ok()) {
    file_ = std::move(*f);
  } else {
    // A constructor cannot return a Status, so Next() hands out this error.
    open_ = f.status();
  }
}

Result<bool> RecordScanner::Next() {
  if (!open_.ok()) return open_;
  if (next_ > last_) return false;
  block_count_ = std::min(per_block_, last_ - next_ + 1);
  buffer_.resize(size_t{block_count_} * length_);
  // Record 1 starts right after the header. The product is formed in 64 bits, as it can exceed 32.
  VX_RETURN_IF_ERROR(file_->ReadExact(table_.header_length() + uint64_t{next_ - 1} * length_,
                                      buffer_.data(), buffer_.size()));
  block_first_ = next_;
  next_ += block_count_;
  return true;
}

uint32_t SliceCount(uint32_t n, uint32_t min_per_slice) {
  // 1000 records at 300 per slice make 3 slices, given as many workers; 0 records still make 1.
  return std::clamp<uint32_t>(n / std::max<uint32_t>(1, min_per_slice), 1, Task::Workers());
}

Status ForEachSlice(
    uint32_t n, uint32_t min_per_slice,
    const std::function<Status(uint32_t slice, uint32_t first, uint32_t last)>& scan,
    uint32_t* slices) {
  const uint32_t parts = SliceCount(n, min_per_slice);
  *slices = parts;
  std::vector<Status> results(parts);
  auto part = [&](uint32_t k) {
    // Neighbouring slices meet without gap or overlap: 10 records in 3 parts give 1-3, 4-6 and
    // 7-10. With n = 0 the range is empty and scan is not called.
    const uint32_t first = static_cast<uint32_t>(uint64_t{n} * k / parts) + 1;
    const uint32_t last = static_cast<uint32_t>(uint64_t{n} * (k + 1) / parts);
    if (first <= last) results[k] = scan(k, first, last);
  };
  {
    // The workers refer to locals of this function, so they must end with this scope. Each writes
    // its own element of results, which needs no lock.
    std::vector<std::unique_ptr<Task>> workers;
    for (uint32_t k = 1; k < parts; ++k) {
      workers.push_back(std::make_unique<Task>([&part, k] { part(k); }));
    }
    part(0);
  }  // every slice done
  for (const Status& s : results) VX_RETURN_IF_ERROR(s);
  return Status::Ok();
}

bool IsBlankRecord(std::string_view record) {
  // The deletion flag is part of the test: a deleted record starts with '*' and so is not blank.
  return record.size() > 1 && record.find_first_not_of(' ') == std::string_view::npos;
}

char* RecordBatch::Add() {
  const size_t at = bytes_.size();
  // Growing may move the buffer, so pointers from earlier calls become invalid; fill a record
  // before adding the next.
  bytes_.resize(at + length_);
  table_->Blank(bytes_.data() + at);
  return bytes_.data() + at;
}

OrderedRecords::OrderedRecords(Order& order, Table& table, size_t per_block)
    : order_(&order),
      table_(&table),
      per_block_(per_block),
      length_(table.record_length()),
      recnos_(per_block),
      bytes_(per_block * table.record_length()) {}

Status OrderedRecords::Next() {
  // Stays 0 if a read below fails, so a partly filled block is not visible.
  count_ = 0;
  size_t n = 0;
  VX_RETURN_IF_ERROR(order_->NextRecnos(recnos_.data(), per_block_, &n));
  for (size_t i = 0; i < n; ++i) {
    Result<const char*> rec = table_->Peek(recnos_[i]);
    if (!rec.ok()) return rec.status();
    std::memcpy(bytes_.data() + i * length_, *rec, length_);
  }
  count_ = n;
  return Status::Ok();
}

Result<bool> HasDeleted(Table& table) {
  // Stops at the first deleted record; without one, the whole table is read.
  for (uint32_t n = 1; n <= table.record_count(); ++n) {
    Result<const char*> rec = table.Peek(n);
    if (!rec.ok()) return rec.status();
    if (IsDeleted(*rec)) return true;
  }
  return false;
}

}  // namespace vx::data
