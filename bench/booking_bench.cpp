// Saving one business booking in a year of many journal lines: the main
// line and its tax line appended with all four journal indexes up to date,
// the journal made durable, the posting applied to the chart and the VAT
// statistics, the numbering record written (what the booking mask does
// after "save", without the screen). Beside it the floor measured in the
// same run: two records appended to the bare journal table and synced,
// with no index, chart or statistics.
//
//   vx_booking_bench [lines] [directory] [templates]
//   (default 1000000 lines, a fresh /tmp dir, the templates found beside the
//   program or ./templates)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "booking/journal.h"
#include "booking/numbering.h"
#include "booking/posting_store.h"
#include "booking/year_lock.h"
#include "data/dbf_field.h"
#include "data/dirs.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "data/table.h"

namespace {

using namespace vx;
using namespace vx::data;
using expr::Value;

// The steady clock never runs backwards, so a change of the system time cannot spoil a difference
// of two readings.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts the processor time of all threads of the process; time spent waiting for the disk shows
// up in the wall figure only.
double Cpu() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// std::exit does not unwind the stack: after a failure the destructors of main's locals, such as
// the session and the year lock, do not run.
[[noreturn]] void Die(const Status& s) {
  std::fprintf(stderr, "%s\n", s.ToString().c_str());
  std::exit(1);
}

void Check(const Status& s) {
  if (!s.ok()) Die(s);
}

// Moves the value out of its own copy of the result, so move-only values can be passed on too.
template <typename T>
T Take(Result<T> r) {
  if (!r.ok()) Die(r.status());
  return std::move(*r);
}

// REQUIRES: `name` is a field of `t`; the index found goes straight into the field list.
const Field& F(const Table& t, const char* name) {
  return t.fields()[static_cast<size_t>(t.FieldIndex(name))];
}

void Put(const Table& t, const char* name, const std::string& v, char* rec) {
  EncodeText(v, F(t, name), rec + F(t, name).offset);
}

// Encoding a number can fail, and a failure ends the run instead of leaving a half-filled record
// in the table.
void Put(const Table& t, const char* name, Money m, char* rec) {
  Check(EncodeNumeric(m, F(t, name), rec + F(t, name).offset));
}

// A year of journal lines in date order, every other one a tax line.
void Generate(FileSystem& fs, const std::string& path, int lines) {
  auto table = Take(Table::Create(fs, path, FieldDefsOf(Spec(TableId::buchen))));
  const Table& t = *table;
  // The fixed seed gives the same amounts on every run, so runs with equal line counts measure the
  // same data.
  std::mt19937 rng(42);
  const size_t rl = t.record_length();
  const int batch = 1000;
  std::string recs(rl * batch, ' ');
  const Date start = Date::Ymd(2026, 1, 1);
  for (int i = 0; i < lines; ++i) {
    char* rec = recs.data() + rl * static_cast<size_t>(i % batch);
    t.Blank(rec);
    const bool tax_line = i % 2 == 1;
    // Between 1.00 and 5000.99, never zero.
    const Money amount = Money::FromCents(static_cast<int64_t>(rng() % 500000) + 100);
    Put(t, "KONTONR", tax_line ? "161" : "4210", rec);
    // Spreads the lines over days 0 to 359 without ever stepping back. The product is taken in 64
    // bits because i * 360 leaves the range of a 32-bit int from about 5.97 million lines on.
    EncodeDate(start.AddDays(static_cast<int>(int64_t{i} * 360 / lines)),
               rec + F(t, "DATUM").offset);
    Put(t, "BELEG", tax_line ? "" : std::to_string(i / 2), rec);
    Put(t, "TEXT", tax_line ? "+ 19.00 % Vorsteuer" : "Buchung " + std::to_string(i), rec);
    Put(t, "BETRAG", amount, rec);
    Put(t, "BETRAG_N", amount, rec);
    Put(t, "BETRAG_S", Money(), rec);
    Put(t, "STEUERSATZ", " 1", rec);
    Put(t, "GEGEN", "1200", rec);
    Put(t, "OP", Money(), rec);
    Put(t, "BESTAND", Money(), rec);
    Put(t, "AV", Money(), rec);
    // The second condition writes the last, possibly short batch: 2500 lines go out as 1000, 1000
    // and 500.
    if (i % batch == batch - 1 || i == lines - 1) {
      Take(table->AppendBatch(recs.data(), static_cast<size_t>(i % batch) + 1));
    }
  }
  Check(table->Close());
}

WorkArea& OpenChart(Session& session, const Dirs& dirs) {
  UseOptions use;
  use.alias = "RAHMEN";
  // `i` is a copy, so replacing its bare file name by the path from `dirs` leaves the list of
  // ChartIndexes alone.
  for (IndexRef i : ChartIndexes("DATEV-03")) {
    i.file = Take(dirs.NewFile(i.file));
    use.indexes.push_back(i);
  }
  Check(session.Select(session.FreeArea()));
  return *Take(session.Use(Take(dirs.Find("DATEV-03.DBF")), use));
}

// One saved booking of 119.00 at 19 % on 4210, paid from 1200, in March.
void SaveBooking(WorkArea& j, booking::PostingStore& store, WorkArea& nummer, app::YearNumbering& n,
                 int i) {
  // Cycles through 1 to 28 March, so the day stays valid for any i from 0 up; booking 28 is back
  // on the 1st.
  const Date date = Date::Ymd(2026, 3, 1 + i % 28);
  Check(j.AppendBlank());
  Check(j.Put("KONTONR", Value::Char("4210")));
  Check(j.Put("DATUM", Value::FromDate(date)));
  Check(j.Put("BELEG", Value::Char(booking::DocumentNumber(n, rules::AccountKind::expense))));
  Check(j.Put("TEXT", Value::Char("Miete")));
  Check(j.Put("STEUERSATZ", Value::Char(" 1")));
  Check(j.Put("GEGEN", Value::Char("1200")));
  const Money rate = Money::FromInt(19);
  // The same split feeds the main line, the tax line and the posting, so all three carry matching
  // amounts.
  const rules::VatSplit split = rules::Stored(rules::Split(Money::FromInt(119), rate, true), true);
  Check(booking::StoreAmounts(j, split, false));
  booking::TaxLine tax{"161", date, booking::TaxLineText(rate, "Vorsteuer"), split.tax, "1200"};
  Check(booking::AppendTaxLine(j, tax));
  // Flushed once after both lines and before the chart is posted, so the posting does not run
  // ahead of its journal lines.
  Check(j.Flush());
  // Filled by position: the values must stay in the order in which rules::Booking declares its
  // fields.
  rules::Booking b{3,         rules::AccountKind::expense,
                   "4210",    50,
                   "1200",    "161",
                   "171",     1,
                   rate,      split.gross,
                   split.net, split.tax};
  Check(store.PostBooking(rules::PlanPosting(b)));
  // Counted up only once the posting has succeeded, and before the numbering is saved, so the
  // record holds the advanced number.
  ++n.allgemein;
  Check(booking::SaveNumbering(nummer, n));
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  std::string dir = argc > 2 ? argv[2] : "";
  if (dir.empty()) {
    // mkdtemp writes the chosen name over the X's, which needs a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/vx_booking_bench_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  namespace fs = std::filesystem;
  const fs::path prog = fs::path(dir) / "prog";
  fs::path templates =
      argc > 3 ? fs::path(argv[3])
               : FindTemplatesDir(fs::absolute(argv[0])).value_or(fs::current_path() / "templates");
  Check(Install(DefaultFileSystem(), prog.string(), templates.string()));
  fs::create_directories(prog / "01" / "2026");
  // copy_file throws when the target exists, so a directory given on the command line must not
  // hold these year files yet.
  for (const char* f : {"MAND_ST.DBF", "NUMMER.DBF", "DATEV-03.DBF"}) {
    fs::copy_file(prog / f, prog / "01" / "2026" / f);
  }
  PosixFileSystem pfs;
  double t0 = Now();
  Generate(pfs, (prog / "01" / "2026" / "BUCHEN.DBF").string(), lines);
  std::printf("generated %d journal lines in %.2f s (%s)\n", lines, Now() - t0, dir.c_str());

  Dirs dirs(DefaultFileSystem(), prog.string());
  // The chart, journal and statistics files below are looked up from this directory, so the change
  // has to come first.
  dirs.Cd("01/2026");
  Session session;
  WorkArea& chart = OpenChart(session, dirs);
  app::YearNumbering n;
  // Must stay alive through the booking loop, which writes the numbering through lock->nummer().
  auto lock = Take(booking::YearLock::Acquire(session, dirs, false, n));
  t0 = Now();
  WorkArea& j = *Take(booking::OpenJournal(session, dirs, false));
  std::printf("journal opened with its 4 indexes in %.2f s\n", Now() - t0);
  booking::StatisticsFile stats{Take(dirs.Find("MAND_ST.DBF")), {}, false};
  for (const IndexRef& i : IndexesOf(TableId::mand_st)) {
    stats.indexes.push_back({Take(dirs.NewFile(i.file)), i.key});
  }
  booking::PostingStore store(session, chart, stats);

  const int bookings = 200;
  // Both clocks start after generating and opening, so the averages over 200 bookings hold the
  // saving alone.
  double w0 = Now(), c0 = Cpu();
  for (int i = 0; i < bookings; ++i) SaveBooking(j, store, lock->nummer(), n, i);
  const double wall = (Now() - w0) / bookings, cpu = (Cpu() - c0) / bookings;

  // The floor: two bare records appended and synced per booking.
  auto bare = Take(Table::Create(pfs, dir + "/FLOOR.DBF", FieldDefsOf(Spec(TableId::buchen))));
  // One blank record is appended again and again, so the floor includes no encoding of fields.
  std::string rec(bare->record_length(), ' ');
  double fw0 = Now(), fc0 = Cpu();
  for (int i = 0; i < bookings; ++i) {
    Take(bare->Append(rec.data()));
    Take(bare->Append(rec.data()));
    Check(bare->Flush());
  }
  const double floor_wall = (Now() - fw0) / bookings, floor_cpu = (Cpu() - fc0) / bookings;
  std::printf("%-46s %8.3f ms CPU  %8.3f ms wall\n", "floor: two bare records appended, synced",
              floor_cpu * 1e3, floor_wall * 1e3);
  // The factor compares processor time, not wall time.
  std::printf("%-46s %8.3f ms CPU  %8.3f ms wall  (%.1f x floor CPU)\n",
              "booking saved (journal, posting, numbering)", cpu * 1e3, wall * 1e3,
              cpu / floor_cpu);
  // With a main and a tax line per booking, the default run ends at 1000400 lines.
  std::printf("journal now %u lines\n", j.RecCount());
  return 0;
}
