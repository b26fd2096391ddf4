/*
 * Brings a directory of older tables to the point where the conversion can start, and can pick up
 * again after an interruption. Run() copies the directory, installs the new files beside the old
 * ones and then swaps them in. How far an earlier run came is read from the disk alone: once
 * KONVERT.INS exists, the copy and the installation are finished and the swap is what remains.
 * TakenStems() feeds both the structure check and the swap, so the two work on the same list of
 * tables.
 */
#include "data/conversion_prepare.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/cp437.h"
#include "base/text.h"
#include "data/conversion.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/table.h"

namespace vx::data {
namespace {

// Reached by a rename after the installation has succeeded, so a directory of this name is
// complete. KONVERT.TMP may hold half an installation and is removed before it is used again.
constexpr std::string_view kInstalled = "KONVERT.INS";
constexpr std::string_view kInstalling = "KONVERT.TMP";

// The tables the conversion takes over, besides the chart files.
const char* const kTaken[] = {"MANDANT", "JAHRGANG", "KR",      "KONTEN", "STEUER",
                              "PARAM01", "DRUPARA",  "MAKRO",   "BUCHEN", "OFFPOST",
                              "ANLAGEN", "MAND_ST",  "NUMMER",  "VXAUF"};

// Keeps no progress in its members, so a new object can continue where an interrupted one stopped.
class Preparer {
 public:
  Preparer(FileSystem& fs, std::string dir, std::string templates)
      : fs_(fs), dir_(std::move(dir)), templates_(std::move(templates)) {}

  // With KONVERT.INS present the checks are skipped: some tables may be .ALF by then, and the
  // pending test would return before the swap is complete. The result is then empty, as this run
  // made no backup.
  Result<std::string> Run() {
    std::string backup;
    if (!fs_.IsDirectory(Abs(kInstalled))) {
      if (ConversionPending(fs_, dir_)) return std::string();
      if (!Find("MANDANT.DBF")) {
        return Status::NotFound(Dos("Im Verzeichnis ") + dir_ +
                                Dos(" liegen keine Daten von VX-KBR (MANDANT.DBF fehlt)"));
      }
      // Comes before the backup, so a directory that is already current gains no new subdirectory.
      Result<bool> older = AnyOlderStructure();
      if (!older.ok()) return older.status();
      if (!*older) {
        return Status::Exists(Dos("Die Dateien in ") + dir_ +
                              Dos(" haben schon die Strukturen dieser Version"));
      }
      Result<std::string> b = Backup();
      if (!b.ok()) return b.status();
      backup = *b;
      VX_RETURN_IF_ERROR(InstallBeside());
    }
    VX_RETURN_IF_ERROR(RenameAndMoveIn());
    return backup;
  }

 private:
  std::string Abs(std::string_view rel) const { return JoinPath(dir_, rel); }
  std::optional<std::string> Find(std::string_view rel) const {
    Result<std::string> f = FindNoCase(fs_, Abs(rel));
    if (!f.ok()) return std::nullopt;
    return *f;
  }

  // The chart names of the old chart register (KR.ALF once renamed).
  Result<std::vector<std::string>> ChartNames() {
    // KR.ALF has to win: after the swap KR.DBF is the installed register, which need not list the
    // charts of the old data.
    std::optional<std::string> kr = Find("KR.ALF");
    if (!kr) kr = Find("KR.DBF");
    std::vector<std::string> names;
    if (!kr) return names;
    Result<std::unique_ptr<Table>> t = Table::Open(fs_, *kr, {.read_only = true});
    if (!t.ok()) return t.status();
    // A negative index (no such field) keeps the loop from running, and the list stays empty.
    int f = (*t)->FieldIndex("RAHMNAME");
    for (uint32_t r = 1; f >= 0 && r <= (*t)->record_count(); ++r) {
      Result<const char*> rec = (*t)->Peek(r);
      if (!rec.ok()) return rec.status();
      if ((*rec)[0] == '*') continue;
      std::string name(Trim(FieldBytes(*rec, (*t)->fields()[static_cast<size_t>(f)])));
      if (name.empty()) continue;
      // One unusable name ends the whole run, before it can become part of a path.
      VX_RETURN_IF_ERROR(CheckChartName(name));
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
  }

  // The files of the conversion: the tables and every chart file.
  Result<std::vector<std::string>> TakenStems() {
    std::vector<std::string> stems(std::begin(kTaken), std::end(kTaken));
    Result<std::vector<std::string>> charts = ChartNames();
    if (!charts.ok()) return charts.status();
    for (const std::string& c : *charts) stems.push_back(Upper(c));
    // Added even when the register does not name it, so that an old DATEV-03.DBF is renamed before
    // the installed one takes its place.
    if (std::find(stems.begin(), stems.end(), "DATEV-03") == stems.end()) {
      stems.push_back("DATEV-03");
    }
    return stems;
  }

  Result<bool> AnyOlderStructure() {
    Result<std::vector<std::string>> stems = TakenStems();
    if (!stems.ok()) return stems.status();
    for (const std::string& stem : *stems) {
      std::optional<std::string> f = Find(stem + ".DBF");
      if (!f) continue;
      Result<std::unique_ptr<Table>> t = Table::Open(fs_, *f, {.read_only = true});
      if (!t.ok()) return t.status();
      // A chart has a name of its own and may have no spec; it is then measured against the
      // structure of KONTEN. The first table that differs settles the answer.
      const TableSpec* spec = FindSpec(stem + ".DBF");
      if ((*t)->Structure() != FieldDefsOf(spec ? *spec : Spec(TableId::konten))) return true;
    }
    return false;
  }

  std::string FreeBackupName() const {
    for (int i = 0; i < 10; ++i) {
      // Gives ALTDATEN, then ALTDATE1 to ALTDATE9, eight characters each. An empty result means
      // that these ten names are taken.
      std::string name = i == 0 ? "ALTDATEN" : "ALTDATE" + std::to_string(i);
      if (!fs_.Exists(Abs(name))) return name;
    }
    return "";
  }

  // Copies the files of the program directory and of every NN/YYYY below it.
  Result<std::string> Backup() {
    std::string name = FreeBackupName();
    if (name.empty()) return Status::Exists(Dos("ALTDATEN bis ALTDATE9 gibt es schon"));
    VX_RETURN_IF_ERROR(fs_.MakeDir(Abs(name)));
    VX_RETURN_IF_ERROR(CopyFiles("", name, 0));
    return name;
  }

  Status CopyFiles(const std::string& rel, const std::string& backup, int depth) {
    Result<std::vector<std::string>> names = fs_.List(Abs(rel));
    if (!names.ok()) return names.status();
    for (const std::string& n : *names) {
      std::string from = rel.empty() ? n : rel + "/" + n;
      // With backup ALTDATEN, 01/2025/BUCHEN.DBF goes to ALTDATEN/01/2025/BUCHEN.DBF.
      std::string to = JoinPath(backup, from);
      if (fs_.IsDirectory(Abs(from))) {
        bool digits = !n.empty() && n.find_first_not_of("0123456789") == std::string::npos;
        // Two digits pass at depth 0 (01), four also at depth 1 (2025), and nothing deeper is
        // entered. The backup directory lies in the top level too; its name is not made of digits,
        // so it is not copied into itself.
        if (depth < 2 && digits && (n.size() == 2 || (depth == 1 && n.size() == 4))) {
          VX_RETURN_IF_ERROR(fs_.MakeDir(Abs(to)));
          VX_RETURN_IF_ERROR(CopyFiles(from, backup, depth + 1));
        }
        continue;
      }
      VX_RETURN_IF_ERROR(CopyFile(fs_, Abs(from), Abs(to), true));
    }
    return Status::Ok();
  }

  // The new version's files, complete, in KONVERT.INS (installed under
  // another name first, so a half installation is never taken for one).
  Status InstallBeside() {
    // What an interrupted installation left is thrown away, not completed.
    if (fs_.IsDirectory(Abs(kInstalling))) VX_RETURN_IF_ERROR(RemoveFiles(Abs(kInstalling)));
    VX_RETURN_IF_ERROR(Install(fs_, Abs(kInstalling), templates_));
    return fs_.Rename(Abs(kInstalling), Abs(kInstalled));
  }

  // Does not descend: it expects a directory that holds plain files.
  Status RemoveFiles(const std::string& path) {
    Result<std::vector<std::string>> names = fs_.List(path);
    if (!names.ok()) return names.status();
    for (const std::string& n : *names) VX_RETURN_IF_ERROR(fs_.Remove(JoinPath(path, n)));
    return fs_.RemoveDir(path);
  }

  // Each old table becomes .ALF, and at once the new one takes its name:
  // every state in between is one the conversion handles.
  Status RenameAndMoveIn() {
    // Read once before the first rename, because the loop replaces the register KR itself.
    Result<std::vector<std::string>> stems = TakenStems();
    if (!stems.ok()) return stems.status();
    std::string installed = Abs(kInstalled);
    for (const std::string& stem : *stems) {
      std::optional<std::string> old = Find(stem + ".DBF");
      // An existing .ALF means an earlier run renamed this table, and the .DBF found may be the
      // new one. Renaming it would put it over the old data.
      if (old && !Find(stem + ".ALF")) {
        VX_RETURN_IF_ERROR(fs_.Rename(*old, WithExtension(*old, ".ALF")));
      }
      std::string fresh = JoinPath(installed, stem + ".DBF");
      if (fs_.Exists(fresh)) VX_RETURN_IF_ERROR(fs_.Rename(fresh, Abs(stem + ".DBF")));
    }
    Result<std::vector<std::string>> rest = fs_.List(installed);
    if (!rest.ok()) return rest.status();
    for (const std::string& n : *rest) {
      // A file already there is replaced under the spelling it has on disk, so no second one
      // differing in case appears beside it.
      std::optional<std::string> there = Find(n);
      VX_RETURN_IF_ERROR(fs_.Rename(JoinPath(installed, n), there ? *there : Abs(n)));
    }
    VX_RETURN_IF_ERROR(RemoveOldIndexes());
    // Goes after the other steps: while this directory exists, the next run returns to the swap.
    VX_RETURN_IF_ERROR(fs_.RemoveDir(installed));
    return fs_.SyncDir(dir_);
  }

  // The master indexes of the old tables: rebuilt at the next start.
  Status RemoveOldIndexes() {
    Result<std::vector<std::string>> names = fs_.List(dir_);
    if (!names.ok()) return names.status();
    for (const std::string& n : *names) {
      // Looks at the program directory alone; indexes in the year directories stay.
      if (Upper(n).ends_with(".NTX")) VX_RETURN_IF_ERROR(fs_.Remove(Abs(n)));
    }
    return Status::Ok();
  }

  FileSystem& fs_;
  std::string dir_;
  std::string templates_;
};

}  // namespace

Result<std::string> PrepareOlderDirectory(FileSystem& fs, const std::string& dir,
                                          const std::string& templates_dir) {
  return Preparer(fs, dir, templates_dir).Run();
}

}  // namespace vx::data
