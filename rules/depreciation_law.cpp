/*
 * Checks the rows of the law table once, then answers questions about an acquisition date by a
 * linear search in them. Make tests each row alone, then the rows of each topic together, and
 * moves them into the law only when all pass. ByMonths, Declining, SpecialPercent and Pool go
 * through Find, which may return the first match because Make has ruled out overlaps within a
 * topic. Returned pointers refer to rows inside the law and must not outlive it.
 */
#include "rules/depreciation_law.h"

#include <algorithm>

#include "base/text.h"

namespace vx::rules {
namespace {

// The period as two comparable bounds (empty: open).
bool Holds(const LawPeriod& p, Date d) {
  return (p.von.empty() || p.von <= d) && (p.bis.empty() || d <= p.bis);
}

// Whether period a ends before period b begins.
bool Before(const LawPeriod& a, const LawPeriod& b) {
  // An open end of a or an open start of b gives false, so CheckTopic reports such neighbours as
  // overlapping.
  return !a.bis.empty() && !b.von.empty() && a.bis < b.von;
}

std::string Row(size_t i) { return "AFARECHT, Zeile " + std::to_string(i + 1) + ": "; }

// The rows of one topic in date order must neither overlap nor, where the
// topic must cover every date, leave a gap.
Status CheckTopic(const std::vector<LawPeriod>& all, LawTopic topic, bool covering,
                  std::string_view name) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].topic == topic) rows.push_back(i);
  }
  std::sort(rows.begin(), rows.end(), [&all](size_t a, size_t b) {
    const Date va = all[a].von, vb = all[b].von;
    // An empty start sorts first as the earliest; two empty ones compare equal, which keeps the
    // ordering valid for std::sort.
    return va.empty() ? !vb.empty() : (!vb.empty() && va < vb);
  });
  if (covering && (rows.empty() || !all[rows.front()].von.empty() || !all[rows.back()].bis.empty()))
    return Status::Invalid("AFARECHT: " + std::string(name) + " gilt nicht für jedes Datum");
  for (size_t k = 1; k < rows.size(); ++k) {
    const LawPeriod& prev = all[rows[k - 1]];
    const LawPeriod& next = all[rows[k]];
    if (!Before(prev, next))
      return Status::Invalid(Row(rows[k]) + "Zeitraum überschneidet sich mit Zeile " +
                             std::to_string(rows[k - 1] + 1));
    // Before has already proved both dates set. An end of 31.12.2023 needs a start of 1.1.2024;
    // 2.1.2024 leaves a gap.
    if (covering && prev.bis.AddDays(1) != next.von)
      return Status::Invalid(Row(rows[k]) + "Lücke vor dem Zeitraum");
  }
  return Status::Ok();
}

}  // namespace

// by_months is written even for an unknown word, topic only on success.
bool ParseLawTopic(std::string_view regel, LawTopic* topic, bool* by_months) {
  const std::string_view r = Trim(regel);
  *by_months = EqualsNoCase(r, "MONATE");
  if (*by_months || EqualsNoCase(r, "HALBJAHR")) {
    *topic = LawTopic::first_year;
  } else if (EqualsNoCase(r, "DEGRESSIV")) {
    *topic = LawTopic::declining;
  } else if (EqualsNoCase(r, "SONDER7G")) {
    *topic = LawTopic::special;
  } else if (EqualsNoCase(r, "SAMMELPOST")) {
    *topic = LawTopic::pool;
  } else {
    return false;
  }
  return true;
}

Result<DepreciationLaw> DepreciationLaw::Make(std::vector<LawPeriod> periods) {
  for (size_t i = 0; i < periods.size(); ++i) {
    const LawPeriod& p = periods[i];
    // Must run before CheckTopic, which compares only neighbours in start order: that finds every
    // overlap only if no row ends before it starts.
    if (!p.von.empty() && !p.bis.empty() && p.bis < p.von)
      return Status::Invalid(Row(i) + "Ende vor dem Beginn");
    if (p.topic == LawTopic::pool && (p.betrag_bis < p.betrag_von || p.prozent.Sign() <= 0))
      return Status::Invalid(Row(i) + "Betragsgrenzen oder Satz des Sammelpostens falsch");
  }
  VX_RETURN_IF_ERROR(CheckTopic(periods, LawTopic::first_year, true, "HALBJAHR/MONATE"));
  VX_RETURN_IF_ERROR(CheckTopic(periods, LawTopic::declining, false, "DEGRESSIV"));
  VX_RETURN_IF_ERROR(CheckTopic(periods, LawTopic::special, true, "SONDER7G"));
  VX_RETURN_IF_ERROR(CheckTopic(periods, LawTopic::pool, false, "SAMMELPOST"));
  DepreciationLaw law;
  law.periods_ = std::move(periods);
  return law;
}

const LawPeriod* DepreciationLaw::Find(LawTopic topic, Date acquired) const {
  for (const LawPeriod& p : periods_) {
    if (p.topic == topic && Holds(p, acquired)) return &p;
  }
  return nullptr;
}

bool DepreciationLaw::ByMonths(Date acquired) const {
  const LawPeriod* p = Find(LawTopic::first_year, acquired);
  return p != nullptr && p->by_months;
}

DecliningLimit DepreciationLaw::Declining(Date acquired, int nd) const {
  DecliningLimit out;
  out.period = Find(LawTopic::declining, acquired);
  if (out.period == nullptr || out.period->prozent.Sign() <= 0) return out;
  out.allowed = true;
  out.max_rate = out.period->prozent;
  // With factor 3 and 20 years the multiple is 300 / 20 = 15 %, below a cap of 30 %; with 5 years
  // it is 60 %, so the cap stays. A life of zero skips the division and leaves the cap alone.
  if (out.period->faktor.Sign() > 0 && nd > 0) {
    const Money multiple = out.period->faktor * Money::FromInt(100) / Money::FromInt(nd);
    out.max_rate = std::min(out.max_rate, multiple.Round(2));
  }
  return out;
}

Money DepreciationLaw::SpecialPercent(Date acquired) const {
  const LawPeriod* p = Find(LawTopic::special, acquired);
  return p == nullptr ? Money() : p->prozent;
}

const LawPeriod* DepreciationLaw::Pool(Date acquired, Money net) const {
  const LawPeriod* p = Find(LawTopic::pool, acquired);
  if (p == nullptr || net < p->betrag_von || net > p->betrag_bis) return nullptr;
  return p;
}

}  // namespace vx::rules
