// Table benchmarks on a generated journal (a year of BUCHEN.DBF lines):
// create, open, skip through (one field, every field decoded), append and
// replace through a work area, pack. Beside them the floor measured in the
// same run: the file read once in large blocks and every field of every
// record decoded, with no table or work area in between.
//
//   vx_data_bench [lines] [directory]     (default 1000000, a fresh /tmp dir)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/dbf_field.h"
#include "data/files.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "data/table.h"

namespace {

using namespace vx;
using namespace vx::data;
using expr::Value;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Resident memory now, in KiB.
long RssKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

[[noreturn]] void Die(const Status& s) {
  std::fprintf(stderr, "%s\n", s.ToString().c_str());
  std::exit(1);
}

void Check(const Status& s) {
  if (!s.ok()) Die(s);
}

template <typename T>
T Take(Result<T> r) {
  if (!r.ok()) Die(r.status());
  return std::move(*r);
}

const Field& F(const Table& t, const char* name) {
  return t.fields()[static_cast<size_t>(t.FieldIndex(name))];
}

void Put(const Table& t, const char* name, const std::string& v, char* rec) {
  EncodeText(v, F(t, name), rec + F(t, name).offset);
}

void Put(const Table& t, const char* name, Money m, char* rec) {
  Check(EncodeNumeric(m, F(t, name), rec + F(t, name).offset));
}

// A year of bookings in date order: a main line and mostly a tax line.
double Generate(FileSystem& fs, const std::string& path, int lines) {
  const double t0 = Now();
  auto table = Take(Table::Create(fs, path, FieldDefsOf(Spec(TableId::buchen))));
  const Table& t = *table;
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
    Put(t, "KONTONR", tax_line ? "161" : std::to_string(1000 + rng() % 300 * 10), rec);
    EncodeDate(start.AddDays(static_cast<int>(int64_t{i} * 365 / lines)),
               rec + F(t, "DATUM").offset);
    Put(t, "BELEG", tax_line ? "" : "R" + std::to_string(i / 2), rec);
    Put(t, "TEXT", tax_line ? "+ 16 % VSt" : "Buchung " + std::to_string(i), rec);
    Put(t, "BETRAG", amount, rec);
    Put(t, "BETRAG_N", amount, rec);
    Put(t, "BETRAG_S", Money(), rec);
    Put(t, "STEUERSATZ", "1", rec);
    Put(t, "GEGEN", "1000", rec);
    Put(t, "OP", Money::FromInt(rng() % 20 == 0 ? rng() % 5000 : 0), rec);
    Put(t, "BESTAND", Money(), rec);
    Put(t, "AV", Money(), rec);
    if (i % batch == batch - 1 || i == lines - 1) {
      Take(table->AppendBatch(recs.data(), static_cast<size_t>(i % batch) + 1));
    }
  }
  Check(table->Close());
  return Now() - t0;
}

// Adds what decoding every field of a record gives to `sink`.
void DecodeAll(const std::vector<Field>& fields, const char* rec, int64_t* sink) {
  static const std::string where;
  for (const Field& f : fields) {
    std::string_view b = FieldBytes(rec, f);
    if (f.type == FieldType::numeric) {
      *sink += DecodeNumeric(b, where)->micros();
    } else if (f.type == FieldType::date) {
      *sink += DecodeDate(b, where)->julian();
    } else {
      *sink += static_cast<unsigned char>(b[0]);
    }
  }
}

// The floor: the file read once in 1 MiB blocks, every field decoded.
double Floor(const std::string& path, const std::vector<Field>& fields, uint32_t hl, uint32_t rl,
             int64_t* sink) {
  const double t0 = Now();
  auto file = Take(DefaultFileSystem().Open(path, OpenMode::read_only));
  const size_t per = (1 << 20) / rl;
  std::vector<char> buf(per * rl);
  for (uint64_t at = hl;;) {
    size_t got = Take(file->ReadAt(at, buf.data(), buf.size()));
    size_t n = got / rl;
    for (size_t i = 0; i < n; ++i) DecodeAll(fields, buf.data() + i * rl, sink);
    if (n < per) break;
    at += n * rl;
  }
  return Now() - t0;
}

void Report(const char* what, double seconds, double floor, uint64_t n) {
  std::printf("%-34s %9.3f s  %8.1f ns/rec", what, seconds, seconds * 1e9 / static_cast<double>(n));
  if (floor > 0) std::printf("  %5.2f x floor", seconds / floor);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  std::string dir = argc > 2 ? argv[2] : "";
  if (dir.empty()) {
    char tmpl[] = "/tmp/vx_data_bench.XXXXXX";
    dir = mkdtemp(tmpl);
  }
  const std::string path = dir + "/BUCHEN.DBF";
  FileSystem& fs = DefaultFileSystem();
  std::printf("journal of %d lines in %s\n", lines, dir.c_str());

  const double create = Generate(fs, path, lines);
  const uint64_t size = std::filesystem::file_size(path);
  std::printf("file size %.1f MB\n", static_cast<double>(size) / 1e6);

  Session session(fs);
  double t0 = Now();
  WorkArea& wa = *Take(session.Use(path));
  const double open = Now() - t0;
  const Table& table = wa.table();
  int64_t sink = 0;
  const double floor =
      Floor(path, table.fields(), table.header_length(), table.record_length(), &sink);

  const long rss_before = RssKb();
  t0 = Now();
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
  Check(wa.Flush());
  const double append = Now() - t0;

  const int committed = 200;
  t0 = Now();
  for (int i = 0; i < committed; ++i) {
    Check(wa.AppendBlank());
    Check(wa.Put(4, Value::Number(Money::FromCents(i), 2)));
    Check(wa.Flush());
  }
  const double append_sync = Now() - t0;

  const int replaces = 100000;
  std::mt19937 rng(7);
  t0 = Now();
  for (int i = 0; i < replaces; ++i) {
    Check(wa.Goto(1 + rng() % wa.RecCount()));
    Check(wa.Put(4, Value::Number(Money::FromCents(i), 2)));
  }
  Check(wa.Flush());
  const double replace = Now() - t0;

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
  if (argc <= 2) std::filesystem::remove_all(dir);
  return 0;
}
