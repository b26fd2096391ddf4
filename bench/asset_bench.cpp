// Asset register benchmarks, on one thread:
//   * a register of N assets (ANLAGEN.DBF, 100 000 by default) opened with
//     its three indexes once they exist, and the asset list paged through
//     the headless terminal (Down and PgDn), beside the floor of a key read
//     with the screen flushed;
//   * the year's depreciation of M assets (10 000 by default) computed and
//     posted as one piece of work (PostYear: the rules, one chart posting
//     per account, two journal lines and the asset record each, every table
//     synced once, guarded by the undo log), and for comparison the first
//     1 000 of another register posted one at a time as the asset list's
//     menu does (each posting synced on its own).
// Wall and processor time are printed side by side.
//
//   vx_asset_bench [assets] [postings] [directory]   (a fresh /tmp dir)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "assets/asset.h"
#include "assets/depreciation_posting.h"
#include "assets/law_store.h"
#include "bench/bench_common.h"
#include "bench/bench_keys.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "data/dirs.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "data/table.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen_data/work_area_list.h"

namespace {

using namespace vx;
using namespace vx::data;
using namespace vx::bench;
using namespace vx::screen;

// `n` assets bought through 2026 on the machine account: linear over 3 to
// 12 years, not yet posted.
void GenerateRegister(FileSystem& fs, const std::string& path, int n) {
  auto table = Take(Table::Create(fs, path, FieldDefsOf(Spec(TableId::anlagen))));
  const RecordWriter w(*table);
  std::mt19937 rng(7);
  const size_t rl = table->record_length();
  const int batch = 1000;
  std::string recs(rl * batch, ' ');
  for (int i = 0; i < n; ++i) {
    char* rec = recs.data() + rl * static_cast<size_t>(i % batch);
    table->Blank(rec);
    const Money cost = Money::FromCents(static_cast<int64_t>(rng() % 5'000'000) + 100'000);
    const Date d = Date::Ymd(2026, 1, 1).AddDays(static_cast<int>(int64_t{i} * 364 / n));
    w.Number("BUCH_NR", Money::FromInt(i + 1), rec);
    w.Text("KONTONR", "0210", rec);
    w.Day("DATUM", d, rec);
    w.Day("AN_DATUM", d, rec);
    char beleg[16], text[32];
    std::snprintf(beleg, sizeof beleg, "A%d", i);
    std::snprintf(text, sizeof text, "Anlage %d", i);
    w.Text("BELEG", beleg, rec);
    w.Text("TEXT", text, rec);
    w.Number("BETRAG", cost, rec);
    w.Number("BETRAG_N", cost, rec);
    w.Number("RESTWERT", cost, rec);
    w.Number("REST_AFA", Money::FromInt(1), rec);
    w.Number("AFA_ART", Money::FromInt(1), rec);
    w.Number("UR_AFA", Money::FromInt(1), rec);
    w.Number("ND", Money::FromInt(3 + static_cast<int>(rng() % 10)), rec);
    w.Text("SIEBEN_G", "N", rec);
    w.Text("STEUERSATZ", " 0", rec);
    w.Text("GEGEN", "1200", rec);
    if (i % batch == batch - 1 || i == n - 1) {
      Take(table->AppendBatch(recs.data(), static_cast<size_t>(i % batch) + 1));
    }
  }
  Check(table->Close());
}

UseOptions RegisterUse(const std::string& dir) {
  UseOptions use;
  use.alias = "ANLAGE";
  use.indexes = IndexesOf(TableId::anlagen);
  for (IndexRef& r : use.indexes) r.file = JoinPath(dir, r.file);
  return use;
}

// The asset list of the asset menu: rows 9 to 22.
Cost AssetList(WorkArea& area, Session& session, const KeySeq& keys) {
  return ListPerKey(area, session, keys,
                    "substr(dtoc(datum),1,5)+'  '+beleg+'  '+kontonr+' '+text+'  '+str(restwert,14,2)+' '+"
                    "gebucht+'   '+gegen",
                    9, 22);
}

void RegisterBench(FileSystem& fs, const std::string& dir, int n) {
  const std::string path = JoinPath(dir, "ANLAGEN.DBF");
  double t0 = Now();
  GenerateRegister(fs, path, n);
  std::printf("generated %d assets in %.2f s\n", n, Now() - t0);
  {
    Session build(fs);
    t0 = Now();
    Take(build.Use(path, RegisterUse(dir)));
    std::printf("first open, three indexes built: %.2f s\n", Now() - t0);
  }
  Session session(fs);
  t0 = Now();
  const double c0 = CpuNow();
  WorkArea& area = *Take(session.Use(path, RegisterUse(dir)));
  std::printf("%-44s %9.3f ms wall %9.3f ms cpu\n", "open with its three indexes",
              (Now() - t0) * 1e3, (CpuNow() - c0) * 1e3);
  Check(area.SetOrder(2));
  const int keys = 20000;
  const Cost floor = KeyFloor(KeySeq(keys, K_DOWN));
  std::printf("%-44s %9.2f us/key wall %9.2f us/key CPU\n", "floor: key read, screen flushed",
              floor.wall * 1e6, floor.cpu * 1e6);
  KeyRow("asset list: Down", AssetList(area, session, KeySeq(keys, K_DOWN)), floor);
  KeyRow("asset list: PgDn", AssetList(area, session, KeySeq(keys / 10, K_PGDN)), floor);
  Check(session.CloseAll());
}

// A program directory with the year 2026 of client 01, its files copied
// from the templates, and `m` assets in its register.
std::string MakeYear(FileSystem& fs, const std::string& dir, int m, const char* argv0) {
  const std::string prog = JoinPath(dir, "prog");
  std::optional<std::filesystem::path> templates = FindTemplatesDir(argv0);
  if (!templates) Die(Status::NotFound("templates"));
  Check(Install(fs, prog, templates->string()));
  const std::filesystem::path year = std::filesystem::path(prog) / "01" / "2026";
  std::filesystem::create_directories(year);
  for (const char* f : {"BUCHEN.DBF", "MAND_ST.DBF", "NUMMER.DBF", "DATEV-03.DBF"}) {
    std::filesystem::copy_file(std::filesystem::path(prog) / f, year / f);
  }
  GenerateRegister(fs, (year / "ANLAGEN.DBF").string(), m);
  return prog;
}

void PostingBench(FileSystem& fs, const std::string& dir, int m, const char* argv0) {
  const std::string prog = MakeYear(fs, dir, m, argv0);
  Dirs dirs(fs, prog);
  if (!dirs.Cd("01/2026")) Die(Status::NotFound("01/2026"));
  const rules::DepreciationLaw law = Take(assets::LoadLaw(dirs, argv0));
  Session session(fs);
  UseOptions chart_use;
  chart_use.alias = "RAHMEN";
  for (IndexRef i : ChartIndexes("DATEV-03")) {
    i.file = Take(dirs.NewFile(i.file));
    chart_use.indexes.push_back(i);
  }
  session.Select(session.FreeArea());
  WorkArea& chart = *Take(session.Use(Take(dirs.Find("DATEV-03.DBF")), chart_use));
  session.Select(session.FreeArea());
  UseOptions asset_use = RegisterUse("");
  for (IndexRef& r : asset_use.indexes) r.file = Take(dirs.NewFile(r.file));
  WorkArea& asset = *Take(session.Use(Take(dirs.Find("ANLAGEN.DBF")), asset_use));
  WorkArea& journal = *Take(booking::OpenJournal(session, dirs, false));
  booking::StatisticsFile stats;
  stats.path = Take(dirs.Find("MAND_ST.DBF"));
  booking::PostingStore store(session, chart, stats);
  assets::YearFiles files{store, chart, journal, asset};
  booking::UndoLog undo(fs, dirs.CurrentPath());
  files.undo = &undo;
  const Date working = Date::Ymd(2026, 12, 31);
  double t0 = Now();
  double c0 = CpuNow();
  const int posted = Take(assets::PostYear(files, law, 2026, "480", working));
  double wall = Now() - t0, cpu = CpuNow() - c0;
  std::printf("PostYear: %-34d %9.3f s wall %9.3f s cpu  (%.1f us/asset)\n", posted, wall, cpu,
              wall / posted * 1e6);
  // One at a time: the postings of the first 1 000 assets after the
  // year's postings were deleted again.
  Check(asset.SetOrder(0));
  Check(asset.GoTop());
  int single = 0;
  double one_wall = 0, one_cpu = 0;
  while (!asset.Eof() && single < 1000) {
    assets::Asset a = Take(assets::ReadAsset(asset));
    Take(assets::DeleteDepreciation(files, a));
    const rules::YearDepreciation y = rules::JahresAfa(assets::FiguresOf(a, 2026), law);
    t0 = Now();
    c0 = CpuNow();
    Check(assets::PostDepreciation(files, a, y, "480", working));
    one_wall += Now() - t0;
    one_cpu += CpuNow() - c0;
    ++single;
    Check(asset.Skip());
  }
  std::printf("PostDepreciation one at a time: %-13d %9.3f s wall %9.3f s cpu  (%.1f us/asset)\n",
              single, one_wall, one_cpu, one_wall / single * 1e6);
  Check(session.CloseAll());
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int m = argc > 2 ? std::atoi(argv[2]) : 10000;
  const std::string dir = RunDir(argc, argv, 3, "vx_asset_bench");
  PosixFileSystem fs;
  std::printf("one thread; directory %s\n", dir.c_str());
  RegisterBench(fs, dir, n);
  PostingBench(fs, dir, m, argv[0]);
  return 0;
}
