// The working client and year: taking a client and its year record into
// the globals, the chart of the working year with its index names, and the
// decision what a change of the working date does to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"
#include "data/dirs.h"
#include "data/work_area.h"
#include "globals/globals.h"
#include "master/client.h"

namespace vx::master {

// A record of JAHRGANG.DBF.
struct YearRecord {
  std::string nummer;  // client, two digits
  std::string jahr;    // four digits
  std::string rahmen;  // chart name, trimmed
  uint32_t recno = 0;
};

// The year record of client `nummer` for year `jahr` in a JAHRGANG work
// area, or nullopt. The area's order and record pointer are restored.
std::optional<YearRecord> FindYear(data::WorkArea& jahrgang, std::string_view nummer,
                                   std::string_view jahr);
// Every year of a client, ascending.
std::vector<YearRecord> YearsOf(data::WorkArea& jahrgang, std::string_view nummer);

// Why year `jahr` of client `nummer` cannot be created, as the first line
// of the refusal (cp437), or "" when it can: the client has a record for
// that year, or its year directory already holds year files.
std::string NewYearRefusal(data::WorkArea& jahrgang, data::Dirs& dirs, std::string_view nummer,
                           std::string_view jahr);

// MNUMMER, MNAME, MSTRASSE, MPLZ, MORT from the client, and KAL_JAHR as the
// year of NEU_DATUM.
void TakeClient(app::Globals& g, const Client& c);
// MJAHR, MRAHMEN and the four chart index names NR1_DAT .. BE1_DAT.
void TakeYear(app::Globals& g, const YearRecord& y);
void SetChart(app::Globals& g, std::string_view chart);
// No working client and year.
void ResetClient(app::Globals& g);

// What a new working date does.
enum class DateChange {
  take,            // the date is taken; client and year stay
  take_and_reset,  // the date is taken; client and year are reset
  not_created,     // refused: no year record for the date's year
  other_year,      // refused: a year is open and the date lies in another
};

struct DateChangeCase {
  bool year_open = false;  // the current directory is a year directory
  bool p_zeigeobe = true;  // no client header from the client choice on screen
  bool client_chosen = false;
  int working_year = 0;  // KAL_JAHR as a number (0 when blank)
  int new_year = 0;
  bool year_exists = false;  // the client (any, without one) has a record for new_year
};

// With a year open only a date of that year is taken. Without one: after
// the client choice (p_zeigeobe false) the date is taken when its year
// exists and the client is reset either way; otherwise the date is simply
// taken, and a working client whose year it leaves is reset (its year is
// then no longer the working date's).
DateChange DecideDateChange(const DateChangeCase& c);

}  // namespace vx::master
