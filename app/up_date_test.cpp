/*
 * Runs the whole program start on a headless terminal in a freshly installed directory that also
 * holds an old client table. Keys are queued before Run, because the program reads them while Run
 * is executing, and their order must match the order of the questions. Afterwards the tests judge
 * the result by the exit code, the files left in the directory and the names in the new client
 * table. They cover refusal, consent, an interrupted conversion and a failing one.
 */
#include "app/up_date.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/program.h"
#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/fs.h"
#include "data/installer.h"
#include "data/table.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;

// A program directory as a new version's installation leaves it over an
// older one: here the old client table lies beside the new one as
// MANDANT.ALF, with one client.
class UpDateTest : public ::testing::Test {
 protected:
  UpDateTest() {
    prog_ = dir_ / "prog";
    Status s = data::Install(data::DefaultFileSystem(), prog_.string(),
                             (testing::SourceDir() / "templates").string());
    EXPECT_TRUE(s.ok()) << s.ToString();
    fs::copy_file(prog_ / "MANDANT.DBF", prog_ / "MANDANT.ALF");
    Result<std::unique_ptr<data::Table>> t =
        data::Table::Open(data::DefaultFileSystem(), (prog_ / "MANDANT.ALF").string());
    EXPECT_TRUE(t.ok());
    std::vector<char> rec((*t)->record_length());
    (*t)->Blank(rec.data());
    // Byte 0 of a DBF record is the deletion mark, so the first field starts at offset 1. The
    // client number takes two characters, which puts the name at offset 3.
    data::EncodeText("07", (*t)->fields()[0], rec.data() + 1);
    data::EncodeText(Dos("Gärtnerei"), (*t)->fields()[1], rec.data() + 3);
    EXPECT_TRUE((*t)->Append(rec.data()).ok());
    // The table must be closed before a test copies the file or the program converts it.
    EXPECT_TRUE((*t)->Close().ok());
  }

  // The fixed date keeps runs repeatable, and the empty last argument means that no subsystem
  // procedures are registered.
  RunResult Run() { return RunVxkbr(t_, prog_, "", Date::Ymd(2026, 12, 25), {}); }
  // Answers the data-safety notice of the first start and leaves.
  void AcceptNoticeAndLeave() {
    t_.Type("J");
    t_.Key(screen::K_ESC);
    t_.Type("j");
  }
  // Reads the new table, not the old one, and returns the trimmed names as UTF-8 so that they
  // compare with the literals here. Record numbers start at 1, and the deletion mark is not looked
  // at.
  std::vector<std::string> Clients() {
    std::vector<std::string> names;
    Result<std::unique_ptr<data::Table>> t =
        data::Table::Open(data::DefaultFileSystem(), (prog_ / "MANDANT.DBF").string());
    EXPECT_TRUE(t.ok());
    std::vector<char> rec((*t)->record_length());
    for (uint32_t r = 1; r <= (*t)->record_count(); ++r) {
      EXPECT_TRUE((*t)->Read(r, rec.data()).ok());
      names.push_back(cp437::ToUtf8(std::string(Trim(data::FieldBytes(rec.data(), (*t)->fields()[1])))));
    }
    return names;
  }

  testing::TempDir dir_;
  fs::path prog_;
  screen::HeadlessTerminal t_;
};

TEST_F(UpDateTest, DecliningTheSafetyQuestionEndsTheProgramAndChangesNothing) {
  t_.Type("n");
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.farewell, "... OK! ... Sichern Sie bitte Ihre Daten.\n");
  EXPECT_TRUE(fs::exists(prog_ / "MANDANT.ALF"));
  EXPECT_TRUE(Clients().empty());
  // KR.NTX serves as the sign of how far the start got: absent here, present after an accepted
  // conversion.
  EXPECT_FALSE(fs::exists(prog_ / "KR.NTX"));  // the start went no further
}

TEST_F(UpDateTest, AcceptedTheOldClientsAreTakenOverBeforeTheStartGoesOn) {
  // This J answers the safety question; the J queued next by AcceptNoticeAndLeave belongs to the
  // later notice.
  t_.Type("J");
  AcceptNoticeAndLeave();
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << (r.error ? cp437::ToUtf8((*r.error)[0]) : "");
  EXPECT_FALSE(fs::exists(prog_ / "MANDANT.ALF"));
  EXPECT_EQ(Clients(), std::vector<std::string>{"Gärtnerei"});
  EXPECT_TRUE(fs::exists(prog_ / "KR.NTX"));
}

TEST_F(UpDateTest, AnInterruptedConversionIsFinishedAtTheNextStartWithANotice) {
  fs::create_directory(prog_ / "KONVERT.NEU");
  fs::copy_file(prog_ / "MANDANT.ALF", prog_ / "KONVERT.NEU" / "MANDANT.DBF");
  // The log lists the steps still to do: the M line moves the converted table over MANDANT.DBF,
  // the D line deletes MANDANT.ALF. With the old file gone no safety question follows, so no J is
  // queued for one.
  std::ofstream(prog_ / "KONVERT.NEU" / "KONVERT.OK")
      << "M\tKONVERT.NEU/MANDANT.DBF\tMANDANT.DBF\nD\tMANDANT.ALF\n";
  t_.Type(" ");  // the notice
  AcceptNoticeAndLeave();
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(fs::exists(prog_ / "KONVERT.NEU"));
  EXPECT_FALSE(fs::exists(prog_ / "MANDANT.ALF"));
  EXPECT_EQ(Clients(), std::vector<std::string>{"Gärtnerei"});
}

TEST_F(UpDateTest, AFailedConversionIsReportedAndLeavesTheOldFile) {
  std::string bytes;
  {
    // The block closes the input stream before the same file is opened for writing.
    std::ifstream in(prog_ / "MANDANT.ALF", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Byte 29 of a DBF header holds the code page mark. Changing it alone makes the converter reject
  // the file while its records stay intact.
  bytes[29] = 0x03;  // written in another code page
  std::ofstream(prog_ / "MANDANT.ALF", std::ios::binary) << bytes;
  t_.Type("J ");  // yes, then a key for the error window
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1);
  // ASSERT ends the test here, because the loop below dereferences the error.
  ASSERT_TRUE(r.error);
  std::string all;
  for (const std::string& l : *r.error) all += cp437::ToUtf8(l) + "\n";
  EXPECT_NE(all.find("Datei MANDANT.ALF"), std::string::npos) << all;
  EXPECT_TRUE(fs::exists(prog_ / "MANDANT.ALF"));
  // A failed attempt must not leave its work directory behind, or the next start would find
  // something to recover.
  EXPECT_FALSE(fs::exists(prog_ / "KONVERT.NEU"));
}

}  // namespace
}  // namespace vx::app
