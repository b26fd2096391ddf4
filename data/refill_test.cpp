/*
 * Runs AppendConverted between small tables held in memory. The first test sends one field at a
 * time through the conversions and refusals, with a new pair of tables for each case. The second
 * moves several records at once and checks memo texts, a deleted record, the limit and the fixup
 * together.
 */
#include "data/refill.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/mem_fs.h"

namespace vx::data {
namespace {

constexpr FieldType C = FieldType::character;
constexpr FieldType N = FieldType::numeric;
constexpr FieldType D = FieldType::date;
constexpr FieldType L = FieldType::logical;
constexpr FieldType M = FieldType::memo;

// stored and expect are UTF-8. The test passes stored through Dos before encoding it and turns the
// result back with ToUtf8, so "Müh" fills its C 3 field with three bytes.
struct Case {
  const char* name;
  FieldDef from;
  std::string stored;  // the old field's bytes (padded to its width here)
  FieldDef to;
  const char* expect;  // the new field's trimmed text, or nullptr: refused
};

// ASSERT_ macros need a function returning void, so a failed creation is recorded with EXPECT_
// here.
std::unique_ptr<Table> Make(FileSystem& fs, const std::string& path,
                            const std::vector<FieldDef>& fields) {
  Result<std::unique_ptr<Table>> t = Table::Create(fs, path, fields);
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  return std::move(*t);
}

// REST exists only in the old table and NEU only in the new one, so each accepted case also shows
// one field dropped and one left blank.
TEST(Refill, ConvertsEachFieldByItsNameAndRefusesWhatWouldBeLost) {
  const Case cases[] = {
      {"same", {"A", C, 5}, "abc", {"A", C, 5}, "abc"},
      {"wider text", {"A", C, 3}, "Müh", {"A", C, 10}, "Müh"},
      {"narrower text, blanks cut", {"A", C, 10}, "abc", {"A", C, 3}, "abc"},
      {"narrower text, content cut", {"A", C, 10}, "abcdef", {"A", C, 3}, nullptr},
      {"wider number", {"A", N, 8, 2}, "  -12.50", {"A", N, 14, 2}, "-12.50"},
      {"more decimals", {"A", N, 6}, "    42", {"A", N, 10, 2}, "42.00"},
      {"number too wide", {"A", N, 10, 2}, "1234567.00", {"A", N, 6, 2}, nullptr},
      {"text to number", {"A", C, 8}, "19,50", {"A", N, 5, 2}, "19.50"},
      {"text no number", {"A", C, 8}, "neunzehn", {"A", N, 5, 2}, nullptr},
      {"number to text", {"A", N, 6, 2}, "  7.00", {"A", C, 6}, "7.00"},
      {"date to text", {"A", D, 8}, "20260131", {"A", C, 10}, "31.01.2026"},
      {"text to date", {"A", C, 10}, "31.01.2026", {"A", D, 8}, "20260131"},
      {"logical to text", {"A", L, 1}, "T", {"A", C, 1}, "T"},
      {"text J to logical", {"A", C, 1}, "J", {"A", L, 1}, "T"},
      {"number to date", {"A", N, 8}, "20260131", {"A", D, 8}, nullptr},
  };
  for (const Case& c : cases) {
    MemFileSystem fs;
    std::unique_ptr<Table> from = Make(fs, "old.dbf", {c.from, {"REST", C, 2}});
    std::vector<char> rec(from->record_length());
    from->Blank(rec.data());
    // Offset 1 skips the deletion mark. The bytes go in as text whatever the field's type, which
    // is why numbers bring their own leading blanks, as "  -12.50" does for width 8.
    EncodeText(Dos(c.stored), from->fields()[0], rec.data() + 1);
    ASSERT_TRUE(from->Append(rec.data()).ok());
    std::unique_ptr<Table> to = Make(fs, "new.dbf", {c.to, {"NEU", N, 3}});
    Result<RefillStats> r = AppendConverted(*from, *to);
    // The number to date case is already refused by the plan, the others while their record is
    // converted; both messages must name the old file.
    if (c.expect == nullptr) {
      EXPECT_FALSE(r.ok()) << c.name;
      if (!r.ok()) {
        EXPECT_NE(r.status().message().find("old.dbf"), std::string::npos) << c.name;
      }
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.status().ToString();
    EXPECT_EQ(r->copied, 1u) << c.name;
    EXPECT_EQ(r->dropped_fields, std::vector<std::string>{"REST"}) << c.name;
    std::vector<char> out(to->record_length());
    ASSERT_TRUE(to->Read(1, out.data()).ok());
    EXPECT_EQ(cp437::ToUtf8(std::string(Trim(FieldBytes(out.data(), to->fields()[0])))),
              c.expect)
        << c.name;
    EXPECT_EQ(Trim(FieldBytes(out.data(), to->fields()[1])), "") << c.name << ": new field";
  }
}

TEST(Refill, CopiesMemoTextsLeavesDeletedRecordsAndStopsAtTheLimit) {
  MemFileSystem fs;
  std::unique_ptr<Table> from = Make(fs, "old.dbf", {{"NAME", C, 10}, {"TEXT", M, 10}});
  std::vector<char> rec(from->record_length());
  for (int i = 1; i <= 4; ++i) {
    from->Blank(rec.data());
    EncodeText("n" + std::to_string(i), from->fields()[0], rec.data() + 1);
    // Offset 11 is the deletion mark plus the ten bytes of NAME.
    ASSERT_TRUE(from->WriteMemo(Dos("Größe ") + std::to_string(i), rec.data() + 11).ok());
    if (i == 2) rec[0] = '*';
    ASSERT_TRUE(from->Append(rec.data()).ok());
  }
  std::unique_ptr<Table> to = Make(fs, "new.dbf", {{"TEXT", M, 10}, {"NAME", C, 12}});
  // Records 1 and 3 arrive: 2 is deleted and 4 lies beyond the limit. The fixup marks the last of
  // NAME's twelve bytes, behind the converted text.
  Result<RefillStats> r = AppendConverted(*from, *to, 3, [](const Table& t, char* out) {
    out[t.fields()[1].offset + 11] = '!';
  });
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->copied, 2u);
  EXPECT_EQ(r->deleted, 1u);
  ASSERT_EQ(to->record_count(), 2u);
  std::vector<char> out(to->record_length());
  ASSERT_TRUE(to->Read(2, out.data()).ok());
  std::string text;
  ASSERT_TRUE(to->ReadMemo(FieldBytes(out.data(), to->fields()[0]), text).ok());
  EXPECT_EQ(text, Dos("Größe 3"));
  EXPECT_EQ(FieldBytes(out.data(), to->fields()[1]), "n3         !");
}

}  // namespace
}  // namespace vx::data
