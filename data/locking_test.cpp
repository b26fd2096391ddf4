/*
 * Runs the locking routines against real lock conflicts by forking a second process that opens or
 * locks the same freshly installed program directory. Each test first waits until that process
 * reports its lock, then calls the routines here with callbacks that count waits and record
 * prompts instead of sleeping or reading keys. The expected counts follow from the cycle: three
 * waits, then one prompt. Releasing the other process from inside a callback makes the retries
 * succeed at a known point, without timing.
 */
#include "data/locking.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "base/cp437.h"
#include "data/installer.h"
#include "data/posix_fs.h"
#include "data/table.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

// A second workstation: a forked process that takes a lock on the program
// directory (through its own file system, session and routines), reports
// that it holds it and keeps it until released.
class Workstation {
 public:
  using Hold = std::function<bool(NetAccess& net, Session& session, FileSystem& fs)>;

  // On a failed pipe or fork ready_ stays false and pid_ stays -1, so tests must assert ready()
  // before relying on the lock.
  Workstation(const std::string& program_dir, bool network, Hold hold) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Each side closes the ends it does not use. Otherwise its own copy of a write end would
      // keep the pipe open, and a read would never see end of file after the other process died.
      close(to_child[1]);
      close(from_child[0]);
      RunChild(program_dir, network, hold, to_child[0], from_child[1]);
    }
    close(to_child[0]);
    close(from_child[1]);
    to_child_ = to_child[1];
    from_child_ = from_child[0];
    char answer = 0;
    // Blocks until the child has tried its lock. An 'f', or end of file from a child that died
    // early, leaves ready_ false.
    ready_ = read(from_child_, &answer, 1) == 1 && answer == 'r';
  }
  ~Workstation() { Release(); }

  bool ready() const { return ready_; }

  // Lets the workstation go and waits until it has ended (its locks with it).
  void Release() {
    // pid_ is 0 after a release, so a test may call this early and the destructor then does
    // nothing.
    if (pid_ <= 0) return;
    char go = 'g';
    if (write(to_child_, &go, 1) != 1) kill(pid_, SIGKILL);
    // The kernel drops the child's locks when it ends, so once this returns the next attempt here
    // can succeed.
    waitpid(pid_, nullptr, 0);
    close(to_child_);
    close(from_child_);
    pid_ = 0;
  }

 private:
  [[noreturn]] static void RunChild(const std::string& program_dir, bool network, const Hold& hold,
                                    int in, int out) {
    PosixFileSystem fs;
    Dirs dirs(fs, program_dir);
    Session session(fs);
    NetAccess net(session, dirs, network, {.wait = [](auto) {}, .prompt = nullptr});
    char answer = hold(net, session, fs) ? 'r' : 'f';
    char go;
    // Blocks with the session still alive, which keeps the locks. A byte and end of file both end
    // the wait.
    if (write(out, &answer, 1) == 1) (void)!read(in, &go, 1);
    // Leaves without running destructors or exit handlers, so the child's forked copy of the test
    // program does no cleanup and never returns into the test.
    _exit(0);
  }

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  bool ready_ = false;
};

// Folds an error and a give-up into false; tests that must tell them apart check ok() first.
bool Ok(const Result<bool>& r) { return r.ok() && *r; }

class LockingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Install(fs_, prog_, (testing::SourceDir() / "templates").string()).ok());
  }

  // This workstation's routines; the waits are counted, not slept, and the
  // prompt answers from `answers` (then Esc), recording every message.
  NetAccess Net(bool network) {
    // The callbacks capture the fixture, so all NetAccess objects of one test share its counters
    // and answers.
    return NetAccess(session_, dirs_, network,
                     {.wait =
                          [this](std::chrono::milliseconds ms) {
                            EXPECT_EQ(ms.count(), 100);
                            ++waits_;
                            // The count includes the current wait, so the first call gets 1.
                            if (on_wait_) on_wait_(waits_);
                          },
                      .prompt =
                          [this](const std::string& message) {
                            prompts_.push_back(message);
                            // Runs before the answer is taken, so a lock released here is gone
                            // when the retry starts.
                            if (on_prompt_) on_prompt_();
                            bool retry = !answers_.empty() && answers_.front();
                            if (!answers_.empty()) answers_.erase(answers_.begin());
                            return retry;
                          }});
  }

  // The order of declaration matters: prog_ is built from tmp_, dirs_ from fs_ and prog_, and
  // session_ from fs_.
  testing::TempDir tmp_;
  PosixFileSystem fs_;
  std::string prog_ = (tmp_ / "prog").string();
  Dirs dirs_{fs_, prog_};
  Session session_{fs_};
  int waits_ = 0;
  std::vector<std::string> prompts_;
  std::vector<bool> answers_;
  std::function<void(int)> on_wait_;
  std::function<void()> on_prompt_;
};

const Workstation::Hold kHoldHelpExclusively = [](NetAccess& net, Session&, FileSystem&) {
  return Ok(net.NetUse("hilfe", "", true));
};
const Workstation::Hold kHoldHelpShared = [](NetAccess& net, Session&, FileSystem&) {
  return Ok(net.NetUse("hilfe", "", false));
};
// RecLock works on the current record, so the open and the Goto must succeed first; && stops at
// the first failure.
const Workstation::Hold kLockRecordTwo = [](NetAccess& net, Session& session, FileSystem&) {
  return Ok(net.NetUse("hilfe", "", false)) && session.current()->Goto(2).ok() && Ok(net.RecLock());
};

TEST_F(LockingTest, OpenAgainstAnotherWorkstation) {
  const std::string kFileLocked =
      "Datei hilfe ist gesperrt - <ESC>=Abbruch <RETURN>=Nochmal versuchen";
  // A refused open costs one full cycle, 3 waits and 1 prompt, and ends there because answers_ is
  // empty, which counts as Esc.
  struct Case {
    const char* name;
    const Workstation::Hold* other;
    bool exclusive;  // how this workstation opens
    bool opened;
    int waits;
    int prompts;
  } cases[] = {
      {"exclusive holder refuses a shared open", &kHoldHelpExclusively, false, false, 3, 1},
      {"shared holder refuses an exclusive open", &kHoldHelpShared, true, false, 3, 1},
      {"two shared opens agree", &kHoldHelpShared, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    waits_ = 0;
    prompts_.clear();
    Workstation other(prog_, true, *c.other);
    ASSERT_TRUE(other.ready());
    NetAccess net = Net(true);
    Result<bool> r = net.NetUse("hilfe", "", c.exclusive);
    // A refusal through a held lock is still an ok Result; only its value is false.
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(*r, c.opened);
    EXPECT_EQ(session_.current() != nullptr, c.opened);
    EXPECT_EQ(waits_, c.waits);
    ASSERT_EQ(static_cast<int>(prompts_.size()), c.prompts);
    if (c.prompts > 0) {
      EXPECT_EQ(prompts_[0], kFileLocked);
    }
    ASSERT_TRUE(session_.CloseAll().ok());
  }
}

TEST_F(LockingTest, ReturnTriesAgainAndSucceedsOnceTheOtherIsGone) {
  Workstation other(prog_, true, kHoldHelpExclusively);
  ASSERT_TRUE(other.ready());
  answers_ = {true};
  // Release returns after the child has ended, so the single retry that follows finds the table
  // free.
  on_prompt_ = [&] { other.Release(); };
  NetAccess net = Net(true);
  EXPECT_TRUE(Ok(net.NetUse("hilfe", "HILFE", false)));
  EXPECT_EQ(prompts_.size(), 1u);
  ASSERT_NE(session_.current(), nullptr);
  EXPECT_EQ(session_.current()->alias(), "HILFE");
}

TEST_F(LockingTest, WaitZeroRetriesWithoutAsking) {
  Workstation other(prog_, true, kHoldHelpExclusively);
  ASSERT_TRUE(other.ready());
  on_wait_ = [&](int n) {
    // Ten waits go past three cycles of three, where the prompting mode would already have asked.
    // The attempt after the tenth succeeds, so the count stays at 10.
    if (n == 10) other.Release();
  };
  NetAccess net = Net(true);
  EXPECT_TRUE(Ok(net.NetUse("hilfe", "", false, 0)));
  EXPECT_TRUE(prompts_.empty());
  EXPECT_EQ(waits_, 10);
}

TEST_F(LockingTest, RecordAndFileLocks) {
  Workstation other(prog_, true, kLockRecordTwo);
  ASSERT_TRUE(other.ready());
  NetAccess net = Net(true);
  ASSERT_TRUE(Ok(net.NetUse("hilfe", "", false)));
  WorkArea& help = *session_.current();
  // The steps run in order on one open table while the other process holds record 2. The file lock
  // fails because of that one record, and record 3 can still be locked after the refusal.
  struct Step {
    uint32_t recno;  // 0: file lock
    bool granted;
    const char* message;
  } steps[] = {
      {2, false, "Datensatz ist gesperrt - <ESC>=Abbruch <RETURN>=Nochmal versuchen"},
      {1, true, nullptr},
      {0, false, "Datei HILFE ist gesperrt - <ESC>=Abbruch <RETURN>=Nochmal versuchen"},
      {3, true, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.recno);
    prompts_.clear();
    Result<bool> r = false;
    if (s.recno == 0) {
      r = net.FileLock();
    } else {
      ASSERT_TRUE(help.Goto(s.recno).ok());
      r = net.RecLock();
    }
    ASSERT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_EQ(*r, s.granted);
    if (s.message == nullptr) {
      EXPECT_TRUE(prompts_.empty());
    } else {
      ASSERT_EQ(prompts_.size(), 1u);
      EXPECT_EQ(prompts_[0], s.message);
    }
  }
  other.Release();
  prompts_.clear();
  // This session still holds record 3 from the last step; its own lock does not stand in the way
  // of the file lock.
  EXPECT_TRUE(Ok(net.FileLock()));
  EXPECT_TRUE(prompts_.empty());
}

TEST_F(LockingTest, AppendWhileAnotherAppends) {
  // The other workstation is in the middle of an append: it holds the
  // table's append lock.
  Workstation appender(prog_, true, [this](NetAccess&, Session&, FileSystem& fs) {
    // Static, so that the file and its lock outlive the lambda and last until the child exits.
    static std::unique_ptr<File> held;
    Result<std::unique_ptr<File>> f = fs.Open(JoinPath(prog_, "HILFE.DBF"), OpenMode::read_write);
    if (!f.ok()) return false;
    held = std::move(*f);
    return held->Lock(Table::kAppendLock, 1, true).ok();
  });
  ASSERT_TRUE(appender.ready());
  NetAccess net = Net(true);
  ASSERT_TRUE(Ok(net.NetUse("hilfe", "", false)));
  uint32_t before = session_.current()->RecCount();
  Result<bool> r = net.AddRec();
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_FALSE(*r);
  ASSERT_EQ(prompts_.size(), 1u);
  EXPECT_EQ(prompts_[0],
            Dos("Neuer Datensatz nicht möglich - <ESC>=Abbruch <RETURN>=Nochmal versuchen"));
  appender.Release();
  EXPECT_TRUE(Ok(net.AddRec()));
  // Exactly one more record than before: the refused attempt added none.
  EXPECT_EQ(session_.current()->RecCount(), before + 1);
  EXPECT_EQ(session_.current()->RecNo(), before + 1);
}

TEST_F(LockingTest, SingleUserInstallation) {
  EXPECT_FALSE(IsNetworkInstallation(fs_, prog_));
  std::ofstream(JoinPath(prog_, "netzwerk.kbr")).put('\n');
  EXPECT_TRUE(IsNetworkInstallation(fs_, prog_));

  // The marker file now exists, yet false is passed: the caller's flag decides the mode, not the
  // directory.
  NetAccess net = Net(false);
  ASSERT_TRUE(Ok(net.NetUse("HILFE.DBF", "", false)));
  EXPECT_EQ(session_.current()->alias(), "HILFE");
  EXPECT_TRUE(Ok(net.FileLock()));
  EXPECT_TRUE(Ok(net.RecLock()));
  EXPECT_TRUE(Ok(net.AddRec()));
  EXPECT_EQ(waits_, 0);
  // The table is held exclusively although a shared open was asked for, so it must be closed
  // before the other process can get its own exclusive open.
  ASSERT_TRUE(session_.CloseAll().ok());

  // A second copy of the program on the same directory is refused with the
  // prompt, not reported as opened.
  Workstation other(prog_, false, kHoldHelpExclusively);
  ASSERT_TRUE(other.ready());
  Result<bool> r = net.NetUse("hilfe", "", false);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(*r);
  EXPECT_EQ(prompts_.size(), 1u);
}

TEST_F(LockingTest, MissingFileIsAnErrorNotAGiveUp) {
  for (bool network : {false, true}) {
    NetAccess net = Net(network);
    Result<bool> r = net.NetUse("fehlt", "", false);
    EXPECT_EQ(r.status().code(), Code::not_found) << network;
    EXPECT_TRUE(prompts_.empty());
    // The failed open selected no table, so this too is an error and not a give-up.
    EXPECT_EQ(net.FileLock().status().code(), Code::invalid);  // no table selected
  }
}

}  // namespace
}  // namespace vx::data
