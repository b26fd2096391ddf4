// AFA_BUCH, A_MASKE, ABUCH_UF and AFA_WINDOW: the depreciation data of an
// asset, the low-value write-off, the take-over of an asset bought in an
// earlier year and the special depreciation of the year.
#include "assets/ui/asset_dialogs.h"
#include "assets/ui/asset_support.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/files.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/mask.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen_data/field_values.h"
#include "screen_data/mask_variables.h"

namespace vx::assets::ui {
namespace {

namespace an = data::anlagen;
using expr::Value;

// The mask edits the asset's fields in the register directly; Esc puts the
// start values back.
class AssetVariables : public screen_data::MaskVariables {
 public:
  explicit AssetVariables(data::WorkArea& a) : a_(a) {}
  Value Get(std::string_view name) override { return CheckedIo(a_.Get(name), name, "A_MASKE"); }
  // Each value goes straight into the current record, so the register must stay on this asset
  // while the mask runs.
  void Set(std::string_view name, const Value& value) override {
    CheckIo(a_.Put(name, value), name, "A_MASKE");
  }

 private:
  data::WorkArea& a_;
};

// What the checks of one mask run know.
struct MaskRun {
  AssetContext& ctx;
  const rules::DepreciationLaw& law;
  Asset before;  // the asset as the mask found it
  // Set when the asset came in with method 1 or 3 and the caller asked for checks; CheckMethod
  // then lets the earlier method count against a change to declining.
  bool declining_forbidden = false;
};

// The separate acquisition date goes first because TakeOver sets DATUM to 1 January of the fiscal
// year, which would pick the wrong law period for an asset bought earlier.
Date AcquiredOf(const Asset& a) { return a.an_datum.empty() ? a.datum : a.an_datum; }

rules::AfaMethod Method(int n) { return static_cast<rules::AfaMethod>(n); }

int FieldInt(data::WorkArea& a, std::string_view f) {
  return static_cast<int>(CheckedIo(a.Get(f), f, "ABUCH_UF").number().Truncated());
}

// Warn runs between GetKeyAus and GetKeyEin, as the editor in EnterRate does; the two calls must
// stay paired on each way out.
void Refuse(MaskRun& run, screen::MaskState& mask, const rules::DataRefusal& r) {
  screen::GetKeyAus(run.ctx.b.s);
  Warn(run.ctx, r.zeile_1, r.zeile_2);
  screen::GetKeyEin(mask);
}

// The declining rate at (18,48): > 0 and within the limit of the
// acquisition date; Escape is ignored.
void EnterRate(MaskRun& run, screen::MaskState& mask) {
  screen::Screen& s = run.ctx.b.s;
  data::WorkArea& area = Register(run.ctx);
  screen::GetKeyAus(s);
  Value rate =
      Value::Number(CheckedIo(area.Get(an::kAfaSatz), an::kAfaSatz, "ABUCH_UF").number(), 2, 5);
  screen::FieldEditOptions opt;
  opt.attr = s.color().enhanced;
  // The method stands before the useful life in the mask, so the life can still be zero here. The
  // check then uses one year, for which the linear rate is 100 percent.
  const int nd = FieldInt(area, an::kNd);
  for (;;) {
    s.Say(18, 54, "%");
    screen_data::EditField(s, 18, 48, rate, screen::Picture::Parse("99.99"), opt);
    // A rate of zero or less asks again without a message; a rate over the limit first shows the
    // refusal.
    if (rate.number().Sign() <= 0) continue;
    std::optional<rules::DataRefusal> r =
        rules::CheckDecliningRate(run.law, AcquiredOf(run.before), nd > 0 ? nd : 1, rate.number());
    if (!r) break;
    Warn(run.ctx, r->zeile_1, r->zeile_2);
  }
  // The register receives the rate only after both checks have passed, so a refused entry never
  // reaches the record.
  CheckIo(area.Put(an::kAfaSatz, rate), an::kAfaSatz, "ABUCH_UF");
  screen::GetKeyEin(mask);
}

// The new method is read from the register, where the mask has already put it, and judged against
// run.before, the asset as it was when the mask opened. A refusal keeps the cursor on the field
// until the entry is acceptable or the user gives up with Escape.
screen::MaskResult CheckMethod(MaskRun& run, screen::MaskState& mask) {
  data::WorkArea& area = Register(run.ctx);
  const int art = FieldInt(area, an::kAfaArt);
  if (art < 1 || art > 4) return screen::kMaskStayHere;
  const Date acquired = AcquiredOf(run.before);
  // This comes before the checks of the single methods, so a pool asset is turned away whatever
  // the law says about the new method. Leaving it at 4 passes on to the pool check below.
  if (run.before.afa_art == 4 && art != 4) {
    Refuse(run, mask,
           {Dos("Ein Sammelposten kann nicht in eine andere"),
            Dos("Abschreibungsart geändert werden !")});
    return screen::kMaskStayHere;
  }
  if (art == 2) {
    // Without the ban the earlier method is passed as none, and only the acquisition date is left
    // to decide.
    std::optional<rules::DataRefusal> r = rules::CheckDecliningAllowed(
        run.law, acquired,
        run.declining_forbidden ? Method(run.before.afa_art) : rules::AfaMethod::none);
    if (r) {
      Refuse(run, mask, *r);
      return screen::kMaskStayHere;
    }
    EnterRate(run, mask);
  } else if (art == 4) {
    std::optional<rules::DataRefusal> r = rules::CheckPool(run.law, acquired, run.before.betrag_n);
    // UR_AFA holds the first method of the asset, with zero for none yet. An asset begun as linear
    // (1) is refused here even if its date and amount fit the pool; a refusal by the law comes
    // first and keeps its own text.
    if (!r && run.before.ur_afa != 0 && run.before.ur_afa != 4) {
      r = rules::DataRefusal{Dos("Eine Anlage kann nachträglich nicht"),
                             Dos("in den Sammelposten übernommen werden !")};
    }
    if (r) {
      Refuse(run, mask, *r);
      return screen::kMaskStayHere;
    }
    // A pool runs five years and keeps no residual value.
    CheckIo(area.Put(an::kNd, Value::Int(5)), an::kNd, "ABUCH_UF");
    CheckIo(area.Put(an::kRestAfa, Value::Number(Money(), 2)), an::kRestAfa, "ABUCH_UF");
    // The useful life and residual value just written are fields of this same mask, so it has to
    // be drawn again to show them.
    return screen::kMaskRedisplay;
  } else if (art == 1 && run.before.ur_afa == 2) {
    // A change from declining to linear records the book value the asset had when the mask opened.
    // AfterMask fills NEU_BETRAG only while it is zero, so a value set here stands.
    CheckIo(area.Put(an::kNeuBetrag, Value::Number(run.before.restwert, 2)), an::kNeuBetrag,
            "ABUCH_UF");
  }
  return screen::kMaskGoOn;
}

// ABUCH_UF: the field checks of the depreciation mask.
screen::MaskResult AbuchUf(MaskRun& run, screen::MaskState& mask, int status,
                           const std::string& varname) {
  if (status == screen::kCheckEscChanged || status == screen::kCheckEsc)
    return screen::kMaskRestore;
  // Before a field is entered nothing is checked; only the method gets a line explaining its
  // numbers.
  if (status == screen::kCheckBefore) {
    if (varname == an::kAfaArt) {
      screen::Nachricht(
          run.ctx.b.s, 1,
          Dos("1=linear  2=degressiv  3=zeitanteilig  4=Sammelposten  <ESC>=Abbruch"));
    }
    return screen::kMaskGoOn;
  }
  // Going back to the previous field skips the checks, so a user can leave a field whose value is
  // not yet valid.
  if (mask.getstatus == screen::kMaskPrevious) return screen::kMaskGoOn;
  data::WorkArea& area = Register(run.ctx);
  if (varname == an::kAfaArt) return CheckMethod(run, mask);
  if (varname == an::kNd) {
    return FieldInt(area, an::kNd) <= 0 ? screen::kMaskStayHere : screen::kMaskGoOn;
  }
  if (varname == an::kRestAfa) {
    const Money rest = CheckedIo(area.Get(an::kRestAfa), an::kRestAfa, "ABUCH_UF").number();
    // The residual value is the last field: zero or more ends the mask, a negative amount stays on
    // the field.
    return rest.Sign() < 0 ? screen::kMaskStayHere : screen::kMaskEnd;
  }
  return screen::kMaskGoOn;
}

// AFA_WINDOW: the frame of the depreciation mask below the booking mask.
void AfaWindow(AssetContext& ctx) {
  screen::Screen& s = ctx.b.s;
  const screen::ColorSpec before = s.color();
  s.SetColor(s.colors.f_menuhell);
  s.Frame({17, 7, 21, 57}, screen::BoxStyle::double_line);
  // In code page 437 these two characters are double-line tees. They replace the upper corners so
  // that the frame joins the one above it.
  s.Say(17, 7, "\xCC");
  s.Say(17, 57, "\xB9");
  screen::Schatten(s, 17, 7, 21, 57);
  s.SetColor(before);
}

screen::MaskSpec MaskOf(AssetContext& ctx, MaskRun& run, bool miteingabe) {
  screen::MaskSpec spec;
  spec.text = {" AfA-Art (1=lin./2=degr./3=zeitant.) ", " Nutzungsdauer in Jahren ........... ",
               " Restwert der Anlage ............... "};
  const bool komma = ctx.b.g.mitkomma;
  spec.fields = {{1, 37, std::string(an::kAfaArt), "9", miteingabe},
                 {2, 37, std::string(an::kNd), "@B 99", miteingabe},
                 {3, 37, std::string(an::kRestAfa), komma ? "@BE 999999999.99" : "@B 999999999.99",
                  miteingabe}};
  spec.blocks = {1};
  // These corners lie one row and one column inside the frame drawn by AfaWindow (17,7 to 21,57);
  // move both together.
  spec.yo = 18, spec.xo = 8, spec.yu = 20, spec.xu = 56;
  spec.komma = komma;
  spec.colour = ctx.b.s.colors.menufarbe;
  spec.pivot = ctx.b.g.kbr_dat;
  // The check keeps a reference to run, so the MaskSpec must not outlive it. AMaske holds both as
  // locals and creates run first.
  spec.check = [&run](screen::MaskState& mask, int status, const std::string& varname) {
    return AbuchUf(run, mask, status, varname);
  };
  return spec;
}

// The low-value question; true when the asset was written off at once.
bool LowValue(AssetContext& ctx, Asset& a) {
  screen::Screen& s = ctx.b.s;
  // The saved region is one row and one column larger than the box, which leaves room for its
  // shadow to be removed too.
  const screen::SavedRegion under = s.grid().Save({13, 8, 21, 72});
  const screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menubalk);
  s.Clear({13, 8, 20, 71});
  s.Frame({13, 8, 20, 71}, screen::BoxStyle::double_line);
  s.Say(15, 34, "ACHTUNG !");
  s.Say(17, 11, Dos("Diese Anlage ist ein geringwertiges Wirtschaftsgut (GWG)."));
  s.Say(18, 11, Dos("Wollen Sie den Betrag sofort als Aufwand verbuchen (J/N)?"));
  screen::Schatten(s, 13, 8, 20, 71);
  s.SetColor(colour);
  const bool yes = screen::Antwort(s);
  s.grid().Restore(under);
  if (!yes) return false;
  a.gwg = true;
  // Linear over one year with no residual value puts the whole amount into a single year: 500.00
  // gives 500.00. A first method already recorded in UR_AFA is kept.
  a.afa_art = 1;
  if (a.ur_afa == 0) a.ur_afa = 1;
  a.nd = 1;
  a.rest_afa = Money();
  // Abschreibu receives only the context and not this copy, so the changed fields must be stored
  // before it runs.
  Store(ctx, a, "A_MASKE");
  Abschreibu(ctx, true);
  return true;
}

// A taken-over asset: its acquisition date (a year before the working
// date's) and its book value, until confirmed.
void TakeOver(AssetContext& ctx, Asset& a) {
  // Only the copy `a` is changed; AfterMask stores it at the end. Both entries live outside the
  // loop, so after an error or a "no" the user corrects the last input and does not start over.
  screen::Screen& s = ctx.b.s;
  a.datum = Date::Ymd(FiscalYear(ctx), 1, 1);
  Value datum = Value::FromDate(a.an_datum.empty() ? ctx.b.g.kbr_dat : a.an_datum);
  Value wert = Value::Number(a.betrag_n.Round(2), 2, 12);
  screen::FieldEditOptions opt;
  opt.attr = s.color().enhanced;
  opt.pivot = ctx.b.g.kbr_dat;
  for (;;) {
    screen::Nachricht(s, 1, "Geben Sie bitte das Anschaffungsdatum der Anlage ein.");
    s.Beep();
    const screen::ColorSpec colour = s.color();
    s.SetColor(s.colors.f_menuhell);
    s.Frame({14, 40, 17, 70}, screen::BoxStyle::double_line);
    screen::Schatten(s, 14, 40, 17, 70);
    s.SetColor(s.colors.f_menudunk);
    s.Say(15, 41, " Anschaffungsdatum:          ");
    s.Say(16, 41, " Restbuchwert:               ");
    s.SetColor(colour);
    screen_data::EditField(s, 15, 61, datum, screen::Picture::Parse("99.99.99"), opt);
    screen_data::EditField(
        s, 16, 57, wert,
        screen::Picture::Parse(ctx.b.g.mitkomma ? "@E 999999999.99" : "999999999.99"), opt);
    // With a working date in 2025, 31.12.2024 is accepted and 01.01.2025 is refused. An asset of
    // the current year is no take-over.
    if (datum.date().empty() || datum.date().year() >= ctx.b.g.kbr_dat.year()) {
      screen::Nachricht(s, 1, Dos("Die Jahreszahl muß kleiner sein als das aktuelle Datum !"));
      s.Brumm();
      screen::Warte(s);
      continue;
    }
    screen::Nachricht(s, 1, "Sind die Angaben korrekt (J/N) ?");
    s.Beep();
    if (screen::Antwort(s)) break;
  }
  a.an_datum = datum.date();
  a.restwert = wert.number().Round(2);
  // Clearing the mark keeps AfterMask from asking for the same data on a later run.
  a.passe_afa = 0;
}

// The special depreciation of the year, at most what is still available.
void SpecialAmount(AssetContext& ctx, Asset& a, const rules::DepreciationLaw& law) {
  screen::Screen& s = ctx.b.s;
  // Slot 0 holds the maximum, slots 1 and 3 the amounts already used. 4000 less 1000 and 500
  // leaves 2500; an overdrawn balance counts as zero.
  const Money available = std::max(Money(), a.sonder_ab[0] - a.sonder_ab[1] - a.sonder_ab[3]);
  const std::string pct = law.SpecialPercent(AcquiredOf(a)).ToString(0);
  Value amount = Value::Number(available, 2, 12);
  screen::FieldEditOptions opt;
  opt.attr = s.color().enhanced;
  const std::string picture = ctx.b.g.mitkomma ? "@E 999999999.99" : "999999999.99";
  for (;;) {
    screen::Nachricht(s, 1, "Geben Sie bitte den Betrag der Sonderabschreibung ein ...");
    s.Beep();
    const screen::ColorSpec colour = s.color();
    s.SetColor(s.colors.f_menuhell);
    s.Frame({14, 20, 19, 70}, screen::BoxStyle::double_line);
    screen::Schatten(s, 14, 20, 19, 70);
    s.SetColor(s.colors.f_menudunk);
    s.Say(15, 21, " Max. Abschreibung = " + PadRight(pct + " % der AK/HK", 28));
    s.Say(16, 21, " - bereits genutzte Abschreibung                 ");
    s.Say(17, 21, " ----------------------------------------------- ");
    s.Say(18, 21, " = noch abzuschreibender Betrag                  ");
    s.Say(15, 57, a.sonder_ab[0].Round(2).Format(12, 2));
    s.Say(16, 57, (a.sonder_ab[1] + a.sonder_ab[3]).Round(2).Format(12, 2));
    s.SetColor(colour);
    screen_data::EditField(s, 18, 57, amount, screen::Picture::Parse(picture), opt);
    // The full remainder and zero are both accepted; only more than the remainder or a negative
    // amount asks again.
    if (amount.number() > available || amount.number().Sign() < 0) {
      screen::Nachricht(s, 1,
                        Dos("Sie können nicht mehr als den vorgegebenen Betrag abschreiben !"));
      s.Brumm();
      screen::Warte(s);
      continue;
    }
    screen::Nachricht(s, 1, "Ist der Abschreibungsbetrag korrekt (J/N) ?");
    s.Beep();
    if (screen::Antwort(s)) break;
  }
  // The entry is added to slot 3, not put in its place, so the next run offers less: after 2500 on
  // top of 500, slot 3 is 3000 and nothing of the 4000 is left.
  a.sonder_ab[3] += amount.number().Round(2);
}

// The questions after the mask of a "buchen" run.
void AfterMask(AssetContext& ctx, const rules::DepreciationLaw& law) {
  // The mask wrote into the register, so the asset is read again; the copy taken before the mask
  // would bring back the old values in Store.
  Asset a = Current(ctx, "A_MASKE");
  // The first method must be filled before the next line compares it, or a new asset would look
  // like a change of method and receive a new base amount.
  if (a.ur_afa == 0) a.ur_afa = a.afa_art;
  if (a.ur_afa != a.afa_art && a.neu_betrag.IsZero()) a.neu_betrag = a.restwert;
  // The take-over comes before the special depreciation because it sets the acquisition date from
  // which the maximum and the percentage are found.
  if (a.passe_afa == 1 && !a.gebucht) TakeOver(ctx, a);
  if (!a.gebucht && a.afa_art != 4) {
    screen::Nachricht(ctx.b.s, 1, "Sonderabschreibung nach Paragraph 7g EStG (J/N) ?");
    ctx.b.s.Beep();
    a.sieben_g = screen::Antwort(ctx.b.s);
    // A "no" clears the maximum here and the amount in slot 3 below; slot 1 is left as it is.
    a.sonder_ab[0] = a.sieben_g ? rules::SpecialMaximum(law, AcquiredOf(a), a.betrag_n) : Money();
    if (!a.sieben_g) a.sonder_ab[3] = Money();
  }
  if (a.sieben_g && !a.gebucht) SpecialAmount(ctx, a, law);
  Store(ctx, a, "A_MASKE");
}

}  // namespace

void AMaske(AssetContext& ctx, bool miteingabe, std::string_view programm, bool pruefen) {
  const rules::DepreciationLaw* law = Law(ctx);
  if (law == nullptr) return;
  screen::Screen& s = ctx.b.s;
  MaskRun run{ctx, *law, Current(ctx, "A_MASKE")};
  // LowValue stands last because it asks the user and, on "yes", posts at once. The mask is then
  // skipped, since method and useful life are already settled.
  if (pruefen && !run.before.gebucht && rules::IsLowValue(run.before.betrag_n, ctx.b.g.d_gwg) &&
      LowValue(ctx, run.before)) {
    return;
  }
  // This is taken from the asset as loaded, before the mask can overwrite the method in the
  // register.
  run.declining_forbidden = pruefen && (run.before.afa_art == 1 || run.before.afa_art == 3);
  const screen::ColorSpec colour = s.color();
  AfaWindow(ctx);
  const screen::MaskSpec spec = MaskOf(ctx, run, miteingabe);
  AssetVariables vars(Register(ctx));
  // A mask shown without input, or left with Escape, ends after one pass. With input, "buchen"
  // goes on to the questions and ends; for other callers the mask returns until Escape.
  for (;;) {
    screen::Getmaske(s, vars, spec);
    if (!miteingabe || s.input().LastKey() == screen::K_ESC) break;
    if (programm == "buchen") {
      CheckIo(Register(ctx).Flush(), an::kFile, "A_MASKE");
      AfterMask(ctx, *law);
      break;
    }
  }
  s.SetColor(colour);
  screen::Nachricht(s, 1, ctx.b.g.std_nr2);
}

void AfaBuch(AssetContext& ctx) {
  const Asset a = Current(ctx, "AFA_BUCH");
  // Once the year's depreciation is posted the mask stays closed, because new data would no longer
  // agree with the posted amount.
  if (a.gebucht) {
    Warn(ctx, Dos("Die Abschreibungsbetrag wurde schon verbucht."),
         Dos("Sie können die Daten jetzt nicht mehr ändern."));
    return;
  }
  booking::ui::EntryState st;
  // The booking mask has to be drawn first, since AfaWindow attaches its frame to the lower edge
  // of it.
  booking::ui::BMaske(ctx.b, st, false, "aendern");
  AMaske(ctx, true, "buchen", true);
}

}  // namespace vx::assets::ui
