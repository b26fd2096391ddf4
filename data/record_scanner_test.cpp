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
