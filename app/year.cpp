#include "app/year.h"

#include "app/para_dekl.h"
#include "base/error.h"
#include "base/text.h"
#include "data/paths.h"

namespace vx::app {
namespace {

FatalError MissingDir(const std::filesystem::path& dir) {
  FatalError e(ErrorKind::missing_file, "Verzeichnis nicht vorhanden", dir.string(), "PRG_WAHL");
  e.SetOsError(ENOENT);
  return e;
}

// The year directory of the working client relative to the program
// directory; the client and year texts come from the tables and are
// checked before they become a path.
std::string YearDirOf(const Globals& g) {
  std::string client(Trim(g.mnummer));
  std::string year(Trim(g.kal_jahr));
  Status ok = data::CheckClientYear(client, year);
  if (!ok.ok())
    throw FatalError(ErrorKind::argument, ok.message(), client + "/" + year, "PRG_WAHL");
  return data::YearDirRelative(client, year).string();
}

}  // namespace

const std::vector<std::string>& YearIndexFiles() {
  static const std::vector<std::string> files = {
      "BUCHEN.NTX",  "DATUM.NTX",  "BUCH_OP.NTX", "ABS.NTX",     "OFFEN.NTX",
      "SATZ_NR.NTX", "OP_DAT.NTX", "OP_OFF.NTX",  "TEXT.NTX",    "M_KTONR.NTX",
      "ANLAGE.NTX",  "A_DAT.NTX",  "BUCH_NR.NTX", "MATCH_ST.NTX"};
  return files;
}

YearScope::~YearScope() {
  if (inside_) p_.dirs.Cd(p_.dir.string());
}

void YearScope::Open() {
  std::string year = YearDirOf(p_.g);
  if (!p_.dirs.Cd(year)) throw MissingDir(p_.dir / year);
  inside_ = true;
  dir_ = p_.dir / p_.dirs.current();
}

void YearScope::Close() {
  if (!inside_) return;
  inside_ = false;
  p_.dirs.Cd(p_.dir.string());
}

}  // namespace vx::app
