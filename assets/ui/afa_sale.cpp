// AFA_VERKAU: the deletion of this year's depreciation and the sale of the
// current asset; the deletion of an asset from the asset list.
#include "assets/ui/asset_dialogs.h"
#include "assets/ui/asset_support.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/files.h"
#include "rules/correction.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen_data/field_values.h"
#include "screen_data/message_table.h"

namespace vx::assets::ui {
namespace {

using expr::Value;

// After a deletion or sale: the last record, Esc queued when none is left.
void ToLast(AssetContext& ctx, std::string_view procedure) {
  CheckIo(screen_data::SatzEnd1(ctx.b.s, Register(ctx)), data::anlagen::kFile, procedure);
}

// Draws just the frame, the headings and the labels, and leaves the colour set for the values.
// AskSale fills rows 15 and 20.
void SaleWindow(AssetContext& ctx, const Asset& a) {
  screen::Screen& s = ctx.b.s;
  s.Clear({9, 1, 22, 78});
  s.SetColor(s.colors.f_menuhell);
  s.Clear({9, 4, 21, 74});
  s.Frame({9, 4, 21, 74}, screen::BoxStyle::double_line);
  screen::Schatten(s, 9, 4, 21, 74);
  // Cut to 67 characters: from column 6 the title then ends at column 72, inside the frame whose
  // right edge is column 74.
  s.Say(10, 6,
        (Dos("Verkauf der Anlage: ") + std::string(Trim(a.text)) + " - " + a.datum.Dtoc())
            .substr(0, 67));
  for (int row : {11, 16}) s.Say(row, 4, "\xCC" + std::string(69, '\xCD') + "\xB9");
  s.SetColor(s.colors.f_menudunk);
  s.Say(12, 6, "1. Buchung der Wertberichtigung:");
  s.Say(13, 6, std::string(32, '\xC4'));
  s.Say(14, 6, "Konto   Text                              Betrag  Verrechnungskonto");
  s.Say(17, 6, "2. Buchung des Restwertes als Ausgabe:");
  s.Say(18, 6, std::string(38, '\xC4'));
  s.Say(19, 6, "Konto   Text                              Betrag  Verrechnungskonto");
}

// The sale window and its two texts; nullopt when not confirmed.
std::optional<SaleTexts> AskSale(AssetContext& ctx, const Asset& a) {
  screen::Screen& s = ctx.b.s;
  // SaleWindow changes the colour, so the old one is kept here and set again before the question.
  const screen::ColorSpec colour = s.color();
  SaleWindow(ctx, a);
  // Both bookings use this amount with opposite signs: a book value of 8 333.50 shows as -8333.50
  // in the correction and as 8333.50 in the expense row.
  const Money book = a.restwert.Round(2);
  const std::string v_konto = ctx.b.g.nummer.v_konto;
  s.Say(15, 6, a.kontonr);
  s.Say(15, 40, (-book).Format(14, 2));
  s.Say(15, 60, v_konto);
  s.Say(20, 6, ctx.b.g.nummer.anlage_kto);
  s.Say(20, 40, book.Format(14, 2));
  s.Say(20, 60, v_konto);
  // The padding leaves room behind the default text for typing; the blanks are trimmed off again
  // before the texts are returned.
  Value first = Value::Char(PadRight("Restwertberichtigung", 25));
  Value second = Value::Char(PadRight("Anlagenverkauf", 25));
  screen::FieldEditOptions opt;
  opt.attr = s.color().enhanced;
  screen_data::EditField(s, 15, 14, first, screen::Picture::Parse("@K"), opt);
  screen_data::EditField(s, 20, 14, second, screen::Picture::Parse("@K"), opt);
  s.SetColor(colour);
  screen::Nachricht(s, 1, "Eingaben sichern (J/N) ?");
  s.Beep();
  // Anything but j or J counts as no, Esc included.
  const int key = screen::Warte(s);
  if (key != 'j' && key != 'J') return std::nullopt;
  SaleTexts t;
  t.correction = std::string(TrimRight(first.str()));
  t.expense = std::string(TrimRight(second.str()));
  return t;
}

// The date of the sale bookings: NEU_DATUM within the fiscal year, else
// the working date.
Date SaleDate(AssetContext& ctx) {
  // With fiscal year 2026 a neu_datum of 30 November 2026 is used, while an empty one or one in
  // 2025 gives way to the working date. That date is not checked here, so AfaVerkau tests the year
  // of the result.
  const Date d = ctx.b.g.neu_datum;
  return !d.empty() && d.year() == FiscalYear(ctx) ? d : ctx.b.g.kbr_dat;
}

}  // namespace

// With verkaufen false this takes back the year's depreciation and stops there. With true it takes
// back a posting if there is one, asks for the booking texts and then sells the asset.
void AfaVerkau(AssetContext& ctx, bool verkaufen) {
  screen::Screen& s = ctx.b.s;
  app::YearNumbering& n = ctx.b.g.nummer;
  // The sale books to both accounts, so neither may be blank; taking back a depreciation does not
  // need them.
  if (verkaufen && (IsBlank(n.anlage_kto) || IsBlank(n.v_konto))) {
    screen::Nachricht(s, 1, Dos("Bitte definieren Sie zuerst die Konten für den Anlagenverkauf!"));
    s.Brumm();
    screen::Warte(s);
    return;
  }
  Asset a = Current(ctx, "AFA_VERKAU");
  // Method 4 is the pooled item, whose depreciation goes on unchanged when one of its assets is
  // sold.
  if (verkaufen && a.afa_art == 4) {
    Warn(ctx, Dos("Ein Sammelposten wird durch den Verkauf einer Anlage"),
         Dos("nicht gemindert; seine Abschreibung läuft weiter."));
    return;
  }
  if (verkaufen && SaleDate(ctx).year() != FiscalYear(ctx)) {
    Warn(ctx, Dos("Das Arbeitsdatum liegt nicht im Jahr " + ctx.b.g.kal_jahr + "."),
         Dos("Bitte ändern Sie es zuerst mit <ALT>+<S>."));
    return;
  }
  // Opened after the refusals, so a call that is turned down does not touch the year's files. They
  // stay open while AskSale waits for the user.
  OpenYearFiles open(ctx, "AFA_VERKAU");
  // The reversal precedes the sale window and does not depend on the answer given there.
  if (a.gebucht) {
    screen::Bittewarte(s, "Abschreibungs - und Anlagekonten werden korrigiert");
    CheckedIo(DeleteDepreciation(open.files(), a), data::buchen::kFile, "AFA_VERKAU");
  }
  if (!verkaufen) return;
  const std::optional<SaleTexts> texts = AskSale(ctx, a);
  if (!texts) return;
  // The accounts are trimmed because they come from fixed settings fields and may carry blanks at
  // the end.
  CheckIo(SellAsset(open.files(), a, TrimRight(n.anlage_kto), TrimRight(n.v_konto), SaleDate(ctx),
                    *texts),
          data::buchen::kFile, "AFA_VERKAU");
  ToLast(ctx, "AFA_VERKAU");
}

void AnlageLoeschen(AssetContext& ctx) {
  screen::Screen& s = ctx.b.s;
  const Asset a = Current(ctx, "JL_LOESCHE");
  // Judged from two facts, whether the asset was taken over (loeschen is 1) and whether it is
  // posted. The judgement and the warning are separate: a warning can appear although the deletion
  // may go on.
  const rules::AssetDeletion deletion = rules::JudgeAssetDeletion(a.loeschen == 1, a.gebucht);
  if (std::optional<rules::Refusal> w = rules::AssetDeletionWarning(deletion)) {
    Warn(ctx, w->zeile_1, w->zeile_2);
  }
  // This is the one judgement that ends the deletion; with the others the user decides below.
  if (deletion == rules::AssetDeletion::refused_taken_over) return;
  // The question is shown first and the mask with the entry drawn next; the answer is read only
  // then, so the user sees what is about to be deleted.
  screen::Nachricht(s, 1, Dos("Wollen Sie diese Buchung wirklich löschen (J/N) ?"));
  s.Brumm();
  booking::ui::EntryState st;
  booking::ui::BMaske(ctx.b, st, false, "loeschen");
  if (!screen::Antwort(s)) {
    screen::Nachricht(s, 1, ctx.b.g.std_nr2);
    return;
  }
  // Reached only after a yes: an opening balance already entered for such an asset is not removed
  // here, so the user is reminded to do it.
  if (a.loeschen == 1) {
    Warn(ctx, Dos("Diese Anlage wurde angepasst! Beachten Sie bitte, daß Sie"),
         Dos("einen evtl. schon eingegebenen Bestand auch löschen müssen!"));
  }
  {
    // The block closes the year's files again before ToLast moves the register to a remaining
    // record.
    OpenYearFiles open(ctx, "JL_LOESCHE");
    screen::Bittewarte(s, "Salden werden korrigiert");
    CheckIo(DeleteAsset(open.files(), a), data::buchen::kFile, "JL_LOESCHE");
  }
  ToLast(ctx, "JL_LOESCHE");
  screen::Nachricht(s, 1, ctx.b.g.std_nr2);
}

}  // namespace vx::assets::ui
