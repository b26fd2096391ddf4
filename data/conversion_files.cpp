// The list file of a committed conversion, one line a step, paths relative
// to the program directory:
//
//   M <tab> path in the work directory <tab> path it replaces
//   D <tab> path removed
//
// It is written as KONVERT.LST, synced, and renamed to KONVERT.OK.
#include "data/conversion_files.h"

#include <sstream>

#include "base/cp437.h"

namespace vx::data {
namespace {

// The two names mark two states of the same list: only the presence of the second one makes
// Recover() carry the conversion on, while a leftover first one is thrown away with the directory.
constexpr std::string_view kList = "KONVERT.LST";
constexpr std::string_view kCommitted = "KONVERT.OK";

// Returns only after Sync(), so that the rename in Commit() never publishes a list whose bytes
// were not yet synced.
Status WriteWhole(FileSystem& fs, const std::string& path, const std::string& bytes) {
  Result<std::unique_ptr<File>> f = fs.Create(path);
  if (!f.ok()) return f.status();
  VX_RETURN_IF_ERROR((*f)->WriteAt(0, bytes.data(), bytes.size()));
  return (*f)->Sync();
}

}  // namespace

ConversionStaging::ConversionStaging(FileSystem& fs, std::string dir)
    : fs_(fs), dir_(std::move(dir)), work_(kConversionWorkDir) {}

// Creates one level after another below dir_ and accepts levels that exist already. Empty parts,
// as from a doubled slash, are skipped.
Status ConversionStaging::MakeDirs(const std::string& rel_dir) {
  std::string path = dir_;
  std::stringstream parts(rel_dir);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    path = JoinPath(path, part);
    if (!fs_.IsDirectory(path)) VX_RETURN_IF_ERROR(fs_.MakeDir(path));
  }
  return Status::Ok();
}

Result<std::unique_ptr<Table>> ConversionStaging::CreateTable(
    const std::string& target, const std::vector<FieldDef>& fields) {
  // Kept relative to dir_, because this path goes into the list file as it stands; dir_ is joined
  // on only to reach the file.
  std::string staged = JoinPath(work_, target);
  VX_RETURN_IF_ERROR(MakeDirs(DirName(staged)));
  Result<std::unique_ptr<Table>> t = Table::Create(fs_, JoinPath(dir_, staged), fields);
  if (!t.ok()) return t.status();
  for (const Move& m : moves_) {
    if (m.to == target) return Status::Invalid("Datei " + target + " doppelt konvertiert");
  }
  moves_.push_back({staged, target});
  // A memo file needs a move of its own, or the table would arrive without it. Its extension is
  // taken from the file the table really created, whose name must contain a dot.
  if ((*t)->has_memo()) {
    std::string memo = BaseName((*t)->memo_path());
    std::string ext = memo.substr(memo.rfind('.'));
    moves_.push_back({JoinPath(DirName(staged), memo), WithExtension(target, ext)});
  }
  return t;
}

void ConversionStaging::RemoveLater(const std::string& path) { removals_.push_back(path); }

Status ConversionStaging::Commit() {
  std::string list;
  for (const Move& m : moves_) list += "M\t" + m.from + "\t" + m.to + "\n";
  for (const std::string& r : removals_) list += "D\t" + r + "\n";
  std::string work = JoinPath(dir_, work_);
  // Without any created table, for instance with removals only, the work directory does not exist
  // yet.
  VX_RETURN_IF_ERROR(MakeDirs(work_));
  VX_RETURN_IF_ERROR(WriteWhole(fs_, JoinPath(work, kList), list));
  VX_RETURN_IF_ERROR(fs_.SyncDir(work));
  // An error before this rename leaves the old files untouched. An error after it still leaves a
  // conversion that Recover() will finish.
  VX_RETURN_IF_ERROR(fs_.Rename(JoinPath(work, kList), JoinPath(work, kCommitted)));
  VX_RETURN_IF_ERROR(Apply(fs_, dir_, moves_, removals_));
  return RemoveTree(fs_, work);
}

// Must not be called once KONVERT.OK exists: new files not yet moved lie only in this directory.
Status ConversionStaging::Abandon() {
  std::string work = JoinPath(dir_, work_);
  if (!fs_.IsDirectory(work)) return Status::Ok();
  return RemoveTree(fs_, work);
}

// Moves come first and the first error ends the run, so no old file is removed until every new one
// is in place.
Status ConversionStaging::Apply(FileSystem& fs, const std::string& dir,
                                const std::vector<Move>& moves,
                                const std::vector<std::string>& removals) {
  for (const Move& m : moves) {
    std::string from = JoinPath(dir, m.from);
    if (!fs.Exists(from)) continue;  // moved before an interruption
    VX_RETURN_IF_ERROR(fs.Rename(from, JoinPath(dir, m.to)));
  }
  for (const std::string& r : removals) {
    std::string path = JoinPath(dir, r);
    if (fs.Exists(path)) VX_RETURN_IF_ERROR(fs.Remove(path));
  }
  return fs.SyncDir(dir);
}

// Works depth first, since a directory must be empty before RemoveDir().
Status ConversionStaging::RemoveTree(FileSystem& fs, const std::string& path) {
  Result<std::vector<std::string>> names = fs.List(path);
  if (!names.ok()) return names.status();
  for (const std::string& n : *names) {
    std::string p = JoinPath(path, n);
    if (fs.IsDirectory(p)) {
      VX_RETURN_IF_ERROR(RemoveTree(fs, p));
    } else {
      VX_RETURN_IF_ERROR(fs.Remove(p));
    }
  }
  return fs.RemoveDir(path);
}

Result<Recovery> ConversionStaging::Recover(FileSystem& fs, const std::string& dir) {
  std::string work = JoinPath(dir, kConversionWorkDir);
  if (!fs.IsDirectory(work)) return Recovery::none;
  std::string committed = JoinPath(work, kCommitted);
  // This also covers a cleanup cut short after KONVERT.OK was deleted: Apply() had succeeded by
  // then, so only leftovers go.
  if (!fs.Exists(committed)) {
    VX_RETURN_IF_ERROR(RemoveTree(fs, work));
    return Recovery::rolled_back;
  }
  Result<std::string> list = ReadWholeFile(fs, committed);
  if (!list.ok()) return list.status();
  std::vector<Move> moves;
  std::vector<std::string> removals;
  std::stringstream lines(*list);
  std::string line;
  while (std::getline(lines, line)) {
    size_t tab1 = line.find('\t');
    // The tab at index 1 enforces a one-letter step, and the length a path that is not empty.
    if (line.size() < 3 || tab1 != 1) {
      return Status::Corrupt(DamagedText(committed, Dos("unlesbare Zeile")));
    }
    if (line[0] == 'D') {
      removals.push_back(line.substr(2));
      continue;
    }
    // For "M", tab, "KONVERT.NEU/01/2026/BUCHEN.DBF", tab, "01/2026/BUCHEN.DBF", tab2 is 32: the
    // source is the 30 characters from index 2, the target starts at 33.
    size_t tab2 = line.find('\t', 2);
    if (line[0] != 'M' || tab2 == std::string::npos) {
      return Status::Corrupt(DamagedText(committed, Dos("unlesbare Zeile")));
    }
    moves.push_back({line.substr(2, tab2 - 2), line.substr(tab2 + 1)});
  }
  // Runs only after the whole list was parsed, so a damaged line stops recovery before any file is
  // touched.
  VX_RETURN_IF_ERROR(Apply(fs, dir, moves, removals));
  VX_RETURN_IF_ERROR(RemoveTree(fs, work));
  return Recovery::completed;
}

Result<Recovery> RecoverConversion(FileSystem& fs, const std::string& dir) {
  return ConversionStaging::Recover(fs, dir);
}

}  // namespace vx::data
