#include "screen/ncurses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "base/cp437.h"
#include "base/error.h"

namespace vx::screen {
namespace {

// Set by the SIGWINCH handler; the read loop picks it up.
volatile sig_atomic_t g_resized = 0;

void OnResize(int) { g_resized = 1; }

// DOS colour number -> curses colour number.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How long the rest of an escape sequence may take to arrive before a lone
// Esc counts as the Esc key.
constexpr int kEscapeWaitMs = 30;

// The mouse modes: button press/release reports in the SGR encoding.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

void WriteRaw(int fd, const char* s) {
  size_t n = std::char_traits<char>::length(s);
  while (n > 0) {
    ssize_t w = ::write(fd, s, n);
    if (w <= 0 && errno != EINTR) return;
    if (w > 0) {
      s += w;
      n -= static_cast<size_t>(w);
    }
  }
}

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void BlockResizeSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGWINCH);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  struct sigaction sa = {};
  sa.sa_handler = OnResize;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
}

// The terminal shows UTF-8; without a UTF-8 locale ncursesw could not write
// the box characters and umlauts.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  std::string codeset = nl_langinfo(CODESET);
  if (codeset != "UTF-8" && codeset != "utf8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

// What a crash handler needs to give the terminal back: the settings found
// at start and the terminal's strings for leaving the full-screen mode.
struct CrashRestore {
  int in_fd = -1;
  int out_fd = -1;
  termios saved = {};
  char sequence[256] = {};
  size_t length = 0;
};
CrashRestore g_crash;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL,  SIGABRT};

// Runs on a fatal signal: only async-signal-safe calls, then the signal's
// normal effect.
void OnFatalSignal(int sig) {
  if (g_crash.length > 0 && ::write(g_crash.out_fd, g_crash.sequence, g_crash.length) < 0) {
  }
  if (g_crash.in_fd >= 0) tcsetattr(g_crash.in_fd, TCSANOW, &g_crash.saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

void AppendCapability(const char* name) {
  const char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  size_t n = std::char_traits<char>::length(cap);
  if (g_crash.length + n >= sizeof g_crash.sequence) return;
  std::memcpy(g_crash.sequence + g_crash.length, cap, n);
  g_crash.length += n;
}

// Prepares the crash handler; REQUIRES: curses is started.
void InstallCrashRestore(int in_fd, int out_fd, const termios& saved) {
  g_crash.in_fd = in_fd;
  g_crash.out_fd = out_fd;
  g_crash.saved = saved;
  g_crash.length = 0;
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  size_t n = std::char_traits<char>::length(kMouseOff);
  std::memcpy(g_crash.sequence + g_crash.length, kMouseOff, n);
  g_crash.length += n;
  for (int sig : kFatalSignals) signal(sig, OnFatalSignal);
}

void RemoveCrashRestore() {
  for (int sig : kFatalSignals) signal(sig, SIG_DFL);
  g_crash = CrashRestore();
}

std::string SmallNotice() {
  return Dos("Das Fenster ist zu klein: VX-KBR braucht mindestens 80 x 25 Zeichen.");
}

}  // namespace

NcursesTerminal::NcursesTerminal() : NcursesTerminal(STDIN_FILENO, STDOUT_FILENO, nullptr) {}

NcursesTerminal::NcursesTerminal(int in_fd, int out_fd, const char* terminal_type)
    : in_fd_(in_fd), out_fd_(out_fd) {
  if (!isatty(in_fd) || !isatty(out_fd))
    throw FatalError(ErrorKind::io, Dos("Kein Terminal an der Ein- oder Ausgabe"));
  UseUtf8Locale();
  BlockResizeSignal();
  termios saved = {};
  bool have_settings = tcgetattr(in_fd, &saved) == 0;
  StartCurses(terminal_type);
  if (have_settings) InstallCrashRestore(in_fd, out_fd, saved);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // always finish a refresh, also while keys are waiting
  SetUpColours();
  MouseReporting(true);
  Layout();
  RedrawAll();
}

void NcursesTerminal::StartCurses(const char* terminal_type) {
  out_file_ = fdopen(dup(out_fd_), "w");
  in_file_ = fdopen(dup(in_fd_), "r");
  if (out_file_ && in_file_) screen_ = newterm(terminal_type, out_file_, in_file_);
  if (screen_ == nullptr) {
    CloseFiles();
    const char* type = terminal_type ? terminal_type : getenv("TERM");
    throw FatalError(ErrorKind::io, Dos("Das Terminal kann nicht benutzt werden"),
                     type ? type : "");
  }
  set_term(screen_);
  active_ = true;
}

void NcursesTerminal::CloseFiles() {
  if (out_file_) fclose(out_file_);
  if (in_file_) fclose(in_file_);
  out_file_ = in_file_ = nullptr;
}

NcursesTerminal::~NcursesTerminal() { Shutdown(); }

void NcursesTerminal::Shutdown() {
  if (!active_) return;
  if (!suspended_) {
    MouseReporting(false);
    curs_set(1);
    endwin();
    ClearRealScreen();
  }
  RemoveCrashRestore();
  delscreen(screen_);
  screen_ = nullptr;
  CloseFiles();
  active_ = false;
}

// Without colours: reverse for a coloured background, bold for bright, and
// invisible where foreground and background agree (password entry).
NcursesTerminal::Look NcursesTerminal::MonoLook(int a) {
  int fg = a & 15, bg = (a >> 4) & 7;
  unsigned int attrs = A_NORMAL;
  if (bg != 0) attrs |= A_REVERSE;
  if (fg & 8) attrs |= A_BOLD;
  if ((fg & 7) == bg) attrs |= A_INVIS;
  return {attrs, 0};
}

// 16 colours: one pair per foreground and background; the blink bit becomes
// a bright background when the terminal has pairs enough, else blinking.
NcursesTerminal::Look NcursesTerminal::BrightLook(int a, bool bright_backgrounds) {
  int fg = a & 15, bg = (a >> 4) & 7;
  bool blink = (a & 0x80) != 0;
  int bg_index = bg + (bright_backgrounds && blink ? 8 : 0);
  short pair = static_cast<short>(1 + fg + 16 * bg_index);
  init_pair(pair, static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
            static_cast<short>(kCursesColour[bg] + (bg_index & 8)));
  return {blink && !bright_backgrounds ? A_BLINK : A_NORMAL, pair};
}

// 8 colours in 64 pairs: bright is bold. Pair 0 is fixed to white on black,
// so black on black takes white on black's number.
NcursesTerminal::Look NcursesTerminal::BasicLook(int a) {
  int fg = a & 15, bg = (a >> 4) & 7;
  int index = (fg & 7) + 8 * bg;
  if (index == 7)
    index = 0;
  else if (index == 0)
    index = 7;
  short pair = static_cast<short>(index);
  if (pair != 0) init_pair(pair, kCursesColour[fg & 7], kCursesColour[bg]);
  unsigned int attrs = A_NORMAL;
  if (fg & 8) attrs |= A_BOLD;
  if (a & 0x80) attrs |= A_BLINK;
  return {attrs, pair};
}

void NcursesTerminal::SetUpColours() {
  bool colour = has_colors() && start_color() == OK && COLOR_PAIRS >= 64;
  if (colour) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  bool bright_colours = colour && COLORS >= 16 && COLOR_PAIRS > 128;
  bool bright_backgrounds = bright_colours && COLOR_PAIRS > 256;
  for (int a = 0; a < 256; ++a) {
    if (!colour)
      looks_[a] = MonoLook(a);
    else if (bright_colours)
      looks_[a] = BrightLook(a, bright_backgrounds);
    else
      looks_[a] = BasicLook(a);
  }
}

void NcursesTerminal::Layout() {
  too_small_ = LINES < kRows || COLS < kCols;
  top_ = too_small_ ? 0 : (LINES - kRows) / 2;
  left_ = too_small_ ? 0 : (COLS - kCols) / 2;
}

void NcursesTerminal::RedrawAll() {
  attrset(A_NORMAL);
  bkgdset(' ');
  erase();
  if (too_small_) {
    std::string notice = cp437::ToUtf8(SmallNotice());
    mvaddnstr(LINES / 2, 0, notice.c_str(), COLS);
    refresh();
    return;
  }
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) PutCell(row, col);
  ShowCursor();
}

void NcursesTerminal::PutCell(int row, int col) {
  const Cell& c = last_.at(row, col);
  wchar_t text[2] = {static_cast<wchar_t>(c.ch == 0 ? U' ' : cp437::ToUnicode(c.ch)), 0};
  const Look& look = looks_[c.attr];
  cchar_t cc;
  setcchar(&cc, text, look.attrs, look.pair, nullptr);
  mvadd_wch(top_ + row, left_ + col, &cc);
}

void NcursesTerminal::ShowCursor() {
  if (too_small_) return;
  int visibility = cursor_shape_ == CursorShape::off     ? 0
                   : cursor_shape_ == CursorShape::block ? 2
                                                         : 1;
  if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
  if (CellGrid::OnScreen(cursor_row_, cursor_col_)) move(top_ + cursor_row_, left_ + cursor_col_);
  refresh();
}

void NcursesTerminal::Draw(const CellGrid& grid, const std::vector<int>& changed) {
  last_ = grid;
  if (!active_ || suspended_ || too_small_) return;
  for (int pos : changed) PutCell(pos / kCols, pos % kCols);
}

void NcursesTerminal::SetCursor(int row, int col, CursorShape shape) {
  cursor_row_ = row;
  cursor_col_ = col;
  cursor_shape_ = shape;
  if (active_ && !suspended_) ShowCursor();
}

void NcursesTerminal::MouseReporting(bool on) {
  if (on == mouse_on_) return;
  mousemask(on ? (BUTTON1_PRESSED | BUTTON1_RELEASED) : 0, nullptr);
  refresh();
  WriteRaw(out_fd_, on ? kMouseOn : kMouseOff);
  mouse_on_ = on;
}

bool NcursesTerminal::EnableMouse() {
  MouseReporting(true);
  return true;
}

void NcursesTerminal::Tone(int, int) { beep(); }

void NcursesTerminal::Suspend() {
  if (!active_ || suspended_) return;
  MouseReporting(false);
  def_prog_mode();
  endwin();
  ClearRealScreen();
  suspended_ = true;
}

// After endwin the terminal shows what stood there before, or the
// program's last screen: the program leaves it empty, cursor at the top.
void NcursesTerminal::ClearRealScreen() {
  char* clear = tigetstr(const_cast<char*>("clear"));
  if (clear == nullptr || clear == reinterpret_cast<char*>(-1)) return;
  putp(clear);
  fflush(out_file_);
}

void NcursesTerminal::Resume() {
  if (!active_ || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  clearok(curscr, TRUE);
  MouseReporting(true);
  struct winsize ws;
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0) resizeterm(ws.ws_row, ws.ws_col);
  Layout();
  RedrawAll();
}

// Waits up to wait_ms (-1: as long as it takes) for bytes and feeds them to
// the decoder. False when nothing came (time out, or a resize to handle).
bool NcursesTerminal::FillDecoder(int wait_ms) {
  struct pollfd p = {in_fd_, POLLIN, 0};
  sigset_t unblocked;
  sigprocmask(SIG_SETMASK, nullptr, &unblocked);
  sigdelset(&unblocked, SIGWINCH);
  struct timespec ts = {wait_ms / 1000, (wait_ms % 1000) * 1000000L};
  int n = ppoll(&p, 1, wait_ms < 0 ? nullptr : &ts, &unblocked);
  if (n <= 0) return false;
  char buf[256];
  ssize_t got = ::read(in_fd_, buf, sizeof buf);
  if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
    throw FatalError(ErrorKind::io, Dos("Die Verbindung zum Terminal ist beendet"));
  if (got > 0) decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)));
  return got > 0;
}

std::optional<InputEvent> NcursesTerminal::Translate(const InputEvent& e) const {
  if (too_small_ && e.kind != InputEvent::Kind::mouse) return std::nullopt;
  if (e.kind != InputEvent::Kind::mouse) return e;
  MouseEvent m = e.mouse;
  m.row -= top_;
  m.col -= left_;
  bool inside = CellGrid::OnScreen(m.row, m.col) && !too_small_;
  if (!inside && m.action != MouseAction::release) return std::nullopt;
  // A release always counts, so the button is never taken as held for ever.
  m.row = std::clamp(m.row, 0, kRows - 1);
  m.col = std::clamp(m.col, 0, kCols - 1);
  return InputEvent::Mouse(m);
}

std::optional<InputEvent> NcursesTerminal::Read(std::optional<int> timeout_ms) {
  long long deadline = timeout_ms ? NowMs() + *timeout_ms : 0;
  for (;;) {
    while (std::optional<InputEvent> e = decoder_.Next())
      if (std::optional<InputEvent> t = Translate(*e)) return t;
    if (g_resized) {
      g_resized = 0;
      struct winsize ws;
      if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0) resizeterm(ws.ws_row, ws.ws_col);
      Layout();
      RedrawAll();
      return InputEvent::Resize();
    }
    long long left = timeout_ms ? deadline - NowMs() : -1;
    if (timeout_ms && left < 0) left = 0;
    int wait = static_cast<int>(left);
    if (decoder_.partial()) wait = kEscapeWaitMs;  // the rest of a sequence comes at once
    if (FillDecoder(wait)) continue;
    if (g_resized) continue;
    if (decoder_.partial()) {
      while (std::optional<InputEvent> e = decoder_.NextAfterPause())
        if (std::optional<InputEvent> t = Translate(*e)) return t;
    }
    if (timeout_ms && NowMs() >= deadline) return std::nullopt;
  }
}

}  // namespace vx::screen
