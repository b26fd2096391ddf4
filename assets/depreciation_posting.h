// What the asset management writes: the posting of a year's depreciation
// (chart balances through the posting plan, two journal lines, the asset
// record), its exact reversal, the sale of an asset, and the deletion of an
// asset with everything posted for it. No screen: the dialogs of
// assets/ui ask and report, these functions change the files.
//
// Every chart change goes through booking::PostingStore with a
// rules::PostingPlan, and every reversal applies the plan of the journal
// line it removes negated, so a deletion gives back exactly what the
// posting took.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset.h"
#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "booking/posting_store.h"
#include "booking/undo_log.h"
#include "data/work_area.h"
#include "rules/depreciation.h"
#include "rules/posting.h"

namespace vx::assets {

// The open files of a year the asset management writes to. REQUIRES: the
// chart is RAHMEN of the year, journal BUCHEN.DBF with its indexes, asset
// ANLAGEN.DBF; all outlive the value.
struct YearFiles {
  booking::PostingStore& store;
  data::WorkArea& chart;
  data::WorkArea& journal;
  data::WorkArea& asset;
  // When set, every change below is guarded by the undo log of the year
  // (a program killed half-way leaves tables that are put back as before).
  booking::UndoLog* undo = nullptr;
};

// Texts of the journal lines of a depreciation.
inline constexpr std::string_view kDepreciationText = "Abschreibung";
inline constexpr std::string_view kBookValueText = "Restwertbuchung";

// MONAT_FELD and ABS_FELD of one depreciation as a plan: the depreciation
// account receives `amount`, the asset account gives it, in `month`.
rules::PostingPlan DepreciationPlan(std::string_view depreciation_account,
                                    std::string_view asset_account, int month, Money amount);

// Why the year's depreciation of `a` cannot be posted on the working date
// (the two lines of the warning, cp437), in the order the posting checks:
// the working date outside the fiscal year or before the asset's date,
// already posted, no depreciation data. nullopt when it can.
std::optional<std::pair<std::string, std::string>> PostingRefusal(const Asset& a, Date working,
                                                                  int fiscal_year);

// ABSCHREIBU's file steps for the computed year `y`, dated `working`:
// the special depreciation stored as used, GEBUCHT, SUMME_AFA, RESTWERT and
// the rate on the asset; the plan posted on the chart; the two journal
// lines (depreciation account "Abschreibung-" + text, asset account
// "Restwertbuchung"), each with AV = the asset number and GEGEN "Anlage".
// `a` is the asset as the current record of files.asset holds it; it is
// updated. Errors of the tables; not_found when an account is missing from
// the chart (nothing is written then).
Status PostDepreciation(YearFiles& files, Asset& a, const rules::YearDepreciation& y,
                        std::string_view depreciation_account, Date working);

// The year's depreciation of every asset of the register that can be
// posted on `working` (see PostingRefusal; assets without a useful life are
// passed over), as PostDepreciation posts each, written with one sync of
// each table and one chart posting per account: the posting of a whole
// register. Returns the number of assets posted. Errors as
// PostDepreciation; with an undo log nothing is left half-done.
Result<int> PostYear(YearFiles& files, const rules::DepreciationLaw& law, int fiscal_year,
                     std::string_view depreciation_account, Date working);

// A journal line of an asset: its record, date, account, text and net amount.
struct AssetLine {
  uint32_t recno = 0;
  Date datum;
  std::string kontonr;
  std::string text;
  Money betrag_n;
};
// The visible journal lines with AV = `buch_nr`, in record order.
Result<std::vector<AssetLine>> LinesOfAsset(data::WorkArea& journal, int64_t buch_nr);

// AFA_VERKAU without sale: deletes this year's posted depreciation of `a`
// (the current record of files.asset): its journal lines removed and their
// postings reversed (LOESCH_ABS and ABS_RLOESC: each line's plan negated), and
// the asset back to the state before the posting (RESTWERT + SUMME_AFA,
// SUMME_AFA 0, GEBUCHT blank, the special depreciation of the year taken off
// SONDER_AB2). Returns false, changing nothing, when no depreciation lines
// are found or nothing is posted.
Result<bool> DeleteDepreciation(YearFiles& files, Asset& a);

// AFA_VERKAU's sale of `a` after its depreciation of the year was deleted
// (the four NEUBERECHN postings as one plan): the book value taken off the asset account and booked
// as an expense on `anlage_kto`, both through the clearing account `v_konto` (which keeps its
// balance), dated `datum`, with the two texts; the asset's journal lines lose their AV; the asset
// record is deleted.
struct SaleTexts {
  std::string correction = "Restwertberichtigung";
  std::string expense = "Anlagenverkauf";
};
Status SellAsset(YearFiles& files, const Asset& a, std::string_view anlage_kto,
                 std::string_view v_konto, Date datum, const SaleTexts& texts);

// JL_LOESCHE of an asset: with a posted depreciation all its journal lines
// go, the depreciation reversed, then the purchase; a purchase of this year
// without depreciation: the purchase reversed and its lines deleted; a
// taken-over asset (LOESCHEN 1): the record only. The asset record is
// deleted in each case.
Status DeleteAsset(YearFiles& files, const Asset& a);

}  // namespace vx::assets
