/*
 * Runs VxCopy and VxAuftragPresent against files in memory and checks what the tables hold
 * afterwards. Build lays out the directories and tables, Hand adds waiting items, Copy opens the
 * tables and runs the take-over, and OpenItems, Waiting and Lfdaufnr read the outcome back. Each
 * of these helpers opens a session of its own, so the checks see what was stored in the files and
 * not the state of a work area. Build has to come before Hand, and Hand before Copy.
 */
#include "interface/transfer.h"

#include <gtest/gtest.h>

#include <set>

#include "base/text.h"
#include "data/files.h"
#include "data/mem_fs.h"
#include "data/table.h"
#include "interface/vx_auftrag_test_support.h"

namespace vx::interface {
namespace {

using expr::Value;
namespace op = data::offpost;

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Money M(const char* s) { return *Money::Parse(s); }

// One row for Hand to write into VXAUF.DBF. An item counts as marked unless the row says false,
// and an empty status leaves the choice of "RE" or "ST" to the sign of the amount.
struct Handed {
  const char* aufnr;
  const char* recnr;
  Date datum;
  const char* preis;
  const char* satz;
  const char* status;
  bool marked = true;
};

// The program directory "prog" with a year's open items, the tax codes,
// the settings record and the transfer file, all in memory.
class TransferTest : public ::testing::Test {
 protected:
  // The work sits in Build because the ASSERT macros of GoogleTest need a void function and cannot
  // be used in a constructor. A failed ASSERT leaves Build early but does not stop the
  // constructor.
  TransferTest() { Build(); }

  // Can be called again within a test: it replaces the file system, and with it dirs_, which is
  // built on it, so nothing of an earlier run remains.
  void Build() {
    fs_ = std::make_unique<data::MemFileSystem>();
    ASSERT_TRUE(fs_->MakeDir("prog").ok());
    ASSERT_TRUE(fs_->MakeDir("prog/01").ok());
    ASSERT_TRUE(fs_->MakeDir("prog/01/2026").ok());
    dirs_ = std::make_unique<data::Dirs>(*fs_, "prog");
    data::Session s(*fs_);
    // The transfer file comes from the function the program itself uses, so Hand writes into the
    // real structure.
    ASSERT_TRUE(CreateTransferFile(s, *dirs_).ok());
    auto defs = [](data::TableId id) { return data::FieldDefsOf(data::Spec(id)); };
    testing::WriteTable(*fs_, "prog/01/2026/OFFPOST.DBF", defs(data::TableId::offpost), {});
    std::vector<std::vector<Value>> codes;
    const auto steuer = defs(data::TableId::steuer);
    testing::WriteTable(*fs_, "prog/STEUER.DBF", steuer, {});
    // PARAM01 gets one record without values, because the settings live in record 1 and Lfdaufnr
    // goes there.
    testing::WriteTable(*fs_, "prog/PARAM01.DBF", defs(data::TableId::param01), {{}});
    data::Session t(*fs_);
    data::WorkArea* st = *t.Use("prog/STEUER.DBF");
    // The rate 19 is there twice, under " 1" and " 3", so that the tests can tell the first
    // matching code from a later one.
    for (auto [code, rate] : {std::pair{" 0", "0"}, {" 1", "19"}, {" 2", "7"}, {" 3", "19"}}) {
      st->AppendBlank();
      st->Put(data::steuer::kMatch, Value::Char(code));
      st->Put(data::steuer::kASatz, Value::Number(M(rate), 2));
    }
    ASSERT_TRUE(t.CloseAll().ok());
  }

  // Appends in the order of the list and opens the table without AUF_NR, so a test can hand items
  // over out of order-number order.
  void Hand(const std::vector<Handed>& items) {
    data::Session s(*fs_);
    data::WorkArea* a = *s.Use("prog/VXAUF.DBF");
    for (const Handed& h : items) {
      a->AppendBlank();
      a->Put("MARKIERT", Value::Char(h.marked ? std::string(1, kMark) : " "));
      a->Put("AUFNR", Value::Char(h.aufnr));
      a->Put("RECNR", Value::Char(h.recnr));
      a->Put("AUFDATUM", Value::FromDate(h.datum));
      a->Put("PREIS", Value::Number(M(h.preis), 2));
      a->Put("SATZ", Value::Number(M(h.satz), 2));
      a->Put("STATUS", Value::Char(h.status));
    }
    ASSERT_TRUE(s.CloseAll().ok());
  }

  // Opens the four files in separate areas, as VxCopy expects them. An opening error is returned
  // and not asserted, since the interruption test makes writes fail during the opening as well.
  // vx_nr is the last number used: with 41 the first item gets 42.
  Result<CopyResult> Copy(bool all, int64_t vx_nr) {
    data::Session s(*fs_);
    data::UseOptions v;
    v.indexes.push_back({"prog/AUF_NR.NTX", "aufnr"});
    Result<data::WorkArea*> vxauf = s.Use("prog/VXAUF.DBF", v);
    if (!vxauf.ok()) return vxauf.status();
    s.Select(s.FreeArea());
    data::UseOptions o;
    for (const data::IndexRef& i : data::IndexesOf(data::TableId::offpost)) {
      o.indexes.push_back({"prog/01/2026/" + i.file, i.key});
    }
    Result<data::WorkArea*> offpost = s.Use("prog/01/2026/OFFPOST.DBF", o);
    if (!offpost.ok()) return offpost.status();
    s.Select(s.FreeArea());
    Result<data::WorkArea*> steuer = s.Use("prog/STEUER.DBF");
    if (!steuer.ok()) return steuer.status();
    s.Select(s.FreeArea());
    Result<data::WorkArea*> param = s.Use("prog/PARAM01.DBF");
    if (!param.ok()) return param.status();
    TransferFiles files{**vxauf, **offpost, **steuer, **param};
    CopyRequest req{all, "8400", vx_nr, 2026};
    Result<CopyResult> r = VxCopy(files, req);
    s.CloseAll();
    return r;
  }

  struct Item {
    std::string aufnr, beleg, text, stat, kontonr, code;
    Money betrag, teilsumme, a_satz;
    int64_t satznummer;
  };
  // Opened without an index, so the items come in record order, which is the order in which they
  // were taken over.
  std::vector<Item> OpenItems() {
    data::Session s(*fs_);
    data::WorkArea* a = *s.Use("prog/01/2026/OFFPOST.DBF");
    std::vector<Item> out;
    for (a->GoTop(); !a->Eof(); a->Skip(1)) {
      auto t = [&](std::string_view f) { return std::string(TrimRight(a->Raw(f))); };
      out.push_back({t(op::kAufnr), t(op::kBeleg), t(op::kText), t(op::kStat), t(op::kKontonr),
                     std::string(a->Raw(op::kSteuersatz)), a->Get(op::kBetrag)->number(),
                     a->Get(op::kTeilsumme)->number(), a->Get(op::kASatz)->number(),
                     a->Get(op::kSatznummer)->number().Truncated()});
    }
    s.CloseAll();
    return out;
  }
  // Each entry joins the order number, a bar and the mark, so "A-0003| " is an unmarked item.
  std::vector<std::string> Waiting() {
    data::Session s(*fs_);
    data::WorkArea* a = *s.Use("prog/VXAUF.DBF");
    std::vector<std::string> out;
    for (a->GoTop(); !a->Eof(); a->Skip(1)) {
      out.push_back(std::string(TrimRight(a->Raw("AUFNR"))) + "|" +
                    std::string(a->Raw("MARKIERT")));
    }
    s.CloseAll();
    return out;
  }
  // Reads the number stored in the settings record, which is what a later start would go by, and
  // not the one in CopyResult.
  int64_t Lfdaufnr() {
    data::Session s(*fs_);
    data::WorkArea* a = *s.Use("prog/PARAM01.DBF");
    a->Goto(1);
    const int64_t n = a->Get("LFDAUFNR")->number().Truncated();
    s.CloseAll();
    return n;
  }

  std::unique_ptr<data::MemFileSystem> fs_;
  std::unique_ptr<data::Dirs> dirs_;
};

// Lies in 2026, the working year Copy passes, so items of this date qualify.
const Date kMarch = Date::Ymd(2026, 3, 2);

// Marked items become open items in order-number order with the next
// document numbers; a credit note keeps its sign and reads "STOR"; an item
// of another year is unmarked and stays; unmarked items stay.
TEST_F(TransferTest, MarkedItemsBecomeOpenItems) {
  // A-0002 stands before A-0001 to show that the order number decides and not the record order.
  // Starting from 41, A-0001 gets 42 and A-0002 gets 43; A-0003 and A-0004 use up no number.
  // A-0002 has no status, and its negative amount makes it "ST".
  Hand({{"A-0002", "R-1002", kMarch, "-59.50", "19", ""},
        {"A-0001", "R-1001", kMarch, "119.00", "19", "RE"},
        {"A-0003", "R-1003", Date::Ymd(2025, 12, 30), "10.70", "7", "RE"},
        {"A-0004", "R-1004", kMarch, "10.70", "7", "RE", false}});
  Result<CopyResult> r = Copy(false, 41);
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_EQ(r->taken, 2);
  EXPECT_EQ(r->other_year, 1);
  EXPECT_EQ(r->vx_nr, 43);
  EXPECT_EQ(Lfdaufnr(), 43);
  std::vector<Item> items = OpenItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].aufnr, "A-0001");
  EXPECT_EQ(items[0].beleg, "RE\\00042");
  EXPECT_EQ(items[0].text, "R-1001");
  EXPECT_EQ(items[0].kontonr, "8400");
  EXPECT_EQ(items[0].code, " 1");
  EXPECT_EQ(items[0].teilsumme, M("119.00"));
  EXPECT_EQ(items[0].satznummer, 1);
  EXPECT_EQ(items[1].beleg, "ST\\00043");
  EXPECT_EQ(items[1].text, "STOR R-1002");
  EXPECT_EQ(items[1].betrag, M("-59.50"));
  EXPECT_EQ(items[1].satznummer, 2);
  EXPECT_EQ(Waiting(), (std::vector<std::string>{"A-0003| ", "A-0004| "}));
}

// A rate without a tax code stops the take-over there; the rest waits.
TEST_F(TransferTest, UnknownRateStopsTheTakeOver) {
  Hand({{"A-0001", "R-1001", kMarch, "100", "19", "RE"},
        {"A-0002", "R-1002", kMarch, "100", "16", "RE"},
        {"A-0003", "R-1003", kMarch, "100", "7", "RE"}});
  // The unknown rate is reported inside a successful result. A-0003 has a known rate but comes
  // after the 16 of A-0002, so two items wait.
  Result<CopyResult> r = Copy(true, 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->taken, 1);
  ASSERT_TRUE(r->unknown_rate.has_value());
  EXPECT_EQ(*r->unknown_rate, M("16"));
  EXPECT_EQ(Waiting().size(), 2u);
}

// Interrupted at every write in turn (a full disk, then a power cut), and
// run again: every item is an open item exactly once, none is left
// waiting, and the document numbers run without a gap or a repeat.
TEST_F(TransferTest, InterruptedTakeOverNeitherLosesNorRepeatsAnItem) {
  const std::vector<Handed> items = {{"A-0001", "R-1001", kMarch, "100", "19", "RE"},
                                     {"A-0002", "R-1002", kMarch, "200", "7", "RE"},
                                     {"A-0003", "R-1003", kMarch, "300", "19", "RE"}};
  uint64_t n = 1;
  for (;; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    Build();
    Hand(items);
    // Write n fails in the first run; the 0 afterwards turns the failure off for the second run.
    // The loop ends at the first n that lets the first run succeed, after that pass has been
    // checked too.
    fs_->FailWriteAt(n);
    Result<CopyResult> first = Copy(true, 0);
    fs_->FailWriteAt(0);
    fs_->Crash();
    // The second run starts from the stored number, as after a restart. If the cut came after the
    // first open item but before LFDAUFNR, this is still 0 although RE\00001 exists, and the next
    // item must still get 2.
    Result<CopyResult> again = Copy(true, Lfdaufnr());
    ASSERT_TRUE(again.ok()) << again.status().ToString();
    std::vector<Item> open = OpenItems();
    std::set<std::string> aufnr, beleg;
    for (const Item& i : open) {
      aufnr.insert(i.aufnr);
      beleg.insert(i.beleg);
    }
    // The count and the sets are needed together: a set alone would swallow an item taken over
    // twice.
    EXPECT_EQ(open.size(), 3u);
    EXPECT_EQ(aufnr.size(), 3u);
    EXPECT_EQ(beleg, (std::set<std::string>{"RE\\00001", "RE\\00002", "RE\\00003"}));
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(Lfdaufnr(), 3);
    if (first.ok()) break;
  }
  EXPECT_GT(n, 20u);  // the take-over itself was interrupted, not only its opening
}

TEST(VxAuftragPresence, NeedsItsParameterFileInAnExistingDirectory) {
  data::MemFileSystem fs;
  ASSERT_TRUE(fs.MakeDir("vx").ok());
  EXPECT_FALSE(VxAuftragPresent(fs, "vx"));
  EXPECT_FALSE(VxAuftragPresent(fs, ""));
  EXPECT_FALSE(VxAuftragPresent(fs, "nirgends"));
  testing::WriteVxAuftrag(fs, "vx", {}, {}, {});
  EXPECT_TRUE(VxAuftragPresent(fs, "vx"));
  // Blanks at the end of the path must not matter, as a path read from a fixed-width field carries
  // them.
  EXPECT_TRUE(VxAuftragPresent(fs, "vx   "));
}

}  // namespace
}  // namespace vx::interface
