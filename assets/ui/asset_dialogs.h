// The dialogs of the asset list ("Anlage-Buchungen"): its menu A_LISTE,
// the entry of the depreciation data (AFA_BUCH, A_MASKE with the field
// checks ABUCH_UF, the low-value write-off, the take-over of an asset
// bought earlier and the special depreciation), the posting of the year's
// depreciation (ABSCHREIBU), the overview of one asset (TABELLE) with the
// change of its acquisition date, the deletion of this year's depreciation
// and the sale (AFA_VERKAU), and the deletion of an asset.
#pragma once

#include <functional>
#include <optional>

#include "booking/ui/entry.h"
#include "data/expr/registry.h"
#include "print/report.h"
#include "rules/depreciation_law.h"
#include "screen/liste.h"

namespace vx::assets::ui {

// What the asset dialogs work with: the booking dialogs' context (the
// asset list sets ctx.journal to the register ANLAGE) and the depreciation
// law, read from the program directory when first needed.
struct AssetContext {
  booking::ui::BookingContext& b;
  std::optional<rules::DepreciationLaw> law;
  print::PrintContext* print = nullptr;  // the printed lists' output
  std::function<void()> mandohne;        // redraws the status line after a list
};

// The law; nullptr (after the message) when AFARECHT cannot be read.
const rules::DepreciationLaw* Law(AssetContext& ctx);

// A_LISTE: the choice function of the asset list; called by name it
// answers the result's number.
screen::ListResult AListe(AssetContext& ctx, int modus);

// AFA_BUCH: the depreciation data of the current asset.
void AfaBuch(AssetContext& ctx);

// A_MASKE: the mask of the depreciation data; `miteingabe` false only
// shows it. With `pruefen` the low-value question and the method checks
// run; with programm "buchen" the questions after the mask follow.
void AMaske(AssetContext& ctx, bool miteingabe, std::string_view programm, bool pruefen);

// ABSCHREIBU: posts the year's depreciation of the current asset;
// `sofort` for the write-off of a low-value asset from the mask.
void Abschreibu(AssetContext& ctx, bool sofort);

// The year's depreciation of every asset not yet posted, after a question
// (the posting of a whole register at once).
void AbschreibuAlle(AssetContext& ctx);

// TABELLE: the overview of the current asset (F10 changes its
// acquisition date).
void Tabelle(AssetContext& ctx);

// AFA_VERKAU: deletes this year's posted depreciation of the current
// asset; with `verkaufen` the asset is then sold.
void AfaVerkau(AssetContext& ctx, bool verkaufen);

// JL_LOESCHE for an asset: deletes it with everything posted for it.
void AnlageLoeschen(AssetContext& ctx);

// Registers A_LISTE, AFA_PLAN and EINZEL_AFA on `registry`; the context
// must outlive it.
void RegisterAssetProcedures(expr::Registry& registry, AssetContext& ctx);

}  // namespace vx::assets::ui
