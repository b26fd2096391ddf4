// The conversion of an older version's data (UP_DATE): when a new version is
// installed over an older one, the old tables lie beside the new, empty ones
// under the extension .ALF. The conversion moves every record of every old
// table into the current structure (data/refill.h), fills the fields the old
// version did not have with their defaults, converts the files of every year
// directory listed in JAHRGANG.DBF and removes the .ALF files.
//
// All or nothing. Nothing the conversion reads is changed while it works:
// every new file is written into the work directory KONVERT.NEU of the
// program directory, mirroring its layout (KONVERT.NEU/01/2026/BUCHEN.DBF).
// When every file is complete and synced, the list of the files to move and
// to remove is written as KONVERT.NEU/KONVERT.LST and renamed to
// KONVERT.NEU/KONVERT.OK: that rename is the moment the conversion happens.
// Then the new files replace the old ones, one atomic rename each, the old
// ones are removed, and the work directory goes.
//
// RecoverConversion() at the next start finishes what a kill or a full disk
// interrupted: with KONVERT.OK the moves and removals are done again (each is
// harmless to repeat), without it the work directory is thrown away and the
// .ALF files are still there, so the question comes again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/status.h"
#include "data/fs.h"

namespace vx::data {

// The files whose presence in the program directory (any case) starts the
// conversion.
const std::vector<std::string>& ConversionTriggerFiles();
// True when one of them lies in `dir`.
bool ConversionPending(FileSystem& fs, const std::string& dir);

// What the dialog shows while the conversion runs.
class ConversionEvents {
 public:
  virtual ~ConversionEvents() = default;
  // A progress message for the message line ("Buchungsdateien werden
  // übernommen"), cp437.
  virtual void Progress(std::string_view message) = 0;
  // The year directory client/year listed in JAHRGANG.DBF is missing; it is
  // skipped and its files stay as they are.
  virtual void MissingYear(std::string_view client, std::string_view year) = 0;
};

// One converted file: its path relative to the program directory (as it
// will be named), the records it received from the old file, and the old
// fields the new structure has no place for.
struct ConvertedFile {
  std::string file;
  uint32_t records = 0;
  uint32_t deleted = 0;  // deleted old records, not taken over
  std::vector<std::string> dropped_fields;
  // The old file was missing; the installed file stays as it is.
  bool kept_installed = false;
};

struct ConversionReport {
  std::vector<ConvertedFile> files;
  std::vector<std::string> missing_years;  // "01/1994"
};

// Runs the whole conversion in `dir` (the program directory). `today` fills
// the empty MERK_DAT of the numbering template.
// Errors (nothing is changed, the .ALF files stay; the message names the
// file): corrupt for a damaged old file, invalid for an old file of another
// structure that cannot be converted or of another code page, io when
// writing fails (after the moment of conversion the rest is done by
// RecoverConversion at the next start, and the message says so).
Result<ConversionReport> ConvertOlderData(FileSystem& fs, const std::string& dir, Date today,
                                          ConversionEvents& events);

enum class Recovery {
  none,         // no interrupted conversion
  rolled_back,  // an unfinished work directory was thrown away
  completed,    // a conversion interrupted after its moment was finished
};

// Finishes or throws away an interrupted conversion (see above).
// Errors: io when the files cannot be moved or removed now.
Result<Recovery> RecoverConversion(FileSystem& fs, const std::string& dir);

// The name of the work directory inside the program directory.
inline constexpr std::string_view kConversionWorkDir = "KONVERT.NEU";

}  // namespace vx::data
