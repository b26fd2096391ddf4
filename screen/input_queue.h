// The keyboard buffer and the waits that read it. Keys typed at the terminal
// and keys the program puts in (KEYBOARD) meet here; dialogues hand results to
// each other through it.
//
// The buffer holds two runs of keys: first the keys the program put in
// (KEYBOARD, Prepend), then the keys the user typed that were already taken
// from the terminal (looked at, or read while looking for mouse reports),
// followed by whatever is still waiting at the terminal. KEYBOARD and TPUFFER
// act on the program's run only, so what the user typed ahead is never lost
// and always comes, in the order typed, after what the program queued.
//
// Two kinds of reading: raw reads (Inkey, ReadKey) return the next key as it
// is; Wait is the wait of menus, lists, masks and message boxes, which runs
// the procedures of bound hot keys and turns presses on active buttons into
// their key strings.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "screen/buttons.h"
#include "screen/hotkeys.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/terminal.h"

namespace vx::screen {

class InputQueue {
 public:
  // `before_wait` runs before the queue waits for the terminal (the screen
  // draws itself there). The referenced objects must outlive the queue.
  InputQueue(Terminal& terminal, MouseState& mouse, HotKeys& hot_keys, ButtonBar& buttons,
             std::function<void()> before_wait = {});

  // KEYBOARD: the keys the program put in become `keys` (empty: they are
  // cleared); keys the user typed stay behind them.
  void Keyboard(KeySeq keys);
  void Keyboard(std::string_view cp437_text) { Keyboard(KeysOf(cp437_text)); }
  // Puts keys in front of the pending ones (KEYBOARD keys + TPUFFER()).
  void Prepend(const KeySeq& keys);
  // Removes the next key of the buffer (NextKey() looked at it) without
  // making it the last key.
  void DropNext();
  // TPUFFER: removes and returns the keys the program put in (a caller puts
  // them back later; typed keys keep their place behind them).
  KeySeq Tpuffer();
  // True when a key is in the buffer, put in or typed and already taken
  // from the terminal.
  bool HasPending() const { return !pending_.empty() || !typed_.empty(); }

  // INKEY(): the next key without waiting, 0 when there is none.
  int Inkey();
  // INKEY(seconds): waits at most `seconds` (0: as long as it takes) for a
  // key; 0 when none came in time. Hot keys do not run.
  int InkeyFor(double seconds);
  // Waits for a key as long as it takes; hot keys do not run (ANTWORT).
  int ReadKey() { return InkeyFor(0); }
  // NEXTKEY: the next key without taking it, 0 when there is none.
  int NextKey();
  // Waits at most `seconds` (0: as long as it takes) for a key and leaves it
  // in the buffer: the next key, 0 when none came in time (a pause that a
  // key ends early without being lost).
  int NextKeyFor(double seconds);
  // LASTKEY: the last key taken (by a read, a wait, or a hot key that ran).
  int LastKey() const { return last_key_; }

  // WARTE: waits for a key (0 seconds: as long as it takes). A pending key is
  // taken; a key bound to a procedure is not delivered: LastKey() becomes the
  // key, its procedure runs and the waiting goes on. While the button bar is
  // active, a press on a button puts the button's keys into the buffer; a
  // button held down counts again at every wait. With `maus_auto` the
  // pointer is shown during the wait. Returns the key, 0 when time ran out.
  // Errors: a FatalError when a bound procedure name is unknown.
  int Wait(double seconds = 0);

  Terminal& terminal() { return terminal_; }
  MouseState& mouse() { return mouse_; }
  HotKeys& hot_keys() { return hot_keys_; }
  ButtonBar& buttons() { return buttons_; }

 private:
  int Take();
  // The buffer's next key, 0 when it is empty.
  int Front() const;
  // The next event: a key read ahead by PumpMouse, else the terminal's.
  std::optional<InputEvent> ReadEvent(std::optional<int> timeout_ms);
  void Apply(const InputEvent& e);
  // Looks at the terminal once without waiting; false when nothing came.
  bool PollOnce();
  // Applies the mouse reports that have arrived, up to the next typed key.
  void PumpMouse();
  bool OfferButton();
  std::optional<int> RemainingMs(double seconds, long long start_ms) const;

  Terminal& terminal_;
  MouseState& mouse_;
  HotKeys& hot_keys_;
  ButtonBar& buttons_;
  std::function<void()> before_wait_;
  // The keys the program put in.
  std::deque<int> pending_;
  // Keys typed and taken from the terminal, after pending_.
  std::deque<int> typed_;
  int last_key_ = 0;
};

}  // namespace vx::screen
