/*
 * Keeps a list of stored bookings and takes one of them into the booking being entered. EaMakro
 * opens the macro file and runs a list whose Return key leads to entering, changing or deleting a
 * record; all three go through MakroMask, whose field checks come back through MakroUf. Makrotext
 * shows a picking list instead and writes the chosen macro into the current journal record. Lists
 * opened from a mask field hand over the choice as typed keys left in the input buffer. The
 * session's work areas are shared state, so a check that changes the index order, filter or
 * selected area puts it back before it returns.
 */
#include "booking/ui/macro.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/macro.h"
#include "booking/posting_store.h"
#include "data/expr/expr.h"
#include "data/files.h"
#include "rules/booking_account.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/window.h"
#include "screen_data/mask_variables.h"
#include "screen_data/message_table.h"
#include "screen_data/work_area_list.h"

namespace vx::booking::ui {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
namespace mk = data::makro;
namespace stx = data::steuer;
using expr::Value;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;

data::WorkArea& Chart(BookingContext& ctx) {
  return data::AreaOf(ctx.session, ko::kYearAlias, "MAKRO");
}

data::WorkArea& Makro(BookingContext& ctx) {
  return data::AreaOf(ctx.session, "MAKRO", "MAKRO_UF");
}

std::string EntryLine() {
  return Dos("Bitte geben Sie die Buchungs-Daten ein  <F1>=Hilfe  <ESC>=Abbruch");
}

// MAKRO_WIND: the frame of the macro mask.
void MakroWind(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  const screen::ColorSpec before = s.color();
  s.SetColor(s.colors.f_menuhell);
  s.Frame({11, 7, 17, 57}, screen::BoxStyle::double_line);
  screen::Schatten(s, 11, 7, 17, 57);
  s.SetColor(before);
}

// Row 12 belongs to the account and row 16 to the money account, the first and last field of the
// mask that starts at row 12. Padding to 25 columns wipes a longer name shown before, so an empty
// name clears the place; columns 30 to 54 stay inside the frame.
void ShowName(BookingContext& ctx, bool money, std::string_view name) {
  const screen::ColorSpec before = ctx.s.color();
  ctx.s.SetColor(ctx.s.colors.f_menudunk);
  ctx.s.Say(money ? 16 : 12, 30, PadRight(name, 25));
  ctx.s.SetColor(before);
}

// A_MAKRO1: the choice function of the account list of the macro mask.
screen::ChoiceFunction AMakro1(data::WorkArea& chart, bool money) {
  // The closure keeps a reference to the chart, not a copy, so the work area must stay open while
  // the list runs. On Return it reads the record the list stands on.
  return [&chart, money](screen::ListState& ls, int mode, int zeilen, int pfeil) {
    screen::Screen& s = ls.screen;
    const screen::ColorSpec before = s.color();
    s.SetColor(s.colors.f_hinterhe);
    screen::ListResult result = screen::kListGoOn;
    if (mode == screen::kListDraw) {
      // The bottom edge follows the number of lines shown: with zeilen 3 the box covers rows 15 to
      // 18.
      s.Clear({15, 36, 15 + zeilen, 70});
      screen::Window(s, true, 15, 36, 15 + zeilen, 70, "Konten-Auswahlliste");
    } else if (mode == screen::kListKey) {
      const int key = s.input().LastKey();
      if (key == K_ESC) result = screen::kListClose;
      if (key == K_ENTER) {
        // The macro field is not written here. For account 1200 the buffer gets six backspaces,
        // then 1, 2, 0, 0 and Return, and the mask reads them as if typed once the list is closed.
        // The money account gets Home in place of Return.
        KeySeq keys(6, screen::K_BS);
        for (int c : screen::KeysOf(Trim(chart.Raw(ko::kKontonr)))) keys.push_back(c);
        keys.push_back(money ? screen::K_HOME : K_ENTER);
        s.input().Keyboard(keys);
        result = screen::kListClose;
      }
    }
    // An empty list has no side line for arrows: its frame stays as drawn.
    if (zeilen > 0) screen::Pfeile(s, true, 15, 36, 15 + zeilen, 1, pfeil);
    s.SetColor(before);
    return result;
  };
}

// Runs the list from the chart's current record, so the caller positions the chart first. The
// record on which the list closes supplies the name shown afterwards.
void AccountList(BookingContext& ctx, data::WorkArea& chart, bool by_number, bool money) {
  screen::Screen& s = ctx.s;
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  const screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
  screen::Nachricht(s, 1, Dos("Bitte wählen Sie ein Konto  <F1>=Hilfe"));
  {
    // The inner block limits how long the mask's keys are off: they come back when it ends, before
    // the screen is restored.
    screen::MaskKeysOff off(s);
    screen_data::WorkAreaSource source(chart, ctx.session.scope());
    screen::ListSpec spec;
    spec.yo = 15, spec.xo = 36, spec.yu = 20, spec.xu = 70;
    spec.line = [&chart, by_number] {
      const std::string nr(chart.Raw(ko::kKontonr)), name(chart.Raw(ko::kKonto));
      return by_number ? nr + " " + name : name + " " + nr;
    };
    spec.choice = AMakro1(chart, money);
    screen::Liste(s, source, spec);
  }
  // AMakro1 closes the list on Esc or Return, so a last key other than Esc means that an account
  // was taken.
  const bool chosen = s.input().LastKey() != K_ESC;
  s.SetColor(colour);
  s.grid().Restore(saved);
  screen::Nachricht(s, 1, EntryLine());
  // Must follow the Restore, which would otherwise put the old screen content back over the name.
  ShowName(ctx, money, chosen ? chart.Raw(ko::kKonto) : std::string_view());
}

// MAKROPRUEF: go on when the number was found as typed, stay on the field
// when the account list was shown.
screen::MaskResult MakroPruef(BookingContext& ctx, const std::string& entry_text, bool money) {
  MakroWind(ctx);
  data::WorkArea& chart = Chart(ctx);
  const std::string entry(Trim(entry_text));
  // The first character decides: a digit, or an empty entry, searches by number; anything else
  // searches by name.
  const bool by_name = !entry.empty() && !(entry[0] >= '0' && entry[0] <= '9');
  CheckIo(chart.SetOrder(by_name ? 2 : 1), "RAHMEN", "MAKROPRUEF");
  // A soft seek: without a match the chart stops at the next higher key, which gives the list a
  // sensible starting point. The key has to be built the way the chosen index holds it, hence the
  // two conversions.
  CheckIo(chart.Seek(Value::Char(by_name ? StrIndexKey(entry) : Upper(entry)), true), "RAHMEN",
          "MAKROPRUEF");
  // The whole number must agree, not just its beginning. With accounts 1000 and 1200, the entry 12
  // stops at 1200, is not exact and opens the list there. A name is never exact, so typing one
  // leads to the list in any case.
  const bool exact = !by_name && chart.Found() && Trim(chart.Raw(ko::kKontonr)) == Upper(entry);
  ShowName(ctx, money, exact ? chart.Raw(ko::kKonto) : std::string_view());
  // An entry beyond the last key ends at end of file; one step back gives the list a real record
  // to start on.
  if (chart.Eof()) CheckIo(chart.Skip(-1), "RAHMEN", "MAKROPRUEF");
  screen::MaskResult result = screen::kMaskGoOn;
  // The test for an empty entry is needed besides exact, because an account record with a blank
  // number would compare equal to it.
  if (!exact || entry.empty()) {
    AccountList(ctx, chart, !by_name, money);
    result = screen::kMaskStayHere;
  }
  // Number order is put back because the relation that EaMakro sets from the macro file looks
  // accounts up by kontonr.
  CheckIo(chart.SetOrder(1), "RAHMEN", "MAKROPRUEF");
  CheckIo(ctx.session.Select("MAKRO"), "MAKRO", "MAKROPRUEF");
  MakroWind(ctx);
  return result;
}

// MAKROST1: the choice function of the code list; Return types two
// deletions, the code and Return into the code field.
screen::ChoiceFunction MakroSt1(data::WorkArea& steuer) {
  return [&steuer](screen::ListState& ls, int mode, int zeilen, int pfeil) {
    screen::Screen& s = ls.screen;
    const screen::ColorSpec before = s.color();
    s.SetColor(s.colors.f_hinterhe);
    screen::ListResult result = screen::kListGoOn;
    if (mode == screen::kListDraw) {
      s.Clear({15, 35, 15 + zeilen, 73});
      screen::Window(s, true, 15, 35, 15 + zeilen, 73, "Steuersatz-Liste");
    } else if (mode == screen::kListKey) {
      const int key = s.input().LastKey();
      if (key == K_ESC) result = screen::kListClose;
      if (key == K_ENTER) {
        // Two deletions match the two digits of the field's picture. The code is turned into keys
        // while its record is current, since MakroSt closes the table soon after the list ends.
        KeySeq keys{screen::K_DEL, screen::K_DEL};
        for (int c : screen::KeysOf(Trim(steuer.Raw(stx::kMatch)))) keys.push_back(c);
        keys.push_back(K_ENTER);
        s.input().Keyboard(keys);
        result = screen::kListClose;
      }
    }
    if (zeilen > 0) screen::Pfeile(s, true, 15, 35, 15 + zeilen, 1, pfeil);
    s.SetColor(before);
    return result;
  };
}

void CodeList(BookingContext& ctx, data::WorkArea& steuer) {
  screen::Screen& s = ctx.s;
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  const screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
  screen::Nachricht(s, 1, Dos("Bitte wählen Sie einen Steuersatz  <F1>=Hilfe"));
  screen::MaskKeysOff off(s);
  // The list is reached after a seek that found nothing, so the table has to be moved from there
  // to its first record.
  CheckIo(steuer.GoTop(), stx::kFile, "MAKRO_ST");
  screen_data::WorkAreaSource source(steuer, ctx.session.scope());
  screen::ListSpec spec;
  spec.yo = 15, spec.xo = 35, spec.yu = 20, spec.xu = 73;
  spec.line = [&steuer] {
    // A rate that cannot be read is shown as a default amount, so one bad record does not stop the
    // list.
    Result<Value> rate = steuer.Get(stx::kASatz);
    return std::string(steuer.Raw(stx::kMatch)) + "  " +
           (rate.ok() ? rate->number() : Money()).Format(10, 2) + "  " +
           std::string(steuer.Raw(stx::kBemerkung));
  };
  spec.choice = MakroSt1(steuer);
  screen::Liste(s, source, spec);
  s.SetColor(colour);
  s.grid().Restore(saved);
}

// MAKRO_ST: go on when the code is in the tax-rate table, stay on the
// field when the code list was shown. The macro keeps the code as typed.
screen::MaskResult MakroSt(BookingContext& ctx, const std::string& code) {
  // Opens the tax-rate table for this one check and closes it before returning. It goes into a
  // free area, so the chart and the macro file stay open where they are.
  MakroWind(ctx);
  data::UseOptions use;
  use.alias = "STEUER";
  // Outside network operation the table is opened for this program alone; in a network it is
  // shared.
  use.exclusive = !ctx.g.s_netz;
  use.indexes = {
      {CheckedIo(ctx.dirs.NewFileInProgramDir(stx::kByMatch.file), stx::kByMatch.file, "MAKRO_ST"),
       std::string(stx::kByMatch.key)}};
  const std::string path = CheckedIo(ctx.dirs.FindInProgramDir(stx::kFile), stx::kFile, "MAKRO_ST");
  const int area = ctx.session.FreeArea();
  data::WorkArea& steuer = *CheckedIo(ctx.session.UseIn(area, path, use), stx::kFile, "MAKRO_ST");
  // The status is kept and not checked at once, so that the area is closed even when the seek
  // fails. The error is reported after the Close.
  Status s = steuer.Seek(Value::Char(CodeKey(code)));
  screen::MaskResult result = screen::kMaskGoOn;
  // A failed seek must not look like an unknown code: the list opens just when the seek worked and
  // found nothing.
  if (s.ok() && !steuer.Found()) {
    CodeList(ctx, steuer);
    result = screen::kMaskStayHere;
  }
  Status closed = ctx.session.Close(area);
  CheckIo(s, stx::kFile, "MAKRO_ST");
  CheckIo(closed, stx::kFile, "MAKRO_ST");
  screen::Nachricht(ctx.s, 1, EntryLine());
  CheckIo(ctx.session.Select("MAKRO"), "MAKRO", "MAKRO_ST");
  MakroWind(ctx);
  return result;
}

// Accepts the last field and thereby ends the mask. Three outcomes: no eligible account gives a
// warning and kMaskRestore, an account found as typed gives kMaskEnd, and a visit to the list
// gives kMaskGoOn, because the choice is still waiting as keys.
screen::MaskResult CheckMoneyAccount(BookingContext& ctx, MacroMaskState& st,
                                     data::WorkArea& makro) {
  data::WorkArea& chart = Chart(ctx);
  // Padded to six places so that the whole number is compared. By the prefix comparison usual in
  // xBase, a bare 12 would also shut out account 1200.
  const std::string own = PadRight(Upper(TrimRight(makro.Raw(mk::kKontonr))), 6);
  // The filter stays on while MakroPruef runs, so its search and list work on money accounts other
  // than the macro's own account.
  CheckIo(chart.SetFilter("art = 'G' .and. upper(kontonr) <> " + expr::TextLiteral(own)), "RAHMEN",
          "MAKRO_UF");
  CheckIo(chart.GoTop(), "RAHMEN", "MAKRO_UF");
  screen::MaskResult result;
  if (chart.Eof()) {
    const rules::Refusal r = rules::NoMoneyAccountRefusal();
    screen::Warnung(ctx.s, r.zeile_1, r.zeile_2);
    result = screen::kMaskRestore;
  } else {
    const bool as_typed =
        MakroPruef(ctx, std::string(makro.Raw(mk::kGegen)), true) == screen::kMaskGoOn;
    result = as_typed ? screen::kMaskEnd : screen::kMaskGoOn;
  }
  // The chart is shared with other users, who would miss accounts if the filter stayed. This runs
  // after the refusal as well as after the check.
  CheckIo(chart.SetFilter(""), "RAHMEN", "MAKRO_UF");
  CheckIo(chart.GoTop(), "RAHMEN", "MAKRO_UF");
  CheckIo(ctx.session.Select("MAKRO"), "MAKRO", "MAKRO_UF");
  // MakroMask reads this flag to tell a completed new macro from an abandoned one.
  if (result == screen::kMaskEnd) st.saved = true;
  return result;
}

// The mask's variables: the fields of the current macro.
class MacroVariables : public screen_data::MaskVariables {
 public:
  explicit MacroVariables(data::WorkArea& makro) : makro_(makro) {}
  Value Get(std::string_view name) override {
    return CheckedIo(makro_.Get(name), name, "MAKRO_MASK");
  }
  // Writes straight into the current record; there is no buffered copy to throw away. That is why
  // MakroMask has to delete a new macro that was given up halfway.
  void Set(std::string_view name, const Value& value) override {
    CheckIo(makro_.Put(name, value), name, "MAKRO_MASK");
  }

 private:
  data::WorkArea& makro_;
};

screen::MaskSpec MacroMask(BookingContext& ctx, MacroMaskState& st, bool miteingabe) {
  static const struct {
    const char* label;
    const char* field;
    const char* picture;
  } kFields[] = {
      {" Konto ....... ", "KONTONR", "@K"},
      {" Text  ....... ", "TEXT", "@K"},
      {" Betrag ...... ", "BETRAG", "@B 999999999.99"},
      {" Steuercode .. ", "STEUERSATZ", "@B 99"},
      {" Geldkonto ... ", "GEGEN", "@K"},
  };
  screen::MaskSpec spec;
  // The bound has to match the rows of kFields; a row added there is not shown until it is raised.
  for (int i = 0; i < 5; ++i) {
    spec.text.push_back(Dos(kFields[i].label));
    // Fields begin at column 15 because each label is 15 characters wide.
    spec.fields.push_back({i + 1, 15, kFields[i].field, kFields[i].picture, miteingabe});
  }
  spec.blocks = {1, 5};
  spec.yo = 12, spec.xo = 8, spec.yu = 16, spec.xu = 56;
  spec.komma = ctx.g.mitkomma;
  spec.colour = ctx.s.colors.menufarbe;
  spec.pivot = ctx.g.kbr_dat;
  // The check holds st and ctx by reference, so both must outlive the returned spec. MakroMask
  // keeps st as a local variable around Getmaske for this reason.
  spec.check = [&ctx, &st](screen::MaskState& mask, int status, const std::string& varname) {
    return MakroUf(ctx, st, mask, status, varname);
  };
  return spec;
}

// Deleting marks a record and leaves it current, as usual in xBase, so the caller has to move off
// it.
void StepBack(BookingContext& ctx, data::WorkArea& makro) {
  CheckIo(makro.Skip(-1), mk::kFile, "MAKRO_MASK");
  CheckIo(screen_data::SatzEnd1(ctx.s, makro), mk::kFile, "MAKRO_MASK");
}

// MAKRO_MASK: the mask on the current macro.
void MakroMask(BookingContext& ctx, data::WorkArea& makro, bool miteingabe,
               std::string_view programm) {
  screen::Screen& s = ctx.s;
  const screen::ColorSpec colour = s.color();
  MakroWind(ctx);
  // Filled by the field checks during Getmaske and read after it. If the user leaves with Esc,
  // saved is still false.
  MacroMaskState st{std::string(programm)};
  const screen::MaskSpec spec = MacroMask(ctx, st, miteingabe);
  MacroVariables vars(makro);
  s.SetCursorShape(screen::CursorShape::normal);
  screen::Getmaske(s, vars, spec);
  s.SetCursorShape(screen::CursorShape::off);
  if (!miteingabe && makro.Deleted()) {
    StepBack(ctx, makro);
  } else if (programm == "buchen" && !st.saved) {
    // A new macro that was not completed goes again: no macro without its
    // text and money account is left behind.
    CheckIo(makro.Delete(), mk::kFile, "MAKRO_MASK");
    StepBack(ctx, makro);
  }
  CheckIo(makro.Flush(), mk::kFile, "MAKRO_MASK");
  s.SetColor(colour);
}

// The blank record is appended before the mask opens, since the mask edits the current record
// directly. If the mask is left without an accepted money account, MakroMask deletes it again.
void MakroBuch(BookingContext& ctx, data::WorkArea& makro) {
  CheckIo(makro.AppendBlank(), mk::kFile, "MAKRO_BUCH");
  screen::Nachricht(ctx.s, 1, Dos("<RETURN>=Auswahlliste  <F1>=Hilfe  <ESC>=Abbruch"));
  MakroMask(ctx, makro, true, "buchen");
}

void MakroAend(BookingContext& ctx, data::WorkArea& makro) {
  screen::Nachricht(ctx.s, 1, Dos("Bitte ändern Sie den Buchungstext"));
  MakroMask(ctx, makro, true, "aendern");
}

void MakroLoes(BookingContext& ctx, data::WorkArea& makro) {
  screen::Nachricht(ctx.s, 1, Dos("Wollen Sie diese Buchung wirklich löschen (J/N) ?"));
  ctx.s.Brumm();
  MakroMask(ctx, makro, false, "loeschen");
  if (screen::Antwort(ctx.s)) {
    CheckIo(makro.Delete(), mk::kFile, "MAKRO_LOES");
    CheckIo(makro.Flush(), mk::kFile, "MAKRO_LOES");
    StepBack(ctx, makro);
  }
  screen::Nachricht(ctx.s, 1, ctx.g.std_nr2);
}

// The list's own state: the first entry into an empty file.
struct MacroList {
  BookingContext& ctx;
  data::WorkArea& makro;
  bool first = false;
};

// MAKROWAHL: the choice function of the maintenance list.
screen::ListResult MakroWahl(MacroList& l, int mode) {
  if (mode != screen::kListKey) return screen::kListGoOn;
  screen::Screen& s = l.ctx.s;
  const int key = s.input().LastKey();
  if (key == K_ESC) {
    CheckIo(l.makro.GoBottom(), mk::kFile, "MAKROWAHL");
    if (l.makro.Eof()) s.input().Keyboard(KeySeq{});
    return screen::kListClose;
  }
  if (key != K_ENTER) return screen::kListGoOn;
  // With an empty file there is nothing to change or delete, so the menu is skipped and the preset
  // 1 leads directly to a new macro.
  int choice = 1;
  if (l.first) {
    s.Clear({9, 1, 9, 78});
  } else {
    screen::Nachricht(s, 1, l.ctx.g.std_nr2);
    choice = screen::Auswahl(s,
                             {"Buchungstext #neu eingeben", Dos("#Ändern eines Buchungstextes"),
                              Dos("Einen Buchungstext #löschen")},
                             true, 10, 5);
  }
  if (choice == 1) {
    // Clearing first afterwards makes the next Return bring up the menu.
    MakroBuch(l.ctx, l.makro);
    l.first = false;
  }
  if (choice == 2) MakroAend(l.ctx, l.makro);
  if (choice == 3) MakroLoes(l.ctx, l.makro);
  screen::Nachricht(s, 1, l.ctx.g.std_nr1);
  // Asked for after all choices, also when the menu returned none of the three, since menu and
  // mask have drawn over the list.
  return screen::kListRedraw;
}

void RunMacroList(MacroList& l) {
  screen::Screen& s = l.ctx.s;
  screen::Nachricht(s, 1, l.ctx.g.std_nr1);
  s.Say(7, 2, "Konto       Standardbuchungs-Text              Betrag    Steuer    Geldkonto");
  s.Say(8, 0, "\xC3" + std::string(78, '\xC4') + "\xB4");
  screen_data::WorkAreaSource source(l.makro, l.ctx.session.scope());
  screen::ListSpec spec;
  spec.yo = 9, spec.xo = 1, spec.yu = 22, spec.xu = 78;
  // The field names carry no alias and are resolved through the session's scope. The macro file
  // therefore has to be the selected area, which EaMakro sees to and the field checks restore.
  spec.line = screen_data::LineOf(
      "kontonr+'      '+text+'   '+str(round(betrag,2))+'      '+steuersatz+'        '+gegen",
      l.ctx.session.scope());
  spec.choice = [&l](screen::ListState&, int mode, int, int) { return MakroWahl(l, mode); };
  const screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_hinterdu + "," + s.colors.f_menubalk);
  screen::Liste(s, source, spec);
  s.SetColor(colour);
}

// MAKRO_1: the choice function of the macro list of F2. Letters jump to
// the macros with that initial; Return takes the macro.
screen::ListResult Makro1(BookingContext& ctx, data::WorkArea& makro,
                          std::optional<booking::Macro>& chosen, screen::ListState& ls, int mode,
                          int zeilen, int pfeil) {
  screen::Screen& s = ctx.s;
  // Set on each call and withdrawn on Esc alone, so it is still true after a macro was taken and
  // false after the list was given up.
  ctx.g.makro = true;
  screen::ListResult result = screen::kListGoOn;
  if (mode == screen::kListDraw) {
    const screen::ColorSpec before = s.color();
    s.SetColor(s.colors.f_hinterhe);
    s.Clear({14, 30, 14 + zeilen, 76});
    screen::Window(s, true, 14, 30, 14 + zeilen, 76, "Liste der Buchungstexte");
    s.SetColor(before);
  } else if (mode == screen::kListKey) {
    const int key = s.input().LastKey();
    if (key == K_ESC) {
      ctx.g.makro = false;
      result = screen::kListClose;
    } else if (key == K_ENTER) {
      // Copied out of the record now, because Makrotext closes the macro file before it uses the
      // choice.
      chosen = CheckedIo(ReadMacro(makro), mk::kFile, "MAKRO_1");
      KeySeq keys(6, screen::K_DEL);
      for (int c : screen::KeysOf(chosen->kontonr)) keys.push_back(c);
      keys.push_back(K_ENTER);
      // Put in front of keys already waiting, so the account reaches the booking mask's field
      // before them.
      s.input().Prepend(keys);
      result = screen::kListClose;
    } else if (key > 32 && key < 256) {
      auto name = [&makro] { return std::string(makro.Raw(mk::kText)); };
      if (screen::JumpByLetter(ls.source, key, name)) result = screen::kListRedraw;
    }
  }
  if (zeilen > 0) screen::Pfeile(s, true, 14, 30, 14 + zeilen, 1, pfeil);
  return result;
}

// The macro list of F2 over the open macro file; the chosen macro or none.
std::optional<booking::Macro> ChooseMacro(BookingContext& ctx, data::WorkArea& makro) {
  screen::Screen& s = ctx.s;
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  screen::Nachricht(s, 1, Dos("<RETURN>=Buchung übernehmen  <F1>=Hilfe  <ESC>=Ende"));
  const screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
  std::optional<booking::Macro> chosen;
  {
    screen::MaskKeysOff off(s);
    CheckIo(makro.GoTop(), mk::kFile, "MAKROTEXT");
    screen_data::WorkAreaSource source(makro, ctx.session.scope());
    screen::ListSpec spec;
    spec.yo = 14, spec.xo = 30, spec.yu = 20, spec.xu = 76;
    spec.line = [&makro] {
      Result<Value> b = makro.Get(mk::kBetrag);
      return " " + std::string(makro.Raw(mk::kText)) + "  " +
             (b.ok() ? b->number() : Money()).Round(2).Format(10, 2);
    };
    // Captures chosen by reference: Makro1 fills it during the list, and it stays empty when the
    // list ends with Esc.
    spec.choice = [&](screen::ListState& ls, int mode, int zeilen, int pfeil) {
      return Makro1(ctx, makro, chosen, ls, mode, zeilen, pfeil);
    };
    screen::Liste(s, source, spec);
  }
  s.SetColor(colour);
  s.grid().Restore(saved);
  return chosen;
}

// Writes into whichever journal record is current, so Makrotext returns to the booking's record
// first. The date comes from the program's state and not from the macro.
void TakeMacro(BookingContext& ctx, const booking::Macro& m) {
  data::WorkArea& j = *ctx.journal;
  CheckIo(j.Put(bu::kKontonr, Value::Char(m.kontonr)), bu::kFile, "MAKROTEXT");
  CheckIo(j.Put(bu::kDatum, Value::FromDate(ctx.g.nummer.mmerk_dat)), bu::kFile, "MAKROTEXT");
  CheckIo(j.Put(bu::kText, Value::Char(m.text)), bu::kFile, "MAKROTEXT");
  CheckIo(j.Put(bu::kBetrag, Value::Number(m.betrag, 2)), bu::kFile, "MAKROTEXT");
  CheckIo(j.PutRaw(bu::kSteuersatz, m.steuersatz), bu::kFile, "MAKROTEXT");
  CheckIo(j.Put(bu::kGegen, Value::Char(m.gegen)), bu::kFile, "MAKROTEXT");
}

void BindF2(BookingContext& ctx) {
  // Without a registry or a registered MAKROTEXT nothing is bound, and F2 stays as it was.
  if (ctx.registry == nullptr || !ctx.registry->Contains("MAKROTEXT")) return;
  // The key keeps a reference to ctx, so ctx has to live as long as the binding.
  ctx.s.hot_keys().BindDirect(screen::K_F2,
                              [&ctx] { ctx.registry->Call("MAKROTEXT", {}, ctx.session.scope()); });
}

}  // namespace

screen::MaskResult MakroUf(BookingContext& ctx, MacroMaskState& st, screen::MaskState& mask,
                           int status, const std::string& varname) {
  // Esc is handled before the field rules, so a field with an invalid entry cannot hold the user
  // in the mask.
  if (status == screen::kCheckEscChanged || status == screen::kCheckEsc) {
    return screen::kMaskRestore;
  }
  // The rules apply on leaving a field forwards. Going back to the previous field is allowed even
  // with an incomplete entry.
  if (status != screen::kCheckAfter || mask.getstatus == screen::kMaskPrevious) {
    return screen::kMaskGoOn;
  }
  data::WorkArea& makro = Makro(ctx);
  if (varname == "KONTONR") return MakroPruef(ctx, std::string(makro.Raw(mk::kKontonr)), false);
  if (varname == "TEXT")
    return IsBlank(makro.Raw(mk::kText)) ? screen::kMaskStayHere : screen::kMaskGoOn;
  if (varname == "STEUERSATZ") return MakroSt(ctx, std::string(makro.Raw(mk::kSteuersatz)));
  if (varname == "GEGEN") return CheckMoneyAccount(ctx, st, makro);
  // Reached by the amount, which has no rule: a macro may be stored without one.
  return screen::kMaskGoOn;
}

void EaMakro(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  s.SetColor(s.colors.f_hinterdu);
  screen::MandLeer(s);
  screen::Nachricht(s, 1, ctx.g.std_nr1);
  screen::Nachricht(s, 24, Dos("Standardbuchungen eingeben/ändern"));
  data::WorkArea& makro =
      *CheckedIo(OpenMacros(ctx.session, ctx.dirs, ctx.g.s_netz), mk::kFile, "EA_MAKRO");
  // Ties the chart to the macro file, so the account record follows the macro's number as the list
  // moves.
  CheckIo(makro.SetRelation(Chart(ctx), "kontonr"), mk::kFile, "EA_MAKRO");
  CheckIo(ctx.session.Select(makro.number()), mk::kFile, "EA_MAKRO");
  // Starts the list on the last macro and at the same time shows whether the file is empty, since
  // Eof is then true.
  CheckIo(makro.GoBottom(), mk::kFile, "EA_MAKRO");
  MacroList l{ctx, makro};
  bool show = true;
  if (makro.Eof()) {
    screen::Nachricht(s, 1, "Es sind noch keine Standardbuchungen eingetragen - Eingeben (J/N) ?");
    s.Beep();
    show = screen::Antwort(s);
    l.first = show;
    // The Return typed ahead is the list's first key. With first set, MakroWahl answers it by
    // opening the mask for a new macro at once.
    if (show) s.input().Keyboard(KeySeq{K_ENTER});
  }
  if (show) RunMacroList(l);
  screen::MandLeer(s);
  screen::Nachricht(s, 24, ctx.g.std_nr3);
  // The relation is released before the macro file is closed, while both areas are still open.
  makro.ClearRelations();
  CheckIo(ctx.session.Close(makro.number()), mk::kFile, "EA_MAKRO");
  ctx.session.Select(ko::kYearAlias);
}

void Makrotext(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  data::WorkArea& j = *ctx.journal;
  // Record and selected area are noted before the macro file is opened, because opening and
  // browsing it may move them.
  const uint32_t recno = j.RecNo();
  const int selected = ctx.session.selected();
  const screen::ColorSpec colour = s.color();
  BuchWindo(ctx);
  const screen::CursorShape cursor = s.cursor_shape();
  s.SetCursorShape(screen::CursorShape::off);
  // With F2 unbound, the list cannot be started again from within itself. BindF2 at the end
  // switches the key on again.
  for (int k : {screen::K_F2, screen::K_F3, screen::K_F4, screen::K_F10}) {
    s.hot_keys().BindDirect(k, {});
  }
  data::WorkArea& makro =
      *CheckedIo(OpenMacros(ctx.session, ctx.dirs, ctx.g.s_netz), mk::kFile, "MAKROTEXT");
  CheckIo(makro.GoTop(), mk::kFile, "MAKROTEXT");
  std::optional<booking::Macro> chosen;
  if (makro.Eof()) {
    screen::Nachricht(s, 1, "Es sind noch keine Buchungstexte vorhanden - beliebige Taste");
    s.Brumm();
    screen::Warte(s);
  } else {
    chosen = ChooseMacro(ctx, makro);
  }
  CheckIo(ctx.session.Close(makro.number()), mk::kFile, "MAKROTEXT");
  ctx.session.Select(selected);
  // Must come before TakeMacro, which would otherwise fill a different booking.
  if (j.RecNo() != recno) CheckIo(j.Goto(recno), bu::kFile, "MAKROTEXT");
  s.SetColor(colour);
  if (chosen) TakeMacro(ctx, *chosen);
  // A cursor that was hidden on entry is switched to normal, as the user goes back to a field for
  // typing; another shape is kept.
  s.SetCursorShape(cursor == screen::CursorShape::off ? screen::CursorShape::normal : cursor);
  // The prompt offers F3 just when both conditions hold: the booking kind is obuch and vorhanden
  // is set.
  const bool transfer = ctx.g.uebergabe == app::BookingKind::obuch && ctx.g.vorhanden;
  screen::Nachricht(
      s, 1,
      Dos(transfer ? "<RETURN>=Auswahlliste  <F2>=Buchungstexte  <F3>=OP-Übernahme aus VX-Auftrag"
                   : "<RETURN>=Auswahlliste  <F2>=Buchungstexte  <F1>=Hilfe  <ESC>=Ende"));
  BuchWindo(ctx);
  BindF2(ctx);
}

}  // namespace vx::booking::ui
