#include "booking/ui/work_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/correction_test_support.h"
#include "booking/recovery.h"
#include "booking/test_year.h"
#include "booking/ui/booking_list.h"
#include "data/mem_fs.h"
#include "data/record_scanner.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::booking::ui {
namespace {

using screen::K_ESC;
using screen::KeySeq;
using screen::KeysOf;

constexpr const char* kRoot = "prog";

// The installed year of the booking tests, copied into an in-memory file
// system whose writes can fail and which can crash.
void CopyInto(data::MemFileSystem& mem, const std::filesystem::path& from) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(mem.MakeDir(kRoot).ok());
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
    const std::string to = std::string(kRoot) + "/" + fs::relative(e.path(), from).string();
    if (e.is_directory()) {
      ASSERT_TRUE(mem.MakeDir(to).ok()) << to;
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      mem.SetContents(to, bytes.str());
    }
  }
}

// What must be exactly as before a failed save: the live journal lines,
// whether the journal's header count agrees with its body, every balance
// and statistic, the counters.
struct YearState {
  std::vector<std::string> live_lines;
  bool count_agrees = false;
  std::map<std::string, rules::AccountBalances> accounts;
  std::map<int, rules::TaxStatistics> statistics;
  std::string counters;
  bool operator==(const YearState&) const = default;
};

class WorkLogTest : public ::testing::Test {
 protected:
  WorkLogTest() : s_(t_) {
    prog_ = testing::InstallYear(dir_.path());
    CopyInto(mem_, prog_);
    s_.colors = screen::ColorSet::Colour();
    g_.SetWorkingDate(Date::Ymd(2026, 3, 5));
    g_.kal_jahr = "2026";
    g_.mnummer = "01";
    g_.b_buch = true;
    g_.b_bere = false;
    g_.b_vst = "Vorsteuer";
    g_.b_ust = "Umsatzsteuer";
    g_.b_waehrung = "EUR";
    g_.std_nr2 = "Standard";
    g_.nummer.automatik = true;
  }

  // A program run in the year: its own session and directories, the chart
  // open as RAHMEN.
  struct Run {
    explicit Run(data::MemFileSystem& mem) : dirs(mem, kRoot), session(mem) {
      EXPECT_TRUE(dirs.Cd("01/2026"));
      session.set_hide_deleted(true);
      chart = testing::OpenChart(session, dirs);
    }
    data::Dirs dirs;
    data::Session session;
    data::WorkArea* chart = nullptr;
  };

  // The works under test (public: the tests name them).
 public:
  // Runs the booking list over `keys`; keys left over when the list ends
  // early are dropped. Returns whether the program went on (no error
  // window).
  bool RunList(Run& run, KeySeq keys) {
    for (int i = 0; i < 12; ++i) keys.push_back(K_ESC);
    t_.Keys(keys);
    BookingContext ctx{g_, s_, run.session, run.dirs, nullptr};
    try {
      BListe(ctx);
    } catch (const screen::ScriptExhausted&) {
    } catch (const FatalError& e) {
      last_error_ = e.description() + " / " + e.name() + " / " + e.procedure();
      return false;
    }
    return true;
  }

  // Runs the list in a new program run over `keys` up to where the program
  // next waits (keys left by a run before are dropped); returns the writes
  // it took.
  uint64_t TypeUntilWait(const KeySeq& keys) {
    Run run(mem_);
    const uint64_t start = mem_.writes();
    while (t_.pending() > 0) t_.Read(0);
    t_.Keys(keys);
    BookingContext ctx{g_, s_, run.session, run.dirs, nullptr};
    try {
      BListe(ctx);
    } catch (const screen::ScriptExhausted&) {
    }
    return mem_.writes() - start;
  }

  // Books an expense of 119.00 at 19 % into the empty journal.
  bool BookOnce(Run& run) {
    KeySeq k = KeysOf("j");
    for (const char* part :
         {"4210", "\r", "10.03.26", "\r", "\r", "Miete", "\r", "119.00", "\r", "1", "\r", "1200",
          "\r"}) {
      for (int c : KeysOf(Dos(part))) k.push_back(c);
    }
    return RunList(run, k);
  }

 protected:
  YearState State(Run& run) {
    YearState st;
    const std::string journal = *run.dirs.Find("BUCHEN.DBF");
    {
      auto t = data::Table::Open(mem_, journal);
      EXPECT_TRUE(t.ok()) << t.status().ToString();
      if (!t.ok()) return st;
      data::Table& table = **t;
      const uint64_t body = mem_.Contents(journal).size() - table.header_length();
      // The body holds exactly the counted records (and the end mark).
      st.count_agrees = body / table.record_length() == table.record_count();
      std::string header = mem_.Contents(journal).substr(4, 4);
      uint32_t counted = 0;
      for (int i = 3; i >= 0; --i) counted = (counted << 8) | static_cast<uint8_t>(header[i]);
      st.count_agrees = st.count_agrees && counted == table.record_count();
      std::vector<char> rec(table.record_length());
      for (uint32_t r = 1; r <= table.record_count(); ++r) {
        EXPECT_TRUE(table.Read(r, rec.data()).ok());
        if (!data::IsDeleted(rec.data())) st.live_lines.emplace_back(rec.data(), rec.size());
      }
    }
    rules::Ledger l = testing::StoredLedger(run.session, *run.chart, *run.dirs.Find("MAND_ST.DBF"));
    st.accounts = l.accounts;
    st.statistics = l.statistics;
    auto n = data::Table::Open(mem_, *run.dirs.Find("NUMMER.DBF"));
    std::vector<char> rec((*n)->record_length());
    EXPECT_TRUE((*n)->Read(1, rec.data()).ok());
    st.counters.assign(rec.data(), rec.size());
    return st;
  }

  // The state after entering the year again in a new program run.
  YearState Reentered() {
    Run run(mem_);
    app::YearNumbering n;
    Result<Recovery> r = RecoverYear(run.session, run.dirs, false, run.chart, n);
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    EXPECT_FALSE(mem_.Exists(std::string(kRoot) + "/01/2026/BUCHEN.LOG"));
    return State(run);
  }

  // The year directory's files as now, and their return to it.
  std::vector<std::string> Files() {
    Result<std::vector<std::string>> names = mem_.List(year_);
    EXPECT_TRUE(names.ok());
    return names.ok() ? *names : std::vector<std::string>();
  }
  // Opens the list once, books nothing: the indexes exist from then on.
  // Returns the writes it took.
  uint64_t Browse() {
    Run run(mem_);
    const uint64_t start = mem_.writes();
    t_.Keys(KeySeq{'n'});
    BookingContext ctx{g_, s_, run.session, run.dirs, nullptr};
    try {
      BListe(ctx);
    } catch (const screen::ScriptExhausted&) {
    }
    return mem_.writes() - start;
  }
  void Keep() {
    Browse();
    EXPECT_EQ(Browse(), 0u) << "opening and closing the list writes nothing";
    for (const std::string& f : Files()) pristine_[f] = mem_.Contents(year_ + f);
  }
  void Reset() {
    for (const std::string& f : Files()) {
      if (pristine_.count(f) == 0) {
        EXPECT_TRUE(mem_.Remove(year_ + f).ok()) << f;
      }
    }
    for (const auto& [f, bytes] : pristine_) mem_.SetContents(year_ + f, bytes);
  }

  // The year before the booking and after it, and the writes a complete
  // save takes.
  struct Reference {
    YearState before, after;
    uint64_t writes = 0;
  };
  using Work = bool (WorkLogTest::*)(Run&);
  Reference Measure(Work work = &WorkLogTest::BookOnce) {
    Reference ref;
    Run run(mem_);
    ref.before = State(run);
    const uint64_t start = mem_.writes();
    EXPECT_TRUE((this->*work)(run));
    ref.writes = mem_.writes() - start;
    ref.after = State(run);
    return ref;
  }

  vx::testing::TempDir dir_;
  std::filesystem::path prog_;
  data::MemFileSystem mem_;
  const std::string year_ = std::string(kRoot) + "/01/2026/";
  std::map<std::string, std::string> pristine_;
  std::string last_error_;

  void KilledAtEveryWrite(Work work);
  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
};

TEST_F(WorkLogTest, SaveFailingAtEveryWriteStoresNothingAndTheProgramGoesOn) {
  Keep();
  const Reference ref = Measure();
  ASSERT_TRUE(ref.before.count_agrees);
  ASSERT_TRUE(ref.after.count_agrees);
  ASSERT_EQ(ref.after.live_lines.size(), ref.before.live_lines.size() + 2) << "main and tax line";
  ASSERT_NE(ref.after.accounts, ref.before.accounts);
  for (uint64_t n = 1; n <= ref.writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(ref.writes));
    Reset();
    {
      Run run(mem_);
      mem_.FailWriteAt(n, 1);  // the disk is full for one write
      EXPECT_TRUE(BookOnce(run)) << "the program goes on: " << last_error_;
      mem_.FailWriteAt(0);
      YearState now = State(run);
      EXPECT_TRUE(now == ref.before || now == ref.after) << "half a booking stored";
      EXPECT_FALSE(mem_.Exists(year_ + "BUCHEN.LOG"));
    }
    const YearState again = Reentered();
    EXPECT_TRUE(again == ref.before || again == ref.after);
  }
}

// Killed at every write of a work (nothing after it reaches the disk, and
// what was not synced is lost): entering the year again leaves the year as
// before the work or as after it, never in between, and the counters with
// it, so no document number is issued twice.
void WorkLogTest::KilledAtEveryWrite(Work work) {
  Keep();
  const Reference ref = Measure(work);
  ASSERT_NE(ref.before, ref.after);
  int undone = 0;
  for (uint64_t n = 1; n <= ref.writes + 1; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(ref.writes));
    Reset();
    {
      Run run(mem_);
      mem_.FailWriteAt(n);
      (this->*work)(run);
      mem_.Crash();
      mem_.FailWriteAt(0);
    }
    const bool log_left = mem_.Exists(year_ + "BUCHEN.LOG");
    YearState now = Reentered();
    if (now == ref.before && log_left) ++undone;
    EXPECT_TRUE(now == ref.before || now == ref.after) << "half a booking after the restart";
    EXPECT_TRUE(now.count_agrees);
  }
  EXPECT_GT(undone, 0);
}

// The document number of the last live journal line that has one (the
// main line of the last booking) as the journal holds it.
std::string LastDocumentNumber(data::MemFileSystem& mem, const std::string& journal) {
  auto t = data::Table::Open(mem, journal);
  EXPECT_TRUE(t.ok());
  if (!t.ok()) return {};
  data::Table& table = **t;
  const data::Field& beleg = table.fields()[static_cast<size_t>(table.FieldIndex("BELEG"))];
  std::vector<char> rec(table.record_length());
  std::string last;
  for (uint32_t r = 1; r <= table.record_count(); ++r) {
    EXPECT_TRUE(table.Read(r, rec.data()).ok());
    std::string_view number = Trim(std::string_view(rec.data() + beleg.offset, beleg.length));
    if (!data::IsDeleted(rec.data()) && !number.empty()) last = number;
  }
  return last;
}

// The text of the screen rows `from`..`to`, rows joined by blanks and runs
// of blanks made one, as a reader takes in a wrapped message.
std::string ScreenText(const screen::CellGrid& grid, int from, int to) {
  std::string out;
  for (int r = from; r <= to; ++r) {
    for (int c = 0; c < 80; ++c) {
      const char ch = static_cast<char>(grid.at(r, c).ch);
      const bool blank = ch == ' ' || static_cast<unsigned char>(ch) >= 0xB3;  // frames too
      if (blank) {
        if (!out.empty() && out.back() != ' ') out += ' ';
      } else {
        out += ch;
      }
    }
    if (!out.empty() && out.back() != ' ') out += ' ';
  }
  return out;
}

// A save that fails at any of its writes tells where: the message names
// the booking's document number and the file whose write failed.
TEST_F(WorkLogTest, FailedSaveNamesTheDocumentAndTheFailingFile) {
  Keep();
  const Reference ref = Measure();
  const std::string beleg = LastDocumentNumber(mem_, year_ + "BUCHEN.DBF");
  ASSERT_FALSE(beleg.empty());
  KeySeq typed = KeysOf("j");
  for (const char* part :
       {"4210", "\r", "10.03.26", "\r", "\r", "Miete", "\r", "119.00", "\r", "1", "\r", "1200"}) {
    for (int c : KeysOf(Dos(part))) typed.push_back(c);
  }
  // The mask is filled in, its last field not yet left: the writes up to
  // here come before the booking has its document number.
  Reset();
  const uint64_t before_save = TypeUntilWait(typed);
  KeySeq confirmed = typed;
  confirmed.push_back('\r');
  std::set<std::string> named;  // the files whose failure was told
  for (uint64_t n = 1; n <= ref.writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(ref.writes));
    Reset();
    mem_.FailWriteAt(n, 1);
    TypeUntilWait(confirmed);
    const std::string failed = data::BaseName(mem_.first_failed());
    mem_.FailWriteAt(0);
    if (failed.empty()) continue;  // this run ended before its n-th write
    const std::string shown = ScreenText(t_.shown(), 8, 19);
    if (shown.find("Speichern fehlgeschlagen") == std::string::npos) continue;
    EXPECT_NE(shown.find(failed), std::string::npos) << failed << ": " << shown;
    EXPECT_NE(shown.find("beim Buchen"), std::string::npos) << shown;
    // Once the booking is stored, a failure belongs to the next one, which
    // has no number yet.
    const bool stored = LastDocumentNumber(mem_, year_ + "BUCHEN.DBF") == beleg;
    if (n > before_save && !stored) {
      EXPECT_NE(shown.find("beim Buchen von Beleg " + beleg), std::string::npos) << shown;
    }
    named.insert(failed);
  }
  for (const char* file : {"BUCHEN.DBF", "BUCHEN.NTX", "MAND_ST.DBF"}) {
    EXPECT_TRUE(named.count(file)) << file << " failing was never told";
  }
}

// A change or a deletion that fails at any of its writes names the
// booking's document number and the file whose write failed.
TEST_F(WorkLogTest, FailedChangeAndDeletionNameTheDocumentAndTheFailingFile) {
  {
    Run run(mem_);
    ASSERT_TRUE(BookOnce(run));
  }
  for (const std::string& f : Files()) pristine_[f] = mem_.Contents(year_ + f);
  const std::string beleg = LastDocumentNumber(mem_, year_ + "BUCHEN.DBF");
  ASSERT_FALSE(beleg.empty());
  // The list opens with its menu on the tax line: Esc closes the menu, Up
  // goes to the booking, Return opens the menu again.
  const KeySeq menu = {K_ESC, screen::K_UP, screen::K_ENTER};
  KeySeq change = menu;
  change.push_back(0x84);  // "Ändern"
  for (int field = 1; field <= 7; ++field) {
    if (field == 5) {
      for (int c : KeysOf("107")) change.push_back(c);
    }
    change.push_back(screen::K_ENTER);
  }
  change.push_back('j');
  KeySeq deletion = menu;
  deletion.push_back('l');
  deletion.push_back('j');
  struct Row {
    const char* what;
    KeySeq keys;
    std::string frame;
  };
  const Row rows[] = {
      {"change", change, Dos("beim Ändern von Beleg ") + beleg},
      {"deletion", deletion, Dos("beim Löschen von Beleg ") + beleg},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset();
    const uint64_t writes = TypeUntilWait(r.keys);
    ASSERT_GT(writes, 0u);
    int told = 0;
    for (uint64_t n = 1; n <= writes; ++n) {
      SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes));
      Reset();
      mem_.FailWriteAt(n, 1);
      TypeUntilWait(r.keys);
      const std::string failed = data::BaseName(mem_.first_failed());
      mem_.FailWriteAt(0);
      const std::string shown = ScreenText(t_.shown(), 8, 19);
      if (failed.empty() || shown.find("Speichern fehlgeschlagen") == std::string::npos) continue;
      EXPECT_NE(shown.find(failed), std::string::npos) << failed << ": " << shown;
      EXPECT_NE(shown.find(r.frame), std::string::npos) << shown;
      ++told;
    }
    EXPECT_GT(told, 0) << "no failure of the work was told";
  }
}

TEST_F(WorkLogTest, SaveKilledAtEveryWriteIsUndoneOnEnteringTheYear) {
  KilledAtEveryWrite(&WorkLogTest::BookOnce);
}


}  // namespace
}  // namespace vx::booking::ui
