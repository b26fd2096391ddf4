/*
 * Turns the asset register into the figures of the Anlage AVEÜR and the amounts it passes on to
 * the income-surplus statement. ParseAveurTable reads the form, groups, pools and feeds from one
 * text. ComputeAveur gathers assets and disposals into movements, spreads these over the form's
 * fields, lets ComputeForm work out the rest and compares the closing values with the register.
 * Amounts that find no place are reported in `problems` while the computation goes on. FeedOf
 * packs the amounts passed on together with two account numbers.
 */
#include "rules/aveuer.h"

#include <optional>

#include "base/cp437.h"
#include "base/text.h"
#include "rules/table_text.h"

namespace vx::rules {
namespace {

// Two digits, a dot and three digits, as in "12.345". The size is tested first, so the later
// positions exist.
bool IsKz(std::string_view s) {
  return s.size() == 6 && s[2] == '.' &&
         s.substr(0, 2).find_first_not_of("0123456789") == std::string_view::npos &&
         s.substr(3).find_first_not_of("0123456789") == std::string_view::npos;
}

Status Bad(int text_line, std::string_view what) {
  return Status::Invalid(Dos("AVEÜR-Tabelle, Zeile ") + std::to_string(text_line) + ": " +
                         Dos(what));
}

std::string Amount(Money m) { return m.Round(2).ToString(2, ','); }

}  // namespace

const AveurGroup* AveurTable::Group(std::string_view kz) const {
  for (const AveurGroup& g : groups) {
    if (g.kz == kz) return &g;
  }
  return nullptr;
}

std::string QuantityKz(std::string_view group_kz, Quantity q) {
  // The fields of a group are numbered on from its own: group 10.200 and a quantity of value 3
  // give 10.203. The text must have passed IsKz, as stoi throws on a part without digits.
  const int base = std::stoi(std::string(group_kz.substr(3)));
  return std::string(group_kz.substr(0, 3)) + std::to_string(base + static_cast<int>(q));
}

Result<AveurTable> ParseAveurTable(std::string_view text) {
  // The further rows are blanked out for the form's parser, so that its
  // messages still name the lines of the text.
  std::string form_text(text);
  AveurTable t;
  struct Pending {
    int number;
    std::vector<std::string> cells;
  };
  // Held back until the form is parsed, because their Kennzahlen and line numbers are checked
  // against it.
  std::vector<Pending> further;
  for (const TextRow& row : TableRows(text)) {
    if (row.cells.empty()) continue;
    const std::string_view word = row.cells[0];
    if (word != "gruppe" && word != "sammel" && word != "euer" && word != "gwg") continue;
    further.push_back({row.number, {row.cells.begin(), row.cells.end()}});
    // Relies on row.line being a view into `text`: the distance of the pointers is then also the
    // position in the copy, whose length and line breaks must not change.
    const size_t at = static_cast<size_t>(row.line.data() - text.data());
    for (size_t i = at; i < at + row.line.size(); ++i) form_text[i] = ' ';
  }
  Result<FormTable> form = ParseFormTable(form_text);
  if (!form.ok()) return form.status();
  t.form = std::move(*form);
  auto line_kz = [&t](std::string_view kz) { return kz == "-" || t.form.FindKz(kz) != nullptr; };
  for (const Pending& p : further) {
    const std::vector<std::string>& f = p.cells;
    const std::string& word = f[0];
    if (word == "gruppe") {
      if (f.size() != 3 || !IsKz(f[1])) return Bad(p.number, "erwartet gruppe | Kennzahl | Text");
      if (t.form.FindKz(f[1]) == nullptr) {
        return Bad(p.number, "die Kennzahl " + f[1] + " ist keine Zeile des Vordrucks");
      }
      t.groups.push_back({f[1], cp437::FromUtf8(f[2])});
    } else if (word == "sammel") {
      // One digit for the years, then four fields; "-" marks a field the form does not have and is
      // stored as an empty text.
      bool ok = f.size() == 6 && f[1].size() == 1 && f[1][0] >= '0' && f[1][0] <= '9';
      for (size_t i = 2; ok && i < f.size(); ++i) ok = f[i] == "-" || IsKz(f[i]);
      if (!ok) return Bad(p.number, "erwartet sammel | Jahre | AK | Beginn | Auflösung | Ende");
      for (size_t i = 2; i < f.size(); ++i) {
        if (!line_kz(f[i])) return Bad(p.number, "die Kennzahl " + f[i] + " ist keine Zeile des Vordrucks");
      }
      auto kz = [](const std::string& s) { return s == "-" ? std::string() : s; };
      t.pools.push_back({f[1][0] - '0', kz(f[2]), kz(f[3]), kz(f[4]), kz(f[5])});
    } else if (word == "euer") {
      // "Z63+Z12" over the lines of the table; a feed has at least one term.
      std::optional<std::vector<FormTerm>> terms =
          f.size() == 3 && IsKz(f[1]) ? ParseFormula(f[2]) : std::nullopt;
      if (!terms || terms->empty()) return Bad(p.number, "erwartet euer | Kennzahl | Formel");
      for (const FormTerm& term : *terms) {
        if (t.form.ValueRow(term.line) == nullptr) {
          return Bad(p.number, "die Formel nennt die fehlende Zeile " + std::to_string(term.line));
        }
      }
      t.feeds.push_back({f[1], std::move(*terms)});
    } else {
      if (f.size() != 2 || !IsKz(f[1])) return Bad(p.number, "erwartet gwg | Kennzahl");
      t.low_value_kz = f[1];
    }
  }
  return t;
}

AveurFigures ComputeAveur(const AveurTable& table, const std::vector<AccountRange>& groups_of,
                          const std::vector<AveurAsset>& assets,
                          const std::vector<AveurDisposal>& disposals, int year) {
  AveurFigures out;
  std::map<int, AveurMovement> pools;  // by year of formation
  std::map<std::string, std::vector<std::string>> ungrouped;  // account -> texts
  std::map<std::string, Money> low_value;
  // Null both when the account has no default line and when its Kennzahl is not a group of the
  // table.
  auto group_of = [&](const std::string& kontonr) -> const AveurGroup* {
    const std::string kz = DefaultLine(groups_of, kontonr);
    return kz.empty() ? nullptr : table.Group(kz);
  };
  for (const AveurAsset& a : assets) {
    // The order of the tests decides: a low-value asset skips pools and groups, even if it is
    // marked as a pool asset, and its depreciation goes straight to the income-surplus amounts.
    if (a.low_value) {
      if (!table.low_value_kz.empty()) out.euer[table.low_value_kz] += a.depreciation + a.special;
      continue;
    }
    if (a.pool) {
      // Keyed by the year of formation, not by account, so a pool asset needs no group. Special
      // and regular depreciation are merged here, while groups keep them apart.
      AveurMovement& m = pools[a.acquired_year];
      m.cost += a.cost;
      (a.addition ? m.additions : m.start) += a.opening;
      m.depreciation += a.depreciation + a.special;
      m.end += a.end;
      continue;
    }
    const AveurGroup* g = group_of(a.kontonr);
    if (g == nullptr) {
      ungrouped[a.kontonr].push_back(a.text);
      continue;
    }
    AveurMovement& m = out.groups[g->kz];
    m.cost += a.cost;
    (a.addition ? m.additions : m.start) += a.opening;
    m.special += a.special;
    m.depreciation += a.depreciation;
    m.end += a.end;
  }
  for (const AveurDisposal& d : disposals) {
    const AveurGroup* g = group_of(d.kontonr);
    if (g == nullptr) {
      ungrouped[d.kontonr].push_back(Dos("Abgang ") + Amount(d.book_value));
      continue;
    }
    // The asset is gone from the register, so its book value is entered both coming in and going
    // out: 500.00 carried over adds 500.00 to `start` and to `disposals` and leaves `end`
    // unchanged.
    AveurMovement& m = out.groups[g->kz];
    (d.addition ? m.additions : m.start) += d.book_value;
    m.disposals += d.book_value;
  }
  for (const auto& [kontonr, what] : ungrouped) {
    out.problems.push_back("Anlagekonto " + kontonr +
                           Dos(" gehört zu keiner Gruppe der Anlage AVEÜR (") + what.front() +
                           (what.size() > 1 ? " u.a." : "") + Dos("): nicht berücksichtigt"));
  }

  // The register's amounts by Kennzahl; a figure without a field is a problem.
  auto put = [&](const std::string& kz, Money m, const std::string& what) {
    // Zero needs no field, so it is dropped before the lookup and never reported.
    if (m.IsZero()) return;
    if (kz.empty() || table.form.FindKz(kz) == nullptr) {
      out.problems.push_back(what + " " + Amount(m) + Dos(": der Vordruck hat dafür keine Zeile"));
      return;
    }
    out.by_kz[kz] += m;
  };
  const char* const names[] = {"AK/HK", "Buchwert Beginn", "Zugänge", "Sonderabschreibung",
                               "AfA", "Abgänge", "Buchwert Ende"};
  for (const auto& [kz, m] : out.groups) {
    const std::string name = table.Group(kz)->name;
    // Must stand in the order of Quantity, since q is both the index and the number added to the
    // Kennzahl. The closing value is left out: the form derives it and check_end compares it.
    const Money values[] = {m.cost, m.start, m.additions, m.special, m.depreciation, m.disposals};
    for (int q = 0; q < 6; ++q) {
      put(QuantityKz(kz, static_cast<Quantity>(q)), values[q], name + ": " + Dos(names[q]));
    }
  }
  for (const auto& [formed, m] : pools) {
    const AveurPool* pool = nullptr;
    for (const AveurPool& p : table.pools) {
      // For the year 2024 a row with years_back 2 takes the pool formed in 2022.
      if (year - p.years_back == formed) pool = &p;
    }
    const std::string name = "Sammelposten " + std::to_string(formed);
    if (pool == nullptr) {
      // An empty Kennzahl makes `put` report the amount, unless it is zero.
      put("", m.depreciation, name + Dos(": Auflösung"));
      put("", m.end, name + Dos(": Buchwert Ende"));
      continue;
    }
    put(pool->cost, m.cost, name + (pool->years_back == 0 ? ": Bildung" : ": AK"));
    if (pool->years_back > 0) put(pool->start, m.start + m.additions, name + ": Buchwert Beginn");
    put(pool->release, m.depreciation, name + Dos(": Auflösung"));
  }
  // Must follow the last `put`, since the check and the feeds below read these computed values.
  out.values = ComputeForm(table.form, out.by_kz);

  // The end on the form against the register's: the row equation of the
  // table checked on the year's books.
  auto check_end = [&](const std::string& kz, Money register_end, const std::string& name) {
    if (kz.empty()) {
      if (!register_end.IsZero()) {
        out.problems.push_back(name + Dos(": Buchwert Ende ") + Amount(register_end) +
                               Dos(": der Vordruck hat dafür keine Zeile"));
      }
      return;
    }
    const auto v = out.values.kz.find(kz);
    const Money on_form = v == out.values.kz.end() ? Money() : v->second;
    if (on_form != register_end) {
      out.problems.push_back(name + Dos(": Buchwert Ende laut Vordruck ") + Amount(on_form) +
                             Dos(", laut Anlagenverzeichnis ") + Amount(register_end));
    }
  };
  for (const auto& [kz, m] : out.groups) {
    const AveurGroup* g = table.Group(kz);
    const std::string end_kz = QuantityKz(kz, Quantity::end);
    check_end(table.form.FindKz(end_kz) ? end_kz : "", m.end, g->name);
  }
  // Pools without a row in the table find no match here; `put` has dealt with them above.
  for (const auto& [formed, m] : pools) {
    for (const AveurPool& p : table.pools) {
      if (year - p.years_back == formed) {
        check_end(p.end, m.end, "Sammelposten " + std::to_string(formed));
      }
    }
  }

  for (const AveurFeed& feed : table.feeds) {
    Money sum;
    for (const FormTerm& term : feed.formula) {
      const auto v = out.values.line.find(term.line);
      const Money m = v == out.values.line.end() ? Money() : v->second;
      sum += term.negative ? -m : m;
    }
    out.euer[feed.euer_kz] += sum;
  }
  return out;
}

RegisterFeed FeedOf(const AveurFigures& f, std::string_view depreciation_account,
                    std::string_view residual_account) {
  RegisterFeed feed;
  feed.by_kz = f.euer;
  feed.depreciation_account = std::string(Trim(depreciation_account));
  feed.residual_account = std::string(Trim(residual_account));
  return feed;
}

}  // namespace vx::rules
