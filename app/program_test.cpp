/*
 * Checks the repair dialog against a real damaged table in a temporary directory, with a headless
 * terminal supplying the keys. Opening the table through the session triggers the question.
 * Running out of typed keys throws ScriptExhausted, and the tests use that to stop the run while a
 * message is still on the screen.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "screen/headless_terminal.h"
#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;

// A table of one C 3 field whose header names two records and holds one.
std::string OneOfTwo() {
  std::string h(65, '\0');
  h[0] = 0x03;
  h[4] = 2;
  h[8] = 65;
  h[10] = 4;
  h[32] = 'A';
  h[43] = 'C';
  h[48] = 3;
  h[64] = 0x0D;
  // The file has 69 bytes, a 65-byte header and one 4-byte record; the two records claimed would
  // need 73.
  return h + " r1 ";
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Program, ADamagedTableIsOfferedForRepairAndChangedOnlyOnYes) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    testing::TempDir dir;
    const fs::path table = dir.path() / "BUCHEN.DBF";
    std::ofstream(table, std::ios::binary) << OneOfTwo();
    screen::HeadlessTerminal t;
    screen::Screen s(t, false);
    Program p(s, dir.path());
    OfferRepairs(p);
    t.Type(yes ? "j" : "n");  // and no key for the notice after the repair
    // After "n" the opening fails as corrupt, with the table unchanged and no copy made.
    if (!yes) {
      Result<data::WorkArea*> area = p.session.Use(table.string());
      EXPECT_EQ(area.status().code(), Code::corrupt);
      EXPECT_EQ(Read(table), OneOfTwo());
      EXPECT_FALSE(fs::exists(dir.path() / "BUCHEN.BAK"));
      continue;
    }
    // The "j" is used up by the question, so the wait after the repair throws before row 1 is
    // restored, and the notice can be read below.
    EXPECT_THROW((void)p.session.Use(table.string()), screen::ScriptExhausted);
    EXPECT_NE(t.shown().RowText(1).find("Datei BUCHEN.DBF repariert, das Original liegt in "
                                        "BUCHEN.BAK"),
              std::string::npos)
        << t.shown().RowText(1);
    EXPECT_EQ(Read(dir.path() / "BUCHEN.BAK"), OneOfTwo());
    EXPECT_EQ(Read(table)[4], 1);  // the header names the one record the file holds
  }
}

TEST(Program, TheRepairQuestionNamesTheFileAndTheDamage) {
  testing::TempDir dir;
  const fs::path table = dir.path() / "BUCHEN.DBF";
  std::ofstream(table, std::ios::binary) << OneOfTwo();
  screen::HeadlessTerminal t;
  screen::Screen s(t, false);
  Program p(s, dir.path());
  OfferRepairs(p);
  // With no key typed the question itself runs out of input, leaving both message rows in place
  // and the file untouched.
  EXPECT_THROW((void)p.session.Use(table.string()), screen::ScriptExhausted);
  EXPECT_NE(t.shown().RowText(1).find("Datei BUCHEN.DBF reparieren (J/N)?"), std::string::npos);
  EXPECT_NE(t.shown().RowText(24).find(Dos("Datei BUCHEN.DBF ist beschädigt")), std::string::npos)
      << t.shown().RowText(24);
  EXPECT_EQ(Read(table), OneOfTwo());
}

}  // namespace
}  // namespace vx::app
