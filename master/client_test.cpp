/*
 * Tries the client table helpers on real files below a temporary directory: the text form of a
 * client number, the checks for taken numbers and names, the clean-up of unfinished records and
 * the client directories. Each table test starts from freshly installed templates and opens its
 * tables through sessions; further sessions over the same file system play other workstations. A
 * client is created in two steps, a blank append and then WriteClient, and the tests with several
 * sessions look at what the others see between and after those steps.
 */
#include "master/client.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/installer.h"
#include "data/posix_fs.h"
#include "master/client_fields.h"
#include "tests/support/temp_dir.h"

namespace vx::master {
namespace {

namespace fs = std::filesystem;

// The rows take both ends of the accepted range, 1 and 99, and the nearest values outside it, 0
// and 100, which must give no text at all.
TEST(ClientNumber, TwoDigitsWithALeadingZero) {
  struct Row {
    int64_t n;
    const char* text;  // nullptr: refused
  } rows[] = {{7, "07"},    {1, "01"},     {42, "42"},    {99, "99"},
              {0, nullptr}, {-5, nullptr}, {100, nullptr}};
  for (const Row& r : rows) {
    std::optional<std::string> t = ClientNumberText(r.n);
    EXPECT_EQ(t.has_value(), r.text != nullptr) << r.n;
    // The text is compared only when both sides have one, so a wrong refusal fails the check above
    // without reading an empty optional.
    if (t && r.text) {
      EXPECT_EQ(*t, r.text) << r.n;
    }
  }
}

class ClientTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        data::Install(fs_, prog_.string(), (testing::SourceDir() / "templates").string()).ok());
  }
  // The order of the members matters: prog_ is built from tmp_, dirs_ from fs_ and prog_, and
  // session_ from fs_. Destruction runs the other way, so the session ends before the directory it
  // works in goes.
  testing::TempDir tmp_;
  data::PosixFileSystem fs_;
  fs::path prog_ = tmp_ / "prog";
  data::Dirs dirs_{fs_, prog_.string()};
  data::Session session_{fs_};
};

TEST_F(ClientTableTest, NumbersAndNamesAreCheckedAgainstTheOtherClients) {
  data::WorkArea& m = OpenClients(session_, dirs_, false);
  for (auto [nr, name] : {std::pair{"07", "Alpha"}, {"12", "Beta"}}) {
    ASSERT_TRUE(m.AppendBlank().ok());
    Client c;
    c.nummer = nr;
    c.name = name;
    WriteClient(m, c, true);
  }
  // The third record is deleted at once but stays the current one, so the checks below start on a
  // record that is no client.
  ASSERT_TRUE(m.AppendBlank().ok());
  ASSERT_TRUE(m.Delete().ok());
  // Record numbers follow the order of appending. Leaving out record 3 leaves out neither client,
  // while leaving out record 1 is what an edit of Alpha does: "07" is then free, but "12" is still
  // taken by record 2.
  const uint32_t alpha = 1, deleted = 3;
  struct Row {
    const char* nummer;
    const char* name;
    uint32_t except;
    bool number_taken, name_taken;
  } rows[] = {
      {"07", "Alpha", deleted, true, true},
      {"07", "Alpha  ", alpha, false, false},
      {"08", "alpha", deleted, false, false},
      {"12", "Beta", alpha, true, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ClientNumberTaken(m, r.nummer, r.except), r.number_taken) << r.nummer;
    EXPECT_EQ(ClientNameTaken(m, r.name, r.except), r.name_taken) << r.name;
    // The checks search the table and must still leave the caller on its record.
    EXPECT_EQ(m.RecNo(), deleted);
  }
  EXPECT_EQ(CountClients(m), 2);
  ASSERT_TRUE(m.AppendBlank().ok());
  // A blank record counts as a client until DropUnfinished removes it, whereas the deleted one did
  // not count above.
  EXPECT_EQ(CountClients(m), 3);
  EXPECT_EQ(DropUnfinished(m, "NUMMER"), 1);
  EXPECT_EQ(CountClients(m), 2);
  EXPECT_TRUE(MakeClientDir(dirs_, "07"));
  // Asking for a directory that already exists succeeds as well.
  EXPECT_TRUE(MakeClientDir(dirs_, "07"));
  EXPECT_TRUE(fs::is_directory(prog_ / "07"));
  EXPECT_FALSE(MakeClientDir(dirs_, ".."));
  EXPECT_TRUE(RemoveClientDir(dirs_, "07"));
  EXPECT_FALSE(fs::exists(prog_ / "07"));
}

// Two workstations create a client each at the same time: both appends
// and both saves go through, and neither leaves a blank record.
TEST_F(ClientTableTest, TwoWorkstationsCreateClientsAtOnce) {
  data::Session other_session(fs_);
  data::WorkArea& a = OpenClients(session_, dirs_, true);
  data::WorkArea& b = OpenClients(other_session, dirs_, true);
  ASSERT_TRUE(a.AppendBlank().ok());
  ASSERT_TRUE(a.Flush().ok());
  Status appended = b.AppendBlank();
  ASSERT_TRUE(appended.ok()) << appended.ToString();
  ASSERT_TRUE(b.Flush().ok());
  const uint32_t ra = a.RecNo(), rb = b.RecNo();
  // The second append must not land on the record that the first session is still filling.
  EXPECT_NE(ra, rb);
  Client ca;
  ca.nummer = "05";
  ca.name = "Alpha";
  Client cb;
  cb.nummer = "06";
  cb.name = "Beta";
  EXPECT_FALSE(ClientNumberTaken(a, "05", ra));
  WriteClient(a, ca, true);
  // The other area finds the number as soon as it is written, without being reopened.
  EXPECT_TRUE(ClientNumberTaken(b, "05", rb));
  EXPECT_FALSE(ClientNumberTaken(b, "06", rb));
  WriteClient(b, cb, true);
  // A third workstation appends and ends before it wrote anything: its
  // blank record is dropped, never the one being filled elsewhere.
  data::Session third_session(fs_);
  data::WorkArea& c = OpenClients(third_session, dirs_, true);
  ASSERT_TRUE(c.AppendBlank().ok());
  ASSERT_TRUE(c.Flush().ok());
  EXPECT_EQ(DropUnfinished(a, data::mandant::kNummer), 0);  // c still holds it
  // Closing the third session gives up its hold on the blank record, so the same call that
  // returned 0 now drops it.
  ASSERT_TRUE(third_session.CloseAll().ok());
  EXPECT_EQ(DropUnfinished(a, data::mandant::kNummer), 1);
  ASSERT_TRUE(session_.CloseAll().ok());
  ASSERT_TRUE(other_session.CloseAll().ok());
  data::WorkArea& m = OpenClients(session_, dirs_, false);
  std::vector<std::string> numbers;
  ASSERT_TRUE(m.SetOrder(1).ok());
  ASSERT_TRUE(m.GoTop().ok());
  // A leftover blank record would show up here as an empty number and break the comparison.
  for (; !m.Eof(); m.Skip(1)) {
    numbers.push_back(Trimmed(m, data::mandant::kNummer));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"05", "06"}));
}

// Two workstations on one client table: what the other deletes is gone
// for this one at the next look, not only after the list is reopened.
TEST_F(ClientTableTest, AClientDeletedAtAnotherWorkstationIsGone) {
  data::WorkArea& here = OpenClients(session_, dirs_, true);
  ASSERT_TRUE(here.AppendBlank().ok());
  Client c;
  c.nummer = "05";
  c.name = "Muster";
  WriteClient(here, c, true);
  ASSERT_TRUE(here.Flush().ok());
  EXPECT_FALSE(ClientGone(here));

  data::Session other_session(fs_);
  data::WorkArea& there = OpenClients(other_session, dirs_, true);
  ASSERT_TRUE(there.Goto(1).ok());
  ASSERT_TRUE(there.Delete().ok());
  ASSERT_TRUE(there.Flush().ok());
  // This area has not moved since its own write, so the answer has to come from a fresh look at
  // the table.
  EXPECT_TRUE(ClientGone(here));

  data::WorkArea& years = OpenYears(session_, dirs_, true);
  ASSERT_TRUE(years.AppendBlank().ok());
  PutText(years, data::jahrgang::kNummer, "06");
  ASSERT_TRUE(years.Flush().ok());
  // A year being created (its year not typed yet) keeps its client.
  EXPECT_TRUE(ClientHasYears(years, "06"));
  EXPECT_FALSE(ClientHasYears(years, "05"));
}

}  // namespace
}  // namespace vx::master
