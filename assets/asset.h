// One record of the asset register ANLAGEN.DBF (alias ANLAGE) as a value,
// read from and written back into the current record of its work area,
// and its figures for the depreciation rules.
#pragma once

#include <cstdint>
#include <string>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/work_area.h"
#include "rules/depreciation.h"

namespace vx::assets {

// The fields of an asset. Texts are cp437 as stored, trimmed on the right.
struct Asset {
  int64_t buch_nr = 0;  // the journal lines of the asset carry it in AV
  std::string kontonr;  // asset account
  Date datum;           // date in this year (purchase, or 1 January)
  Date an_datum;        // acquisition date
  std::string beleg, text;
  Money betrag, betrag_n, betrag_s;
  std::string steuersatz, gegen;
  int afa_art = 0, ur_afa = 0;
  Money afa_satz;
  int nd = 0;
  bool gwg = false;
  bool sieben_g = false;
  Money sonder_ab[4];  // SONDER_AB1..4
  Money summe_afa, restwert, rest_afa, neu_betrag;
  bool gebucht = false;
  int loeschen = 0, passe_afa = 0;

  // Book value at 1 January: RESTWERT, plus SUMME_AFA once this year's
  // depreciation is posted.
  Money OpeningValue() const { return gebucht ? restwert + summe_afa : restwert; }
};

// The current record of `area` (an open ANLAGEN table). corrupt/invalid
// from the table; REQUIRES: the area stands on a record.
Result<Asset> ReadAsset(data::WorkArea& area);

// Writes the depreciation fields of `a` (AFA_ART, UR_AFA, AFA_SATZ, ND, GWG,
// SIEBEN_G, SONDER_AB1..4, SUMME_AFA, RESTWERT, REST_AFA, NEU_BETRAG,
// GEBUCHT, PASSE_AFA, AN_DATUM, DATUM) into the current record and makes it
// durable (with `durable` false only writes it, for a batch synced later).
Status WriteAsset(data::WorkArea& area, const Asset& a, bool durable = true);

// The figures the depreciation of year `fiscal_year` is computed from; the
// special depreciation of the year is SONDER_AB4.
rules::AssetFigures FiguresOf(const Asset& a, int fiscal_year);

}  // namespace vx::assets
