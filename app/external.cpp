/*
 * Runs another program with fork and execv while this one waits, and gives the user a shell that
 * way. Shell saves the screen, lets RunProgram work inside a SuspendScope and restores the screen
 * before it reports a failure. The child signals a failed start with exit status 127, which the
 * parent examines after waiting.
 */
#include "app/external.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/cp437.h"
#include "base/error.h"
#include "screen/message.h"

namespace vx::app {
namespace {

// While a child runs in the foreground, Ctrl+C and Ctrl+\ are meant for it,
// not for this program.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    ::sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &int_);
    ::sigaction(SIGQUIT, &ign, &quit_);
  }
  ~IgnoreInterrupts() {
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
  }

 private:
  // The previous settings, put back by the destructor even when the wait loop returns early with
  // an error.
  struct sigaction int_ {};
  struct sigaction quit_ {};
};

}  // namespace

std::filesystem::path UserShell() {
  const char* env = std::getenv("SHELL");
  // A directory such as /bin also passes the X_OK test, hence the check for a regular file. A bare
  // "bash" is refused because execv does not search PATH.
  if (env && env[0] == '/' && ::access(env, X_OK) == 0 && std::filesystem::is_regular_file(env))
    return env;
  return "/bin/sh";
}

Result<int> RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& dir) {
  std::string where = dir.string();
  std::vector<std::string> argv_s = {program.string()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into argv_s, which must not change from here on. Everything is built before
  // the fork, so the child only makes system calls.
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return Status::Io(program.string() + ": " + SystemErrorText(errno));
  if (pid == 0) {
    // The signal mask and ignored signals survive execv, so both are reset before the program
    // starts.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);  // the terminal blocks SIGWINCH for itself
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    // _exit leaves the stdio buffers and exit handlers copied from the parent alone.
    if (::chdir(where.c_str()) != 0) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  {
    IgnoreInterrupts quiet;
    while (::waitpid(pid, &status, 0) < 0) {
      // A signal that interrupts the wait is no failure; the child is still running.
      if (errno != EINTR) return Status::Io(program.string() + ": " + SystemErrorText(errno));
    }
  }
  if (WIFEXITED(status)) {
    // A program may itself return 127, so that value counts as a failed start only if the file
    // cannot be executed.
    if (WEXITSTATUS(status) == 127 && ::access(argv[0], X_OK) != 0)
      return Status::Io(program.string() + ": nicht ausführbar");
    return WEXITSTATUS(status);
  }
  // A child ended by signal 9 gives 137.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void Shell(screen::Screen& s, const std::filesystem::path& dir) {
  screen::SavedRegion all = s.grid().Save({0, 0, 24, 79});
  screen::ColorSpec colour = s.color();
  screen::CursorShape cursor = s.cursor_shape();
  s.SetColor("W/N");
  s.Clear({0, 0, 24, 79});
  s.Say(1, 0, Dos("Mit EXIT gelangen Sie wieder zurück zu VX-KBR !"));
  s.SetCursorPos(2, 0);
  s.SetCursorShape(screen::CursorShape::normal);
  Result<int> r = [&] {
    screen::SuspendScope handed_over(s);
    // The terminal is cleared when it is handed over; the hint stands in
    // its second row, the shell starts below it.
    if (::isatty(STDOUT_FILENO)) {
      // This goes straight to the terminal and not through the screen grid, hence no Dos. Without
      // the flush the hint could appear only after the shell has ended.
      std::fputs("\nMit EXIT gelangen Sie wieder zurück zu VX-KBR !\n", stdout);
      std::fflush(stdout);
    }
    return RunProgram(UserShell(), {}, dir);
  }();
  s.SetCursorShape(cursor);
  s.grid().Restore(all);
  s.SetColor(colour);
  // Reported after the restore, which would otherwise overwrite the message.
  if (!r.ok()) {
    screen::SavedRegion row =
        screen::Nachricht(s, 1, Dos("Die Shell konnte nicht gestartet werden - beliebige Taste"));
    s.Brumm();
    screen::Warte(s);
    screen::Nachricht(s, row);
  }
}

}  // namespace vx::app
