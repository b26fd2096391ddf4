/*
 * Draws the message row and the boxes, reads the answers to them and formats centred text and
 * padded numbers. Text is cut or wrapped to its width before its column is worked out. Warnings
 * from both overloads end in one routine that saves the screen, draws, waits and restores, while
 * the waiting box is drawn without saving what it covers.
 */
#include "screen/message.h"

#include <cctype>

#include "base/cp437.h"
#include "screen/keys.h"
#include "screen/native.h"

namespace vx::screen {
namespace {

// The box of the warning and waiting windows: columns 9-70 inside.
constexpr int kBoxInner = 62;
constexpr int kBoxLeft = 9;

std::string_view Cut(std::string_view text, size_t width) { return text.substr(0, width); }

// The line must already be cut to 62 characters. An odd remainder goes to the right: 9 characters
// start at 9 + 53 / 2 = 35.
int BoxColumn(std::string_view line) {
  return kBoxLeft + (kBoxInner - static_cast<int>(line.size())) / 2;
}

}  // namespace

SavedRegion Nachricht(Screen& screen, int row, std::string_view text) {
  SavedRegion before = screen.grid().Save({row, 0, row, kCols - 1});
  // The cut has to come before the subtraction below, which is unsigned and would wrap for a
  // longer text.
  text = Cut(text, kCols);
  std::string line(static_cast<size_t>((kCols - text.size()) / 2), ' ');
  line += text;
  line.resize(kCols, ' ');
  SayOa(screen.grid(), row, 0, line);
  return before;
}

void Nachricht(Screen& screen, const SavedRegion& saved_row) { screen.grid().Restore(saved_row); }

int Warte(Screen& screen) { return screen.input().Wait(); }

bool Antwort(Screen& screen) {
  InputQueue& in = screen.input();
  for (;;) {
    int key = in.ReadKey();
    if (key == 'J' || key == 'j' || key == K_RETURN) {
      // Putting the key into the buffer and reading it back makes it the last key, so callers see
      // Return even after J.
      in.Keyboard(KeySeq{K_RETURN});
      in.ReadKey();
      return true;
    }
    if (key == 'N' || key == 'n' || key == K_ESC) {
      in.Keyboard(KeySeq{K_ESC});
      in.ReadKey();
      return false;
    }
  }
}

namespace {

// The warning box over `rows` (2 to kWarnungRows, each at most 62 columns).
void WarnungBox(Screen& screen, const std::vector<std::string>& rows) {
  const int n = static_cast<int>(rows.size());
  // The box grows upwards: two rows give top 12, six give top 8, and the last text row stays at
  // 17.
  const int top = 12 - (n - 2);
  screen.WarnBrumm();
  // Taken before anything is drawn, and one row and column larger than the frame so that the
  // shadow is restored too.
  SavedRegion under = screen.grid().Save({top, 8, 20, 72});
  screen.SetColor(screen.colors.f_warnung);
  screen.Frame({top, 8, 19, 71}, BoxStyle::double_line);
  screen.Clear({top + 1, 9, 18, 70});
  screen.Say(top + 2, 34, "ACHTUNG !");
  for (int i = 0; i < n; ++i) {
    const std::string& r = rows[static_cast<size_t>(i)];
    screen.Say(top + 4 + i, BoxColumn(r), r);
  }
  Schatten(screen, top, 8, 19, 71);
  Warte(screen);
  screen.grid().Restore(under);
}

// `text` over rows of at most `width` columns, broken at blanks.
std::vector<std::string> Wrapped(std::string_view text, size_t width) {
  std::vector<std::string> rows;
  std::string row;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = Cut(text.substr(i, end - i), width);
    i = end + 1;
    if (word.empty()) continue;
    // The 1 is the blank between the words: with width 62, a row of 30 takes a word of 31 but not
    // one of 32.
    if (!row.empty() && row.size() + 1 + word.size() > width) {
      rows.push_back(row);
      row.clear();
    }
    if (!row.empty()) row += ' ';
    row += word;
  }
  // Also runs for an empty text, so an empty paragraph becomes one blank row.
  rows.push_back(std::move(row));
  return rows;
}

}  // namespace

void Warnung(Screen& screen, const std::vector<std::string>& absaetze) {
  std::vector<std::string> rows;
  for (const std::string& a : absaetze) {
    for (std::string& r : Wrapped(a, kBoxInner)) rows.push_back(std::move(r));
  }
  // Keeps the row count within the 2 to 6 that the box layout is made for.
  if (rows.size() > static_cast<size_t>(kWarnungRows)) rows.resize(kWarnungRows);
  while (rows.size() < 2) rows.emplace_back();
  WarnungBox(screen, rows);
}

void Warnung(Screen& screen, std::string_view zeile_1, std::string_view zeile_2) {
  WarnungBox(screen, {std::string(Cut(zeile_1, kBoxInner)), std::string(Cut(zeile_2, kBoxInner))});
}

void Bittewarte(Screen& screen, std::string_view zeile_1) {
  screen.SetColor(screen.colors.f_hilfedun);
  screen.Frame({17, 8, 19, 71}, BoxStyle::double_line);
  screen.Clear({18, 9, 18, 70});
  zeile_1 = Cut(zeile_1, kBoxInner);
  screen.Say(18, BoxColumn(zeile_1), zeile_1);
  Schatten(screen, 17, 8, 19, 71);
  screen.SetColor(screen.colors.f_hinterdu);
}

void Zentriert(Screen& screen, int row, std::string_view text) {
  screen.Say(row, (kCols - static_cast<int>(text.size())) / 2, text);
}

void SayOaC(Screen& screen, int row, std::string_view text) {
  // Odd lengths land one column further right than in Zentriert: 9 characters start at 36 instead
  // of 35, while 10 start at 35 in both.
  SayOa(screen.grid(), row, (kCols - 1 - static_cast<int>(text.size())) / 2 + 1, text);
}

std::string Strzero(long long number, int laenge) {
  bool negative = number < 0;
  // Negating as unsigned also works for the smallest long long, whose positive value does not fit
  // the signed type.
  std::string digits = std::to_string(negative ? -static_cast<unsigned long long>(number)
                                               : static_cast<unsigned long long>(number));
  // The sign takes one place of the width: -7 with laenge 3 pads to "07" and gives "-07".
  int width = laenge - (negative ? 1 : 0);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

}  // namespace vx::screen
