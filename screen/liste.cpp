#include "screen/liste.h"

#include <utility>
#include <vector>

#include "base/text.h"
#include "screen/keys.h"

namespace vx::screen {
namespace {

// One run of the list: positioning over the source, page building and the
// key loop.
class ListRun {
 public:
  ListRun(Screen& screen, RecordSource& source, const ListSpec& spec)
      : st_{.screen = screen,
            .source = source,
            .yo = spec.yo,
            .xo = spec.xo,
            .yu = spec.yu,
            .xu = spec.xu,
            .prefix = {},
            .whole_window = spec.whole_window,
            .notify_moves = spec.notify_moves,
            .rows = {}},
        spec_(spec) {}

  bool Run();

 private:
  Screen& screen() { return st_.screen; }
  RecordSource& src() { return st_.source; }
  int height() const { return st_.height(); }

  bool PrefixMatches();
  bool Condition() { return !spec_.condition || spec_.condition(); }
  bool InRange() { return !src().Eof() && PrefixMatches() && Condition(); }
  void SkipFailing(int dir);
  bool NextMatching();
  bool PrevMatching();
  void PositionStart();
  void FindEnd();
  void FindStart();
  void ComputeRange();
  void SetPrefix(std::string_view prefix);

  ListState::Row CurrentRow();
  int RowOf(uint32_t recno) const;
  void Fill();
  bool BuildPage(bool draw_call, bool force);
  void RestoreShrunk();
  void WriteRow(int i, Attr attr);
  void WriteRows();
  void ShowBar();
  void HideBar() { WriteRow(st_.bar, st_.normal); }
  void ScrollRows(int dir);
  ListResult CallChoice(int mode);
  bool Redraw();
  bool PageEmpty() const { return st_.rows[st_.bar].recno == 0; }

  void Down();
  void Up();
  void JumpTo(uint32_t target, int key);
  void PageUp(int key);
  void PageDown(int key);
  void ClearHeldKey(int key);
  bool HandleKey(int key);
  bool AfterChoice(ListResult result);
  void KeyLoop();

  ListState st_;
  const ListSpec& spec_;
  std::string prefix_key_;
  std::vector<SavedRegion> background_;  // rows yo..24, for lists that shrink
};

bool ListRun::PrefixMatches() {
  if (st_.prefix.empty()) return true;
  // Both sides as sort keys, whole: "MÜ" and "MUE" both match MUELLER and
  // MÜLLER, but not MUSTER.
  return StrIndex(src().Key()).starts_with(prefix_key_);
}

// Steps over the records of the prefix that fail the condition.
void ListRun::SkipFailing(int dir) {
  for (;;) {
    if (dir > 0 && src().Eof()) return;
    if (!PrefixMatches() || Condition()) return;
    if (dir < 0 && src().Bof()) return;
    src().Skip(dir);
  }
}

bool ListRun::NextMatching() {
  uint32_t from = src().Recno();
  src().Skip(1);
  SkipFailing(1);
  if (InRange()) return true;
  src().Go(from);
  return false;
}

bool ListRun::PrevMatching() {
  uint32_t from = src().Recno();
  src().Skip(-1);
  if (!src().Bof()) {
    SkipFailing(-1);
    if (InRange() && !(src().Bof() && src().Recno() == from)) return true;
  }
  src().Go(from);
  return false;
}

void ListRun::PositionStart() {
  if (st_.prefix.empty()) {
    src().GoTop();
  } else {
    src().Seek(st_.prefix, false);
  }
  if (!src().Eof()) SkipFailing(1);
}

void ListRun::FindEnd() {
  st_.last = ListState::kNone;
  if (st_.prefix.empty() || static_cast<unsigned char>(st_.prefix.back()) == 0xFF) {
    src().GoBottom();
  } else {
    std::string behind = st_.prefix;
    behind.back() = static_cast<char>(behind.back() + 1);
    src().Seek(behind, true);
    src().Skip(-1);
  }
  if (src().Eof()) return;
  SkipFailing(-1);
  if (InRange()) st_.last = src().Recno();
}

void ListRun::FindStart() {
  PositionStart();
  st_.first = InRange() ? src().Recno() : ListState::kNone;
}

// Finds the range's first and last record and goes back to the current one
// (or, when it lies outside the range, to where the start search left it).
void ListRun::ComputeRange() {
  bool inside = InRange();
  uint32_t cur = src().Recno();
  FindEnd();
  FindStart();
  if (inside) {
    src().Go(cur);
  } else {
    PositionStart();
  }
}

// An index whose keys hold names as sort keys (umlauts spelt out) has no
// key starting with "MÜ"; the prefix is then sought as "MUE".
void ListRun::SetPrefix(std::string_view prefix) {
  st_.prefix = src().HasOrder() ? Upper(prefix) : std::string();
  prefix_key_ = StrIndex(st_.prefix);
  if (st_.prefix.empty() || prefix_key_ == st_.prefix) return;
  const uint32_t cur = src().Recno();
  if (!src().Seek(st_.prefix, false) && src().Seek(prefix_key_, false)) st_.prefix = prefix_key_;
  src().Go(cur);
}

ListState::Row ListRun::CurrentRow() {
  std::string text = " ";
  text += PadRight(spec_.line(), static_cast<size_t>(st_.width() - 2));
  text += ' ';
  return {std::move(text), src().Recno()};
}

int ListRun::RowOf(uint32_t recno) const {
  if (recno == ListState::kNone) return -1;
  for (int i = 0; i < height(); ++i) {
    if (st_.rows[i].recno == recno) return i;
  }
  return -1;
}

// Fills the rows around the current record, which stays on the bar row
// unless too few records lie before or after it.
void ListRun::Fill() {
  for (auto& r : st_.rows) r = {};
  if (!InRange()) return;
  const int h = height();
  const uint32_t cur = src().Recno();
  std::vector<ListState::Row> down{CurrentRow()};
  while (static_cast<int>(down.size()) < h - st_.bar && down.back().recno != st_.last &&
         NextMatching()) {
    down.push_back(CurrentRow());
  }
  src().Go(cur);
  std::vector<ListState::Row> up;
  auto top = [&] { return up.empty() ? cur : up.back().recno; };
  while (static_cast<int>(up.size()) < st_.bar && top() != st_.first && PrevMatching()) {
    up.push_back(CurrentRow());
  }
  if (static_cast<int>(up.size()) < st_.bar) {
    src().Go(down.back().recno);
    while (static_cast<int>(up.size() + down.size()) < h && down.back().recno != st_.last &&
           NextMatching()) {
      down.push_back(CurrentRow());
    }
  }
  if (static_cast<int>(up.size() + down.size()) < h && top() != st_.first) {
    src().Go(top());
    while (static_cast<int>(up.size() + down.size()) < h && top() != st_.first && PrevMatching()) {
      up.push_back(CurrentRow());
    }
  }
  src().Go(cur);
  int i = 0;
  for (auto it = up.rbegin(); it != up.rend(); ++it) st_.rows[i++] = std::move(*it);
  st_.bar = i;
  for (auto& r : down) st_.rows[i++] = std::move(r);
}

bool ListRun::BuildPage(bool draw_call, bool force) {
  const uint32_t cur = src().Recno();
  bool keep = false;
  if (!force && cur != ListState::kNone) {
    if (cur == st_.first && st_.rows[0].recno == cur) {
      keep = true;
      st_.bar = 0;
    } else if (cur == st_.last && RowOf(cur) >= 0) {
      keep = true;
      st_.bar = RowOf(cur);
    }
  }
  if (!keep) Fill();
  if (draw_call) {
    if (!st_.whole_window) RestoreShrunk();
    if (CallChoice(kListDraw) == kListClose) return false;
  }
  WriteRows();
  return true;
}

// A list drawn only as long as its records gives the rows below it their
// background back when it got shorter (the old frame line and shadow go).
void ListRun::RestoreShrunk() {
  int first_empty = st_.yo + st_.Zeilen();
  if (st_.list_len != 100 && first_empty < st_.list_len) {
    for (int row = first_empty; row < kRows; ++row) {
      screen().grid().Restore(background_[row - st_.yo]);
    }
  }
  st_.list_len = first_empty;
}

void ListRun::WriteRow(int i, Attr attr) {
  const auto& r = st_.rows[i];
  if (r.recno == 0) {
    screen().grid().Fill({st_.yo + i, st_.xo, st_.yo + i, st_.xu}, ' ', attr);
  } else {
    screen().grid().Write(st_.yo + i, st_.xo, r.text, attr);
  }
}

void ListRun::WriteRows() {
  for (int i = 0; i < height(); ++i) {
    if (st_.rows[i].recno == 0 && !st_.whole_window) break;
    WriteRow(i, st_.normal);
  }
  ShowBar();
}

void ListRun::ShowBar() {
  if (!PageEmpty()) WriteRow(st_.bar, st_.bar_attr);
  screen().SetCursorPos(st_.yo + st_.bar, st_.xo);
}

// Moves the window's rows (arrays and screen) one up (dir 1) or down (-1).
void ListRun::ScrollRows(int dir) {
  const int h = height();
  CellGrid& g = screen().grid();
  if (dir > 0) {
    for (int i = 0; i + 1 < h; ++i) {
      st_.rows[i] = std::move(st_.rows[i + 1]);
      for (int c = st_.xo; c <= st_.xu; ++c) g.at(st_.yo + i, c) = g.at(st_.yo + i + 1, c);
    }
    st_.rows[h - 1] = {};
  } else {
    for (int i = h - 1; i > 0; --i) {
      st_.rows[i] = std::move(st_.rows[i - 1]);
      for (int c = st_.xo; c <= st_.xu; ++c) g.at(st_.yo + i, c) = g.at(st_.yo + i - 1, c);
    }
    st_.rows[0] = {};
  }
}

ListResult ListRun::CallChoice(int mode) {
  ColorSpec before = screen().color();
  ColorSpec list = before;
  list.normal = st_.normal;
  list.enhanced = st_.bar_attr;
  screen().SetColor(list);
  int saved_len = st_.list_len;
  st_.list_len = 100;
  ListResult result = spec_.choice(st_, mode, st_.Zeilen(), st_.Pfeil());
  st_.list_len = saved_len;
  screen().SetColor(before);
  screen().SetCursorPos(st_.yo + st_.bar, st_.xo);
  return result;
}

// Result 2: the range is found again and the whole window rebuilt around
// the current record. A current record outside the prefix drops the prefix;
// one the list cannot show (deleted, past the end) gives way to the next
// record of the range, or the last one.
bool ListRun::Redraw() {
  if (!st_.prefix.empty() && !src().Eof() && !PrefixMatches()) SetPrefix("");
  bool inside = InRange();
  uint32_t cur = src().Recno();
  FindEnd();
  FindStart();
  src().Go(cur);
  if (!inside && st_.first != ListState::kNone) {
    if (!src().Eof()) SkipFailing(1);
    if (!InRange()) src().Go(st_.last);
  } else if (!inside) {
    PositionStart();
  }
  return BuildPage(true, true);
}

void ListRun::Down() {
  if (PageEmpty() || src().Recno() == st_.last) return;
  HideBar();
  const int h = height();
  if (st_.bar < h - 1 && st_.rows[st_.bar + 1].recno != 0) {
    ++st_.bar;
    src().Go(st_.rows[st_.bar].recno);
  } else if (NextMatching()) {
    if (st_.bar < h - 1) {
      ++st_.bar;
    } else {
      ScrollRows(1);
    }
    st_.rows[st_.bar] = CurrentRow();
  }
  ShowBar();
}

void ListRun::Up() {
  if (PageEmpty() || src().Recno() == st_.first) return;
  HideBar();
  if (st_.bar > 0) {
    --st_.bar;
    src().Go(st_.rows[st_.bar].recno);
  } else if (PrevMatching()) {
    ScrollRows(-1);
    st_.rows[0] = CurrentRow();
  }
  ShowBar();
}

// A held-down key does not pile up once the list cannot move further.
void ListRun::ClearHeldKey(int key) {
  if (screen().input().NextKey() == key) screen().input().DropNext();
}

void ListRun::JumpTo(uint32_t target, int key) {
  if (target == ListState::kNone) return;
  if (src().Recno() == target) {
    ClearHeldKey(key);
    return;
  }
  src().Go(target);
  BuildPage(false, false);
}

void ListRun::PageUp(int key) {
  if (st_.first == ListState::kNone || PageEmpty()) return;
  if (src().Recno() == st_.first) {
    ClearHeldKey(key);
    return;
  }
  if (RowOf(st_.first) >= 0) {
    src().Go(st_.first);
  } else {
    for (int n = height() - 1; n > 0 && src().Recno() != st_.first && PrevMatching(); --n) {
    }
  }
  BuildPage(false, false);
}

void ListRun::PageDown(int key) {
  if (st_.last == ListState::kNone || PageEmpty()) return;
  if (src().Recno() == st_.last) {
    ClearHeldKey(key);
    return;
  }
  if (RowOf(st_.last) >= 0) {
    src().Go(st_.last);
  } else {
    for (int n = height() - 1; n > 0 && src().Recno() != st_.last && NextMatching(); --n) {
    }
  }
  BuildPage(false, false);
}

// Returns false when the list ends.
bool ListRun::HandleKey(int key) {
  switch (key) {
    case K_DOWN:
      Down();
      return true;
    case K_UP:
      Up();
      return true;
    case K_CTRL_PGUP:
      JumpTo(st_.first, key);
      return true;
    case K_CTRL_PGDN:
      JumpTo(st_.last, key);
      return true;
    case K_PGUP:
      PageUp(key);
      return true;
    case K_PGDN:
      PageDown(key);
      return true;
    default:
      break;
  }
  return AfterChoice(CallChoice(kListKey));
}

// Returns false when the list ends.
bool ListRun::AfterChoice(ListResult result) {
  if (result == kListClose) return false;
  // A function that moved the pointer without saying so still gets a page
  // that shows where the pointer is.
  if (result != kListRedraw && !PageEmpty() && src().Recno() != st_.rows[st_.bar].recno) {
    result = kListRedraw;
  }
  if (result == kListRedraw) return Redraw();
  if (!PageEmpty()) st_.rows[st_.bar] = CurrentRow();
  ShowBar();
  return true;
}

void ListRun::KeyLoop() {
  for (;;) {
    const uint32_t before = src().Recno();
    const int pfeil = st_.Pfeil();
    int key = screen().input().Wait();
    if (!HandleKey(key)) return;
    if (src().Recno() == before) continue;
    if (st_.Pfeil() != pfeil || (st_.notify_moves && screen().input().NextKey() == 0)) {
      if (!AfterChoice(CallChoice(kListMoved))) return;
    }
  }
}

bool ListRun::Run() {
  if (!st_.whole_window) {
    for (int row = st_.yo; row < kRows; ++row) {
      background_.push_back(screen().grid().Save({row, st_.xo - 1, row, st_.xu + 2}));
    }
  }
  const ColorSpec colour = screen().color();
  st_.normal = colour.normal;
  st_.bar_attr = colour.enhanced;
  screen().SetCursorShape(CursorShape::off);
  SetPrefix(spec_.prefix);
  if (!InRange()) PositionStart();
  ComputeRange();
  st_.bar = 0;
  bool shown = BuildPage(true, true);
  if (shown) KeyLoop();
  screen().SetColor(colour);
  return shown;
}

}  // namespace

int ListState::Zeilen() const {
  int n = 0;
  for (int i = 0; i < height(); ++i) n += rows[i].recno != 0;
  return n;
}

int ListState::Pfeil() const {
  int n = Zeilen();
  if (n == 0) return 0;
  int p = rows[0].recno != first ? 1 : 0;
  for (int i = height() - 1; i >= 0; --i) {
    if (rows[i].recno != 0) {
      if (rows[i].recno != last) p += 2;
      break;
    }
  }
  return p;
}

bool Liste(Screen& screen, RecordSource& source, const ListSpec& spec) {
  ListRun run(screen, source, spec);
  return run.Run();
}

ListResult ListResultOf(int number) {
  if (number == kListClose) return kListClose;
  return number == kListRedraw ? kListRedraw : kListGoOn;
}

bool JumpByLetter(RecordSource& source, int key, const std::function<std::string()>& name) {
  if (key <= 32 || key > 255) return false;
  const char letter = UpperChar(static_cast<char>(key));
  const uint32_t from = source.Recno();
  auto starts = [&] {
    std::string n = name();
    return !n.empty() && UpperChar(n[0]) == letter;
  };
  if (!source.Eof() && starts()) {
    source.Skip(1);
    if (!source.Eof() && starts()) return source.Recno() != from;
  }
  if (source.Seek(std::string(1, letter), false)) return source.Recno() != from;
  source.Go(from);
  return false;
}

}  // namespace vx::screen
