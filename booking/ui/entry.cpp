/*
 * Carries one new booking from an empty journal line to a saved record, or takes it back. JlBuchen
 * opens the undo work, appends the line and raises the counters, then BMaske runs the mask. The
 * mask calls BuchUf per field, which sends a field being left through CheckLeft to its own check.
 * The checks write into the journal record, note accepted values in EntryState and steer the mask
 * by their result and by typed-ahead keys. The erlaubt flag of the last check decides between
 * saving and removing the line.
 */
#include "booking/ui/entry.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/numbering.h"
#include "booking/posting_store.h"
#include "booking/ui/entry_save.h"
#include "booking/ui/entry_support.h"
#include "booking/ui/macro.h"
#include "booking/ui/tax_split.h"
#include "booking/ui/work_log.h"
#include "data/expr/expr.h"
#include "data/files.h"
#include "rules/booking_account.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/liste_awahl.h"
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
using expr::Value;
using rules::AccountKind;
using screen::K_ENTER;
using screen::KeySeq;
using namespace entry_support;

void Queue(BookingContext& ctx, KeySeq keys) { ctx.s.input().Keyboard(std::move(keys)); }

// The fields of the current journal line as the mask's variables.
class JournalVariables : public screen_data::MaskVariables {
 public:
  explicit JournalVariables(BookingContext& ctx) : ctx_(ctx) {}
  Value Get(std::string_view name) override {
    Result<Value> v = ctx_.journal->Get(name);
    // The dereference below relies on Check not returning for a bad status.
    if (!v.ok()) Check(v.status(), name, "B_MASKE");
    return *v;
  }
  void Set(std::string_view name, const Value& value) override {
    Check(ctx_.journal->Put(name, value), name, "B_MASKE");
  }

 private:
  BookingContext& ctx_;
};

// The mask's fields by number.
enum MaskFieldNo { kKonto = 1, kDatum, kBeleg, kText, kBetrag, kSteuer, kGegen };

// An empty handler replaces whatever was bound to the key before.
void Unbind(BookingContext& ctx, std::initializer_list<int> keys) {
  for (int k : keys) ctx.s.hot_keys().BindDirect(k, {});
}

// Without a registry, or when the name is not registered, the key keeps its present binding. The
// handler holds its own copy of the name but only a reference to ctx, so ctx has to live as long
// as the binding.
void BindProcedure(BookingContext& ctx, int key, std::string_view name) {
  if (ctx.registry == nullptr || !ctx.registry->Contains(name)) return;
  ctx.s.hot_keys().BindDirect(
      key, [&ctx, name = std::string(name)] { ctx.registry->Call(name, {}, ctx.session.scope()); });
}

void Letztebuch(BookingContext& ctx);

// Runs when the account field is entered and again after the account list, which switches these
// keys off. CheckLeft takes them away when a field is left. F8 and F9 are not bound here but in
// CheckDate.
void BindAccountKeys(BookingContext& ctx) {
  ctx.s.hot_keys().BindDirect(screen::K_F2, [&ctx] { Makrotext(ctx); });
  ctx.s.hot_keys().BindDirect(screen::K_F10, [&ctx] { Letztebuch(ctx); });
  if (ctx.g.uebergabe == app::BookingKind::obuch && ctx.g.aktiv) {
    BindProcedure(ctx, screen::K_F3, "SCHNITTSTE");
  }
}

// The counter of the booking's kind moved by `by`, the number rebuilt and
// typed into the document-number field. A counter at 0 or at its last
// number does not move further: the error tone, and the number stays.
void BelStep(BookingContext& ctx, EntryState& st, int by) {
  if (!StepCounter(ctx.g.nummer, st.st_art, by)) {
    ctx.s.Brumm();
    return;
  }
  const std::string number = DocumentNumber(ctx.g.nummer, st.st_art);
  // The number goes into the record here and is typed into the field below, so that both hold the
  // same value when the field is left.
  Check(ctx.journal->Put(bu::kBeleg, Value::Char(number)), bu::kBeleg, "BEL_AB");
  constexpr int kCtrlY = 25;  // clears the field to its end
  KeySeq keys{screen::K_HOME, kCtrlY};
  for (int c : screen::KeysOf(number)) keys.push_back(c);
  ctx.s.input().Prepend(keys);
}

// BEL_AB / BEL_AUF: F8 and F9, the document number one down / up.
void BelAb(BookingContext& ctx, EntryState& st) { BelStep(ctx, st, -1); }
void BelAuf(BookingContext& ctx, EntryState& st) { BelStep(ctx, st, 1); }

// LETZTEBUCH: F10 fills the mask with the last saved booking.
void Letztebuch(BookingContext& ctx) {
  if (!ctx.g.letzte_buchung) return;
  const app::LastBooking& l = *ctx.g.letzte_buchung;
  // One blank value or a zero amount is enough to drop the repeat. The journal line is then left
  // untouched and l_buch is off, so the account check does not type ahead.
  if (IsBlank(l.ell_kon) || l.ell_dat.empty() || IsBlank(l.ell_bel) || IsBlank(l.ell_tex) ||
      l.ell_bet.IsZero() || IsBlank(l.ell_ste) || IsBlank(l.ell_geg)) {
    ctx.g.l_buch = false;
    return;
  }
  // CheckAccount and CheckAssetAccount read this flag: they pass over the next field with a Return
  // and have the mask redisplayed, so that the values put below become visible.
  ctx.g.l_buch = true;
  data::WorkArea& j = *ctx.journal;
  Check(j.Put(bu::kKontonr, Value::Char(l.ell_kon)), bu::kFile, "LETZTEBUCH");
  Check(j.Put(bu::kDatum, Value::FromDate(l.ell_dat)), bu::kFile, "LETZTEBUCH");
  Check(j.Put(bu::kBeleg, Value::Char(l.ell_bel)), bu::kFile, "LETZTEBUCH");
  Check(j.Put(bu::kText, Value::Char(l.ell_tex)), bu::kFile, "LETZTEBUCH");
  Check(j.Put(bu::kBetrag, Value::Number(l.ell_bet, 2)), bu::kFile, "LETZTEBUCH");
  Check(j.Put(bu::kSteuersatz, Value::Char(l.ell_ste)), bu::kFile, "LETZTEBUCH");
  Check(j.Put(bu::kGegen, Value::Char(l.ell_geg)), bu::kFile, "LETZTEBUCH");
  // The account number is typed rather than only stored, so that it runs through the same account
  // check as one entered by hand. The six deletions empty the field first; account numbers are
  // padded to six characters elsewhere too.
  KeySeq keys(6, screen::K_DEL);
  for (int c : screen::KeysOf(Trim(l.ell_kon))) keys.push_back(c);
  keys.push_back(K_ENTER);
  ctx.s.input().Prepend(keys);
}

// The message lines are literals and are converted by Dos here. Clearing erlaubt holds only until
// the next BuchUf call, which sets it again, so BMaske sees the verdict of the last check.
screen::MaskResult Refuse(BookingContext& ctx, EntryState& st, const char* line1,
                          const char* line2) {
  st.erlaubt = false;
  screen::Warnung(ctx.s, Dos(line1), Dos(line2));
  return screen::kMaskRestore;
}

// The lines of a rules::Refusal are shown as they come, without the Dos conversion of the other
// overload.
screen::MaskResult Refuse(BookingContext& ctx, EntryState& st, const rules::Refusal& r) {
  st.erlaubt = false;
  screen::Warnung(ctx.s, r.zeile_1, r.zeile_2);
  return screen::kMaskRestore;
}

// The counter of the booking has gone past the last number its field in
// the numbering record holds: the booking could not be saved.
screen::MaskResult RefuseUsedUpNumbers(BookingContext& ctx, EntryState& st) {
  return Refuse(ctx, st, "Die Belegnummern dieses Jahrgangs sind aufgebraucht.",
                "Bitte neue laufende Nummer in den Mandanten-Einstellungen.");
}

// Walks the whole chart in its current order and filter. The account the chart stands on is
// counted as well: with money accounts 1000 and 1200 the result is 2, whichever of them is being
// booked.
int CountMoneyAccounts(data::WorkArea& chart) {
  // The caller still needs the chart on the booking account, so the position is kept and restored
  // after the walk.
  const uint32_t recno = chart.RecNo();
  int n = 0;
  Check(chart.GoTop(), "RAHMEN", "BUCH_UF");
  for (; !chart.Eof(); Check(chart.Skip(1), "RAHMEN", "BUCH_UF")) {
    if (chart.Raw(ko::kArt) == ko::kMoney) ++n;
  }
  Check(chart.Goto(recno), "RAHMEN", "BUCH_UF");
  return n;
}

// The account the chart stands on after the look-up of the account field.
rules::BookingAccount AccountOf(data::WorkArea& chart, bool found) {
  rules::BookingAccount a;
  a.found = found;
  a.recno = chart.RecNo();
  const std::string_view art = chart.Raw(ko::kArt);
  rules::AccountKind kind;
  // The kind is taken over only for an account that was found and whose type field is exactly one
  // valid letter; otherwise a.kind keeps its default.
  if (found && art.size() == 1 && rules::ParseAccountKind(art[0], &kind)) a.kind = kind;
  // Only a money transfer asks for the chart's other money accounts.
  if (a.kind == rules::AccountKind::money) a.money_accounts = CountMoneyAccounts(chart);
  return a;
}

// A new open item gets the next item number and the kind of its account.
void NumberOpenItem(BookingContext& ctx, std::string_view art) {
  namespace op = data::offpost;
  data::WorkArea& a = *ctx.journal;
  const uint32_t recno = a.RecNo();
  // The bottom record in the current order supplies the number: 41 there gives 42 here.
  Check(a.GoBottom(), op::kFile, "BUCH_UF");
  Result<Value> last = a.Get(op::kSatznummer);
  Check(last.status(), op::kFile, "BUCH_UF");
  const int64_t next = last->number().Truncated() + 1;
  // Back to the new item before the two Puts, which would otherwise overwrite the bottom record.
  Check(a.Goto(recno), op::kFile, "BUCH_UF");
  Check(a.Put(op::kAr, Value::Char(art)), op::kFile, "BUCH_UF");
  Check(a.Put(op::kSatznummer, Value::Int(next)), op::kFile, "BUCH_UF");
}

// A macro or the repeated last booking filled the other fields before the
// account was taken: the mask shows them at once (redisplay instead of go on).
screen::MaskResult ShowFilledFields(BookingContext& ctx, const EntryState& st,
                                    screen::MaskResult result) {
  if (result == screen::kMaskGoOn && st.erlaubt && (ctx.g.makro || ctx.g.l_buch)) {
    return screen::kMaskRedisplay;
  }
  return result;
}

// The account field of business bookings and open items.
screen::MaskResult CheckAccount(BookingContext& ctx, EntryState& st, screen::MaskState& mask) {
  data::WorkArea& chart = Chart(ctx);
  const std::string kontonr = Field(ctx, bu::kKontonr);
  Result<bool> found = SeekAccount(chart, kontonr);
  Check(found.status(), "RAHMEN", "BUCH_UF");
  // The record number is kept because CheckAmount needs it for the tax question after the chart
  // has moved on. A pick from the account list types the number and a Return, so this check runs
  // again and stelle follows the choice.
  st.stelle = static_cast<int>(chart.RecNo());
  const std::string_view art = *found ? chart.Raw(ko::kArt) : std::string_view();
  const bool op = ctx.g.uebergabe == app::BookingKind::obuch;
  // Happens before the account is judged; for an account not found the type is stored empty, and a
  // later pass through this check writes it anew.
  if (op) NumberOpenItem(ctx, art);
  screen::MaskResult result;
  const rules::BookingArea area =
      op ? rules::BookingArea::open_items : rules::BookingArea::business;
  if (std::optional<rules::Refusal> r =
          rules::BookingAccountRefusal(area, AccountOf(chart, *found))) {
    result = Refuse(ctx, st, *r);
  } else {
    result = Kontopruef(ctx, st, mask, kontonr, "KONTONR");
  }
  // Only an accepted number is noted. StaleField compares against it, so a later change that
  // skipped this check is noticed before the mask ends.
  if (result == screen::kMaskGoOn && st.erlaubt) st.checked.konto = kontonr;
  if ((ctx.g.makro || ctx.g.l_buch) && st.erlaubt) Queue(ctx, {K_ENTER});
  return ShowFilledFields(ctx, st, result);
}

// The account field of asset bookings: only asset accounts.
screen::MaskResult CheckAssetAccount(BookingContext& ctx, EntryState& st, screen::MaskState& mask) {
  data::WorkArea& chart = Chart(ctx);
  const std::string kontonr = Field(ctx, bu::kKontonr);
  Result<bool> found = SeekAccount(chart, kontonr);
  Check(found.status(), "RAHMEN", "BUCH_UF");
  st.stelle = static_cast<int>(chart.RecNo());
  screen::MaskResult result;
  if (std::optional<rules::Refusal> r =
          rules::BookingAccountRefusal(rules::BookingArea::assets, AccountOf(chart, *found))) {
    result = Refuse(ctx, st, *r);
  } else {
    result = Kontopruef(ctx, st, mask, kontonr, "KONTONR");
  }
  if (result == screen::kMaskGoOn && st.erlaubt) st.checked.konto = kontonr;
  // Differs from CheckAccount: a macro passes over two fields here, a repeated booking over one.
  // With both flags set the macro decides.
  if (ctx.g.makro && st.erlaubt) {
    Queue(ctx, {K_ENTER, K_ENTER});
  } else if (ctx.g.l_buch && st.erlaubt) {
    Queue(ctx, {K_ENTER});
  }
  return ShowFilledFields(ctx, st, result);
}

screen::MaskResult CheckDate(BookingContext& ctx, EntryState& st, screen::MaskState& mask) {
  screen::MaskResult result = screen::kMaskGoOn;
  app::Globals& g = ctx.g;
  // F8 and F9 are bound on leaving the date because the document number comes next. CheckLeft has
  // just unbound them and does so again when that field is left. The handlers keep a reference to
  // st.
  if (Automatic(g.nummer)) {
    ctx.s.hot_keys().BindDirect(screen::K_F8, [&ctx, &st] { BelAb(ctx, st); });
    ctx.s.hot_keys().BindDirect(screen::K_F9, [&ctx, &st] { BelAuf(ctx, st); });
    // A booking being changed keeps the document number it has; any other gets the number of its
    // kind's counter, written even if the date turns out wrong below.
    if (st.programm != "aendern") {
      if (!CounterFits(g.nummer, st.st_art)) return RefuseUsedUpNumbers(ctx, st);
      Check(ctx.journal->Put(bu::kBeleg, Value::Char(DocumentNumber(g.nummer, st.st_art))),
            bu::kBeleg, "BUCH_UF");
      // The number was put into the record behind the mask's back, so the mask has to be drawn
      // again.
      result = screen::kMaskRedisplay;
    }
  }
  const Date d = DateOf(ctx);
  // With kbr_dat in 2023, 31.12.2022 is refused and 01.01.2023 accepted. An empty date gets the
  // year message first and then the more exact one on the same screen line.
  if (d.empty() || d.year() != g.kbr_dat.year()) {
    screen::Nachricht(ctx.s, 1,
                      Dos("Buchung im gewählten Kalenderjahr nicht möglich - beliebige Taste"));
    ctx.s.Brumm();
    if (d.empty()) {
      screen::Nachricht(ctx.s, 1, Dos("Ungültiges Datum - beliebige Taste"));
      ctx.s.Brumm();
    }
    screen::Warte(ctx.s);
    // Without an accepted date the remembered one falls back to kbr_dat, which JlBuchen would put
    // into the next new line.
    g.nummer.mmerk_dat = g.kbr_dat;
    screen::Nachricht(ctx.s, 1, AccountHelpLine(g));
    // The document number built above is shown while the date is corrected.
    if (result == screen::kMaskRedisplay) screen::GetAusschn(mask, mask.zeile1);
    return screen::kMaskStayHere;
  }
  // The accepted date is remembered as the default that JlBuchen writes into the next new line.
  g.neu_datum = g.nummer.mmerk_dat = d;
  st.checked.datum = d;
  // An asset record has a date field of its own, which is kept equal to the booking date.
  if (g.uebergabe == app::BookingKind::abuch) {
    Check(ctx.journal->Put(data::anlagen::kAnDatum, Value::FromDate(d)), data::anlagen::kFile,
          "BUCH_UF");
  }
  return result;
}

screen::MaskResult CheckAmount(BookingContext& ctx, EntryState& st) {
  const Money amount = Amount(ctx);
  // Only zero holds the cursor here; a negative amount passes on.
  if (amount.IsZero()) return screen::kMaskStayHere;
  // The queued Return passes over the tax code, the field that follows, for a macro or an account
  // whose bookings carry no tax.
  if (ctx.g.makro || rules::CarriesNoTax(st.st_art, st.stelle)) Queue(ctx, {K_ENTER});
  st.st_betrag = amount;
  st.checked.betrag = amount;
  if (ctx.g.uebergabe == app::BookingKind::obuch) {
    // The partial sum of an open item starts out as the full amount.
    Check(ctx.journal->Put(data::offpost::kTeilsumme, Value::Number(amount, 2)),
          data::offpost::kFile, "BUCH_UF");
  }
  return screen::kMaskGoOn;
}

// The refusal when the money account would become negative although its
// account forbids it.
std::optional<rules::Refusal> NegativeRefusal(BookingContext& ctx, const EntryState& st,
                                              data::WorkArea& chart) {
  // The chart must stand on the money account, since its balance and its overdraft flag are read
  // from the current record.
  Result<Value> eb = chart.Get(ko::kEb);
  Check(eb.status(), "RAHMEN", "BUCH_UF");
  // The check uses the gross amount as it will be stored, which can differ from the amount typed.
  const rules::VatSplit split =
      rules::Stored(rules::Split(st.st_betrag, st.st_berechn, ctx.g.b_buch), ctx.g.b_buch);
  // When a changed booking stays on its money account, its old effect is undone first. With a
  // balance of 100 and an old expense of 80, the account had 180 before; a new expense of 150
  // leaves 30 and is allowed. On a different money account there is nothing to undo.
  const bool same_account = st.programm == "aendern" && Field(ctx, bu::kGegen) == st.i_gegen;
  // Exactly an N forbids a negative balance; a blank flag permits it.
  return rules::MoneyAccountRefusal(chart.Raw(ko::kNegativ) != "N", eb->number(),
                                    same_account ? st.i_gegen_effect : Money(), st.st_art,
                                    split.gross);
}

// A field left by cursor-up is not checked; the mask is saved only when
// every value it posts has passed its check. Returns the first field whose
// value changed since, or 0.
int StaleField(BookingContext& ctx, const EntryState& st, bool with_code = true) {
  if (Field(ctx, bu::kKontonr) != st.checked.konto) return kKonto;
  if (DateOf(ctx) != st.checked.datum) return kDatum;
  if (IsBlank(ctx.journal->Raw(bu::kBeleg))) return kBeleg;
  if (IsBlank(ctx.journal->Raw(bu::kText))) return kText;
  if (Amount(ctx) != st.checked.betrag) return kBetrag;
  // The code is brought to the two-character width of st_match before comparing, so 7 typed
  // without a leading blank still matches. Open items skip this, as their code is only about to be
  // checked.
  if (with_code && PadLeft(Trim(ctx.journal->Raw(bu::kSteuersatz)), 2) != st.st_match) {
    return kSteuer;
  }
  return 0;
}

screen::MaskResult CheckMoneyAccount(BookingContext& ctx, EntryState& st, screen::MaskState& mask) {
  if (int stale = StaleField(ctx, st); stale != 0) {
    mask.getaktiv = stale;
    return screen::kMaskStayHere;
  }
  data::WorkArea& chart = Chart(ctx);
  // The filter compares upper-case numbers at their full field width of six, so the booking
  // account's own number is brought to that form. It keeps a transfer from naming the same account
  // on both sides.
  const std::string booking = PadRight(Upper(Field(ctx, bu::kKontonr)), 6);
  Check(chart.SetFilter("art = 'G' .and. upper(kontonr) <> " + expr::TextLiteral(booking)), "RAHMEN",
        "BUCH_UF");
  Check(chart.GoTop(), "RAHMEN", "BUCH_UF");
  screen::MaskResult result;
  // Nothing left under the filter means that no money account other than the booking account
  // exists.
  if (chart.Eof()) {
    result = Refuse(ctx, st, rules::NoMoneyAccountRefusal());
  } else {
    const std::string gegen = Field(ctx, bu::kGegen);
    Result<bool> found = SeekAccount(chart, gegen);
    Check(found.status(), "RAHMEN", "BUCH_UF");
    std::optional<rules::Refusal> negative;
    // The overdraft question makes sense only for an account that was found. For another entry
    // Kontopruef opens its list, which still runs under the filter and so offers just the
    // permitted money accounts.
    if (*found) negative = NegativeRefusal(ctx, st, chart);
    if (negative) {
      result = Refuse(ctx, st, *negative);
    } else {
      // A money account taken as typed completes the booking.
      result = Kontopruef(ctx, st, mask, gegen, "GEGEN") == screen::kMaskGoOn ? screen::kMaskEnd
                                                                              : screen::kMaskGoOn;
    }
  }
  // The filter has to go before returning: later look-ups of booking accounts would otherwise find
  // money accounts only. The stale return above leaves before the filter is set.
  Check(chart.SetFilter(""), "RAHMEN", "BUCH_UF");
  Check(chart.GoTop(), "RAHMEN", "BUCH_UF");
  return result;
}

screen::MaskResult CheckLeft(BookingContext& ctx, EntryState& st, screen::MaskState& mask,
                             const std::string& varname) {
  // Done ahead of the checks, so that no hot key of the field fires during a warning or in the
  // account list. CheckDate binds F8 and F9 anew afterwards.
  Unbind(ctx,
         {screen::K_F2, screen::K_F3, screen::K_F4, screen::K_F8, screen::K_F9, screen::K_F10});
  if (varname == "KONTONR") {
    return ctx.g.uebergabe == app::BookingKind::abuch ? CheckAssetAccount(ctx, st, mask)
                                                      : CheckAccount(ctx, st, mask);
  }
  if (varname == "DATUM") return CheckDate(ctx, st, mask);
  if (varname == "BELEG") {
    Unbind(ctx, {screen::K_F8, screen::K_F9});
    if (IsBlank(ctx.journal->Raw(bu::kBeleg))) return screen::kMaskStayHere;
    if (ctx.g.makro) Queue(ctx, {K_ENTER});
    screen::Nachricht(ctx.s, 1, AccountHelpLine(ctx.g));
    return screen::kMaskGoOn;
  }
  if (varname == "TEXT") {
    if (IsBlank(ctx.journal->Raw(bu::kText))) return screen::kMaskStayHere;
    // A macro passes over the amount only if it has filled it; otherwise the cursor waits there
    // for the user.
    if (ctx.g.makro && !Amount(ctx).IsZero()) Queue(ctx, {K_ENTER});
    return screen::kMaskGoOn;
  }
  if (varname == "BETRAG") return CheckAmount(ctx, st);
  if (varname == "STEUERSATZ") {
    const bool op = ctx.g.uebergabe == app::BookingKind::obuch;
    // For an open item no Return is queued, because no further field follows that could take it.
    if (ctx.g.makro && !op) Queue(ctx, {K_ENTER});
    // The code is the last field of an open item: the mask ends with it.
    if (int stale = op ? StaleField(ctx, st, false) : 0; stale != 0) {
      mask.getaktiv = stale;
      return screen::kMaskStayHere;
    }
    return Steuerpruef(ctx, st, mask, Field(ctx, bu::kSteuersatz));
  }
  if (varname == "GEGEN") return CheckMoneyAccount(ctx, st, mask);
  return screen::kMaskGoOn;
}

void ShowAccountName(BookingContext& ctx, bool money, std::string_view name) {
  const screen::ColorSpec before = ctx.s.color();
  ctx.s.SetColor(ctx.s.colors.f_menudunk);
  // The rows are those of the first and the seventh mask field, the mask starting at row 10.
  // Padding to 25 characters wipes a longer name shown before, and an empty name clears the place.
  ctx.s.Say(money ? 16 : 10, 30, PadRight(name, 25));
  ctx.s.SetColor(before);
}

// The account list of KONTOPRUEF; the choice is typed into the field.
void AccountList(BookingContext& ctx, EntryState& st, screen::MaskState& mask,
                 data::WorkArea& chart, bool by_number) {
  screen::Screen& s = ctx.s;
  // The whole screen is saved, as the list and its messages may draw over the mask.
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  const screen::ColorSpec colour = s.color();
  s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
  screen::Nachricht(s, 1, Dos("Bitte wählen Sie ein Konto  <F1>=Hilfe"));
  // Choosing by hand ends the repeat of the last booking, so the account check no longer types
  // ahead for it.
  ctx.g.l_buch = false;
  Unbind(ctx, {screen::K_F2, screen::K_F3, screen::K_F10});
  screen::GetKeyAus(s);
  screen_data::WorkAreaSource source(chart, ctx.session.scope());
  screen::ListSpec spec;
  spec.yo = 14, spec.xo = 27, spec.yu = 20, spec.xu = 75;
  // The line begins with what the chart is ordered by, number or name. A balance that cannot be
  // read is shown as zero.
  spec.line = [&chart, by_number] {
    Result<Value> eb = chart.Get(ko::kEb);
    const std::string saldo = (eb.ok() ? eb->number() : Money()).Format(10, 2);
    const std::string nr(chart.Raw(ko::kKontonr)), name(chart.Raw(ko::kKonto));
    return by_number ? nr + " " + name + " " + saldo : name + " " + nr + " " + saldo;
  };
  screen::AWahl1Options o;
  o.nummer_zuerst = by_number;
  o.ist_gegen = st.ist_gegen;
  o.kontonr = [&chart] { return std::string(Trim(chart.Raw(ko::kKontonr))); };
  spec.choice = screen::AWahl1(o);
  screen::Liste(s, source, spec);
  // Escape leaves the account field as it was. The key is read straight after the list, before
  // other input can replace it.
  const bool chosen = s.input().LastKey() != screen::K_ESC;
  if (chosen) {
    // The chosen number goes into the field, which is edited again: the
    // booking account confirmed at once, the money account awaiting Return.
    const std::string_view field = st.ist_gegen ? bu::kGegen : bu::kKontonr;
    Check(ctx.journal->Put(field, Value::Char(Trim(chart.Raw(ko::kKontonr)))), field, "KONTOPRUEF");
    s.input().Keyboard(st.ist_gegen ? KeySeq{} : KeySeq{K_ENTER});
  }
  BindAccountKeys(ctx);
  screen::GetKeyEin(mask);
  s.SetColor(colour);
  // The message and the account name are written after this, or the restored screen would cover
  // them.
  s.grid().Restore(saved);
  screen::Nachricht(s, 1, Dos("Bitte geben Sie die Buchungs-Daten ein  <F1>=Hilfe  <ESC>=Abbruch"));
  ShowAccountName(ctx, st.ist_gegen, chosen ? chart.Raw(ko::kKonto) : std::string_view());
}

}  // namespace

void BuchWindo(BookingContext& ctx) {
  const screen::ColorSpec before = ctx.s.color();
  ctx.s.SetColor(ctx.s.colors.f_menuhell);
  // The frame encloses the fields with one row below them: six fields of an open item end in row
  // 15, seven in row 16. MaskOf uses the same rows, so both change together.
  const int bottom = ctx.g.uebergabe == app::BookingKind::obuch ? 16 : 17;
  ctx.s.Frame({9, 7, bottom, 57}, screen::BoxStyle::double_line);
  screen::Schatten(ctx.s, 9, 7, bottom, 57);
  ctx.s.SetColor(before);
}

std::string AccountHelpLine(const app::Globals& g) {
  const bool last = g.letzte_buchung.has_value();
  const char* line;
  // The order of the cases matters: an open item with the F3 transfer gets that line even when
  // numbering is automatic, and F8 and F9 are then not mentioned.
  if (g.uebergabe == app::BookingKind::obuch && g.aktiv) {
    line = last ? "<RETURN>=Liste  <F2>=Texte  <F3>=OP aus VX-Auftrag  <F10>=letzte Buchung"
                : "<RETURN>=Auswahlliste  <F2>=Buchungstexte  <F3>=OP-Übernahme aus VX-Auftrag";
  } else if (Automatic(g.nummer)) {
    line = last ? "<RETURN>=Liste  <F2>=Texte  <F8>=Beleg-1  <F9>=Beleg+1  <F10>=letzte Buchung"
                : "<RETURN>=Liste  <F2>=Buchungstexte  <F8>=Beleg-1  <F9>=Beleg+1  <ESC>=Ende";
  } else {
    line = last ? "<RETURN>=Liste  <F2>=Buchungstexte  <F10>=letzte Buchung  <ESC>=Ende"
                : "<RETURN>=Auswahlliste  <F2>=Buchungstexte  <F1>=Hilfe  <ESC>=Ende";
  }
  return Dos(line);
}

void LBuchMer(app::Globals& g, const app::LastBooking& last) { g.letzte_buchung = last; }

screen::MaskResult Kontopruef(BookingContext& ctx, EntryState& st, screen::MaskState& mask,
                              const std::string& kontonr, const std::string& varname) {
  screen::MaskResult result = screen::kMaskGoOn;
  st.ist_gegen = varname == "GEGEN";
  const std::string entry(Trim(kontonr));
  // A first letter, or a byte from 0x80 up such as a CP437 umlaut, means a search by name; digits
  // and an empty entry go by number. The cast is needed because a signed char would never reach
  // 0x80.
  const bool by_name = !entry.empty() && ((entry[0] >= 'A' && entry[0] <= 'Z') ||
                                          (entry[0] >= 'a' && entry[0] <= 'z') ||
                                          static_cast<unsigned char>(entry[0]) >= 0x80);
  BuchWindo(ctx);
  data::WorkArea& chart = Chart(ctx);
  Check(chart.SetOrder(by_name ? 2 : 1), "RAHMEN", "KONTOPRUEF");
  Check(chart.Seek(Value::Char(Upper(entry)), true), "RAHMEN", "KONTOPRUEF");
  // A number must match in full: 12 does not pass for 1200. An entry by name is never exact and so
  // leads to the list every time.
  const bool exact = !by_name && chart.Found() && Trim(chart.Raw(ko::kKontonr)) == Upper(entry);
  ShowAccountName(ctx, st.ist_gegen, exact ? chart.Raw(ko::kKonto) : std::string_view());
  // Past the last record the chart steps back, so that the list has a record to start on.
  if (chart.Eof()) Check(chart.Skip(-1), "RAHMEN", "KONTOPRUEF");
  if (!exact) {
    AccountList(ctx, st, mask, chart, !by_name);
    result = screen::kMaskStayHere;
  }
  // The name order served only this look-up; the chart is handed back in number order.
  Check(chart.SetOrder(1), "RAHMEN", "KONTOPRUEF");
  BuchWindo(ctx);
  // Only the booking account sets the kind of the booking, which selects the counter and the tax
  // and overdraft rules. After the list this is already the account the bar stood on.
  if (varname == "KONTONR" && !chart.Eof()) {
    std::string_view art = chart.Raw(ko::kArt);
    if (!art.empty()) rules::ParseAccountKind(art[0], &st.st_art);
  }
  return result;
}

screen::MaskResult BuchUf(BookingContext& ctx, EntryState& st, screen::MaskState& mask, int status,
                          const std::string& varname) {
  // Each call starts as allowed, so a refusal counts only until the next check.
  st.erlaubt = true;
  if (status == screen::kCheckEscChanged || status == screen::kCheckEsc) {
    return screen::kMaskRestore;
  }
  if (status == screen::kCheckBefore && varname == "KONTONR") {
    screen::Nachricht(ctx.s, 1, AccountHelpLine(ctx.g));
    BindAccountKeys(ctx);
    if (ctx.s.input().LastKey() == screen::K_ESC) st.erlaubt = false;
    if (ctx.g.makro) Queue(ctx, {K_ENTER});
    return screen::kMaskGoOn;
  }
  if (status == screen::kCheckBefore && varname == "DATUM") {
    Queue(ctx, {screen::K_RIGHT, screen::K_LEFT});
    return screen::kMaskGoOn;
  }
  // A field left backwards is not checked, which lets the user go back over an unfinished entry.
  // StaleField catches the gap before the mask ends.
  if (status == screen::kCheckAfter && mask.getstatus != screen::kMaskPrevious) {
    return CheckLeft(ctx, st, mask, varname);
  }
  return screen::kMaskGoOn;
}

namespace {

screen::MaskSpec MaskOf(BookingContext& ctx, EntryState& st, bool miteingabe) {
  const bool op = ctx.g.uebergabe == app::BookingKind::obuch;
  // The order has to match MaskFieldNo, since StaleField returns those numbers to activate a
  // field. The labels are equally wide, so that the input column lines up.
  static const struct {
    const char* label;
    const char* field;
    const char* picture;
  } kFields[] = {
      {" Konto ....... ", "KONTONR", "@K"},
      {" Datum ....... ", "DATUM", "@K"},
      {" Beleg-Nr .... ", "BELEG", "@K"},
      {" Text  ....... ", "TEXT", "@K"},
      {" Betrag ...... ", "BETRAG", "@B 999999999.99"},
      {" Steuercode .. ", "STEUERSATZ", "@B 99"},
      {" Geldkonto ... ", "GEGEN", "@K"},
  };
  screen::MaskSpec spec;
  // An open item has no money account and ends with the tax code.
  const int count = op ? 6 : 7;
  for (int i = 0; i < count; ++i) {
    spec.text.push_back(Dos(kFields[i].label));
    spec.fields.push_back({i + 1, 15, kFields[i].field, kFields[i].picture, miteingabe});
  }
  spec.blocks = {1, 5};
  spec.yo = 10, spec.xo = 8, spec.yu = op ? 15 : 16, spec.xu = 56;
  spec.komma = ctx.g.mitkomma;
  spec.colour = ctx.s.colors.menufarbe;
  spec.pivot = ctx.g.kbr_dat;
  // The callback refers to ctx and st, so the spec must not outlive them; BMaske uses it only
  // while both are alive.
  spec.check = [&ctx, &st](screen::MaskState& mask, int status, const std::string& varname) {
    return BuchUf(ctx, st, mask, status, varname);
  };
  return spec;
}

// The record of a new booking goes again (SATZ_END1 ends the list when the
// journal is empty now).
void RemoveNew(BookingContext& ctx, uint32_t recno) {
  data::WorkArea& j = *ctx.journal;
  Check(j.Goto(recno), bu::kFile, "JL_BUCHEN");
  // After Escape both BMaske and JlBuchen remove the line; the test keeps it from being deleted
  // twice.
  if (!j.Deleted()) Check(j.Delete(), bu::kFile, "JL_BUCHEN");
  Check(j.Skip(-1), bu::kFile, "JL_BUCHEN");
  Check(screen_data::SatzEnd1(ctx.s, j), bu::kFile, "JL_BUCHEN");
}

// For a new booking this takes back the RaiseCounters of JlBuchen. Whether numbering is automatic
// is not tested here.
void LowerIfAutomatic(BookingContext& ctx) { LowerCounters(ctx.g.nummer); }

}  // namespace

void BMaske(BookingContext& ctx, EntryState& st, bool miteingabe, std::string_view programm) {
  screen::Screen& s = ctx.s;
  const screen::ColorSpec colour = s.color();
  st.programm = std::string(programm);
  // Values accepted for an earlier booking must not vouch for this one.
  st.checked = {};
  st.st_match.clear();
  BuchWindo(ctx);
  const screen::MaskSpec spec = MaskOf(ctx, st, miteingabe);
  JournalVariables vars(ctx);
  screen::Getmaske(s, vars, spec);
  const bool esc = s.input().LastKey() == screen::K_ESC;
  // A booking only shown can still have been deleted by the time its mask closes; then the journal
  // moves off the record.
  if (!miteingabe) {
    if (ctx.journal->Deleted()) {
      Check(ctx.journal->Skip(-1), bu::kFile, "B_MASKE");
      Check(screen_data::SatzEnd1(s, *ctx.journal), bu::kFile, "B_MASKE");
      LowerIfAutomatic(ctx);
    }
  } else if (!st.erlaubt) {
    LowerIfAutomatic(ctx);
  } else if (!esc && programm == "buchen" && !CounterFits(ctx.g.nummer, st.st_art)) {
    // The kind changed after the number was drawn: the booking's own
    // counter is checked again before anything is written.
    RefuseUsedUpNumbers(ctx, st);
    LowerIfAutomatic(ctx);
  } else if (!esc && programm == "buchen") {
    InContext(OnDocument("Buchen", ctx.journal->Raw(bu::kBeleg)), [&] {
      if (ctx.g.uebergabe == app::BookingKind::gbuch) SaveBusinessBooking(ctx, st);
      if (ctx.g.uebergabe == app::BookingKind::abuch) SaveAssetBooking(ctx, st);
    });
    // Open items have no save call here: mask and checks have already put their values into the
    // record.
    if (ctx.g.uebergabe == app::BookingKind::obuch) KeepOwnCounter(ctx.g.nummer, st.st_art);
  } else if (esc && programm == "buchen") {
    st.erlaubt = false;
    RemoveNew(ctx, ctx.journal->RecNo());
    LowerIfAutomatic(ctx);
  }
  // F8/F9 refer to this booking's state: they never outlive its mask.
  Unbind(ctx, {screen::K_F2, screen::K_F3, screen::K_F8, screen::K_F9, screen::K_F10});
  ctx.g.makro = false;
  s.SetColor(colour);
}

void JlBuchen(BookingContext& ctx, EntryState& st) {
  data::WorkArea& j = *ctx.journal;
  if (ctx.g.uebergabe != app::BookingKind::obuch) {
    Check(j.SetOrder(kJournalByDate), bu::kFile, "JL_BUCHEN");
  }
  // From the new line on, everything until the counters are saved is
  // undone should the program stop half-way.
  if (!BeginWork(ctx, Dos("Neue Buchung"))) {
    st.erlaubt = false;
    return;
  }
  try {
    // The new line has no document number before its mask.
    uint32_t recno = 0;
    InContext(OnDocument("Buchen", ""), [&] {
      // The old record count and the numbering record must be on disk in the log before the line
      // is appended; otherwise a stop in between would leave a line that nothing can undo.
      if (ctx.undo != nullptr) {
        ctx.undo->RememberCount(j);
        ctx.undo->Remember(ctx.lock->nummer(), 1);
        Check(ctx.undo->Sync(), kUndoLogFile, "JL_BUCHEN");
      }
      Check(j.AppendBlank(), bu::kFile, "JL_BUCHEN");
      recno = j.RecNo();
      // Raised before the mask, because CheckDate builds the document number from the counters.
      // Each way of giving up the booking in BMaske lowers them again.
      RaiseCounters(ctx.g.nummer);
      Check(j.Put(bu::kDatum, Value::FromDate(ctx.g.nummer.mmerk_dat)), bu::kFile, "JL_BUCHEN");
    });
    BMaske(ctx, st, true, "buchen");
    if (!st.erlaubt) {
      RemoveNew(ctx, recno);
      // The removal is flushed before the work is closed. The numbering record is not written, as
      // the counters are back where they were.
      Check(j.Flush(), bu::kFile, "JL_BUCHEN");
      EndWork(ctx);
      return;
    }
    InContext(OnDocument("Buchen", j.Raw(bu::kBeleg)), [&] {
      // The counters reach the numbering record only after the booking is saved, and the work is
      // closed last, so a stop before that point still undoes both.
      Check(SaveNumbering(ctx.lock->nummer(), ctx.g.nummer), data::nummer::kFile, "JL_BUCHEN");
      Check(j.Goto(recno), bu::kFile, "JL_BUCHEN");
      EndWork(ctx);
    });
  } catch (const FatalError& e) {
    // An error may have left BMaske before its own clean-up. The F8 and F9 handlers still refer to
    // st, and a macro left on would type into the next mask.
    Unbind(ctx, {screen::K_F2, screen::K_F3, screen::K_F8, screen::K_F9, screen::K_F10});
    ctx.g.makro = false;
    st.erlaubt = false;
    FailedWork(ctx, e);
    // The new line may be gone, so the journal goes to its last record instead of back to recno.
    Check(j.GoBottom(), bu::kFile, "JL_BUCHEN");
    Check(screen_data::SatzEnd1(ctx.s, j), bu::kFile, "JL_BUCHEN");
  }
}

}  // namespace vx::booking::ui
