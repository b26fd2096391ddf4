// The printed lists of the asset register: AFA_PLAN, the overall list
// "Gesamtübersicht des Anlagevermögens" with page and grand sums, and
// EINZEL_AFA, the one-block-per-asset list "Einzelübersicht der
// Anlagegegenstände". Both print only (to the printer, the spool file or a
// PDF) and only read.
#pragma once

#include "assets/ui/asset_dialogs.h"

namespace vx::assets::ui {

// REQUIRES: the year directory is current; ctx.print set.
void AfaPlan(AssetContext& ctx, bool spool);
void EinzelAfa(AssetContext& ctx, bool spool);

}  // namespace vx::assets::ui
