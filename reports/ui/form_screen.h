// The tax forms on the screen and on paper, as the Anlage EÜR and the
// Anlage AVEÜR show them: the lines of a form year with box.Kennzahl, label
// and amount, paged with the cursor keys, printed with long labels wrapped,
// and the list of Kennzahlen (yyyy.CSV) written into the year directory.
// Also the small text helpers and the list window of these dialogs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "base/status.h"
#include "print/report.h"
#include "reports/ui/context.h"
#include "rules/euer_form.h"

namespace vx::reports::ui {

// `s` cut to at most `n` characters.
std::string Cut(std::string_view s, size_t n);
// `text` in lines of at most `width` characters, broken between words (a
// word longer than a line is cut).
std::vector<std::string> Wrap(std::string_view text, size_t width);
// One window listing `lines` (at most what fits; the rest counted), until a
// key. Returns the key.
int ListWindow(ReportContext& c, std::string_view title, const std::vector<std::string>& lines);

// A form year with its values, as shown for fiscal year `year`.
struct FormView {
  std::string_view name;  // cp437, "Anlage EÜR"
  std::string_view file;  // the Kennzahl list is `file`yyyy.CSV
  int year = 0;
  const rules::FormTable& form;
  const rules::FormValues& values;
};

// The amount a line shows: the memo row its own Kennzahl, every other row
// the value of its line.
Money FormAmount(const rules::FormValues& values, const rules::FormRow& row);

// The next key on the pages of the form: line 1 shows `hint`, the page the
// rows from `top` with the cursor on row `cursor`. The cursor keys move
// (arrows, PgUp/PgDn, Home/End) and are not returned. REQUIRES: the form
// has rows.
int FormKey(ReportContext& c, const FormView& v, std::string_view hint, int& cursor, int& top);

// Writes the Kennzahl list of the form as `file`yyyy.CSV into the year
// directory, replacing an earlier one only once the new one is complete.
// Returns the file name shown to the user ("01/2026/EUER2026.CSV").
Result<std::string> WriteKennzahlList(ReportContext& c, const FormView& v);
// F2 on the form's pages: writes the list and tells the user where it is,
// or why it is not.
void SaveKennzahlList(ReportContext& c, const FormView& v);

// The printed form, `notes` (cp437) under it; false when the report was not
// made or its output failed (the user has been told).
bool PrintForm(print::PrintContext& ctx, const FormView& v, const std::vector<std::string>& notes);

}  // namespace vx::reports::ui
