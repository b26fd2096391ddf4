// Index benchmarks on a generated journal (BUCHEN.DBF with its four
// indexes): full rebuild, open, seek, a skip through in date order, one
// booking appended and one key field replaced with every index open. Each
// figure stands beside the floor measured in the same run: reading the
// table once and decoding every field of every record.
//
// The rebuild runs three times, each in a forked child, so its memory
// figure is the growth of the child's peak resident memory over what it
// started with; the best time is shown.
//
//   vx_index_bench [lines] [directory] [budget MiB]
//   (default 1000000 lines, a fresh /tmp dir ("" too), the default rebuild budget)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/order.h"
#include "data/posix_fs.h"
#include "data/table.h"

namespace {

using namespace vx;
using namespace vx::data;
using namespace vx::bench;

// The floor: every record read once and every field decoded.
double Floor(FileSystem& fs, const std::string& path, size_t* sink) {
  const double t0 = Now();
  auto table = Take(Table::Open(fs, path));
  for (uint32_t r = 1; r <= table->record_count(); ++r) {
    const char* rec = Take(table->Peek(r));
    *sink += static_cast<size_t>(DecodeAll(table->fields(), rec));
  }
  return Now() - t0;
}

struct Writes {
  uint64_t pages = 0;
  uint64_t headers = 0;
};

Writes Count(std::vector<std::unique_ptr<Order>>& orders) {
  Writes w;
  for (auto& o : orders) {
    w.pages += o->file().pages_written();
    w.headers += o->file().header_writes();
  }
  return w;
}

void Row(const char* what, double seconds, double floor) {
  std::printf("%-46s %10.3f ms  %6.2f x floor\n", what, seconds * 1e3, seconds / floor);
}

struct Rebuild {
  double seconds = 1e30;
  long rss_growth_kb = 0;
};

// The four index files removed and rebuilt by opening the table with its
// indexes, in a child process: its time and the growth of its peak memory.
Rebuild MeasureRebuild(FileSystem& fs, const std::string& path,
                       const std::vector<IndexRef>& indexes) {
  int fds[2];
  if (pipe(fds) != 0) Die(Status::Io("pipe"));
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    for (const IndexRef& r : indexes) (void)fs.Remove(r.file);
    const long rss0 = MaxRssKb();
    const double t0 = Now();
    {
      auto table = Take(Table::Open(fs, path));
      auto orders = Take(Order::OpenAll(*table, indexes));
    }
    const Rebuild r{Now() - t0, MaxRssKb() - rss0};
    if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Rebuild r;
  if (read(fds[0], &r, sizeof r) != sizeof r) Die(Status::Io("rebuild child failed"));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::string dir = RunDir(argc, argv, 2, "vx_index_bench");
  if (argc > 3) SetRebuildBudget(static_cast<size_t>(std::atof(argv[3]) * (1 << 20)));
  PosixFileSystem fs;
  const std::string path = JoinPath(dir, "BUCHEN.DBF");
  std::vector<IndexRef> indexes = IndexesOf(TableId::buchen);
  for (IndexRef& r : indexes) r.file = JoinPath(dir, r.file);

  double t0 = Now();
  GenerateJournal(fs, path, lines, /*opening_numbers=*/true);
  std::printf("generated %d lines in %.2f s (%s)\n", lines, Now() - t0, dir.c_str());
  size_t sink = 0;
  Floor(fs, path, &sink);  // warm the page cache of the system
  const double floor = Floor(fs, path, &sink);
  std::printf("%-46s %10.3f ms\n", "floor: read and decode every record", floor * 1e3);

  Rebuild best;
  long most_kb = 0;
  for (int run = 0; run < 3; ++run) {
    const Rebuild r = MeasureRebuild(fs, path, indexes);
    if (r.seconds < best.seconds) best = r;
    most_kb = std::max(most_kb, r.rss_growth_kb);
  }
  Row("rebuild of the four indexes (missing)", best.seconds, floor);
  std::printf(
      "  peak resident memory grew by %ld KB (at most %ld KB in three runs; budget %zu KB)\n",
      best.rss_growth_kb, most_kb, RebuildBudget() >> 10);

  t0 = Now();
  auto table = Take(Table::Open(fs, path));
  auto orders = Take(Order::OpenAll(*table, indexes));
  const double open = Now() - t0;
  for (auto& o : orders) {
    if (!o->rebuild_reason().empty())
      std::printf("unexpected rebuild: %s\n", o->rebuild_reason().c_str());
  }
  Row("open table and four indexes", open, floor);

  std::mt19937 rng(7);
  const int seeks = 10000;
  t0 = Now();
  for (int i = 0; i < seeks; ++i) {
    sink += Take(orders[0]->Seek(std::to_string(1000 + rng() % 300 * 10))) ? 1 : 0;
  }
  std::printf("%-46s %10.3f us\n", "one seek by account (mean of 10000)",
              (Now() - t0) / seeks * 1e6);

  const long rss_before = RssKb();
  long rss_peak = rss_before;
  t0 = Now();
  Order& by_date = *orders[1];
  Check(by_date.First());
  uint32_t seen = 0;
  while (by_date.valid()) {
    const char* rec = Take(table->Peek(by_date.recno()));
    sink += static_cast<uint8_t>(rec[1]);
    if (++seen % 65536 == 0) rss_peak = std::max(rss_peak, RssKb());
    Check(by_date.Next());
  }
  Row("skip through in date order, reading records", Now() - t0, floor);
  std::printf("  %u records; %zu index pages cached; resident memory grew by %ld KB\n", seen,
              by_date.file().cached_pages(), rss_peak - rss_before);

  // One booking: a main line and a tax line, every index up to date, then
  // the table and the indexes made durable.
  std::string rec(table->record_length(), ' ');
  Check(table->Read(1, rec.data()));
  Writes before = Count(orders);
  double c0 = CpuNow();
  t0 = Now();
  for (int line = 0; line < 2; ++line) {
    const uint32_t r = Take(table->Append(rec.data()));
    for (auto& o : orders) Check(o->OnAppend(r, rec));
  }
  Check(table->Flush());
  for (auto& o : orders) Check(o->Sync());
  double wall = Now() - t0, cpu = CpuNow() - c0;
  Writes after = Count(orders);
  std::printf("%-46s %10.3f ms CPU, %.3f ms wall; %llu pages + %llu header writes\n",
              "append one booking (two lines), synced", cpu * 1e3, wall * 1e3,
              static_cast<unsigned long long>(after.pages - before.pages),
              static_cast<unsigned long long>(after.headers - before.headers));

  // Replace the account of one line in the middle of the journal.
  const uint32_t target = table->record_count() / 2;
  std::string old(table->record_length(), ' ');
  Check(table->Read(target, old.data()));
  std::string changed = old;
  changed.replace(1, 6, "9999  ");
  before = Count(orders);
  c0 = CpuNow();
  t0 = Now();
  Check(table->Write(target, changed.data()));
  for (auto& o : orders) Check(o->OnChange(target, old, changed));
  Check(table->Flush());
  for (auto& o : orders) Check(o->Sync());
  wall = Now() - t0;
  cpu = CpuNow() - c0;
  after = Count(orders);
  std::printf("%-46s %10.3f ms CPU, %.3f ms wall; %llu pages + %llu header writes\n",
              "replace a key field, synced", cpu * 1e3, wall * 1e3,
              static_cast<unsigned long long>(after.pages - before.pages),
              static_cast<unsigned long long>(after.headers - before.headers));

  orders.clear();
  table.reset();
  if (argc <= 2 || argv[2][0] == '\0') std::filesystem::remove_all(dir);  // a dir of its own
  return sink == 42 ? 1 : 0;
}
