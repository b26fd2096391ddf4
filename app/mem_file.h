// Writer of memory-variable files (.MEM), the hand-over file of the
// external graphics program.
//
// Layout, one 32-byte header per variable followed by its value, the file
// ended by one 0x1A byte:
//   off  size  meaning
//   0    11    name, upper case, at most 10 characters, NUL-padded
//   11   1     type with the high bit set: 0xC3 C, 0xCE N, 0xC4 D, 0xCC L
//   12   4     reserved, zero
//   16   1     C: length low byte (value + NUL); N: width; D, L: 1
//   17   1     C: length high byte; N: decimals; D, L: 0
//   18   14    reserved, zero
//   32   ...   C: the bytes and a NUL; N: IEEE double (little endian);
//              D: double holding the Julian day number (empty date 0);
//              L: one byte 0 or 1
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/date.h"
#include "base/status.h"

namespace vx::app {

// One memory variable. Character values are cp437 bytes.
struct MemVar {
  std::string name;
  std::variant<std::string, double, Date, bool> value;
};

// The bytes of a .MEM file holding `vars` in order.
// Errors: invalid when a name is empty or longer than 10 characters, or a
// character value is longer than 65534 bytes.
Result<std::string> EncodeMem(const std::vector<MemVar>& vars);

// Writes the file (written to a temporary name, synced and renamed, so a
// reader never sees half of it). Errors: invalid as EncodeMem, io.
Status WriteMemFile(const std::filesystem::path& file, const std::vector<MemVar>& vars);

}  // namespace vx::app
