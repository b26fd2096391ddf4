/*
 * Moves an asset between the current record of a work area and a plain value, and hands its
 * figures to the depreciation rules. ReadAsset pulls the fields through a Reader that remembers
 * the first failure, so one check at the end decides whether the value is returned. WriteAsset
 * stores the dates and depreciation fields back, rounding the numbers, and stops at the first
 * error. Both work on whatever record the area stands on, so the caller positions it first.
 */
#include "assets/asset.h"

#include "base/text.h"
#include "base/yes_no.h"
#include "data/files.h"

namespace vx::assets {
namespace {

namespace an = data::anlagen;
using expr::Value;

// Reads the fields one after another, keeping the first failure.
class Reader {
 public:
  explicit Reader(data::WorkArea& a) : a_(a) {}
  std::string Text(std::string_view f) { return std::string(TrimRight(a_.Raw(f))); }
  // After a failure this yields zero and reading goes on; the zero means nothing until status()
  // has been checked.
  Money Number(std::string_view f) {
    Result<Value> v = a_.Get(f);
    if (!v.ok()) {
      Keep(v.status());
      return Money();
    }
    return v->number();
  }
  int Int(std::string_view f) { return static_cast<int>(Number(f).Truncated()); }
  Date DateOf(std::string_view f) {
    Result<Value> v = a_.Get(f);
    if (!v.ok()) {
      Keep(v.status());
      return Date();
    }
    return v->date();
  }
  const Status& status() const { return status_; }

 private:
  void Keep(const Status& s) {
    if (status_.ok()) status_ = s;
  }
  data::WorkArea& a_;
  Status status_;
};

// A number outside 0 to 4, say 7, becomes none, so a stray value in the table is not cast into the
// enum.
rules::AfaMethod MethodOf(int n) {
  return n >= 0 && n <= 4 ? static_cast<rules::AfaMethod>(n) : rules::AfaMethod::none;
}

}  // namespace

Result<Asset> ReadAsset(data::WorkArea& area) {
  Reader r(area);
  Asset a;
  a.buch_nr = r.Number(an::kBuchNr).Truncated();
  a.kontonr = r.Text(an::kKontonr);
  a.datum = r.DateOf(an::kDatum);
  a.an_datum = r.DateOf(an::kAnDatum);
  a.beleg = r.Text(an::kBeleg);
  a.text = r.Text(an::kText);
  a.betrag = r.Number(an::kBetrag);
  a.betrag_n = r.Number(an::kBetragN);
  a.betrag_s = r.Number(an::kBetragS);
  a.steuersatz = r.Text(an::kSteuersatz);
  a.gegen = r.Text(an::kGegen);
  a.afa_art = r.Int(an::kAfaArt);
  a.ur_afa = r.Int(an::kUrAfa);
  a.afa_satz = r.Number(an::kAfaSatz);
  a.nd = r.Int(an::kNd);
  a.gwg = r.Text(an::kGwg) == "*";
  a.sieben_g = ReadJaNein(r.Text(an::kSiebenG), false);
  for (int i = 0; i < 4; ++i) a.sonder_ab[i] = r.Number(an::SonderAb(i + 1));
  a.summe_afa = r.Number(an::kSummeAfa);
  a.restwert = r.Number(an::kRestwert);
  a.rest_afa = r.Number(an::kRestAfa);
  a.neu_betrag = r.Number(an::kNeuBetrag);
  // Any non-blank mark counts as posted, though WriteAsset itself writes an asterisk.
  a.gebucht = !IsBlank(r.Text(an::kGebucht));
  a.loeschen = r.Int(an::kLoeschen);
  a.passe_afa = r.Int(an::kPasseAfa);
  if (!r.status().ok()) return r.status();
  return a;
}

Status WriteAsset(data::WorkArea& area, const Asset& a, bool durable) {
  // Rounds to the same number of decimals the value is stored with, so an amount carrying more
  // digits is settled here.
  auto num = [&area](std::string_view f, Money m, int decimals) {
    return area.Put(f, Value::Number(m.Round(decimals), decimals));
  };
  VX_RETURN_IF_ERROR(area.Put(an::kDatum, Value::FromDate(a.datum)));
  VX_RETURN_IF_ERROR(area.Put(an::kAnDatum, Value::FromDate(a.an_datum)));
  VX_RETURN_IF_ERROR(num(an::kAfaArt, Money::FromInt(a.afa_art), 0));
  VX_RETURN_IF_ERROR(num(an::kUrAfa, Money::FromInt(a.ur_afa), 0));
  VX_RETURN_IF_ERROR(num(an::kAfaSatz, a.afa_satz, 2));
  VX_RETURN_IF_ERROR(num(an::kNd, Money::FromInt(a.nd), 0));
  VX_RETURN_IF_ERROR(area.Put(an::kGwg, Value::Char(a.gwg ? "*" : " ")));
  VX_RETURN_IF_ERROR(area.Put(an::kSiebenG, Value::Char(JaNein(a.sieben_g))));
  for (int i = 0; i < 4; ++i) VX_RETURN_IF_ERROR(num(an::SonderAb(i + 1), a.sonder_ab[i], 2));
  VX_RETURN_IF_ERROR(num(an::kSummeAfa, a.summe_afa, 2));
  VX_RETURN_IF_ERROR(num(an::kRestwert, a.restwert, 2));
  VX_RETURN_IF_ERROR(num(an::kRestAfa, a.rest_afa, 2));
  VX_RETURN_IF_ERROR(num(an::kNeuBetrag, a.neu_betrag, 2));
  VX_RETURN_IF_ERROR(area.Put(an::kGebucht, Value::Char(a.gebucht ? "*" : " ")));
  VX_RETURN_IF_ERROR(num(an::kPasseAfa, Money::FromInt(a.passe_afa), 0));
  // PostYear passes false for each asset and flushes the table once after its loop; a single
  // posting flushes here.
  return durable ? area.Flush() : area.Commit();
}

rules::AssetFigures FiguresOf(const Asset& a, int fiscal_year) {
  rules::AssetFigures f;
  f.method = MethodOf(a.afa_art);
  f.first_method = MethodOf(a.ur_afa);
  f.gwg = a.gwg;
  f.sieben_g = a.sieben_g;
  f.nd = a.nd;
  f.cost = a.betrag_n;
  f.residual = a.rest_afa;
  f.book_value = a.restwert;
  f.new_base = a.neu_betrag;
  f.rate = a.afa_satz;
  // Index 3 is SONDER_AB4, the amount entered for this year; index 1 is SONDER_AB2, the total used
  // so far, to which TakePosting adds the year's amount.
  f.special = a.sonder_ab[3];
  f.special_before = a.sonder_ab[1];
  f.datum = a.datum;
  f.acquired = a.an_datum;
  f.fiscal_year = fiscal_year;
  return f;
}

}  // namespace vx::assets
