// The spool files of a year directory: the temporary file of one spooled
// report ("vxkbr.tmp") and the spool file "vxkbr.prn" that gathers the
// spooled reports until they are printed or deleted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "data/dirs.h"
#include "data/fs.h"
#include "print/printer_output.h"

namespace vx::print {

// A sink writing a new file through the data layer (the file is created
// anew). Finish() syncs it. Abandon() removes it.
Result<std::unique_ptr<Sink>> CreateFileSink(data::FileSystem& fs, const std::string& path);

// HAENGEAN: appends `source` to `target` (both in the current directory of
// `dirs`, any case) and deletes `source`. A missing target is created
// empty; a missing source appends nothing. The appended bytes are synced
// before it returns ok. Errors: io when a read, write or sync fails; the
// target is then cut back to exactly its earlier content and the source
// deleted all the same.
Status Haengean(data::Dirs& dirs, std::string_view target, std::string_view source);

// How the sending of a spool file ended.
struct SpoolSent {
  Status status;         // the first failure of reading or of the output
  bool stopped = false;  // Escape stopped it after a block
  uint64_t bytes = 0;    // bytes sent
};

// The block SPOOLDRUCK reads and sends at a time; Escape is looked at
// between blocks.
inline constexpr size_t kSpoolBlock = 512;

// Sends the file `path` block by block to `out` at its current position,
// exactly the bytes read, until the end of the file, a failure, or
// `escape()` returning true after a block.
SpoolSent SendSpoolFile(data::FileSystem& fs, const std::string& path, PrinterOutput& out,
                        const std::function<bool()>& escape);

}  // namespace vx::print
