/*
 * Prints the booking journal of a month, quarter or year, and shows a month on the screen, either
 * whole or for one account. Each entry procedure opens the journal through OpenedJournal,
 * positions it at the start of its period and then passes it on, to PrintJournal for paper or to a
 * list for the screen. Printing reads records through a JournalCursor, while the lists read the
 * work area's raw fields and take the account kind from the chart area RAHMEN. Both depend on the
 * journal being in date order, since a period is read as one unbroken run of lines.
 */
#include "reports/ui/journal.h"

#include "base/cp437.h"
#include "base/text.h"
#include "booking/journal.h"
#include "data/files.h"
#include "reports/ui/period.h"
#include "reports/ui/report_support.h"
#include "screen/liste.h"
#include "booking/posting_store.h"
#include "screen/field_editor.h"
#include "screen/message.h"
#include "screen/window.h"
#include "screen_data/field_values.h"
#include "screen_data/work_area_list.h"

namespace vx::reports::ui {
namespace {

using rules::Amount13;
namespace bu = data::buchen;

const char kNoBookings[] = "Keine Buchungen gefunden - Weiter mit beliebiger Taste";

// Called with condensed type on, as the journal lines leave it; the rules are drawn in normal type
// and the closing words in condensed. Condensed type is on again at the end, and PrintJournal
// switches it off.
void Jour2(print::Report& r) {
  const int x = r.x();
  r.SchmalAus();
  r.Rule(x, r.g().b_graf1);
  r.SchmalEin();
  r.Say(x + 1, r.LY(), "E n d e   d e r   B u c h u n g s j o u r n a l l i s t e");
  r.SchmalAus();
  r.Rule(x + 2, r.g().b_graf2);
  r.SchmalEin();
  r.LetzteZeil();
}

// The journal of the year directory open in a free work area, closed again
// at the end with the chart selected.
class OpenedJournal {
 public:
  OpenedJournal(ReportContext& c, std::string_view procedure) : c_(c) {
    Result<data::WorkArea*> j = booking::OpenJournal(c.session, c.dirs, c.g.s_netz);
    // The next line takes the value out of j, so this relies on Fatal not returning.
    if (!j.ok()) Fatal(j.status(), procedure);
    area_ = *j;
  }
  // The callers keep the object in an inner block, so the journal is closed and the chart selected
  // again before they restore the message line.
  ~OpenedJournal() {
    area_->ClearRelations();
    c_.session.Close(area_->number());
    c_.session.Select("RAHMEN");
  }
  data::WorkArea& area() { return *area_; }

 private:
  ReportContext& c_;
  data::WorkArea* area_;
};

// The line of the screen journals: date, document, account, text, net
// amount, the kind of the line's account (through the relation), money
// account.
std::function<std::string()> ScreenLine(data::WorkArea& area, data::WorkArea& chart) {
  // The field positions are looked up once here, so that drawing a line only has to read the raw
  // fields.
  const int datum = area.FieldIndex(bu::kDatum), beleg = area.FieldIndex(bu::kBeleg),
            kontonr = area.FieldIndex(bu::kKontonr), text_f = area.FieldIndex(bu::kText),
            netto = area.FieldIndex(bu::kBetragN), gegen = area.FieldIndex(bu::kGegen);
  const int art = chart.FieldIndex(data::konten::kArt);
  // Holds both areas by reference, so the returned function must not be used after the journal is
  // closed. It takes no arguments and describes whatever record the areas stand on at that moment.
  return [&area, &chart, datum, beleg, kontonr, text_f, netto, gegen, art] {
    // A date that cannot be read is shown as a blank day and month of the same five characters,
    // which keeps the columns in place.
    std::optional<Date> d = Date::FromDtos(area.Raw(datum));
    // An amount that cannot be parsed is shown as zero.
    std::optional<Money> n = Money::Parse(area.Raw(netto));
    // The chart stands at its end when the line's account has no entry there; a blank then takes
    // the place of the kind.
    std::string art_text = chart.Eof() ? " " : std::string(chart.Raw(art));
    return (d ? d->Dtoc().substr(0, 5) : std::string("  .  ")) + "  " +
           std::string(area.Raw(beleg)) + "  " + std::string(area.Raw(kontonr)) + " " +
           std::string(area.Raw(text_f)) + " " + Amount13(n.value_or(Money())) + "  " + art_text +
           "   " + std::string(area.Raw(gegen));
  };
}

}  // namespace

// Nothing is padded here except the amounts, so the columns line up only if the record's texts and
// the remark arrive at full width. For this reason PrintJournal passes blanks where there is no
// remark.
std::string JournalLine(const JournalRecord& r, std::string_view remark) {
  return r.day_month() + "  " + r.beleg + "  " + r.kontonr + "  " + r.text + "  " +
         std::string(remark) + "  " + Amount13(r.betrag_n) + "  " + Amount13(r.betrag_s) + "  " +
         Amount13(r.betrag) + "    " + r.gegen;
}

JournalPrinted PrintJournal(print::PrintContext& ctx, JournalCursor& cur, rules::Period p,
                            std::string_view period_text) {
  const bool quarter = p.kind == rules::Period::Kind::quarter;
  // Only the month is compared, so the journal must hold a single fiscal year.
  auto in_period = [&](const JournalRecord& r) { return p.Contains(r.datum.month()); };
  // Decided before the report is created, so an empty month or year starts no output. A quarter
  // cannot be judged here, because its cursor stands at the first line of the file, which may lie
  // before the quarter.
  if (!quarter && (cur.at_end() || !in_period(cur.current()))) return JournalPrinted::nothing;
  print::Report r(ctx, {.title = "Buchungsjournal ",
                        .period = "--> Zeitraum: " + std::string(period_text),
                        .headings =
                            [](print::Report& r) {
                              r.SchmalEin();
                              r.Say(6, r.LY(),
                                    "Datum  Beleg     Konto   Buchungs-Text              "
                                    "Bemerkungen            Netto         Steuer         "
                                    "Brutto    Geld");
                              r.SchmalAus();
                              return 7;
                            },
                        .wait_text = "Druck Allg. Buchungsjournal-" + std::string(period_text) +
                                     Dos(" läuft..."),
                        .condensed_body = true});
  if (!r.Open()) return JournalPrinted::failed;
  bool printed = false;
  // Lines before the period are passed over: for the second quarter, January to March are read
  // without printing, April to June are printed, and the first line of July ends the loop.
  while (!cur.at_end()) {
    const JournalRecord& rec = cur.current();
    const JournalRecord* next = cur.next();
    // A booking and the tax line after it become one printed line, which takes its remark from the
    // tax line. A booking, its tax line and a further booking thus give two lines on paper.
    const bool skip_tax_line = next != nullptr && next->is_tax_line();
    // Kept in a variable because the cursor has moved on by the time it is needed again.
    const bool belongs = in_period(rec);
    if (belongs) {
      r.Say(r.NextLine(), r.LY(), JournalLine(rec, skip_tax_line ? next->remark() : "             "));
      printed = true;
    }
    Status st = cur.Advance();
    // The second step passes the tax line already merged above; outside the period nothing was
    // merged, so each line is stepped over singly.
    if (st.ok() && belongs && skip_tax_line) st = cur.Advance();
    if (!st.ok()) Fatal(st, "MD_JOURNAL");
    // The footer comes once, after the last line of the period, whether the file ends there or
    // another month follows. Without the test of printed, a quarter would stop at the first line
    // that lies before it.
    if (printed && (cur.at_end() || !in_period(cur.current()))) {
      Jour2(r);
      break;
    }
  }
  r.SchmalAus();
  return r.Close() ? JournalPrinted::printed : JournalPrinted::failed;
}

void MdJournal(ReportContext& c, rules::Period month) {
  const std::string text = rules::PeriodText(month, c.g.kal_jahr);
  c.s.SetColor(c.s.colors.f_hinterdu);
  screen::Nachricht(c.s, 1, "<ESC>=Ende");
  screen::Nachricht(c.s, 24, "Allgemeines Buchungsjournal (Monat) -> Drucker");
  {
    OpenedJournal j(c, "MD_JOURNAL");
    JournalCursor cur(j.area());
    Status st = cur.Seek(MonthKey(FiscalYear(c.g), month.number));
    if (!st.ok()) Fatal(st, "MD_JOURNAL");
    // A month is empty if its key is not found or if PrintJournal says so; a failed print gets no
    // warning here.
    if (!cur.found() || PrintJournal(c.print, cur, month, text) == JournalPrinted::nothing) {
      screen::Warnung(c.s, kNoBookings, "");
    }
  }
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

void QdJournal(ReportContext& c, rules::Period p) {
  const std::string text = rules::PeriodText(p, c.g.kal_jahr);
  c.s.SetColor(c.s.colors.f_hinterdu);
  screen::Nachricht(c.s, 1, "<ESC>=Ende");
  {
    OpenedJournal j(c, "QD_JOURNAL");
    JournalCursor cur(j.area());
    // Starts at the top even for a later quarter, because PrintJournal itself skips the lines
    // before the period.
    Status st = cur.Top();
    if (!st.ok()) Fatal(st, "QD_JOURNAL");
    if (PrintJournal(c.print, cur, p, text) == JournalPrinted::nothing) {
      screen::Warnung(c.s, kNoBookings, "");
    }
  }
  screen::Nachricht(c.s, 24, "Allgemeines Buchungsjournal (Quartal/Jahr) -> Drucker");
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

void MJournal(ReportContext& c, rules::Period month) {
  const std::string text = rules::PeriodText(month, c.g.kal_jahr);
  c.s.SetColor(c.s.colors.f_hinterdu);
  screen::Nachricht(c.s, 1, "<ESC>=Abbruch");
  screen::Nachricht(c.s, 24, Dos("Allg. Buchungsjournal für ") + text);
  {
    OpenedJournal j(c, "M_JOURNAL");
    data::WorkArea& area = j.area();
    const std::string key = MonthKey(FiscalYear(c.g), month.number);
    // Works on the area directly instead of through a JournalCursor, since the list reads from the
    // area too.
    Status st = area.Seek(expr::Value::Char(key));
    if (!st.ok()) Fatal(st, "M_JOURNAL");
    if (!area.Found()) {
      screen::Warnung(c.s, kNoBookings, "");
    } else {
      c.s.Say(7, 2,
              "Datum  Beleg     Konto  Buchungs-Text                    Betrag     Geldkto");
      c.s.Say(8, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
      data::WorkArea& chart = data::AreaOf(c.session, "RAHMEN", "M_JOURNAL");
      screen::ListSpec spec;
      spec.yo = 9, spec.xo = 1, spec.yu = 22, spec.xu = 78;
      // The same key that found the month also bounds the list, so it ends with the month's last
      // line.
      spec.prefix = key;
      spec.line = ScreenLine(area, chart);
      // Esc alone closes the list; other keys and events leave it running.
      spec.choice = [](screen::ListState& st, int mode, int, int) {
        if (mode == screen::kListKey && st.screen.input().LastKey() == screen::K_ESC) {
          return screen::kListClose;
        }
        return screen::kListGoOn;
      };
      // The list gets two colours, the second for its bar; the single colour is set again
      // afterwards.
      c.s.SetColor(c.s.colors.f_hinterdu + "," + c.s.colors.f_menubalk);
      screen_data::WorkAreaSource source(area, c.session.scope());
      screen::Liste(c.s, source, spec);
      c.s.SetColor(c.s.colors.f_hinterdu);
    }
  }
  screen::Nachricht(c.s, 24, c.g.std_nr4);
}

namespace {

// Asks for the account of the screen account sheet; nullopt after Esc or
// for an account that cannot have one (the user has been told).
std::optional<std::string> AskSheetAccount(ReportContext& c, data::WorkArea& chart) {
  screen::Screen& s = c.s;
  s.Say(7, 2, "Geben Sie die Kontonummer ein: ");
  s.Say(8, 0, Dos("├") + Repeat(Dos("─"), 78) + Dos("┤"));
  s.Beep();
  // Six blanks set the width of the entry, matching the padded account numbers.
  expr::Value number = expr::Value::Char(std::string(6, ' '));
  screen::FieldEditOptions options;
  options.escape = true;
  if (screen_data::EditField(s, 7, 33, number, screen::Picture::Parse(""), options).exit_key ==
      screen::K_ESC) {
    return std::nullopt;
  }
  auto refuse = [&s](const char* text) {
    screen::SavedRegion row = screen::Nachricht(s, 1, text);
    s.Brumm();
    screen::Warte(s);
    screen::Nachricht(s, row);
    return std::nullopt;
  };
  Result<bool> found = booking::SeekAccount(chart, number.str());
  if (!found.ok()) Fatal(found.status(), "KTOM_JOURN");
  // A blank entry is refused whatever the search reports.
  if (!*found || IsBlank(number.str())) {
    return refuse("Dieses Konto ist nicht vorhanden - beliebige Taste");
  }
  if (chart.Raw(data::konten::kArt) == data::konten::kMoney) {
    return refuse(Dos("Geldkonten-Journal nur auf dem Drucker möglich - beliebige Taste").c_str());
  }
  // On success the chart is left standing on this account, and KtomJourn takes the name from
  // there. The number is returned as stored, padding included, because it is compared with the
  // journal's field as it is.
  return std::string(chart.Raw(data::konten::kKontonr));
}

}  // namespace

void KtomJourn(ReportContext& c, rules::Period month) {
  screen::Screen& s = c.s;
  const std::string text = rules::PeriodText(month, c.g.kal_jahr);
  s.SetColor(s.colors.f_hinterdu);
  MandLeer(c);
  screen::Nachricht(s, 1, "<ESC>=Abbruch");
  screen::Nachricht(s, 24, Dos("Konto-Auszug für ") + text);
  {
    OpenedJournal j(c, "KTOM_JOURN");
    data::WorkArea& area = j.area();
    data::WorkArea& chart = data::AreaOf(c.session, "RAHMEN", "KTOM_JOURN");
    const std::string key = MonthKey(FiscalYear(c.g), month.number);
    // Looks for the month first, so the user is not asked for an account when there is nothing to
    // show.
    Status st = area.Seek(expr::Value::Char(key));
    if (!st.ok()) Fatal(st, "KTOM_JOURN");
    std::optional<std::string> account;
    if (!area.Found()) {
      screen::Warnung(s, kNoBookings, "");
    } else {
      account = AskSheetAccount(c, chart);
    }
    if (account) {
      // Copied before the journal moves again, because the chart follows the journal through the
      // relation and would then stand on another account.
      std::string name(chart.Raw(data::konten::kKonto));
      Money sum;
      int lines = 0;
      JournalCursor cur(area);
      // The total is shown below the list, so the month is read through once beforehand. This also
      // counts the account's lines for the check in the list function.
      if (!(st = cur.Seek(key)).ok()) Fatal(st, "KTOM_JOURN");
      for (; !cur.at_end() && cur.current().datum.month() == month.number; st = cur.Advance()) {
        if (!st.ok()) Fatal(st, "KTOM_JOURN");
        if (cur.current().kontonr != *account) continue;
        // Each amount is rounded before it is added: two lines of 0.014 give 0.02, whereas their
        // sum rounded once would give 0.03.
        sum += cur.current().betrag_n.Round(2);
        ++lines;
      }
      s.Say(7, 2, Dos("Konto-Auszug für das Konto: "));
      s.SetColor(s.colors.f_hinterhe);
      s.Say(7, 30, "- " + std::string(Trim(*account)) + "  " + std::string(Trim(name)) + " -  " + text);
      s.SetColor(s.colors.f_hinterdu);
      const std::string sep = Dos("├") + Repeat(Dos("─"), 78) + Dos("┤");
      s.Say(21, 0, sep);
      s.Clear({22, 1, 22, 78});
      s.Say(22, 2, "Kontostand:");
      s.Say(22, 52, Amount13(sum) + Currency(c.g));
      s.Say(9, 2, "Datum  Beleg     Konto  Buchungs-Text                    Betrag     Geldkto");
      s.Say(10, 0, sep);
      const int kontonr = area.FieldIndex(bu::kKontonr);
      screen::ListSpec spec;
      // The rows 11 to 20 lie between the separator in row 10 and the one in row 21 above the
      // total.
      spec.yo = 11, spec.xo = 1, spec.yu = 20, spec.xu = 78;
      spec.prefix = key;
      // The prefix keeps the list within the month, and this condition picks the account's lines
      // out of it.
      spec.condition = [&area, kontonr, account] { return area.Raw(kontonr) == *account; };
      spec.line = ScreenLine(area, chart);
      // With no line for the account the list warns and closes on the first call, whatever the
      // mode; otherwise it runs until Esc.
      spec.choice = [lines](screen::ListState& ls, int mode, int, int) {
        if (lines == 0) {
          screen::Warnung(ls.screen, Dos("Keine Buchungen auf dem Konto für diesen"),
                          "Zeitraum gefunden - beliebige Taste");
          return screen::kListClose;
        }
        if (mode == screen::kListKey && ls.screen.input().LastKey() == screen::K_ESC) {
          return screen::kListClose;
        }
        return screen::kListGoOn;
      };
      s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_menubalk);
      screen_data::WorkAreaSource source(area, c.session.scope());
      screen::Liste(s, source, spec);
      s.SetColor(s.colors.f_hinterdu);
    }
  }
  screen::Nachricht(s, 24, c.g.std_nr4);
}

}  // namespace vx::reports::ui
