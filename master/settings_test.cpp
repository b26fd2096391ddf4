/*
 * Tests the port check, the rules of the password field and the round trip of the settings record.
 * The record tests build PARAM01.DBF in an in-memory file system, load it into fresh globals, save
 * it again and compare the stored characters. Write makes the file, Open gives an area on its
 * first record and Flags reads the switches back; each of them relies on the area of the step
 * before being closed.
 */
#include "master/settings.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

#include "data/files.h"
#include "data/mem_fs.h"
#include "data/session.h"
#include "data/table.h"
#include "master/password.h"

namespace vx::master {
namespace {

// "PT1," and "1,LP" do occur inside the port list, at offsets 1 and 3, so they show that matches
// count only at the start of a name.
TEST(IsPrinterPort, OnlyTheFivePortNames) {
  struct Row {
    const char* text;
    bool ok;
  } rows[] = {
      {"LPT1", true},  {"LPT2", true},  {"COM1", true},  {"COM2", true},       {"COM3", true},
      {"LPT3", false}, {"COM4", false}, {"PT1,", false}, {"1,LP", false},      {"LPT", false},
      {"", false},     {"    ", false}, {"lpt1", false}, {"LPT1,LPT2", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsPrinterPort(r.text), r.ok) << r.text;
}

TEST(PasswordField, PlaceholderKeepsClearedRemovesTypedHashes) {
  const std::string set = HashPassword("Geheim");
  EXPECT_EQ(PasswordPlaceholder(set), "********");
  EXPECT_EQ(PasswordPlaceholder(""), "        ");
  // A value of the old substitution counts as a set password too.
  EXPECT_EQ(PasswordPlaceholder(PassVer("alt")), "********");

  // Untouched stars must give back the very same hash; a new one would differ by its salt.
  EXPECT_EQ(*PasswordToStore(set, "********"), set);
  EXPECT_EQ(*PasswordToStore(set, "        "), "");
  EXPECT_EQ(*PasswordToStore("", "        "), "");

  // The typed blanks are dropped before hashing, so "Neu" alone verifies.
  Result<std::string> fresh = PasswordToStore(set, "Neu  ");
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(Classify(*fresh), StoredPassword::hash);
  EXPECT_TRUE(VerifyPassword(*fresh, "Neu"));
  EXPECT_FALSE(VerifyPassword(*fresh, "Geheim"));
  // Without a stored password eight stars are a password like any other.
  Result<std::string> stars = PasswordToStore("", "********");
  ASSERT_TRUE(stars.ok());
  EXPECT_TRUE(VerifyPassword(*stars, "********"));
}

// PARAM01.DBF of the data model with one record whose yes/no fields hold
// `flags` (BRUTTO, BERECHNEN, TRENNZ, INFO, SOUND, WARTEN, PR_PRUEF,
// BRIEFKOPF, one character each).
class SettingsRecordTest : public ::testing::Test {
 protected:
  // The position in this array is the position in the flag strings and in the expected bools.
  // WARTEN comes before PR_PRUEF here, unlike in the table of settings.cpp, so only this order
  // counts for reading the cases.
  static constexpr std::string_view kFlagFields[] = {
      data::param01::kBrutto,  data::param01::kBerechnen, data::param01::kTrennz,
      data::param01::kInfo,    data::param01::kSound,     data::param01::kWarten,
      data::param01::kPrPruef, data::param01::kBriefkopf};
  void Write(std::string_view flags) {
    auto t = data::Table::Create(fs, "PARAM01.DBF",
                                 data::FieldDefsOf(data::Spec(data::TableId::param01)));
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    // The new table is closed before the session opens the same file.
    ASSERT_TRUE((*t)->Close().ok());
    data::WorkArea& a = Open();
    ASSERT_TRUE(a.AppendBlank().ok());
    for (size_t i = 0; i < std::size(kFlagFields); ++i) {
      // Each field gets one character as raw bytes, so a blank can be stored where "J" or "N"
      // would normally stand.
      ASSERT_TRUE(a.PutRaw(kFlagFields[i], flags.substr(i, 1)).ok());
    }
    ASSERT_TRUE(a.PutRaw(data::param01::kDrucker, "LPT1").ok());
    ASSERT_TRUE(a.PutRaw(data::param01::kWaehrung, "EUR").ok());
    ASSERT_TRUE(a.Put(data::param01::kLaenge, expr::Value::Int(58)).ok());
    ASSERT_TRUE(a.Put(data::param01::kGwg, expr::Value::Number(Money::FromInt(800), 2)).ok());
    // Closing here lets the test open the record anew. A failed ASSERT in this helper leaves only
    // the helper, not the test that called it.
    ASSERT_TRUE(session.Close(a.number()).ok());
  }
  // The reference is good only while the area stays open; the caller closes it by its number.
  data::WorkArea& Open() {
    auto a = session.Use("PARAM01.DBF");
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    EXPECT_TRUE((*a)->GoTop().ok());
    return **a;
  }
  std::string Flags() {
    data::WorkArea& a = Open();
    std::string out;
    for (std::string_view f : kFlagFields) out += std::string(a.Raw(f));
    EXPECT_TRUE(session.Close(a.number()).ok());
    return out;
  }
  // The session works on this file system, so it is declared after it and destroyed before it.
  data::MemFileSystem fs;
  data::Session session{fs};
};

TEST_F(SettingsRecordTest, SwitchesReadOnceAndWrittenBackAsJaNein) {
  struct Case {
    const char* stored;
    // b_buch, b_bere, strich, d_info, d_sound, d_warten, druck_prue, d_brief
    bool read[8];
    const char* saved;  // after load and save
  } cases[] = {
      {"JJJJJJJJ", {true, true, true, true, true, true, true, true}, "JJJJJJJJ"},
      {"NNNNNNNN", {false, false, false, false, false, false, false, false}, "NNNNNNNN"},
      {"JNJNJNJN", {true, false, true, false, true, false, true, false}, "JNJNJNJN"},
      // Blank fields of an older file keep the start values: comma and sound on.
      {"        ", {false, false, true, false, true, false, false, false}, "NNJNJNNN"},
  };
  for (const Case& c : cases) {
    Write(c.stored);
    const std::string before = fs.Contents("PARAM01.DBF");
    // New globals for every case, so a blank field shows the start value and not what the previous
    // case loaded.
    app::Globals g;
    data::WorkArea& a = Open();
    ASSERT_TRUE(LoadSettings(a, g).ok()) << c.stored;
    const bool read[] = {g.b_buch,  g.b_bere,   g.strich,     g.d_info,
                         g.d_sound, g.d_warten, g.druck_prue, g.d_brief};
    for (size_t i = 0; i < std::size(read); ++i) {
      EXPECT_EQ(read[i], c.read[i]) << c.stored << " " << kFlagFields[i];
    }
    EXPECT_EQ(g.mitkomma, g.strich) << c.stored;
    ASSERT_TRUE(SaveSettings(a, g).ok()) << c.stored;
    ASSERT_TRUE(session.Close(a.number()).ok());
    EXPECT_EQ(Flags(), c.saved) << c.stored;
    // A record that holds "J"/"N" is the same file after loading and saving.
    if (std::string_view(c.stored) == c.saved) {
      // This also covers the text and number fields: loading trims them, and saving must pad them
      // back to the same bytes.
      EXPECT_TRUE(fs.Contents("PARAM01.DBF") == before) << c.stored;
    }
    // The next case creates the file again under the same name.
    ASSERT_TRUE(fs.Remove("PARAM01.DBF").ok());
  }
  // A switch changed in the dialogue is stored as "J" or "N".
  Write("NNJNJNNN");
  app::Globals g;
  data::WorkArea& a = Open();
  ASSERT_TRUE(LoadSettings(a, g).ok());
  g.b_buch = true;
  g.d_sound = false;
  ASSERT_TRUE(SaveSettings(a, g).ok());
  ASSERT_TRUE(session.Close(a.number()).ok());
  EXPECT_EQ(Flags(), "JNJNNNNN");
}

}  // namespace
}  // namespace vx::master
