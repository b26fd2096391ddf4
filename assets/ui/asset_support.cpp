/*
 * Gives the asset dialogs their access to the register and, for one posting, to the year's files.
 * Table failures become run-time errors that carry the calling procedure's name. While the asset
 * list runs, ctx.b.journal is the register; the booking journal is the separate area that
 * OpenYearFiles opens.
 */
#include "assets/ui/asset_support.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/ui/correction.h"
#include "data/files.h"
#include "screen/message.h"

namespace vx::assets::ui {

data::WorkArea& Register(AssetContext& ctx) { return *ctx.b.journal; }

Asset Current(AssetContext& ctx, std::string_view procedure) {
  return CheckedIo(ReadAsset(Register(ctx)), data::anlagen::kFile, procedure);
}

void Store(AssetContext& ctx, const Asset& a, std::string_view procedure) {
  CheckIo(WriteAsset(Register(ctx), a), data::anlagen::kFile, procedure);
}

int FiscalYear(const AssetContext& ctx) {
  const std::string& y = ctx.b.g.kal_jahr;
  // A blank kal_jahr falls back to the year of kbr_dat; any other text must begin with a number,
  // or std::stoi throws.
  return IsBlank(y) ? ctx.b.g.kbr_dat.year() : std::stoi(y);
}

void Warn(AssetContext& ctx, std::string_view zeile_1, std::string_view zeile_2) {
  screen::Warnung(ctx.b.s, zeile_1, zeile_2);
}

OpenYearFiles::OpenYearFiles(AssetContext& ctx, std::string_view procedure) : ctx_(ctx) {
  booking::ui::BookingContext& b = ctx.b;
  const int selected = b.session.selected();
  journal_ = CheckedIo(booking::OpenJournal(b.session, b.dirs, b.g.s_netz), data::buchen::kFile,
                       procedure);
  data::WorkArea& chart = data::AreaOf(b.session, data::konten::kYearAlias, procedure);
  store_ =
      std::make_unique<booking::PostingStore>(b.session, chart, booking::ui::YearStatistics(b));
  undo_ = std::make_unique<booking::UndoLog>(b.dirs.fs(), b.dirs.CurrentPath());
  // Built last, because it takes the store, the journal and the undo log made above.
  files_ =
      std::make_unique<YearFiles>(YearFiles{*store_, chart, *journal_, Register(ctx), undo_.get()});
  b.session.Select(selected);
}

OpenYearFiles::~OpenYearFiles() {
  // Released in the reverse order of use: files_ goes before the objects it was built from, and
  // the journal closes last.
  files_.reset();
  store_.reset();
  undo_.reset();
  if (journal_ != nullptr) {
    journal_->ClearRelations();
    Status closed = ctx_.b.session.Close(journal_->number());
    (void)closed;
  }
}

}  // namespace vx::assets::ui
