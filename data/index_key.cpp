/*
 * Turns keys and record numbers into bytes that memcmp puts in value order, and reads them back.
 * Numbers, dates and record numbers all pass through the big-endian helpers, so the stored bytes
 * do not depend on the machine's byte order. The Put functions write to the caller's buffer
 * unchecked; the functions returning strings size the string first, then call them.
 */
#include "data/index_key.h"

#include <cstring>

namespace vx::data {

namespace {

void PutBig64(uint64_t v, char* out) {
  for (int i = 7; i >= 0; --i, v >>= 8) out[i] = static_cast<char>(v & 0xFF);
}

uint64_t GetBig64(const char* in) {
  uint64_t v = 0;
  // Without the cast, a byte of 0x80 or more would sign-extend where char is signed and overwrite
  // the higher bytes.
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<uint8_t>(in[i]);
  return v;
}

void PutBig32(uint32_t v, char* out) {
  for (int i = 3; i >= 0; --i, v >>= 8) out[i] = static_cast<char>(v & 0xFF);
}

uint32_t GetBig32(const char* in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(in[i]);
  return v;
}

constexpr uint64_t kSignBit = uint64_t{1} << 63;

}  // namespace

bool IsKeyType(char c) { return c == 'C' || c == 'N' || c == 'D'; }

int KeyLengthOf(KeyType type, int char_length) {
  switch (type) {
    case KeyType::numeric:
      return kNumericKeyLength;
    case KeyType::date:
      return kDateKeyLength;
    case KeyType::character:
      break;
  }
  return char_length;
}

std::string CharKey(std::string_view text, int length) {
  std::string key(text.substr(0, static_cast<size_t>(length)));
  key.resize(static_cast<size_t>(length), ' ');
  return key;
}

void PutNumericKey(Money m, char* out) {
  // Minus one millionth becomes 7F FF .. FF and zero 80 00 .. 00; unflipped, the negative would be
  // all FF and sort last.
  PutBig64(static_cast<uint64_t>(m.micros()) ^ kSignBit, out);
}

void PutDateKey(Date d, char* out) { PutBig32(static_cast<uint32_t>(d.julian()), out); }

std::string NumericKey(Money m) {
  std::string key(kNumericKeyLength, '\0');
  PutNumericKey(m, key.data());
  return key;
}

std::string DateKey(Date d) {
  std::string key(kDateKeyLength, '\0');
  PutDateKey(d, key.data());
  return key;
}

Money NumericKeyValue(std::string_view key) {
  // Flipping the same bit again undoes PutNumericKey.
  return Money::FromMicros(static_cast<int64_t>(GetBig64(key.data()) ^ kSignBit));
}

Date DateKeyValue(std::string_view key) {
  const uint32_t jdn = GetBig32(key.data());
  // Zero bypasses FromJulian and comes back as a default Date.
  return jdn == 0 ? Date() : Date::FromJulian(static_cast<int32_t>(jdn));
}

void PutRecno(uint32_t recno, char* out) { PutBig32(recno, out); }

uint32_t GetRecno(const char* in) { return GetBig32(in); }

std::string MakeEntry(std::string_view key, uint32_t recno) {
  std::string entry(key);
  entry.resize(key.size() + kRecnoLength);
  PutRecno(recno, entry.data() + key.size());
  return entry;
}

}  // namespace vx::data
