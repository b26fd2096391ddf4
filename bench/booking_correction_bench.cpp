// Booking benchmarks on demo years (a trading business, bookings spread
// over the year, about 1.75 journal lines per booking): the rebuild of
// every balance and statistic from the journal, the whole balance
// correction (clean-up, safety copies, account phase without pauses,
// rewrite, pack and every index rebuilt, safety copies deleted), and
// `ledger bal` / `hledger bal` on the same bookings exported as a ledger
// journal. The floor, measured in the same run: reading the journal once
// and summing the net amounts per account and month.
//
// Every measured step runs in a forked child, so its memory figure is the
// growth of the child's peak over what it started with, and its processor
// time that child's resource usage. Each step runs --runs times (3 by
// default), the peers as often as the program's steps, the steps taking
// turns run by run. The rebuild and the correction run twice over: with the
// threads the program starts, and on one thread bound to one processor.
//
//   vx_booking_correction_bench [bookings ...] [--dir DIR] [--templates DIR]
//                               [--runs N] [--no-ledger]
//   (default 100000 1000000 bookings, a fresh /tmp dir, the templates found
//   beside the program or ./templates; --no-ledger leaves out ledger and
//   hledger, which take minutes at 1 000 000 bookings)
//
// Prints a Markdown table (the figures of bench/booking.md).
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/task.h"
#include "base/text.h"
#include "bench/bench_common.h"
#include "booking/balance_correction.h"
#include "booking/demo.h"
#include "booking/ledger.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/posix_fs.h"
#include "data/table.h"

namespace {

using namespace vx;
using namespace vx::bench;

struct Figure {
  double seconds = 0;      // wall
  double cpu_seconds = 0;  // user and system, of every thread and child
  long rss_growth_kb = 0;
  double parts[4] = {0, 0, 0, 0};  // of the correction: its four steps
};

// The step times of the correction run in this process.
double g_parts[4];

// How a step may use the machine: every thread the program would start,
// or one thread bound to one processor.
enum class Threads { program, one };

// Binds this process to the processor it runs on (where the scheduler
// found room; on a shared machine the first processor is everybody's) and
// lets no pass start a thread.
void OneThreadOneCpu() {
  cpu_set_t allowed, one;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) std::exit(1);
  int cpu = sched_getcpu();
  for (int c = 0; c < CPU_SETSIZE && (cpu < 0 || !CPU_ISSET(cpu, &allowed)); ++c) {
    if (CPU_ISSET(c, &allowed)) cpu = c;
  }
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) std::exit(1);
  Task::LimitWorkers(1);
}

// The threads a step of `mode` may use, as the table states them.
unsigned ThreadsOf(Threads mode) { return mode == Threads::one ? 1 : Task::Workers(); }

// Runs `step` once in a child process: its wall time, its processor time
// (from the child's resource usage, children of the child included) and the
// growth of its peak memory.
Figure MeasureOnce(const std::function<void()>& step, Threads mode) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (mode == Threads::one) OneThreadOneCpu();
    long rss0 = MaxRssKb();
    double t0 = Now();
    step();
    Figure f{Now() - t0, 0, MaxRssKb() - rss0, {g_parts[0], g_parts[1], g_parts[2], g_parts[3]}};
    if (write(fds[1], &f, sizeof f) != sizeof f) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Figure f;
  if (read(fds[0], &f, sizeof f) != sizeof f) std::exit(1);
  close(fds[0]);
  int status = 0;
  rusage usage;
  wait4(pid, &status, 0, &usage);
  f.cpu_seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return f;
}

// A measured step: the best wall time of its runs (with that run's memory
// and step times) and, on its own, the best processor time.
struct Step {
  std::function<void()> run;
  Threads mode = Threads::program;
  Figure best{1e30, 1e30};

  void Take(const Figure& f) {
    const double cpu = std::min(best.cpu_seconds, f.cpu_seconds);
    if (f.seconds < best.seconds) best = f;
    best.cpu_seconds = cpu;
  }
};

// Runs every step `runs` times, one run of each in turn, so that a change
// in the load of the machine meets every step alike.
void MeasureInTurn(const std::vector<Step*>& steps, int runs) {
  for (int r = 0; r < runs; ++r) {
    for (Step* s : steps) s->Take(MeasureOnce(s->run, s->mode));
  }
}

// The journal opened for reading, with the fields the floor passes read.
struct JournalFile {
  explicit JournalFile(const std::string& path)
      : table(Open(path)), nr(Of("KONTONR")), datum(Of("DATUM")), net(Of("BETRAG_N")) {}
  static std::unique_ptr<data::Table> Open(const std::string& path) {
    data::TableOptions o;
    o.read_only = true;
    return Take(data::Table::Open(data::DefaultFileSystem(), path, o));
  }
  const data::Field& Of(const char* name) const {
    return table->fields()[static_cast<size_t>(table->FieldIndex(name))];
  }
  std::unique_ptr<data::Table> table;
  const data::Field &nr, &datum, &net;
};

// The floor, as a plain C program would do it: the journal file read once
// in 1 MB blocks, and of every line the month taken from the date bytes,
// the net amount parsed to cents and summed under its account number
// (packed into a word) in a small open-addressing table. One thread.
void Floor(const std::string& journal) {
  const JournalFile j(journal);
  const data::Table& table = *j.table;
  const data::Field &nr = j.nr, &datum = j.datum, &net = j.net;
  FILE* f = std::fopen(journal.c_str(), "rb");
  if (f == nullptr) std::exit(2);
  const size_t len = table.record_length();
  const size_t per_block = (size_t{1} << 20) / len;
  std::vector<char> buf(per_block * len);
  struct Slot {
    uint64_t key = 0;
    int64_t cents[12] = {};
  };
  std::vector<Slot> slots(4096);
  std::fseek(f, static_cast<long>(table.header_length()), SEEK_SET);
  uint64_t left = table.record_count();
  while (left > 0) {
    const size_t n = std::min<uint64_t>(left, per_block);
    if (std::fread(buf.data(), len, n, f) != n) std::exit(2);
    left -= n;
    for (size_t i = 0; i < n; ++i) {
      const char* rec = buf.data() + i * len;
      if (rec[0] == '*') continue;
      const char* d = rec + datum.offset;
      const int month = (d[4] - '0') * 10 + (d[5] - '0');
      if (month < 1 || month > 12) continue;
      const char* a = rec + net.offset;
      int64_t v = 0;
      bool neg = false;
      for (int k = 0; k < net.length; ++k) {
        if (a[k] >= '0' && a[k] <= '9') v = v * 10 + (a[k] - '0');
        if (a[k] == '-') neg = true;
      }
      uint64_t key = 0;
      for (int k = 0; k < nr.length; ++k)
        key = (key << 8) | static_cast<uint8_t>(rec[nr.offset + k]);
      size_t s = (key * 0x9E3779B97F4A7C15ull) >> 52;
      while (slots[s].key != 0 && slots[s].key != key) s = (s + 1) & 4095;
      slots[s].key = key;
      slots[s].cents[month - 1] += neg ? -v : v;
    }
  }
  std::fclose(f);
  int64_t total = 0;
  for (const Slot& s : slots) total += s.key != 0;
  if (total == 0) std::exit(2);
}

// The same pass through the table layer: every record decoded with the
// program's field readers, sums by account number string.
void TablePass(const std::string& journal) {
  JournalFile j(journal);
  data::Table& table = *j.table;
  const data::Field &nr = j.nr, &datum = j.datum, &net = j.net;
  std::unordered_map<std::string, std::array<Money, 12>> sums;
  std::string key;
  for (uint32_t n = 1; n <= table.record_count(); ++n) {
    const char* rec = *table.Peek(n);
    Date d;
    Money m;
    if (!data::ParseDate(data::FieldBytes(rec, datum), &d) || d.empty()) continue;
    if (!data::ParseNumeric(data::FieldBytes(rec, net), &m)) continue;
    key.assign(TrimRight(data::FieldBytes(rec, nr)));
    sums[key][d.month() - 1] += m;
  }
  if (sums.empty()) std::exit(2);
}

booking::ChartKinds Kinds(data::Dirs& dirs) {
  booking::ChartKinds k;
  auto t = data::Table::Open(data::DefaultFileSystem(), *dirs.Find("DATEV-03.DBF"));
  if (!t.ok()) Die(t.status());
  data::Table& table = **t;
  const data::Field& nr = table.fields()[static_cast<size_t>(table.FieldIndex("KONTONR"))];
  const data::Field& art = table.fields()[static_cast<size_t>(table.FieldIndex("ART"))];
  for (uint32_t n = 1; n <= table.record_count(); ++n) {
    const char* rec = *table.Peek(n);
    rules::AccountKind kind = rules::AccountKind::expense;
    rules::ParseAccountKind(data::FieldBytes(rec, art)[0], &kind);
    std::string number(TrimRight(data::FieldBytes(rec, nr)));
    if (n == 1) k.input_tax_account = number;
    k.accounts.push_back({number, kind});
  }
  return k;
}

void Correction(data::Dirs& dirs) {
  booking::BalanceCorrection run(dirs, "DATEV-03");
  double t = Now();
  auto lap = [&t](int i) {
    double now = Now();
    g_parts[i] = now - t;
    t = now;
  };
  Check(run.CleanUp());
  lap(0);
  Check(run.MakeBackups());
  lap(1);
  bool stopped = false;
  Check(run.CheckAccounts([](const booking::AccountCheck&) { return true; }, &stopped));
  lap(2);
  Check(run.Rewrite({}));
  Check(run.DeleteBackups());
  lap(3);
}

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A peer's balance report, its output discarded; ends the child on failure.
void RunPeer(const std::string& tool, const std::string& journal) {
  if (std::system((tool + " -f " + journal + " bal >/dev/null 2>&1").c_str()) != 0) _exit(3);
}

std::string Ms(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f ms", s * 1000);
  return buf;
}

std::string ThreadCell(unsigned n) { return n == 0 ? "" : std::to_string(n); }

void Header() {
  std::printf("| %-46s | %7s | %10s | %10s | %10s | %9s | %8s |\n", "step", "threads", "wall",
              "CPU", "wall/floor", "CPU/floor", "memory");
  std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(9, '-').c_str(),
              std::string(12, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(11, '-').c_str(),
              std::string(10, '-').c_str());
}

// One row against the floor; `threads` 0, `cpu` < 0 and a floor of 0
// leave their cells empty.
void Row(const std::string& what, unsigned threads, double wall, double cpu, const Figure& floor,
         long kb = -1) {
  char by_wall[32] = "", by_cpu[32] = "";
  if (floor.seconds > 0) std::snprintf(by_wall, sizeof by_wall, "%.2f x", wall / floor.seconds);
  if (cpu >= 0 && floor.cpu_seconds > 0) {
    std::snprintf(by_cpu, sizeof by_cpu, "%.2f x", cpu / floor.cpu_seconds);
  }
  std::string mem = kb >= 0 ? std::to_string(kb / 1024) + " MB" : "";
  std::printf("| %-46s | %7s | %10s | %10s | %10s | %9s | %8s |\n", what.c_str(),
              ThreadCell(threads).c_str(), Ms(wall).c_str(), cpu >= 0 ? Ms(cpu).c_str() : "",
              by_wall, by_cpu, mem.c_str());
}

void Row(const std::string& what, unsigned threads, const Figure& f, const Figure& floor) {
  Row(what, threads, f.seconds, f.cpu_seconds, floor, f.rss_growth_kb);
}

void Parts(const Figure& correction, const Figure& floor) {
  const char* parts[4] = {"  clean-up walk in date order and rebuild", "  safety copies",
                          "  account phase", "  rewrite, pack, every index rebuilt"};
  for (int i = 0; i < 4; ++i) Row(parts[i], 0, correction.parts[i], -1, floor);
}

// A peer against the correction, both ways, by wall and by processor time.
void PeerRatios(const std::string& tool, const Figure& peer, const Figure& ours,
                const std::string& ours_name) {
  std::printf("| %-28s | %-40s | %8.1f x | %8.3f x | %8.1f x | %8.3f x |\n", tool.c_str(),
              ours_name.c_str(), peer.seconds / ours.seconds, ours.seconds / peer.seconds,
              peer.cpu_seconds / ours.cpu_seconds, ours.cpu_seconds / peer.cpu_seconds);
}

struct Peer {
  std::string tool;
  Step step;
};

void Bench(int64_t bookings, const std::filesystem::path& base,
           const std::filesystem::path& templates, bool with_ledger, int runs) {
  const std::filesystem::path dir = base / ("demo" + std::to_string(bookings));
  std::filesystem::remove_all(dir);
  Check(data::Install(data::DefaultFileSystem(), dir.string(), templates.string()));
  double t0 = Now();
  Check(booking::MakeDemo(dir.string(), bookings, 1, 2026));
  const double made = Now() - t0;
  data::Dirs dirs(data::DefaultFileSystem(), dir.string());
  if (!dirs.Cd("01/2026")) Die(Status::NotFound("01/2026"));
  const std::string journal = *dirs.Find("BUCHEN.DBF");
  uint32_t lines = 0;
  {
    auto t = data::Table::Open(data::DefaultFileSystem(), journal);
    if (!t.ok()) Die(t.status());
    lines = (*t)->record_count();
  }
  const std::string exported = (dir / "demo.journal").string();
  t0 = Now();
  Check(booking::ExportLedger(dirs, "DATEV-03", exported).status());
  const double export_s = Now() - t0;
  booking::ChartKinds kinds = Kinds(dirs);
  // The demo year and the export are written back before the clock runs,
  // so the correction does not pay for their dirty pages.
  sync();

  auto rebuild = [&] {
    auto l = booking::RebuildFromJournal(data::DefaultFileSystem(), journal, kinds);
    if (!l.ok()) Die(l.status());
  };
  Step floor_step{[&] { Floor(journal); }, Threads::one};
  Step table_step{[&] { TablePass(journal); }, Threads::one};
  Step rebuild_n_step{rebuild}, rebuild_1_step{rebuild, Threads::one};
  Step correction_n_step{[&] { Correction(dirs); }};
  Step correction_1_step{[&] { Correction(dirs); }, Threads::one};
  std::vector<Step*> steps = {&floor_step,     &table_step,        &rebuild_n_step,
                              &rebuild_1_step, &correction_n_step, &correction_1_step};
  std::vector<Peer> peers;
  for (const char* tool : {"ledger", "hledger"}) {
    if (!with_ledger || !Have(tool)) continue;
    peers.push_back({tool, Step{[&, tool] { RunPeer(tool, exported); }}});
  }
  for (Peer& p : peers) steps.push_back(&p.step);
  MeasureInTurn(steps, runs);
  const Figure &floor = floor_step.best, &table_pass = table_step.best;
  const Figure &rebuild_n = rebuild_n_step.best, &rebuild_1 = rebuild_1_step.best;
  const Figure &correction_n = correction_n_step.best, &correction_1 = correction_1_step.best;

  const unsigned n = ThreadsOf(Threads::program);
  std::printf("\n### %lld bookings (%u journal lines)\n\n", static_cast<long long>(bookings),
              lines);
  Header();
  const Figure& fl = floor;
  Row("floor: C-style pass, sum per account and month", 1, floor, fl);
  Row("the same pass through the table layer", 1, table_pass, fl);
  Row("rebuild of all balances and statistics", n, rebuild_n, fl);
  Row("rebuild of all balances and statistics", 1, rebuild_1, fl);
  Row("whole balance correction (pack, reindex)", n, correction_n, fl);
  Parts(correction_n, fl);
  Row("whole balance correction (pack, reindex)", 1, correction_1, fl);
  Parts(correction_1, fl);
  for (const Peer& p : peers) Row(p.tool + " bal on the exported journal", 0, p.step.best, fl);
  if (with_ledger) {
    for (const char* tool : {"ledger", "hledger"}) {
      if (!Have(tool)) Row(std::string(tool) + " bal: not installed", 0, 0, -1, Figure());
    }
  }
  Row("making the demo year (not compared)", 0, made, -1, Figure());
  Row("ledger export (not compared)", 0, export_s, -1, Figure());
  if (!peers.empty()) {
    std::printf("\n| %-28s | %-40s | %10s | %10s | %10s | %10s |\n", "peer", "against", "peer/ours",
                "ours/peer", "CPU p/o", "CPU o/p");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(42, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(12, '-').c_str());
    for (const Peer& p : peers) {
      PeerRatios(p.tool + " bal", p.step.best, correction_n,
                 "the correction, " + std::to_string(n) + " threads");
      PeerRatios(p.tool + " bal", p.step.best, correction_1, "the correction, 1 thread, 1 CPU");
      PeerRatios(p.tool + " bal", p.step.best, rebuild_1, "the rebuild, 1 thread, 1 CPU");
    }
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool with_ledger = true;
  int runs = 3;
  const DemoArgs args = ParseDemoArgs(argc, argv, "vx_booking_bench", [&](int& i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
      return true;
    }
    if (arg != "--no-ledger") return false;
    with_ledger = false;
    return true;
  });
  std::printf(
      "\nWall and CPU are each the best of %d runs (each in a process of its own,\n"
      "the peers too; the steps take turns, one run of each, so that the load\n"
      "of the machine meets them alike). \"threads\" is what the step may use: 1\n"
      "means one thread bound to one processor; CPU is user and system time of\n"
      "all its threads; wall/floor and CPU/floor compare with the floor's.\n",
      runs);
  for (int64_t n : args.sizes) Bench(n, args.base, args.templates, with_ledger, runs);
  if (args.temporary) std::filesystem::remove_all(args.base);
  return 0;
}
