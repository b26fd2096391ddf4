#include "data/record_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/task.h"
#include "base/text.h"
#include "data/mem_fs.h"

namespace vx::data {
namespace {

// The numeric view reads every field as ParseNumeric reads its bytes: the
// usual shapes on the short path, the rest through the general reader.
TEST(RecordScannerTest, NumericViewReadsAsParseNumeric) {
  std::mt19937 rng(3);
  const std::string alphabet = "  -.0123456789*";
  for (int i = 0; i < 300000; ++i) {
    Field f;
    f.type = FieldType::numeric;
    f.length = static_cast<int>(rng() % 20) + 1;
    f.decimals = f.length > 2 ? static_cast<int>(rng() % std::min(f.length - 1, 8)) : 0;
    f.offset = 1;
    std::string rec(static_cast<size_t>(f.length) + 2, ' ');
    const int shape = static_cast<int>(rng() % 3);
    if (shape == 0) {  // as the program writes numbers
      const int64_t cents = static_cast<int64_t>(rng() % 2000000000) - 1000000000;
      const int64_t scale = rng() % 3 == 0 ? 1 : 100000;
      const Money m = Money::FromCents(cents / scale);
      (void)EncodeNumeric(m, f, rec.data() + 1);
    } else {
      for (int k = 0; k < f.length; ++k) {
        rec[static_cast<size_t>(k) + 1] =
            shape == 1 ? alphabet[rng() % alphabet.size()] : "0123456789"[rng() % 10];
      }
      if (f.decimals > 0 && rng() % 2 == 0) rec[static_cast<size_t>(f.length - f.decimals)] = '.';
    }
    Money fast, general;
    const std::string_view bytes(rec.data() + 1, static_cast<size_t>(f.length));
    const bool ok = ParseNumeric(bytes, &general);
    ASSERT_EQ(NumericView(f).Read(rec.data(), &fast), ok) << '"' << bytes << '"';
    if (ok) {
      ASSERT_EQ(fast, general) << '"' << bytes << "\" N " << f.length << "," << f.decimals;
    }
  }
}

// The stored shapes of amounts in fields of two decimals, as the short
// paths see them: below a million on the narrow one, up to the widest
// whole part on the wide one, everything else through the general reader.
TEST(RecordScannerTest, NumericViewReadsAmountsOfTwoDecimals) {
  struct Case {
    int length;
    const char* bytes;  // the field, `length` bytes
    bool ok;
    int64_t micros;
  };
  const Case cases[] = {
      {14, "          0.00", true, 0},
      {14, "         -0.00", true, 0},
      {14, "         -0.01", true, -10000},
      {14, "         37.73", true, 37730000},
      {14, "        -37.73", true, -37730000},
      {14, "     999999.99", true, 999999990000},  // the widest on the narrow path
      {14, "    -999999.99", true, -999999990000},
      {14, "    1000000.00", true, 1000000000000},  // on the wide path
      {14, "   -1234567.89", true, -1234567890000},
      {14, "   12345678.90", true, 12345678900000},  // eight whole digits
      {14, "  -12345678.90", true, -12345678900000},
      {14, "99999999999.99", true, 99999999999990000},  // every byte a digit
      {14, "-9999999999.99", true, -9999999999990000},
      {14, "              ", true, 0},        // blank: zero
      {14, "          5.5 ", true, 5500000},  // as the general reader has it
      {14, "           .50", true, 500000},
      {14, "         -5.-5", false, 0},
      {14, "        - 5.50", true, -5500000},  // a blank after the minus, as before
      {14, "        --5.50", false, 0},
      {14, "        5 5.50", false, 0},
      {14, "        5-5.50", false, 0},
      {14, "         5,50 ", false, 0},
      {14, "    **********", false, 0},  // an overflow other tools wrote
      {14, "         12.3x", false, 0},
      {14, "       -.     ", false, 0},
      {11, "99999999.99", true, 99999999990000},  // no blank before the digits
      {11, "-9999999.99", true, -9999999990000},
      {11, "      -0.01", true, -10000},
      {9, "999999.99", true, 999999990000},           // too narrow for the short paths
      {17, "        999999.99", true, 999999990000},  // eight blanks before the narrow part
      {17, "     -99999999.99", true, -99999999990000},
      {17, "x       999999.99", false, 0},
      {20, "          1234567.89", true, 1234567890000},  // wider than the narrow path
      {20, "               -1.00", true, -1000000},
  };
  for (const Case& c : cases) {
    Field f;
    f.type = FieldType::numeric;
    f.length = c.length;
    f.decimals = 2;
    f.offset = 3;
    const std::string bytes(c.bytes);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(c.length)) << '"' << c.bytes << '"';
    // The field amid other bytes, at the end of the record and inside it.
    for (const std::string& after : {std::string(), std::string("99.99")}) {
      const std::string rec = "*7." + bytes + after;
      Money m, general;
      ASSERT_EQ(NumericView(f).Read(rec.data(), &m), c.ok) << '"' << c.bytes << '"';
      ASSERT_EQ(ParseNumeric(bytes, &general), c.ok) << '"' << c.bytes << '"';
      if (c.ok) {
        EXPECT_EQ(m.micros(), c.micros) << '"' << c.bytes << '"';
        EXPECT_EQ(m, general) << '"' << c.bytes << '"';
      }
    }
  }
}

// The month of a date field as ParseMonth reads the bytes: month ends, the
// leap day, the empty date and bytes that are no date.
TEST(RecordScannerTest, DateViewMonthAsParseMonth) {
  struct Case {
    const char* bytes;
    bool ok;
    int month;
  };
  const Case cases[] = {
      {"20260101", true, 1},  {"20260128", true, 1},  {"20260131", true, 1},
      {"20260228", true, 2},  {"20260229", false, 0}, {"20240229", true, 2},
      {"21000229", false, 0}, {"20000229", true, 2},  {"20260430", true, 4},
      {"20260431", false, 0}, {"20261231", true, 12}, {"20261232", false, 0},
      {"20261301", false, 0}, {"20260001", false, 0}, {"20260100", false, 0},
      {"00000101", false, 0}, {"00000000", true, 0},  {"        ", true, 0},
      {"2026 101", false, 0}, {"2026-1-1", false, 0}, {"20260l01", false, 0},
      {"99991231", true, 12}, {"00010101", true, 1},
  };
  Field f;
  f.type = FieldType::date;
  f.length = 8;
  f.offset = 1;
  for (const Case& c : cases) {
    const std::string rec = std::string(" ") + c.bytes;
    int month = -1, general = -1;
    ASSERT_EQ(DateView(f).Month(rec.data(), &month), c.ok) << c.bytes;
    ASSERT_EQ(ParseMonth(std::string_view(rec).substr(1), &general), c.ok) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(month, c.month) << c.bytes;
      EXPECT_EQ(general, c.month) << c.bytes;
    }
  }
}

// Text fields of up to eight bytes read as one word, trimmed and tested for
// blanks the same wherever the field lies in the record.
TEST(RecordScannerTest, ShortTextFieldsAsWordsAndTrimmed) {
  const char* texts[] = {"", "1", "161", "4210", "0420", " 161", "12345678", "1 2", "\xC4\xC4"};
  for (int length : {1, 3, 6, 8}) {
    for (const char* text : texts) {
      const std::string_view t(text);
      if (t.size() > static_cast<size_t>(length)) continue;
      std::string field(t);
      field.resize(static_cast<size_t>(length), ' ');
      // At the end of the record (the word read byte by byte) and with
      // bytes after it (read as eight bytes and masked).
      for (const std::string& after : {std::string(), std::string("XXXXXXXX")}) {
        const std::string rec = "Z" + field + after;
        Field f;
        f.type = FieldType::character;
        f.length = length;
        f.offset = 1;
        const TextView v(f, rec.size());
        ASSERT_TRUE(v.Short());
        EXPECT_EQ(v.Word(rec.data()), BlankPaddedWord(t)) << '"' << text << "\" " << length;
        EXPECT_EQ(v.Trimmed(rec.data()), TrimRight(t)) << '"' << text << "\" " << length;
        EXPECT_EQ(v.Blank(rec.data()), IsBlank(t)) << '"' << text << "\" " << length;
        EXPECT_EQ(v.Holds(rec.data(), t), true) << '"' << text << "\" " << length;
      }
    }
  }
}

class ScannerTableTest : public testing::Test {
 protected:
  // A table of `n` records of about 1 KiB, record r holding r in field N;
  // every seventh record deleted.
  void Make(uint32_t n) {
    auto t = Table::Create(fs_, "T.DBF",
                           {{"N", FieldType::numeric, 10, 0},
                            {"TEXT", FieldType::character, 250, 0},
                            {"MORE", FieldType::character, 250, 0},
                            {"REST", FieldType::character, 250, 0},
                            {"LAST", FieldType::character, 250, 0}});
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    table_ = std::move(*t);
    std::string rec(table_->record_length(), ' ');
    for (uint32_t r = 1; r <= n; ++r) {
      table_->Blank(rec.data());
      ASSERT_TRUE(EncodeNumeric(Money::FromInt(r), table_->fields()[0], rec.data() + 1).ok());
      if (r % 7 == 0) rec[0] = '*';
      ASSERT_TRUE(table_->Append(rec.data()).ok());
    }
    ASSERT_TRUE(table_->Flush().ok());
  }

  MemFileSystem fs_;
  std::unique_ptr<Table> table_;
};

// Blocks of about 1 MiB follow each other; deleted records are left out and
// the visit can stop the pass.
TEST_F(ScannerTableTest, ForEachVisitsTheLiveRecordsInOrderAcrossBlocks) {
  Make(2500);
  FieldLookup fields(*table_);
  const NumericView n = fields.Number("N");
  ASSERT_TRUE(fields.status().ok());
  RecordScanner scan(*table_, 1, table_->record_count());
  uint32_t expected = 1, stopped = 0;
  ASSERT_TRUE(scan.ForEach(
                      [&](uint32_t recno, const char* rec) {
                        if (expected % 7 == 0) ++expected;
                        Money m;
                        EXPECT_TRUE(n.Read(rec, &m));
                        EXPECT_EQ(recno, expected);
                        EXPECT_EQ(m, Money::FromInt(recno));
                        ++expected;
                        return true;
                      },
                      &stopped)
                  .ok());
  EXPECT_EQ(stopped, 0u);
  EXPECT_EQ(expected, 2501u);
  RecordScanner part(*table_, 1000, 2000);
  ASSERT_TRUE(
      part.ForEach([](uint32_t recno, const char*) { return recno < 1500; }, &stopped).ok());
  EXPECT_EQ(stopped, 1500u);
}

TEST_F(ScannerTableTest, FieldsMissingOrOfAnotherTypeAreCorrupt) {
  Make(1);
  FieldLookup fields(*table_);
  fields.Text("TEXT");
  EXPECT_TRUE(fields.status().ok());
  fields.Day("TEXT");
  fields.Number("NONE");
  EXPECT_EQ(fields.status().code(), Code::corrupt);
  EXPECT_NE(fields.status().message().find("TEXT"), std::string::npos);
}

// The slices cover every record once, consecutive; the first failure in
// slice order is the result; one thread when only one may run.
TEST(RecordScannerTest, SlicesCoverEveryRecordOnce) {
  for (unsigned workers : {1u, 0u}) {
    Task::LimitWorkers(workers);
    for (uint32_t n : {1u, 5u, 1000u, 100001u}) {
      std::vector<std::pair<uint32_t, uint32_t>> ranges(Task::kMaxWorkers);
      uint32_t slices = 0;
      ASSERT_TRUE(ForEachSlice(
                      n, 100,
                      [&](uint32_t k, uint32_t first, uint32_t last) {
                        ranges[k] = {first, last};
                        return Status::Ok();
                      },
                      &slices)
                      .ok());
      EXPECT_EQ(slices, SliceCount(n, 100));
      if (workers == 1) {
        EXPECT_EQ(slices, 1u);
      }
      uint32_t next = 1;
      for (uint32_t k = 0; k < slices; ++k) {
        EXPECT_EQ(ranges[k].first, next) << n;
        next = ranges[k].second + 1;
      }
      EXPECT_EQ(next, n + 1);
      const Status failed = ForEachSlice(
          n, 100,
          [](uint32_t k, uint32_t, uint32_t) {
            return k == 0 ? Status::Ok() : Status::Io("slice " + std::to_string(k));
          },
          &slices);
      EXPECT_EQ(failed.ok(), slices == 1);
      if (slices > 1) {
        EXPECT_EQ(failed.message(), "slice 1");
      }
    }
  }
  Task::LimitWorkers(0);
}

}  // namespace
}  // namespace vx::data

namespace vx::data {
namespace {

TEST(RecordScannerTest, BlankRecordIsALiveRecordOfBlanksOnly) {
  struct Case {
    std::string_view record;
    bool blank;
  } cases[] = {
      {"      ", true},   // as an appended blank record
      {"*     ", false},  // deleted
      {"   x  ", false},  // a field holds something
      {std::string_view("     \0", 6), false},
      {" ", false},  // no fields at all
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBlankRecord(c.record), c.blank) << '"' << c.record << '"';
  }
}

// Records in index order come a block at a time with their numbers; the
// copies stay as they were while the table is read and written on, and
// deleted records are among them.
TEST_F(ScannerTableTest, OrderedRecordsComeInIndexOrderAsCopies) {
  Make(20);
  // Descending numbers: the key is 1000 - N.
  Result<std::unique_ptr<Order>> order = Order::Create(*table_, "T.NTX", "str(1000 - n, 4)");
  ASSERT_TRUE(order.ok()) << order.status().ToString();
  ASSERT_TRUE((*order)->First().ok());
  OrderedRecords records(**order, *table_, 6);
  NumericView n(table_->fields()[0]);
  std::vector<uint32_t> seen;
  std::string first_copy;
  for (;;) {
    ASSERT_TRUE(records.Next().ok());
    if (records.count() == 0) break;
    EXPECT_LE(records.count(), 6u);
    if (first_copy.empty()) {
      first_copy.assign(records.record(0), table_->record_length());
      // Another record read and the first one changed: the copy stays.
      std::string rec(table_->record_length(), ' ');
      ASSERT_TRUE(table_->Read(records.recno(0), rec.data()).ok());
      MarkDeleted(rec.data());
      ASSERT_TRUE(table_->Write(records.recno(0), rec.data()).ok());
      ASSERT_TRUE(table_->Peek(1).ok());
      EXPECT_EQ(std::string(records.record(0), table_->record_length()), first_copy);
    }
    for (size_t i = 0; i < records.count(); ++i) {
      Money m;
      ASSERT_TRUE(n.Read(records.record(i), &m));
      EXPECT_EQ(m, Money::FromInt(records.recno(i)));
      EXPECT_EQ(IsDeleted(records.record(i)), records.recno(i) % 7 == 0) << records.recno(i);
      seen.push_back(records.recno(i));
    }
  }
  std::vector<uint32_t> expected;
  for (uint32_t r = 20; r >= 1; --r) expected.push_back(r);
  EXPECT_EQ(seen, expected);
}

// A batch of new records: each starts blank and live, a failed one is
// dropped again, and the batch is appended in its order.
TEST_F(ScannerTableTest, RecordBatchAppendsBlankLiveRecordsInOrder) {
  Make(3);
  RecordBatch batch(*table_);
  const Field& n = table_->fields()[0];
  for (int i = 1; i <= 4; ++i) {
    char* rec = batch.Add();
    EXPECT_TRUE(IsBlankRecord(std::string_view(rec, table_->record_length()))) << i;
    ASSERT_TRUE(EncodeNumeric(Money::FromInt(100 + i), n, rec + n.offset).ok());
  }
  batch.Truncate(3);  // the fourth is given up
  ASSERT_EQ(batch.size(), 3u);
  Result<uint32_t> first = table_->AppendBatch(batch.data(), batch.size());
  ASSERT_TRUE(first.ok()) << first.status().ToString();
  EXPECT_EQ(*first, 4u);
  ASSERT_EQ(table_->record_count(), 6u);
  NumericView number(n);
  for (uint32_t r = 4; r <= 6; ++r) {
    Result<const char*> rec = table_->Peek(r);
    ASSERT_TRUE(rec.ok());
    Money m;
    ASSERT_TRUE(number.Read(*rec, &m));
    EXPECT_EQ(m, Money::FromInt(100 + static_cast<int>(r) - 3));
    EXPECT_FALSE(IsDeleted(*rec));
  }
  batch.Clear();
  EXPECT_TRUE(batch.empty());
}

}  // namespace
}  // namespace vx::data
