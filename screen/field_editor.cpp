/*
 * Edits values in place on the screen, either one field or a chain of them. FieldEdit keeps a text
 * buffer as long as its template, and Run draws it, waits for a key and changes the buffer. The
 * caller's value is written in Store alone, when the edit is about to end, so Esc needs no undo:
 * the field is just drawn again from the old value. Read calls EditField for one field after
 * another and chooses the next by the exit key.
 */
#include "screen/field_editor.h"

#include <algorithm>
#include <cctype>

#include "base/text.h"
#include "screen/keys.h"

namespace vx::screen {
namespace {

bool IsLetter(unsigned char c) {
  // 9Bh-9Fh are left out below because cp437 has currency signs there.
  if (std::isalpha(c)) return true;
  // The cp437 letters: accented and umlaut letters 80h-A5h, ß E1h.
  return (c >= 0x80 && c <= 0xA5 && c != 0x9B && c != 0x9C && c != 0x9D && c != 0x9E &&
          c != 0x9F) ||
         c == 0xE1;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsEndKey(int key) {
  switch (key) {
    case K_ENTER:
    case K_UP:
    case K_DOWN:
    case K_PGUP:
    case K_PGDN:
    case K_CTRL_W:
    case K_CTRL_PGUP:
    case K_CTRL_PGDN:
      return true;
    default:
      return false;
  }
}

// One edit: the buffer, its template and the cursor.
Picture EditPicture(const Picture& pic, const FieldShape& shape) {
  Picture p = pic;
  if (shape.type == ValueType::numeric) p.left_aligned = false;
  return p;
}

// Serves one EditField call and keeps references to the caller's value, picture and options, which
// must outlive it. Members are initialised in the order of their declaration: shape_ has to stay
// before pic_, pic_ before tmpl_ and buf_, and local_insert_ before insert_, which may be bound to
// it.
class FieldEdit {
 public:
  FieldEdit(Screen& screen, int row, int col, Value& value, const Picture& pic,
            const FieldEditOptions& opt)
      : screen_(screen),
        row_(row),
        col_(col),
        value_(value),
        display_pic_(pic),
        opt_(opt),
        shape_(FieldShape::Of(value, opt.century)),
        pic_(EditPicture(pic, shape_)),
        tmpl_(EffectiveTemplate(pic_, shape_)),
        buf_(Format(value, pic_, shape_)),
        insert_(opt.insert ? *opt.insert : local_insert_) {
    // buf_ and tmpl_ are indexed with the same positions, so they must have the same length.
    buf_.resize(tmpl_.size(), ' ');
    // A number is emptied by the first character typed even without @K.
    clear_ = pic.clear_first || shape_.type == ValueType::numeric;
    pos_ = FirstEdit();
  }

  FieldEditResult Run();

 private:
  bool numeric() const { return shape_.type == ValueType::numeric; }
  // False past the end, so a position in an empty template may be asked for too.
  bool Editable(size_t i) const { return i < tmpl_.size() && IsEditChar(tmpl_[i]); }
  size_t FirstEdit() const;
  size_t LastEdit() const;
  size_t NextEdit(size_t i) const;  // npos when none
  size_t PrevEdit(size_t i) const;  // npos when none
  size_t RunEnd(size_t i) const;    // one past the run of edit positions from i
  // Searches the template, not the buffer, because with @E the buffer shows a comma where the
  // template has a point.
  size_t DecimalPos() const { return numeric() ? tmpl_.find('.') : std::string::npos; }

  bool Accept(char t, unsigned char c, char& out) const;
  // Returns true when the edit ends (typed past the end with CONFIRM off).
  bool Type(unsigned char c);
  void ToDecimal();
  void ClearAll();
  void Delete(size_t at);
  void Backspace();
  void ClearToEnd();
  void WordRight();
  void WordLeft();
  void HandleKey(int key);
  // Reads the buffer back into the value; false (message shown) when the
  // picture cannot read it.
  bool Store(FieldEditResult& r);
  void ShowMessage(const std::string& text);
  void HideMessage();
  void Draw();

  Screen& screen_;
  int row_, col_;
  Value& value_;
  const Picture& display_pic_;
  const FieldEditOptions& opt_;
  FieldShape shape_;
  // The picture while editing: a number is edited in its template's places,
  // so the decimal point stays where the template has it; @B left-aligns
  // it only for display.
  Picture pic_;
  std::string tmpl_;
  std::string buf_;
  bool local_insert_ = false;
  bool& insert_;
  bool clear_ = false;
  bool dirty_ = false;
  bool type_out_ = false;  // typed past the last place
  size_t pos_ = 0;
  size_t scroll_ = 0;
  bool message_shown_ = false;
  SavedRegion message_row_;
};

size_t FieldEdit::FirstEdit() const {
  for (size_t i = 0; i < tmpl_.size(); ++i) {
    if (Editable(i)) return i;
  }
  return 0;
}

size_t FieldEdit::LastEdit() const {
  for (size_t i = tmpl_.size(); i-- > 0;) {
    if (Editable(i)) return i;
  }
  return 0;
}

size_t FieldEdit::NextEdit(size_t i) const {
  for (size_t j = i + 1; j < tmpl_.size(); ++j) {
    if (Editable(j)) return j;
  }
  return std::string::npos;
}

size_t FieldEdit::PrevEdit(size_t i) const {
  for (size_t j = i; j-- > 0;) {
    if (Editable(j)) return j;
  }
  return std::string::npos;
}

size_t FieldEdit::RunEnd(size_t i) const {
  while (i < tmpl_.size() && Editable(i)) ++i;
  return i;
}

// Checks c against the template character t. The character to store comes back in out and can
// differ from the key: J becomes T, or Y under a Y template. out is set on a refusal too, so it
// counts only when the result is true.
bool FieldEdit::Accept(char t, unsigned char c, char& out) const {
  out = static_cast<char>(c);
  switch (t) {
    case '9':
    case '#':
      // A number takes a minus even at a 9, so that -5 fits "999"; in other types a 9 takes digits
      // only.
      if (numeric()) return IsDigit(c) || c == '-' || (t == '#' && (c == ' ' || c == '+'));
      return IsDigit(c) || (t == '#' && (c == ' ' || c == '+' || c == '-'));
    case 'A':
    case 'a':
      if (!IsLetter(c)) return false;
      break;
    case 'N':
    case 'n':
      if (!IsLetter(c) && !IsDigit(c)) return false;
      break;
    case 'L':
    case 'l':
    case 'Y':
    case 'y': {
      char u = UpperChar(static_cast<char>(c));
      bool yes = u == 'T' || u == 'Y' || u == 'J';
      if (!yes && u != 'F' && u != 'N') return false;
      bool yn = t == 'Y' || t == 'y';
      out = yes ? (yn ? 'Y' : 'T') : (yn ? 'N' : 'F');
      return true;
    }
    default:
      break;
  }
  // Digit and logical places have returned above, so this changes letters and free places only.
  if (t == '!' || pic_.upper) out = UpperChar(out);
  return true;
}

// Blanks the edit places only; fixed characters such as the dots of a date stay.
void FieldEdit::ClearAll() {
  for (size_t i = 0; i < buf_.size(); ++i) {
    if (Editable(i)) buf_[i] = ' ';
  }
  pos_ = FirstEdit();
  dirty_ = true;
}

bool FieldEdit::Type(unsigned char c) {
  // The last place is filled: further characters find no room (CONFIRM
  // keeps the field open) and are not written over it.
  if (type_out_ || tmpl_.empty() || !Editable(pos_)) return false;
  char out;
  // A refused character leaves clear_ set, so a wrong letter doesn't empty a number.
  if (!Accept(tmpl_[pos_], c, out)) return false;
  if (clear_ && pos_ == FirstEdit()) ClearAll();
  clear_ = false;
  if (insert_) {
    // Inserting never pushes a character out of the field.
    size_t end = RunEnd(pos_);
    if (buf_[end - 1] != ' ') return false;
    // Giving up the blank at the end of the run keeps the length, and fixed characters behind the
    // run don't move: X typed before "abcdefg " gives "Xabcdefg".
    buf_.erase(end - 1, 1);
    buf_.insert(pos_, 1, out);
  } else {
    buf_[pos_] = out;
  }
  dirty_ = true;
  // Skips fixed characters, so the digits 150326 fill "15.03.26" without typed dots.
  size_t next = NextEdit(pos_);
  if (next != std::string::npos) {
    pos_ = next;
    return false;
  }
  // The cursor stays on the last place, and characters are refused until a decimal, cursor or
  // editing key resets the flag in Run.
  type_out_ = true;
  return !opt_.confirm;
}

// Reads the number typed so far and formats it again, which moves the integer part up to the
// point. With "@E 9999999.99", "1234   ,  " becomes "   1234,00" and the cursor goes to the first
// decimal.
void FieldEdit::ToDecimal() {
  size_t dec = DecimalPos();
  if (dec == std::string::npos) return;
  // A decimal key typed first drops the old number: ",5" over 3,00 gives 0,50.
  if (clear_ && pos_ == FirstEdit()) ClearAll();
  clear_ = false;
  Unformatted u = Unformat(buf_, pic_, shape_, value_, opt_.pivot);
  if (!u.value) return;
  buf_ = Format(*u.value, pic_, shape_);
  buf_.resize(tmpl_.size(), ' ');
  dirty_ = true;
  size_t next = NextEdit(dec);
  pos_ = next == std::string::npos ? LastEdit() : next;
}

// Closes the gap within the run only and adds a blank at its end, so fixed characters stay in
// place: deleting the 1 of "15.03.26" gives "5 .03.26".
void FieldEdit::Delete(size_t at) {
  if (!Editable(at)) return;
  size_t end = RunEnd(at);
  buf_.erase(at, 1);
  buf_.insert(end - 1, 1, ' ');
  dirty_ = true;
}

void FieldEdit::Backspace() {
  size_t prev = PrevEdit(pos_);
  if (prev == std::string::npos) return;
  // Behind a fixed character this lands on the edit place before it, so the dot of a date is
  // stepped over.
  pos_ = prev;
  Delete(pos_);
}

void FieldEdit::ClearToEnd() {
  for (size_t i = pos_; i < buf_.size(); ++i) {
    if (Editable(i)) buf_[i] = ' ';
  }
  dirty_ = true;
}

// Words end at blanks in the buffer, not at fixed characters. The cursor stays where it is when
// the search ends behind the text or on a place that can't be edited.
void FieldEdit::WordRight() {
  size_t i = pos_;
  while (i < buf_.size() && buf_[i] != ' ') ++i;
  while (i < buf_.size() && buf_[i] == ' ') ++i;
  if (i < buf_.size() && Editable(i)) pos_ = i;
}

void FieldEdit::WordLeft() {
  size_t i = pos_;
  while (i > 0 && buf_[i - 1] == ' ') --i;
  while (i > 0 && buf_[i - 1] != ' ') --i;
  if (Editable(i)) pos_ = i;
}

void FieldEdit::HandleKey(int key) {
  // A key handled here keeps the old text: characters typed afterwards change it instead of
  // replacing it.
  clear_ = false;
  if (buf_.empty()) return;
  size_t p;
  switch (key) {
    case K_LEFT:
      if ((p = PrevEdit(pos_)) != std::string::npos) pos_ = p;
      break;
    case K_RIGHT:
      if ((p = NextEdit(pos_)) != std::string::npos) pos_ = p;
      break;
    case K_HOME:
      pos_ = FirstEdit();
      break;
    // Goes behind the last character that isn't blank, or onto it when no edit place follows. "abc
    // " gives place 3; "   1234,56" stays on the 6, so a typed 7 makes it 1234,57.
    case K_END: {
      size_t last = FirstEdit();
      for (size_t i = 0; i < buf_.size(); ++i) {
        if (Editable(i) && buf_[i] != ' ') last = i;
      }
      p = NextEdit(last);
      pos_ = (buf_[last] != ' ' && p != std::string::npos) ? p : last;
      break;
    }
    case K_CTRL_LEFT:
      WordLeft();
      break;
    case K_CTRL_RIGHT:
      WordRight();
      break;
    case K_INS:
      insert_ = !insert_;
      break;
    case K_DEL:
      Delete(pos_);
      break;
    case K_BS:
      Backspace();
      break;
    case CtrlKey('y'):
      ClearToEnd();
      break;
    default:
      break;
  }
}

void FieldEdit::ShowMessage(const std::string& text) {
  constexpr int kMessageRow = 1;
  // Saved only while no message is up; otherwise the old message would be saved as the row's
  // contents and come back in HideMessage.
  if (!message_shown_) message_row_ = screen_.grid().Save({kMessageRow, 0, kMessageRow, kCols - 1});
  message_shown_ = true;
  screen_.grid().WriteChars(kMessageRow, 0, Center(text, kCols));
  screen_.Brumm();
}

void FieldEdit::HideMessage() {
  if (!message_shown_) return;
  screen_.grid().Restore(message_row_);
  message_shown_ = false;
}

bool FieldEdit::Store(FieldEditResult& r) {
  // An untouched buffer isn't read back, so a number too wide for its picture, shown as stars,
  // survives Return.
  if (!dirty_) return true;
  Unformatted u = Unformat(buf_, pic_, shape_, value_, opt_.pivot);
  if (!u.value) {
    ShowMessage(u.message);
    return false;
  }
  // Must come before the move below, which replaces the old value.
  r.changed = !SameValue(*u.value, value_);
  value_ = std::move(*u.value);
  return true;
}

void FieldEdit::Draw() {
  size_t width = buf_.size();
  if (pic_.scroll_width > 0 && static_cast<size_t>(pic_.scroll_width) < width) {
    width = pic_.scroll_width;
    if (pos_ < scroll_) scroll_ = pos_;
    // Moves the window just far enough to show the cursor: width 5 and place 9 give 5, so places 5
    // to 9 are seen.
    if (pos_ >= scroll_ + width) scroll_ = pos_ - width + 1;
  }
  screen_.grid().Write(row_, col_, std::string_view(buf_).substr(scroll_, width), opt_.attr);
  screen_.SetCursorPos(row_, col_ + static_cast<int>(pos_ - scroll_));
}

FieldEditResult FieldEdit::Run() {
  FieldEditResult r;
  for (;;) {
    Draw();
    int key = screen_.input().Wait();
    // Comes before the key is acted on, so a message stays up until the next key and a new refusal
    // can show its own.
    HideMessage();
    bool done = false;
    if (key == K_ESC) {
      if (!opt_.escape) continue;
      r.exit_key = K_ESC;
      break;
    }
    if (IsEndKey(key)) {
      r.exit_key = key;
      done = true;
    } else if (numeric() && (key == '.' || key == ',')) {
      type_out_ = false;
      ToDecimal();
    } else if (key >= 32 && key <= 255) {
      done = Type(static_cast<unsigned char>(key));
      r.exit_key = 0;
    } else {
      // Lets the last place be typed over again after a cursor or editing key.
      type_out_ = false;
      HandleKey(key);
    }
    if (done) {
      if (Store(r)) break;
      if (opt_.on_refused && opt_.on_refused()) {
        HideMessage();
        // Store has not touched the value after a refusal, so reporting Esc without a change is
        // correct.
        r = {K_ESC, false};
        break;
      }
      screen_.input().Keyboard(KeySeq{});
    }
  }
  // Uses the caller's picture, so an @B number is left-aligned again and a scrolled text shows its
  // start.
  ShowField(screen_, row_, col_, value_, display_pic_, opt_.century, opt_.attr);
  return r;
}

}  // namespace

FieldEditResult EditField(Screen& screen, int row, int col, Value& value, const Picture& picture,
                          const FieldEditOptions& options) {
  FieldEdit edit(screen, row, col, value, picture, options);
  return edit.Run();
}

std::string FieldDisplay(const Value& value, const Picture& picture, bool century) {
  std::string text = Format(value, picture, FieldShape::Of(value, century));
  if (picture.scroll_width > 0 && static_cast<size_t>(picture.scroll_width) < text.size()) {
    text.resize(picture.scroll_width);
  }
  return text;
}

void ShowField(Screen& screen, int row, int col, const Value& value, const Picture& picture,
               bool century, Attr attr) {
  screen.grid().Write(row, col, FieldDisplay(value, picture, century), attr);
}

namespace {

// Asked anew at each move, so a field can open or close depending on what was entered before.
bool Enterable(const ReadField& f) { return !f.when || f.when(); }

// The next field that may be entered in direction `dir`, or -1.
int NextEnterable(const std::vector<ReadField>& fields, int from, int dir) {
  for (int i = from + dir; i >= 0 && i < static_cast<int>(fields.size()); i += dir) {
    if (Enterable(fields[i])) return i;
  }
  return -1;
}

bool EndsRead(int key) {
  return key == K_PGUP || key == K_PGDN || key == K_CTRL_W || key == K_CTRL_PGUP ||
         key == K_CTRL_PGDN;
}

}  // namespace

ReadResult Read(Screen& screen, std::vector<ReadField>& fields, const ReadOptions& options) {
  for (const ReadField& f : fields) {
    ShowField(screen, f.row, f.col, *f.value, f.picture, options.edit.century, options.inactive);
  }
  ReadResult result;
  // Starting from -1 makes field 0 the first candidate. If no field may be entered, the loop is
  // skipped and the exit key stays 0.
  int i = NextEnterable(fields, -1, 1);
  while (i >= 0) {
    ReadField& f = fields[i];
    FieldEditResult r = EditField(screen, f.row, f.col, *f.value, f.picture, options.edit);
    ShowField(screen, f.row, f.col, *f.value, f.picture, options.edit.century, options.inactive);
    result.updated = result.updated || r.changed;
    result.exit_key = r.exit_key;
    // Comes before valid(), so Esc leaves a field whose value would be refused.
    if (r.exit_key == K_ESC) break;
    // i is unchanged, so the same field is edited again, now with the refused value in it.
    if (f.valid && !f.valid()) continue;
    if (EndsRead(r.exit_key)) break;
    const int dir = r.exit_key == K_UP ? -1 : 1;
    const int next = NextEnterable(fields, i, dir);
    // With no field in that direction, Up and Down fall through and edit the same field again.
    if (next >= 0) {
      i = next;
    } else if (r.exit_key == K_ENTER || r.exit_key == 0) {
      break;  // Return past the last field ends the read
    }
  }
  return result;
}

}  // namespace vx::screen
