/*
 * Prints two lists, the chart of accounts and the open items, each as one line per record followed
 * by a summary between two rules. The dialog procedures choose the destination first, load all
 * records into a vector and hand it to a print function, which sees no table. The print functions
 * fill their totals while they write the lines, so the summary can only follow the loop. They
 * return false when the report cannot be opened; the dialogs ignore that result and restore the
 * screen either way.
 */
#include "reports/ui/lists.h"

#include "base/cp437.h"
#include "base/text.h"
#include "booking/journal.h"
#include "data/files.h"
#include "reports/ui/report_support.h"
#include "screen/message.h"

namespace vx::reports::ui {
namespace {

using rules::Amount13;
namespace op = data::offpost;

// `n` must not be negative: the cast would turn it into a huge length.
std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

std::string Count4(int n) {
  std::string s = std::to_string(n);
  return PadLeft(s, 4) + " ;";
}

// Every result is 13 characters wide, the blank one for an unknown kind too, so the column to its
// right stays aligned.
const char* KindText(char art) {
  switch (art) {
    case 'A':
      return "Ausgabekonto ";
    case 'E':
      return "Einnahmekonto";
    case 'V':
      return "Anlagekonto  ";
    case 'G':
      return "Geldkonto    ";
  }
  return "             ";
}

// Reads from the top in the order of the area's active index. The text fields keep their padding
// because the journal builds its columns by joining them; only `ar` is trimmed, as it is compared
// with single letters. An error is returned and not raised here, so that PopJourna can close the
// area first.
Result<std::vector<OpenItem>> ReadOpenItems(data::WorkArea& a) {
  std::vector<OpenItem> out;
  VX_RETURN_IF_ERROR(a.GoTop());
  while (!a.Eof()) {
    OpenItem i;
    Result<expr::Value> d = a.Get(op::kDatum), b = a.Get(op::kBetrag), t = a.Get(op::kTeilsumme);
    if (!d.ok()) return d.status();
    if (!b.ok()) return b.status();
    if (!t.ok()) return t.status();
    i.datum = d->date();
    i.betrag = b->number();
    i.teilsumme = t->number();
    i.beleg.assign(a.Raw(op::kBeleg));
    i.kontonr.assign(a.Raw(op::kKontonr));
    i.text.assign(a.Raw(op::kText));
    i.ar.assign(Trim(a.Raw(op::kAr)));
    out.push_back(std::move(i));
    VX_RETURN_IF_ERROR(a.Skip(1));
  }
  return out;
}

}  // namespace

bool PrintKtoPlan(print::PrintContext& ctx, const std::vector<rules::ChartAccount>& chart) {
  print::Report r(ctx, {.title = "Kontenplan: " + ctx.g.mrahmen,
                        .period = "",
                        .headings =
                            [](print::Report& r) {
                              r.FettEin();
                              r.Say(6, r.L(),
                                    "Kontonummer   Konto-Bezeichnung           Kontenart      "
                                    "Negativ-Bestand");
                              r.FettAus();
                              return 7;
                            },
                        .wait_text = Dos("Druck Mandanten-Kontenplan läuft ..."),
                        .ready_test = true});
  if (!r.Open()) return false;
  int asset = 0, money = 0, expense = 0, income = 0;
  for (const rules::ChartAccount& a : chart) {
    // Each comparison adds 0 or 1. An account of any other kind is still listed but enters none of
    // the four counts.
    asset += a.art == 'V';
    money += a.art == 'G';
    expense += a.art == 'A';
    income += a.art == 'E';
    // Only "N" rules a negative balance out; a blank or any other mark prints as possible. Both
    // texts are 13 characters wide.
    std::string neg = Trim(a.negativ) == "N" ? Dos("nicht möglich") : Dos("   möglich   ");
    r.Say(r.NextLine(), r.L(),
          Blanks(3) + a.kontonr + Blanks(5) + a.konto + Blanks(3) + KindText(a.art) + Blanks(3) + neg);
  }
  const int x = r.x(), c = r.LY();
  r.Rule(x, r.g().b_graf1);
  // The four sums share one row that reaches past column offset 108, hence the condensed type; the
  // rules above and below are printed in normal type.
  r.SchmalEin();
  r.Say(x + 1, c, "Summe Anlagekonten =");
  r.Say(x + 1, c + 21, Count4(asset));
  r.Say(x + 1, c + 29, "Summe Geldkonten = ");
  r.Say(x + 1, c + 48, Count4(money));
  r.Say(x + 1, c + 56, "Summe Ausgabekonten =");
  r.Say(x + 1, c + 78, Count4(expense));
  r.Say(x + 1, c + 86, "Summe Einnahmekonten =");
  r.Say(x + 1, c + 108, Count4(income));
  r.SchmalAus();
  r.Rule(x + 2, r.g().b_graf2);
  return r.Close();
}

bool PrintOpenItems(print::PrintContext& ctx, const std::vector<OpenItem>& items) {
  print::Report r(ctx, {.title = "Offene Posten-Buchungsjournal ",
                        .period = "",
                        .headings =
                            [](print::Report& r) {
                              r.SchmalEin();
                              r.Say(6, r.LY(),
                                    "Datum      Beleg      Konto    Buchungs-Text               "
                                    " Rechnungsumme      Teilzahlung       Restbetrag   "
                                    "Art des OP");
                              r.SchmalAus();
                              return 7;
                            },
                        .wait_text = Dos("Druck Offene Posten-Journal läuft ..."),
                        .ready_test = true,
                        .condensed_body = true});
  if (!r.Open()) return false;
  Money receivable, payable;
  for (const OpenItem& i : items) {
    // Skipped ahead of the sums, so a part-payment record is neither listed nor counted. kontonr
    // still has its field padding, hence the trim.
    if (TrimRight(i.kontonr) == op::kPartPayment) continue;
    std::string kind;
    if (i.ar == "E") {
      kind = "Einnahme";
      receivable += i.teilsumme;
    } else if (i.ar == "A" || i.ar == "V") {
      // "V" counts as an expense like "A". Any other value leaves the kind empty and the item out
      // of both totals.
      kind = "Ausgabe";
      payable += i.teilsumme;
    }
    r.Say(r.NextLine(), r.LY(),
          i.datum.Dtoc() + Blanks(3) + i.beleg + Blanks(3) + i.kontonr + Blanks(3) + i.text +
              Blanks(4) + Amount13(i.betrag) + Blanks(4) + Amount13(i.betrag - i.teilsumme) +
              Blanks(4) + Amount13(i.teilsumme) + Blanks(3) + kind);
  }
  const int x = r.x(), c = r.LY();
  const std::string currency = Currency(r.g());
  // The body was printed condensed, so that type is switched off for the rule and on again for the
  // sums.
  r.SchmalAus();
  r.Rule(x, r.g().b_graf1);
  r.SchmalEin();
  r.Say(x + 1, c, "Summe der noch offenen Forderungen = ");
  r.Say(x + 1, c + 37, std::string(Trim(Amount13(receivable))) + currency + " ;  ");
  r.Say(x + 1, c + 60, "Summe der noch offenen Verbindlichkeiten = ");
  r.Say(x + 1, c + 103, std::string(Trim(Amount13(payable))) + currency + " ;");
  r.SchmalAus();
  r.Rule(x + 2, r.g().b_graf2);
  r.LetzteZeil();
  return r.Close();
}

void KtoPlan(ReportContext& c, bool spool) {
  print::SetUnit(c.g, spool);
  screen::Nachricht(c.s, 24, "Mandanten-Kontenplan ausdrucken");
  PrintKtoPlan(c.print, Chart(c, "KTO_PLAN"));
  screen::Nachricht(c.s, 24, c.g.std_nr4);
  Mandohne(c);
}

void PopJourna(ReportContext& c, bool spool) {
  print::SetUnit(c.g, spool);
  // Asked after the unit is set but before the table is opened, so a refusal has nothing to close.
  if (print::PrinterNotReady(c.print)) {
    c.print.screen().Fail("Drucker ist nicht in Betrieb - beliebige Taste");
    return;
  }
  Mandohne(c);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24, "Offene Posten-Journal -> Drucker");
  std::vector<OpenItem> items;
  {
    Result<data::WorkArea*> a = booking::OpenBookingArea(c.session, c.dirs, data::TableId::offpost,
                                                         "OFFPOST", 2, c.g.s_netz);
    if (!a.ok()) Fatal(a.status(), "POP_JOURNA");
    Result<std::vector<OpenItem>> read = ReadOpenItems(**a);
    (*a)->ClearRelations();
    // The area is closed and RAHMEN selected again before the read status is looked at, so both
    // happen after a failed read too. The items are copies and outlive the area.
    c.session.Close((*a)->number());
    c.session.Select("RAHMEN");
    if (!read.ok()) Fatal(read.status(), "POP_JOURNA");
    items = std::move(read).value();
  }
  // Tests the records read, not the lines to print: a table holding only part payments still gives
  // a journal, with both totals zero.
  if (items.empty()) {
    screen::Warnung(c.s, Dos("Keine Datensätze gefunden - beliebige Taste"), "");
  } else {
    PrintOpenItems(c.print, items);
  }
  screen::Nachricht(c.s, 24, c.g.std_nr4);
  Mandohne(c);
}

}  // namespace vx::reports::ui
