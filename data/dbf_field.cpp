#include "data/dbf_field.h"

#include <cstring>

#include "base/cp437.h"
#include "data/expr/value.h"

namespace vx::data {
namespace {

bool AllOf(std::string_view s, char a, char b) {
  for (char c : s) {
    if (c != a && c != b) return false;
  }
  return true;
}

Status Bad(const std::string& where, std::string_view what, std::string_view bytes) {
  std::string shown;
  for (char c : bytes) shown += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  return Status::Corrupt(where + ": " + std::string(what) + " \"" + shown + "\"");
}

}  // namespace

bool ParseNumeric(std::string_view bytes, Money* out) {
  if (AllOf(bytes, ' ', '\0')) {
    *out = Money();
    return true;
  }
  auto m = Money::Parse(bytes);
  if (!m) return false;  // stars (an overflow other tools wrote) included
  *out = *m;
  return true;
}

bool ParseDate(std::string_view bytes, Date* out) {
  if (AllOf(bytes, ' ', '\0') || AllOf(bytes, '0', '0')) {
    *out = Date();
    return true;
  }
  auto d = Date::FromDtos(bytes);
  if (!d) return false;
  *out = *d;
  return true;
}

Result<Money> DecodeNumeric(std::string_view bytes, const std::string& where) {
  Money m;
  if (ParseNumeric(bytes, &m)) return m;
  if (bytes.find('*') != std::string_view::npos) return Bad(where, Dos("Zahl übergelaufen"), bytes);
  if (bytes.find_first_not_of(" -+.0123456789") == std::string_view::npos) {
    return Bad(where, Dos("Zahl außerhalb des Bereichs"), bytes);
  }
  return Bad(where, "keine Zahl", bytes);
}

Result<Date> DecodeDate(std::string_view bytes, const std::string& where) {
  Date d;
  if (ParseDate(bytes, &d)) return d;
  return Bad(where, "kein Datum", bytes);
}

bool DecodeLogical(std::string_view bytes) {
  if (bytes.empty()) return false;
  char c = bytes[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

Result<uint32_t> DecodeMemoPointer(std::string_view bytes, const std::string& where) {
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\0')) ++i;
  if (i == bytes.size()) return uint32_t{0};
  uint64_t block = 0;
  for (; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c < '0' || c > '9') return Bad(where, "keine Memo-Blocknummer", bytes);
    block = block * 10 + static_cast<uint64_t>(c - '0');
    if (block > UINT32_MAX) return Bad(where, Dos("Memo-Blocknummer zu groß"), bytes);
  }
  return static_cast<uint32_t>(block);
}

Status EncodeNumeric(Money m, const Field& field, char* out) {
  std::string text = expr::NumberText(m, field.length, field.decimals);
  if (text.size() != static_cast<size_t>(field.length) || text.find('*') != std::string::npos) {
    return Status::Invalid("Feld " + field.name + ": " + m.ToString(field.decimals) +
                           " passt nicht in das Feld (N " + std::to_string(field.length) + "," +
                           std::to_string(field.decimals) + ")");
  }
  std::memcpy(out, text.data(), text.size());
  return Status::Ok();
}

void EncodeDate(Date d, char* out) {
  std::string s = d.Dtos();
  std::memcpy(out, s.data(), 8);
}

void EncodeLogical(bool b, char* out) { *out = b ? 'T' : 'F'; }

void EncodeMemoPointer(uint32_t block, char* out) {
  std::memset(out, ' ', 10);
  if (block == 0) return;
  std::string s = std::to_string(block);
  std::memcpy(out + 10 - s.size(), s.data(), s.size());
}

void EncodeText(std::string_view text, const Field& field, char* out) {
  size_t n = std::min(text.size(), static_cast<size_t>(field.length));
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', static_cast<size_t>(field.length) - n);
}

}  // namespace vx::data
