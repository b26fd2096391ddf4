// What the asset dialogs share: the current asset read and written with
// run-time errors for the table's failures, the year's files the postings
// write to, and the date pivot for two-digit years.
#pragma once

#include <memory>
#include <string_view>

#include "assets/asset.h"
#include "assets/depreciation_posting.h"
#include "assets/ui/asset_dialogs.h"
#include "booking/posting_store.h"

namespace vx::assets::ui {

// The register's area (ctx.b.journal while the asset list runs).
data::WorkArea& Register(AssetContext& ctx);
// The current asset; REQUIRES: the register stands on a record.
Asset Current(AssetContext& ctx, std::string_view procedure);
void Store(AssetContext& ctx, const Asset& a, std::string_view procedure);
// The fiscal year being booked (KAL_JAHR).
int FiscalYear(const AssetContext& ctx);
// A warning box of two cp437 lines.
void Warn(AssetContext& ctx, std::string_view zeile_1, std::string_view zeile_2);

// The journal opened beside the register and the posting store on the
// year's chart, for one posting, deletion or sale; closed again at the end.
class OpenYearFiles {
 public:
  OpenYearFiles(AssetContext& ctx, std::string_view procedure);
  ~OpenYearFiles();
  OpenYearFiles(const OpenYearFiles&) = delete;
  OpenYearFiles& operator=(const OpenYearFiles&) = delete;

  YearFiles& files() { return *files_; }

 private:
  AssetContext& ctx_;
  data::WorkArea* journal_ = nullptr;
  std::unique_ptr<booking::PostingStore> store_;
  std::unique_ptr<booking::UndoLog> undo_;
  std::unique_ptr<YearFiles> files_;
};

}  // namespace vx::assets::ui
