// The Anlage EÜR of a demo year (a trading business, bookings spread over
// 2026): the form from the chart (reading the chart, the year's assignment
// of accounts to lines and the form table, computing every line), beside a
// floor that only reads the chart. Then the bookings behind the line with the
// most of them (the journal walked for the line's accounts), on one thread
// and on the threads the program takes, beside a floor that only reads the
// journal's blocks once on one thread. With an asset register added to the
// year (assets of every kind, some sold), the form again with its
// depreciation lines fed from the register: the register and the sales read
// (the sales through the journal's account index), the Anlage AVEÜR
// computed and the form made from both. Every figure is the mean of --runs
// runs in this process, CPU beside wall.
//
//   vx_euer_bench [bookings ...] [--dir DIR] [--templates DIR] [--runs N]
#include <algorithm>
#include <cstdio>
#include <functional>

#include "base/task.h"
#include "bench/bench_common.h"
#include "booking/demo.h"
#include "data/dirs.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/record_scanner.h"
#include "data/session.h"
#include "data/files.h"
#include "reports/aveuer.h"
#include "reports/euer.h"
#include "reports/euer_bookings.h"
#include "reports/sources.h"

namespace {

using namespace vx;
using namespace vx::bench;

struct Figure {
  double wall = 0, cpu = 0;
};

Figure Mean(const std::function<void()>& work, int runs) {
  const double w0 = Now(), c0 = CpuNow();
  for (int r = 0; r < runs; ++r) work();
  return {(Now() - w0) / runs, (CpuNow() - c0) / runs};
}

struct Year {
  explicit Year(const std::filesystem::path& dir) : dirs(data::DefaultFileSystem(), dir.string()) {
    if (!dirs.Cd("01/2026")) Die(Status::NotFound("01/2026"));
    chart = OpenYearChart(session, dirs);
  }
  data::Dirs dirs;
  data::Session session;
  data::WorkArea* chart = nullptr;
};

std::unique_ptr<data::Table> Journal(Year& y) {
  return Take(reports::OpenYearJournal(data::DefaultFileSystem(), y.dirs, false));
}

// The line of the form with the most bookings and its accounts.
struct Biggest {
  const rules::FormRow* row = nullptr;
  std::vector<reports::FormAccount> accounts;
  size_t lines = 0;
};

Biggest BiggestLine(Year& y, const reports::EuerFigures& f,
                    const std::vector<rules::ChartAccount>& chart) {
  std::unique_ptr<data::Table> journal = Journal(y);
  Biggest b;
  for (const rules::FormRow& row : f.form.rows) {
    std::vector<reports::FormAccount> accounts = reports::AccountsOfLine(f, chart, row.kz);
    if (accounts.empty()) continue;
    const size_t n = Take(reports::BookingsOf(*journal, accounts)).lines.size();
    if (n > b.lines) b = {&row, accounts, n};
  }
  return b;
}

void Drill(Year& y, const reports::EuerFigures& f, int runs) {
  const std::vector<rules::ChartAccount> chart = Take(reports::ReadChart(*y.chart));
  const Biggest big = BiggestLine(y, f, chart);
  if (big.row == nullptr) return;
  Money counted;
  auto drill = [&] {
    std::unique_ptr<data::Table> journal = Journal(y);
    counted = Take(reports::BookingsOf(*journal, big.accounts)).counted;
  };
  uint64_t bytes = 0;
  const Figure floor = Mean(
      [&] {
        std::unique_ptr<data::Table> journal = Journal(y);
        data::RecordScanner scan(*journal, 1, journal->record_count());
        while (Take(scan.Next())) {
          bytes += static_cast<uint64_t>(scan.count()) * journal->record_length();
        }
      },
      runs);
  Task::LimitWorkers(1);
  const Figure one = Mean(drill, runs);
  Task::LimitWorkers(0);
  const Figure many = Mean(drill, runs);
  const uint32_t records = Journal(y)->record_count();
  std::printf("\nbookings of line %d (%s): %zu of %u journal lines, %.0f MB read per run\n\n",
              big.row->line, big.row->kz.c_str(), big.lines, records,
              static_cast<double>(bytes) / runs / 1e6);
  std::printf("| %-52s | %9s | %9s |\n", "step", "wall ms", "CPU ms");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str());
  std::printf("| %-52s | %9.1f | %9.1f |\n", "floor: the journal's blocks read, 1 thread",
              floor.wall * 1e3, floor.cpu * 1e3);
  std::printf("| %-52s | %9.1f | %9.1f |\n", "bookings of the line, 1 thread (goal < 500 ms)",
              one.wall * 1e3, one.cpu * 1e3);
  char label[64];
  std::snprintf(label, sizeof label, "bookings of the line, %u threads", Task::Workers());
  std::printf("| %-52s | %9.1f | %9.1f |\n", label, many.wall * 1e3, many.cpu * 1e3);
  std::printf("\nsum of the bookings: %s, on the form: %s\n", counted.ToString(2).c_str(),
              f.values.kz.at(big.row->kz).ToString(2).c_str());
}

// An asset register for the demo year: `n` assets over the asset accounts of
// the chart (software, machines, cars, furniture, low-value assets written
// off, the pool of the year, other equipment), carried over or bought in
// the year, their depreciation posted; and every tenth one's sister sold
// (a line off its account against the clearing account 1360).
void AddRegister(Year& y, int n) {
  namespace an = data::anlagen;
  namespace bu = data::buchen;
  using expr::Value;
  const char* const accounts[] = {"0027", "0210", "0320", "0420", "0480", "0485", "0490"};
  data::WorkArea* reg = Take(data::UseTable(y.session, y.dirs, data::TableId::anlagen, "", false));
  for (int i = 0; i < n; ++i) {
    const char* konto = accounts[i % 7];
    const bool carried = i % 3 == 0;
    const Money cost = Money::FromInt(500 + (i * 37) % 20000);
    const Money afa = Money::FromInt((500 + (i * 37) % 20000) / 5);
    Check(reg->AppendBlank());
    auto put = [&](std::string_view f, Value v) { Check(reg->Put(f, v)); };
    put(an::kBuchNr, Value::Int(i + 1));
    put(an::kKontonr, Value::Char(konto));
    put(an::kDatum, Value::FromDate(carried ? Date::Ymd(2026, 1, 1) : Date::Ymd(2026, 3, 1)));
    put(an::kAnDatum, Value::FromDate(carried ? Date::Ymd(2024, 5, 1) : Date::Ymd(2026, 3, 1)));
    put(an::kBeleg, Value::Char("AV" + std::to_string(i + 1)));
    put(an::kText, Value::Char("Anlage " + std::to_string(i + 1)));
    put(an::kBetragN, Value::Number(cost, 2));
    put(an::kAfaArt, Value::Int(std::string_view(konto) == "0485" ? 4 : 1));
    put(an::kNd, Value::Int(5));
    put(an::kLoeschen, Value::Int(carried ? 1 : 0));
    if (std::string_view(konto) == "0480") put(an::kGwg, Value::Char("*"));
    const Money opening = carried ? cost - afa - afa : cost;
    put(an::kSummeAfa, Value::Number(afa, 2));
    put(an::kRestwert, Value::Number(opening - afa, 2));
    put(an::kGebucht, Value::Char("*"));
  }
  Check(reg->Flush());
  Check(y.session.Close(reg->number()));
  data::WorkArea* journal =
      Take(data::UseTable(y.session, y.dirs, data::TableId::buchen, "", false));
  for (int i = 0; i < n; i += 10) {
    Check(journal->AppendBlank());
    auto put = [&](std::string_view f, Value v) { Check(journal->Put(f, v)); };
    put(bu::kKontonr, Value::Char(accounts[i % 7]));
    put(bu::kDatum, Value::FromDate(Date::Ymd(2026, 9, 30)));
    put(bu::kBeleg, Value::Char("AS" + std::to_string(i)));
    put(bu::kText, Value::Char("Restwertberichtigung"));
    put(bu::kBetrag, Value::Number(Money::FromInt(-1000 - i), 2));
    put(bu::kBetragN, Value::Number(Money::FromInt(-1000 - i), 2));
    put(bu::kSteuersatz, Value::Char("0"));
    put(bu::kGegen, Value::Char("1360"));
  }
  Check(journal->Flush());
  Check(y.session.Close(journal->number()));
  y.session.Select(y.chart->number());
}

void Bench(int64_t bookings, const DemoArgs& args, int runs) {
  const std::filesystem::path dir = args.base / ("demo" + std::to_string(bookings));
  std::filesystem::remove_all(dir);
  Check(data::Install(data::DefaultFileSystem(), dir.string(), args.templates.string()));
  Check(booking::MakeDemo(dir.string(), bookings, 1, 2026));
  const std::string forms = (args.templates / "forms").string();
  Year y(dir);
  const std::vector<rules::AccountRange> defaults =
      Take(reports::LoadDefaults(data::DefaultFileSystem(), forms));
  Money profit;
  reports::EuerFigures figures;
  const Figure floor = Mean([&] { Take(reports::ReadChart(*y.chart)); }, runs);
  const Figure form = Mean(
      [&] {
        std::vector<rules::ChartAccount> chart = Take(reports::ReadChart(*y.chart));
        std::map<std::string, std::string> assignment =
            Take(reports::YearAssignment(y.session, y.dirs, chart, defaults));
        rules::FormTable table = Take(reports::LoadForm(data::DefaultFileSystem(), forms, 2026));
        reports::EuerFigures f = reports::ComputeEuer(std::move(table), chart, assignment);
        profit = f.values.kz["25.219"];
      },
      runs);
  {
    std::vector<rules::ChartAccount> chart = Take(reports::ReadChart(*y.chart));
    figures =
        reports::ComputeEuer(Take(reports::LoadForm(data::DefaultFileSystem(), forms, 2026)), chart,
                             Take(reports::YearAssignment(y.session, y.dirs, chart, defaults)));
  }
  std::printf("\n### %lld bookings (1 thread, mean of %d runs)\n\n",
              static_cast<long long>(bookings), runs);
  std::printf("| %-52s | %9s | %9s |\n", "step", "wall ms", "CPU ms");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str());
  std::printf("| %-52s | %9.3f | %9.3f |\n", "floor: the chart read", floor.wall * 1e3,
              floor.cpu * 1e3);
  std::printf("| %-52s | %9.3f | %9.3f |\n", "Anlage EUER of the year (goal < 50 ms)",
              form.wall * 1e3, form.cpu * 1e3);
  std::printf("\nprofit on the form (25.219): %s\n", profit.ToString(2).c_str());
  Drill(y, figures, runs);

  const int assets = 700;
  AddRegister(y, assets);
  Money depreciation;
  const Figure with_register = Mean(
      [&] {
        std::vector<rules::ChartAccount> chart = Take(reports::ReadChart(*y.chart));
        std::map<std::string, std::string> assignment =
            Take(reports::YearAssignment(y.session, y.dirs, chart, defaults));
        rules::FormTable table = Take(reports::LoadForm(data::DefaultFileSystem(), forms, 2026));
        const reports::YearRegister reg =
            Take(reports::ReadYearRegister(y.session, y.dirs, chart, "1360", 2026, false));
        const reports::AveurOfYear aveur = reports::ComputeAveurOfYear(
            Take(reports::LoadAveurTable(data::DefaultFileSystem(), forms, 2026)),
            Take(reports::LoadAssetGroups(data::DefaultFileSystem(), forms)), reg, 2026);
        const std::optional<rules::RegisterFeed> feed = reports::EuerFeed(aveur, chart, "2310");
        reports::EuerFigures f = reports::ComputeEuer(std::move(table), chart, assignment,
                                                      feed ? &*feed : nullptr);
        depreciation = f.values.kz["25.130"];
      },
      runs);
  std::printf("\n### %lld bookings with %d assets (1 thread, mean of %d runs)\n\n",
              static_cast<long long>(bookings), assets, runs);
  std::printf("| %-52s | %9s | %9s |\n", "step", "wall ms", "CPU ms");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str());
  std::printf("| %-52s | %9.3f | %9.3f |\n", "Anlage EUER fed by the register (goal < 50 ms)",
              with_register.wall * 1e3, with_register.cpu * 1e3);
  std::printf("\ndepreciation of movable assets on the form (25.130): %s\n",
              depreciation.ToString(2).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  const DemoArgs args = ParseDemoArgs(argc, argv, "vx_euer_bench", RunsOption(argc, argv, runs));
  for (int64_t n : args.sizes) Bench(n, args, runs);
  if (args.temporary) std::filesystem::remove_all(args.base);
  return 0;
}
