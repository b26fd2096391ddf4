#include "base/text.h"

namespace vx {
namespace {

struct CasePair {
  unsigned char lower, upper;
};
// cp437 letters beyond ASCII that have both cases.
constexpr CasePair kPairs[] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90},
                               {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92}, {0xA4, 0xA5}};

}  // namespace

char UpperChar(char ch) {
  unsigned char c = ch;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  for (auto p : kPairs)
    if (c == p.lower) return static_cast<char>(p.upper);
  return ch;
}

char LowerChar(char ch) {
  unsigned char c = ch;
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  for (auto p : kPairs)
    if (c == p.upper) return static_cast<char>(p.lower);
  return ch;
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperChar(c);
  return r;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerChar(c);
  return r;
}

std::string StrIndex(std::string_view s) {
  std::string r;
  r.reserve(s.size() + 4);
  for (char ch : s) {
    switch (static_cast<unsigned char>(ch)) {
      case 0x84: case 0x8E: r += "AE"; break;
      case 0x94: case 0x99: r += "OE"; break;
      case 0x81: case 0x9A: r += "UE"; break;
      case 0xE1: r += "SS"; break;
      default: r += UpperChar(ch);
    }
  }
  return r;
}

std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string_view Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string PadRight(std::string_view s, size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

std::string PadLeft(std::string_view s, size_t n) {
  if (s.size() >= n) return std::string(s.substr(0, n));
  return std::string(n - s.size(), ' ') + std::string(s);
}

std::string Center(std::string_view s, size_t n) {
  if (s.size() >= n) return std::string(s.substr(0, n));
  size_t left = (n - s.size()) / 2;
  return PadRight(std::string(left, ' ') + std::string(s), n);
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace vx
