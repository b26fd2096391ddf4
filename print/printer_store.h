// The active printer as the settings record PARAM01.DBF keeps it (model
// name, the nine sequences, the two margins) and the printer models of the
// printer table DRUPARA.DBF (name and nine sequences; no margins: those
// belong to the installation).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "data/fs.h"
#include "globals/globals.h"

namespace vx::print {

// One record of the printer table; sequences in SequenceFields() order.
struct PrinterModel {
  uint32_t recno = 0;
  std::string name;
  std::array<std::string, 9> seq;
};

// Loads DRU_CKER and the nine sequences of PARAM01 into the globals (not
// the margins). Errors: not_found, corrupt, io naming the file.
Status LoadActivePrinter(data::FileSystem& fs, const std::string& param01, app::Globals& g);
// The nine sequences of PARAM01 into `g` only (for the PDF conversion).
Status LoadSequences(data::FileSystem& fs, const std::string& param01, app::Globals& g);
// Writes name, sequences and the margins D_LINKS and Y into PARAM01 and
// makes them durable.
Status SaveActivePrinter(data::FileSystem& fs, const std::string& param01, const app::Globals& g);

// The models of DRUPARA.DBF in the order of their names (deleted ones left
// out).
Result<std::vector<PrinterModel>> LoadModels(data::FileSystem& fs, const std::string& drupara);
// Writes the active printer's name and sequences into record `recno` of
// DRUPARA.DBF, or appends a record when `recno` is 0 or past the last,
// and builds its index IND_DRUC.NTX (`index`) anew, so the index follows a
// renamed or added model. Returns the record written.
Result<uint32_t> SaveModel(data::FileSystem& fs, const std::string& drupara,
                           const std::string& index, uint32_t recno, const app::Globals& g);

}  // namespace vx::print
