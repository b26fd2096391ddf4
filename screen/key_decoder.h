// Terminal input bytes -> key codes and mouse reports. Understands UTF-8
// text (converted to cp437; a character without a cp437 form is typed as
// its substitute, "EUR" for the euro sign, see cp437::Substitute),
// control bytes, the escape sequences of xterm, tmux, rxvt and the Linux
// console (with xterm's modifier parameters), the CSI-u form, and xterm
// mouse reports (SGR 1006 and the older X10 form).
//
// Keys a terminal may not send have equivalents (doc/keys.md): Esc typed
// before a key, or the key with Alt, stands for Ctrl+ that key where the
// program has no Alt form (Esc PgUp = Alt+PgUp = Ctrl+PgUp; Esc F1 = Ctrl+F1;
// Esc Tab = Shift+Tab); Esc before a letter or digit is Alt+ that letter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/terminal.h"

namespace vx::screen {

class KeyDecoder {
 public:
  // Appends bytes read from the terminal.
  void Feed(std::string_view bytes);
  // The next complete event, nullopt when the bytes end inside a sequence
  // (more may follow) or nothing is left. Unknown sequences are skipped.
  // Mouse rows and columns are the terminal's, counted from 0.
  std::optional<InputEvent> Next();
  // The same after the input paused: what is left counts as complete, so a
  // lone Esc is the Esc key.
  std::optional<InputEvent> NextAfterPause();
  // Bytes are waiting that may start a sequence.
  bool partial() const { return !buffer_.empty(); }

 private:
  std::optional<InputEvent> Take(bool paused);
  std::string buffer_;
};

// Every event of a complete byte string (as if the input paused after it).
std::vector<InputEvent> DecodeAll(std::string_view bytes);

}  // namespace vx::screen
