/*
 * Runs a data-entry mask: it draws label lines and fields, then edits one field after another
 * until the check callback ends it. MaskRun::Run asks the check, edits, asks again and moves, all
 * on one MaskState that the check and the hot keys can also change. A navigation key moves nothing
 * itself: its hot key action stores a request in getstatus and queues Enter, and Move carries the
 * request out after the edit.
 */
#include "screen/mask.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/picture.h"

namespace vx::screen {
namespace {

// GetKeyEin, GetKeyAus and MaskKeysOff all walk this table, so a key added here is bound, removed
// and saved alike.
constexpr std::array<std::pair<int, int>, 7> kNavigation = {{
    {K_DOWN, kMaskNext},
    {K_UP, kMaskPrevious},
    {K_ESC, kMaskEsc},
    {K_PGUP, kMaskBlockStart},
    {K_PGDN, kMaskNextBlock},
    {K_CTRL_PGUP, kMaskFirstBlock},
    {K_CTRL_PGDN, kMaskLastBlock},
}};

int FieldCount(const MaskSpec& spec) {
  int n = 0;
  while (n < static_cast<int>(spec.fields.size()) && !spec.fields[n].name.empty()) ++n;
  return n;
}

// The label and field colours of a colour setting: its first and its last
// colour pair.
void MaskColours(const MaskSpec& spec, const ColorSpec& current, Attr& label, Attr& field) {
  if (spec.colour.empty()) {
    label = current.normal;
    field = current.enhanced;
    return;
  }
  std::string_view c = spec.colour;
  size_t comma = c.find(',');
  label = ParsePair(c.substr(0, comma));
  field = label;
  // Empty pairs are skipped, so W/B,N/W,, gives N/W for the fields; a setting with one pair uses
  // it for both.
  while (comma != std::string_view::npos) {
    c.remove_prefix(comma + 1);
    comma = c.find(',');
    std::string_view pair = Trim(c.substr(0, comma));
    if (!pair.empty()) field = ParsePair(pair);
  }
}

Picture FieldPicture(const MaskState& st, const MaskField& f, const Value& v) {
  Picture pic = Picture::Parse(f.picture);
  if (st.spec.komma && v.is_numeric()) pic.european = true;
  return pic;
}

std::string VarName(std::string_view name) {
  std::string n(Trim(name));
  for (char& c : n) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return n;
}

// One run of a mask: moves between the fields and asks the check function.
class MaskRun {
 public:
  MaskRun(MaskState& st) : st_(st), spec_(st.spec), count_(FieldCount(spec_)) {}
  void Run();

 private:
  const MaskField& Field(int i) const { return spec_.fields[i - 1]; }
  bool Editable(int i) const { return i >= 1 && i <= count_ && Field(i).editable; }
  int height() const { return st_.yu - spec_.yo + 1; }
  MaskResult Check(int status) { return spec_.check(st_, status, VarName(st_.field().name)); }
  static bool Ends(MaskResult result) { return result == kMaskRestore || result == kMaskEnd; }
  void End(MaskResult result);
  void Redisplay() { GetAusschn(st_, st_.zeile1); }
  void ScrollToField();
  void EditCurrent();
  void Move();
  int BlockCount() const;
  int BlockStart(int b) const;
  int BlockOf(int field) const;
  int EditableFrom(int field) const;
  void GoToBlock(int b);

  MaskState& st_;
  const MaskSpec& spec_;
  int count_;
};

int MaskRun::BlockCount() const {
  // The first value below 1 ends the list: 1, 4, -1 makes two blocks. Without blocks the count is
  // still 1, and BlockStart gives field 1 for it.
  int n = 0;
  while (n < static_cast<int>(spec_.blocks.size()) && spec_.blocks[n] > 0) ++n;
  return std::max(n, 1);
}

int MaskRun::BlockStart(int b) const {
  return spec_.blocks.empty() || spec_.blocks[0] <= 0 ? 1 : spec_.blocks[b - 1];
}

int MaskRun::BlockOf(int field) const {
  int b = 1;
  // Takes the last block that starts at or before the field, which needs ascending starts: with 1
  // and 4, field 5 is in block 2.
  for (int j = 1; j <= BlockCount(); ++j) {
    if (BlockStart(j) <= field) b = j;
  }
  return b;
}

// The first editable field from `field` on, or 0.
int MaskRun::EditableFrom(int field) const {
  for (int i = std::max(field, 1); i <= count_; ++i) {
    if (Editable(i)) return i;
  }
  return 0;
}

void MaskRun::GoToBlock(int b) {
  int f = EditableFrom(BlockStart(b));
  if (f == 0) return;
  st_.getaktiv = f;
  // The first editable field may lie in a later block than b, so the number is taken from the
  // field.
  st_.blocknr = BlockOf(f);
}

void MaskRun::Move() {
  const int cur = st_.getaktiv;
  switch (st_.getstatus) {
    case kMaskNext:
      for (int i = cur + 1; i <= count_; ++i) {
        if (Editable(i)) {
          st_.getaktiv = i;
          break;
        }
      }
      break;
    case kMaskPrevious:
      for (int i = cur - 1; i >= 1; --i) {
        if (Editable(i)) {
          st_.getaktiv = i;
          break;
        }
      }
      break;
    case kMaskNextBlock: {
      int b = BlockOf(cur);
      GoToBlock(b < BlockCount() ? b + 1 : b);
      break;
    }
    case kMaskBlockStart: {
      int b = BlockOf(cur);
      // PgUp first goes to the start of the current block; pressed there, it goes to the block
      // before.
      if (cur == EditableFrom(BlockStart(b)) && b > 1) --b;
      GoToBlock(b);
      break;
    }
    case kMaskFirstBlock:
      GoToBlock(1);
      break;
    case kMaskLastBlock:
      GoToBlock(BlockCount());
      break;
    // kMaskEsc and kMaskStay end up here, so Esc answered with kMaskGoOn leaves the same field
    // current.
    default:
      break;
  }
  st_.blocknr = BlockOf(st_.getaktiv);
}

// Keeps the current field inside the area with a line of context.
void MaskRun::ScrollToField() {
  const int line = st_.field().line;
  const int h = height();
  int y = line - st_.zeile1;
  int z = st_.zeile1;
  if (y < 0) {
    z = std::max(1, line - 1);
  } else if (y >= h - 1) {
    z = h > 2 ? line - (h - 2) : line;
  }
  if (z == st_.zeile1) return;
  st_.zeile1 = z;
  // The text comes first because it clears the area, fields included.
  TextAusschn(st_, z);
  GetAusschn(st_, z);
}

void MaskRun::EditCurrent() {
  const MaskField& f = st_.field();
  Value value = st_.vars.GetValue(f.name);
  FieldEditOptions opt;
  opt.confirm = true;
  opt.century = spec_.century;
  opt.pivot = spec_.pivot;
  opt.attr = st_.field_attr;
  opt.insert = &st_.insert;
  // A refused value (31.02.) keeps the field; only Esc leaves it, with the
  // value it had.
  opt.on_refused = [this] {
    if (st_.getstatus == kMaskEsc) return true;
    st_.getstatus = kMaskNext;
    st_.key_pending = false;
    return false;
  };
  const int row = spec_.yo + f.line - st_.zeile1;
  const int col = spec_.xo + f.column;
  st_.screen.SetCursorShape(CursorShape::normal);
  FieldEditResult r = EditField(st_.screen, row, col, value, FieldPicture(st_, f, value), opt);
  st_.screen.SetCursorShape(CursorShape::off);
  if (r.changed) {
    st_.vars.PutValue(f.name, value);
    st_.updated = true;
  }
  // The queued Enter has ended the edit and the navigation key is still behind it in the input; it
  // is read here so that the next field does not receive it.
  if (st_.key_pending) {
    st_.key_pending = false;
    st_.screen.input().Inkey();
  }
}

void MaskRun::End(MaskResult result) {
  if (result != kMaskRestore) return;
  for (int i = 1; i <= count_; ++i) st_.vars.PutValue(Field(i).name, st_.merk[i - 1]);
}

void MaskRun::Run() {
  // Start values are taken before the first check call, in field order, because End puts merk[i -
  // 1] back into field i.
  for (int i = 1; i <= count_; ++i) st_.merk.push_back(st_.vars.GetValue(Field(i).name));
  st_.screen.SetCursorShape(CursorShape::off);
  const int lines = static_cast<int>(spec_.text.size());
  st_.yu = spec_.yu;
  // A text shorter than the area gives up the rows below it: rows 5 to 20 with 4 lines end at row
  // 8.
  if (lines > 0 && height() > lines) st_.yu = spec_.yo + lines - 1;
  st_.getaktiv = EditableFrom(1);
  TextAusschn(st_, 1);
  GetAusschn(st_, 1);
  // Without an editable field the mask is a plain display: no keys are bound and the check is not
  // called.
  if (st_.getaktiv == 0) {
    st_.getaktiv = 1;
    return;
  }
  GetKeyEin(st_);
  for (;;) {
    // An edit that ends without a navigation key leaves this request, so the mask moves to the
    // next field.
    st_.getstatus = kMaskNext;
    if (spec_.scroll) ScrollToField();
    MaskResult r = Check(kCheckBefore);
    if (Ends(r)) {
      End(r);
      break;
    }
    if (r == kMaskRedisplay) Redisplay();
    EditCurrent();
    r = Check(st_.getstatus == kMaskEsc ? (st_.updated ? kCheckEscChanged : kCheckEsc)
                                        : kCheckAfter);
    if (Ends(r)) {
      End(r);
      break;
    }
    if (r == kMaskRedisplay) Redisplay();
    if (r != kMaskStayHere) Move();
  }
  GetKeyAus(st_.screen);
}

}  // namespace

MaskResult MaskResultOf(int number) {
  switch (number) {
    case kMaskRestore:
    case kMaskEnd:
    case kMaskStayHere:
    case kMaskGoOn:
    case kMaskRedisplay:
      return static_cast<MaskResult>(number);
    default:
      return kMaskEnd;
  }
}

const MaskField& MaskState::field() const { return spec.fields[getaktiv - 1]; }

void Getmaske(Screen& screen, FieldStore& vars, const MaskSpec& spec, MaskState* outer) {
  const ColorSpec before = screen.color();
  MaskState st{.screen = screen, .vars = vars, .spec = spec, .merk = {}};
  MaskColours(spec, before, st.label_attr, st.field_attr);
  ColorSpec labels = before;
  labels.normal = st.label_attr;
  labels.enhanced = st.field_attr;
  screen.SetColor(labels);
  MaskRun run(st);
  run.Run();
  if (outer) outer->getstatus = kMaskStay;
  screen.SetColor(before);
}

void GetKeyEin(MaskState& state) {
  for (const auto& [key, request] : kNavigation) {
    // The action holds a reference to state, so the binding has to be removed before the state
    // goes away; Run does this after its loop.
    state.screen.hot_keys().BindDirect(key, [&state, key = key, request = request] {
      state.getstatus = request;
      state.key_pending = true;
      state.screen.input().Prepend({K_ENTER, key});
    });
  }
}

void GetKeyAus(Screen& screen) {
  for (const auto& nav : kNavigation) screen.hot_keys().BindDirect(nav.first, {});
}

MaskKeysOff::MaskKeysOff(Screen& screen) : screen_(screen) {
  for (const auto& nav : kNavigation) {
    // Saved before GetKeyAus removes them; keys without a binding are left out, and the destructor
    // does not touch those.
    if (screen.hot_keys().IsBound(nav.first)) saved_[nav.first] = screen.hot_keys().Find(nav.first);
  }
  GetKeyAus(screen);
}

MaskKeysOff::~MaskKeysOff() {
  for (auto& [key, action] : saved_) screen_.hot_keys().BindDirect(key, action);
}

void GetAusschn(MaskState& st, int zeile1) {
  const int h = st.yu - st.spec.yo + 1;
  for (const MaskField& f : st.spec.fields) {
    if (f.line < 0 || f.name.empty()) break;
    int y = f.line - zeile1;
    if (y < 0 || y >= h) continue;
    Value v = st.vars.GetValue(f.name);
    ShowField(st.screen, st.spec.yo + y, st.spec.xo + f.column, v, FieldPicture(st, f, v),
              st.spec.century, st.field_attr);
  }
}

void TextAusschn(MaskState& st, int zeile1) {
  const MaskSpec& s = st.spec;
  st.screen.grid().Clear({s.yo, s.xo, st.yu, s.xu}, st.label_attr);
  const size_t width = static_cast<size_t>(s.xu - s.xo + 1);
  for (int row = s.yo; row <= st.yu; ++row) {
    size_t line = static_cast<size_t>(zeile1 + row - s.yo);
    // Rows past the end of the text stay blank from the Clear above.
    if (line < 1 || line > s.text.size()) break;
    std::string_view text = s.text[line - 1];
    st.screen.grid().Write(row, s.xo, text.substr(0, width), st.label_attr);
  }
}

}  // namespace vx::screen
