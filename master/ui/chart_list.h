// RAHMEN_LIS, "Kontenrahmen definieren": the list of the charts of the
// program directory, and from it the account editor of a chart, its
// statistics, the copy of a chart under a new name, a new chart and the
// deletion of a chart.
#pragma once

#include <string_view>

#include "data/work_area.h"
#include "master/ui/client_context.h"
#include "screen/liste.h"

namespace vx::master::ui {

// The chart list until Esc. With no chart defined yet it offers to create
// one. Throws FatalError when KR.DBF or a chart file is missing or damaged.
void RahmenLis(Context& c);

// R_COPY: a new chart (`neu`) or a copy of chart `datei`, named by the user
// in row 3 and entered into the register open in `kr`. Returns WEGLISTE
// for the chart list: close when the register is empty afterwards, else
// rebuild.
screen::ListResult RCopy(Context& c, data::WorkArea& kr, std::string_view datei, bool neu);

// R_LOESCHEN: deletes chart `datei` (the current record of `kr`) after the
// password (when one is set) and a question. Returns LISTEWEG for the
// chart list: close when no chart is left, else rebuild.
screen::ListResult RLoeschen(Context& c, data::WorkArea& kr, std::string_view datei);

}  // namespace vx::master::ui
