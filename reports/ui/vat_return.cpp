/*
 * Produces the VAT figures of a period from two different sources. AktUst adds up the balances of
 * the first two chart records and shows only totals in the window of Anzeige. PaktUst reads the
 * statistics by tax code and the Kennzahl rules; DruckUst cuts the statistics down to the period,
 * accumulates them and prints two pages, FormPage with sales and tax by rate and KennzahlPage with
 * the amounts by form field. Both pages work from the same period figures, and DruckUst changes
 * the page between them itself.
 */
#include "reports/ui/vat_return.h"

#include "base/cp437.h"
#include "base/text.h"
#include "reports/sources.h"
#include "reports/ui/report_support.h"
#include "screen/message.h"
#include "screen/native.h"

namespace vx::reports::ui {
namespace {

using rules::Amount13;

// `prefix` continued with ".  ." in steps of three up to 104 characters.
std::string Leader(std::string_view prefix) {
  std::string s(prefix);
  while (s.size() < 104) s += ".  ";
  // The loop may overshoot by up to two characters, and a longer prefix is cut as well: 13
  // characters grow to 106 and end at 104.
  s.resize(104);
  return s;
}

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Places text relative to the column that LY gave when the writer was made. Sales go to offset 87
// and tax to 107, so an amount of 13 characters ends at 99 or 119, where the double rules end too.
class FormWriter {
 public:
  explicit FormWriter(print::Report& r) : r_(r), c_(r.LY()) {}
  void At(int row, std::string_view text, int offset = 0) { r_.Say(row, c_ + offset, text); }
  void Twice(int row, std::string_view text) {
    At(row, text);
    At(row, text);
  }
  void Sales(int row, Money m) { At(row, Amount13(m), 87); }
  void Tax(int row, Money m) { At(row, Amount13(m), 107); }

 private:
  print::Report& r_;
  int c_;
};

// Rows are fixed down to 18; from 19 on they shift with the number of tax rates, so everything
// after the loop is placed relative to `row`. Returns the last row written.
int FormPage(print::Report& r, const std::vector<rules::TaxCodePeriod>& codes,
             const rules::VatAccumulators& z) {
  FormWriter w(r);
  w.At(6, "Berechnung der Umsatzsteuer-Vorauszahlung:" + Blanks(51) + Dos("Umsätze") + Blanks(14) +
              "Steuer");
  w.At(7, std::string(120, '-'));
  w.Twice(9, Dos("I. Umsätze"));
  w.Twice(10, "----------");
  w.At(11, Dos("Steuerfreie Umsätze (einschl. Eigenverbrauch)"));
  w.At(12, "m i t");
  w.At(12, "m i t    Vorsteuerabzug");
  w.At(13, Dos("         (z.B. Umsätze nach Par.4 Nr.1-6 UStG)  .  .  .  .  .  .  .  .  ."));
  w.Sales(13, z.z20_verkau);
  w.At(14, "o h n e");
  w.At(14, "o h n e  Vorsteuerabzug");
  w.At(15, Dos("         Umsätze nach Par.4 Nr. ________________ UStG .  .  .  .  .  .  ."));
  w.Sales(15, z.z21_verkau);
  w.At(17, Dos("Steuerpflichtige Umsätze (einschl. Eigenverbrauch)"));
  w.At(18, "ohne Umsatzsteuer zum Steuersatz von");
  int row = 19;
  for (const rules::TaxCodePeriod& t : codes) {
    if (t.satz.IsZero()) continue;
    w.At(row, t.satz.Format(5, 2) +
                  " %   .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .  .");
    w.Sales(row, t.net_sales());
    w.Tax(row, t.ust);
    ++row;
  }
  // Leaves a blank line: two rates fill rows 19 and 20, and the sum stands in row 22.
  ++row;
  w.At(row, Dos("Summe der steuerfreien und steuerpflichtigen Umsätze   .  .  .  .  .  .  ."));
  w.Sales(row, z.zgesamt_ve);
  w.At(++row, Blanks(86) + std::string(14, '='));
  row += 2;
  w.At(row, Leader("Umsatzsteuer "));
  w.Tax(row, z.ust_gesamt);
  w.At(++row, Blanks(109) + std::string(11, '='));
  row += 2;
  w.Twice(row, Dos("II. Vorsteuer- und Kürzungsbeträge"));
  w.Twice(++row, std::string(34, '-'));
  w.At(++row, Dos("Vorsteuerbeträge  (Umsatzsteuer und Einfuhrumsatzsteuer), die nicht vom Abzug "
                  "ausgeschlossen sind      "));
  w.At(++row, Dos("(Par.15 UStG), ausgenommen Vorsteuerbeträge, die nach Par.24 UStG pauschaliert "
                  "sind .  .  .  .  .  .  ."));
  w.Tax(row, z.vst_gesamt);
  w.At(++row, Blanks(109) + std::string(11, '='));
  row += 2;
  w.Twice(row, "III. Berechnung der Umsatzsteuer-Zahllast");
  w.Twice(++row, std::string(41, '-'));
  w.At(++row, Leader("Summe der vereinnahmten Umsatzsteuer "));
  w.Tax(row, z.ust_gesamt);
  w.At(++row, Leader("./. Summe der geleisteten Vorsteuer  "));
  w.Tax(row, z.vst_gesamt);
  w.At(++row, std::string(120, '-'));
  w.Twice(++row, Leader(Dos("Umsatzsteuer-Zahllast (negativer Betrag = Vorsteuer-Überschuss) ")));
  // Output tax goes first, input tax second; exchanging them would turn the sign that the label
  // explains.
  w.Tax(row, rules::Payable(z.ust_gesamt, z.vst_gesamt));
  w.At(++row, std::string(120, '='));
  return row;
}

// The second page: the figures to enter under the Kennzahlen of the form.
void KennzahlPage(print::Report& r, const std::vector<rules::TaxCodePeriod>& codes,
                  const std::optional<std::vector<rules::KennzahlRule>>& kennzahl_rules) {
  FormWriter w(r);
  w.Twice(6, "IV. Kennzahlen der Umsatzsteuer-Voranmeldung");
  w.Twice(7, std::string(44, '-'));
  // An absent table still gets its page, with the heading and a notice; a table without rows
  // counts as present and goes on below.
  if (!kennzahl_rules) {
    w.At(9, Dos("Die Tabelle KENNZAHL.DBF fehlt im Programmverzeichnis: keine Kennzahlen."));
    return;
  }
  rules::Kennzahlen k = rules::KennzahlenOf(codes, *kennzahl_rules);
  w.At(9, "Kz  Bezeichnung" + Blanks(61) + "Bemessungsgrundlage" + Blanks(2) + "Kz" + Blanks(14) +
              "Steuer");
  w.At(10, std::string(120, '-'));
  int row = 11;
  auto line = [&](std::string_view kz, std::optional<Money> base, std::string_view kz_tax,
                  std::optional<Money> tax) {
    w.At(row, PadRight(std::string(kz), 4) + Leader(rules::KennzahlLabel(kz) + " ").substr(0, 76));
    if (base) w.At(row, base->Format(13, 0), 87);
    if (!kz_tax.empty()) w.At(row, std::string(kz_tax), 101);
    if (tax) w.Tax(row, *tax);
    ++row;
  };
  for (const rules::KennzahlLine& l : k.sales) {
    // Without a tax field the computed tax is left off, since the form works it out from the base.
    // The empty optional prints nothing, whereas a zero amount would be printed.
    std::optional<Money> tax;
    if (!l.kz_tax.empty()) tax = l.tax;
    line(l.kz, l.base, l.kz_tax, tax);
  }
  // Kz 66 and 83 carry tax only, so the base stays empty and the number is repeated in front of
  // the amount.
  line("66", std::nullopt, "66", k.kz66);
  w.At(row++, std::string(120, '-'));
  line("83", std::nullopt, "83", k.kz83);
  w.At(row++, std::string(120, '='));
  ++row;
  w.At(row++, Dos("Bemessungsgrundlagen in vollen Euro (Cent abgeschnitten), Steuerbeträge mit "
                  "Cent; zu Kz 81, 86 und 87 errechnet"));
  w.At(row, Dos("das Formular die Steuer selbst. Ein Überschuss (Kz 83) wird mit Minuszeichen "
                "eingetragen."));
}

std::string ForText(rules::Period p, std::string_view text) {
  // A month is named without an article, a quarter or a year with "das".
  return (p.is_month() ? Dos("Umsatzsteuer-Voranmeldung für ")
                       : Dos("Umsatzsteuer-Voranmeldung für das ")) +
         std::string(text);
}

}  // namespace

void Anzeige(ReportContext& c, std::string_view period_text, Money ust, Money vst) {
  screen::Screen& s = c.s;
  // Positive is tax to pay, negative a surplus of input tax. The text of ScreenVatResult has to
  // tell which, as the amount is shown without its sign: 1,900.00 less 2,300.00 shows 400.00.
  Money diff = ust - vst;
  s.SetColor(s.colors.f_menudunk);
  s.Frame({9, 7, 16, 73}, screen::BoxStyle::double_line);
  screen::Schatten(s, 9, 7, 16, 73);
  s.Say(10, 8, PadRight(Dos(" Umsatzsteuer-Voranmeldung für "), 65));
  s.Say(10, 39, period_text);
  // Cp437 junctions of a double side with a single rule; 1 + 65 + 1 characters span the window
  // from column 7 to 73 and overwrite its sides, so the frame must be drawn first.
  const std::string sep = std::string(1, '\xC7') + Repeat(Dos("─"), 65) + std::string(1, '\xB6');
  s.Say(11, 7, sep);
  s.Say(14, 7, sep);
  s.Say(12, 8, " Summe der erhaltenen Umsatzsteuer ............. ");
  s.Say(12, 55, Amount13(ust));
  s.Say(13, 8, " Summe der gezahlten Vorsteuer ................. ");
  s.Say(13, 55, Amount13(vst));
  s.Say(15, 8, rules::ScreenVatResult(diff));
  s.Say(15, 55, Amount13(diff.Abs()));
  const std::string currency = Currency(c.g) + " ";
  for (int row : {12, 13, 15}) s.Say(row, 68, currency);
  s.SetColor(s.colors.f_hinterdu);
  s.Say(20, 9, Dos("Hinweis: Hier nur ein Überblick über die Steuerbeträge. Eine"));
  s.Say(21, 9, Dos("         Aufschlüsselung nach Steuersätzen nur beim Ausdruck."));
}

void AktUst(ReportContext& c, rules::Period p) {
  const std::string text = rules::PeriodText(p, c.g.kal_jahr);
  c.s.SetColor(c.s.colors.f_hinterdu);
  screen::Nachricht(c.s, 1, "<ESC> = Abbruch");
  screen::Nachricht(c.s, 24, ForText(p, text));
  Mandohne(c);
  Money vst, ust;
  for (const rules::ChartAccount& a : Chart(c, "AKT_UST")) {
    // The tax accounts are told by record number, not by account number: record 1 holds input tax,
    // record 2 output tax. Without such a record the total stays zero.
    if (a.recno == 1) vst = rules::PeriodSum(a.balances.saldo, p);
    if (a.recno == 2) ust = rules::PeriodSum(a.balances.saldo, p);
  }
  Anzeige(c, text, ust, vst);
  screen::Warte(c.s);
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

bool DruckUst(print::PrintContext& ctx, const std::vector<rules::TaxCodeStatistics>& stats,
              rules::Period p, std::string_view period_text,
              const std::optional<std::vector<rules::KennzahlRule>>& kennzahl_rules) {
  std::vector<rules::TaxCodePeriod> codes;
  for (const rules::TaxCodeStatistics& t : stats) codes.push_back(rules::PeriodOf(t, p));
  const rules::VatAccumulators z = rules::Accumulate(codes);
  const std::string title = "Umsatzsteuer-Voranmeldung ";
  const std::string period = "--> Zeitraum: " + std::string(period_text);
  print::Report r(ctx, {.title = title,
                        .period = period,
                        .wait_text = "Druck USt-Voranmeldung " + std::string(period_text) +
                                     Dos(" läuft ..."),
                        .own_pages = true});
  if (!r.Open()) return false;
  r.SchmalEin();
  FormPage(r, codes, z);
  // Narrow print is switched off before the end of page 1 and on again after the letterhead of
  // page 2, so neither the closing line nor the letterhead is set narrow.
  r.SchmalAus();
  r.LetzteZeil();
  r.Eject();
  r.Schleife();
  r.Briefkopf(title, period, "2");
  r.SchmalEin();
  KennzahlPage(r, codes, kennzahl_rules);
  r.SchmalAus();
  return r.Close();
}

void PaktUst(ReportContext& c, rules::Period p) {
  const std::string text = rules::PeriodText(p, c.g.kal_jahr);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24,
                    p.is_month() ? "Umsatzsteuer-Voranmeldung (Monat) -> Drucker"
                                 : "Umsatzsteuer-Voranmeldung (Quartal/Jahr) -> Drucker");
  Result<std::vector<rules::TaxCodeStatistics>> stats =
      ReadTaxStatistics(c.session, c.dirs, c.g.s_netz);
  if (!stats.ok()) Fatal(stats.status(), "PAKT_UST");
  std::optional<std::vector<rules::KennzahlRule>> kz;
  Result<std::vector<rules::KennzahlRule>> read = ReadKennzahlRules(c.session, c.dirs, c.g.s_netz);
  // Only a missing table is tolerated: `kz` then stays empty and the page prints its notice. Any
  // other read error is fatal, so that it is not taken for a missing table.
  if (read.ok()) {
    kz = std::move(read).value();
  } else if (read.status().code() != Code::not_found) {
    Fatal(read.status(), "PAKT_UST");
  }
  DruckUst(c.print, *stats, p, text, kz);
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

}  // namespace vx::reports::ui
