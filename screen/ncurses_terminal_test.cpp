/*
 * Runs NcursesTerminal against a pseudo-terminal, so what it writes and how it decodes input can
 * be checked byte by byte without a real screen. Each test builds a Pty, hands its slave side to
 * the terminal, and plays the emulator on the master side by sending keys and reading output. The
 * Pty is declared first, so it is destroyed last and its descriptors outlive the terminal that
 * uses them. Where no pseudo-terminal can be opened, the tests skip themselves.
 */
#include "screen/ncurses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "base/cp437.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace vx::screen {
namespace {

// A pseudo-terminal: the program side (slave) and the side a terminal
// emulator would hold (master).
class Pty {
 public:
  // A failed step leaves slave_ at -1, so ok() turns false and the test can skip.
  Pty(int rows, int cols) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    SetSize(rows, cols);
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int slave() const { return slave_; }
  void SetSize(int rows, int cols) {
    winsize ws = {static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    ioctl(slave_, TIOCSWINSZ, &ws);
  }
  // Types bytes as the terminal emulator would send them.
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the program sent until `wanted` shows up (or the output stays
  // quiet for a while); returns everything read.
  std::string ReadUntil(std::string_view wanted) {
    // Only silent polls count towards the limit, so 20 of them at 100 ms give up after about two
    // seconds without output. Text from earlier calls is searched too, so a match already in
    // output_ returns at once.
    for (int quiet = 0; quiet < 20 && output_.find(wanted) == std::string::npos;) {
      pollfd p = {master_, POLLIN, 0};
      char buf[4096];
      ssize_t n = poll(&p, 1, 100) > 0 ? read(master_, buf, sizeof buf) : 0;
      if (n > 0)
        output_.append(buf, static_cast<size_t>(n));
      else
        ++quiet;
    }
    return output_;
  }
  void ClearOutput() { output_.clear(); }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string output_;
};

TEST(NcursesTerminal, DrawsCp437AsUtf8AndSwitchesMouseOn) {
  Pty pty(30, 100);
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
  NcursesTerminal t(pty.slave(), pty.slave(), "xterm-256color");
  Screen s(t);
  s.grid().Write(0, 2, Dos("Überschuß"), 0x70);
  s.grid().Box({2, 0, 23, 79}, BoxStyle::double_line, 0x1F);
  s.Flush();
  std::string out = pty.ReadUntil("╝");
  EXPECT_NE(out.find("\x1b[?1006h"), std::string::npos);
  EXPECT_NE(out.find("Überschuß"), std::string::npos);
  EXPECT_NE(out.find("╔"), std::string::npos);
  EXPECT_NE(out.find("╝"), std::string::npos);
  t.Shutdown();
  EXPECT_NE(pty.ReadUntil("\x1b[?1006l").find("\x1b[?1006l"), std::string::npos);
}

TEST(NcursesTerminal, KeysAndClicksOfACentredScreen) {
  Pty pty(30, 100);  // the 25 x 80 screen starts at row 2, column 10
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
  NcursesTerminal t(pty.slave(), pty.slave(), "xterm-256color");
  // Both keys arrive in one write, so the first Read must leave the bytes of the second for the
  // next call. The two UTF-8 bytes come back as the single cp437 code 0x84.
  pty.Send("\x1b[5;5~\xc3\xa4");
  EXPECT_EQ(t.Read(std::nullopt), InputEvent::Key(K_CTRL_PGUP));
  EXPECT_EQ(t.Read(std::nullopt), InputEvent::Key(0x84));
  // SGR reports count from 1 and name the column first: 21;8 is column 20, row 7, and taking off
  // the margins 10 and 2 gives column 10, row 5.
  pty.Send("\x1b[<0;21;8M");  // terminal row 7, column 20
  EXPECT_EQ(t.Read(std::nullopt), InputEvent::Mouse({MouseAction::press, 5, 10}));
  // A press beside the screen is dropped; a release there still counts.
  pty.Send("\x1b[<0;1;1M\x1b[<0;1;1m");
  EXPECT_EQ(t.Read(std::nullopt), InputEvent::Mouse({MouseAction::release, 0, 0}));
  // Escape also begins the longer sequences, so it can count as a key only once no further bytes
  // follow.
  pty.Send("\x1b");
  EXPECT_EQ(t.Read(std::nullopt), InputEvent::Key(K_ESC));
}

TEST(NcursesTerminal, TooSmallShowsNoticeUntilEnlarged) {
  Pty pty(20, 70);
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminals here";
  NcursesTerminal t(pty.slave(), pty.slave(), "xterm-256color");
  Screen s(t);
  s.grid().Write(12, 30, "Hauptmenue", 0x1F);
  s.Flush();
  std::string out = pty.ReadUntil("zu klein");
  EXPECT_NE(out.find("zu klein"), std::string::npos);
  EXPECT_EQ(out.find("Hauptmenue"), std::string::npos);
  pty.Send("x");  // keys typed blind are dropped
  // The timeout is needed here: with the key dropped, an unlimited wait would not return.
  EXPECT_EQ(t.Read(300), std::nullopt);
  pty.SetSize(25, 80);
  pty.ClearOutput();
  // The slave was opened with O_NOCTTY, so the size change is not signalled to this process by
  // itself. No Flush follows, so the text must come from the grid the terminal kept.
  raise(SIGWINCH);
  EXPECT_EQ(t.Read(std::nullopt), InputEvent::Resize());
  EXPECT_NE(pty.ReadUntil("Hauptmenue").find("Hauptmenue"), std::string::npos);
  pty.Send("y");
  EXPECT_EQ(t.Read(std::nullopt), InputEvent::Key('y'));
}

}  // namespace
}  // namespace vx::screen
