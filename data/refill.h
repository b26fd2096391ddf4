// Moving records from a table of an older structure into a table of the
// current one: fields are matched by name (any case); a field the old table
// lacks stays blank; a field the new table lacks is left behind and named in
// the result. Values are converted where the old and the new field differ:
//
//   old \ new   C              N                 D          L        M
//   C           cut or padded  parsed as number  yyyymmdd   T/F/J/N  -
//   N           number text    re-formatted      -          -        -
//   D           dd.mm.yyyy     -                 copied     -        -
//   L           T or F         -                 -          copied   -
//   M           -              -                 -          -        memo text copied
//
// A conversion that would lose something is refused, never done halfway:
// text longer than the new field (beyond trailing blanks), a number that
// does not fit the new width, text that is not a number, and every pair of
// types marked "-" give an invalid Status naming the file, record and field.
// Deleted records are not moved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "data/table.h"

namespace vx::data {

struct RefillStats {
  uint32_t copied = 0;   // records appended to the new table
  uint32_t deleted = 0;  // deleted records of the old table left behind
  // Fields of the old table the new structure has no place for.
  std::vector<std::string> dropped_fields;
};

// Sets the defaults of new fields in a converted record (record bytes of
// `to`) before it is appended.
using RecordFixup = std::function<void(const Table& to, char* record)>;

// Appends the live records of `from` numbered up to `limit` (all when 0) to
// `to`, converted as described above and then passed to `fixup`. On an
// error the records appended before it stay in `to`: the caller writes into
// a table it can throw away.
Result<RefillStats> AppendConverted(Table& from, Table& to, uint32_t limit = 0,
                                    const RecordFixup& fixup = {});

}  // namespace vx::data
