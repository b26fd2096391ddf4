/*
 * Feeds terminal bytes to KeyDecoder and compares the events that come out. The table test goes
 * through DecodeAll, which treats the end of the string as a pause, so a trailing Esc or an
 * unfinished sequence is settled at once. The tests for split input and closed-off Escs call Feed
 * and Next themselves, where unfinished bytes have to stay buffered until more arrive. The last
 * test covers input that never becomes a valid sequence, both ways.
 */
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include "screen/keys.h"

namespace vx::screen {
namespace {

// Turns events into one line of text so that a failed comparison can be read: keys by KeyName,
// mouse reports as the action's number followed by row and column, with a space between events.
std::string Show(const std::vector<InputEvent>& events) {
  std::string out;
  for (const InputEvent& e : events) {
    if (!out.empty()) out += " ";
    if (e.kind == InputEvent::Kind::key) out += KeyName(e.key);
    if (e.kind == InputEvent::Kind::mouse)
      out += "mouse" + std::to_string(static_cast<int>(e.mouse.action)) + "@" +
             std::to_string(e.mouse.row) + "," + std::to_string(e.mouse.col);
  }
  return out;
}

// Wraps plain key codes as key events, to keep the expected lists short.
std::vector<InputEvent> Keys(std::initializer_list<int> keys) {
  std::vector<InputEvent> out;
  for (int k : keys) out.push_back(InputEvent::Key(k));
  return out;
}

TEST(KeyDecoder, ByteSequencesToKeyCodes) {
  struct Row {
    const char* what;
    // A hex escape in a literal takes in every hex digit after it, so some strings are split:
    // "\xac" followed directly by "b" would be read as one escape.
    std::string bytes;
    // Mouse events give the row first, while the reports send the column first and count from 1:
    // "0;11;6" becomes row 5, column 10. In the X10 form each value is one character: '!' is 33
    // and gives position 0, a space gives button 0, and '#' gives 3, a release.
    std::vector<InputEvent> events;
  };
  // In "ESC [ 5 ; 5 ~" the first 5 selects PgUp and the second is the modifier value plus one, so
  // 4 means Ctrl and the result is K_CTRL_PGUP. A 3 there leaves 2, Alt, which gives the same key.
  const Row rows[] = {
      {"text", "aZ 1", Keys({'a', 'Z', ' ', '1'})},
      {"Enter, Tab, Backspace (DEL and BS)", "\r\t\x7f\x08", Keys({K_ENTER, K_TAB, K_BS, K_BS})},
      {"Ctrl letters", "\x01\x12\x17", Keys({1, 18, 23})},
      {"bytes that would read as F1 or Ctrl+PgUp are dropped", "\x1c\x1f\x00", {}},
      {"UTF-8 umlauts to cp437", "\xc3\xa4\xc3\x9f\xc3\x9c", Keys({0x84, 0xE1, 0x9A})},
      {"the euro sign is typed as EUR",
       "a\xe2\x82\xac"
       "b",
       Keys({'a', 'E', 'U', 'R', 'b'})},
      {"dash and quotes as their plain forms, a letter cp437 lacks as its base letter",
       "\xe2\x80\x93\xe2\x80\x9e\xc5\xa0", Keys({'-', '"', 'S'})},
      {"a character without substitute is typed as ?", "\xf0\x9f\x98\x80", Keys({'?'})},
      {"lone Esc", "\x1b", Keys({K_ESC})},
      {"xterm cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", Keys({K_UP, K_DOWN, K_RIGHT, K_LEFT})},
      {"application cursor keys", "\x1bOA\x1bOH\x1bOF", Keys({K_UP, K_HOME, K_END})},
      {"xterm Home End", "\x1b[H\x1b[F", Keys({K_HOME, K_END})},
      {"vt220 editing keys", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
       Keys({K_HOME, K_INS, K_DEL, K_END, K_PGUP, K_PGDN})},
      {"rxvt Home End", "\x1b[7~\x1b[8~", Keys({K_HOME, K_END})},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", Keys({K_F1, K_F2, K_F3, K_F4})},
      {"F5-F12", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       Keys({K_F5, K_F6, K_F10, K_F11, K_F12})},
      {"vt220 F1-F4", "\x1b[11~\x1b[14~", Keys({K_F1, K_F4})},
      {"Linux console F1-F5", "\x1b[[A\x1b[[E", Keys({K_F1, K_F5})},
      {"Linux console Shift+F1, Shift+F8", "\x1b[25~\x1b[34~", Keys({K_SH_F1, K_SH_F8})},
      {"xterm Ctrl+PgUp/PgDn", "\x1b[5;5~\x1b[6;5~", Keys({K_CTRL_PGUP, K_CTRL_PGDN})},
      {"xterm Ctrl+Home/End", "\x1b[1;5H\x1b[1;5F", Keys({K_CTRL_HOME, K_CTRL_END})},
      {"xterm Ctrl+Left/Right", "\x1b[1;5D\x1b[1;5C", Keys({K_CTRL_LEFT, K_CTRL_RIGHT})},
      {"xterm Ctrl+F1, Ctrl+F10", "\x1b[1;5P\x1b[21;5~", Keys({K_CTRL_F1, K_CTRL_F10})},
      {"xterm Shift+F1, Shift+F5", "\x1b[1;2P\x1b[15;2~", Keys({K_SH_F1, K_SH_F5})},
      {"Alt on cursor keys means Ctrl", "\x1b[5;3~\x1b[1;3H", Keys({K_CTRL_PGUP, K_CTRL_HOME})},
      {"Alt+F1 means Ctrl+F1", "\x1b[1;3P", Keys({K_CTRL_F1})},
      {"rxvt Ctrl and Shift forms", "\x1b[5^\x1b[6^\x1b[3$",
       Keys({K_CTRL_PGUP, K_CTRL_PGDN, K_DEL})},
      {"Shift+Tab", "\x1b[Z", Keys({K_SH_TAB})},
      {"Esc prefix: Alt letters and digits",
       "\x1bs\x1bM\x1b"
       "1",
       Keys({K_ALT_S, K_ALT_M, K_ALT_1})},
      {"Esc prefix: Ctrl+PgUp on the console", "\x1b\x1b[5~\x1b\x1b[6~",
       Keys({K_CTRL_PGUP, K_CTRL_PGDN})},
      {"Esc prefix: Ctrl+F1 on the console", "\x1b\x1b[[A", Keys({K_CTRL_F1})},
      {"Esc prefix: Ctrl+F1 in xterm", "\x1b\x1bOP", Keys({K_CTRL_F1})},
      {"Esc prefix: Tab is Shift+Tab", "\x1b\t", Keys({K_SH_TAB})},
      {"Esc Esc is two Esc", "\x1b\x1b", Keys({K_ESC, K_ESC})},
      {"Esc before a control byte: both", "\x1b\x05", Keys({K_ESC, 5})},
      {"Esc then [ typed alone: both", "\x1b[", Keys({K_ESC, '['})},
      {"Esc before a key without Alt form: both", "\x1b.", Keys({K_ESC, '.'})},
      {"CSI u with Alt and Ctrl", "\x1b[115;3u\x1b[97;5u", Keys({K_ALT_S, CtrlKey('a')})},
      {"modifyOtherKeys Alt+m", "\x1b[27;3;109~", Keys({K_ALT_M})},
      {"unknown sequences are skipped",
       "\x1b[99~\x1b[?1;2c"
       "x",
       Keys({'x'})},
      {"focus reports are skipped", "\x1b[I\x1b[O", {}},
      {"SGR mouse press, release",
       "\x1b[<0;11;6M\x1b[<0;11;6m",
       {InputEvent::Mouse({MouseAction::press, 5, 10}),
        InputEvent::Mouse({MouseAction::release, 5, 10})}},
      {"SGR right button and wheel ignored", "\x1b[<2;1;1M\x1b[<64;1;1M", {}},
      {"SGR drag", "\x1b[<32;3;4M", {InputEvent::Mouse({MouseAction::move, 3, 2})}},
      {"X10 mouse press, release",
       "\x1b[M !!\x1b[M#!!",
       {InputEvent::Mouse({MouseAction::press, 0, 0}),
        InputEvent::Mouse({MouseAction::release, 0, 0})}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Show(DecodeAll(r.bytes)), Show(r.events)) << r.what;
    // The text above is for reading; this compares the events themselves, including anything Show
    // does not print.
    EXPECT_EQ(DecodeAll(r.bytes), r.events) << r.what;
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsWaitForTheRest) {
  // Each list is a single event cut at an awkward place: after the Esc, inside a number, inside a
  // UTF-8 character, or after an Esc typed before a sequence.
  const std::vector<std::string> parts[] = {
      {"\x1b", "[5;5~"},     {"\x1b[", "5", ";5~"},   {"\xc3", "\xa4"},
      {"\x1b[<0;1", "1;6M"}, {"\x1b", "\x1b[", "5~"},
  };
  for (const auto& chunks : parts) {
    KeyDecoder d;
    std::vector<InputEvent> got;
    for (size_t i = 0; i < chunks.size(); ++i) {
      d.Feed(chunks[i]);
      while (auto e = d.Next()) got.push_back(*e);
      // Before the last part, Next must return nothing and keep the bytes. Taking the first "\x1b"
      // as the Esc key here would turn the rest into typed text.
      if (i + 1 < chunks.size()) {
        EXPECT_TRUE(got.empty()) << chunks[0] << " part " << i;
      }
    }
    EXPECT_EQ(got.size(), 1u) << chunks[0];
    EXPECT_FALSE(d.partial());
  }
}

// An Esc that a report closes off, read together with the keys typed after
// it, is the Esc key and not the Alt form of the next key, without a pause:
// the end-to-end runs send every lone Esc this way.
TEST(KeyDecoder, EscClosedOffByAReportStaysEsc) {
  // In the first row the Esc is followed by "ESC [ I", which decodes to no event. Escape therefore
  // uses up one byte and returns K_ESC; the report is then skipped and 'm' arrives as a plain
  // letter.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<InputEvent> events;
  } rows[] = {
      {"before a letter", "\x1b\x1b[Im", Keys({K_ESC, 'm'})},
      {"before J", "\x1b\x1b[IJ", Keys({K_ESC, 'J'})},
      {"before a cursor key", "\x1b\x1b[I\x1b[A", Keys({K_ESC, K_UP})},
      {"twice", "\x1b\x1b[I\x1b\x1b[I", Keys({K_ESC, K_ESC})},
  };
  for (const auto& r : rows) {
    KeyDecoder d;
    d.Feed(r.bytes);
    std::vector<InputEvent> got;
    while (auto e = d.Next()) got.push_back(*e);
    EXPECT_EQ(Show(got), Show(r.events)) << r.what;
    // The report must be used up too, or its bytes would mix with the next input.
    EXPECT_FALSE(d.partial()) << r.what;
  }
}

TEST(KeyDecoder, OverlongGarbageIsDropped) {
  // 102 bytes, well over the 32 after which an unfinished sequence is given up.
  std::string junk = "\x1b[" + std::string(100, '1');
  // With the "~" the sequence is complete. Its number is too large for an int and stays 0, which
  // is no known key, so all of it is skipped and just the 'a' is left.
  EXPECT_EQ(Show(DecodeAll(junk + "~a")), "'a'");
  KeyDecoder d;
  // Without an end, the decoder would wait for more bytes forever if there were no length limit;
  // past the limit it drops the whole buffer.
  d.Feed(junk);
  while (d.Next()) {
  }
  EXPECT_FALSE(d.partial());
}

}  // namespace
}  // namespace vx::screen
