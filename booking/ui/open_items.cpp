/*
 * Runs the menu that Return opens in the open-item list and carries out the chosen action on the
 * record under the bar. The list calls the choice function for each key; that opens the menu,
 * which first judges whether the record, an item or one of its payments, permits the action.
 * Actions share the work area in ctx.journal, so each notes its record number or item first and
 * goes back to it after a step that may move the pointer. A payment is typed straight into a newly
 * appended record, which is then either booked or deleted again. Queued keys steer the list
 * afterwards: Return reopens the menu, Esc closes an emptied list.
 */
#include "booking/ui/open_items.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/numbering.h"
#include "booking/open_items.h"
#include "booking/ui/entry_support.h"
#include "booking/ui/search.h"
#include "booking/ui/tax_split.h"
#include "data/expr/expr.h"
#include "data/files.h"
#include "rules/booking_account.h"
#include "rules/correction.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/liste_awahl.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/suchen.h"
#include "screen/window.h"
#include "screen_data/mask_variables.h"
#include "screen_data/message_table.h"
#include "screen_data/work_area_list.h"

namespace vx::booking::ui {
namespace {

namespace op = data::offpost;
namespace ko = data::konten;
using entry_support::Chart;
using expr::Value;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;

// These two direct keys are released while the menu runs and bound again once it returns, see
// OpListe.
constexpr int kAltB = 304;
constexpr int kAltN = 305;

void Check(const Status& s, std::string_view procedure) { CheckIo(s, op::kFile, procedure); }

// In this list ctx.journal holds the open-item file, not the posting journal, and it must be set
// before an action is called.
data::WorkArea& Area(BookingContext& ctx) { return *ctx.journal; }

// Tests for records by going to the top, then puts the pointer back, so callers keep their current
// record. On an empty file there is nothing to go back to and the area stays at its end.
bool Empty(data::WorkArea& a) {
  const uint32_t recno = a.RecNo();
  Check(a.GoTop(), "OP_LISTE");
  const bool empty = a.Eof();
  if (!empty) Check(a.Goto(recno), "OP_LISTE");
  return empty;
}

// The fields of the current open-item record as a mask's variables.
class AreaVariables : public screen_data::MaskVariables {
 public:
  // Each Set writes through to the current record, with no buffer in between. The area must
  // therefore stay on the record being edited while the mask runs, and a cancelled entry has to be
  // undone by the caller.
  explicit AreaVariables(data::WorkArea& a) : a_(a) {}
  Value Get(std::string_view name) override {
    Result<Value> v = a_.Get(name);
    if (!v.ok()) Check(v.status(), "O_MASKE");
    return *v;
  }
  void Set(std::string_view name, const Value& value) override {
    Check(a_.Put(name, value), "O_MASKE");
  }

 private:
  data::WorkArea& a_;
};

// The statistics file must already be found in the directories, while index paths are formed with
// NewFile, one for each index in the table definition. Every status is checked before its path is
// used.
StatisticsFile StatisticsOf(BookingContext& ctx) {
  StatisticsFile stats;
  Result<std::string> path = ctx.dirs.Find(data::mand_st::kFile);
  CheckIo(path.status(), data::mand_st::kFile, "OP_TEILSUM");
  stats.path = *path;
  stats.shared = ctx.g.s_netz;
  for (const data::IndexRef& i : data::IndexesOf(data::TableId::mand_st)) {
    Result<std::string> file = ctx.dirs.NewFile(i.file);
    CheckIo(file.status(), i.file, "OP_TEILSUM");
    stats.indexes.push_back({*file, i.key});
  }
  return stats;
}

// Built anew for each booking or deletion, so it takes the chart, paths, network flag and tax
// labels as they stand at that moment.
OpenItemBooks BooksOf(BookingContext& ctx) {
  OpenItemBooks b{ctx.session, ctx.dirs, Area(ctx), Chart(ctx), StatisticsOf(ctx), ctx.g.s_netz};
  b.vst_label = ctx.g.b_vst;
  b.ust_label = ctx.g.b_ust;
  return b;
}

// The item shown read-only in the item frame.
void ShowItem(BookingContext& ctx) {
  // A throwaway EntryState keeps the list's own entry state out of the display. Callers go back to
  // their record afterwards and do not rely on where the mask leaves the pointer.
  EntryState st;
  BMaske(ctx, st, false, "loeschen");
}

// A message in row 1 with a sound, waiting for a key.
void Tell(BookingContext& ctx, std::string_view text) {
  screen::Nachricht(ctx.s, 1, Dos(text));
  ctx.s.Brumm();
  screen::Warte(ctx.s);
}

// A failed report to VX-Auftrag is shown as a warning and does not stop the caller, so the
// bookkeeping here stands or continues regardless.
void Report(BookingContext& ctx, const Status& s) {
  if (s.ok()) return;
  screen::Warnung(ctx.s, Dos("VX-Auftrag konnte nicht angepasst werden:"), s.message());
}

// The double frame below the item with its junctions (TEIL_WINDO and the
// frame of OP_AEND).
void FrameBelowItem(BookingContext& ctx, int bottom) {
  // Row 16 is the top edge and `bottom` the last row: 21 leaves rows 17 to 20 for the remainder
  // and three payment fields, 19 leaves 17 and 18 for document number and text.
  screen::Screen& s = ctx.s;
  const screen::ColorSpec before = s.color();
  s.Clear({17, 8, 17, 56});
  s.SetColor(s.colors.f_menuhell);
  s.Frame({16, 7, bottom, 57}, screen::BoxStyle::double_line);
  screen::Schatten(s, 16, 7, bottom, 57);
  // The junctions have to follow Frame, which draws its own corners at the same two positions.
  s.Say(16, 7, "\xCC");
  s.Say(16, 57, "\xB9");
  s.SetColor(before);
}

// --- the payment mask -------------------------------------------------------

struct PaymentState {
  BookingContext& ctx;
  // A copy taken before the payment record is appended; during the mask the work area stands on
  // the payment, so the item's data must come from here.
  OpenItem item;
  rules::AccountKind st_art = rules::AccountKind::income;
  // Set to true at the start of each field check and to false by a refusal. OpTeilsum reads it
  // after the mask, because a refusal also ends the entry without Esc being the cause.
  bool er_laubt = true;
};

// The name is padded to 25 columns so that a shorter or empty one wipes out what stood there
// before.
void ShowMoneyName(BookingContext& ctx, std::string_view name) {
  const screen::ColorSpec before = ctx.s.color();
  ctx.s.SetColor(ctx.s.colors.f_menudunk);
  ctx.s.Say(20, 30, PadRight(name, 25));
  ctx.s.SetColor(before);
}

// TEILPRUEF: go on when the money account was found as typed, stay on the
// field when the list was shown (the choice is then in the field).
screen::MaskResult Teilpruef(PaymentState& ps, screen::MaskState& mask,
                             const std::string& kontonr) {
  BookingContext& ctx = ps.ctx;
  screen::Screen& s = ctx.s;
  data::WorkArea& chart = Chart(ctx);
  const std::string entry(Trim(kontonr));
  // The first character picks the index: "1200" is looked up by number, "bank" as "BANK" by name.
  // An empty entry counts as a number.
  const bool by_name = !entry.empty() && !(entry[0] >= '0' && entry[0] <= '9');
  Check(chart.SetOrder(by_name ? 2 : 1), "TEILPRUEF");
  Check(chart.Seek(Value::Char(Upper(entry)), true), "TEILPRUEF");
  // A name is never an exact hit, even when typed in full, so it leads to the list. Only a
  // complete account number passes without one.
  const bool exact = !by_name && chart.Found() && Trim(chart.Raw(ko::kKontonr)) == Upper(entry);
  screen::MaskResult result = screen::kMaskGoOn;
  if (!exact) {
    // A search beyond the last key ends past the last record; one step back gives the list a
    // record to stand on. CheckMoney has already made sure that the filtered chart is not empty.
    if (chart.Eof()) Check(chart.Skip(-1), "TEILPRUEF");
    const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
    const screen::ColorSpec colour = s.color();
    s.SetColor(s.colors.f_menudunk + "," + s.colors.f_menubalk);
    screen::Nachricht(s, 1, Dos("Bitte wählen Sie ein Konto"));
    screen::GetKeyAus(s);
    screen_data::WorkAreaSource source(chart, ctx.session.scope());
    screen::ListSpec spec;
    spec.yo = 14, spec.xo = 27, spec.yu = 20, spec.xu = 75;
    // The line begins with the field the chart is ordered by, so the column searched in stands in
    // front.
    spec.line = [&chart, by_name] {
      const std::string nr(chart.Raw(ko::kKontonr)), name(chart.Raw(ko::kKonto));
      return by_name ? name + " " + nr : nr + " " + name;
    };
    screen::AWahl1Options o;
    o.nummer_zuerst = !by_name;
    o.ist_gegen = true;
    o.kontonr = [&chart] { return std::string(Trim(chart.Raw(ko::kKontonr))); };
    spec.choice = screen::AWahl1(o);
    screen::Liste(s, source, spec);
    const bool chosen = s.input().LastKey() != K_ESC;
    if (chosen) {
      // The choice goes into the payment record, which is where the mask reads the field from.
      Check(Area(ctx).Put(op::kGegen, Value::Char(Trim(chart.Raw(ko::kKontonr)))), "TEILPRUEF");
      s.input().Keyboard(KeySeq{});
    }
    screen::GetKeyEin(mask);
    s.SetColor(colour);
    s.grid().Restore(saved);
    ShowMoneyName(ctx, chosen ? chart.Raw(ko::kKonto) : std::string_view());
    // Staying on the field makes the chosen account pass through CheckMoney again at the next
    // Return. For "bank" the list puts, say, 1200 into the field; the next Return finds 1200
    // exactly, after its balance has been checked.
    result = screen::kMaskStayHere;
  }
  // The chart goes back to number order whichever index the search used.
  Check(chart.SetOrder(1), "TEILPRUEF");
  screen::Nachricht(s, 1, Dos("Bitte geben Sie die Buchungs-Daten ein  <F1>=Hilfe  <ESC>=Abbruch"));
  return result;
}

// The refusal when paying `paid` into the money account of the current
// chart record would drive it below zero although it may not become
// negative.
std::optional<rules::Refusal> NegativeRefusal(BookingContext& ctx, const PaymentState& ps,
                                              Money paid) {
  // The chart must stand on the money account when this is called. Only "N" in the field marks an
  // account that may not go below zero; a blank or any other entry lets it.
  data::WorkArea& chart = Chart(ctx);
  Result<Value> eb = chart.Get(ko::kEb);
  Check(eb.status(), "OBUCH_UF");
  return rules::MoneyAccountRefusal(Trim(chart.Raw(ko::kNegativ)) != "N", eb->number(), Money(),
                                    ps.st_art, paid);
}

screen::MaskResult RefusePayment(PaymentState& ps, const rules::Refusal& r) {
  // Restoring the mask alone would look like a normal end to OpTeilsum; the flag tells it to drop
  // the payment record.
  ps.er_laubt = false;
  screen::Warnung(ps.ctx.s, r.zeile_1, r.zeile_2);
  return screen::kMaskRestore;
}

// Runs the final check of the mask in a fixed order: is there a money account at all, does the
// typed one bear the payment, was it found exactly. Just the last result ends the mask; a list
// choice returns to the field.
screen::MaskResult CheckMoney(PaymentState& ps, screen::MaskState& mask) {
  BookingContext& ctx = ps.ctx;
  data::WorkArea& chart = Chart(ctx);
  // Padding to six characters makes the comparison cover the whole number: "120" becomes "120"
  // with three blanks and cannot pass for the beginning of "1200".
  const std::string own = PadRight(Upper(ps.item.kontonr), 6);
  // The filter leaves accounts of kind G other than the item's own, so a payment cannot be posted
  // against the account it belongs to. It governs both the search and the list in Teilpruef.
  Check(chart.SetFilter("art = 'G' .and. upper(kontonr) <> " + expr::TextLiteral(own)), "OBUCH_UF");
  Check(chart.GoTop(), "OBUCH_UF");
  screen::MaskResult result;
  if (chart.Eof()) {
    result = RefusePayment(ps, rules::NoMoneyAccountRefusal());
  } else {
    const std::string gegen(TrimRight(Area(ctx).Raw(op::kGegen)));
    Result<bool> found = SeekAccount(chart, gegen);
    Check(found.status(), "OBUCH_UF");
    Result<Value> paid = Area(ctx).Get(op::kTeilsumme);
    Check(paid.status(), "OBUCH_UF");
    std::optional<rules::Refusal> negative;
    // An entry that is not found has no balance to judge yet. Teilpruef then offers the list, and
    // the chosen account is judged on the next pass.
    if (*found) negative = NegativeRefusal(ctx, ps, paid->number());
    if (negative) {
      result = RefusePayment(ps, *negative);
    } else {
      const bool as_typed = Teilpruef(ps, mask, gegen) == screen::kMaskGoOn;
      result = as_typed ? screen::kMaskEnd : screen::kMaskStayHere;
    }
  }
  // The chart is shared with the other booking steps, so the filter is taken off again after a
  // refusal as well as after a hit.
  Check(chart.SetFilter(""), "OBUCH_UF");
  Check(chart.GoTop(), "OBUCH_UF");
  return result;
}

screen::MaskResult CheckPaymentDate(PaymentState& ps) {
  BookingContext& ctx = ps.ctx;
  Result<Value> v = Area(ctx).Get(op::kDatum);
  Check(v.status(), "OBUCH_UF");
  const Date d = v->date();
  // The date is remembered before it is judged and is offered for the next payment; an empty one
  // is replaced by the working date.
  ctx.g.nummer.mmerk_dat = d.empty() ? ctx.g.kbr_dat : d;
  // With a working date of 5 March 2026, 4 March 2026 is accepted and 31 December 2025 is not.
  // neu_datum changes only on acceptance.
  if (!d.empty() && d.year() == ctx.g.kbr_dat.year()) {
    ctx.g.neu_datum = d;
    return screen::kMaskGoOn;
  }
  screen::Nachricht(ctx.s, 1,
                    Dos("Buchung im gewählten Kalenderjahr nicht möglich - beliebige Taste"));
  ctx.s.Brumm();
  // An empty date also fails the year test, so this message replaces the one about the year in row
  // 1 before the key is awaited.
  if (d.empty()) {
    screen::Nachricht(ctx.s, 1, Dos("Ungültiges Datum - beliebige Taste"));
    ctx.s.Brumm();
  }
  screen::Warte(ctx.s);
  screen::Nachricht(ctx.s, 1,
                    Dos("Geben Sie die Buchungs-Daten ein  <RETURN>=Auswahlliste  <F1>=Hilfe  "
                        "<ESC>=Abbruch"));
  return screen::kMaskStayHere;
}

// OBUCH_UF: the field checks of the payment mask.
screen::MaskResult ObuchUf(PaymentState& ps, screen::MaskState& mask, int status,
                           const std::string& varname) {
  // Clears an earlier refusal, so the flag reflects the latest check rather than one the user has
  // since corrected.
  ps.er_laubt = true;
  if (status == screen::kCheckEscChanged || status == screen::kCheckEsc) {
    return screen::kMaskRestore;
  }
  if (status == screen::kCheckBefore && varname == "DATUM") {
    // Under a Clipper @K picture the first ordinary key clears the field unless a cursor key came
    // before it. Right and Left supply that cursor key and leave the cursor where it was.
    ps.ctx.s.input().Keyboard(KeySeq{screen::K_RIGHT, screen::K_LEFT});
    return screen::kMaskGoOn;
  }
  // Moving back to the previous field is not checked, so a user can leave a field that still holds
  // an unacceptable value in that direction.
  if (status != screen::kCheckAfter || mask.getstatus == screen::kMaskPrevious) {
    return screen::kMaskGoOn;
  }
  if (varname == "DATUM") return CheckPaymentDate(ps);
  if (varname == "TEILSUMME") {
    Result<Value> v = Area(ps.ctx).Get(op::kTeilsumme);
    Check(v.status(), "OBUCH_UF");
    // The amount is judged in whole cents: 0.00 keeps the cursor in the field, 0.01 goes on.
    if (v->number().Round(2).IsZero()) return screen::kMaskStayHere;
    return screen::kMaskGoOn;
  }
  if (varname == "GEGEN") return CheckMoney(ps, mask);
  return screen::kMaskGoOn;
}

// TEIL_WINDO: the payment frame with the open amount.
void TeilWindo(BookingContext& ctx, Money open) {
  // The remainder takes row 17 alone; rows 18 to 20 are filled by the mask in OMaske, so the two
  // must be moved together.
  FrameBelowItem(ctx, 21);
  screen::Screen& s = ctx.s;
  const screen::ColorSpec before = s.color();
  s.SetColor(s.colors.f_menuhell);
  s.Say(17, 8, " Restbetrag ..                                   ");
  s.SetColor(s.colors.f_menudunk);
  s.Say(17, 23, open.Format(14, 2, ctx.g.mitkomma ? ',' : '.'));
  s.SetColor(before);
}

// O_MASKE: date, amount and money account of the payment. Returns whether
// the mask was confirmed (not Esc).
bool OMaske(PaymentState& ps) {
  BookingContext& ctx = ps.ctx;
  screen::MaskSpec spec;
  spec.text = {Dos(" Datum ....... "), Dos(" Teilbetrag .. "), Dos(" Geldkonto ... ")};
  spec.fields = {{1, 15, "DATUM", "@K", true},
                 {2, 15, "TEILSUMME", "@B 999999999.99", true},
                 {3, 15, "GEGEN", "@K", true}};
  spec.blocks = {1, 3};
  spec.yo = 18, spec.xo = 8, spec.yu = 20, spec.xu = 56;
  spec.komma = ctx.g.mitkomma;
  spec.colour = ctx.s.colors.menufarbe;
  spec.pivot = ctx.g.kbr_dat;
  spec.check = [&ps](screen::MaskState& mask, int status, const std::string& varname) {
    return ObuchUf(ps, mask, status, varname);
  };
  // The mask edits the current record, which has to be the freshly appended payment and not the
  // item.
  AreaVariables vars(Area(ctx));
  screen::Getmaske(ctx.s, vars, spec);
  // The result hangs on the last key read, so no other key may be read between the mask and this
  // line.
  return ctx.s.input().LastKey() != K_ESC;
}

// Called after a cancelled entry too, since the date check may already have changed the remembered
// date. ctx.lock must be held.
void SaveNummer(BookingContext& ctx) {
  Check(SaveNumbering(ctx.lock->nummer(), ctx.g.nummer), "OP_TEILSUM");
  Check(SavePaymentNumber(ctx.lock->nummer(), ctx.g.nummer.jlop_nr), "OP_TEILSUM");
}

// What the payment led to, on the screen; the item reported to VX-Auftrag.
void AfterPayment(BookingContext& ctx, const PaymentResult& p) {
  screen::Screen& s = ctx.s;
  using rules::PaymentVerdict;
  // The two refusals return early, so VX-Auftrag hears only of payments that were booked. For an
  // open amount of 100, a payment of 120 is too high, 100 settles it and 60 is a part payment.
  switch (p.outcome.verdict) {
    case PaymentVerdict::too_high:
      screen::Nachricht(
          s, 1, Dos("Der eingegebene Teilbetrag ist zu hoch - Weiter mit beliebiger Taste!"));
      screen::Bittewarte(s, Dos("Buchungsvorgang wird abgebrochen ..."));
      s.WarnBrumm();
      screen::Warte(s);
      return;
    case PaymentVerdict::cash_sale:
      screen::Warnung(s, Dos("Dieser OP aus VX-Auftrag ist ein Barverkauf. Sie müssen"),
                      Dos("deshalb die volle Summe als Zahlungseingang verbuchen !"));
      return;
    case PaymentVerdict::settled:
      screen::Nachricht(s, 1, Dos("Rechnungsbetrag beglichen - Offener Posten wird gelöscht!"));
      s.Beep();
      break;
    case PaymentVerdict::part:
      break;
  }
  screen::Bittewarte(s, Dos("Zahlungseingang wird in der Geschäftsbuchhaltung verbucht."));
  if (p.item.FromVxAuftrag() && ctx.op_peer != nullptr) {
    if (p.outcome.verdict == PaymentVerdict::settled) {
      screen::Nachricht(s, 1, Dos("Offener Posten wird in VX-Auftrag ausgeziffert !"));
      s.Beep();
    }
    Report(ctx, ctx.op_peer->Paid(p.item, p.paid, p.outcome.remainder, p.datum));
  }
}

// --- the menu -------------------------------------------------------------

bool OnPartPayment(BookingContext& ctx) { return IsPartPayment(Area(ctx)); }

// The queued Return reaches OpListe as the next key and opens the menu again after an action. With
// no records left nothing is queued.
void QueueEnter(BookingContext& ctx) {
  if (!Empty(Area(ctx))) ctx.s.input().Keyboard(KeySeq{K_ENTER});
}

void Menu(BookingContext& ctx, EntryState& st, bool& erster_sat) {
  screen::Screen& s = ctx.s;
  // On a file opened empty the menu is skipped and entering an item is taken as chosen.
  int choice = 1;
  if (erster_sat) {
    s.Clear({9, 1, 9, 78});
  } else {
    screen::Nachricht(s, 1, ctx.g.std_nr1);
    // The separators count as entries, so the numbers 4 and 7 never name an action and payments
    // begin at 5. The # stands before the letter that selects an entry.
    choice = screen::Auswahl(
        s,
        {Dos("Offene Posten #eingeben"), Dos("OP-Text oder OP-Beleg #ändern"),
         Dos("Offenen Posten #löschen"), "-", Dos("#Zahlungs-Eingang/Ausgang eintragen"),
         Dos("Zahlungs-Eingang/Ausgang l#öschen"), "-", Dos("#Übersichtsliste der offenen Posten"),
         "#Suchbedingungen eingeben"},
        true, 10, 5);
  }
  data::WorkArea& a = Area(ctx);
  const bool empty = Empty(a);
  const bool payment = !empty && OnPartPayment(ctx);
  const bool part_paid = !empty && Trim(a.Raw(op::kTeil)) == "*";
  // What the chosen action may do on the current record.
  auto verdict = [&](rules::OpenItemAction action) {
    // With no record there is nothing to judge; not_here makes the action do nothing and raises no
    // refusal message.
    if (empty) return rules::OpenItemVerdict::not_here;
    return rules::JudgeOpenItemAction(action, payment, part_paid);
  };
  auto allowed = [&](rules::OpenItemAction action) {
    return verdict(action) == rules::OpenItemVerdict::allowed;
  };
  switch (choice) {
    case 1:
      JlBuchen(ctx, st);
      erster_sat = false;
      // The first Return reopens the menu and the second takes its first entry, so the next item
      // can be typed at once. Without st.erlaubt the user is left in the menu.
      if (!Empty(a)) s.input().Keyboard(st.erlaubt ? KeySeq{K_ENTER, K_ENTER} : KeySeq{K_ENTER});
      return;
    case 2:
      // Changing the text is the one action that explains a refusal; the others simply do nothing
      // when they are not allowed.
      if (verdict(rules::OpenItemAction::change_text) == rules::OpenItemVerdict::refused) {
        const rules::Refusal r = rules::OpenItemRefusal();
        screen::Warnung(s, r.zeile_1, r.zeile_2);
      } else if (allowed(rules::OpenItemAction::change_text)) {
        OpAend(ctx);
      }
      break;
    case 3:
      if (allowed(rules::OpenItemAction::delete_item)) OpLoesche(ctx);
      break;
    case 5:
      if (allowed(rules::OpenItemAction::enter_payment)) OpTeilsum(ctx);
      break;
    case 6:
      if (allowed(rules::OpenItemAction::delete_payment)) TeilLoesc(ctx);
      break;
    case 8:
      OpTabelle(ctx);
      break;
    case 9:
      // Returns without queuing a Return, so the user lands in the list and not back in the menu.
      screen::Suchen(s, SearchesOf(ctx));
      return;
    default:
      return;
  }
  QueueEnter(ctx);
}

}  // namespace

screen::ListResult OpListe(BookingContext& ctx, EntryState& st, bool& erster_sat, int mode) {
  if (mode != screen::kListKey) return screen::kListGoOn;
  const int key = ctx.s.input().LastKey();
  if (key == K_ESC) {
    // At the last record Eof can only mean an empty file; the key queue is then set to an empty
    // sequence before the list closes.
    Check(Area(ctx).GoBottom(), "OP_LISTE");
    if (Area(ctx).Eof()) ctx.s.input().Keyboard(KeySeq{});
    return screen::kListClose;
  }
  if (key != K_ENTER) return screen::kListGoOn;
  // Both switches are unbound for the time of the menu, so they cannot act in the middle of a mask
  // or a question.
  ctx.s.hot_keys().BindDirect(kAltB, {});
  ctx.s.hot_keys().BindDirect(kAltN, {});
  Menu(ctx, st, erster_sat);
  // The handlers hold ctx by reference, so it has to live as long as they stay bound.
  ctx.s.hot_keys().BindDirect(kAltB, [&ctx] { BrutUmsch(ctx); });
  ctx.s.hot_keys().BindDirect(kAltN, [&ctx] { NettUmsch(ctx); });
  screen::Nachricht(ctx.s, 1, ctx.g.std_nr2);
  return screen::kListRedraw;
}

void OpAend(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  data::WorkArea& a = Area(ctx);
  const uint32_t recno = a.RecNo();
  std::string beleg(TrimRight(a.Raw(op::kBeleg))), text(TrimRight(a.Raw(op::kText)));
  screen::Nachricht(s, 1, Dos("Ändern Sie bitte den Beleg oder Text ..."));
  s.Beep();
  ShowItem(ctx);
  // Displaying the item may have moved the pointer, and the field lengths and the later change
  // concern this record.
  Check(a.Goto(recno), "OP_AEND");
  FrameBelowItem(ctx, 19);
  const screen::ColorSpec before = s.color();
  s.SetColor(s.colors.f_menuhell);
  s.Say(17, 8, " Beleg .......                                   ");
  s.Say(18, 8, " Text ........                                   ");
  s.SetColor(before);
  // The two fields are edited in memory; the item changes only on "j".
  struct Vars : screen_data::MaskVariables {
    data::WorkArea& a;
    std::string beleg, text;
    Vars(data::WorkArea& area, std::string b, std::string t) : a(area), beleg(b), text(t) {}
    Value Get(std::string_view name) override {
      // The value is padded to the field's full length, which gives the mask its input width; Set
      // strips the blanks again.
      const int i = a.FieldIndex(name);
      return Value::Char(PadRight(name == op::kBeleg ? beleg : text, a.field(i).length));
    }
    void Set(std::string_view name, const Value& v) override {
      (name == op::kBeleg ? beleg : text) = std::string(TrimRight(v.str()));
    }
  } vars(a, beleg, text);
  screen::MaskSpec spec;
  spec.text = {"", ""};
  // The labels are already on the screen, so the mask has empty texts and its fields start at
  // column 0.
  spec.fields = {{1, 0, std::string(op::kBeleg), "@K", true},
                 {2, 0, std::string(op::kText), "@K", true}};
  spec.yo = 17, spec.xo = 23, spec.yu = 18, spec.xu = 56;
  spec.colour = s.colors.f_menudunk;
  spec.check = [&vars](screen::MaskState& mask, int status, const std::string& name) {
    if (status == screen::kCheckEsc || status == screen::kCheckEscChanged) {
      return screen::kMaskRestore;
    }
    if (status != screen::kCheckAfter || mask.getstatus == screen::kMaskPrevious) {
      return screen::kMaskGoOn;
    }
    // Neither field may be left blank going forward; Esc or stepping back is still possible.
    const bool blank = IsBlank(name == op::kBeleg ? vars.beleg : vars.text);
    return blank ? screen::kMaskStayHere : screen::kMaskGoOn;
  };
  screen::Getmaske(s, vars, spec);
  if (s.input().LastKey() == K_ESC) return;
  screen::Nachricht(s, 1, Dos("Änderung übernehmen (J/N) ?"));
  s.Beep();
  if (!screen::Antwort(s)) return;
  // Nothing has been written up to here, so Esc or "n" needs no undoing. A blank value is reported
  // to the user, any other failure goes through Check.
  Status changed = ChangeItem(a, recno, vars.beleg, vars.text);
  if (changed.code() == Code::invalid) {
    Tell(ctx, "Beleg und Text dürfen nicht leer sein - beliebige Taste");
    return;
  }
  Check(changed, "OP_AEND");
}

void OpTeilsum(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  data::WorkArea& a = Area(ctx);
  // Read before AppendBlank moves the area to the new record; the remainder and the way back to
  // the item come from this copy.
  Result<OpenItem> item = ReadItem(a);
  Check(item.status(), "OP_TEILSUM");
  PaymentState ps{ctx, *item};
  // "E" means income and any other letter is treated as expense, which decides how the payment
  // moves the money account.
  ps.st_art = item->ar == 'E' ? rules::AccountKind::income : rules::AccountKind::expense;
  screen::Nachricht(s, 1, Dos("Geben Sie bitte den Zahlungseingang ein ..."));
  ShowItem(ctx);
  Check(a.Goto(item->recno), "OP_TEILSUM");
  Check(a.AppendBlank(), "OP_TEILSUM");
  const uint32_t payment = a.RecNo();
  Check(a.Put(op::kDatum, Value::FromDate(ctx.g.nummer.mmerk_dat)), "OP_TEILSUM");
  // The open amount is offered as the payment, so a plain Return in that field settles the item in
  // full.
  Check(a.Put(op::kTeilsumme, Value::Number(item->teilsumme, 2)), "OP_TEILSUM");
  // The shared satznummer ties the payment to its item; TeilLoesc finds the item again through it.
  Check(a.Put(op::kSatznummer, Value::Int(item->satznummer)), "OP_TEILSUM");
  Check(a.Put(op::kVerbot, Value::Char("*")), "OP_TEILSUM");
  TeilWindo(ctx, item->teilsumme);
  const bool confirmed = OMaske(ps);
  // Both ways out remove the appended record, since it was filled in as the user typed and would
  // otherwise stay in the file as a payment that was never booked.
  if (!confirmed || !ps.er_laubt) {
    Check(a.Goto(payment), "OP_TEILSUM");
    Check(a.Delete(), "OP_TEILSUM");
    Check(a.Flush(), "OP_TEILSUM");
    Check(a.Goto(item->recno), "OP_TEILSUM");
    if (!confirmed) Check(screen_data::SatzEnd1(s, a), "OP_TEILSUM");
    SaveNummer(ctx);
    return;
  }
  OpenItemBooks books = BooksOf(ctx);
  Result<PaymentResult> r = BookPayment(books, payment, ctx.g.nummer.jlop_nr);
  // The numbers are saved before the result is checked, so a payment number that was used up stays
  // used even when the booking fails.
  SaveNummer(ctx);
  Check(r.status(), "OP_TEILSUM");
  ctx.session.Select(a.number());
  AfterPayment(ctx, *r);
  // A settled item is gone from the file and its record number no longer serves as a position;
  // after a part payment or a refusal the bar returns to the item.
  if (r->outcome.verdict == rules::PaymentVerdict::settled) {
    Check(a.GoTop(), "OP_TEILSUM");
  } else {
    Check(a.Goto(item->recno), "OP_TEILSUM");
  }
  // When the last item has been settled, the queued Esc closes the list, and Menu adds no Return
  // for an empty file.
  if (Empty(a)) s.input().Keyboard(KeySeq{K_ESC});
}

void TeilLoesc(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  data::WorkArea& a = Area(ctx);
  const uint32_t recno = a.RecNo();
  screen::Nachricht(s, 1, Dos("Wollen Sie diese Teilzahlung wirklich löschen (J/N) ?"));
  s.WarnBrumm();
  ShowItem(ctx);
  Check(a.Goto(recno), "TEIL_LOESC");
  if (!screen::Antwort(s)) {
    screen::Bittewarte(s, Dos("Vorgang wird abgebrochen."));
    return;
  }
  screen::Bittewarte(s, Dos("Zahlungseingang wird in der Geschäftsbuchhaltung gelöscht."));
  OpenItemBooks books = BooksOf(ctx);
  // The deleted payment is handed back because its record can no longer be read; its satznummer
  // and amount are needed to find the item and inform VX-Auftrag.
  Result<PartPayment> paid = DeletePayment(books, recno);
  Check(paid.status(), "TEIL_LOESC");
  ctx.session.Select(a.number());
  screen::Bittewarte(s, Dos("Offener Posten wird korrigiert ..."));
  Result<OpenItem> item = FindItem(a, paid->satznummer);
  // A missing item is accepted: the payment is deleted all the same and the steps for the item are
  // skipped. Other errors still count as failures.
  if (!item.ok() && item.status().code() != Code::not_found) Check(item.status(), "TEIL_LOESC");
  if (item.ok() && item->FromVxAuftrag() && ctx.op_peer != nullptr) {
    screen::Bittewarte(s, Dos("Offene Posten wird in VX-Auftrag gelöscht."));
    Report(ctx, ctx.op_peer->PaymentDeleted(*item, paid->betrag));
  }
  Check(a.SetOrder(kOpenByNumber), "TEIL_LOESC");
  if (item.ok()) Check(a.Goto(item->recno), "TEIL_LOESC");
}

void OpLoesche(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  data::WorkArea& a = Area(ctx);
  Result<OpenItem> item = ReadItem(a);
  Check(item.status(), "OP_LOESCHE");
  // Rounded to cents, so a remainder below half a cent counts as paid and brings the plain
  // question.
  const bool open = !item->teilsumme.Round(2).IsZero();
  screen::Nachricht(s, 1,
                    Dos(open ? "Rechnungsbetrag noch nicht beglichen - trotzdem löschen (J/N) ?"
                             : "Offenen Posten wirklich löschen (J/N) ?"));
  s.WarnBrumm();
  ShowItem(ctx);
  Check(a.Goto(item->recno), "OP_LOESCHE");
  if (!screen::Antwort(s)) return;
  // The second question appears just for items from VX-Auftrag that are still open, whose stat is
  // not "BV", and with the peer connected. Answering no deletes the item here alone.
  if (item->FromVxAuftrag() && open && item->stat != "BV" && ctx.op_peer != nullptr) {
    screen::Nachricht(s, 1,
                      Dos("Soll der offene Posten auch in VX-Auftrag gelöscht werden (J/N) ?"));
    s.Beep();
    if (screen::Antwort(s)) {
      screen::Bittewarte(s, Dos("OP wird gelöscht! Auftragsumme und Statistik wird angepasst!"));
      Report(ctx, ctx.op_peer->ItemDeleted(*item));
    }
  }
  screen::Bittewarte(s, Dos("Offener Posten wird in VX-KBR gelöscht ..."));
  ctx.session.Select(a.number());
  // Deletes by satznummer and not by the current record, so the key has to come from the item read
  // at the start.
  Check(DeleteItem(a, item->satznummer), "OP_LOESCHE");
  Check(screen_data::SatzEnd1(s, a), "OP_LOESCHE");
}

void OpTabelle(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  Result<rules::OpenTotals> t = OpenTotalsOf(Area(ctx));
  Check(t.status(), "OP_TABELLE");
  // The whole screen is saved because the shadow reaches beyond the box; it is put back together
  // with the colour after a key.
  const screen::SavedRegion saved = s.grid().Save({0, 0, 24, 79});
  const screen::ColorSpec before = s.color();
  screen::Nachricht(s, 1, "Beenden mit beliebiger Taste");
  s.SetColor(s.colors.f_hilfehel);
  s.Clear({10, 15, 18, 62});
  s.Frame({10, 15, 18, 62}, screen::BoxStyle::double_line);
  screen::Schatten(s, 10, 15, 18, 62);
  const char decimal = ctx.g.mitkomma ? ',' : '.';
  // Two junctions and 46 strokes make 48 characters, exactly the box from column 15 to 62. A
  // change of the box width has to be followed here.
  const std::string line = "\xC7" + std::string(46, '\xC4') + "\xB6";
  screen::SayOa(s.grid(), 11, 17, Dos("Übersicht der offenen Posten"));
  screen::SayOa(s.grid(), 12, 15, line);
  screen::SayOa(s.grid(), 13, 17, "OP - Betriebseinnahmen .......");
  screen::SayOa(s.grid(), 13, 48, t->income.Format(13, 2, decimal));
  screen::SayOa(s.grid(), 15, 17, "OP - Betriebsausgaben ........");
  screen::SayOa(s.grid(), 15, 48, t->expenses.Format(13, 2, decimal));
  screen::SayOa(s.grid(), 16, 15, line);
  screen::SayOa(s.grid(), 17, 17, Dos(t->text));
  screen::SayOa(s.grid(), 17, 48, t->difference.Format(13, 2, decimal));
  screen::Warte(s);
  s.SetColor(before);
  s.grid().Restore(saved);
}

}  // namespace vx::booking::ui
