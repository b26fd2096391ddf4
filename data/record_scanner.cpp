#include "data/record_scanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/task.h"
#include "base/text.h"

namespace vx::data {
namespace {

constexpr uint64_t kBlanks = 0x2020202020202020ull;
constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The value of eight ASCII digits, the first in the lowest byte; bytes of
// 0 count as leading zeros.
uint64_t EightDigits(uint64_t v) {
  v = (v & 0x0F0F0F0F0F0F0F0Full) * 2561 >> 8;
  v = (v & 0x00FF00FF00FF00FFull) * 6553601 >> 16;
  return (v & 0x0000FFFF0000FFFFull) * 42949672960001ull >> 32;
}

// The number of ASCII digits that end the eight bytes of `w` (in memory
// order, the lowest byte first).
int TrailingDigits(uint64_t w) {
  const uint64_t t = w ^ 0x3030303030303030ull;
  const uint64_t other = (((t & 0x7F7F7F7F7F7F7F7Full) + 0x7676767676767676ull) | t) &
                         0x8080808080808080ull;
  return other == 0 ? 8 : std::countl_zero(other) / 8;
}

// Reads the usual shape of a stored number: blanks, an optional minus and
// one to eight digits filling the `whole` bytes before the point, then the
// point and `decimals` digits. False for any other bytes.
// REQUIRES: whole >= 8, decimals <= 6, a little-endian machine.
bool ReadShaped(const char* p, int whole, int decimals, Money* out) {
  const int prefix = whole - 8;  // bytes before the last eight: blanks
  if (prefix >= 8) {
    for (int i = 0; i < prefix; ++i) {
      if (p[i] != ' ') return false;
    }
  } else if (prefix > 0) {
    uint64_t u;
    std::memcpy(&u, p, 8);
    const uint64_t mask = (uint64_t{1} << (8 * prefix)) - 1;
    if ((u & mask) != (kBlanks & mask)) return false;
  }
  uint64_t w;
  std::memcpy(&w, p + whole - 8, 8);
  const int digits = TrailingDigits(w);
  if (digits == 0) return false;
  bool neg = false;
  if (digits < 8) {
    const int lead = 8 - digits;  // bytes before the digits
    const uint64_t mask = (uint64_t{1} << (8 * lead)) - 1;
    uint64_t rest = w & mask;
    const int sign = 8 * (lead - 1);
    if (((rest >> sign) & 0xFF) == '-') {
      neg = true;
      rest = (rest & ~(uint64_t{0xFF} << sign)) | (uint64_t{' '} << sign);
    }
    if (rest != (kBlanks & mask)) return false;
    w &= ~mask;  // zero bytes read as leading zeros
  }
  int64_t frac = 0;
  const char* f = p + whole + (decimals > 0 ? 1 : 0);
  for (int i = 0; i < decimals; ++i) {
    const unsigned c = static_cast<unsigned char>(f[i]) - unsigned{'0'};
    if (c > 9) return false;
    frac = frac * 10 + c;
  }
  const int64_t micros =
      static_cast<int64_t>(EightDigits(w)) * kPow10[6] + frac * kPow10[6 - decimals];
  *out = Money::FromMicros(neg ? -micros : micros);
  return true;
}

}  // namespace

std::string_view TextView::Trimmed(const char* record) const { return TrimRight(Raw(record)); }

bool TextView::Holds(const char* record, std::string_view text) const {
  std::string_view raw = Raw(record);
  if (text.empty() || raw.empty() || raw[0] != text[0] || !raw.starts_with(text)) {
    return text.empty() && raw.find_first_not_of(' ') == std::string_view::npos;
  }
  for (char c : raw.substr(text.size())) {
    if (c != ' ') return false;
  }
  return true;
}

bool NumericView::Read(const char* record, Money* out) const {
  const char* p = record + offset_;
  const int whole = length_ - (decimals_ > 0 ? decimals_ + 1 : 0);
  if constexpr (std::endian::native == std::endian::little) {
    if (whole >= 8 && decimals_ <= 6 && (decimals_ == 0 || p[whole] == '.') &&
        ReadShaped(p, whole, decimals_, out)) {
      return true;
    }
  }
  return ParseNumeric(std::string_view(p, static_cast<size_t>(length_)), out);
}

const Field& FieldLookup::Find(std::string_view name, FieldType type) {
  const int i = table_.FieldIndex(name);
  if (i >= 0 && table_.fields()[static_cast<size_t>(i)].type == type) {
    return table_.fields()[static_cast<size_t>(i)];
  }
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
    open_ = f.status();
  }
}

Result<bool> RecordScanner::Next() {
  if (!open_.ok()) return open_;
  if (next_ > last_) return false;
  block_count_ = std::min(per_block_, last_ - next_ + 1);
  buffer_.resize(size_t{block_count_} * length_);
  VX_RETURN_IF_ERROR(file_->ReadExact(table_.header_length() + uint64_t{next_ - 1} * length_,
                                      buffer_.data(), buffer_.size()));
  block_first_ = next_;
  next_ += block_count_;
  return true;
}

uint32_t SliceCount(uint32_t n, uint32_t min_per_slice) {
  return std::clamp<uint32_t>(n / std::max<uint32_t>(1, min_per_slice), 1, Task::Workers());
}

Status ForEachSlice(uint32_t n, uint32_t min_per_slice,
                    const std::function<Status(uint32_t slice, uint32_t first, uint32_t last)>& scan,
                    uint32_t* slices) {
  const uint32_t parts = SliceCount(n, min_per_slice);
  *slices = parts;
  std::vector<Status> results(parts);
  auto part = [&](uint32_t k) {
    const uint32_t first = static_cast<uint32_t>(uint64_t{n} * k / parts) + 1;
    const uint32_t last = static_cast<uint32_t>(uint64_t{n} * (k + 1) / parts);
    if (first <= last) results[k] = scan(k, first, last);
  };
  {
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
  return record.size() > 1 && record.find_first_not_of(' ') == std::string_view::npos;
}

char* RecordBatch::Add() {
  const size_t at = bytes_.size();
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
  for (uint32_t n = 1; n <= table.record_count(); ++n) {
    Result<const char*> rec = table.Peek(n);
    if (!rec.ok()) return rec.status();
    if (IsDeleted(*rec)) return true;
  }
  return false;
}

}  // namespace vx::data
