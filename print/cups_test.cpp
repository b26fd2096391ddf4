// Printing through a private CUPS scheduler: cupsd is started in a
// temporary directory with one queue whose backend appends the job to a
// file, so a printed report can be compared byte for byte.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "print/destinations.h"
#include "print/report.h"
#include "print/spool.h"
#include "print/test_support.h"
#include "tests/support/temp_dir.h"

// POSIX leaves this declaration to the program. Passing it on lets the started tools see the
// CUPS_SERVER set in SetUp.
extern char** environ;

namespace vx::print {
namespace {

namespace fs = std::filesystem;

// Runs a program without a shell; returns its exit code (-1 when it did
// not start).
int Spawn(const std::vector<std::string>& argv, pid_t* background = nullptr) {
  // These pointers refer to the strings in argv, which outlive the call. posix_spawn wants
  // non-const pointers and a null at the end of the list.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // No search through PATH takes place, so the first argument has to be a full path.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  // Here 0 means only that the process was started. The caller gets its id and has to end it and
  // wait for it.
  if (background) {
    *background = pid;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program killed by a signal also gives -1, so callers cannot tell that from a failed start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Starts a scheduler for each test and stops it afterwards. Where that is impossible SetUp skips
// the test; TearDown runs even then, which is why cupsd_ starts at 0.
class PrivateCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/sbin/cupsd", X_OK) != 0) GTEST_SKIP() << "cupsd is not installed";
    if (geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root here";
    const fs::path d = dir_.path();
    for (const char* sub : {"spool", "cache", "state", "log", "bin/backend"}) {
      fs::create_directories(d / sub);
    }
    fs::create_directories(d / "out");
    // Open to all users, with the sticky bit, so the output file can be created whichever user the
    // writing process runs as.
    fs::permissions(d / "out", fs::perms::all | fs::perms::sticky_bit);
    // Only the backend directory is the test's own; the other helper directories are links to the
    // installed ones. A link that fails is passed over.
    for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"}) {
      std::error_code ec;
      fs::create_directory_symlink(fs::path("/usr/lib/cups") / sub, d / "bin" / sub, ec);
    }
    // Without arguments a backend must list its devices. With a job, the sixth argument names the
    // file to print, and without it the data comes on standard input. The output path is the
    // device URI less its "vxtest:" prefix. The script appends, so tests that compare the output
    // remove the old file first.
    Write(d / "bin/backend/vxtest",
          "#!/bin/sh\n"
          "if [ $# -eq 0 ]; then echo 'direct vxtest \"Unknown\" \"VX-KBR test\"'; exit 0; fi\n"
          "out=\"${DEVICE_URI#vxtest:}\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n");
    // CUPS runs a backend that only its owner may execute as root.
    fs::permissions(d / "bin/backend/vxtest", fs::perms::owner_all);
    socket_ = (d / "cups.sock").string();
    // A socket in the temporary directory is the only place it listens, and requests need no
    // login, so lpadmin can set up the queue unattended.
    Write(d / "cupsd.conf", "Listen " + socket_ +
                                "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                "  Allow all\n</Location>\n");
    // Spool, cache, state and log are moved into the temporary directory too, which keeps the
    // system's own CUPS data out of the test.
    Write(d / "cups-files.conf", "ServerRoot " + d.string() + "\nRequestRoot " +
                                     (d / "spool").string() + "\nCacheDir " +
                                     (d / "cache").string() + "\nStateDir " +
                                     (d / "state").string() + "\nErrorLog " +
                                     (d / "log/error_log").string() + "\nServerBin " +
                                     (d / "bin").string() + "\nPrintcap " +
                                     (d / "printcap").string() + "\n");
    // With -f the daemon stays in the foreground, so the id received here is that of the scheduler
    // itself and StopCups can signal it.
    if (Spawn({"/usr/sbin/cupsd", "-f", "-c", (d / "cupsd.conf").string(), "-s",
             (d / "cups-files.conf").string()},
            &cupsd_) != 0) {
      GTEST_SKIP() << "cupsd could not be started";
    }
    // The variable is for the tools started later, the call below for the CUPS library in this
    // process.
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    cupsSetServer(socket_.c_str());
    // Waits for the socket up to 100 times 50 milliseconds, five seconds in all.
    for (int i = 0; i < 100 && !fs::exists(socket_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The order counts: lpadmin needs the socket, and testq must exist before it can become the
    // default. The -E after the queue name enables it and lets it accept jobs.
    if (!fs::exists(socket_) ||
        Lpadmin({"-p", "testq", "-E", "-v", "vxtest:" + Out().string()}) != 0 ||
        Lpadmin({"-d", "testq"}) != 0) {
      GTEST_SKIP() << "cupsd did not start in the temporary directory (see "
                   << (d / "log/error_log") << ")";
    }
  }
  void TearDown() override {
    StopCups();
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
  }
  void StopCups() {
    // Makes a second call harmless: one test stops the scheduler itself, and TearDown calls this
    // again.
    if (cupsd_ <= 0) return;
    kill(cupsd_, SIGTERM);
    // Waiting until the process is gone keeps it from still writing while the temporary directory
    // is removed.
    waitpid(cupsd_, nullptr, 0);
    cupsd_ = 0;
  }
  int Lpadmin(std::vector<std::string> args) {
    // The server option comes first, so that what follows applies to the private scheduler.
    args.insert(args.begin(), {"/usr/sbin/lpadmin", "-h", socket_});
    return Spawn(args);
  }
  int Tool(const char* tool, const std::string& queue) {
    return Spawn({std::string("/usr/sbin/") + tool, "-h", socket_, queue});
  }
  fs::path Out() const { return dir_.path() / "out" / "got.prn"; }
  // The bytes the queue's file holds once it has `size` of them (or after
  // ten seconds).
  std::string Arrived(size_t size) {
    // CUPS prints after the job was handed over, so the file appears late and grows. On a timeout
    // the bytes that did arrive are returned, and the comparison then shows what is missing.
    for (int i = 0; i < 200; ++i) {
      if (fs::exists(Out()) && fs::file_size(Out()) >= size) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(Out()) ? Slurp(Out()) : std::string();
  }

  vx::testing::TempDir dir_;
  std::string socket_;
  pid_t cupsd_ = 0;
};

// A fixture year whose printer goes through DRUCKER.INI (`ini`).
struct CupsYear : testing::YearFixture {
  explicit CupsYear(const std::string& ini) {
    ctx.open_printer = nullptr;
    ctx.printer_ready = nullptr;
    if (!ini.empty()) fs.SetContents("p/DRUCKER.INI", ini);
  }
};

bool PrintReport(testing::YearFixture& f, int lines) {
  // Stops with false when the printer cannot be opened; otherwise the result of Close decides,
  // since a job can still be refused at its end.
  Report r(f.ctx, {.title = "Kontenplan ", .period = "2026"});
  if (!r.Open()) return false;
  for (int i = 0; i < lines; ++i) r.Say(r.NextLine(), r.L(), "Konto " + std::to_string(i));
  return r.Close();
}

TEST_F(PrivateCups, PrintedReportArrivesByteForByte) {
  // An empty text writes no DRUCKER.INI, so the second round goes to the default queue, which
  // SetUp made testq as well.
  for (const std::string ini : {"LPT1 = cups testq\n", ""}) {  // named and default queue
    fs::remove(Out());
    CupsYear f(ini);
    f.g.s_laenge = 20;
    MemorySink want;
    {
      // The same report printed in memory gives the expected bytes. Both fixtures need the same
      // s_laenge, or the 50 lines would break into pages at different places.
      testing::YearFixture mem;
      mem.g.s_laenge = 20;
      ASSERT_TRUE(PrintReport(mem, 50));
      want.Write(mem.printed);
    }
    ASSERT_TRUE(PrintReport(f, 50)) << (f.ui.fails.empty() ? "" : f.ui.fails[0]);
    EXPECT_EQ(Arrived(want.bytes().size()), want.bytes()) << "DRUCKER.INI: " << ini;
  }
}

TEST_F(PrivateCups, ReadinessAsksCupsWhetherTheQueueTakesJobs) {
  EXPECT_TRUE(CupsQueueReady("testq"));
  EXPECT_TRUE(CupsQueueReady(""));
  EXPECT_FALSE(CupsQueueReady("fehlt"));
  // The queue still exists but refuses jobs, so false now comes from its accepting flag and not
  // from a failed lookup as with "fehlt".
  ASSERT_EQ(Tool("cupsreject", "testq"), 0);
  EXPECT_FALSE(CupsQueueReady("testq"));
  CupsYear f("LPT1 = cups testq\n");
  f.g.druck_prue = false;
  EXPECT_TRUE(PrinterNotReady(f.ctx));
  ASSERT_EQ(Tool("cupsaccept", "testq"), 0);
  EXPECT_FALSE(PrinterNotReady(f.ctx));
}

TEST_F(PrivateCups, MissingQueueAndStoppedCupsAreMessages) {
  {
    // The scheduler is running here, so the message has to name the missing queue.
    CupsYear f("LPT1 = cups fehlt\n");
    EXPECT_FALSE(PrintReport(f, 3));
    ASSERT_EQ(f.ui.fails.size(), 1u);
    EXPECT_EQ(f.ui.fails[0], "Die Warteschlange fehlt ist nicht eingerichtet - beliebige Taste");
    EXPECT_EQ(f.Spool(), "");  // the spool file is made all the same, empty
  }
  // The same lookup now fails for another reason: testq was set up, but nobody answers, and the
  // message must speak of CUPS instead of the queue.
  StopCups();
  CupsYear f("LPT1 = cups testq\n");
  EXPECT_FALSE(CupsQueueReady("testq"));
  EXPECT_FALSE(PrintReport(f, 3));
  ASSERT_EQ(f.ui.fails.size(), 1u);
  EXPECT_NE(f.ui.fails[0].find("CUPS ist nicht erreichbar"), std::string::npos) << f.ui.fails[0];
}

TEST_F(PrivateCups, SpoolFilePrintsInBlocksAndEscapeStopsIt) {
  std::string spool;
  // At least 40 blocks of numbered lines: long enough for a stop after a few blocks to fall well
  // inside, and a lost or repeated block would change the text.
  for (int i = 0; spool.size() < 40 * kSpoolBlock; ++i) spool += "Zeile " + std::to_string(i) + "\r\n";
  // -1 lets the whole file through; 3 makes Escape stop it on the way.
  for (int stop_after : {-1, 3}) {
    fs::remove(Out());
    CupsYear f("");
    f.fs.SetContents("p/01/2026/VXKBR.PRN", spool);
    Result<std::unique_ptr<Sink>> sink = OpenPrinter(f.ctx, "LPT1", "VX-KBR VXKBR.PRN");
    ASSERT_TRUE(sink.ok()) << sink.status().message();
    PrinterOutput out(**sink);
    f.ui.escape_after = stop_after;
    SpoolSent sent = SendSpoolFile(f.fs, "p/01/2026/VXKBR.PRN", out,
                                   [&f] { return f.ui.Escape(); });
    // A stopped print is closed, not abandoned, so the part already sent still comes out on paper.
    ASSERT_TRUE(out.Close().ok());
    ASSERT_TRUE(sent.status.ok());
    // For stop_after 3 the expected amount is 3 + 1 = 4 blocks, and the output must be exactly the
    // beginning of the spool file.
    size_t want = stop_after < 0 ? spool.size() : (stop_after + 1) * kSpoolBlock;
    EXPECT_EQ(sent.stopped, stop_after >= 0);
    EXPECT_EQ(sent.bytes, want);
    EXPECT_EQ(Arrived(want), spool.substr(0, want));
  }
}

}  // namespace
}  // namespace vx::print
