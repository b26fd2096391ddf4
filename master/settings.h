// The settings record PARAM01.DBF as the settings dialog edits it: the
// fields of the dialog and the globals that hold them, their checks, and
// the access password, which the record keeps only as a hash.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "data/work_area.h"
#include "globals/globals.h"

namespace vx::master {

// The printer interfaces the settings accept.
inline constexpr std::string_view kPrinterPorts = "LPT1,LPT2,COM1,COM2,COM3";

// Whether `port` (blanks around dropped) is one of LPT1, LPT2, COM1, COM2,
// COM3, upper case as the field's picture makes it.
bool IsPrinterPort(std::string_view port);

// What the password field of the settings shows for the stored value: eight
// "*" when a password is set (nothing of it is shown), blanks otherwise.
std::string PasswordPlaceholder(std::string_view stored);

// The value to store after the password field was edited to `typed`: the
// stored value itself when the placeholder was left as it was, "" when the
// field was cleared, else a fresh hash of the typed text (trailing blanks
// do not count). Errors: io when the hash cannot be computed (nothing may
// be stored then).
Result<std::string> PasswordToStore(std::string_view stored, std::string_view typed);

// Reads the fields the settings dialog edits from the current record of
// the open PARAM01 area into the globals (p_pass receives the stored
// password value, never a plain password; the yes/no fields as bools, a
// field that holds neither "J" nor "N" leaving its switch; mitkomma follows
// strich).
// Errors: corrupt for a field whose bytes are no value of its type, invalid
// for a missing field.
Status LoadSettings(data::WorkArea& param, app::Globals& g);

// Writes those fields from the globals into the current record and flushes
// it to disk (BELEG_NR receives p_pass as it is, the switches "J" or "N"). Errors: invalid when a
// value does not fit its field, io.
Status SaveSettings(data::WorkArea& param, const app::Globals& g);

// Replaces the stored password of the record by `stored` and flushes it.
Status SavePassword(data::WorkArea& param, std::string_view stored);

}  // namespace vx::master
