/*
 * Creates, copies, opens, indexes and deletes the chart files of the program directory, and counts
 * the accounts of a chart by kind. A new chart goes through MakeChartFiles, which runs the writing
 * code and removes what it left if that fails. Inside it the source table is closed first, then
 * IndexNewChart opens the new file, adds the built-in accounts where wanted and builds the
 * indexes. Most functions report failure as a Status, and opened charts belong to the session
 * passed in.
 */
#include "master/chart.h"

#include <algorithm>
#include <functional>

#include "base/text.h"
#include "data/area_guard.h"
#include "data/files.h"
#include "data/paths.h"

namespace vx::master {
namespace {

namespace ko = data::konten;

// The index files of a chart as paths of the program directory.
Result<std::vector<data::IndexRef>> IndexPaths(const data::Dirs& dirs, std::string_view name) {
  std::vector<data::IndexRef> indexes = data::ChartIndexes(name);
  for (data::IndexRef& i : indexes) {
    Result<std::string> path = dirs.NewFileInProgramDir(i.file);
    if (!path.ok()) return path.status();
    i.file = *path;
  }
  return indexes;
}

// FreeArea gives 0 when no area is left, and that is turned into an error here before UseIn sees
// it.
Result<data::WorkArea*> UseFree(data::Session& session, const std::string& path,
                                data::UseOptions options) {
  int area = session.FreeArea();
  if (area == 0) return Status::Invalid("Kein freier Arbeitsbereich");
  return session.UseIn(area, path, options);
}

// The path a new chart file gets; exists when the file is there already.
Result<std::string> NewChartPath(const data::Dirs& dirs, std::string_view name) {
  // The name becomes part of a file name, so it is checked before a path is made from it.
  VX_RETURN_IF_ERROR(data::CheckChartName(name));
  std::string file = data::ChartFileName(name);
  if (dirs.FindInProgramDir(file).ok())
    return Status::Exists("Die Datei " + file + " ist schon vorhanden");
  return dirs.NewFileInProgramDir(file);
}

Status AppendBuiltIns(data::WorkArea& chart) {
  for (const BuiltInAccount& a : kBuiltInAccounts) {
    // The fields are written to the current record, so the blank record has to be appended first.
    VX_RETURN_IF_ERROR(chart.AppendBlank());
    VX_RETURN_IF_ERROR(chart.PutRaw(ko::kKontonr, a.kontonr));
    VX_RETURN_IF_ERROR(chart.PutRaw(ko::kKonto, a.konto));
    VX_RETURN_IF_ERROR(chart.PutRaw(ko::kArt, a.art));
    VX_RETURN_IF_ERROR(chart.PutRaw(ko::kNegativ, "N"));
  }
  return chart.Flush();
}

// Opens the new chart file `path` alone, builds its indexes and closes it.
// It opens under an alias of its own: a chart's name ("SKR-04") need not
// be one.
Status IndexNewChart(data::Session& session, const data::Dirs& dirs, const std::string& path,
                     std::string_view name, bool with_built_ins) {
  data::UseOptions use;
  use.alias = "NEU_KR";
  Result<data::WorkArea*> chart = UseFree(session, path, use);
  if (!chart.ok()) return chart.status();
  // Covers the early returns below, so a failure does not leave the area open; the explicit Close
  // at the end is there to report its own error.
  data::AreaGuard guard(session, (*chart)->number());
  // Appended before the indexes are built, so that Reindex takes the built-in accounts in.
  if (with_built_ins) VX_RETURN_IF_ERROR(AppendBuiltIns(**chart));
  VX_RETURN_IF_ERROR(BuildChartIndexes(**chart, dirs, name));
  VX_RETURN_IF_ERROR((*chart)->Flush());
  return guard.Close();
}

// The files a new chart `name` consists of: its table, then its indexes.
std::vector<std::string> ChartFiles(std::string_view name) {
  std::vector<std::string> files = {data::ChartFileName(name)};
  for (const std::string& f : data::ChartIndexFiles(name)) files.push_back(f);
  return files;
}

// Runs `make`, which writes the new chart `name`; when it fails, every
// file of the chart that was not there before is removed again, so a
// failed creation or copy leaves nothing behind.
// (The areas `make` opened are closed by then.)
Status MakeChartFiles(const data::Dirs& dirs, std::string_view name,
                      const std::function<Status()>& make) {
  // Noted before make runs, since afterwards old and new files can no longer be told apart. An
  // index file lying there without its table is an example of what stays.
  std::vector<std::string> had;
  for (const std::string& f : ChartFiles(name)) {
    if (dirs.FindInProgramDir(f).ok()) had.push_back(f);
  }
  Status made = make();
  if (made.ok()) return made;
  for (const std::string& f : ChartFiles(name)) {
    if (std::find(had.begin(), had.end(), f) != had.end()) continue;
    // A failed removal is ignored, so the caller gets the error that stopped the creation.
    if (Result<std::string> path = dirs.FindInProgramDir(f); path.ok())
      (void)dirs.fs().Remove(*path);
  }
  return made;
}

}  // namespace

Result<std::vector<std::string>> ChartNames(data::WorkArea& kr) {
  // The walk moves the record pointer, so the position is kept and restored at the end; an error
  // on the way returns without going back.
  uint32_t at = kr.RecNo();
  std::vector<std::string> names;
  VX_RETURN_IF_ERROR(kr.GoTop());
  while (!kr.Eof()) {
    names.emplace_back(Trim(kr.Raw(data::kr::kRahmname)));
    VX_RETURN_IF_ERROR(kr.Skip(1));
  }
  VX_RETURN_IF_ERROR(kr.Goto(at));
  return names;
}

// The index files are attached first, then filled from the records, and finally the first one is
// made the controlling order.
Status BuildChartIndexes(data::WorkArea& chart, const data::Dirs& dirs, std::string_view name) {
  Result<std::vector<data::IndexRef>> indexes = IndexPaths(dirs, name);
  if (!indexes.ok()) return indexes.status();
  VX_RETURN_IF_ERROR(chart.SetIndexes(*indexes));
  VX_RETURN_IF_ERROR(chart.Reindex());
  return chart.SetOrder(1);
}

Result<data::WorkArea*> OpenChart(data::Session& session, const data::Dirs& dirs,
                                  std::string_view name, std::string_view alias) {
  VX_RETURN_IF_ERROR(data::CheckChartName(name));
  std::string file = data::ChartFileName(name);
  Result<std::string> path = dirs.FindInProgramDir(file);
  if (!path.ok()) return path.status();
  Result<std::vector<data::IndexRef>> indexes = IndexPaths(dirs, name);
  if (!indexes.ok()) return indexes.status();
  data::UseOptions use;
  use.alias = std::string(alias);
  use.indexes = std::move(*indexes);
  Result<data::WorkArea*> area = UseFree(session, *path, use);
  if (!area.ok()) return area.status();
  // The caller gets no area on failure, so the chart has to be closed here before the error is
  // returned.
  if (Status top = (*area)->GoTop(); !top.ok()) {
    session.Close((*area)->number());
    return top;
  }
  return area;
}

Status CreateChart(data::Session& session, const data::Dirs& dirs, std::string_view name) {
  Result<std::string> path = NewChartPath(dirs, name);
  if (!path.ok()) return path.status();
  // The structure comes from the KONTEN table in the program directory; without it no chart can be
  // created, and nothing has been written by then.
  Result<std::string> templ = dirs.FindInProgramDir(ko::kFile);
  if (!templ.ok()) return templ.status();
  data::UseOptions read;
  read.exclusive = false;
  read.read_only = true;
  Result<data::WorkArea*> konten = UseFree(session, *templ, read);
  if (!konten.ok()) return konten.status();
  return MakeChartFiles(dirs, name, [&]() -> Status {
    {
      data::AreaGuard guard(session, (*konten)->number());
      VX_RETURN_IF_ERROR((*konten)->CopyStructure(*path));
      VX_RETURN_IF_ERROR(guard.Close());
    }
    return IndexNewChart(session, dirs, *path, name, true);
  });
}

Status CopyChart(data::Session& session, const data::Dirs& dirs, std::string_view from,
                 std::string_view to) {
  VX_RETURN_IF_ERROR(data::CheckChartName(from));
  Result<std::string> source = dirs.FindInProgramDir(data::ChartFileName(from));
  if (!source.ok()) return source.status();
  Result<std::string> path = NewChartPath(dirs, to);
  if (!path.ok()) return path.status();
  data::UseOptions read;
  read.exclusive = false;
  read.read_only = true;
  read.alias = "KR_QUELLE";
  Result<data::WorkArea*> src = UseFree(session, *source, read);
  if (!src.ok()) return src.status();
  return MakeChartFiles(dirs, to, [&]() -> Status {
    {
      data::AreaGuard guard(session, (*src)->number());
      // The copy leaves deleted records out. The session's setting is put back before the result
      // is tested, so a failed copy does not change it for other tables.
      const bool hidden = session.hide_deleted();
      session.set_hide_deleted(true);
      Status copied = (*src)->CopyTo(*path);
      session.set_hide_deleted(hidden);
      VX_RETURN_IF_ERROR(copied);
      VX_RETURN_IF_ERROR(guard.Close());
    }
    // No built-in accounts are added, because the accounts come from the source chart.
    return IndexNewChart(session, dirs, *path, to, false);
  });
}

Status DeleteChartFiles(const data::Dirs& dirs, std::string_view name) {
  VX_RETURN_IF_ERROR(data::CheckChartName(name));
  std::vector<std::string> files;
  for (const std::string& f : data::ChartIndexFiles(name)) files.push_back(f);
  // The table goes last: when removing an index fails, the chart itself is still there and the
  // call can be repeated.
  files.push_back(data::ChartFileName(name));
  for (const std::string& f : files) {
    Result<std::string> path = dirs.FindInProgramDir(f);
    // A file that is not found is passed over, so a chart without some of its indexes can still be
    // deleted.
    if (!path.ok()) continue;
    VX_RETURN_IF_ERROR(dirs.fs().Remove(*path));
  }
  return Status::Ok();
}

Result<KindCounts> CountKinds(data::WorkArea& chart) {
  KindCounts k;
  int order = chart.order_number();
  // Order 0 walks the records without an index, so the counts do not depend on the index files.
  VX_RETURN_IF_ERROR(chart.SetOrder(0));
  VX_RETURN_IF_ERROR(chart.GoTop());
  while (!chart.Eof()) {
    std::string_view art = Trim(chart.Raw(ko::kArt));
    // A kind other than these four, or a blank one, is counted nowhere, so the sum can be smaller
    // than the number of accounts.
    if (art == ko::kMoney) ++k.geld;
    if (art == ko::kIncome) ++k.einnahme;
    if (art == ko::kExpense) ++k.ausgabe;
    if (art == ko::kAsset) ++k.anlage;
    VX_RETURN_IF_ERROR(chart.Skip(1));
  }
  // The caller's order comes back, but the record pointer does not: it ends on the first record of
  // that order.
  VX_RETURN_IF_ERROR(chart.SetOrder(order));
  VX_RETURN_IF_ERROR(chart.GoTop());
  return k;
}

}  // namespace vx::master
