/*
 * Input methods append events to one queue, and Read hands them back from the front, so keys,
 * mouse reports and resizes come out in the order a test added them. Output goes the other way:
 * Draw copies the reported cells into a grid of its own, which the accessors and the
 * exhausted-script message read. Draw also checks each changed place for text that was not
 * converted to cp437. The dump functions work on any grid and keep no state.
 */
#include "screen/headless_terminal.h"

#include <cstdio>

#include "base/cp437.h"

namespace vx::screen {

void HeadlessTerminal::Key(int key) { script_.push_back(InputEvent::Key(key)); }

void HeadlessTerminal::Keys(const KeySeq& keys) {
  for (int k : keys) Key(k);
}

void HeadlessTerminal::Type(std::string_view cp437_text) { Keys(KeysOf(cp437_text)); }

void HeadlessTerminal::TypeUtf8(std::string_view utf8) { Type(cp437::FromUtf8(utf8)); }

// Queues two events, so it takes two reads to consume one click.
void HeadlessTerminal::Click(int row, int col) {
  Press(row, col);
  Release(row, col);
}

void HeadlessTerminal::Press(int row, int col) {
  script_.push_back(InputEvent::Mouse({MouseAction::press, row, col}));
}

void HeadlessTerminal::Release(int row, int col) {
  script_.push_back(InputEvent::Mouse({MouseAction::release, row, col}));
}

void HeadlessTerminal::Resize() { script_.push_back(InputEvent::Resize()); }

namespace {

// Whether the cells from `pos` on spell the UTF-8 form of a German letter,
// the section sign, the euro sign or a box-drawing character.
bool Utf8At(const CellGrid& g, int pos) {
  // A pair may not run over the row's end: with 80 columns, position 79 is the last cell of row 0
  // and position 80 belongs to row 1.
  if (pos % kCols == kCols - 1) return false;
  // The cast keeps comparisons with values such as 0xC3 right where plain char is signed.
  auto c = [&](int p) { return static_cast<unsigned char>(g.at(p / kCols, p % kCols).ch); };
  unsigned char a = c(pos), b = c(pos + 1);
  if (a == 0xC3) {
    for (unsigned char x : {0x84, 0x96, 0x9C, 0xA4, 0xB6, 0xBC, 0x9F})
      if (b == x) return true;
  }
  if (a == 0xC2 && b == 0xA7) return true;
  // Two cells decide; the third byte of such a sequence is not looked at.
  return a == 0xE2 && (b == 0x94 || b == 0x95 || b == 0x82);
}

}  // namespace

void HeadlessTerminal::Draw(const CellGrid& grid, const std::vector<int>& changed) {
  for (int pos : changed) {
    // Copied before the check, so the offending cell is already in shown_ when the exception
    // leaves. The draw count and last_changed_ then keep their old values.
    shown_.at(pos / kCols, pos % kCols) = grid.at(pos / kCols, pos % kCols);
    // The cell before is tried too, because a change to the second byte alone can complete a pair
    // whose first byte was drawn earlier.
    if (Utf8At(grid, pos) || (pos > 0 && Utf8At(grid, pos - 1)))
      throw Utf8OnScreen("UTF-8 text on the screen at row " + std::to_string(pos / kCols) + "\n" +
                         DumpGrid(grid));
  }
  ++draw_count_;
  last_changed_ = changed.size();
}

void HeadlessTerminal::SetCursor(int row, int col, CursorShape shape) {
  cursor_row_ = row;
  cursor_col_ = col;
  cursor_shape_ = shape;
}

std::optional<InputEvent> HeadlessTerminal::Read(std::optional<int> timeout_ms) {
  if (script_.empty()) {
    // The presence of a timeout counts, not its length: 0 and 5000 both return at once.
    if (timeout_ms) return std::nullopt;
    throw ScriptExhausted("the program waits for a key, but the script is used up\n" +
                          DumpGrid(shown_));
  }
  InputEvent e = script_.front();
  script_.pop_front();
  return e;
}

bool HeadlessTerminal::EnableMouse() {
  mouse_enabled_ = true;
  return true;
}

void HeadlessTerminal::Tone(int hertz, int milliseconds) {
  tones_.push_back({hertz, milliseconds});
}

std::string RowUtf8(const CellGrid& grid, int row) { return cp437::ToUtf8(grid.RowText(row)); }

namespace {

std::string Hex(Attr a) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", a);
  return buf;
}

// "1Fx10 70x70": runs of equal attributes along a row.
std::string AttrRuns(const CellGrid& grid, int row) {
  std::string out;
  int col = 0;
  while (col < kCols) {
    Attr a = grid.at(row, col).attr;
    // The first cell matches itself, so n ends at 1 or more and the outer loop moves on.
    int n = 0;
    while (col + n < kCols && grid.at(row, col + n).attr == a) ++n;
    if (!out.empty()) out += ' ';
    out += Hex(a) + "x" + std::to_string(n);
    col += n;
  }
  return out;
}

std::string RowNumber(int row) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", row);
  return buf;
}

}  // namespace

std::string DumpGrid(const CellGrid& grid) {
  std::string out;
  // Characters and attributes are listed in separate passes under the same row numbers, so the
  // lines can be matched up.
  for (int row = 0; row < kRows; ++row) out += RowNumber(row) + " |" + RowUtf8(grid, row) + "|\n";
  for (int row = 0; row < kRows; ++row) out += RowNumber(row) + " " + AttrRuns(grid, row) + "\n";
  return out;
}

}  // namespace vx::screen
