// Small text routines on cp437 byte strings (bytes = screen cells).
#pragma once

#include <string>
#include <string_view>

namespace vx {

// Upper and lower case of cp437 text, umlauts included (ä <-> Ä, ö <-> Ö,
// ü <-> Ü, é <-> É ...). ß stays ß.
char UpperChar(char c);
char LowerChar(char c);
std::string Upper(std::string_view s);
std::string Lower(std::string_view s);

// The sort key of names: upper case with umlauts folded to AE, OE, UE and
// ß to SS ("Müßig" -> "MUESSIG"). Used to compare and search names.
std::string StrIndex(std::string_view s);

std::string_view TrimRight(std::string_view s);  // xBase TRIM/RTRIM
std::string_view TrimLeft(std::string_view s);   // xBase LTRIM
std::string_view Trim(std::string_view s);       // xBase ALLTRIM
// s cut or padded with blanks to exactly n bytes.
std::string PadRight(std::string_view s, size_t n);
std::string PadLeft(std::string_view s, size_t n);
std::string Center(std::string_view s, size_t n);
bool IsBlank(std::string_view s);
// Case-insensitive ASCII comparison (file names, procedure names).
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace vx
