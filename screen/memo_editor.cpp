/*
 * Keeps a text as a vector of wrapped lines and edits it in a window until a key or the user
 * function ends the run. MemoEdit builds a MemoRun whose loop draws, waits for a key and passes it
 * to Handle, which tries Move, then Edit, and asks the user function only about what both leave.
 * Cursor line, column and top line are shared state that a step may push out of range for a
 * moment; KeepVisible clamps it before the next drawing. On saving, the lines are joined with CR
 * LF, so wraps become hard breaks.
 */
#include "screen/memo_editor.h"

#include <algorithm>

#include "base/text.h"
#include "screen/keys.h"

namespace vx::screen {
namespace {

// Breaks a line only with a line feed behind it; alone it stays an ordinary character.
constexpr char kSoftReturn = static_cast<char>(0x8D);

std::string ExpandTabs(std::string_view line, int tab_width) {
  std::string out;
  for (char c : line) {
    if (c == '\t') {
      // The length so far is the current column: with width 8, a tab after "a" adds 8 - 1 = 7
      // blanks, and one at column 8 adds a full 8.
      out.append(tab_width - static_cast<int>(out.size()) % tab_width, ' ');
    } else {
      out += c;
    }
  }
  return out;
}

// Splits a line longer than `length` at its last blank within the length
// (the blank stays at the end of the first part), else at the length.
size_t WrapPoint(const std::string& line, size_t length) {
  // The search starts at index `length`, so a blank right behind a full line counts too. A blank
  // at index 0 does not, as it would split off nothing but itself. The result is above 0 for any
  // length of 1 or more, so the wrapping loops make progress.
  size_t blank = line.rfind(' ', length);
  return blank != std::string::npos && blank > 0 ? blank + 1 : length;
}

void AppendWrapped(std::vector<std::string>& lines, std::string line, size_t length) {
  while (line.size() > length) {
    size_t at = WrapPoint(line, length);
    lines.push_back(line.substr(0, at));
    line.erase(0, at);
  }
  // Pushed even when empty, which keeps blank lines of the text.
  lines.push_back(std::move(line));
}

class MemoRun {
 public:
  MemoRun(Screen& screen, std::string_view text, const MemoOptions& opt)
      : screen_(screen), opt_(opt), lines_(MemoLines(text, opt.line_length, opt.tab_width)) {
    if (lines_.empty()) lines_.emplace_back();
    line_ = std::clamp(opt.start.line, 0, static_cast<int>(lines_.size()) - 1);
    col_ = std::clamp(opt.start.col, 0, opt.line_length);
    top_ = line_ - std::clamp(opt.start.row, 0, std::min(line_, height() - 1));
  }

  MemoResult Run(std::string_view original);

 private:
  int height() const { return opt_.window.bottom - opt_.window.top + 1; }
  int width() const { return opt_.window.right - opt_.window.left + 1; }
  int LineLen() const { return static_cast<int>(lines_[line_].size()); }
  MemoCursor Cursor() const { return {line_, col_, line_ - top_}; }
  int CallUser(int status);
  void Draw();
  // Returns true when the editor ends; `saved` then says how.
  // The user function is asked about keys the editor leaves to it, unless
  // the key is the user function's own answer.
  bool Handle(int key, bool& saved, bool ask_user = true);
  bool Move(int key);
  bool Edit(int key);
  void Insert(char c);
  void NewLine();
  void Backspace();
  void Delete();
  void DeleteLine();
  void Rewrap(int line);
  void KeepVisible();

  Screen& screen_;
  // A reference, so the caller's options must outlive the run.
  const MemoOptions& opt_;
  std::vector<std::string> lines_;
  // line_ and top_ index lines_. col_ may lie behind the end of its line, up to line_length;
  // Insert and Delete fill such a gap with blanks.
  int line_ = 0, col_ = 0, top_ = 0;
  bool insert_ = true;
  bool modified_ = false;
};

int MemoRun::CallUser(int status) {
  return opt_.user ? opt_.user(status, line_, col_) : kMemoDefault;
}

void MemoRun::Draw() {
  // Shifts the view sideways only as far as the cursor needs: in 20 columns, column 25 gives a
  // shift of 6 and the cursor stands in the last one.
  const int hoff = std::max(0, col_ - width() + 1);
  for (int r = 0; r < height(); ++r) {
    int l = top_ + r;
    std::string text =
        l < static_cast<int>(lines_.size()) && hoff < static_cast<int>(lines_[l].size())
            ? lines_[l].substr(hoff)
            : std::string();
    // Padded to the window's width so that a shorter line wipes what stood there before.
    screen_.grid().Write(opt_.window.top + r, opt_.window.left,
                         PadRight(text, static_cast<size_t>(width())), opt_.attr);
  }
  screen_.SetCursorPos(opt_.window.top + line_ - top_, opt_.window.left + col_ - hoff);
}

void MemoRun::KeepVisible() {
  line_ = std::clamp(line_, 0, static_cast<int>(lines_.size()) - 1);
  col_ = std::clamp(col_, 0, opt_.line_length);
  if (line_ < top_) top_ = line_;
  if (line_ >= top_ + height()) top_ = line_ - height() + 1;
}

bool MemoRun::Move(int key) {
  const int last = static_cast<int>(lines_.size()) - 1;
  switch (key) {
    case K_UP:
      // May reach -1 here, as Down may pass the last line; KeepVisible below puts it right.
      --line_;
      break;
    case K_DOWN:
      ++line_;
      break;
    case K_LEFT:
      if (col_ > 0) {
        --col_;
      } else if (line_ > 0) {
        --line_;
        col_ = LineLen();
      }
      break;
    case K_RIGHT:
      if (col_ < LineLen()) {
        ++col_;
      } else if (line_ < last) {
        ++line_;
        col_ = 0;
      }
      break;
    case K_HOME:
      col_ = 0;
      break;
    case K_END:
      col_ = LineLen();
      break;
    case K_PGUP:
      line_ -= height();
      // The top moves by the same amount as the cursor, which keeps its window row unless the
      // text's start is reached.
      top_ = std::max(0, top_ - height());
      break;
    case K_PGDN:
      line_ += height();
      // Stops where the last line fills the bottom row: with 12 lines in 5 rows the top is at most
      // 7.
      top_ = std::min(std::max(0, last - height() + 1), top_ + height());
      break;
    case K_CTRL_PGUP:
      line_ = 0, col_ = 0;
      break;
    case K_CTRL_PGDN:
      line_ = last, col_ = static_cast<int>(lines_[last].size());
      break;
    default:
      return false;
  }
  KeepVisible();
  return true;
}

// Splits only this line and never joins the rest with the line below. The cursor travels with its
// text: at length 18, the 19th character of "aaaa bbbb cccc dddd" splits after 15, and column 19
// becomes column 4 of the next line.
void MemoRun::Rewrap(int line) {
  const size_t length = static_cast<size_t>(opt_.line_length);
  while (lines_[line].size() > length) {
    std::string& s = lines_[line];
    size_t at = WrapPoint(s, length);
    // Copied out first, because the insert below may move the strings and `s` must not be used
    // after it.
    std::string rest = s.substr(at);
    s.erase(at);
    lines_.insert(lines_.begin() + line + 1, rest);
    if (line_ == line && col_ > static_cast<int>(at)) {
      ++line_;
      col_ -= static_cast<int>(at);
    }
    ++line;
  }
}

void MemoRun::Insert(char c) {
  std::string& s = lines_[line_];
  if (static_cast<int>(s.size()) < col_) s.resize(col_, ' ');
  // At the end of a line there is nothing to type over, so overwrite mode appends as well.
  if (insert_ || col_ >= static_cast<int>(s.size())) {
    s.insert(s.begin() + col_, c);
  } else {
    s[col_] = c;
  }
  ++col_;
  Rewrap(line_);
}

void MemoRun::NewLine() {
  std::string& s = lines_[line_];
  std::string rest = col_ < static_cast<int>(s.size()) ? s.substr(col_) : std::string();
  if (col_ < static_cast<int>(s.size())) s.erase(col_);
  lines_.insert(lines_.begin() + line_ + 1, rest);
  ++line_;
  col_ = 0;
}

void MemoRun::Backspace() {
  if (col_ > 0) {
    std::string& s = lines_[line_];
    // Behind the end of the line there is no character to remove and only the cursor moves.
    if (col_ <= static_cast<int>(s.size())) s.erase(col_ - 1, 1);
    --col_;
    return;
  }
  if (line_ == 0) return;
  // Taken before the lines are joined, so the cursor lands on the seam; Rewrap may then carry it
  // on.
  col_ = static_cast<int>(lines_[line_ - 1].size());
  lines_[line_ - 1] += lines_[line_];
  lines_.erase(lines_.begin() + line_);
  --line_;
  Rewrap(line_);
}

void MemoRun::Delete() {
  std::string& s = lines_[line_];
  if (col_ < static_cast<int>(s.size())) {
    s.erase(col_, 1);
  } else if (line_ + 1 < static_cast<int>(lines_.size())) {
    // Fills the gap up to the cursor, so that the next line is joined exactly there.
    s.resize(col_, ' ');
    s += lines_[line_ + 1];
    lines_.erase(lines_.begin() + line_ + 1);
    Rewrap(line_);
  }
}

void MemoRun::DeleteLine() {
  if (lines_.size() == 1) {
    lines_[0].clear();
  } else {
    // Deleting the last line leaves line_ one too high until Edit calls KeepVisible. A single line
    // is emptied instead, as lines_ must not become empty.
    lines_.erase(lines_.begin() + line_);
  }
  col_ = 0;
}

bool MemoRun::Edit(int key) {
  if (!opt_.editable) return false;
  switch (key) {
    case K_ENTER:
      NewLine();
      break;
    case K_BS:
      Backspace();
      break;
    case K_DEL:
      Delete();
      break;
    case K_INS:
      insert_ = !insert_;
      // Returns at once, since switching the mode does not modify the text.
      return true;
    case 25:
      DeleteLine();
      break;  // Ctrl+Y
    default:
      if (key < 32 || key > 255) return false;
      Insert(static_cast<char>(key));
      break;
  }
  modified_ = true;
  KeepVisible();
  return true;
}

bool MemoRun::Handle(int key, bool& saved, bool ask_user) {
  if (key == K_CTRL_W) {
    saved = true;
    return true;
  }
  if (key != K_ESC && (Move(key) || Edit(key))) return false;
  // Return comes this far only in view mode; otherwise Edit has taken it.
  if (key == K_ENTER) {  // view mode: to the start of the next line
    col_ = 0;
    Move(K_DOWN);
    return false;
  }
  // For a key that was itself the user function's answer it is not asked again, so the recursion
  // below goes one level deep and cannot loop.
  int r = ask_user ? CallUser(kMemoKey) : kMemoIgnore;
  if (r == kMemoSave) {
    saved = true;
    return true;
  }
  // The user function can end any key it is asked about without saving by answering Esc; Esc
  // itself ends the editor only with the default answer.
  if (r == K_ESC || (r == kMemoDefault && key == K_ESC)) return true;
  if (r >= 1 && r < 32) return Handle(r, saved, false);
  return false;
}

MemoResult MemoRun::Run(std::string_view original) {
  bool saved = false;
  // Drawn before the first call so that the user function finds the text cursor in place.
  Draw();
  bool done = CallUser(kMemoInit) == kMemoSave;
  saved = done;
  while (!done) {
    Draw();
    // The idle call is made only while no key waits, and only the answer "save" has an effect
    // here.
    if (screen_.input().NextKey() == 0 && CallUser(kMemoIdle) == kMemoSave) {
      saved = true;
      break;
    }
    done = Handle(screen_.input().Wait(), saved);
  }
  Draw();
  MemoResult r;
  r.saved = saved;
  r.changed = saved && modified_;
  r.cursor = Cursor();
  if (!saved) {
    // Returned as it came in, with its own breaks and tabs.
    r.text = std::string(original);
    return r;
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) r.text += "\r\n";
    r.text += lines_[i];
  }
  return r;
}

}  // namespace

std::vector<std::string> MemoLines(std::string_view text, int line_length, int tab_width) {
  std::vector<std::string> lines;
  std::string current;
  // At least 1, because a length of 0 could make the wrapping split off nothing forever.
  const size_t length = static_cast<size_t>(std::max(line_length, 1));
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    const bool soft = c == kSoftReturn && i + 1 < text.size() && text[i + 1] == '\n';
    if (c == '\r' || c == '\n' || soft) {
      if ((c == '\r' || soft) && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      AppendWrapped(lines, ExpandTabs(current, tab_width), length);
      current.clear();
    } else {
      current += c;
    }
  }
  // What follows the last break is a line too, even when empty: "eins\r\n" gives "eins" and "".
  AppendWrapped(lines, ExpandTabs(current, tab_width), length);
  return lines;
}

MemoResult MemoEdit(Screen& screen, std::string_view text, const MemoOptions& options) {
  MemoRun run(screen, text, options);
  return run.Run(text);
}

}  // namespace vx::screen
