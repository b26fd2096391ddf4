/*
 * Checks Table and the field codecs against bytes spelled out by hand, so that the layout on disk
 * is fixed and not just the round trip. Most tests use a MemFileSystem: they create a table, let
 * it go, alter its bytes and open it again. The tests of messages and of locks work on real files
 * in a temporary directory. Offsets in the tests follow from the two field lists below and from
 * the one-field table of TinyTable().
 */
#include "data/table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/cp437.h"
#include "data/dbf_field.h"
#include "data/mem_fs.h"
#include "data/posix_fs.h"
#include "data/table_structure.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

// A record has 1 + 5 + 8 + 8 + 1 = 23 bytes, the first being the deletion flag, so the fields
// start at 1, 6, 14 and 22.
const std::vector<FieldDef> kFields = {{"NAME", FieldType::character, 5, 0},
                                       {"BETRAG", FieldType::numeric, 8, 2},
                                       {"DATUM", FieldType::date, 8, 0},
                                       {"OK", FieldType::logical, 1, 0}};
// The memo pointer starts at 1 + 4 = 5, hence the `rec.data() + 5` in the tests. A record has 15
// bytes and the header 32 * 2 + 33 = 97.
const std::vector<FieldDef> kMemoFields = {{"NAME", FieldType::character, 4, 0},
                                           {"TEXT", FieldType::memo, 10, 0}};

std::unique_ptr<Table> MustCreate(FileSystem& fs, const std::string& path,
                                  const std::vector<FieldDef>& fields = kFields) {
  auto t = Table::Create(fs, path, fields);
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  return std::move(*t);
}

// The text starts with the deletion flag, ' ' or '*'. Fields left out at the end become blanks, so
// " X" is a whole record with a blank memo pointer.
std::string Record(const Table& t, std::string_view flag_and_fields) {
  std::string r(flag_and_fields);
  r.resize(t.record_length(), ' ');
  return r;
}

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Without the cast a byte from 0x80 up could be negative as a char and set all the higher bits
  // of v.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(TableTest, NewTableHasTheDbaseIIILayout) {
  MemFileSystem fs;
  auto t = MustCreate(fs, "T.DBF");
  // Split by width this is the flag, "Abc  ", "  -12.50", "20240131" and "T".
  ASSERT_TRUE(t->Append(Record(*t, " Abc    -12.5020240131T").data()).ok());
  ASSERT_TRUE(t->Close().ok());
  std::string b = fs.Contents("T.DBF");
  // The header has 32 bytes in front, 32 for each field and the terminator: 161. With the record's
  // 23 and the end mark the file has 185 bytes.
  const uint32_t hl = 32 * 4 + 33, rl = 1 + 5 + 8 + 8 + 1;
  ASSERT_EQ(b.size(), hl + rl + 1);
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ(Le32(b, 4), 1u);
  EXPECT_EQ(static_cast<unsigned char>(b[8]) + 256 * static_cast<unsigned char>(b[9]), hl);
  EXPECT_EQ(static_cast<unsigned char>(b[10]) + 256 * static_cast<unsigned char>(b[11]), rl);
  EXPECT_EQ(b[29], 0x01);
  // The length is given because the name is padded with zero bytes, at which a plain C string
  // would stop.
  EXPECT_EQ(b.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  // The second descriptor starts at 32 + 32 = 64; its bytes 16 and 17 hold the length and the
  // decimals.
  EXPECT_EQ(b[64 + 16], 8);
  EXPECT_EQ(b[64 + 17], 2);
  EXPECT_EQ(b[hl - 1], 0x0D);
  EXPECT_EQ(b.substr(hl, rl), " Abc    -12.5020240131T");
  EXPECT_EQ(b.back(), 0x1A);
}

TEST(TableTest, MemoTableHasDbtWithHeaderAndTerminatedTexts) {
  MemFileSystem fs;
  auto t = MustCreate(fs, "H.DBF", kMemoFields);
  std::string rec = Record(*t, " X");
  // With its two end marks this text takes 602 bytes, more than one block of 512, so it has to
  // occupy two.
  std::string long_text(600, 'y');
  ASSERT_TRUE(t->WriteMemo("Hallo", rec.data() + 5).ok());
  ASSERT_TRUE(t->Append(rec.data()).ok());
  ASSERT_TRUE(t->WriteMemo(long_text, rec.data() + 5).ok());
  ASSERT_TRUE(t->Append(rec.data()).ok());
  ASSERT_TRUE(t->Close().ok());
  std::string dbf = fs.Contents("H.DBF"), dbt = fs.Contents("H.DBT");
  EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0x83);
  EXPECT_EQ(dbf.substr(97 + 5, 10), "         1");
  // The second record starts 15 bytes after the first, which follows the 97 bytes of the header.
  EXPECT_EQ(dbf.substr(97 + 15 + 5, 10), "         2");
  // Block 0 is the header, block 1 holds "Hallo" and blocks 2 and 3 the long text, so the next
  // free block is 4.
  ASSERT_EQ(dbt.size(), 4u * 512);
  EXPECT_EQ(Le32(dbt, 0), 4u);
  EXPECT_EQ(dbt[16], 0x03);
  EXPECT_EQ(dbt.substr(512, 7), "Hallo\x1A\x1A");
  EXPECT_EQ(dbt.substr(1024 + 600, 2), "\x1A\x1A");

  // The table was created as "H.DBF"; opening it must not depend on the case of the name.
  auto again = Table::Open(fs, "h.dbf");
  ASSERT_TRUE(again.ok()) << again.status().ToString();
  std::string text;
  ASSERT_TRUE((*again)->ReadMemo("         2", text).ok());
  EXPECT_EQ(text, long_text);
  // A blank pointer means that the record has no memo, which is an empty text and no error.
  ASSERT_TRUE((*again)->ReadMemo("          ", text).ok());
  EXPECT_EQ(text, "");
  char ptr[10];
  // The byte 0x1A ends a text on disk, so a memo containing it could not be read back whole. The
  // literal is split because "\x1Ab" would be read as one longer hex escape.
  EXPECT_EQ((*again)
                ->WriteMemo("a\x1A"
                            "b",
                            ptr)
                .code(),
            Code::invalid);
}

TEST(TableTest, StructureIsChecked) {
  // N 5,4 fails because four decimals, the point and one digit before it need six places. "A" and
  // "a" clash because names are compared without case. The name of twelve characters is longer
  // than the 11 bytes a descriptor has for it.
  struct Row {
    std::vector<FieldDef> fields;
    bool ok;
  } rows[] = {
      {{{"A", FieldType::character, 10, 0}}, true},
      {{}, false},
      {{{"", FieldType::character, 1, 0}}, false},
      {{{"TOOLONGNAME1", FieldType::character, 1, 0}}, false},
      {{{"1A", FieldType::character, 1, 0}}, false},
      {{{"A B", FieldType::character, 1, 0}}, false},
      {{{"A", FieldType::character, 1, 0}, {"a", FieldType::numeric, 3, 0}}, false},
      {{{"A", FieldType::character, 255, 0}}, false},
      {{{"A", FieldType::numeric, 5, 2}}, true},
      {{{"A", FieldType::numeric, 5, 4}}, false},
      {{{"A", FieldType::date, 6, 0}}, false},
      {{{"A", FieldType::logical, 2, 0}}, false},
      {{{"A", FieldType::memo, 10, 0}}, true},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // The rows carry no label, so a failure gives the index, counted from 0.
    EXPECT_EQ(CheckStructure(rows[i].fields).ok(), rows[i].ok) << "row " << i;
  }
}

TEST(TableTest, FieldCodecs) {
  // Eight places with two decimals, at offset 0.
  Field n{"N", FieldType::numeric, 8, 2, 0};
  struct Row {
    int64_t cents;
    const char* text;  // nullptr: does not fit
  } rows[] = {{0, "    0.00"}, {-123450, "-1234.50"}, {99999999, "999999.99"}, {12, "    0.12"}};
  for (const Row& r : rows) {
    char out[8];
    Status s = EncodeNumeric(Money::FromCents(r.cents), n, out);
    // A value does not fit when its expected text is longer than the field: 99999999 cents need
    // the nine characters of "999999.99".
    if (std::string(r.text).size() > 8) {
      EXPECT_EQ(s.code(), Code::invalid) << r.cents;
      continue;
    }
    ASSERT_TRUE(s.ok()) << r.cents;
    // The encoder fills exactly the field's width and no terminating zero follows, so the length
    // has to be given.
    EXPECT_EQ(std::string(out, 8), r.text);
    auto back = DecodeNumeric(std::string_view(out, 8), "x");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->Cents(), r.cents);
  }
  // A blank field counts as a number, and blanks on either side of the digits are allowed. A
  // letter among the digits or a field full of asterisks is an error.
  struct Bad {
    const char* bytes;
    bool ok;
  } numbers[] = {{"        ", true}, {"  12.5  ", true}, {"  1x.00 ", false}, {"********", false}};
  for (const Bad& b : numbers) {
    EXPECT_EQ(DecodeNumeric(b.bytes, "T.DBF").ok(), b.ok) << b.bytes;
  }
  // Twenty nines are well-formed digits but lie far above 2^63, about 9.2 * 10^18. The error has
  // to speak of the range instead of the value wrapping round.
  EXPECT_NE(DecodeNumeric("99999999999999999999", "T.DBF")
                .status()
                .message()
                .find(Dos("außerhalb des Bereichs")),
            std::string::npos);
  // Blanks and zeros are both the empty date.
  EXPECT_TRUE(DecodeDate("        ", "x")->empty());
  EXPECT_TRUE(DecodeDate("00000000", "x")->empty());
  EXPECT_EQ(*DecodeDate("20240229", "x"), Date::Ymd(2024, 2, 29));
  // 2023 is no leap year, so the day is checked against the calendar and not just against 31.
  EXPECT_FALSE(DecodeDate("20230229", "x").ok());
  for (char c : std::string("TtYy")) EXPECT_TRUE(DecodeLogical(std::string(1, c)));
  // A logical field has two results and no error: '?' and a blank read as false.
  for (char c : std::string("FfNn? ")) EXPECT_FALSE(DecodeLogical(std::string(1, c)));
  EXPECT_EQ(*DecodeMemoPointer("        12", "x"), 12u);
  EXPECT_EQ(*DecodeMemoPointer(std::string(10, '\0'), "x"), 0u);
  EXPECT_FALSE(DecodeMemoPointer("   12abc  ", "x").ok());
}

// Builds a valid one-field table (C 3) with `n` records as bytes.
std::string TinyTable(uint32_t count_in_header, int records, bool eof = true) {
  std::string h(65, '\0');
  h[0] = 0x03;
  h[4] = static_cast<char>(count_in_header);
  h[8] = 65;
  h[10] = 4;
  std::memcpy(&h[32], "A", 1);
  h[43] = 'C';
  h[48] = 3;
  h[64] = 0x0D;
  // The digit wraps at ten, so each record keeps its 4 bytes however many are asked for.
  for (int i = 0; i < records; ++i) h += " r" + std::to_string(i % 10) + " ";
  if (eof) h += '\x1A';
  return h;
}

// What the user reads in the error window: German, naming the file
// without its directory, under the code callers decide by.
TEST(TableTest, FailuresNameTheFileInGerman) {
  vx::testing::TempDir dir;
  PosixFileSystem fs;
  const std::string path = (dir.path() / "X.DBF").string();
  // The stream is a temporary: it is closed at the end of this statement, so the bytes are in the
  // file before it is opened.
  std::ofstream(path, std::ios::binary) << TinyTable(1, 1);
  // This exclusive open has to last while the rows are built, because the "in use" row opens the
  // same file again and must be refused.
  auto first = Table::Open(fs, path, TableOptions{.shared = false});
  ASSERT_TRUE(first.ok());
  struct Row {
    const char* what;
    Status status;
    Code code;
    const char* text;
  } rows[] = {
      {"missing", Table::Open(fs, (dir.path() / "FEHLT.DBF").string()).status(), Code::not_found,
       "FEHLT.DBF"},
      {"in use", Table::Open(fs, path, TableOptions{.shared = false}).status(), Code::locked,
       "Datei X.DBF wird an einem anderen Arbeitsplatz benutzt"},
      {"no record", (*first)->Peek(7).status(), Code::invalid, "Datei X.DBF: Satz 7 gibt es nicht"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.status.code(), r.code) << r.what;
    // Searches for a part of the message, since it may say more. The expected text goes through
    // Dos() so that it has the encoding of the messages.
    EXPECT_NE(r.status.message().find(Dos(r.text)), std::string::npos)
        << r.what << ": " << r.status.message();
  }
}

TEST(TableTest, HostileFilesGiveCorruptOrAreRepairedWithoutLoss) {
  // The file size alone does not settle the count. "junk after end mark" has 13 bytes behind the
  // header, room for three records, but the 0x1A where record 2 would start ends the table after
  // one. The torn append has 10 bytes there, which are two whole records and two bytes to ignore.
  struct Row {
    const char* what;
    std::string bytes;
    Code code;       // ok: opens
    uint32_t count;  // record count when it opens
  } rows[] = {
      {"valid", TinyTable(3, 3), Code::ok, 3},
      {"valid without end mark", TinyTable(3, 3, false), Code::ok, 3},
      {"header 0x00 after terminator",
       [] {
         // The header now claims 66 bytes and has a zero behind its terminator. The record " abc"
         // starts at 66; reading from 65 would take the zero for its deletion flag.
         std::string s = TinyTable(1, 0, false);
         s[8] = 66;
         s.insert(65, 1, '\0');
         return s + " abc";
       }(),
       Code::ok, 1},
      {"empty file", "", Code::corrupt, 0},
      {"short header", TinyTable(0, 0).substr(0, 20), Code::corrupt, 0},
      {"bad version",
       [] {
         auto s = TinyTable(0, 0);
         s[0] = 0x30;
         return s;
       }(),
       Code::corrupt, 0},
      {"header longer than file",
       [] {
         // The whole file has 66 bytes, so a header of 200 would run past its end.
         auto s = TinyTable(0, 0);
         s[8] = static_cast<char>(200);
         return s;
       }(),
       Code::corrupt, 0},
      {"record length wrong",
       [] {
         // The one field and the flag add up to 4, which contradicts a record length of 9.
         auto s = TinyTable(0, 0);
         s[10] = 9;
         return s;
       }(),
       Code::corrupt, 0},
      {"bad field type",
       [] {
         auto s = TinyTable(0, 0);
         s[43] = 'X';
         return s;
       }(),
       Code::corrupt, 0},
      {"zero field length",
       [] {
         auto s = TinyTable(0, 0);
         s[48] = 0;
         return s;
       }(),
       Code::corrupt, 0},
      {"no terminator",
       [] {
         // The header ends with this byte, so nothing within its length marks the end of the field
         // descriptors.
         auto s = TinyTable(0, 0, false);
         s[64] = 'Z';
         return s;
       }(),
       Code::corrupt, 0},
      {"truncated: header names more", TinyTable(5, 3), Code::corrupt, 0},
      {"crash after append: more records", TinyTable(1, 3), Code::ok, 3},
      {"torn append: partial record", TinyTable(2, 2, false) + " r", Code::ok, 2},
      {"junk after end mark", TinyTable(1, 1) + "garbage!", Code::ok, 1},
      {"huge count",
       [] {
         // Byte 7 is the highest of the count, which becomes 0x7F000000 = 2130706432. At 4 bytes a
         // record that is over 8.5 * 10^9 bytes, more than 32 bits can hold.
         auto s = TinyTable(0, 1);
         s[7] = 0x7F;
         return s;
       }(),
       Code::corrupt, 0},
  };
  for (const Row& r : rows) {
    MemFileSystem fs;
    fs.SetContents("X.DBF", r.bytes);
    auto t = Table::Open(fs, "X.DBF");
    EXPECT_EQ(t.ok() ? Code::ok : t.status().code(), r.code)
        << r.what << ": " << t.status().ToString();
    if (!t.ok()) {
      // rfind() with position 0 tests whether the message starts with this text.
      EXPECT_EQ(t.status().message().rfind(Dos("Datei X.DBF ist beschädigt"), 0), 0u)
          << r.what << ": " << t.status().message();
      continue;
    }
    EXPECT_EQ((*t)->record_count(), r.count) << r.what;
    // Records are numbered from 1. Each one counted has to be readable, so a count taken from the
    // file must not reach beyond it.
    for (uint32_t i = 1; i <= (*t)->record_count(); ++i) {
      EXPECT_TRUE((*t)->Peek(i).ok()) << r.what << " record " << i;
    }
  }
}

// Every bit of the header and of the first record flipped in turn: the
// table opens and every record and memo reads, or a Status names the file.
TEST(TableTest, EveryFlippedHeaderBitIsHandled) {
  // The undamaged pair of files is made once. The inner block lets the table go before its bytes
  // are fetched.
  MemFileSystem clean;
  {
    auto t = MustCreate(clean, "F.DBF", kMemoFields);
    std::string rec = Record(*t, " AB");
    ASSERT_TRUE(t->WriteMemo("text", rec.data() + 5).ok());
    ASSERT_TRUE(t->Append(rec.data()).ok());
    ASSERT_TRUE(t->Close().ok());
  }
  const std::string dbf = clean.Contents("F.DBF"), dbt = clean.Contents("F.DBT");
  // The file has 97 + 15 + 1 = 113 bytes, so the loops make 904 variants.
  for (size_t at = 0; at < dbf.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      // Starts from the undamaged bytes again, so exactly one bit differs in each variant.
      std::string bytes = dbf;
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
      MemFileSystem fs;
      fs.SetContents("F.DBF", bytes);
      fs.SetContents("F.DBT", dbt);
      auto t = Table::Open(fs, "F.DBF");
      if (!t.ok()) {
        // "F.D" matches the table as well as its memo file, since either may be the one the error
        // names.
        EXPECT_NE(t.status().message().find("F.D"), std::string::npos) << at << "/" << bit;
        continue;
      }
      for (uint32_t r = 1; r <= (*t)->record_count(); ++r) {
        auto p = (*t)->Peek(r);
        // Opening may refuse a damaged header, but once it has accepted a count, each record up to
        // it has to be there.
        ASSERT_TRUE(p.ok()) << at << "/" << bit;
        for (const Field& f : (*t)->fields()) {
          if (f.type != FieldType::memo) continue;
          std::string text;
          Status s = (*t)->ReadMemo(FieldBytes(*p, f), text);
          // A flipped bit in the pointer can make the "1" a "3". That block lies beyond the memo
          // file, so the error has to name the .DBT.
          EXPECT_TRUE(s.ok() || s.message().find("F.DBT") != std::string::npos) << at;
        }
      }
    }
  }
}

TEST(TableTest, TruncatedTableOpensOnlyForRepair) {
  MemFileSystem fs;
  // The header names 5 records, but the 13 bytes behind it hold 3 and the end mark.
  fs.SetContents("X.DBF", TinyTable(5, 3));
  TableOptions repair;
  repair.accept_truncated = true;
  auto t = Table::Open(fs, "X.DBF", repair);
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  EXPECT_EQ((*t)->record_count(), 3u);
  // Closing has to write the lower count, or the second open, which uses the default options,
  // would be refused. RepairCount() relies on the same steps.
  ASSERT_TRUE((*t)->Close().ok());
  auto again = Table::Open(fs, "X.DBF");
  ASSERT_TRUE(again.ok()) << again.status().ToString();
  EXPECT_EQ((*again)->record_count(), 3u);
}

// An append whose header update never reached the disk: the record is
// taken in, and the next flush writes the count, also when nothing else
// changes, so header and body agree again.
TEST(TableTest, RecordsBeyondTheCountAreCountedInTheHeaderAgain) {
  MemFileSystem fs;
  {
    // The second append is not followed by Flush() or Close(): the table just goes out of scope.
    auto t = MustCreate(fs, "X.DBF");
    ASSERT_TRUE(t->Append(Record(*t, " AAAA").data()).ok());
    ASSERT_TRUE(t->Flush().ok());
    // The record is marked deleted and still has to count, since deletion is a flag and leaves the
    // record in place.
    ASSERT_TRUE(t->Append(Record(*t, "*BBBB").data()).ok());
  }
  std::string bytes = fs.Contents("X.DBF");
  // Puts the count back to 1 in bytes 4 to 7. The length is needed because three of the four bytes
  // are zero.
  bytes.replace(4, 4, std::string("\x01\0\0\0", 4));  // the header as before the append
  fs.SetContents("X.DBF", bytes);
  {
    auto t = Table::Open(fs, "X.DBF");
    ASSERT_TRUE(t.ok());
    EXPECT_EQ((*t)->record_count(), 2u);
    ASSERT_TRUE((*t)->Close().ok());
  }
  EXPECT_EQ(Le32(fs.Contents("X.DBF"), 4), 2u);
}

TEST(TableTest, AppendAfterTornRecordOverwritesIt) {
  MemFileSystem fs;
  // Two whole records end at 65 + 8 = 73, and the two torn bytes make the file 75 long. Record 3
  // has to be written at 73; appended at the end of the file it would be out of step by two bytes.
  fs.SetContents("X.DBF", TinyTable(2, 2, false) + " r");
  auto t = Table::Open(fs, "X.DBF");
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE((*t)->Append(" new").ok());
  ASSERT_TRUE((*t)->Close().ok());
  auto again = Table::Open(fs, "X.DBF");
  ASSERT_TRUE(again.ok());
  ASSERT_EQ((*again)->record_count(), 3u);
  // Peek() gives a pointer into the record, so the four bytes are taken by length.
  EXPECT_EQ(std::string(*(*again)->Peek(3), 4), " new");
}

TEST(TableTest, MemoPointersOutsideTheFileAreCorrupt) {
  MemFileSystem fs;
  auto t = MustCreate(fs, "M.DBF", kMemoFields);
  char ptr[10];
  ASSERT_TRUE(t->WriteMemo("abc", ptr).ok());
  std::string text;
  // The file has blocks 0 and 1. Block 0 is the header and block 9 is past the end. 4294967295
  // fits in 32 bits, but its byte offset does not. 99999999999 exceeds 32 bits by itself, and the
  // last pointer has a blank between its digits.
  const char* bad[] = {"         0", "         9", "4294967295", " 99999999999", "  1 2     "};
  for (const char* p : bad) {
    Status s = t->ReadMemo(p, text);
    EXPECT_EQ(s.code(), Code::corrupt) << p;
    EXPECT_NE(s.message().find("M.DBT"), std::string::npos) << p;
  }
  // The failed reads must leave the table usable for a good pointer.
  ASSERT_TRUE(t->ReadMemo(std::string_view(ptr, 10), text).ok());
  EXPECT_EQ(text, "abc");
}

TEST(TableTest, MemoWithoutEndMarkReadsToEndOfFileAndDamagedHeaderIsNotTrusted) {
  MemFileSystem fs;
  {
    auto t = MustCreate(fs, "M.DBF", kMemoFields);
    ASSERT_TRUE(t->Close().ok());
  }
  std::string dbt = fs.Contents("M.DBT");
  dbt[0] = 1;  // next free says 1 although block 1 is used below
  // Lands at offset 512, the start of block 1, and has no end marks behind it.
  dbt += "old text";
  fs.SetContents("M.DBT", dbt);
  auto t = Table::Open(fs, "M.DBF");
  ASSERT_TRUE(t.ok());
  std::string text;
  ASSERT_TRUE((*t)->ReadMemo("         1", text).ok());
  EXPECT_EQ(text, "old text");
  char ptr[10];
  ASSERT_TRUE((*t)->WriteMemo("new", ptr).ok());
  // The file has 512 + 8 = 520 bytes, which rounds up to block 2. Following the header's 1 would
  // have overwritten the old text.
  EXPECT_EQ(std::string(ptr, 10), "         2");
  ASSERT_TRUE((*t)->ReadMemo("         1", text).ok());
  // Just the first 8 bytes are compared: the text still has no end mark of its own, so reading may
  // go on into what follows it.
  EXPECT_EQ(text.substr(0, 8), "old text");
}

TEST(TableTest, MissingMemoFileIsReported) {
  MemFileSystem fs;
  { MustCreate(fs, "M.DBF", kMemoFields)->Close(); }
  // The table itself is intact and still declares a memo field, so opening it without the .DBT has
  // to fail at once.
  ASSERT_TRUE(fs.Remove("M.DBT").ok());
  auto t = Table::Open(fs, "M.DBF");
  EXPECT_EQ(t.status().code(), Code::not_found);
}

TEST(TableTest, PackKeepsLiveRecordsInOrderAndZapEmpties) {
  MemFileSystem fs;
  auto t = MustCreate(fs, "P.DBF", kMemoFields);
  for (int i = 0; i < 5; ++i) {
    // Records with an odd i are marked deleted, which leaves 0, 2 and 4.
    std::string rec = Record(*t, (i % 2 ? "*" : " ") + std::to_string(i));
    ASSERT_TRUE(t->WriteMemo("memo" + std::to_string(i), rec.data() + 5).ok());
    ASSERT_TRUE(t->Append(rec.data()).ok());
  }
  ASSERT_TRUE(t->Pack().ok());
  ASSERT_EQ(t->record_count(), 3u);
  for (uint32_t r = 1; r <= 3; ++r) {
    const char* p = *t->Peek(r);
    // Records 1, 2 and 3 now hold '0', '2' and '4', in their old order.
    EXPECT_EQ(p[1], static_cast<char>('0' + 2 * (r - 1)));
    std::string text;
    ASSERT_TRUE(t->ReadMemo(std::string_view(p + 5, 10), text).ok());
    // Each record that was kept has to lead to its own text, wherever packing has put the memos.
    EXPECT_EQ(text, "memo" + std::to_string(2 * (r - 1)));
  }
  EXPECT_FALSE(fs.Exists("P.PAK"));
  ASSERT_TRUE(t->Zap().ok());
  EXPECT_EQ(t->record_count(), 0u);
  ASSERT_TRUE(t->Close().ok());
  // The header's 97 bytes and the end mark are left; the memo file shrinks to its header block.
  EXPECT_EQ(fs.Contents("P.DBF").size(), 32u * 3 + 1 + 1);
  EXPECT_EQ(fs.Contents("P.DBT").size(), 512u);
}

TEST(TableTest, OpenModesAndLocksConflictLikeTwoPrograms) {
  vx::testing::TempDir dir;
  PosixFileSystem fs;
  std::string path = (dir / "L.DBF").string();
  { MustCreate(fs, path)->Close(); }
  {
    // Without options a table is opened for exclusive use, so even a shared open is refused. The
    // block ends that use before the shared opens below.
    auto ex = Table::Open(fs, path);
    ASSERT_TRUE(ex.ok());
    EXPECT_EQ(Table::Open(fs, path, {.shared = true}).status().code(), Code::locked);
  }
  auto a = Table::Open(fs, path, {.shared = true});
  auto b = Table::Open(fs, path, {.shared = true});
  ASSERT_TRUE(a.ok() && b.ok());
  // Two shared opens get along, but an exclusive one has to wait until both are closed.
  EXPECT_EQ(Table::Open(fs, path).status().code(), Code::locked);
  std::string rec(' ', (*a)->record_length());
  rec.assign((*a)->record_length(), ' ');
  ASSERT_TRUE((*a)->Append(rec.data()).ok());
  // The record was appended through `a`; Refresh() is how `b` takes in the new count.
  ASSERT_TRUE((*b)->Refresh().ok());
  EXPECT_EQ((*b)->record_count(), 1u);
  // One locked record keeps the other user from that record and from locking the whole file. Once
  // it is released the same holds the other way round: the file lock of `b` covers record 1.
  ASSERT_TRUE((*a)->LockRecord(1).ok());
  EXPECT_EQ((*b)->LockRecord(1).code(), Code::locked);
  EXPECT_EQ((*b)->LockFile().code(), Code::locked);
  (*a)->UnlockRecord(1);
  ASSERT_TRUE((*b)->LockFile().ok());
  EXPECT_EQ((*a)->LockRecord(1).code(), Code::locked);
  // `b` holds the file lock here, so no lock is in the way. Zap() is invalid because the table was
  // opened shared.
  EXPECT_EQ((*b)->Zap().code(), Code::invalid);
  // Creating over a table another program has open leaves it alone.
  EXPECT_EQ(Table::Create(fs, path, kMemoFields).status().code(), Code::locked);
  EXPECT_EQ((*b)->Structure(), kFields);
  // A read-only open gets in beside the two shared ones, although it does not ask for sharing
  // itself.
  auto ro = Table::Open(fs, path, {.read_only = true});
  ASSERT_TRUE(ro.ok()) << ro.status().ToString();
  EXPECT_EQ((*ro)->record_count(), 1u);
}

// A table and memo file as another dBASE tool writes them: descriptors with
// field offsets in their reserved bytes, a memo header without the version
// byte, memo blocks not padded at the end of the file.
TEST(TableTest, ReadsWhatAnotherToolWrote) {
  // The length is passed because the literal is full of zero bytes: 32 + 5 * 32 + 1 = 193, which
  // is also the 0xC1 in the header. A record has 1 + 10 + 12 + 8 + 1 + 10 = 42 bytes, the 0x2A.
  const std::string header(
      "\x83\x7e\x0c\x16\x03\x00\x00\x00\xc1\x00\x2a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00"
      "NAME\0\0\0\0\0\0\0C\x01\0\0\0\x0a\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "BETRAG\0\0\0\0\0N\x0b\0\0\0\x0c\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "DATUM\0\0\0\0\0\0D\x17\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "OK\0\0\0\0\0\0\0\0\0L\x1f\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "TEXT\0\0\0\0\0\0\0M\x20\0\0\0\x0a\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "\x0d",
      193);
  // Byte 0x81 is the u umlaut of code page 437. The second record is deleted and has a blank date;
  // the third has '?' as its logical value.
  const std::string records =
      " M\x81ller        -1234.5019941231T         1"
      "*Abel              0.00        F         2"
      " Zorn             99.9920000101?         4\x1a";
  std::string dbt(512, '\0');
  dbt[0] = 5;
  auto block = [&](const std::string& text) {
    dbt += text + "\x1a\x1a";
    // Rounds up to whole blocks: 512 + 11 + 2 = 525 becomes 1024, so the next text starts at block
    // 2.
    dbt.resize((dbt.size() + 511) / 512 * 512, '\0');
  };
  block("Hallo\r\nWelt");
  block(std::string(600, 'y'));
  // Block 4 is an empty text, added without block() so that the file ends unpadded at 2048 + 2 =
  // 2050 bytes.
  dbt += "\x1a\x1a";
  MemFileSystem fs;
  fs.SetContents("py.dbf", header + records);
  fs.SetContents("py.dbt", dbt);
  auto t = Table::Open(fs, "PY.DBF");
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  ASSERT_EQ((*t)->record_count(), 3u);
  // The memo file is found whatever the case of its name, and the path has the spelling used on
  // disk.
  EXPECT_EQ((*t)->memo_path(), "py.dbt");
  // nullptr stands for the 600 characters of the second memo.
  const char* expected_memo[] = {"Hallo\r\nWelt", nullptr, ""};
  for (uint32_t r = 1; r <= 3; ++r) {
    const char* rec = *(*t)->Peek(r);
    const auto& f = (*t)->fields();
    ASSERT_EQ(f.size(), 5u);
    // The flag and the ten bytes of NAME come first. Offsets follow from the field widths.
    EXPECT_EQ(f[1].offset, 11);
    std::string text;
    ASSERT_TRUE((*t)->ReadMemo(FieldBytes(rec, f[4]), text).ok()) << r;
    EXPECT_EQ(text, expected_memo[r - 1] ? expected_memo[r - 1] : std::string(600, 'y')) << r;
  }
  const char* rec = *(*t)->Peek(1);
  EXPECT_EQ(DecodeNumeric(FieldBytes(rec, (*t)->fields()[1]), "")->Cents(), -123450);
  EXPECT_EQ(*DecodeDate(FieldBytes(rec, (*t)->fields()[2]), ""), Date::Ymd(1994, 12, 31));
  char ptr[10];
  ASSERT_TRUE((*t)->WriteMemo("neu", ptr).ok());
  EXPECT_EQ(std::string(ptr, 10), "         5");  // after the unpadded last block
}

TEST(TableTest, StructureExtendedRoundTrip) {
  MemFileSystem fs;
  ASSERT_TRUE(CopyStructureExtended(fs, kMemoFields, "DUMMY.TMP").ok());
  ASSERT_TRUE(CreateFromStructureExtended(fs, "DUMMY.TMP", "NEU.DBF").ok());
  auto t = Table::Open(fs, "NEU.DBF");
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  EXPECT_EQ((*t)->Structure(), kMemoFields);
  // The memo field has to survive the round trip as such, since it is what makes the new table
  // need a .DBT.
  EXPECT_TRUE(fs.Exists("NEU.DBT"));
  ASSERT_TRUE((*t)->Close().ok());

  // Three places cannot hold five decimals, yet writing the description succeeds, as both numbers
  // fit their columns. The error comes when a table is to be created from it.
  ASSERT_TRUE(CopyStructureExtended(fs, {{"A", FieldType::numeric, 3, 5}}, "BAD.TMP").ok());
  EXPECT_EQ(CreateFromStructureExtended(fs, "BAD.TMP", "X.DBF").code(), Code::invalid);
  // NEU.DBF is a valid table but has none of the four columns, so it describes no structure.
  EXPECT_EQ(CreateFromStructureExtended(fs, "NEU.DBF", "X.DBF").code(), Code::invalid);
}

}  // namespace
}  // namespace vx::data

namespace vx::data {
namespace {

// One width rule for creating tables and for the installer's templates.
TEST(TableTest, FieldWidthsFollowOneRule) {
  // Decimals need two more places, for the point and a digit before it: 19,17 fits and 19,18 does
  // not. The other rows lie on either side of a limit, such as 20 and 21 places for a number or
  // 254 and 255 for text.
  struct Row {
    FieldType type;
    int length, decimals;
    bool fits;
  } rows[] = {
      {FieldType::numeric, 20, 0, true},     {FieldType::numeric, 21, 0, false},
      {FieldType::numeric, 19, 17, true},    {FieldType::numeric, 19, 18, false},
      {FieldType::numeric, 1, 0, true},      {FieldType::numeric, 0, 0, false},
      {FieldType::numeric, 14, -1, false},   {FieldType::character, 254, 0, true},
      {FieldType::character, 255, 0, false}, {FieldType::character, 10, 2, false},
      {FieldType::date, 8, 0, true},         {FieldType::date, 10, 0, false},
      {FieldType::logical, 1, 0, true},      {FieldType::memo, 10, 0, true},
      {FieldType::memo, 8, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(1, static_cast<char>(r.type)) + " " + std::to_string(r.length) + "," +
                 std::to_string(r.decimals));
    EXPECT_EQ(FieldFits(r.type, r.length, r.decimals), r.fits);
    // Each row is a structure of its own with a valid name, so the width alone decides, and
    // CheckStructure() has to agree with FieldFits().
    EXPECT_EQ(CheckStructure({{"F", r.type, r.length, r.decimals}}).ok(), r.fits);
  }
}

}  // namespace
}  // namespace vx::data
