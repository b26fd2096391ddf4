// Screen benchmarks: what a selection-bar move costs.
//
// 1. Bytes: the ncursesw terminal runs on a pseudo-terminal (25 x 80,
//    xterm-256color) in a child process; the parent counts the bytes it sends
//    for a bar move (two rows recoloured), beside the whole picture drawn
//    afresh and the floor, a flush with nothing changed (0 bytes).
// 2. Time: a bar move drawn into the grid and flushed to the headless
//    terminal, beside the floor of copying one grid.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "screen/headless_terminal.h"
#include "screen/native.h"
#include "screen/ncurses_terminal.h"
#include "screen/screen.h"

namespace {

using namespace vx::screen;

constexpr int kMoves = 200;
constexpr int kBarTop = 4;
constexpr int kBarRows = 18;

// A list screen: frame, header, 18 lines of text.
void DrawList(Screen& s) {
  s.SetColor("W/B+");
  s.Clear({0, 0, 24, 79});
  s.Frame({2, 0, 23, 79}, BoxStyle::single);
  AttrRect(s.grid(), 0, 0, 1, 79, "N/W");
  SayOa(s.grid(), 0, 2, "VX-KBR 1.36");
  for (int i = 0; i < kBarRows; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%04d  Konto %-30s %12.2f", 1000 + i, "Beispiel", i * 17.5);
    s.Say(kBarTop + i, 2, vx::Dos(line));
  }
}

// Moves the bar from row `from` to row `to` as a list does: the old row gets
// its colour back, the new one the bar colour.
void MoveBar(Screen& s, int from, int to) {
  AttrRect(s.grid(), kBarTop + from, 1, kBarTop + from, 78, "W/B+");
  AttrRect(s.grid(), kBarTop + to, 1, kBarTop + to, 78, "W/R+");
}

// Child: runs the terminal; after each phase it reports on `done` and waits
// for the parent to have read everything (`go`).
void EndPhase(int done, int go) {
  char c = 'x';
  if (write(done, &c, 1) != 1 || read(go, &c, 1) != 1) _exit(1);
}

[[noreturn]] void Child(int done, int go) {
  NcursesTerminal t;
  Screen s(t);
  DrawList(s);
  s.Flush();
  EndPhase(done, go);
  for (int i = 0; i < kMoves; ++i) {
    MoveBar(s, i % kBarRows, (i + 1) % kBarRows);
    s.Flush();
  }
  EndPhase(done, go);
  for (int i = 0; i < kMoves; ++i) s.Flush();
  EndPhase(done, go);
  t.Shutdown();
  _exit(0);
}

// Reads what the terminal has sent so far.
size_t Drain(int master) {
  size_t total = 0;
  char buf[65536];
  for (;;) {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) return total;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return total;
    total += static_cast<size_t>(n);
  }
}

// The bytes of one phase of the child.
size_t WaitPhase(int done, int go, int master) {
  size_t bytes = 0;
  for (;;) {
    bytes += Drain(master);
    pollfd p = {done, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      char c;
      if (read(done, &c, 1) != 1) return bytes;
      bytes += Drain(master);
      if (write(go, &c, 1) != 1) return bytes;
      return bytes;
    }
  }
}

int OpenPty(std::string& slave_name) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  slave_name = ptsname(master);
  return master;
}

void StartChild(const std::string& slave_name, int done_write, int go_read) {
  setsid();
  int slave = open(slave_name.c_str(), O_RDWR);
  winsize ws = {25, 80, 0, 0};
  ioctl(slave, TIOCSWINSZ, &ws);
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  setenv("TERM", "xterm-256color", 1);
  Child(done_write, go_read);
}

bool BytesBenchmark() {
  std::string slave_name;
  int master = OpenPty(slave_name);
  int done[2], go[2];
  if (master < 0 || pipe(done) != 0 || pipe(go) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) StartChild(slave_name, done[1], go[0]);
  close(done[1]);
  close(go[0]);
  size_t first = WaitPhase(done[0], go[1], master);
  size_t moves = WaitPhase(done[0], go[1], master);
  size_t idle = WaitPhase(done[0], go[1], master);
  int status = 0;
  Drain(master);
  waitpid(pid, &status, 0);

  std::printf(
      "ncursesw bytes: bar move %.1f per move for %d changed cells (whole picture drawn "
      "afresh: %zu), flush with nothing changed %.1f\n",
      static_cast<double>(moves) / kMoves, 2 * 78, first, static_cast<double>(idle) / kMoves);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeBenchmark() {
  using Clock = std::chrono::steady_clock;
  constexpr int kRuns = 100000;
  HeadlessTerminal h;
  Screen s(h);
  DrawList(s);
  s.Flush();
  auto start = Clock::now();
  for (int i = 0; i < kRuns; ++i) {
    MoveBar(s, i % kBarRows, (i + 1) % kBarRows);
    s.Flush();
  }
  double move_ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kRuns;
  CellGrid a, b;
  a.Write(0, 0, "x", 1);
  start = Clock::now();
  volatile bool same = false;
  for (int i = 0; i < kRuns; ++i) {
    a.SetChar(0, 0, static_cast<unsigned char>(i));
    b = a;
    same = same || b == a;
  }
  double copy_ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kRuns;
  std::printf(
      "bar move drawn and flushed (headless): %.0f ns (floor: one grid copy and "
      "compare %.0f ns)\n",
      move_ns, copy_ns);
}

}  // namespace

int main() {
  TimeBenchmark();
  if (!BytesBenchmark()) {
    std::fprintf(stderr, "the ncursesw benchmark could not run on a pseudo-terminal\n");
    return 1;
  }
  return 0;
}
