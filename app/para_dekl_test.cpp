/*
 * Tests the settings loader with a map standing in for the record, and the case-blind file search
 * in a temporary directory. No database file is needed, because LoadParam01 sees the record only
 * through its reader function.
 */
#include "app/para_dekl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

using expr::Value;

TEST(ParaDekl, SettingsRecordMapsFieldsToVariables) {
  // The record is incomplete on purpose: BRUTTO is missing, and UST holds a number although its
  // variable is a string.
  std::map<std::string, Value> record = {
      {"BELEG_NR", Value::Char("$argon2id$abc   ")},
      {"TRENNZ", Value::Char("N")},
      {"DRUCKER", Value::Char("COM2")},
      {"LAENGE", Value::Int(66)},
      {"LINKS_RAND", Value::Int(5)},
      {"RECHTS", Value::Int(3)},
      {"GWG", Value::Number(Money::FromInt(800), 2)},
      {"LFDAUFNR", Value::Int(1234)},
      {"SOUND", Value::Char("N")},
      {"SCHOENEIN", Value::Char("chr(27)+chr(120)+chr(1)")},
      {"UST", Value::Int(7)},  // wrong type: ignored
  };
  Globals g;
  // Set to a known text beforehand, so that the check below shows the numeric UST field left it
  // alone.
  g.b_ust = "USt";
  LoadParam01(g, [&](std::string_view f) -> std::optional<Value> {
    auto it = record.find(std::string(f));
    if (it == record.end()) return std::nullopt;
    return it->second;
  });
  // The three padding blanks of BELEG_NR are gone.
  EXPECT_EQ(g.p_pass, "$argon2id$abc");
  EXPECT_FALSE(g.strich);
  // No field sets mitkomma directly; it follows TRENNZ through strich.
  EXPECT_FALSE(g.mitkomma);
  EXPECT_EQ(g.d_druck, "COM2");
  EXPECT_EQ(g.d_einheit, "COM2");
  EXPECT_EQ(g.s_laenge, 66);
  EXPECT_EQ(g.d_links, 5);
  EXPECT_EQ(g.y, 3);
  EXPECT_EQ(g.d_gwg, Money::FromInt(800));
  EXPECT_EQ(g.vx_nr, 1234);
  EXPECT_FALSE(g.d_sound);
  EXPECT_EQ(g.d_schoenei, "chr(27)+chr(120)+chr(1)");
  EXPECT_EQ(g.b_ust, "USt");
  EXPECT_FALSE(g.b_buch);  // absent: start value
}

TEST(ParaDekl, FilesAreFoundWithoutRegardToCase) {
  testing::TempDir dir;
  for (const char* f : {"kr.alf", "HILFE.NTX", "Jahrname.ntx"}) std::ofstream(dir / f) << "x";
  // The result keeps the spelling found on disk, not the one asked for.
  EXPECT_EQ(FindNoCase(dir.path(), "KR.ALF")->filename(), "kr.alf");
  EXPECT_FALSE(FindNoCase(dir.path(), "BUCHEN.ALF"));
}

}  // namespace
}  // namespace vx::app
