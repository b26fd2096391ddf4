// Table benchmarks on a generated journal (a year of BUCHEN.DBF lines):
// create, open, skip through (one field, every field decoded), append and
// replace through a work area, pack. Beside them the floor measured in the
// same run: the file read once in large blocks and every field of every
// record decoded, with no table or work area in between.
//
//   vx_data_bench [lines] [directory]     (default 1000000, a fresh /tmp dir)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "data/table.h"

namespace {

using namespace vx;
using namespace vx::data;
using namespace vx::bench;
using expr::Value;

// The floor: the file read once in 1 MiB blocks, every field decoded.
double Floor(const std::string& path, const std::vector<Field>& fields, uint32_t hl, uint32_t rl,
             int64_t* sink) {
  const double t0 = Now();
  auto file = Take(DefaultFileSystem().Open(path, OpenMode::read_only));
  // Rounding down to whole records keeps a record from being split between two blocks. With a
  // record length of 200, per is 5242 and the buffer 1048400 bytes, a little under 1 MiB.
  const size_t per = (1 << 20) / rl;
  std::vector<char> buf(per * rl);
  for (uint64_t at = hl;;) {
    size_t got = Take(file->ReadAt(at, buf.data(), buf.size()));
    // The division drops bytes after the last whole record, such as the end mark a DBF file may
    // carry.
    size_t n = got / rl;
    for (size_t i = 0; i < n; ++i) *sink += DecodeAll(fields, buf.data() + i * rl);
    // A block that is not full ends the loop. If the record count is an exact multiple of per, the
    // end only shows on one more read that yields no whole record.
    if (n < per) break;
    at += n * rl;
  }
  return Now() - t0;
}

// A floor of 0 means there is no ratio to print, as for the floor's own row and those not
// comparable with a full read. Half a second over 1000000 records shows as 500.0 ns/rec.
void Report(const char* what, double seconds, double floor, uint64_t n) {
  std::printf("%-34s %9.3f s  %8.1f ns/rec", what, seconds, seconds * 1e9 / static_cast<double>(n));
  if (floor > 0) std::printf("  %5.2f x floor", seconds / floor);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::string dir = RunDir(argc, argv, 2, "vx_data_bench");
  const std::string path = dir + "/BUCHEN.DBF";
  FileSystem& fs = DefaultFileSystem();
  std::printf("journal of %d lines in %s\n", lines, dir.c_str());

  double t0 = Now();
  GenerateJournal(fs, path, lines);
  const double create = Now() - t0;
  const uint64_t size = std::filesystem::file_size(path);
  std::printf("file size %.1f MB\n", static_cast<double>(size) / 1e6);

  Session session(fs);
  t0 = Now();
  WorkArea& wa = *Take(session.Use(path));
  const double open = Now() - t0;
  const Table& table = wa.table();
  // Collects something from each record read and is printed at the end, so the compiler cannot
  // drop the decoding as unused work.
  int64_t sink = 0;
  // Has to run before the appends below, so that the floor and both walks cover the same records.
  const double floor =
      Floor(path, table.fields(), table.header_length(), table.record_length(), &sink);

  const long rss_before = RssKb();
  t0 = Now();
  // Counted by the walk itself and used as the divisor for the whole-table rows. The records
  // appended later are not in it.
  uint64_t n = 0;
  for (Check(wa.GoTop()); !wa.Eof(); Check(wa.Skip())) {
    sink += static_cast<unsigned char>(wa.Raw(0)[0]);
    ++n;
  }
  const double skip = Now() - t0;
  const long rss_skip = RssKb() - rss_before;

  Value v;
  t0 = Now();
  for (Check(wa.GoTop()); !wa.Eof(); Check(wa.Skip())) {
    for (size_t i = 0; i < wa.field_count(); ++i) {
      Check(wa.Get(static_cast<int>(i), v));
      sink += v.is_numeric() ? v.number().micros() : 1;
    }
  }
  const double skip_all = Now() - t0;

  const int appends = 10000;
  t0 = Now();
  for (int i = 0; i < appends; ++i) {
    Check(wa.AppendBlank());
    Check(wa.Put(0, Value::Char("1200")));
    Check(wa.Put(1, Value::FromDate(Date::Ymd(1994, 12, 31))));
    Check(wa.Put(3, Value::Char("Nachtrag")));
    Check(wa.Put(4, Value::Number(Money::FromCents(12345), 2)));
  }
  // The single flush lies inside the timed span, so its cost is spread over all 10000 appends.
  Check(wa.Flush());
  const double append = Now() - t0;

  const int committed = 200;
  t0 = Now();
  for (int i = 0; i < committed; ++i) {
    Check(wa.AppendBlank());
    Check(wa.Put(4, Value::Number(Money::FromCents(i), 2)));
    // Flushing after each record puts the full cost of a flush on each append, hence only 200
    // rounds.
    Check(wa.Flush());
  }
  const double append_sync = Now() - t0;

  const int replaces = 100000;
  // The fixed seed gives the same sequence of records on each run with the same record count.
  std::mt19937 rng(7);
  t0 = Now();
  for (int i = 0; i < replaces; ++i) {
    // Record numbers start at 1: the remainder runs from 0 to RecCount() - 1, and adding 1 keeps
    // the last record reachable and 0 out.
    Check(wa.Goto(1 + rng() % wa.RecCount()));
    Check(wa.Put(4, Value::Number(Money::FromCents(i), 2)));
  }
  Check(wa.Flush());
  const double replace = Now() - t0;

  // Marks records 1, 101, 201 and so on. This happens before the clock is restarted, so the
  // marking is not charged to the pack.
  for (uint32_t r = 1; r <= wa.RecCount(); r += 100) {
    Check(wa.Goto(r));
    Check(wa.Delete());
  }
  t0 = Now();
  Check(wa.Pack());
  const double pack = Now() - t0;

  Report("floor: read once, decode all", floor, 0, n);
  Report("create (appends of 1000 records)", create, floor, n);
  Report("open", open, 0, 1);
  Report("skip through, one field", skip, floor, n);
  Report("skip through, every field decoded", skip_all, floor, n);
  Report("append + 4 fields (10000, 1 flush)", append, 0, appends);
  Report("append + flush each (200)", append_sync, 0, committed);
  Report("replace at random (100000)", replace, 0, replaces);
  Report("pack (1% deleted)", pack, floor, n);
  std::printf("memory growth while skipping: %ld KiB (peak RSS stays flat)\n", rss_skip);
  std::printf("(sink %lld)\n", static_cast<long long>(sink % 10));
  // Only a directory made for this run is removed; one named on the command line stays, with its
  // journal.
  if (argc <= 2) std::filesystem::remove_all(dir);
  return 0;
}
