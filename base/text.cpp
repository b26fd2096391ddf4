/*
 * Changes case, folds search keys, and trims or pads strings byte by byte. Upper and Lower look
 * bytes up in two 256-entry tables built at compile time, while the STR_INDEX functions use the
 * narrower rule of StrIndexUpper and let AppendFolded write umlauts as two letters. ProduceKey
 * serves both StrIndexKey forms, which differ only in the cut. The trimming functions return views
 * into the caller's bytes, so those bytes must outlive the result.
 */
#include "base/text.h"

namespace vx {
namespace {

struct CasePair {
  unsigned char lower, upper;
};
// cp437 letters beyond ASCII that have both cases.
constexpr CasePair kPairs[] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90},
                               {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92}, {0xA4, 0xA5}};

// A byte-to-byte map built once from the pairs (the case functions run per
// character of every index key).
struct CaseTable {
  unsigned char map[256];
  constexpr CaseTable(bool to_upper) : map() {
    // Starting from the identity keeps bytes without a case pair as they are, for example 0xE1.
    for (int c = 0; c < 256; ++c) map[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c) {
      if (to_upper)
        map[c] = static_cast<unsigned char>(c - 32);
      else
        map[c - 32] = static_cast<unsigned char>(c);
    }
    for (auto p : kPairs) {
      if (to_upper)
        map[p.lower] = p.upper;
      else
        map[p.upper] = p.lower;
    }
  }
};
constexpr CaseTable kToUpper(true);
constexpr CaseTable kToLower(false);

}  // namespace

char UpperChar(char ch) { return static_cast<char>(kToUpper.map[static_cast<unsigned char>(ch)]); }

char LowerChar(char ch) { return static_cast<char>(kToLower.map[static_cast<unsigned char>(ch)]); }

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

char StrIndexUpper(char ch) {
  // Where char is signed, 0x84 is negative and would match no case label, hence the unsigned copy.
  unsigned char c = ch;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  switch (c) {
    case 0x84:
      return static_cast<char>(0x8E);
    case 0x94:
      return static_cast<char>(0x99);
    case 0x81:
      return static_cast<char>(0x9A);
    default:
      return ch;
  }
}

namespace {

// Appends the folded form of ch (one or two characters); returns how many.
int AppendFolded(std::string& out, char ch) {
  // Upper-casing first lets one case serve both forms: 0x84 becomes 0x8E, then "AE".
  char up = StrIndexUpper(ch);
  switch (static_cast<unsigned char>(up)) {
    case 0x8E:
      out += "AE";
      return 2;
    case 0x99:
      out += "OE";
      return 2;
    case 0x9A:
      out += "UE";
      return 2;
    case 0xE1:
      out += "SS";
      return 2;
    default:
      out += up;
      return 1;
  }
}

// The produced key before any cut: input characters are folded until the
// output holds at least as many characters as the input has bytes.
std::string ProduceKey(std::string_view s) {
  std::string r;
  r.reserve(s.size() + 1);
  // Each step adds at least one character, so i stays inside s. For "Mü" the output grows to 1,
  // then 3, and the loop stops.
  for (size_t i = 0; r.size() < s.size(); ++i) AppendFolded(r, s[i]);
  return r;
}

}  // namespace

std::string StrIndexKey(std::string_view s) {
  std::string r = ProduceKey(s);
  r.resize(s.size());
  return r;
}

std::string StrIndexKey(std::string_view s, long maxlen) {
  std::string r = ProduceKey(s);
  if (maxlen < 0) maxlen = 0;
  // The test keeps a shorter key as it is; resize alone would lengthen it with NUL bytes.
  if (r.size() > static_cast<size_t>(maxlen)) r.resize(maxlen);
  return r;
}

std::string StrIndex(std::string_view s) {
  std::string r;
  r.reserve(s.size() + 4);
  for (char ch : s) AppendFolded(r, ch);
  return r;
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
  // An odd blank goes to the right: "abc" in 6 cells gets 1 blank before and 2 after.
  size_t left = (n - s.size()) / 2;
  return PadRight(std::string(left, ' ') + std::string(s), n);
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folds a-z only, so the cp437 bytes of ä and Ä still compare as different.
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace vx
