/*
 * Tests appending to the spool file and the messages for printer devices that fail. The Haengean
 * tests run on an in-memory tree, and one of them goes through a wrapper that makes a chosen write
 * fail halfway, to prove that the target gets its old content back. The device test drops the
 * fixture's printer hook, so that Report has to find its device through DRUCKER.INI.
 */
#include "print/spool.h"

#include <gtest/gtest.h>

#include "print/test_support.h"

namespace vx::print {
namespace {

// The in-memory file system with one write failing once (a disk that is
// full for a moment: later writes and the truncation go through again).
class OnceFailingFs : public data::FileSystem {
 public:
  // The inner file system is held by reference and must outlive the wrapper. Contents set directly
  // on it bypass the write counter.
  explicit OnceFailingFs(data::MemFileSystem& inner) : inner_(inner) {}
  // The n-th WriteAt from now fails.
  void FailWrite(int n) { fail_at_ = n; }

  Result<std::unique_ptr<data::File>> Open(const std::string& p, data::OpenMode m) override {
    return Wrap(inner_.Open(p, m));
  }
  Result<std::unique_ptr<data::File>> Create(const std::string& p) override {
    return Wrap(inner_.Create(p));
  }
  bool Exists(const std::string& p) override { return inner_.Exists(p); }
  bool IsDirectory(const std::string& p) override { return inner_.IsDirectory(p); }
  Status Rename(const std::string& a, const std::string& b) override { return inner_.Rename(a, b); }
  Status Remove(const std::string& p) override { return inner_.Remove(p); }
  Result<std::vector<std::string>> List(const std::string& d) override { return inner_.List(d); }
  Status MakeDir(const std::string& p) override { return inner_.MakeDir(p); }
  Status RemoveDir(const std::string& p) override { return inner_.RemoveDir(p); }

 private:
  class F : public data::File {
   public:
    // The counter is shared by reference among the files opened through one wrapper, so writes are
    // counted across them, and the wrapper must outlive its files.
    F(std::unique_ptr<data::File> f, int& fail_at) : File(f->path()), f_(std::move(f)), fail_at_(fail_at) {}
    Result<size_t> ReadAt(uint64_t o, char* out, size_t n) override { return f_->ReadAt(o, out, n); }
    Status WriteAt(uint64_t o, const char* d, size_t n) override {
      // With 2 armed, the first write lowers the counter to 1 and goes through; the second brings
      // it to 0 and fails. At 0 the first condition stops further counting, so later writes
      // succeed.
      if (fail_at_ > 0 && --fail_at_ == 0) {
        (void)f_->WriteAt(o, d, n / 2);  // a torn write
        return Status::Io("kein Platz mehr auf dem Datentr\x84ger");
      }
      return f_->WriteAt(o, d, n);
    }
    Result<uint64_t> Size() override { return f_->Size(); }
    Status Truncate(uint64_t s) override { return f_->Truncate(s); }
    Status Sync() override { return f_->Sync(); }
    Status Lock(uint64_t o, uint64_t l, bool x) override { return f_->Lock(o, l, x); }
    Status Unlock(uint64_t o, uint64_t l) override { return f_->Unlock(o, l); }

   private:
    std::unique_ptr<data::File> f_;
    int& fail_at_;
  };
  // Open and Create both pass through here, so no file reaches the caller without the counting
  // layer. Errors are handed on unchanged.
  Result<std::unique_ptr<data::File>> Wrap(Result<std::unique_ptr<data::File>> r) {
    if (!r.ok()) return r.status();
    return std::unique_ptr<data::File>(std::make_unique<F>(std::move(r).value(), fail_at_));
  }
  data::MemFileSystem& inner_;
  int fail_at_ = 0;
};

TEST(HaengeanTest, AppendsAndCreatesAsItShould) {
  data::MemFileSystem mem;
  ASSERT_TRUE(mem.MakeDir("p").ok() && mem.MakeDir("p/01").ok());
  data::Dirs dirs(mem, "p");
  ASSERT_TRUE(dirs.Cd("01"));
  // No source: the target is made, empty.
  ASSERT_TRUE(Haengean(dirs, kSpoolFile, kSpoolTemp).ok());
  EXPECT_EQ(mem.Contents("p/01/VXKBR.PRN"), "");
  mem.SetContents("p/01/VXKBR.TMP", "eins");
  ASSERT_TRUE(Haengean(dirs, kSpoolFile, kSpoolTemp).ok());
  // 200000 bytes exceed the 64 KiB copy block several times over, so the offsets between blocks
  // are tested as well.
  mem.SetContents("p/01/vxkbr.tmp", std::string(200000, 'z'));  // any case, beyond one block
  ASSERT_TRUE(Haengean(dirs, kSpoolFile, kSpoolTemp).ok());
  EXPECT_EQ(mem.Contents("p/01/VXKBR.PRN"), "eins" + std::string(200000, 'z'));
  EXPECT_FALSE(mem.Exists("p/01/VXKBR.TMP"));
  EXPECT_FALSE(mem.Exists("p/01/vxkbr.tmp"));
}

TEST(HaengeanTest, FailedAppendCutsTheSpoolFileBack) {
  // The source of 300000 bytes takes five writes, so each of the three chosen ones is reached.
  // With 2, one whole block and half of the next lie behind "vorher" before the target is cut back
  // to its 6 bytes.
  for (int failing : {1, 2, 3}) {
    SCOPED_TRACE(failing);
    data::MemFileSystem mem;
    ASSERT_TRUE(mem.MakeDir("p").ok() && mem.MakeDir("p/01").ok());
    OnceFailingFs fs(mem);
    data::Dirs dirs(fs, "p");
    ASSERT_TRUE(dirs.Cd("01"));
    mem.SetContents("p/01/VXKBR.PRN", "vorher");
    mem.SetContents("p/01/VXKBR.TMP", std::string(300000, 'n'));
    fs.FailWrite(failing);
    Status st = Haengean(dirs, kSpoolFile, kSpoolTemp);
    EXPECT_EQ(st.code(), Code::io);
    EXPECT_EQ(mem.Contents("p/01/VXKBR.PRN"), "vorher");
    EXPECT_FALSE(mem.Exists("p/01/VXKBR.TMP"));
  }
}

TEST(DeviceTest, DeviceFailingInTheMiddleOfAReportIsAMessage) {
  testing::YearFixture f;
  // With no hook set, the unit is looked up in the DRUCKER.INI written below, at the root of the
  // tree and not in the year directory.
  f.ctx.open_printer = nullptr;
  f.fs.SetContents("p/DRUCKER.INI", "COM1 = geraet /dev/full\nCOM2 = geraet /dev/fehlt\n");
  // In the COM2 text the literal is split after \x94 because the f that follows is a hexadecimal
  // digit and would be read as part of the escape.
  struct Case {
    const char* unit;
    const char* message;
  } cases[] = {
      {"COM1", "Druck abgebrochen: Druckerger\x84t /dev/full: kein Platz mehr auf dem "
               "Datentr\x84ger - beliebige Taste"},
      {"COM2", "Druckerger\x84t /dev/fehlt l\x84sst sich nicht \x94" "ffnen: nicht vorhanden - "
               "beliebige Taste"},
      {"COM3", "Schnittstelle COM3 ist keinem Drucker zugeordnet (DRUCKER.INI) - beliebige Taste"},
  };
  for (const Case& c : cases) {
    // The fixture serves all cases, so earlier messages must go before the exact comparison below.
    f.ui.fails.clear();
    f.g.d_einheit = c.unit;
    Report r(f.ctx, {.title = "Liste "});
    if (r.Open()) {
      // On Linux /dev/full can be opened but refuses writes, so the failure comes with the output.
      // The 140000 characters push it out, and still a single message is expected.
      for (int i = 0; i < 2000; ++i) r.Say(r.NextLine(), r.L(), std::string(70, 'x'));
      EXPECT_FALSE(r.Close());
    }
    EXPECT_EQ(f.ui.fails, std::vector<std::string>{c.message}) << c.unit;
  }
}

}  // namespace
}  // namespace vx::print
