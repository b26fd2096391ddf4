// ABSCHREIBU and JAHRES_AFA's warnings: the posting of the year's
// depreciation of the current asset; TABELLE: its overview with the rule
// applied and the change of the acquisition date (F10).
#include "assets/ui/asset_dialogs.h"
#include "assets/ui/asset_support.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/files.h"
#include "rules/depreciation.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen_data/field_values.h"

namespace vx::assets::ui {
namespace {

namespace an = data::anlagen;
namespace ko = data::konten;
using expr::Value;

// KONTONR of chart record 3, the depreciation account.
std::string DepreciationAccount(AssetContext& ctx) {
  // The chart is a work area shared with the rest of the program, so its record number is noted
  // here and restored below.
  data::WorkArea& chart = data::AreaOf(ctx.b.session, ko::kYearAlias, "ABSCHREIBU");
  const uint32_t recno = chart.RecNo();
  CheckIo(chart.Goto(ko::kDepreciationRecord), ko::kYearAlias, "ABSCHREIBU");
  // Copied into a string of its own before the record pointer moves on.
  std::string nr(TrimRight(chart.Raw(ko::kKontonr)));
  CheckIo(chart.Goto(recno), ko::kYearAlias, "ABSCHREIBU");
  return nr;
}

// The notice of a first year that is not depreciated in full.
void PartYearNotice(AssetContext& ctx, const rules::YearDepreciation& y) {
  // Just one notice appears. The half-year case comes first; otherwise a year of fewer than twelve
  // months is told, for instance 10 months for an asset bought in March. A full twelve months
  // gives no notice.
  if (!y.full_year) {
    Warn(ctx, Dos("Die Anlage wurde in der zweiten Jahreshälfte angeschafft."),
         Dos("Der Abschreibungsbetrag wird nur zur Hälfte verbucht."));
  } else if (y.months < 12) {
    Warn(ctx, Dos("Die Anlage wurde im laufenden Jahr angeschafft."),
         Dos("Der Abschreibungsbetrag wird für " + std::to_string(y.months) + " Monate verbucht."));
  }
}

std::string Amount13(Money m) { return m.Round(2).Format(13, 2); }
std::string Amount12(Money m) { return m.Round(2).Format(12, 2); }

// The acquisition-date change of the overview (F10).
void ChangeAcquisitionDate(AssetContext& ctx) {
  screen::Screen& s = ctx.b.s;
  // Read afresh from the register, since the hot key passes in no asset; Tabelle's own copy keeps
  // the old date.
  Asset a = Current(ctx, "TABELLE");
  Value datum = Value::FromDate(a.an_datum);
  screen::FieldEditOptions opt;
  opt.attr = s.color().enhanced;
  // The picture takes two-digit years, and the working date decides their century: 010325 entered
  // in 2026 becomes 1 March 2025.
  opt.pivot = ctx.b.g.kbr_dat;
  // An emptied date field is asked for again, so no asset is stored without an acquisition date.
  do {
    screen_data::EditField(s, 11, 24, datum, screen::Picture::Parse("99.99.99"), opt);
  } while (datum.date().empty());
  screen::Nachricht(s, 1, "Eingabe sichern (J/N)?");
  s.Beep();
  // Only a yes stores the date. Otherwise the asset keeps its old one, and the Say below puts that
  // back over what was typed.
  if (screen::Antwort(s)) {
    a.an_datum = datum.date();
    Store(ctx, a, "TABELLE");
  }
  s.Say(11, 24, a.an_datum.Dtoc());
  // The question has overwritten the key help in row 1, so it is written again.
  screen::Nachricht(s, 1, Dos("<F10>=Anschaffungsdatum ändern  <ESC>=Ende"));
}

// Labels are drawn first, in one colour and padded to the 73 columns inside the frame; the values
// follow in the second colour on top of them. Reversing the order would wipe out the values.
void DrawOverview(AssetContext& ctx, const Asset& a) {
  screen::Screen& s = ctx.b.s;
  const std::string jahr = ctx.b.g.kal_jahr;
  s.Clear({7, 1, 22, 78});
  s.Say(8, 0, "\xB3");
  s.Say(8, 79, "\xB3");
  s.SetColor(s.colors.f_menuhell);
  s.Clear({8, 2, 21, 76});
  s.Frame({8, 2, 21, 76}, screen::BoxStyle::double_line);
  for (int row : {10, 15}) s.Say(row, 2, "\xC7" + std::string(73, '\xC4') + "\xB6");
  screen::Schatten(s, 8, 2, 21, 76);
  s.Say(9, 3, PadRight(" Bezeichnung des Anlagegegenstandes:", 73));
  s.Say(11, 3, " Anschaffungsdatum.:                  Anschaffungskosten.:               ");
  s.Say(12, 3, " Abschreibungsart..:                  Erinnerungswert ...:               ");
  s.Say(13, 3, " Nutzungsdauer ....:                  Restwert der Anlage:               ");
  s.Say(14, 3, " Sonderabschreibung:                  Abschreibungs-Satz.:               ");
  s.Say(16, 3, " Buchwert zum 01.01." + jahr + std::string(49, ' '));
  s.Say(17, 3, PadRight(" - Abschreibung", 73));
  s.Say(18, 3, PadRight(" - Sonderabschreibung", 73));
  s.Say(19, 3, PadRight(" -----------------------------------------", 73));
  s.Say(20, 3, " Restwert zum 31.12." + jahr + std::string(49, ' '));
  s.SetColor(s.colors.f_menudunk);
  s.Say(9, 40, a.text);
  s.Say(11, 24, a.an_datum.Dtoc());
  s.Say(12, 24, rules::MethodName(a.afa_art));
  s.Say(13, 24, std::to_string(a.nd) + " Jahre");
  s.Say(14, 24, a.sieben_g ? "Ja (Par.7g EStG)" : "Nein");
  s.Say(11, 63, Amount12(a.betrag_n));
  s.Say(12, 63, Amount12(a.rest_afa));
  s.Say(13, 63, Amount12(a.restwert));
  s.Say(14, 63, Amount12(a.afa_satz));
  const std::string cur = " " + ctx.b.g.b_waehrung;
  // The record holds the value after posting, so the opening value is worked back: 8 333.50 + 1
  // 666.50 = 10 000.00.
  s.Say(16, 29, Amount13(a.restwert + a.summe_afa) + cur);
  // The special part is contained in summe_afa and has a row of its own, so it is subtracted here:
  // 5 666.67 less 4 000.00 shows 1 666.67.
  s.Say(17, 29, Amount13(a.summe_afa - a.sonder_ab[2]) + cur);
  s.Say(18, 29, Amount13(a.sonder_ab[2]) + cur);
  s.Say(20, 29, Amount13(a.restwert) + cur);
}

// The rule applied, in the free row above the frame.
void ShowRule(AssetContext& ctx, const Asset& a) {
  const rules::DepreciationLaw* law = Law(ctx);
  if (law == nullptr) return;
  const std::string rule = rules::RuleApplied(*law, FiguresOf(a, FiscalYear(ctx)));
  // Written from column 3, 74 characters end at column 76, the right edge of the frame. The rule
  // is derived when the overview is drawn, so a date changed with F10 shows its effect at the next
  // opening.
  if (!rule.empty()) ctx.b.s.Say(7, 3, (Dos("Angewandte Regel: ") + rule).substr(0, 74));
}

}  // namespace

// Runs through the refusals first, then computes the year's amount and tells of a part year, and
// only then opens the year's files and posts. With sofort the depreciation mask is not drawn.
void Abschreibu(AssetContext& ctx, bool sofort) {
  const rules::DepreciationLaw* law = Law(ctx);
  if (law == nullptr) return;
  const std::string account = DepreciationAccount(ctx);
  Asset a = Current(ctx, "ABSCHREIBU");
  // Covers an asset already posted this year and a working date before the acquisition or outside
  // the fiscal year.
  if (auto refusal = PostingRefusal(a, ctx.b.g.kbr_dat, FiscalYear(ctx))) {
    Warn(ctx, refusal->first, refusal->second);
    return;
  }
  // A life of zero means that the depreciation data have not been entered yet, so there is nothing
  // to compute from.
  if (a.nd <= 0) {
    Warn(ctx, Dos("Bevor Sie die Abschreibung verbuchen können,"),
         Dos("müssen Sie zuerst die Abschreibungsdaten eintragen."));
    return;
  }
  // Computed once, so that the notice and the posting speak of the same months and amounts.
  const rules::YearDepreciation y = rules::JahresAfa(FiguresOf(a, FiscalYear(ctx)), *law);
  PartYearNotice(ctx, y);
  booking::ui::EntryState st;
  booking::ui::BMaske(ctx.b, st, false, "aendern");
  if (!sofort) AMaske(ctx, false, "buchen", false);
  screen::Bittewarte(ctx.b.s, "Saldo des Anlagekontos wird korrigiert.");
  OpenYearFiles open(ctx, "ABSCHREIBU");
  screen::Bittewarte(ctx.b.s, Dos("Buchungen werden in die Geschäftsbuchhaltung übertragen."));
  Status posted = PostDepreciation(open.files(), a, y, account, ctx.b.g.kbr_dat);
  // Something the posting could not find is told to the user with the text of the status, and the
  // dialog ends normally. Other failures go on to CheckIo.
  if (posted.code() == Code::not_found) {
    Warn(ctx, Dos("Die Abschreibung kann nicht gebucht werden:"), posted.message());
    return;
  }
  CheckIo(posted, data::buchen::kFile, "ABSCHREIBU");
  screen::Nachricht(ctx.b.s, 1, ctx.b.g.std_nr2);
}

void AbschreibuAlle(AssetContext& ctx) {
  const rules::DepreciationLaw* law = Law(ctx);
  if (law == nullptr) return;
  screen::Screen& s = ctx.b.s;
  const int year = FiscalYear(ctx);
  // The working date is the posting date of the whole run, so its year is checked once, before the
  // question.
  if (ctx.b.g.kbr_dat.year() != year) {
    Warn(ctx, Dos("Das Arbeitsdatum liegt nicht im Jahr " + std::to_string(year) + "."),
         Dos("Bitte ändern Sie es zuerst mit <ALT>+<S>."));
    return;
  }
  screen::Nachricht(s, 1, "Abschreibungen aller Anlagen buchen (J/N) ?");
  s.Beep();
  if (!screen::Antwort(s)) return;
  const std::string account = DepreciationAccount(ctx);
  int posted = 0;
  {
    // The inner block ends the life of the opened files before the register is reordered below;
    // the count is declared outside to outlive it.
    OpenYearFiles open(ctx, "ABSCHREIBU");
    screen::Bittewarte(s, "Saldo des Anlagekontos wird korrigiert.");
    Result<int> n = PostYear(open.files(), *law, year, account, ctx.b.g.kbr_dat);
    // Handled before CheckedIo, as in Abschreibu, so that this case ends with a warning and not as
    // an input/output error.
    if (!n.ok() && n.status().code() == Code::not_found) {
      Warn(ctx, Dos("Die Abschreibung kann nicht gebucht werden:"), n.status().message());
      return;
    }
    posted = CheckedIo(std::move(n), data::buchen::kFile, "ABSCHREIBU");
  }
  data::WorkArea& reg = Register(ctx);
  // Leaves the register in date order on its last record, whatever asset was current before. A
  // caller that needs a certain asset has to go to it again.
  CheckIo(reg.SetOrder(2), an::kFile, "ABSCHREIBU");
  CheckIo(reg.GoBottom(), an::kFile, "ABSCHREIBU");
  screen::Nachricht(s, 1, std::to_string(posted) + " Abschreibungen gebucht - beliebige Taste");
  screen::Warte(s);
}

void Tabelle(AssetContext& ctx) {
  screen::Screen& s = ctx.b.s;
  // The whole screen and the colour are kept, because the overview draws over both; the two ways
  // out put them back.
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  const screen::ColorSpec colour = s.color();
  screen::Nachricht(s, 1, Dos("<F10>=Anschaffungsdatum ändern  <ESC>=Ende"));
  const Asset a = Current(ctx, "TABELLE");
  // The figures are worked back from the posted amounts, so there is no overview before the
  // posting.
  if (!a.gebucht) {
    Warn(ctx, Dos("Die Übersichtstabelle ist erst vorhanden,"),
         Dos("wenn die Abschreibung verbucht wurde."));
    s.SetColor(colour);
    s.grid().Restore(saved);
    return;
  }
  // Bound just while the overview is on the screen. The handler holds a reference to ctx, so it
  // must be released before this function returns.
  s.hot_keys().BindDirect(screen::K_F10, [&ctx] { ChangeAcquisitionDate(ctx); });
  DrawOverview(ctx, a);
  ShowRule(ctx, a);
  // F10 is served as a hot key during this wait, so the date can be changed while the overview
  // stays open; Esc ends it.
  screen::Warte(s);
  s.hot_keys().BindDirect(screen::K_F10, {});
  s.SetColor(colour);
  s.grid().Restore(saved);
}

}  // namespace vx::assets::ui
