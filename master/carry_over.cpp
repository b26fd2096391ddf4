/*
 * Builds a new year's tables out of the previous year's. CarryOver resolves both directories, has
 * CheckPrevious look for the files it will read, creates the new directory and then runs three
 * steps over one shared session. Each step walks an old table, asks a small rule function what
 * becomes of the record, and appends to a fresh table of the same structure. CarryBalances also
 * writes to the new journal, so MakeYearDir has to run before it. Table failures inside the steps
 * leave as thrown TableErrors, while name and path problems come back as a Status.
 */
#include "master/carry_over.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/paths.h"
#include "data/session.h"
#include "master/client_fields.h"
#include "master/year.h"

namespace vx::master {
namespace {

constexpr const char* kProc = "JL_RAHMKOP";

namespace op = data::offpost;
namespace an = data::anlagen;
namespace ko = data::konten;
namespace bu = data::buchen;

// The open-item fields taken over as they are. STAT and SUREC_NR keep the
// link of an item that came from VX-Auftrag, so its payment still reaches
// the invoices there.
constexpr std::string_view kOpenItemFields[] = {
    op::kAr,    op::kVerbot,    op::kKontonr, op::kDatum, op::kBeleg, op::kText, op::kSteuersatz,
    op::kASatz, op::kTeilsumme, op::kGegen,   op::kOffen, op::kAufnr, op::kStat, op::kSurecNr};

// Copied unchanged by CarryAssets. BUCH_NR, DATUM, LOESCHEN, GEBUCHT, SUMME_AFA and the SONDER_AB
// fields are absent because that function sets them one by one.
const std::string_view kAssetFields[] = {
    an::kGwg,    an::kUrAfa,   an::kAnDatum, an::kKontonr,   an::kBeleg,      an::kText,
    an::kBetrag, an::kBetragS, an::kBetragN, an::kNeuBetrag, an::kSteuersatz, an::kGegen,
    an::kAfaArt, an::kNd,      an::kAfaSatz, an::kRestAfa,   an::kRestwert,   an::kSiebenG};

// No balance field is listed, so an account that OpenAccount does not touch starts the year with
// blank balances.
constexpr std::string_view kAccountFields[] = {ko::kKonto, ko::kKontonr, ko::kArt, ko::kNegativ};

// The previous and the new year directory of a carry-over.
struct Years {
  std::string from, to;
  std::string In(const std::string& dir, std::string_view name) const {
    return data::JoinPath(dir, name);
  }
};

// A failed open is thrown, so callers get a reference they need not test. The alias comes from the
// area number, such as AREA3 for area 3.
data::WorkArea& Use(data::Session& s, const std::string& path) {
  // Chart names like DATEV-03 are no aliases: each area gets its own.
  const int free = s.FreeArea();
  s.Select(free);
  data::UseOptions use;
  use.alias = "AREA" + std::to_string(free);
  Result<data::WorkArea*> area = s.Use(path, use);
  if (!area.ok()) throw TableError(area.status(), data::BaseName(path), kProc);
  return **area;
}

// Opens the old table `name` and a new empty one of its structure.
std::pair<data::WorkArea*, data::WorkArea*> OldAndNew(data::Session& s, const Years& y,
                                                      std::string_view name) {
  Result<std::string> old_path = data::FindNoCase(s.fs(), y.In(y.from, name));
  if (!old_path.ok()) throw TableError(old_path.status(), name, kProc);
  data::WorkArea& old = Use(s, *old_path);
  std::string new_path = y.In(y.to, data::NewFileName(name));
  // This creates the new file, so it has to come before the new path is opened, and it needs the
  // old table open.
  Check(old.CopyStructure(new_path), name, kProc);
  data::WorkArea& fresh = Use(s, new_path);
  Check(old.GoTop(), name, kProc);
  return {&old, &fresh};
}

void Next(data::WorkArea& a) { Check(a.Skip(1), data::BaseName(a.table().path()), kProc); }

// Both names are read before the first close, because they come from the work areas that are about
// to be closed and a failure report still needs them.
void CloseBoth(data::Session& s, data::WorkArea* a, data::WorkArea* b) {
  std::string na = data::BaseName(a->table().path()), nb = data::BaseName(b->table().path());
  Check(s.Close(a->number()), na, kProc);
  Check(s.Close(b->number()), nb, kProc);
}

void CarryOpenItems(data::Session& s, const Years& y) {
  auto [old, fresh] = OldAndNew(s, y, op::kFile);
  for (; !old->Eof(); Next(*old)) {
    std::optional<Money> open = CarriedOpenAmount(Number(*old, op::kTeilsumme));
    if (!open) continue;
    Check(fresh->AppendBlank(), op::kFile, kProc);
    for (std::string_view f : kOpenItemFields) CopyField(*old, *fresh, f);
    // The open rest becomes the new full amount: an item of 1000 with TEILSUMME 400 starts the
    // year with BETRAG 400, and its copied TEILSUMME is 400 too.
    PutNumber(*fresh, op::kBetrag, *open);
    // Numbered by the record in the new file, since skipped items shift the positions: old records
    // 2 and 4 become 1 and 2.
    PutNumber(*fresh, op::kSatznummer, Money::FromInt(fresh->RecNo()));
  }
  CloseBoth(s, old, fresh);
}

void CarryAssets(data::Session& s, const Years& y, int new_year) {
  auto [old, fresh] = OldAndNew(s, y, an::kFile);
  for (; !old->Eof(); Next(*old)) {
    AssetCarry c = CarryAsset(Number(*old, an::kRestwert), Number(*old, an::kRestAfa),
                              Number(*old, an::kSummeAfa));
    if (!c.carried) continue;
    Check(fresh->AppendBlank(), an::kFile, kProc);
    PutNumber(*fresh, an::kBuchNr, Money::FromInt(fresh->RecNo()));
    PutDate(*fresh, an::kDatum, Date::Ymd(new_year, 1, 1));
    PutNumber(*fresh, an::kLoeschen, Money::FromInt(1));
    for (std::string_view f : kAssetFields) CopyField(*old, *fresh, f);
    // The first two special depreciations go over as they stand, while the third and fourth
    // restart at zero.
    PutNumber(*fresh, an::SonderAb(1), Number(*old, an::SonderAb(1)));
    PutNumber(*fresh, an::SonderAb(2), Number(*old, an::SonderAb(2)));
    PutNumber(*fresh, an::SonderAb(3), Money());
    PutNumber(*fresh, an::SonderAb(4), Money());
    // A blank mark leaves the asset to be found by DepreciationUnbooked when the new year is
    // itself checked.
    PutText(*fresh, an::kGebucht, c.fully_depreciated ? "*" : " ");
    PutNumber(*fresh, an::kSummeAfa, c.summe_afa);
  }
  CloseBoth(s, old, fresh);
}

// The opening balance of account `kontonr`: the account's fields and its
// booking in the new journal.
void OpenAccount(data::WorkArea& account, data::WorkArea& journal, Money eb, int n, Date jan1) {
  // With no month sums yet, the thirteen month starts all equal the opening balance.
  std::array<Money, 13> ab = RollMonthStarts(eb, {});
  for (int m = 1; m <= 13; ++m) PutNumber(account, ko::Ab(m), ab[m - 1]);
  PutNumber(account, ko::kEb, eb);
  // The same running number goes into BESTAND of the journal record below, which ties the account
  // to its opening booking.
  PutNumber(account, ko::kBestNr, Money::FromInt(n));
  PutText(account, ko::kAb, "*");
  PutText(account, ko::kGebucht, "*");
  Check(journal.AppendBlank(), bu::kFile, kProc);
  CopyField(account, journal, bu::kKontonr);
  PutDate(journal, bu::kDatum, jan1);
  PutText(journal, bu::kBeleg, "-- AB --");
  PutText(journal, bu::kText, "Anfangsbestands-Buchung");
  PutNumber(journal, bu::kBetrag, eb);
  PutNumber(journal, bu::kBetragN, eb);
  PutNumber(journal, bu::kBetragS, Money());
  PutText(journal, bu::kGegen, "------");
  PutNumber(journal, bu::kBestand, Money::FromInt(n));
}

void CarryBalances(data::Session& s, const Years& y, std::string_view chart, int new_year) {
  Result<std::string> makro = data::FindNoCase(s.fs(), y.In(y.from, data::makro::kFile));
  if (!makro.ok()) throw TableError(makro.status(), data::makro::kFile, kProc);
  Check(data::CopyFile(s.fs(), *makro, y.In(y.to, data::makro::kFile), true), data::makro::kFile,
        kProc);
  Result<std::string> journal_path = data::FindNoCase(s.fs(), y.In(y.to, bu::kFile));
  if (!journal_path.ok()) throw TableError(journal_path.status(), bu::kFile, kProc);
  data::WorkArea& journal = Use(s, *journal_path);
  auto [old, fresh] = OldAndNew(s, y, data::ChartFileName(chart));
  // Counts just the accounts that open with a balance, so the numbers have no gaps for the others;
  // the first one gets 1.
  int n = 0;
  for (; !old->Eof(); Next(*old)) {
    Check(fresh->AppendBlank(), data::ChartFileName(chart), kProc);
    for (std::string_view f : kAccountFields) CopyField(*old, *fresh, f);
    Money eb = Number(*old, ko::kEb);
    // The test reads the old record. An income account with EB 5000 fails it, keeps its place in
    // the new chart and has a blank EB there.
    if (HasOpeningBalance(Text(*old, ko::kArt), eb)) {
      OpenAccount(*fresh, journal, eb, ++n, Date::Ymd(new_year, 1, 1));
    }
  }
  CloseBoth(s, old, fresh);
  Check(s.Close(journal.number()), bu::kFile, kProc);
}

// The previous year's files the carry-over reads, checked before anything
// is created.
Status CheckPrevious(data::FileSystem& fs, const Years& y, std::string_view chart) {
  if (!fs.IsDirectory(y.from)) return Status::NotFound(y.from);
  // The old BUCHEN is not looked for, because no step reads it; the new journal starts from the
  // template.
  for (std::string_view name : {op::kFile, an::kFile, data::makro::kFile}) {
    VX_RETURN_IF_ERROR(data::FindNoCase(fs, y.In(y.from, name)).status());
  }
  return data::FindNoCase(fs, y.In(y.from, data::ChartFileName(chart))).status();
}

}  // namespace

std::optional<Money> CarriedOpenAmount(Money teilsumme) {
  // Zero alone stops an item; a negative rest such as -30.50 goes over with its sign.
  if (teilsumme.IsZero()) return std::nullopt;
  return teilsumme;
}

AssetCarry CarryAsset(Money restwert, Money rest_afa, Money summe_afa) {
  AssetCarry c;
  c.carried = !restwert.IsZero();
  // The limit itself still counts: RESTWERT 1.00 with REST_AFA 0.50 or 1.50 is fully depreciated,
  // with 0.49 or 1.51 it is not.
  c.fully_depreciated = (rest_afa - restwert).Abs() <= Money::FromCents(50);
  c.summe_afa = c.fully_depreciated ? Money() : summe_afa;
  return c;
}

bool HasOpeningBalance(std::string_view art, Money eb) {
  // The kind is trimmed first, so a blank-padded field value still matches the one-word constants.
  std::string_view kind = Trim(art);
  return (kind == ko::kMoney || kind == ko::kAsset) && !eb.IsZero();
}

std::array<Money, 13> RollMonthStarts(Money ab1, const std::array<Money, 12>& saldo) {
  std::array<Money, 13> ab{};
  ab[0] = ab1;
  // With ab1 100, a first month sum of 10 and a last of -3, ab[0] is 100, ab[1] to ab[11] are 110
  // and ab[12] is 107.
  for (int m = 0; m < 12; ++m) ab[m + 1] = ab[m] + saldo[m];
  return ab;
}

Result<bool> DepreciationUnbooked(data::Dirs& dirs, std::string_view client, int year) {
  Result<std::string> dir = YearDirPath(dirs, client, std::to_string(year));
  if (!dir.ok()) return dir.status();
  Result<std::string> path = data::FindNoCase(dirs.fs(), data::JoinPath(*dir, an::kFile));
  if (!path.ok()) return path.status();
  data::Session s(dirs.fs());
  data::WorkArea& assets = Use(s, *path);
  Check(assets.GoTop(), an::kFile, kProc);
  for (; !assets.Eof(); Next(assets)) {
    // One blank mark settles the answer, whatever the asset's RESTWERT; an empty register gives
    // false.
    if (IsBlank(Text(assets, an::kGebucht))) return true;
  }
  return false;
}

Status CarryOver(data::Dirs& dirs, std::string_view client, int new_year, std::string_view chart,
                 const std::function<void(CarryStep)>& progress) {
  VX_RETURN_IF_ERROR(data::CheckChartName(chart));
  Result<std::string> from = YearDirPath(dirs, client, std::to_string(new_year - 1));
  if (!from.ok()) return from.status();
  Result<std::string> to = YearDirPath(dirs, client, std::to_string(new_year));
  if (!to.ok()) return to.status();
  Years y{*from, *to};
  // Has to stay ahead of MakeYearDir: a missing source file then ends the call before the new
  // directory exists.
  VX_RETURN_IF_ERROR(CheckPrevious(dirs.fs(), y, chart));
  VX_RETURN_IF_ERROR(MakeYearDir(dirs, client, std::to_string(new_year),
                                 {std::string(bu::kFile), std::string(data::mand_st::kFile),
                                  std::string(data::nummer::kFile)}));
  auto step = [&](CarryStep st) {
    // The callback is optional, and calling an empty std::function would throw.
    if (progress) progress(st);
  };
  data::Session s(dirs.fs());
  // Applies to the session shared by the three steps, so their walks pass over records marked as
  // deleted.
  s.set_hide_deleted(true);
  step(CarryStep::open_items);
  CarryOpenItems(s, y);
  step(CarryStep::assets);
  CarryAssets(s, y, new_year);
  step(CarryStep::balances);
  CarryBalances(s, y, chart, new_year);
  return Status::Ok();
}

}  // namespace vx::master
