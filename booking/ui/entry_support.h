// Small helpers the booking entry's files share: a failed table operation
// as the run-time error it is, the chart, and the fields of the current
// booking record.
#pragma once

#include <string>
#include <string_view>

#include "base/date.h"
#include "base/error.h"
#include "base/money.h"
#include "base/status.h"
#include "base/text.h"
#include "booking/ui/entry.h"
#include "data/files.h"
#include "data/session.h"

namespace vx::booking::ui::entry_support {

inline void Check(const Status& s, std::string_view name, std::string_view procedure) {
  CheckIo(s, name, procedure);
}

inline data::WorkArea& Chart(BookingContext& ctx) {
  return data::AreaOf(ctx.session, data::konten::kYearAlias, "BUCH_UF");
}

inline std::string Field(BookingContext& ctx, std::string_view name) {
  return std::string(TrimRight(ctx.journal->Raw(name)));
}

inline Money Amount(BookingContext& ctx) {
  Result<expr::Value> v = ctx.journal->Get(data::buchen::kBetrag);
  return v.ok() ? v->number() : Money();
}

inline Date DateOf(BookingContext& ctx) {
  Result<expr::Value> v = ctx.journal->Get(data::buchen::kDatum);
  return v.ok() ? v->date() : Date();
}

}  // namespace vx::booking::ui::entry_support
