// What the benchmarks share: the clocks, the resident memory, ending the run
// on a failed Status, and the generated journal (a year of BUCHEN.DBF lines)
// most of them measure on.
#pragma once

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/dirs.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/session.h"
#include "data/table.h"

namespace vx::bench {

// Wall-clock seconds.
inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor seconds of this process.
inline double CpuNow() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A resource-usage time in seconds.
inline double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The peak resident memory of this process so far, in KiB.
inline long MaxRssKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Resident memory now, in KiB.
inline long RssKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

[[noreturn]] inline void Die(const Status& s) {
  std::fprintf(stderr, "%s\n", s.ToString().c_str());
  std::exit(1);
}

inline void Check(const Status& s) {
  if (!s.ok()) Die(s);
}

template <typename T>
T Take(Result<T> r) {
  if (!r.ok()) Die(r.status());
  return std::move(*r);
}

// The directory the run works in: argument `i` when given and not empty,
// else a fresh one "/tmp/NAME_XXXXXX".
inline std::string RunDir(int argc, char** argv, int i, const std::string& name) {
  if (argc > i && argv[i][0] != '\0') return argv[i];
  std::string tmpl = "/tmp/" + name + "_XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) Die(Status::Io("mkdtemp " + tmpl));
  return tmpl;
}

// The command line of the benchmarks on demo years:
//   [bookings ...] [--dir DIR] [--templates DIR] plus the bench's own
// options, which `own(i)` takes (returning false for an unknown one; it may
// advance i past a value). Defaults: 100000 1000000 bookings, a fresh
// /tmp/NAME_XXXXXX (removed at the end by the caller when `temporary`),
// the templates found beside the program or ./templates.
struct DemoArgs {
  std::vector<int64_t> sizes;
  std::filesystem::path base;
  std::filesystem::path templates;
  bool temporary = false;
};

template <typename Own>
DemoArgs ParseDemoArgs(int argc, char** argv, const std::string& name, Own own) {
  DemoArgs a;
  a.templates = data::FindTemplatesDir(argv[0]).value_or(std::filesystem::path("templates"));
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) {
      a.base = argv[++i];
    } else if (arg == "--templates" && i + 1 < argc) {
      a.templates = argv[++i];
    } else if (!own(i)) {
      a.sizes.push_back(std::stoll(arg));
    }
  }
  if (a.sizes.empty()) a.sizes = {100000, 1000000};
  if (a.base.empty()) {
    a.base = RunDir(0, argv, 1, name);
    a.temporary = true;
  }
  return a;
}

// The option "--runs N" (at least 1) of a bench, as the `own` of
// ParseDemoArgs.
inline auto RunsOption(int argc, char** argv, int& runs) {
  return [argc, argv, &runs](int& i) {
    if (std::string(argv[i]) != "--runs" || i + 1 >= argc) return false;
    runs = std::max(1, std::atoi(argv[++i]));
    return true;
  };
}

// The demo year's chart DATEV-03 of the current (year) directory opened as
// RAHMEN with its four indexes in a free area, as the year's work does.
inline data::WorkArea* OpenYearChart(data::Session& session, data::Dirs& dirs) {
  data::UseOptions use;
  use.alias = "RAHMEN";
  for (data::IndexRef i : data::ChartIndexes("DATEV-03")) {
    i.file = Take(dirs.NewFile(i.file));
    use.indexes.push_back(i);
  }
  session.Select(session.FreeArea());
  return Take(session.Use(Take(dirs.Find("DATEV-03.DBF")), use));
}

// Writes fields of a record of `t` by name.
class RecordWriter {
 public:
  explicit RecordWriter(const data::Table& t) : t_(t) {}
  void Text(const char* name, std::string_view v, char* rec) const {
    data::EncodeText(v, F(name), rec + F(name).offset);
  }
  void Number(const char* name, Money m, char* rec) const {
    Check(data::EncodeNumeric(m, F(name), rec + F(name).offset));
  }
  void Day(const char* name, Date d, char* rec) const { data::EncodeDate(d, rec + F(name).offset); }

 private:
  const data::Field& F(const char* name) const {
    return t_.fields()[static_cast<size_t>(t_.FieldIndex(name))];
  }
  const data::Table& t_;
};

// A year (1994) of `lines` bookings in date order: a main line and, for
// most, a tax line on account 161; now and then an open-item number, and
// with `opening_numbers` now and then an opening-balance number as well.
// The table is created at `path` and filled by appends of 1000 records.
inline void GenerateJournal(data::FileSystem& fs, const std::string& path, int lines,
                            bool opening_numbers = false) {
  auto table =
      Take(data::Table::Create(fs, path, data::FieldDefsOf(data::Spec(data::TableId::buchen))));
  const data::Table& t = *table;
  const RecordWriter w(t);
  std::mt19937 rng(42);
  const size_t rl = t.record_length();
  const int batch = 1000;
  std::string recs(rl * batch, ' ');
  const Date start = Date::Ymd(1994, 1, 1);
  for (int i = 0; i < lines; ++i) {
    char* rec = recs.data() + rl * static_cast<size_t>(i % batch);
    t.Blank(rec);
    const bool tax_line = i % 2 == 1 && rng() % 4 != 0;
    const Money amount = Money::FromCents(static_cast<int64_t>(rng() % 500000) + 100);
    w.Text("KONTONR", tax_line ? "161" : std::to_string(1000 + rng() % 300 * 10), rec);
    w.Day("DATUM", start.AddDays(static_cast<int>(int64_t{i} * 365 / lines)), rec);
    w.Text("BELEG", tax_line ? "" : "R" + std::to_string(i / 2), rec);
    w.Text("TEXT", tax_line ? "+ 16 % VSt" : "Buchung " + std::to_string(i), rec);
    w.Number("BETRAG", amount, rec);
    w.Number("BETRAG_N", amount, rec);
    w.Number("BETRAG_S", Money(), rec);
    w.Text("STEUERSATZ", "1", rec);
    w.Text("GEGEN", "1000", rec);
    w.Number("OP", Money::FromInt(rng() % 20 == 0 ? rng() % 5000 : 0), rec);
    w.Number("BESTAND",
             opening_numbers ? Money::FromInt(rng() % 500 == 0 ? rng() % 300 : 0) : Money(), rec);
    w.Number("AV", Money(), rec);
    if (i % batch == batch - 1 || i == lines - 1) {
      Take(table->AppendBatch(recs.data(), static_cast<size_t>(i % batch) + 1));
    }
  }
  Check(table->Close());
}

// What decoding every field of the record `rec` gives, summed (numbers as
// micros, dates as day numbers, other fields by their first byte): the work
// of the floor the table figures stand beside.
inline int64_t DecodeAll(const std::vector<data::Field>& fields, const char* rec) {
  static const std::string where;
  int64_t sum = 0;
  for (const data::Field& f : fields) {
    std::string_view b = data::FieldBytes(rec, f);
    if (f.type == data::FieldType::numeric) {
      sum += data::DecodeNumeric(b, where)->micros();
    } else if (f.type == data::FieldType::date) {
      sum += data::DecodeDate(b, where)->julian();
    } else {
      sum += static_cast<unsigned char>(b[0]);
    }
  }
  return sum;
}

}  // namespace vx::bench
