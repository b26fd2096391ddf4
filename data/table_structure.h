// Structure-extended tables: a table whose records describe the fields of
// another one, one record per field:
//
//   FIELD_NAME  C 10   the field name
//   FIELD_TYPE  C 1    C, N, D, L or M
//   FIELD_LEN   N 3    the length
//   FIELD_DEC   N 3    the decimals
//
// xBase programs fill such a table and then create a table from it (CREATE
// ... FROM), or write one from an existing table (COPY STRUCTURE EXTENDED).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "data/fs.h"
#include "data/table.h"

namespace vx::data {

// The four fields above.
std::vector<FieldDef> StructureExtendedFields();

// Creates an empty structure-extended table at `path`.
Status CreateStructureExtended(FileSystem& fs, const std::string& path);
// Writes the structure of `fields` as a structure-extended table at `path`.
Status CopyStructureExtended(FileSystem& fs, const std::vector<FieldDef>& fields,
                             const std::string& path);
// Reads the field descriptions of a structure-extended table (deleted
// records skipped). Invalid, naming the record, when a record is no valid
// field (see CheckStructure()); invalid when the table lacks one of the
// four fields.
Result<std::vector<FieldDef>> ReadStructureExtended(FileSystem& fs, const std::string& path);
// CREATE new FROM extended: creates the table `path` with the structure
// described in `extended_path`.
Status CreateFromStructureExtended(FileSystem& fs, const std::string& extended_path,
                                   const std::string& path);

}  // namespace vx::data
