/*
 * Finds a booking by date, account, document number, amount or text and leaves the journal's
 * record pointer on it. Ask reads the value; date and account are then looked up through an index,
 * the other three by Scan from the top of the list. The index searches switch the journal's order
 * and must switch it back before NotFound runs, because NotFound steps back to the last line in
 * whatever order is set.
 */
#include "booking/ui/search.h"

#include <functional>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/journal.h"
#include "data/files.h"
#include "screen/field_editor.h"
#include "screen/message.h"
#include "screen_data/field_values.h"

namespace vx::booking::ui {
namespace {

namespace bu = data::buchen;
using expr::Value;

// The status goes in twice: its message as the error text, and the status itself as context.
void Check(const Status& s) {
  if (!s.ok()) {
    throw FatalError(ErrorKind::io, s.message(), std::string(bu::kFile), "SUCHEN").AddContext(s);
  }
}

// The prompt, the input at row 17, column 7, and the value typed.
Value Ask(BookingContext& ctx, const char* prompt, Value initial, const char* picture) {
  screen::Screen& s = ctx.s;
  screen::Nachricht(s, 1, Dos(prompt));
  s.Beep();
  s.SetCursorShape(screen::CursorShape::normal);
  screen::FieldEditOptions opt;
  opt.pivot = ctx.g.kbr_dat;
  opt.attr = s.color().enhanced;
  // EditField writes the input into the by-value parameter, which is then returned; the caller's
  // start value is untouched.
  screen_data::EditField(s, 17, 7, initial, screen::Picture::Parse(picture), opt);
  s.SetCursorShape(screen::CursorShape::off);
  return initial;
}

void NotFound(BookingContext& ctx, const char* message) {
  screen::Nachricht(ctx.s, 1, Dos(message));
  ctx.s.Brumm();
  screen::Warte(ctx.s);
  // A search that fails leaves the journal past its end, and one step back from there is the last
  // line.
  Check(ctx.journal->Skip(-1));
}

// From the first line in list order, the first for which `match` holds.
bool Scan(BookingContext& ctx, const std::function<bool(data::WorkArea&)>& match) {
  data::WorkArea& j = *ctx.journal;
  // The loop stops on the match without moving on, so the pointer itself is the result. An empty
  // journal is at its end after GoTop and gives false.
  for (Check(j.GoTop()); !j.Eof(); Check(j.Skip(1))) {
    if (match(j)) return true;
  }
  return false;
}

// Case is ignored and blanks around the input are dropped, so "ar0" is found in "AR000001". An
// empty input is found in every field and so stops at the first line.
bool Contains(std::string_view field, const Value& wanted) {
  return Upper(field).find(Upper(Trim(wanted.str()))) != std::string::npos;
}

// The orders every booking file shares: 1 by account, 2 by date.
constexpr int kByAccount = 1;
constexpr int kByDate = 2;

// The order the list of the kind runs in: open items by item number.
int ListOrder(const BookingContext& ctx) {
  return ctx.g.uebergabe == app::BookingKind::obuch ? 3 : kByDate;
}

// Rounding to two places makes the stored amount comparable with the rounded input; an amount that
// cannot be read counts as 0.
Money Rounded(data::WorkArea& j, std::string_view field) {
  Result<Value> v = j.Get(field);
  return v.ok() ? v->number().Round(2) : Money();
}

}  // namespace

void DatGet(BookingContext& ctx) {
  Value d = Ask(ctx, "Geben Sie bitte das gesuchte Datum ein - <RETURN>=Suche beginnen",
                Value::FromDate(ctx.g.kbr_dat), "");
  data::WorkArea& j = *ctx.journal;
  Check(j.SetOrder(kByDate));
  Check(j.Seek(Value::Char(data::DatIndex(d.date()))));
  // The result is read before the order is changed, so that it belongs to this Seek.
  const bool found = j.Found();
  Check(j.SetOrder(ListOrder(ctx)));
  if (!found) NotFound(ctx, "Keine Buchung unter diesem Datum gefunden - beliebige Taste");
}

void KontoGet(BookingContext& ctx) {
  Value k = Ask(ctx, "Geben Sie bitte die gesuchte Konto-Nummer ein - <RETURN>=Suche beginnen",
                Value::Char(std::string(6, ' ')), "999999");
  data::WorkArea& j = *ctx.journal;
  Check(j.SetOrder(kByAccount));
  // The key is padded to its six places to demand the whole number: "840" becomes "840" with three
  // blanks and does not match account 8400.
  Check(j.Seek(Value::Char(PadRight(Trim(k.str()), 6))));
  const bool found = j.Found();
  Check(j.SetOrder(ListOrder(ctx)));
  if (!found) NotFound(ctx, "Keine Buchung mit diesem Konto vorhanden - beliebige Taste");
}

void BelGet(BookingContext& ctx) {
  Value b = Ask(ctx, "Geben Sie bitte den gesuchten Beleg ein - <RETURN>=Suche beginnen",
                Value::Char(std::string(8, ' ')), "");
  if (!Scan(ctx, [&b](data::WorkArea& j) { return Contains(j.Raw(bu::kBeleg), b); })) {
    NotFound(ctx, "Diese Belegnummer wurde nicht vergeben - beliebige Taste");
  }
}

void BetGet(BookingContext& ctx) {
  const char* picture = ctx.g.strich ? "@E 999999999.99" : "999999999.99";
  Value a = Ask(ctx, "Geben Sie bitte den gesuchten Betrag ein - <RETURN>=Suche beginnen",
                Value::Number(Money(), 2, 12), picture);
  const Money wanted = a.number().Round(2);
  bool on_tax = false;
  const bool op = ctx.g.uebergabe == app::BookingKind::obuch;
  // Open items are compared by amount or partial sum, other bookings by net amount or tax.
  const bool found = Scan(ctx, [&](data::WorkArea& j) {
    if (op) {
      return Rounded(j, data::offpost::kBetrag) == wanted ||
             Rounded(j, data::offpost::kTeilsumme) == wanted;
    }
    if (Rounded(j, bu::kBetragN) == wanted) return true;
    // Set anew for each line whose net amount differs, so when the scan stops it tells whether the
    // last line matched through its tax. A net match returns earlier, with the false of the lines
    // before it.
    on_tax = Rounded(j, bu::kBetragS) == wanted;
    return on_tax;
  });
  if (!found) {
    NotFound(ctx, "Dieser Betrag wurde nicht verbucht - beliebige Taste");
  } else if (on_tax) {
    // The tax is also kept on the booking's own line, and the tax line follows it. A search for
    // 19.00 stops at the booking with net 100 and tax 19 and steps on to the line that carries the
    // 19.
    Check(ctx.journal->Skip(1));
  }
}

void ButGet(BookingContext& ctx) {
  Value t = Ask(ctx, "Geben Sie bitte den gesuchten Text ein - <RETURN>=Suche beginnen",
                Value::Char(std::string(25, ' ')), "");
  if (!Scan(ctx, [&t](data::WorkArea& j) { return Contains(j.Raw(bu::kText), t); })) {
    NotFound(ctx, "Dieser Buchungstext ist nicht vorhanden - beliebige Taste");
  }
}

// The callbacks hold ctx by reference, so it must outlive the returned set.
screen::SearchInputs SearchesOf(BookingContext& ctx) {
  return {[&ctx] { DatGet(ctx); }, [&ctx] { KontoGet(ctx); }, [&ctx] { BelGet(ctx); },
          [&ctx] { BetGet(ctx); }, [&ctx] { ButGet(ctx); }};
}

}  // namespace vx::booking::ui
