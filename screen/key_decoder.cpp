#include "screen/key_decoder.h"

#include <cctype>
#include <charconv>

#include "base/cp437.h"
#include "screen/keys.h"

namespace vx::screen {
namespace {

constexpr char kEsc = 0x1B;
// Longer escape sequences than this are garbage and skipped.
constexpr size_t kMaxSequence = 32;

// One decoding step: `length` bytes were used (0 = more bytes needed);
// `event` is empty when the bytes meant nothing to the program.
struct Step {
  size_t length = 0;
  std::optional<InputEvent> event;
  // Typed in place of the `length` bytes (a character without a cp437
  // byte: its substitute, "EUR" for the euro sign).
  std::optional<std::string> replacement;
};

Step NeedMore() { return {}; }
Step Skip(size_t n) { return {n, std::nullopt, std::nullopt}; }
Step KeyStep(size_t n, int key) { return {n, InputEvent::Key(key), std::nullopt}; }

// Modifier bits of an xterm parameter (value - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

struct Variants {
  int plain, shift, ctrl;
};

// The cursor keys and their Ctrl forms. With Alt (or Esc before them) they
// give the Ctrl form, which the Linux console cannot send.
constexpr Variants NavVariants(int key) {
  switch (key) {
    case K_UP:
      return {K_UP, K_UP, K_CTRL_UP};
    case K_DOWN:
      return {K_DOWN, K_DOWN, K_CTRL_DOWN};
    case K_LEFT:
      return {K_LEFT, K_LEFT, K_CTRL_LEFT};
    case K_RIGHT:
      return {K_RIGHT, K_RIGHT, K_CTRL_RIGHT};
    case K_HOME:
      return {K_HOME, K_HOME, K_CTRL_HOME};
    case K_END:
      return {K_END, K_END, K_CTRL_END};
    case K_PGUP:
      return {K_PGUP, K_PGUP, K_CTRL_PGUP};
    case K_PGDN:
      return {K_PGDN, K_PGDN, K_CTRL_PGDN};
    case K_INS:
      return {K_INS, K_INS, K_CTRL_INS};
    case K_DEL:
      return {K_DEL, K_DEL, K_CTRL_DEL};
    default:
      return {key, key, key};
  }
}

int FunctionNumber(int key) {
  for (int n = 1; n <= 12; ++n)
    if (FunctionKey(n) == key) return n;
  return 0;
}

// A decoded key with xterm modifier bits applied.
int Modify(int key, int mods) {
  if (mods == 0) return key;
  if (int n = FunctionNumber(key)) {
    if (mods & (kCtrl | kAlt)) return CtrlFunctionKey(n);
    return ShiftFunctionKey(n);
  }
  if (key == K_TAB && (mods & kShift)) return K_SH_TAB;
  Variants v = NavVariants(key);
  return (mods & (kCtrl | kAlt)) ? v.ctrl : v.plain;
}

// The key for Esc typed before `key` (Meta): Alt+letter, Alt+digit, or the
// Ctrl form of a cursor or function key.
int Meta(int key) {
  if (key < 128 && std::isalpha(key)) return AltKey(static_cast<char>(key));
  if (key >= '0' && key <= '9') return AltDigit(static_cast<char>(key));
  if (key == K_TAB) return K_SH_TAB;
  if (key == K_ENTER) return K_ALT_ENTER;
  if (key == K_BS) return K_ALT_BS;
  return Modify(key, kAlt);
}

// The key of a control byte or ASCII character.
std::optional<int> ControlKey(unsigned char c) {
  if (c == 0x7F || c == 0x08) return K_BS;
  if (c == 0 || (c >= 0x1C && c <= 0x1F)) return std::nullopt;
  return c;
}

// The number parameters of a CSI sequence ("1;5" -> {1, 5}); empty fields 0.
std::vector<int> Params(std::string_view p) {
  std::vector<int> out;
  size_t start = 0;
  for (;;) {
    size_t semi = p.find(';', start);
    std::string_view f = p.substr(start, semi - start);
    int v = 0;
    std::from_chars(f.data(), f.data() + f.size(), v);
    out.push_back(v);
    if (semi == std::string_view::npos) return out;
    start = semi + 1;
  }
}

int ModsOf(const std::vector<int>& params, size_t i) {
  return params.size() > i && params[i] > 1 ? params[i] - 1 : 0;
}

// The key of "ESC [ n ~" (vt220, xterm, rxvt, Linux console).
int TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return K_HOME;
    case 2:
      return K_INS;
    case 3:
      return K_DEL;
    case 4:
    case 8:
      return K_END;
    case 5:
      return K_PGUP;
    case 6:
      return K_PGDN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11);
    case 23:
    case 24:
      return FunctionKey(n - 12);
    // Linux console: Shift+F1 .. Shift+F8 arrive as F13 .. F20.
    case 25:
    case 26:
      return ShiftFunctionKey(n - 24);
    case 28:
    case 29:
      return ShiftFunctionKey(n - 25);
    case 31:
    case 32:
    case 33:
    case 34:
      return ShiftFunctionKey(n - 26);
    default:
      return 0;
  }
}

// The key of a final letter (cursor keys, F1-F4) of CSI or SS3.
int LetterKey(char final) {
  switch (final) {
    case 'A':
      return K_UP;
    case 'B':
      return K_DOWN;
    case 'C':
      return K_RIGHT;
    case 'D':
      return K_LEFT;
    case 'H':
      return K_HOME;
    case 'F':
      return K_END;
    case 'P':
      return K_F1;
    case 'Q':
      return K_F2;
    case 'R':
      return K_F3;
    case 'S':
      return K_F4;
    case 'M':
      return K_ENTER;  // keypad Enter in application mode
    default:
      return 0;
  }
}

// The key of a character code with modifiers (CSI u, modifyOtherKeys).
int CharWithMods(int code, int mods) {
  if (code < 128 && (mods & kAlt)) return Meta(code);
  if (code < 128 && (mods & kCtrl) && std::isalpha(code)) return CtrlKey(static_cast<char>(code));
  if (code == K_TAB && (mods & kShift)) return K_SH_TAB;
  if (code == 0x7F) return K_BS;
  if (code >= 128) {
    std::optional<unsigned char> c = cp437::FromUnicode(static_cast<char32_t>(code));
    return c ? *c : 0;
  }
  return code;
}

std::optional<InputEvent> MouseStep(int button, int col, int row, bool release) {
  if (button & 64) return std::nullopt;                    // wheel
  if (!release && (button & 3) != 0) return std::nullopt;  // not the left button
  MouseAction a = release         ? MouseAction::release
                  : (button & 32) ? MouseAction::move
                                  : MouseAction::press;
  return InputEvent::Mouse({a, row, col});
}

// "ESC [ < b ; x ; y M" (press, motion) or "... m" (release).
Step SgrMouse(std::string_view s) {
  size_t end = s.find_first_of("Mm", 3);
  if (end == std::string_view::npos) return s.size() > kMaxSequence ? Skip(s.size()) : NeedMore();
  std::vector<int> p = Params(s.substr(3, end - 3));
  if (p.size() != 3) return Skip(end + 1);
  return {end + 1, MouseStep(p[0], p[1] - 1, p[2] - 1, s[end] == 'm'), std::nullopt};
}

// "ESC [ M b x y" with the values offset by 32.
Step X10Mouse(std::string_view s) {
  if (s.size() < 6) return NeedMore();
  int b = static_cast<unsigned char>(s[3]) - 32;
  int x = static_cast<unsigned char>(s[4]) - 33;
  int y = static_cast<unsigned char>(s[5]) - 33;
  bool release = (b & 3) == 3 && !(b & 64);
  return {6, MouseStep(release ? 0 : b, x, y, release), std::nullopt};
}

Step CsiFinal(std::string_view params, char final, size_t length) {
  std::vector<int> p = Params(params);
  switch (final) {
    case '~':
      if (p[0] == 27 && p.size() == 3) return KeyStep(length, CharWithMods(p[2], ModsOf(p, 1)));
      if (int k = TildeKey(p[0])) return KeyStep(length, Modify(k, ModsOf(p, 1)));
      return Skip(length);
    case '^':
    case '@':  // rxvt: Ctrl (and Ctrl+Shift)
      if (int k = TildeKey(p[0])) return KeyStep(length, Modify(k, kCtrl));
      return Skip(length);
    case '$':  // rxvt: Shift
      if (int k = TildeKey(p[0])) return KeyStep(length, Modify(k, kShift));
      return Skip(length);
    case 'Z':
      return KeyStep(length, K_SH_TAB);
    case 'u':
      return KeyStep(length, CharWithMods(p[0], ModsOf(p, 1)));
    default:
      if (int k = LetterKey(final); k && final != 'M')
        return KeyStep(length, Modify(k, ModsOf(p, p.size() > 1 ? 1 : 0)));
      return Skip(length);
  }
}

Step Csi(std::string_view s) {
  if (s.size() < 3) return NeedMore();
  if (s[2] == '<') return SgrMouse(s);
  if (s[2] == 'M') return X10Mouse(s);
  if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A .. E
    if (s.size() < 4) return NeedMore();
    if (s[3] >= 'A' && s[3] <= 'E') return KeyStep(4, FunctionKey(s[3] - 'A' + 1));
    return Skip(4);
  }
  size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  if (i >= s.size()) return s.size() > kMaxSequence ? Skip(s.size()) : NeedMore();
  char final = s[i];
  if (final == '$' || (final >= 0x40 && final <= 0x7E))
    return CsiFinal(s.substr(2, i - 2), final, i + 1);
  return Skip(i + 1);
}

// "ESC O x": application cursor keys, F1-F4, keypad Enter.
Step Ss3(std::string_view s) {
  if (s.size() < 3) return NeedMore();
  if (int k = LetterKey(s[2])) return KeyStep(3, k);
  return Skip(3);
}

Step DecodeOne(std::string_view s, bool paused);

// Esc typed before `key` (`length` bytes in all). A key without an Esc form
// gives the Esc alone; the key follows as the next event.
Step MetaStep(std::string_view s, size_t length, int key) {
  int meta = Meta(key);
  if (meta == key) return KeyStep(1, K_ESC);
  return KeyStep(length, meta);
}

// ESC followed by more: a sequence, or Esc typed before a key.
Step Escape(std::string_view s, bool paused) {
  if (s.size() == 1) return paused ? KeyStep(1, K_ESC) : NeedMore();
  Step seq;
  if (s[1] == '[') seq = Csi(s);
  if (s[1] == 'O') seq = Ss3(s);
  if (s[1] == '[' || s[1] == 'O') {
    if (seq.length > 0 || !paused) return seq;
    if (s.size() == 2) return MetaStep(s, 2, s[1]);
    return KeyStep(1, K_ESC);  // an unfinished sequence: the Esc alone
  }
  Step inner = DecodeOne(s.substr(1), paused);
  if (inner.length == 0) return NeedMore();
  if (!inner.event || inner.event->kind != InputEvent::Kind::key) return KeyStep(1, K_ESC);
  bool control_byte = inner.length == 1 && static_cast<unsigned char>(s[1]) < 0x20;
  int key = inner.event->key;
  if (control_byte && key != K_TAB && key != K_ENTER && key != K_BS) return KeyStep(1, K_ESC);
  return MetaStep(s, 1 + inner.length, key);
}

// A UTF-8 character as its cp437 key; one without a cp437 form is typed as
// its substitute ("€" as "EUR"), so no typed character is lost unseen.
Step Utf8(std::string_view s, bool paused) {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (n == 0 || lead >= 0xF8) return Skip(1);
  if (s.size() < n) return paused ? Skip(s.size()) : NeedMore();
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return Skip(k);
  }
  std::string cp = cp437::FromUtf8(s.substr(0, n));
  if (cp.size() == 1) return KeyStep(n, static_cast<unsigned char>(cp[0]));
  return {n, std::nullopt, std::move(cp)};
}

Step DecodeOne(std::string_view s, bool paused) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == kEsc) return Escape(s, paused);
  if (c >= 0x80) return Utf8(s, paused);
  std::optional<int> key = ControlKey(c);
  return key ? KeyStep(1, *key) : Skip(1);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) { buffer_.append(bytes); }

std::optional<InputEvent> KeyDecoder::Take(bool paused) {
  while (!buffer_.empty()) {
    Step step = DecodeOne(buffer_, paused);
    if (step.length == 0) return std::nullopt;
    if (step.replacement) {
      buffer_.replace(0, step.length, *step.replacement);
      continue;
    }
    buffer_.erase(0, step.length);
    if (step.event) return step.event;
  }
  return std::nullopt;
}

std::optional<InputEvent> KeyDecoder::Next() { return Take(false); }

std::optional<InputEvent> KeyDecoder::NextAfterPause() { return Take(true); }

std::vector<InputEvent> DecodeAll(std::string_view bytes) {
  KeyDecoder d;
  d.Feed(bytes);
  std::vector<InputEvent> out;
  while (std::optional<InputEvent> e = d.NextAfterPause()) out.push_back(*e);
  return out;
}

}  // namespace vx::screen
