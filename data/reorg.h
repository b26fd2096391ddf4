// The reorganisations: deleted records are removed physically (pack) and
// every index is built again from its key expression, index files that
// exist being overwritten. The master reorganisation works on the program
// directory, the year reorganisation on the year directory that is current.
// Also the checks that decide when they must run, and the work file of the
// balance correction.
//
// These are the file steps only; the screens that show the progress are
// the callers'. Every table is opened exclusively, so the callers close
// their own work areas first; a table another workstation holds gives a
// locked Status and the reorganisation stops there (what was done so far
// is complete and consistent: each table is packed by one rename and its
// indexes rebuilt before the next table is touched).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/dirs.h"

namespace vx::data {

// The index files of the master check that are missing in the program
// directory (HILFE.NTX, JAHRNAME.NTX, ...); empty when all are there.
std::vector<std::string> MissingMasterIndexes(const Dirs& dirs);

// The index files of the year check (BUCHEN.NTX ... MATCH_ST.NTX) missing in
// the current directory; empty when all are there.
std::vector<std::string> MissingYearIndexes(const Dirs& dirs);

// Called after each table of the master reorganisation with its file name
// ("KR.DBF", "DATEV-03.DBF", "MANDANT.DBF", ...).
using MasterProgress = std::function<void(std::string_view file)>;

// The master reorganisation of the program directory: KR.DBF and every
// chart it lists, MANDANT.DBF, JAHRGANG.DBF, DRUPARA.DBF, VXAUF.DBF when it
// exists: packed and indexed; STEUER.DBF indexed only (its records stand
// at fixed positions); the help file copied without its deleted records and
// their memo texts (which shrinks HILFE.DBT) and indexed. The caller reopens
// the help system afterwards. REQUIRES nothing; invalid when the current
// directory is not the program directory.
// Errors: not_found for a missing table or a chart KR.DBF lists without its
// file; locked; corrupt; io.
Status ReorganiseMaster(Dirs& dirs, const MasterProgress& progress = {});

// The help file's part of the master reorganisation on its own (BAUE_HINDE):
// HILFE.DBF copied without its deleted records and their memo texts, and
// HILFE.NTX built again. The caller has closed the help file.
// Errors: as ReorganiseMaster.
Status ReorganiseHelp(Dirs& dirs);

// Completes or undoes a master reorganisation that was interrupted (a crash
// or a failing disk while the compacted help file took the old one's place),
// so HILFE.DBF and HILFE.DBT belong together again. ReorganiseMaster runs
// it first; an interrupted one always leaves HILFE.NTX missing, so the
// master index check at the next start leads there.
Status RecoverReorganisation(Dirs& dirs);

// The parts of the year reorganisation, reported in this order.
enum class YearStep {
  chart,       // the chart copy and its four indexes
  journal,     // BUCHEN.DBF and its indexes, the open-item counter
  open_items,  // OFFPOST.DBF
  assets,      // MAKRO.DBF and ANLAGEN.DBF
  tax_totals,  // MAND_ST.DBF
};
using YearProgress = std::function<void(YearStep done)>;

// The year reorganisation of the current directory, whose chart copy is
// `chart` (the chart name, e.g. "DATEV-03"): every year table packed and
// indexed. MAND_ST.DBF is indexed only: its records stand at fixed positions
// (the record of tax code c is record c + 1).
// The open-item counter: when OPOS of NUMMER.DBF is empty (0), it becomes the
// highest OP of the journal + 1 (after 999999 comes 1).
// Errors: invalid for a bad chart name or when the current directory is the
// program directory; otherwise as ReorganiseMaster.
Status ReorganiseYear(Dirs& dirs, std::string_view chart, const YearProgress& progress = {});

// MAKE_TMP: creates the empty work file KORREKT.TMP in the current
// directory (replacing one left behind).
Status MakeTmp(Dirs& dirs);

}  // namespace vx::data
