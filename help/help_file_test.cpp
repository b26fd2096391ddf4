#include "help/help_file.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "data/dirs.h"
#include "data/fs.h"
#include "data/installer.h"
#include "tests/support/temp_dir.h"

namespace vx::help {
namespace {

// One workstation of a network installation with the help file open.
struct Workstation {
  explicit Workstation(const std::string& prog)
      : dirs(data::DefaultFileSystem(), prog),
        net(session, dirs, true,
            {.wait = [](std::chrono::milliseconds) {},
             .prompt = [this](const std::string&) {
               ++prompts;
               return false;  // the user gives up
             }}),
        file(session, net) {
    Result<bool> opened = file.Open();
    EXPECT_TRUE(opened.ok() && *opened) << opened.status().ToString();
  }
  data::Session session;
  data::Dirs dirs;
  data::NetAccess net;
  HelpFile file;
  int prompts = 0;
};

// Two workstations edit the same help text: while the first holds the
// record (in the middle of its save) the second waits and, when its user
// gives up, stores nothing; afterwards it stores, and the lock is given back.
TEST(HelpFile, ATextIsWrittenUnderItsRecordLockOnANetworkInstallation) {
  testing::TempDir tmp;
  std::string prog = (tmp / "prog").string();
  ASSERT_TRUE(data::Install(data::DefaultFileSystem(), prog,
                            (testing::SourceDir() / "templates").string())
                  .ok());
  Workstation one(prog), two(prog);
  ASSERT_TRUE(*one.file.Find("Buchen"));
  ASSERT_TRUE(*two.file.Find("Buchen"));
  Result<bool> stored = one.file.StoreText("vom ersten Arbeitsplatz");
  ASSERT_TRUE(stored.ok() && *stored);
  data::WorkArea* held = one.session.Find("HILFE");
  ASSERT_TRUE(held->LockRecord().ok());

  Result<bool> refused = two.file.StoreText("vom zweiten Arbeitsplatz");
  ASSERT_TRUE(refused.ok());
  EXPECT_FALSE(*refused);
  EXPECT_EQ(two.prompts, 1);
  ASSERT_TRUE(*two.file.Find("Buchen"));
  EXPECT_EQ(*two.file.Text(), "vom ersten Arbeitsplatz");

  held->Unlock();
  stored = two.file.StoreText("vom zweiten Arbeitsplatz");
  ASSERT_TRUE(stored.ok() && *stored);
  ASSERT_TRUE(*one.file.Find("Buchen"));
  EXPECT_EQ(*one.file.Text(), "vom zweiten Arbeitsplatz");
  ASSERT_TRUE(held->LockRecord().ok());  // the second gave its lock back
  held->Unlock();

  // New topics of both go in by ADD_REC and both reach the index.
  ASSERT_TRUE(*one.file.Append("Thema Eins"));
  ASSERT_TRUE(one.file.RegisterInIndex("Thema Eins").ok());
  ASSERT_TRUE(*two.file.Append("Thema Zwei"));
  ASSERT_TRUE(two.file.RegisterInIndex("Thema Zwei").ok());
  ASSERT_TRUE(*one.file.Find("INDEX ZUR HILFE"));
  std::string index = *one.file.Text();
  EXPECT_NE(index.find("[THEMA EINS]"), std::string::npos) << index;
  EXPECT_NE(index.find("[THEMA ZWEI]"), std::string::npos) << index;
}

}  // namespace
}  // namespace vx::help
