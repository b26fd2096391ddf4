// Code page 437, the character set of every text inside the program: table
// contents, screen cells, typed characters and printer output are cp437
// bytes in a std::string. UTF-8 exists only at the edges (source literals,
// the terminal, exports), converted here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx {

namespace cp437 {
// The Unicode code point drawn for a cp437 byte (0x00-0x1F as the DOS
// graphic symbols, 0x20-0x7E as ASCII, 0x7F as the house).
char32_t ToUnicode(unsigned char c);
// The cp437 byte for a code point, or nullopt when it has none.
std::optional<unsigned char> FromUnicode(char32_t u);
// cp437 bytes to UTF-8.
std::string ToUtf8(std::string_view cp);
// UTF-8 to cp437; characters without a cp437 byte (and broken sequences)
// are dropped.
std::string FromUtf8(std::string_view utf8);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t u);
}  // namespace cp437

// A UTF-8 text of the source code (German messages, labels) as cp437:
// Dos("Überschuß") is the byte string the screen and the files hold.
inline std::string Dos(std::string_view utf8) { return cp437::FromUtf8(utf8); }

}  // namespace vx
