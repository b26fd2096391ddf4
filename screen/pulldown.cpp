// The menu bar with its pull-down lists.
#include <cassert>
#include <optional>

#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/native.h"

namespace vx::screen {
namespace {

// The first key code of the Alt+letter range.
constexpr int kFirstAltKey = K_ALT_Q;

bool IsSideways(int key) {
  return key == K_RIGHT || key == K_LEFT || key == K_HOME || key == K_END || key == K_MENU_LEFT;
}

// The state of a running menu bar. Titles are numbered from 1.
class MenuBar {
 public:
  MenuBar(Screen& screen, const PulldownSpec& spec)
      : screen_(screen), in_(screen.input()), spec_(spec), w_(spec.initial) {}

  // Returns 0 for Escape, otherwise 100 times the title plus the entry: 302 is the second entry of
  // the third title.
  int Run();

 private:
  int count() const { return static_cast<int>(spec_.titles.size()); }
  int length(int w) const { return static_cast<int>(spec_.titles[w - 1].size()); }
  int pos(int w) const { return spec_.positions[w - 1]; }
  const MenuEntries& list(int w) const { return spec_.lists[w - 1]; }
  // Starts one column before the title: a title string of 6 characters at column 10 is highlighted
  // from 9 to 15, while its mouse button in DrawTitles covers 10 to 14.
  Rect Highlight() const { return {spec_.row, pos(w_) - 1, spec_.row, pos(w_) + length(w_) - 1}; }

  void DrawTitles();
  void HighlightTitle();
  void RemoveHighlight();
  int WaitOnBar(bool& auto_open);
  void MoveTo(int w);
  std::optional<int> Open(bool auto_open);
  std::optional<int> HotLetter(int key);
  std::optional<int> Key(int key, bool auto_open);

  Screen& screen_;
  InputQueue& in_;
  const PulldownSpec& spec_;
  MenuBarButtons bar_;
  int w_;
  // A title whose list is empty or single was reached by a Return waiting in
  // the buffer: the next move opens the list of the title it reaches.
  bool opening_ = false;
  bool highlighted_ = false;
  SavedRegion under_highlight_;
};

void MenuBar::DrawTitles() {
  Attr bar_attr = static_cast<Attr>(Ftonum(spec_.bar_colour));
  int hot = Ftonum(spec_.bar_hot_colour);
  screen_.SetColor(spec_.bar_colour);
  for (int w = 1; w <= count(); ++w) {
    screen_.grid().Recolor({spec_.row, pos(w) - 1, spec_.row, pos(w) + length(w) - 1}, bar_attr);
    SayOa(screen_.grid(), spec_.row, pos(w), spec_.titles[w - 1], hot);
    // Titles and hot letters are appended in step, so index w - 1 fits both. A second call on the
    // same object would append them again.
    bar_.titles.push_back({spec_.row, pos(w), spec_.row, pos(w) + length(w) - 2});
    bar_.hot_letters.push_back(Hotkey(spec_.titles[w - 1]));
  }
}

// While a title's list is open its highlight stays on screen; the cells
// under it are saved only when no highlight is shown, so removing it later
// always brings back the plain title.
void MenuBar::HighlightTitle() {
  if (!highlighted_) under_highlight_ = screen_.grid().Save(Highlight());
  screen_.grid().Recolor(Highlight(), static_cast<Attr>(Ftonum(spec_.current_colour)));
  highlighted_ = true;
}

void MenuBar::RemoveHighlight() {
  if (highlighted_) screen_.grid().Restore(under_highlight_);
  highlighted_ = false;
}

int MenuBar::WaitOnBar(bool& auto_open) {
  std::vector<Button> buttons;
  for (int w = 1; w <= count(); ++w)
    buttons.push_back({bar_.titles[w - 1], KeysOf(bar_.hot_letters[w - 1])});
  // Has to be asked before Warte takes the key: it tells a Return already waiting in the queue
  // from one pressed during the wait.
  auto_open = in_.HasPending() && in_.NextKey() == K_RETURN;
  int key;
  {
    ButtonScope scope(screen_.buttons(), std::move(buttons));
    key = Warte(screen_);
  }
  return key >= kFirstAltKey ? Altnormal(screen_) : key;
}

void MenuBar::MoveTo(int w) {
  w_ = w;
  // Placed in front, this Return is what the next WaitOnBar finds waiting, so auto_open is set for
  // the title just reached.
  if (opening_) in_.Prepend(KeySeq{K_RETURN});
}

std::optional<int> MenuBar::Open(bool auto_open) {
  opening_ = false;
  const MenuEntries& entries = list(w_);
  // There is no list worth opening. A Return pressed by the user chooses at once, giving 301 for
  // title 3, even if the list is empty. A queued Return only stops on the title, so that moving
  // sideways through the bar chooses nothing by accident.
  if (entries.size() <= 1) {
    if (!auto_open) return 100 * w_ + 1;
    opening_ = true;
    return std::nullopt;
  }
  bar_.current = w_;
  int chosen = Userwahl(screen_, entries, spec_.list_frame_colour, spec_.list_text_colour,
                        spec_.list_bar_colour, true, spec_.row + 1, pos(w_) - 1, 1,
                        Ftonum(spec_.list_hot_colour), true, &bar_);
  int last = in_.LastKey();
  // Leaving the list sideways takes precedence over a chosen entry. The key is queued again for
  // the bar to move by, and the Return behind it opens the neighbour's list. Without either, the
  // bar simply waits again.
  if (IsSideways(last))
    in_.Keyboard(KeySeq{last, K_RETURN});
  else if (chosen > 0)
    return 100 * w_ + chosen;
  return std::nullopt;
}

std::optional<int> MenuBar::HotLetter(int key) {
  if (key <= 0 || key > 255) return std::nullopt;
  // Passing the key through Hotkey, as was done with the titles, makes both sides comparable. When
  // titles share a letter, the leftmost wins.
  std::string letter = Hotkey(std::string(1, '#') + static_cast<char>(key));
  for (int w = 1; w <= count(); ++w) {
    if (bar_.hot_letters[w - 1] != letter) continue;
    w_ = w;
    if (list(w).size() == 1) return 100 * w + 1;
    in_.Prepend(KeySeq{K_RETURN});
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<int> MenuBar::Key(int key, bool auto_open) {
  switch (key) {
    case K_ESC:
      return 0;
    case K_LEFT:
    case K_MENU_LEFT:
      // The key is put in front and taken straight out again, so the pair leaves nothing extra for
      // the next wait.
      in_.Prepend(KeySeq{K_MENU_LEFT});
      in_.Inkey();
      MoveTo(w_ == 1 ? count() : w_ - 1);
      return std::nullopt;
    case K_RIGHT:
    case K_SPACE:
      MoveTo(w_ == count() ? 1 : w_ + 1);
      return std::nullopt;
    case K_HOME:
      MoveTo(1);
      return std::nullopt;
    case K_END:
      MoveTo(count());
      return std::nullopt;
    case K_RETURN:
      return Open(auto_open);
    case K_DOWN:
      // The next pass finds this Return already waiting, so Down opens a list but does not choose
      // the entry of a title that has only one.
      in_.Keyboard(KeySeq{K_RETURN});
      return std::nullopt;
  }
  return HotLetter(key);
}

int MenuBar::Run() {
  DrawTitles();
  for (;;) {
    HighlightTitle();
    bool auto_open = false;
    int key = WaitOnBar(auto_open);
    // Must happen before Key changes w_, or the old title would stay highlighted. After Return it
    // remains, as the list opens beneath it.
    if (key != K_RETURN) RemoveHighlight();
    if (std::optional<int> result = Key(key, auto_open)) return *result;
  }
}

}  // namespace

// Titles, positions and lists are parallel, and initial counts from 1. Each call builds a fresh
// MenuBar, so the titles are drawn anew and no state carries over.
int Pulldown(Screen& screen, const PulldownSpec& spec) {
  assert(!spec.titles.empty() && spec.titles.size() == spec.positions.size() &&
         spec.titles.size() == spec.lists.size());
  assert(spec.initial >= 1 && spec.initial <= static_cast<int>(spec.titles.size()));
  MenuBar bar(screen, spec);
  return bar.Run();
}

}  // namespace vx::screen
