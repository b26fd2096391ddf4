/*
 * Lets the user edit the working date in the header row and decides what the new date means for
 * the chosen client. DatAender saves the screen state, EnterDate returns a confirmed date or
 * nothing, and Apply collects the facts for DecideDateChange and carries out its verdict. Taking a
 * date, resetting the client and showing the month all work on the shared globals, from which
 * DatAender finally redraws the header date.
 */
#include "master/ui/date_change.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "master/client.h"
#include "master/client_fields.h"
#include "master/working.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen_data/field_values.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;

// The year record the new date needs: the working client's for that year,
// or any client's when none is chosen.
std::optional<YearRecord> YearFor(Context& c, int year) {
  // The table is open only for this lookup; the result is filled before the table is closed below.
  data::WorkArea& years = OpenYears(c.session, c.dirs, c.g.s_netz);
  std::string jahr = std::to_string(year);
  std::optional<YearRecord> found;
  if (!IsBlank(c.g.mnummer)) {
    found = FindYear(years, c.g.mnummer, jahr);
  } else {
    // Without a client the search goes by year alone, so if several clients have 2026, the first
    // one in this order supplies the chart. Check handles table errors; whether a year exists is
    // told by Found.
    Check(years.SetOrder(2), data::jahrgang::kFile, "DAT_AENDER");
    Check(years.Seek(expr::Value::Char(jahr)), data::jahrgang::kFile, "DAT_AENDER");
    if (years.Found()) {
      found = YearRecord{Trimmed(years, data::jahrgang::kNummer), jahr,
                         Trimmed(years, data::jahrgang::kRahmen), years.RecNo()};
    }
  }
  Check(c.session.Close(years.number()), data::jahrgang::kFile, "DAT_AENDER");
  return found;
}

// SetWorkingDate has to come first, because gb_datum is copied from the month name it sets.
void TakeDate(app::Globals& g, Date d) {
  g.SetWorkingDate(d);
  g.neu_datum = d;
  g.gb_datum = g.kbr_monat;
}

// The date typed in the header row; nullopt when it is not to be taken.
std::optional<Date> EnterDate(Context& c) {
  Screen& s = c.s;
  Nachricht(s, 1, Dos("Bitte ändern Sie das Systemdatum  <ESC>=Ende"));
  s.Beep();
  s.SetColor(s.colors.f_kopffuss);
  s.Clear({0, 0, 0, 79});
  expr::Value value = expr::Value::FromDate(c.g.kbr_dat);
  FieldEditOptions options;
  options.century = true;
  options.escape = true;
  options.pivot = c.g.kbr_dat;
  options.attr = s.color().enhanced;
  s.SetCursorShape(CursorShape::normal);
  screen_data::EditField(s, 0, 68, value, Picture(), options);
  Nachricht(s, 1, "Eingabe sichern ? (J/N)");
  // The question is asked even when the entry was left with Esc, so one more key is read then. An
  // empty date is dropped even if the answer is yes.
  if (!Antwort(s) || value.date().empty()) return std::nullopt;
  return value.date();
}

// Padding to ten characters wipes the rest of a longer month name, as when "Mai" follows
// "September".
void ShowMonth(Context& c, int row, bool with_year) {
  Screen& s = c.s;
  ColorSpec before = s.color();
  s.SetColor(s.colors.f_hinterhe);
  s.Say(row, 66, PadRight(c.g.gb_datum, 10));
  if (with_year) s.Say(row + 1, 66, std::to_string(c.g.kbr_dat.year()));
  s.SetColor(before);
}

void Apply(Context& c, Date d) {
  app::Globals& g = c.g;
  DateChangeCase dc;
  dc.year_open = !c.dirs.InProgramDir();
  dc.p_zeigeobe = g.p_zeigeobe;
  dc.client_chosen = !IsBlank(g.mnummer);
  // A blank KAL_JAHR counts as year 0.
  dc.working_year = IsBlank(g.kal_jahr) ? 0 : std::atoi(g.kal_jahr.c_str());
  dc.new_year = d.year();
  std::optional<YearRecord> year;
  // The year table is consulted only with no year open and p_zeigeobe off; otherwise year stays
  // empty and year_exists keeps its default.
  if (!dc.year_open && !dc.p_zeigeobe) {
    year = YearFor(c, d.year());
    dc.year_exists = year.has_value();
  }
  switch (DecideDateChange(dc)) {
    case DateChange::take:
      TakeDate(g, d);
      if (dc.year_open && g.p_zeigeobe) ShowMonth(c, 4, false);
      break;
    case DateChange::take_and_reset:
      // If the lookup was skipped there is no record to take a chart from, and the current chart
      // stays.
      if (year) SetChart(g, year->rahmen);
      ResetClient(g);
      TakeDate(g, d);
      if (g.anzeige) ShowMonth(c, 5, true);
      break;
    // The date stays as it was, but the client is given up. The message line is put back after the
    // key.
    case DateChange::not_created: {
      SavedRegion row =
          Nachricht(c.s, 1, "Dieses Kalenderjahr wurde nicht angelegt - beliebige Taste");
      c.s.Brumm();
      Warte(c.s);
      Nachricht(c.s, row);
      ResetClient(g);
      break;
    }
    case DateChange::other_year:
      Warnung(c.s, Dos("Während der Arbeit mit einem Mandanten"),
              Dos("ist eine Änderung des Jahrgangs nicht möglich."));
      break;
  }
}

}  // namespace

void DatAender(Context& c) {
  // The hot key can be pressed again while the entry waits for a key; the nested call returns at
  // once.
  if (c.in_dat_aender) return;
  c.in_dat_aender = true;
  Screen& s = c.s;
  SavedRegion header = s.grid().Save({0, 0, 1, 79});
  ColorSpec colour = s.color();
  const int row = s.cursor_row(), col = s.cursor_col();
  const CursorShape shape = s.cursor_shape();
  std::optional<Date> d = EnterDate(c);
  // Must come before the date is written below, or the saved row would bring the old date back.
  s.grid().Restore(header);
  if (d) Apply(c, *d);
  s.SetColor(s.colors.f_kopffuss);
  s.Say(0, 68, c.g.kbr_dat.Dtoc(true));
  s.SetColor(colour);
  s.SetCursorPos(row, col);
  s.SetCursorShape(shape);
  // Set after a refusal too: when 2027 is turned down, KAL_JAHR ends as 2026, even though the
  // client was reset.
  c.g.kal_jahr = std::to_string(c.g.kbr_dat.year());
  c.in_dat_aender = false;
}

}  // namespace vx::master::ui
