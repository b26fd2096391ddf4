/*
 * Turns a typed tax code and amount into a split of gross, net and tax, and posts the result.
 * Steuerpruef looks the code up and leaves rate and code in the EntryState; StRechnen splits the
 * amount, optionally shows it for correction, and stores it in the journal line; PostCurrentLine
 * reads that line together with both results and updates the accounts. They have to run in this
 * order. The gross or net mode in ctx.g.b_buch decides which side of the split the user enters,
 * and BrutUmsch and NettUmsch switch it.
 */
#include "booking/ui/tax_split.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "data/files.h"
#include "master/tax.h"
#include "screen/field_editor.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/window.h"
#include "screen_data/field_values.h"
#include "screen_data/work_area_list.h"

namespace vx::booking::ui {
namespace {

namespace bu = data::buchen;
namespace stx = data::steuer;
using expr::Value;
using rules::AccountKind;
using screen::Screen;

// Marked as not returning, so the code after a failed check can use the result's value without a
// further branch.
[[noreturn]] void Fatal(const Status& s, std::string_view name, std::string_view procedure) {
  throw IoFatal(s, std::string(name), std::string(procedure));
}

void Check(const Status& s, std::string_view name, std::string_view procedure) {
  if (!s.ok()) Fatal(s, name, procedure);
}

// STEUER.DBF of the program directory, open in a free work area for the
// time of one look-up.
class TaxTable {
 public:
  // Resolves the table and its index, then opens both in a free work area. Each failure ends in
  // Fatal, so a constructed TaxTable has a table behind its operators.
  explicit TaxTable(BookingContext& ctx) : session_(ctx.session) {
    Result<std::string> path = ctx.dirs.FindInProgramDir(stx::kFile);
    if (!path.ok()) Fatal(path.status(), stx::kFile, "STEUERPRUE");
    Result<std::string> index = ctx.dirs.NewFileInProgramDir(stx::kByMatch.file);
    if (!index.ok()) Fatal(index.status(), stx::kByMatch.file, "STEUERPRUE");
    data::UseOptions use;
    use.alias = "STEUER";
    // Without network operation the table is opened for exclusive use.
    use.exclusive = !ctx.g.s_netz;
    use.indexes = {{*index, std::string(stx::kByMatch.key)}};
    area_ = session_.FreeArea();
    Result<data::WorkArea*> a = session_.UseIn(area_, *path, use);
    if (!a.ok()) Fatal(a.status(), stx::kFile, "STEUERPRUE");
    table_ = *a;
  }
  // Closes by area number, so the table goes away on every path out of the block that holds the
  // object, exceptions included.
  ~TaxTable() { session_.Close(area_); }
  data::WorkArea& operator*() { return *table_; }
  data::WorkArea* operator->() { return table_; }

 private:
  data::Session& session_;
  int area_ = 0;
  data::WorkArea* table_ = nullptr;
};

// Lets the user pick a tax code and leaves the table on the chosen record; the caller reads the
// choice from there. Screen, colour, selected work area and the mask's keys are put back before it
// returns.
void ShowCodeList(BookingContext& ctx, screen::MaskState& mask, data::WorkArea& steuer) {
  Screen& s = ctx.s;
  // Rows 0 to 24 and columns 0 to 79 are the whole screen, so the message line comes back as well.
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  const screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
  screen::Nachricht(s, 1, Dos("Bitte wählen Sie einen Steuersatz!"));
  screen::GetKeyAus(s);
  screen_data::WorkAreaSource source(steuer, ctx.session.scope());
  screen::ListSpec spec;
  spec.yo = 14, spec.xo = 36, spec.yu = 20, spec.xu = 75;
  spec.line = [&steuer] {
    Result<Value> rate = steuer.Get(stx::kASatz);
    return std::string(steuer.Raw(stx::kMatch)) + "  " +
           (rate.ok() ? rate->number() : Money()).Format(10, 2) + "  " +
           std::string(steuer.Raw(stx::kBemerkung));
  };
  // ST_1, the tax-rate list's choice function, is called by name and reads
  // the code of the current work area; without a registry the call fails
  // like any undefined procedure.
  static const expr::Registry kNoProcedures;
  spec.choice = screen_data::ChoiceByName(ctx.registry != nullptr ? *ctx.registry : kNoProcedures,
                                          "ST_1", ctx.session.scope());
  // The choice function reads the current work area, so the tax table must be selected while the
  // list runs, and the caller's area again afterwards.
  const int selected = ctx.session.selected();
  ctx.session.Select(steuer.number());
  screen::Liste(s, source, spec);
  ctx.session.Select(selected);
  screen::GetKeyEin(mask);
  s.SetColor(colour);
  s.grid().Restore(saved);
}

// The calculation window of ST_RECHNEN and its F3 change of the tax.
class Calculation {
 public:
  // The tax of the split passed in is kept a second time as the computed tax; split_ may change
  // later, computed_tax_ does not.
  Calculation(BookingContext& ctx, rules::VatSplit split, Money rate, AccountKind kind)
      : ctx_(ctx), s_(ctx.s), split_(split), computed_tax_(split.tax), rate_(rate), kind_(kind) {}

  bool gross() const { return ctx_.g.b_buch; }
  const rules::VatSplit& split() const { return split_; }
  // Compares values rather than noting an edit: entering the computed tax again does not count as
  // a change.
  bool changed() const { return split_.tax != computed_tax_; }

  void Show();

 private:
  void Draw();
  void Values();
  void ChangeTax();
  std::string Label(bool gross_side) const;

  BookingContext& ctx_;
  Screen& s_;
  rules::VatSplit split_;
  Money computed_tax_;
  Money rate_;
  AccountKind kind_;
};

// Draw asks for the entered side at the top and the opposite one at the bottom. Only the net side
// has a different name for asset bookings.
std::string Calculation::Label(bool gross_side) const {
  if (gross_side) return " Bruttobetrag                    ";
  if (ctx_.g.uebergabe == app::BookingKind::abuch) return " Anschaffungswert                ";
  return " Nettobetrag                     ";
}

void Calculation::Values() {
  const screen::ColorSpec before = s_.color();
  s_.SetColor(s_.colors.f_hilfehel);
  const rules::VatSplit shown = split_;
  // The entered side stands on top and the result below the line. A split of gross 119, tax 19 and
  // net 100 shows 119, 19, 100 in gross mode and 100, 19, 119 in net mode.
  s_.Say(15, 52, (gross() ? shown.gross : shown.net).Round(2).Format(14, 2));
  s_.Say(16, 52, shown.tax.Round(2).Format(14, 2));
  s_.Say(18, 52, (gross() ? shown.net : shown.gross).Round(2).Format(14, 2));
  s_.SetColor(before);
}

void Calculation::Draw() {
  s_.SetColor(s_.colors.f_hilfehel);
  // The cleared area is the inside of the frame, which runs one row and one column outside it.
  s_.Clear({15, 34, 18, 70});
  s_.Frame({14, 33, 19, 71}, screen::BoxStyle::double_line);
  screen::Schatten(s_, 14, 33, 19, 71);
  const std::string currency(Trim(ctx_.g.b_waehrung));
  s_.Say(15, 34, Label(gross()) + currency);
  s_.Say(16, 34, std::string(33, ' '));
  s_.Say(17, 34, " " + std::string(35, '\xC4') + " ");
  s_.Say(18, 34, Label(!gross()) + currency);
  // In gross mode the tax is taken off the amount to reach the net, in net mode it is added. Money
  // accounts show the words for no tax, without a sign.
  const char* sign = gross() ? "- " : "+ ";
  std::string tax = kind_ == AccountKind::money    ? "Keine Steuer"
                    : kind_ == AccountKind::income ? std::string(sign) + "Umsatzsteuer"
                                                   : std::string(sign) + "Vorsteuer";
  s_.Say(16, 35, tax);
  // The amounts come last because they are written at column 52, over the blanks that end the
  // labels.
  Values();
}

void Calculation::ChangeTax() {
  screen::HotKeys& keys = s_.hot_keys();
  // F3 is taken off during the input so that the change cannot be started again from inside
  // itself; it is bound again at the end.
  keys.BindDirect(screen::K_F3, {});
  screen::Nachricht(s_, 1, Dos("Ändern Sie bitte den Steuerbetrag !"));
  Value tax = Value::Number(split_.tax.Round(2), 2, 14);
  screen::FieldEditOptions opt;
  opt.attr = s_.color().enhanced;
  const bool komma = ctx_.g.strich;
  screen_data::EditField(
      s_, 16, 52, tax, screen::Picture::Parse(komma ? "@E 99999999999.99" : "99999999999.99"), opt);
  screen::Nachricht(s_, 1, Dos("Steueränderung übernehmen (J/N) ?"));
  s_.Beep();
  // The range is looked at only after a yes. After a no, or an amount out of range, split_ keeps
  // its tax.
  if (screen::Antwort(s_)) {
    const Money t = tax.number();
    // In gross mode the tax cannot exceed the gross amount: with gross 119 a tax of 119 is
    // accepted and 120 refused. In net mode there is no such bound, and a fixed ceiling takes its
    // place.
    const Money limit = gross() ? split_.gross : Money::FromInt(999999999);
    if (t.Sign() < 0 || t > limit) {
      screen::Nachricht(
          s_, 1,
          Dos("Der Steuerbetrag muß zwischen 0 und dem Bruttobetrag liegen - beliebige Taste"));
      s_.Brumm();
      screen::Warte(s_);
    } else {
      split_ = rules::WithTax(split_, t, gross());
    }
  }
  // Redraws from split_, so a refused or declined input disappears from the window.
  Values();
  keys.BindDirect(screen::K_F3, [this] { ChangeTax(); });
  // Show is still waiting for a key when F3 brings control here. The Return put into the keyboard
  // buffer answers that wait, so the window closes after one change, whether it was taken or not.
  s_.input().Keyboard(screen::KeySeq{screen::K_ENTER});
}

void Calculation::Show() {
  const screen::ColorSpec before = s_.color();
  screen::HotKeys& keys = s_.hot_keys();
  // With a rate of 0 there is no tax to correct, so neither F3 nor the beep is offered.
  if (!rate_.IsZero()) {
    if (ctx_.g.xyz_aender) {
      keys.BindDirect(screen::K_F3, [this] { ChangeTax(); });
      screen::Nachricht(s_, 1, Dos("<F3>=Steuerbetrag ändern  <RETURN>=Steuerbetrag ok!"));
    }
    s_.Beep();
  }
  Draw();
  // Esc gets a procedure that does nothing for the length of the wait; the empty binding below
  // takes it off again. F3 is cleared too, since ChangeTax binds it anew and its procedure refers
  // to this object.
  keys.BindDirect(screen::K_ESC, [] {});
  screen::Warte(s_);
  keys.BindDirect(screen::K_ESC, {});
  keys.BindDirect(screen::K_F3, {});
  s_.SetColor(before);
}

}  // namespace

// Checks the tax code and fills st.st_berechn with the rate and st.st_match with the code. An
// unknown code opens the list, and the record chosen there is taken over in the same call, while
// the result tells the mask to stay on the field. The work area of the tax table lasts only for
// the inner block and is closed before the journal is written.
screen::MaskResult Steuerpruef(BookingContext& ctx, EntryState& st, screen::MaskState& mask,
                               const std::string& code) {
  BuchWindo(ctx);
  screen::MaskResult result = screen::kMaskGoOn;
  {
    TaxTable steuer(ctx);
    const bool no_tax = rules::CarriesNoTax(st.st_art, st.stelle);
    // Codes are right-aligned in two places: "1" is sought as a blank and 1. The same form is used
    // when the code is stored.
    Check(steuer->Seek(Value::Char(PadLeft(Trim(code), 2))), stx::kFile, "STEUERPRUE");
    if (!steuer->Found()) {
      Check(steuer->GoTop(), stx::kFile, "STEUERPRUE");
      if (!no_tax) {
        ShowCodeList(ctx, mask, *steuer);
        result = screen::kMaskStayHere;
      }
    }
    // Where no tax applies, the typed code does not matter: the first record of the table supplies
    // the code and the rate is set to 0.
    if (no_tax) {
      Check(steuer->GoTop(), stx::kFile, "STEUERPRUE");
      st.st_berechn = Money();
      st.st_match = std::string(steuer->Raw(stx::kMatch));
      const screen::ColorSpec before = ctx.s.color();
      ctx.s.SetColor(ctx.s.colors.f_menudunk);
      ctx.s.Say(15, 22, st.st_match);
      ctx.s.SetColor(before);
    } else {
      // The pointer can be past the end after the list, where there is no record to read; the last
      // one is used then.
      if (steuer->Eof()) Check(steuer->GoBottom(), stx::kFile, "STEUERPRUE");
      Result<master::TaxRecord> r = master::ReadTaxRecord(*steuer);
      if (!r.ok()) Fatal(r.status(), stx::kFile, "STEUERPRUE");
      // The rate is chosen by date, from kbr_dat and the working date of the booking.
      st.st_berechn = rules::ValidRate(master::TaxCodeOf(*r), ctx.g.kbr_dat, ctx.g.neu_datum);
      st.st_match = PadLeft(Trim(r->match), 2);
    }
  }
  screen::Nachricht(ctx.s, 1,
                    Dos("Bitte geben Sie die Buchungs-Daten ein  <F1>=Hilfe  <ESC>=Abbruch"));
  Check(ctx.journal->Put(bu::kSteuersatz, Value::Char(st.st_match)), bu::kFile, "STEUERPRUE");
  // Open items keep the rate in the line as well. Their result is replaced by the end of the mask,
  // even when the list was shown for an unknown code.
  if (ctx.g.uebergabe == app::BookingKind::obuch) {
    Check(ctx.journal->Put(data::offpost::kASatz, Value::Number(st.st_berechn, 2)),
          data::offpost::kFile, "STEUERPRUE");
    result = screen::kMaskEnd;
  }
  BuchWindo(ctx);
  return result;
}

// Splits the amount, shows it if b_bere is set, and stores the split in the current journal line.
// Without the window the computed tax is stored as it is and changed_by_hand stays false.
SplitResult StRechnen(BookingContext& ctx, Money rate, Money amount, AccountKind kind) {
  BuchWindo(ctx);
  const bool gross = ctx.g.b_buch;
  Calculation calc(ctx, rules::Split(amount, rate, gross), rate, kind);
  if (ctx.g.b_bere) calc.Show();
  SplitResult r;
  // Read from calc after Show, so that a tax changed with F3 is the one stored.
  r.stored = rules::Stored(calc.split(), gross);
  r.changed_by_hand = calc.changed();
  // Asset bookings have their own store function; only the other kinds record whether the tax was
  // changed by hand.
  if (ctx.g.uebergabe == app::BookingKind::abuch) {
    Check(StoreSplit(*ctx.journal, r.stored), data::anlagen::kFile, "ST_RECHNEN");
  } else {
    Check(StoreAmounts(*ctx.journal, r.stored, r.changed_by_hand), bu::kFile, "ST_RECHNEN");
  }
  return r;
}

// Posts the journal line the pointer stands on, so Steuerpruef and StRechnen must have run for
// this same line. Account and contra account come from the line, the tax accounts from the chart,
// rate and code from st, and the amounts from split.
void PostCurrentLine(BookingContext& ctx, const EntryState& st, const SplitResult& split) {
  data::WorkArea* chart = ctx.session.Find(data::konten::kYearAlias);
  if (chart == nullptr) Fatal(Status::NotFound("RAHMEN"), "RAHMEN", "ST_RECHNEN");
  data::WorkArea& j = *ctx.journal;
  const std::string kontonr(TrimRight(j.Raw(bu::kKontonr)));
  Result<ChartFacts> facts = FactsOf(*chart, kontonr);
  if (!facts.ok()) Fatal(facts.status(), kontonr, "ST_RECHNEN");
  rules::Booking b;
  // The posting month follows the working date, not the DATUM field of the line.
  b.month = ctx.g.neu_datum.month();
  b.kind = st.st_art;
  b.account = kontonr;
  b.chart_record = st.stelle;
  b.money_account = std::string(TrimRight(j.Raw(bu::kGegen)));
  b.input_tax_account = facts->input_tax_account;
  b.output_tax_account = facts->output_tax_account;
  // The code is kept as text and becomes a whole number here; text that is not a number gives 0.
  b.tax_code = static_cast<int>(Money::Parse(st.st_match).value_or(Money()).Truncated());
  b.rate = st.st_berechn;
  b.gross = split.stored.gross;
  b.net = split.stored.net;
  b.tax = split.stored.tax;
  StatisticsFile stats;
  Result<std::string> path = ctx.dirs.Find(data::mand_st::kFile);
  if (!path.ok()) Fatal(path.status(), data::mand_st::kFile, "ST_RECHNEN");
  stats.path = *path;
  stats.shared = ctx.g.s_netz;
  // Every index of the statistics file is passed along with its key, so the store can open them
  // together with the table.
  for (const data::IndexRef& i : data::IndexesOf(data::TableId::mand_st)) {
    Result<std::string> file = ctx.dirs.NewFile(i.file);
    if (!file.ok()) Fatal(file.status(), i.file, "ST_RECHNEN");
    stats.indexes.push_back({*file, i.key});
  }
  PostingStore store(ctx.session, *chart, stats);
  // The undo record has to be in place before PostBooking, which does the writing.
  store.SetUndo(ctx.undo);
  Check(store.PostBooking(rules::PlanPosting(b)), kontonr, "ST_RECHNEN");
  screen::Nachricht(ctx.s, 1, ctx.g.std_nr2);
}

// Both mode texts are equally long, so switching between gross and net leaves nothing of the old
// text behind. A kind outside the three gives an empty line.
std::string StatusLine(app::BookingKind kind, bool gross) {
  const char* mode = gross ? "Buchungsart: Brutto " : "Buchungsart: Netto  ";
  switch (kind) {
    case app::BookingKind::gbuch:
      return Dos(std::string("  Geschäftsbuchungen │ <ALT>+<B>=Brutto  <ALT>+<N>=Netto  │ ") +
                 mode);
    case app::BookingKind::obuch:
      return Dos(std::string(" Offene Posten      │  <ALT>+<B>=Brutto  <ALT>+<N>=Netto  │ ") +
                 mode);
    case app::BookingKind::abuch:
      return Dos(std::string(" Anlage-Buchungen │   <ALT>+<B>=Brutto  <ALT>+<N>=Netto   │ ") +
                 mode);
  }
  return {};
}

// Only sets the mode and renews the status line; amounts already stored are not split again.
void BrutUmsch(BookingContext& ctx) {
  ctx.g.b_buch = true;
  screen::Nachricht(ctx.s, 24, StatusLine(ctx.g.uebergabe, true));
}

void NettUmsch(BookingContext& ctx) {
  ctx.g.b_buch = false;
  screen::Nachricht(ctx.s, 24, StatusLine(ctx.g.uebergabe, false));
}

// Shows the notice on rounding differences, waits for a key and then draws the client screen
// again. With d_info set it returns before touching the screen.
void Rundungsfe(app::Globals& g, Screen& s) {
  if (g.d_info) return;
  s.Beep();
  s.SetColor(s.colors.f_getaktiv);
  s.Frame({8, 4, 21, 73}, screen::BoxStyle::double_line);
  screen::Schatten(s, 8, 4, 21, 73);
  s.Clear({9, 5, 20, 72});
  static const struct {
    int row;
    const char* text;
  } kLines[] = {
      {10, "                        A C H T U N G !!!                         "},
      {12, " Bei der Monitor-Kurzauswertung sind Rundungsfehler gegenüber der "},
      {13, " Druckauswertung nicht ganz auszuschließen! Diese entstehen durch "},
      {14, " unterschiedliche Berechnung der Gesamtbeträge. Die genauen Daten "},
      {15, " erhalten Sie jedoch nur bei der Auswertung auf dem Drucker.      "},
      {17, " Wenn Sie diesen Hinweis zur Kenntnis genommen haben, können Sie  "},
      {18, " in den Standard-Einstellungen vorgeben, ob er weiter erscheinen  "},
      {19, " soll oder nicht!                                                 "},
  };
  for (const auto& l : kLines) s.Say(l.row, 6, Dos(l.text));
  screen::Warte(s);
  // The two flags pass through local variables and are written back after the call, so changes
  // made to them by Mandohne end up in g.
  bool anzeige = g.anzeige, oben = g.p_zeigeobe;
  screen::Mandohne(s, {g.mname, g.mstrasse, g.mplz, g.mort, g.gb_datum, g.kal_jahr}, anzeige, oben);
  g.anzeige = anzeige;
  g.p_zeigeobe = oben;
}

}  // namespace vx::booking::ui
