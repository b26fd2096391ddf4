// Fault injection and model tests of tables, work areas and their orders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "base/error.h"
#include "base/text.h"
#include "data/mem_fs.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

using expr::Value;

// The number field is six wide, so the record numbers and step numbers the tests store in it fit
// without overflow. The memo field is there so that a failed write can also hit data kept apart
// from the fixed-width fields.
const std::vector<FieldDef> kFields = {{"NR", FieldType::numeric, 6, 0},
                                       {"NAME", FieldType::character, 10, 0},
                                       {"TEXT", FieldType::memo, 10, 0}};

UseOptions WithIndex() {
  UseOptions o;
  o.indexes = {{"NAME.NTX", "name"}};
  return o;
}

// Equality covers all four members, so a record counts as unchanged only if its deletion mark,
// number, name and memo all match. The fault tests rely on this when they look for an acceptable
// state.
struct Row {
  bool deleted;
  int nr;
  std::string name;
  std::string text;
  bool operator==(const Row&) const = default;
};

// A deleted row gets a leading star, so two tables that differ only in a deletion mark also differ
// as text. The first seed row, for instance, prints as "1:MEIER:eins ".
std::string Show(const std::vector<Row>& rows) {
  std::string s;
  for (const Row& r : rows) {
    s += (r.deleted ? "*" : "") + std::to_string(r.nr) + ":" + r.name + ":" + r.text + " ";
  }
  return s;
}

// Reads every record of the area in record order, deleted ones included.
std::vector<Row> ReadAll(WorkArea& wa) {
  std::vector<Row> out;
  // Record numbers start at 1, so record r ends up at index r - 1 of the result. Goto also reaches
  // deleted records, which skipping would hide.
  for (uint32_t r = 1; r <= wa.RecCount(); ++r) {
    EXPECT_TRUE(wa.Goto(r).ok());
    auto text = wa.Get("TEXT");
    EXPECT_TRUE(text.ok()) << text.status().ToString();
    // A memo that cannot be read becomes "?", which no expected row contains, so the later
    // comparison fails visibly as well. The name is trimmed because Raw returns it padded to the
    // field width.
    out.push_back({wa.Deleted(), static_cast<int>(wa.Get("NR")->number().Truncated()),
                   std::string(TrimRight(wa.Raw("NAME"))), text.ok() ? text->str() : "?"});
  }
  return out;
}

// The names the controlling order shows, visible records only.
std::string WalkOrder(WorkArea& wa) {
  std::string s;
  EXPECT_TRUE(wa.GoTop().ok());
  while (!wa.Eof()) {
    // The record number follows the name so that records with equal names can be told apart and
    // their order among themselves is compared too.
    s += std::string(TrimRight(wa.Raw("NAME"))) + "#" + std::to_string(wa.RecNo()) + " ";
    EXPECT_TRUE(wa.Skip().ok());
  }
  return s;
}

// A multimap keeps equal keys in insertion order, so records sharing a name are expected by
// ascending record number, and the index has to list them the same way. The seed rows give "BACH#4
// MEIER#1 ZORN#3 ", with the deleted ABEL left out.
std::string ExpectedOrder(const std::vector<Row>& rows) {
  std::multimap<std::string, uint32_t> byname;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].deleted) byname.emplace(rows[i].name, static_cast<uint32_t>(i + 1));
  }
  std::string s;
  for (auto& [name, recno] : byname) s += name + "#" + std::to_string(recno) + " ";
  return s;
}

// The committed state every run starts from.
std::vector<Row> Seed(MemFileSystem& fs) {
  // Record order differs from name order, and record 2 is deleted so that a pack has something to
  // remove.
  std::vector<Row> rows = {{false, 1, "MEIER", "eins"},
                           {true, 2, "ABEL", ""},
                           {false, 3, "ZORN", "drei"},
                           {false, 4, "BACH", ""}};
  EXPECT_TRUE(Table::Create(fs, "J.DBF", kFields).value()->Close().ok());
  Session s(fs);
  auto wa = s.Use("J.DBF", WithIndex());
  EXPECT_TRUE(wa.ok());
  for (const Row& r : rows) {
    EXPECT_TRUE((*wa)->AppendBlank().ok());
    EXPECT_TRUE((*wa)->Put("NR", Value::Int(r.nr)).ok());
    EXPECT_TRUE((*wa)->Put("NAME", Value::Char(r.name)).ok());
    EXPECT_TRUE((*wa)->Put("TEXT", Value::Char(r.text)).ok());
    if (r.deleted) {
      EXPECT_TRUE((*wa)->Delete().ok());
    }
  }
  // The flush and the clean close make these four rows the committed baseline. A test arms a fault
  // or a crash only after Seed has returned.
  EXPECT_TRUE((*wa)->Flush().ok());
  EXPECT_TRUE(s.CloseAll().ok());
  return rows;
}

// Run performs the chosen operation and Acceptable lists its permitted outcomes, so a new
// operation needs a case in both.
enum class Op { append, replace, pack };

// The operation under test, committed with Flush(). Returns its status.
Status Run(Op op, WorkArea& wa) {
  switch (op) {
    case Op::append:
      // The first failing step ends the operation, so a fault can leave the record at any stage
      // between blank and complete. Acceptable lists these stages in terms of the order of the
      // calls here.
      VX_RETURN_IF_ERROR(wa.AppendBlank());
      VX_RETURN_IF_ERROR(wa.Put("NR", Value::Int(5)));
      VX_RETURN_IF_ERROR(wa.Put("NAME", Value::Char("CLAUS")));
      VX_RETURN_IF_ERROR(wa.Put("TEXT", Value::Char(std::string(700, 'x'))));
      break;
    case Op::replace:
      // Changing ZORN to ADAM moves record 3 from the last place in the index to the first, so its
      // key must be removed in one place and inserted in another.
      VX_RETURN_IF_ERROR(wa.Goto(3));
      VX_RETURN_IF_ERROR(wa.Put("NAME", Value::Char("ADAM")));
      VX_RETURN_IF_ERROR(wa.Put("TEXT", Value::Char("neu")));
      break;
    case Op::pack:
      VX_RETURN_IF_ERROR(wa.Pack());
      break;
  }
  return wa.Flush();
}

// The states a table may show after the operation failed at some write.
std::vector<std::vector<Row>> Acceptable(Op op, const std::vector<Row>& before) {
  std::vector<Row> after = before;
  switch (op) {
    // The stages are cumulative: blank, then the number, then number and name, then the memo too.
    // A name without its number, or a memo shorter than 700 characters, matches none of them and
    // fails the test.
    case Op::append: {
      after.push_back({false, 5, "CLAUS", std::string(700, 'x')});
      std::vector<Row> blank = before;  // the blank record reached the disk alone
      blank.push_back({false, 0, "", ""});
      std::vector<Row> partial = before;  // number and name, not the memo
      partial.push_back({false, 5, "CLAUS", ""});
      std::vector<Row> nr = before;
      nr.push_back({false, 5, "", ""});
      return {before, after, blank, partial, nr};
    }
    case Op::replace: {
      // A torn write of the record being changed may leave it part old,
      // part new; every other record stays as committed.
      std::vector<Row> name_only = before, text_only = before;
      // Index 2 is record 3, the one Run changes. The chained assignments build the two
      // half-changed states and the finished one together.
      name_only[2].name = after[2].name = "ADAM";
      text_only[2].text = after[2].text = "neu";
      return {before, after, name_only, text_only};
    }
    case Op::pack:
      // Index 1 is the deleted record 2. A pack has no permitted state in between: the table has
      // either its four old records or the three that remain.
      after.erase(after.begin() + 1);
      return {before, after};
  }
  return {};
}

// A first run without faults counts the writes the operation makes. The operation is then repeated
// on a fresh file system once per write, with a different write failing each time, and the
// reopened table must show an acceptable state. With `crash` set, a crash follows the failure;
// otherwise the session closes normally.
void CheckFaults(Op op, bool crash) {
  uint64_t writes = 0;
  {
    MemFileSystem fs;
    Seed(fs);
    Session s(fs);
    auto wa = s.Use("J.DBF", WithIndex());
    ASSERT_TRUE(wa.ok());
    // Counting starts after the table is open, so the writes of seeding and opening are left out.
    // The fault is armed at the same point below, which keeps n in step with this count.
    uint64_t start = fs.writes();
    ASSERT_TRUE(Run(op, **wa).ok());
    writes = fs.writes() - start;
  }
  // With no writes counted the loop below would not run at all, and the test would pass without
  // checking anything.
  ASSERT_GT(writes, 0u);
  for (uint64_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " failing write " +
                 std::to_string(n) + (crash ? " then crash" : ""));
    MemFileSystem fs;
    std::vector<Row> before = Seed(fs);
    {
      Session s(fs);
      auto wa = s.Use("J.DBF", WithIndex());
      ASSERT_TRUE(wa.ok());
      fs.FailWriteAt(n);
      const Status st = Run(op, **wa);
      EXPECT_FALSE(st.ok()) << "a failed write was reported as success";
      // A failed index update says so, naming the index (a pack rebuilds
      // its indexes rather than updating them).
      if (op != Op::pack && BaseName(fs.first_failed()) == "NAME.NTX") {
        EXPECT_EQ(ContextText(st.context()), "beim Aktualisieren von NAME.NTX") << st.ToString();
      }
      // The crash comes before CloseAll, so closing cannot quietly finish the interrupted work
      // first. The status of CloseAll is ignored because closing may fail after such a fault.
      if (crash) fs.Crash();
      s.CloseAll();
    }
    // The session is gone by now, so this second crash also covers anything written while it was
    // closing.
    if (crash) fs.Crash();
    fs.FailWriteAt(0);
    Session s(fs);
    auto wa = s.Use("J.DBF", WithIndex());
    ASSERT_TRUE(wa.ok()) << wa.status().ToString();
    std::vector<Row> got = ReadAll(**wa);
    bool ok = false;
    // One match is enough, since which state survives depends on the write that failed.
    for (const auto& a : Acceptable(op, before)) ok = ok || got == a;
    EXPECT_TRUE(ok) << Show(got);
    // The expected order is computed from the rows actually read, so the index must agree with
    // whichever state survived, not with one fixed outcome.
    EXPECT_EQ(WalkOrder(**wa), ExpectedOrder(got));
  }
}

TEST(FaultTest, FailedAppendLosesNothingCommitted) {
  CheckFaults(Op::append, true);
  CheckFaults(Op::append, false);
}

TEST(FaultTest, FailedReplaceLosesNothingCommitted) {
  CheckFaults(Op::replace, true);
  CheckFaults(Op::replace, false);
}

TEST(FaultTest, FailedPackLeavesOldOrNewTable) {
  CheckFaults(Op::pack, true);
  CheckFaults(Op::pack, false);
}

TEST(FaultTest, CrashKeepsWhatWasFlushed) {
  MemFileSystem fs;
  std::vector<Row> rows = Seed(fs);
  {
    Session s(fs);
    auto wa = s.Use("J.DBF", WithIndex());
    ASSERT_TRUE(wa.ok());
    ASSERT_TRUE((*wa)->AppendBlank().ok());
    ASSERT_TRUE((*wa)->Put("NAME", Value::Char("NICHT")).ok());
    // Moving to another record leaves the appended one behind without committing it.
    ASSERT_TRUE((*wa)->Goto(1).ok());
    fs.Crash();  // before any Flush: the append was never committed
  }
  fs.Crash();
  Session s(fs);
  auto wa = s.Use("J.DBF", WithIndex());
  ASSERT_TRUE(wa.ok()) << wa.status().ToString();
  std::vector<Row> got = ReadAll(**wa);
  // Only the four committed records are compared. The uncommitted fifth may be present or absent,
  // but if it is present the index must agree with it.
  EXPECT_EQ(std::vector<Row>(got.begin(), got.begin() + 4), rows) << Show(got);
  EXPECT_EQ(WalkOrder(**wa), ExpectedOrder(got));
}

// A process that appends and commits bookings is killed at some moment
// while it works; every booking it had reported committed is in the table,
// which opens, and the index agrees with it.
TEST(FaultTest, KilledProcessLosesNoCommittedRecord) {
  vx::testing::TempDir dir;
  PosixFileSystem fs;
  const std::string path = (dir / "J.DBF").string();
  const std::string index = (dir / "NAME.NTX").string();
  ASSERT_TRUE(Table::Create(fs, path, kFields).value()->Close().ok());
  // The numbers add up over the three rounds, so later rounds check again that records committed
  // earlier survived another kill. Each round continues on the table the previous kill left
  // behind.
  std::vector<uint32_t> committed;
  for (int round = 0; round < 3; ++round) {
    int pipe_fd[2];
    ASSERT_EQ(pipe(pipe_fd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fd[0]);
      Session s(fs);
      UseOptions o;
      o.indexes = {{index, "name"}};
      auto wa = s.Use(path, o);
      // The child leaves with _exit, which skips the exit handlers and buffered output inherited
      // from the test process. Each failing step has its own code, which the parent prints if the
      // child ends by itself.
      if (!wa.ok()) _exit(2);
      for (int i = 0;; ++i) {
        if (!(*wa)->AppendBlank().ok()) _exit(3);
        // Storing the record's own number lets the parent check the content of a record knowing
        // only the number it received.
        if (!(*wa)->Put("NR", Value::Int((*wa)->RecNo())).ok()) _exit(4);
        // Names repeat after 97 records and start again at N0 in each round, so the index also has
        // to handle duplicate keys.
        if (!(*wa)->Put("NAME", Value::Char("N" + std::to_string(i % 97))).ok()) _exit(5);
        if (!(*wa)->Put("TEXT", Value::Char("memo " + std::to_string(i))).ok()) _exit(6);
        if (!(*wa)->Flush().ok()) _exit(7);
        // The number is sent only after Flush has succeeded, so each one the parent reads stands
        // for a record that must survive.
        uint32_t committed = (*wa)->RecNo();
        if (write(pipe_fd[1], &committed, sizeof committed) != sizeof committed) _exit(8);
      }
    }
    // The parent must give up its copy of the write end. Otherwise read would never report end of
    // file if the child died early, and the test would hang.
    close(pipe_fd[1]);
    uint32_t got = 0;
    // The rounds take up to 20, 35 and 50 numbers. The child keeps working meanwhile, so the kill
    // can land at any point in its loop.
    for (int k = 0; k < 20 + 15 * round && read(pipe_fd[0], &got, sizeof got) == sizeof got; ++k) {
      committed.push_back(got);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipe_fd[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);
    ASSERT_FALSE(committed.empty());

    Session s(fs);
    UseOptions o;
    o.indexes = {{index, "name"}};
    auto wa = s.Use(path, o);
    ASSERT_TRUE(wa.ok()) << wa.status().ToString();
    // Record numbers only grow, so the last one received is the largest. This check also
    // guarantees that the index r - 1 below stays inside the rows read.
    ASSERT_GE((*wa)->RecCount(), committed.back()) << "round " << round;
    std::vector<Row> rows = ReadAll(**wa);
    // A record appended but not yet committed when the process died comes
    // back as it reached the file (blank or partly filled); committed ones
    // are complete.
    for (uint32_t r : committed) {
      EXPECT_EQ(rows[r - 1].nr, static_cast<int>(r)) << "round " << round << " record " << r;
      EXPECT_EQ(rows[r - 1].text.rfind("memo ", 0), 0u) << "round " << round << " record " << r;
    }
    EXPECT_EQ(WalkOrder(**wa), ExpectedOrder(rows)) << "round " << round;
  }
}

// Random operations on a work area with an index, compared after every
// step with a plain vector of rows.
TEST(ModelTest, RandomOperationsMatchModel) {
  MemFileSystem fs;
  ASSERT_TRUE(Table::Create(fs, "J.DBF", kFields).value()->Close().ok());
  Session s(fs);
  WorkArea* wa = s.Use("J.DBF", WithIndex()).value();
  std::vector<Row> model;
  // The fixed seed repeats the same sequence of operations in each run, so a step number from a
  // failure can be reproduced.
  std::mt19937 rng(4711);
  // Some names are prefixes of others, such as A and AB, or share a longer beginning, such as
  // MEIER and MEISE, which exercises seeking by partial key. pick(7) relies on there being seven
  // entries.
  const char* names[] = {"A", "B", "MEIER", "MEISE", "Z", "", "AB"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 400; ++step) {
    int what = pick(10);
    SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(what));
    // Values 0 to 2 append, 3 and 4 rename, 5 sets the memo, 6 deletes and 7 recalls. An 8 packs
    // on steps divisible by five; otherwise it seeks, as 9 does. An empty model forces an append,
    // since there is no record to go to.
    if (what <= 2 || model.empty()) {
      ASSERT_TRUE(wa->AppendBlank().ok());
      std::string name = names[pick(7)];
      ASSERT_TRUE(wa->Put("NAME", Value::Char(name)).ok());
      ASSERT_TRUE(wa->Put("NR", Value::Int(step)).ok());
      model.push_back({false, step, name, ""});
    } else {
      uint32_t r = static_cast<uint32_t>(pick(static_cast<int>(model.size())) + 1);
      ASSERT_TRUE(wa->Goto(r).ok());
      Row& m = model[r - 1];
      if (what <= 4) {
        m.name = names[pick(7)];
        ASSERT_TRUE(wa->Put("NAME", Value::Char(m.name)).ok());
      } else if (what == 5) {
        m.text = "t" + std::to_string(step);
        ASSERT_TRUE(wa->Put("TEXT", Value::Char(m.text)).ok());
      } else if (what == 6) {
        m.deleted = true;
        ASSERT_TRUE(wa->Delete().ok());
      } else if (what == 7) {
        m.deleted = false;
        ASSERT_TRUE(wa->Recall().ok());
      } else if (what == 8 && step % 5 == 0) {
        ASSERT_TRUE(wa->Pack().ok());
        // Erasing keeps the remaining rows in order, so row i still corresponds to record i + 1
        // after the pack renumbers the records.
        std::erase_if(model, [](const Row& x) { return x.deleted; });
      } else {
        std::string key = names[pick(7)];
        ASSERT_TRUE(wa->Seek(Value::Char(key)).ok());
        bool any = false;
        // A seek matches by prefix, so the key A is found if a visible name is AB. Deleted rows do
        // not count.
        for (const Row& x : model) any = any || (!x.deleted && x.name.rfind(key, 0) == 0);
        EXPECT_EQ(wa->Found(), any) << key;
        if (wa->Found()) {
          EXPECT_EQ(std::string(TrimRight(wa->Raw("NAME"))).rfind(key, 0), 0u);
        }
      }
    }
    // The full comparison runs on every tenth step and on 399, the last one. A difference may
    // therefore have arisen up to ten steps before the one reported.
    if (step % 10 == 0 || step == 399) {
      ASSERT_EQ(Show(ReadAll(*wa)), Show(model));
      ASSERT_EQ(WalkOrder(*wa), ExpectedOrder(model));
    }
  }
  ASSERT_TRUE(s.CloseAll().ok());
  // Reopening checks that the files hold the final state, not just the work area that was in
  // memory.
  WorkArea* again = s.Use("J.DBF", WithIndex()).value();
  EXPECT_EQ(Show(ReadAll(*again)), Show(model));
  EXPECT_EQ(WalkOrder(*again), ExpectedOrder(model));
}

}  // namespace
}  // namespace vx::data
