// The account editors: KONTO_LIST over a chart of the program directory
// (marking and bulk deletion included) and KTO_MAND over the year's chart
// copy RAHMEN, with the entry of a new account, its change, its deletion
// and the search by number, and KTO_VORGAB, the default accounts for asset
// sales of the year.
#pragma once

#include <string_view>

#include "data/work_area.h"
#include "master/ui/client_context.h"
#include "rules/chart.h"

namespace vx::master::ui {

using rules::ChartEditor;

// KONTO_LIST: the account editor of chart `datei` (a chart name) of the
// program directory. Asks for the password first when one is set. Throws
// FatalError when the chart file is missing or damaged.
void KontoList(Context& c, std::string_view datei);

// KTO_MAND: the account editor of the year's chart, open under the alias
// RAHMEN. Does nothing when no chart is open under that name.
void KtoMand(Context& c);

// The single account procedures on the chart open in `chart` (the current
// record), as the editors' menus call them. `editor` says which rules of
// the year chart apply.
void KtoAnlege(Context& c, data::WorkArea& chart, ChartEditor editor);
void KtoAender(Context& c, data::WorkArea& chart, ChartEditor editor);
void KtoLoesch(Context& c, data::WorkArea& chart, ChartEditor editor);
// KTO_MARK: deletes the marked (`mark`) or the unmarked accounts of a
// master chart; the built-in accounts always survive.
void KtoMark(Context& c, data::WorkArea& chart, bool mark);
// SUCH_EINKT: makes the account of a typed number current (the current one
// stays when there is none).
void SuchEinkt(Context& c, data::WorkArea& chart);

// KTO_VORGAB: the expense account for residual book values and the
// clearing money account of asset sales, checked against RAHMEN and written
// to NUMMER.DBF of the current (year) directory and to the globals.
void KtoVorgab(Context& c);

}  // namespace vx::master::ui
