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
// UTF-8 to cp437. A character without a cp437 byte is written as its
// common substitute (Substitute()); nothing is dropped. A byte that starts
// no UTF-8 character stays as it is.
std::string FromUtf8(std::string_view utf8);
// The same for a text of the program (see Dos()), which may already hold
// cp437 parts: only the UTF-8 characters program texts use (Latin-1
// letters and signs, box drawing, arrows, dashes, quotes, the euro sign)
// are converted, every other byte is taken as cp437. So a text converted
// twice, or cp437 text (a name from a table) joined to a UTF-8 literal,
// keeps its umlauts and frames: Dos(Dos("löschen")) == Dos("löschen").
std::string ProgramText(std::string_view text);
// What is written for a character cp437 has no byte for: "EUR" for the
// euro sign, "-" for dashes, '"' and '\'' for typographic quotes, "..." for
// the ellipsis, the plain letter for a letter with a diacritic cp437 lacks
// ("Š" -> "S"), nothing for invisible ones (soft hyphen), else "?".
std::string Substitute(char32_t u);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t u);
}  // namespace cp437

// A UTF-8 text of the source code (German messages, labels) as cp437:
// Dos("Überschuß") is the byte string the screen and the files hold.
inline std::string Dos(std::string_view utf8) { return cp437::ProgramText(utf8); }

}  // namespace vx
