// The booking macros of a year (MAKRO.DBF): stored booking patterns of
// account, text, amount, tax code and money account that the booking mask
// takes over on F2. The text names the macro in the lists and is never
// empty; the amount may be 0 (the user then types it); the tax code is kept
// as typed and turned into the table's code only when the macro is used.
#pragma once

#include <string>

#include "base/money.h"
#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"

namespace vx::booking {

// Order numbers of the macro file's indexes (opening order).
inline constexpr int kMacroByText = 1;     // TEXT.NTX
inline constexpr int kMacroByAccount = 2;  // M_KTONR.NTX

struct Macro {
  std::string kontonr;     // LKONTONR
  std::string text;        // LTEXT
  Money betrag;            // LBETRAG
  std::string steuersatz;  // LSTEUER
  std::string gegen;       // LGEGEN
  bool operator==(const Macro&) const = default;
};

// Opens MAKRO.DBF of the current (year) directory as alias MAKRO in a free
// work area with its two indexes, ordered by text. not_found when the file
// is missing; the table's errors otherwise.
Result<data::WorkArea*> OpenMacros(data::Session& session, const data::Dirs& dirs, bool shared);

// The macro of the current record (trailing blanks dropped).
Result<Macro> ReadMacro(data::WorkArea& makro);

// The tax code as the tax-rate table keys it: trimmed and right-aligned in
// two characters ("7" -> " 7").
std::string CodeKey(std::string_view code);

}  // namespace vx::booking
