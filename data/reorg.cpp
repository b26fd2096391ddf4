/*
 * Reorganises the data files, in one run for the master files in the program directory and in
 * another for the files of a year. Both runs go table by table, report progress after the work is
 * done and end at the first failure, with earlier tables left as reorganised. The help file is
 * rewritten as a copy and swapped in by renames; which files exist on disk is the only record of
 * how far that got, and the master run settles it before it touches a table. In a year, the
 * journal also yields the number from which an empty open-item counter continues.
 */
#include "data/reorg.h"

#include <memory>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/file_swap.h"
#include "data/files.h"
#include "data/order.h"
#include "data/paths.h"
#include "data/record_scanner.h"
#include "data/table.h"

namespace vx::data {
namespace {

// The highest open-item number; after it the counter starts again at 1.
constexpr int64_t kMaxOpenItem = 999999;

std::vector<std::string> Missing(const Dirs& dirs, std::span<const std::string_view> names) {
  std::vector<std::string> out;
  for (std::string_view name : names) {
    if (!FindNoCase(dirs.fs(), JoinPath(dirs.CurrentPath(), name)).ok()) out.emplace_back(name);
  }
  return out;
}

void Report(const MasterProgress& progress, std::string_view file) {
  if (progress) progress(file);
}

// The chart names of KR.DBF (the live records, trimmed).
Result<std::vector<std::string>> ChartNames(Dirs& dirs) {
  Result<std::unique_ptr<Table>> kr_table = OpenExclusive(dirs, kr::kFile);
  if (!kr_table.ok()) return kr_table.status();
  Table& t = **kr_table;
  int field = t.FieldIndex(kr::kRahmname);
  if (field < 0) return Status::Corrupt("Datei " + t.name() + ": Feld RAHMNAME fehlt");
  std::vector<std::string> names;
  std::vector<char> rec(t.record_length());
  for (uint32_t n = 1; n <= t.record_count(); ++n) {
    VX_RETURN_IF_ERROR(t.Read(n, rec.data()));
    std::string name(Trim(FieldBytes(rec.data(), t.fields()[field])));
    if (!IsDeleted(rec.data()) && !name.empty()) names.push_back(name);
  }
  VX_RETURN_IF_ERROR(t.Close());
  return names;
}

// The list of charts comes from KR.DBF, so that table is done first. ChartNames returns its own
// copies of the names and has closed the table before the first chart is opened.
Status ReorganiseCharts(Dirs& dirs, const MasterProgress& progress) {
  VX_RETURN_IF_ERROR(ReorganiseTable(dirs, TableId::kr, {}, PackMode::always));
  Report(progress, kr::kFile);
  Result<std::vector<std::string>> charts = ChartNames(dirs);
  if (!charts.ok()) return charts.status();
  for (const std::string& chart : *charts) {
    VX_RETURN_IF_ERROR(ReorganiseTable(dirs, TableId::konten, chart, PackMode::always));
    Report(progress, TableFileOf(TableId::konten, chart));
  }
  return Status::Ok();
}

// The help file is compacted into TMPTMP.DBF/.DBT, which then take its
// place by three renames: HILFE.DBT -> HILFE.BAK, TMPTMP.DBT -> HILFE.DBT,
// TMPTMP.DBF -> HILFE.DBF, and HILFE.BAK is removed. While HILFE.BAK exists
// the swap is under way; RecoverReorganisation() undoes an unfinished one.
constexpr std::string_view kHelpCopy = "TMPTMP.DBF";
constexpr std::string_view kHelpBackup = "HILFE.BAK";

struct HelpFiles {
  std::string dbf, dbt, copy_dbf, copy_dbt, backup;
};

// A name that cannot be resolved falls back to the plain joined path, so this function reports no
// error itself; trouble with a path shows when the file is used.
HelpFiles HelpPaths(Dirs& dirs) {
  auto in_program_dir = [&](std::string_view name) {
    Result<std::string> p = dirs.NewFileInProgramDir(name);
    return p.ok() ? *p : JoinPath(dirs.program_dir(), name);
  };
  HelpFiles f;
  f.dbf = in_program_dir(hilfe::kFile);
  f.dbt = in_program_dir(hilfe::kMemoFile);
  f.copy_dbf = in_program_dir(kHelpCopy);
  f.copy_dbt = in_program_dir(WithExtension(kHelpCopy, ".DBT"));
  f.backup = in_program_dir(kHelpBackup);
  return f;
}

// Writes the live records of the help file with their memo texts into the
// copy (closed and durable when this returns ok).
Status CopyHelp(Dirs& dirs, const HelpFiles& f) {
  Result<std::unique_ptr<Table>> old = OpenExclusive(dirs.fs(), f.dbf);
  if (!old.ok()) return old.status();
  Table& from = **old;
  Result<std::unique_ptr<Table>> made = Table::Create(dirs.fs(), f.copy_dbf, from.Structure());
  if (!made.ok()) return made.status();
  Table& to = **made;
  std::vector<char> rec(from.record_length());
  std::string memo;
  for (uint32_t n = 1; n <= from.record_count(); ++n) {
    VX_RETURN_IF_ERROR(from.Read(n, rec.data()));
    if (IsDeleted(rec.data())) continue;
    for (const Field& field : from.fields()) {
      if (field.type != FieldType::memo) continue;
      // rec still holds the pointer into the old memo file here. The text must be read through it
      // before WriteMemo overwrites it with the pointer into the copy; the other fields pass
      // unchanged, as both structures are the same.
      VX_RETURN_IF_ERROR(from.ReadMemo(FieldBytes(rec.data(), field), memo));
      VX_RETURN_IF_ERROR(to.WriteMemo(memo, rec.data() + field.offset));
    }
    Result<uint32_t> appended = to.Append(rec.data());
    if (!appended.ok()) return appended.status();
  }
  VX_RETURN_IF_ERROR(to.Close());
  return from.Close();
}

// TMPTMP.DBF is renamed last because its presence tells recovery that the new pair is not
// complete. If the second or third rename fails, the saved memo file goes back to HILFE.DBT, where
// it fits the HILFE.DBF not yet replaced. The result of that rename back is dropped: if it fails,
// the backup stays on disk and CompactHelp finds it.
Status SwapHelp(FileSystem& fs, const HelpFiles& f) {
  VX_RETURN_IF_ERROR(fs.Rename(f.dbt, f.backup));
  Status s = fs.Rename(f.copy_dbt, f.dbt);
  if (s.ok()) s = fs.Rename(f.copy_dbf, f.dbf);
  if (!s.ok()) {
    fs.Rename(f.backup, f.dbt);
    return s;
  }
  return fs.Remove(f.backup);
}

// Without a backup on disk the swap has finished, been undone or never begun, so any copies are
// leftovers to delete. While the backup exists they must stay, since recovery decides by
// TMPTMP.DBF.
Status CompactHelp(Dirs& dirs) {
  HelpFiles f = HelpPaths(dirs);
  Status s = CopyHelp(dirs, f);
  if (s.ok()) s = SwapHelp(dirs.fs(), f);
  // A swap that could not be undone is left to RecoverReorganisation().
  if (dirs.fs().Exists(f.backup)) return s;
  (void)RemoveIfPresent(dirs.fs(), f.copy_dbf);
  (void)RemoveIfPresent(dirs.fs(), f.copy_dbt);
  return s;
}

// The number of the open item after `highest`.
int64_t NextOpenItem(int64_t highest) { return highest >= kMaxOpenItem ? 1 : highest + 1; }

Result<int64_t> ReadNumber(Table& t, uint32_t recno, std::string_view field) {
  int index = t.FieldIndex(field);
  if (index < 0)
    return Status::Corrupt("Datei " + t.name() + ": Feld " + std::string(field) + " fehlt");
  Result<const char*> rec = t.Peek(recno);
  if (!rec.ok()) return rec.status();
  const Field& f = t.fields()[index];
  Result<Money> m =
      DecodeNumeric(FieldBytes(*rec, f),
                    "Datei " + t.name() + ", Satz " + std::to_string(recno) + ", Feld " + f.name);
  if (!m.ok()) return m.status();
  return m->Truncated();
}

// The journal; returns the highest open-item number it refers to.
Result<int64_t> ReorganiseJournal(Dirs& dirs) {
  Result<std::unique_ptr<Table>> table = OpenExclusive(dirs, buchen::kFile);
  if (!table.ok()) return table.status();
  Table& t = **table;
  // Packing renumbers the records, so the indexes, which hold record numbers, can be built only
  // after it.
  VX_RETURN_IF_ERROR(t.Pack());
  std::vector<std::unique_ptr<Order>> orders;
  VX_RETURN_IF_ERROR(RebuildIndexes(t, IndexesOf(TableId::buchen), &orders));
  // Position 2 relies on the order of IndexesOf(TableId::buchen): the third index has to be the
  // one sorted by open-item number, as its last entry is taken for the highest. In an empty
  // journal there is no such entry and the result stays 0.
  Order& by_op = *orders[2];
  VX_RETURN_IF_ERROR(by_op.Last());
  int64_t highest = 0;
  if (by_op.valid()) {
    Result<int64_t> op = ReadNumber(t, by_op.recno(), buchen::kOp);
    if (!op.ok()) return op.status();
    highest = *op;
  }
  orders.clear();
  VX_RETURN_IF_ERROR(t.Close());
  return highest;
}

// An empty open-item counter continues after the highest number booked.
Status SetOpenItemCounter(Dirs& dirs, int64_t highest) {
  // Only a counter of 0 is set; another value stays, even when the journal goes higher. Highest 41
  // gives 42, 999999 gives 1, and an empty journal with highest 0 gives 1. A table without records
  // is closed unchanged.
  Result<std::unique_ptr<Table>> table = OpenExclusive(dirs, nummer::kFile);
  if (!table.ok()) return table.status();
  Table& t = **table;
  if (t.record_count() == 0) return t.Close();
  Result<int64_t> opos = ReadNumber(t, 1, nummer::kOpos);
  if (!opos.ok()) return opos.status();
  if (*opos == 0) {
    std::vector<char> rec(t.record_length());
    VX_RETURN_IF_ERROR(t.Read(1, rec.data()));
    // The index needs no test: ReadNumber has already failed if the field is missing.
    const Field& f = t.fields()[t.FieldIndex(nummer::kOpos)];
    VX_RETURN_IF_ERROR(
        EncodeNumeric(Money::FromInt(NextOpenItem(highest)), f, rec.data() + f.offset));
    VX_RETURN_IF_ERROR(t.Write(1, rec.data()));
  }
  return t.Close();
}

void Report(const YearProgress& progress, YearStep step) {
  if (progress) progress(step);
}

}  // namespace

std::vector<std::string> MissingMasterIndexes(const Dirs& dirs) {
  std::vector<std::string> out;
  for (std::string_view name : kMasterIndexCheck) {
    if (!FindNoCase(dirs.fs(), JoinPath(dirs.program_dir(), name)).ok()) out.emplace_back(name);
  }
  return out;
}

std::vector<std::string> MissingYearIndexes(const Dirs& dirs) {
  return Missing(dirs, kYearIndexCheck);
}

Status RecoverReorganisation(Dirs& dirs) {
  HelpFiles f = HelpPaths(dirs);
  FileSystem& fs = dirs.fs();
  if (fs.Exists(f.backup)) {
    if (fs.Exists(f.copy_dbf)) {
      VX_RETURN_IF_ERROR(fs.Rename(f.backup, f.dbt));  // the old pair again
    } else {
      VX_RETURN_IF_ERROR(fs.Remove(f.backup));  // the new pair is complete
    }
  }
  (void)RemoveIfPresent(fs, f.copy_dbf);
  (void)RemoveIfPresent(fs, f.copy_dbt);
  return Status::Ok();
}

// HILFE.NTX goes first: should the compaction be interrupted, the next
// start finds a master index missing and runs the master reorganisation,
// which begins with RecoverReorganisation().
Status ReorganiseHelp(Dirs& dirs) {
  Result<std::string> index =
      FindNoCase(dirs.fs(), JoinPath(dirs.program_dir(), hilfe::kByName.file));
  if (index.ok()) VX_RETURN_IF_ERROR(dirs.fs().Remove(*index));
  VX_RETURN_IF_ERROR(CompactHelp(dirs));
  // CopyHelp has already left out the deleted records, so no packing is asked for.
  return ReorganiseTable(dirs, TableId::hilfe, {}, PackMode::never);
}

// Recovery must come before CompactHelp, which opens the help file and creates TMPTMP.DBF anew:
// after an interrupted swap that would destroy the sign recovery goes by.
Status ReorganiseMaster(Dirs& dirs, const MasterProgress& progress) {
  if (!dirs.InProgramDir()) return Status::Invalid("Reorganisation nur im Programmverzeichnis");
  VX_RETURN_IF_ERROR(RecoverReorganisation(dirs));
  VX_RETURN_IF_ERROR(ReorganiseCharts(dirs, progress));
  struct Step {
    TableId id;
    bool pack;
  } steps[] = {{TableId::mandant, true},
               {TableId::jahrgang, true},
               {TableId::drupara, true},
               {TableId::vxauf, true},
               {TableId::steuer, false}};
  for (const Step& step : steps) {
    std::string_view file = Spec(step.id).file;
    // This file may be absent; it is then passed over without a progress report.
    if (step.id == TableId::vxauf && !dirs.Exists(file)) continue;
    VX_RETURN_IF_ERROR(
        ReorganiseTable(dirs, step.id, {}, step.pack ? PackMode::always : PackMode::never));
    Report(progress, file);
  }
  VX_RETURN_IF_ERROR(ReorganiseHelp(dirs));
  Report(progress, hilfe::kFile);
  return Status::Ok();
}

Status ReorganiseYear(Dirs& dirs, std::string_view chart, const YearProgress& progress) {
  if (dirs.InProgramDir()) return Status::Invalid("Reorganisation nur im Jahrgangsverzeichnis");
  VX_RETURN_IF_ERROR(ReorganiseTable(dirs, TableId::konten, chart, PackMode::always));
  Report(progress, YearStep::chart);
  // The open-item counter follows the journal: both are its reorganisation.
  VX_RETURN_IF_ERROR(InContext("beim Reorganisieren von " + std::string(buchen::kFile),
                               [&]() -> Status {
                                 Result<int64_t> highest = ReorganiseJournal(dirs);
                                 if (!highest.ok()) return highest.status();
                                 return SetOpenItemCounter(dirs, *highest);
                               }));
  Report(progress, YearStep::journal);
  VX_RETURN_IF_ERROR(ReorganiseTable(dirs, TableId::offpost, {}, PackMode::always));
  Report(progress, YearStep::open_items);
  // TableId::makro has no progress step of its own; the assets step reported below covers both
  // tables.
  VX_RETURN_IF_ERROR(ReorganiseTable(dirs, TableId::makro, {}, PackMode::always));
  VX_RETURN_IF_ERROR(ReorganiseTable(dirs, TableId::anlagen, {}, PackMode::always));
  Report(progress, YearStep::assets);
  VX_RETURN_IF_ERROR(ReorganiseTable(dirs, TableId::mand_st, {}, PackMode::never));
  Report(progress, YearStep::tax_totals);
  return Status::Ok();
}

// Creates the table empty from its declared fields and closes it at once, returning the status of
// the close so that a failure there reaches the caller.
Status MakeTmp(Dirs& dirs) {
  Result<std::string> path = dirs.NewFile(korrekt::kFile);
  if (!path.ok()) return path.status();
  Result<std::unique_ptr<Table>> t =
      Table::Create(dirs.fs(), *path, FieldDefsOf(Spec(TableId::korrekt)));
  if (!t.ok()) return t.status();
  return (*t)->Close();
}

}  // namespace vx::data
