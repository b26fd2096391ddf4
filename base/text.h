// Small text routines on cp437 byte strings (bytes = screen cells).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vx {

// Upper and lower case of cp437 text, umlauts included (ä <-> Ä, ö <-> Ö,
// ü <-> Ü, é <-> É ...). ß stays ß.
char UpperChar(char c);
char LowerChar(char c);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// The native function STR_INDEX, the key under which names are searched
// and sorted: a-z and the umlauts ä ö ü upper-cased (every other byte
// unchanged), then Ä, Ö, Ü written as AE, OE, UE and ß as SS. Production
// stops once the key has as many characters as the input has bytes, so the
// key is that long or one longer. The one-argument form cuts it to exactly
// the input length ("Müller" -> "MUELLE", "Mü" -> "MU"); the form with
// `maxlen` cuts it to at most maxlen characters ("Mü", 10 -> "MUE"; a
// negative maxlen counts as 0). Both sides of a prefix comparison are cut
// to their own length, so "MÜ" matches a key beginning "MU".
std::string StrIndexKey(std::string_view s);
std::string StrIndexKey(std::string_view s, long maxlen);
// The upper-casing step of STR_INDEX alone (also the hot-key letter of a
// menu entry): a-z and ä ö ü, every other byte unchanged.
char StrIndexUpper(char c);
// The whole text folded as STR_INDEX folds it, nothing cut ("Müßig" ->
// "MUESSIG"): for comparing names where key widths do not matter.
std::string StrIndex(std::string_view s);

// xBase TRIM/RTRIM; inline, as loops over many records trim every field.
inline std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}
// A text of at most eight bytes as one word: its bytes in memory order
// followed by blanks up to eight bytes. Texts without trailing blanks map
// one to one to words, and a field keeps its word when it is trimmed, so
// fixed-width fields and trimmed numbers are compared as words.
// REQUIRES: s.size() <= 8.
inline uint64_t BlankPaddedWord(std::string_view s) {
  char bytes[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(bytes, s.data(), s.size());
  uint64_t w;
  std::memcpy(&w, bytes, 8);
  return w;
}
std::string_view TrimLeft(std::string_view s);  // xBase LTRIM
std::string_view Trim(std::string_view s);      // xBase ALLTRIM
// s cut or padded with blanks to exactly n bytes.
std::string PadRight(std::string_view s, size_t n);
std::string PadLeft(std::string_view s, size_t n);
std::string Center(std::string_view s, size_t n);
bool IsBlank(std::string_view s);
// Case-insensitive ASCII comparison (file names, procedure names).
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace vx
