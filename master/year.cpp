/*
 * Works out the number, the directory and the file names of a client's year, and creates or
 * deletes that year on disk. Creation checks the names, refuses a directory that already holds
 * year files, makes the directories and copies the templates. Deletion builds its list from the
 * chart name and the correction files it finds, then removes file by file and finally the empty
 * directory. Both stop at the first error and leave the steps done so far in place.
 */
#include "master/year.h"

#include <algorithm>
#include <memory>

#include "base/text.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/paths.h"

namespace vx::master {

int ProposedYear(const std::vector<int>& years, Date working_date) {
  if (years.empty()) return working_date.year();
  // The highest year counts, not the last in the list: 2024, 2022, 2023 gives 2025. The working
  // date plays no part here.
  return *std::max_element(years.begin(), years.end()) + 1;
}

bool ParseYear(std::string_view text, int* year) {
  // The fixed length also bounds the number: four digits reach 9999 at most, so the sum below
  // cannot overflow.
  if (text.size() != 4) return false;
  int y = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    y = y * 10 + (c - '0');
  }
  // Four digits with a leading zero end here: "0999" gives 999. The caller's variable is written
  // only on success.
  if (y < 1000) return false;
  *year = y;
  return true;
}

std::vector<std::string> YearFilesToDelete(std::string_view chart, bool has_kor,
                                           bool has_buchtest) {
  std::vector<std::string> files = {"BUCHEN.DBF",  "BUCHEN.NTX",   "DATUM.NTX",   "BUCH_OP.NTX",
                                    "ABS.NTX",     "MAKRO.DBF",    "TEXT.NTX",    "M_KTONR.NTX",
                                    "MAND_ST.DBF", "MATCH_ST.NTX", "OFFPOST.DBF", "OFFEN.NTX",
                                    "OP_DAT.NTX",  "SATZ_NR.NTX",  "OP_OFF.NTX",  "ANLAGEN.DBF",
                                    "ANLAGE.NTX",  "A_DAT.NTX",    "BUCH_NR.NTX"};
  files.push_back(data::ChartFileName(chart));
  for (const std::string& index : data::ChartIndexFiles(chart)) files.push_back(index);
  for (const char* f : {"NUMMER.DBF", "VXKBR.PRN", "VXKBR.TMP"}) files.push_back(f);
  // One flag brings in three names; DeleteYearFiles passes over those that are not there.
  if (has_kor) {
    for (const char* f : {"BUCHEN.KOR", "RAHMEN.KOR", "MAND_ST.KOR"}) files.push_back(f);
  }
  if (has_buchtest) files.push_back("BUCHTEST.DBF");
  return files;
}

Result<std::string> YearDirPath(const data::Dirs& dirs, std::string_view client,
                                std::string_view year) {
  std::string c(Trim(client)), y(Trim(year));
  // The check has to come before the path is joined: a client ".." ends here as invalid instead of
  // leading out of the program directory.
  VX_RETURN_IF_ERROR(data::CheckClientYear(c, y));
  return data::JoinPath(dirs.program_dir(), data::YearDirRelative(c, y).string());
}

bool HoldsYearFiles(data::FileSystem& fs, const std::string& dir) {
  if (!fs.IsDirectory(dir)) return false;
  Result<std::vector<std::string>> names = fs.List(dir);
  if (!names.ok()) return true;  // what cannot be read is not overwritten either
  for (const std::string& name : *names) {
    // The last dot counts and case does not: "a.b.dbf" is a table, while a name without a dot or
    // "EIGENE.TXT" leaves the directory free for a new year.
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : Upper(name.substr(dot));
    if (ext == ".DBF" || ext == ".DBT" || ext == ".NTX") return true;
  }
  return false;
}

Status MakeYearDir(data::Dirs& dirs, std::string_view client, std::string_view year,
                   const std::vector<std::string>& templates) {
  Result<std::string> dir = YearDirPath(dirs, client, year);
  if (!dir.ok()) return dir.status();
  data::FileSystem& fs = dirs.fs();
  // A year's files are never replaced by a new year: they are the books of
  // a year whose record may have been lost, or of a creation at another
  // workstation.
  if (HoldsYearFiles(fs, *dir)) {
    return Status::Exists(data::YearDirRelative(Trim(client), Trim(year)).string());
  }
  const std::string client_dir = data::DirName(*dir);
  // The client directory comes first because the year directory lies inside it. Either may exist
  // already, as with a client's second year.
  if (!fs.IsDirectory(client_dir)) VX_RETURN_IF_ERROR(fs.MakeDir(client_dir));
  if (!fs.IsDirectory(*dir)) VX_RETURN_IF_ERROR(fs.MakeDir(*dir));
  for (const std::string& name : templates) {
    Result<std::string> from = dirs.FindInProgramDir(name);
    if (!from.ok()) return from.status();
    // A name already present in another case is reused, so the directory does not end up with two
    // spellings of one file.
    Result<std::string> existing = data::FindNoCase(fs, data::JoinPath(*dir, name));
    std::string to = existing.ok() ? *existing : data::JoinPath(*dir, data::NewFileName(name));
    VX_RETURN_IF_ERROR(data::CopyFile(fs, *from, to, true));
  }
  return Status::Ok();
}

Status CreateFreshYear(data::Dirs& dirs, std::string_view client, std::string_view year,
                       std::string_view chart) {
  // Tested before the name becomes part of a path and before a directory is made; "../X" stops
  // here.
  VX_RETURN_IF_ERROR(data::CheckChartName(chart));
  std::vector<std::string> files;
  for (data::TableId id : data::kYearTemplates) files.emplace_back(data::Spec(id).file);
  files.push_back(data::ChartFileName(chart));
  return MakeYearDir(dirs, client, year, files);
}

Result<std::vector<std::string>> DeleteYearFiles(data::Dirs& dirs, std::string_view client,
                                                 std::string_view year, std::string_view chart) {
  VX_RETURN_IF_ERROR(data::CheckChartName(chart));
  Result<std::string> dir = YearDirPath(dirs, client, year);
  if (!dir.ok()) return dir.status();
  data::FileSystem& fs = dirs.fs();
  auto exists = [&](const char* name) {
    return data::FindNoCase(fs, data::JoinPath(*dir, name)).ok();
  };
  std::vector<std::string> removed;
  // Both flags are settled before the first removal, since BUCHEN.KOR is itself on the list.
  for (const std::string& name :
       YearFilesToDelete(chart, exists("BUCHEN.KOR"), exists("BUCHTEST.DBF"))) {
    Result<std::string> path = data::FindNoCase(fs, data::JoinPath(*dir, name));
    // A listed file that does not exist is passed over and not reported as removed.
    if (!path.ok()) continue;
    VX_RETURN_IF_ERROR(fs.Remove(*path));
    // The caller gets the listed upper-case name, even when the file on disk was "datev-01.ntx".
    removed.push_back(name);
  }
  Result<std::vector<std::string>> left = fs.List(*dir);
  // One foreign file is enough to keep the directory. If it cannot be listed it stays too, and the
  // deletion still counts as done.
  if (left.ok() && left->empty()) VX_RETURN_IF_ERROR(fs.RemoveDir(*dir));
  return removed;
}

}  // namespace vx::master
