#include "data/record_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/task.h"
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
  ASSERT_TRUE(part.ForEach([](uint32_t recno, const char*) { return recno < 1500; }, &stopped).ok());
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
