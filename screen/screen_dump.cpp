/*
 * Turns a cell grid into text in three passes: the characters of each row, a map with one letter
 * per cell for its attribute, and a legend for those letters. Letters are handed out by a scan of
 * the whole grid before the colour map is written, so the map and the legend share one table.
 */
#include "screen/screen_dump.h"

#include <cstdio>
#include <map>
#include <string_view>

#include "base/cp437.h"

namespace vx::screen {
namespace {

constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string RowNumber(int row) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", row);
  return buf;
}

// The letter of every attribute on the screen, in the order of first
// occurrence; past the alphabet '?' (a screen has far fewer colours).
std::map<Attr, char> Letters(const CellGrid& grid) {
  std::map<Attr, char> letters;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const Attr a = grid.at(row, col).attr;
      if (letters.count(a) != 0) continue;
      // The size is read before letters[a] inserts its entry: the first attribute gets n = 0 and
      // 'A', the second n = 1 and 'B'.
      const size_t n = letters.size();
      letters[a] = n < kLetters.size() ? kLetters[n] : '?';
    }
  }
  return letters;
}

}  // namespace

std::string AttrColor(Attr a) {
  static constexpr const char* kNames[] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  // For 0x9E the low three bits give 6, "GR"; bit 0x08 adds '+'; the bits above give 1, "B"; bit
  // 0x80 adds '*': "GR+/B*".
  std::string out = kNames[a & 7];
  if ((a & 0x08) != 0) out += '+';
  out += '/';
  out += kNames[(a >> 4) & 7];
  if ((a & 0x80) != 0) out += '*';
  return out;
}

std::string ScreenDump(const CellGrid& grid) {
  std::string out = "Zeichen\n";
  for (int row = 0; row < kRows; ++row) {
    out += RowNumber(row) + " |" + cp437::ToUtf8(grid.RowText(row)) + "|\n";
  }
  const std::map<Attr, char> letters = Letters(grid);
  out += "Farben\n";
  for (int row = 0; row < kRows; ++row) {
    out += RowNumber(row) + " |";
    for (int col = 0; col < kCols; ++col) out += letters.at(grid.at(row, col).attr);
    out += "|\n";
  }
  std::map<char, Attr> legend;
  for (const auto& [attr, letter] : letters) legend[letter] = attr;
  out += "Legende\n";
  // Walking the alphabet lists the legend in the order of first occurrence, and leaves out '?',
  // which several attributes may share.
  for (char letter : kLetters) {
    auto it = legend.find(letter);
    if (it == legend.end()) continue;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", it->second);
    out += std::string(1, letter) + " " + hex + " " + AttrColor(it->second) + "\n";
  }
  return out;
}

}  // namespace vx::screen
