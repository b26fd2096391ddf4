/*
 * Shows the bookings of the working year as a scrolling list and starts the actions a user chooses
 * from it. BListe takes the year lock, repairs what an earlier run left behind, opens the table of
 * the current booking kind and hands over to RunList. The list calls a choice function for each
 * event; for business bookings that is GbListe, which opens the menu on Return. Two guard objects
 * publish the lock, the undo log and the journal in the shared context and withdraw them when the
 * list ends, also when it ends by an exception.
 */
#include "booking/ui/booking_list.h"

#include <memory>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/ui/correction.h"
#include "booking/ui/open_items.h"
#include "booking/ui/search.h"
#include "booking/ui/tax_split.h"
#include "booking/ui/work_log.h"
#include "data/files.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/suchen.h"
#include "screen/window.h"
#include "screen_data/work_area_list.h"

namespace vx::booking::ui {
namespace {

namespace bu = data::buchen;
namespace ko = data::konten;
using expr::Value;
using screen::K_ENTER;

constexpr int kAltB = 304;
constexpr int kAltN = 305;

void Check(const Status& s, std::string_view procedure) { CheckIo(s, bu::kFile, procedure); }

// What the list of each booking kind opens and shows.
struct KindSpec {
  app::BookingKind kind;
  data::TableId table;
  const char* alias;
  int order;
  const char* header;
  const char* choice;  // the choice function of the kinds with their own menu
};

// One row for each booking kind. The first row also serves as the fallback of KindOf, so it has to
// stay the business bookings.
const KindSpec kKinds[] = {
    {app::BookingKind::gbuch, data::TableId::buchen, "BUCHEN", 2,
     "Datum  Beleg     Konto  Buchungs-Text                    Betrag     Geldkto", ""},
    {app::BookingKind::obuch, data::TableId::offpost, "OFFPOST", 3,
     "Datum  Beleg     Konto  Buchungs-Text                Betrag          Offen", "OP_LISTE"},
    {app::BookingKind::abuch, data::TableId::anlagen, "ANLAGE", 2,
     "Datum  Beleg     Konto  Bezeichnung der Anlage         AN_Betrag   Geldkonto", "A_LISTE"},
};

// The choice function of a list whose kind has no menu of its own in this
// program yet (assets): the list shows and browses its bookings,
// Esc leaves it.
screen::ListResult BrowseOnly(screen::ListState& st, int mode, int, int) {
  // LastKey is meaningful only in a key event, so the mode is tested first.
  if (mode == screen::kListKey && st.screen.input().LastKey() == screen::K_ESC)
    return screen::kListClose;
  return screen::kListGoOn;
}

const KindSpec& KindOf(app::BookingKind kind) {
  for (const KindSpec& k : kKinds) {
    if (k.kind == kind) return k;
  }
  return kKinds[0];
}

// The list's own state (ERSTER_SAT) and the entry's working values.
struct ListRun {
  BookingContext& ctx;
  EntryState entry;
  // True when the table was empty and the user agreed to book; the first Return then skips the
  // menu and goes straight to a new booking.
  bool erster_sat = false;
};

// Tests for records by going to the top, then returns to the record it came from. In an empty
// table there is none to return to and the area stays at its end.
bool Empty(data::WorkArea& j) {
  const uint32_t recno = j.RecNo();
  Check(j.GoTop(), "GB_LISTE");
  const bool empty = j.Eof();
  if (!empty) Check(j.Goto(recno), "GB_LISTE");
  return empty;
}

// Return in the list: the menu of business bookings and its action.
void Menu(ListRun& run) {
  BookingContext& ctx = run.ctx;
  screen::Screen& s = ctx.s;
  int choice = 1;
  // With nothing to change or delete yet, the preset choice 1 is used without showing the menu,
  // and the empty list row is cleared.
  if (run.erster_sat) {
    s.Clear({9, 1, 9, 78});
  } else {
    screen::Nachricht(s, 1, ctx.g.std_nr1);
    // The separator counts as an entry, so the search term is choice 5 and choice 4 has no case.
    choice = screen::Auswahl(
        s,
        {Dos("Neue #Geschäftsbuchung erfassen"), Dos("Aktuelle Geschäftsbuchung #ändern"),
         Dos("Geschäftsbuchung #löschen"), "-", "#Suchbegriff definieren"},
        true, 10, 5);
  }
  data::WorkArea& j = *ctx.journal;
  switch (choice) {
    case 1:
      JlBuchen(ctx, run.entry);
      run.erster_sat = false;
      // Queued Returns bring the user back without a key press. The first makes the list open this
      // menu again; the second, sent only when entry.erlaubt is set, is left for the menu to take.
      // With no booking saved the list is empty and nothing is queued.
      if (!Empty(j)) {
        s.input().Keyboard(run.entry.erlaubt ? screen::KeySeq{K_ENTER, K_ENTER}
                                             : screen::KeySeq{K_ENTER});
      }
      break;
    case 2:
    case 3:
      if (choice == 2) {
        JlAendern(ctx);
      } else {
        JlLoesche(ctx);
      }
      // One Return reopens the menu after a change or deletion, unless the last booking has just
      // been removed.
      if (!Empty(j)) s.input().Keyboard(screen::KeySeq{K_ENTER});
      break;
    case 5:
      screen::Suchen(s, SearchesOf(ctx));
      break;
    default:
      break;
  }
}

screen::ListResult GbListe(ListRun& run, int mode) {
  if (mode != screen::kListKey) return screen::kListGoOn;
  BookingContext& ctx = run.ctx;
  const int key = ctx.s.input().LastKey();
  if (key == screen::K_ESC) {
    // Leaves the area on its last record, whichever line the user was on.
    Check(ctx.journal->GoBottom(), "GB_LISTE");
    if (ctx.journal->Eof()) ctx.s.input().Keyboard(screen::KeySeq{});
    return screen::kListClose;
  }
  if (key != K_ENTER) return screen::kListGoOn;
  Menu(run);
  screen::Nachricht(ctx.s, 1, ctx.g.std_nr2);
  // The menu may have added, changed or removed bookings, so the list must read its lines afresh.
  return screen::kListRedraw;
}

void RunList(ListRun& run, data::WorkArea& chart) {
  BookingContext& ctx = run.ctx;
  screen::Screen& s = ctx.s;
  screen::Nachricht(s, 1, ctx.g.std_nr2);
  const KindSpec& kind = KindOf(ctx.g.uebergabe);
  s.Say(7, 2, ListHeader(kind.kind));
  // These bytes are already code page 437 and need no Dos(): a tee, 78 strokes and a tee make the
  // full 80 columns.
  s.Say(8, 0, "\xC3" + std::string(78, '\xC4') + "\xB4");
  // Queued before the list starts, so that for business bookings the menu, or the first booking of
  // an empty year, opens at once.
  s.input().Keyboard(screen::KeySeq{K_ENTER});
  screen_data::WorkAreaSource source(*ctx.journal, ctx.session.scope());
  screen::ListSpec spec;
  spec.yo = 9, spec.xo = 1, spec.yu = 22, spec.xu = 78;
  // The lambdas capture locals by reference, which holds because Liste runs to its end inside this
  // function. They must not be kept beyond it.
  spec.line = [&ctx, &chart, k = kind.kind] { return ListLine(k, *ctx.journal, chart); };
  if (kind.kind == app::BookingKind::gbuch) {
    spec.choice = [&run](screen::ListState&, int mode, int, int) { return GbListe(run, mode); };
  } else if (kind.kind == app::BookingKind::obuch) {
    spec.choice = [&run](screen::ListState&, int mode, int, int) {
      return OpListe(run.ctx, run.entry, run.erster_sat, mode);
    };
  } else if (ctx.registry != nullptr && ctx.registry->Contains(kind.choice)) {
    spec.choice = screen_data::ChoiceByName(*ctx.registry, kind.choice, ctx.session.scope());
  } else {
    spec.choice = BrowseOnly;
  }
  screen::Liste(s, source, spec);
}

// Opens the year for booking; false (after the message) when another
// workstation holds it.
std::unique_ptr<YearLock> TakeYear(BookingContext& ctx) {
  Result<std::unique_ptr<YearLock>> lock =
      YearLock::Acquire(ctx.session, ctx.dirs, ctx.g.s_netz, ctx.g.nummer);
  // On success the lock moves to the caller, which holds the year for as long as it keeps the
  // pointer.
  if (lock.ok()) return std::move(*lock);
  // Only a lock held elsewhere is answered with a message and a null result; any other failure
  // goes to Check.
  if (lock.status().code() != Code::locked) Check(lock.status(), "B_LISTE");
  screen::Nachricht(ctx.s, 1, lock.status().message());
  ctx.s.Brumm();
  screen::Warte(ctx.s);
  screen::Nachricht(ctx.s, 1, ctx.g.std_nr2);
  return nullptr;
}

// The year lock and the undo log of the list, known to the context while
// the list runs.
class WorkingYear {
 public:
  WorkingYear(BookingContext& ctx, YearLock* lock, UndoLog* undo) : ctx_(ctx) {
    ctx.lock = lock;
    ctx.undo = undo;
  }
  // The context holds plain pointers to objects owned by BListe, so they are cleared before those
  // objects go away.
  ~WorkingYear() {
    ctx_.lock = nullptr;
    ctx_.undo = nullptr;
  }
  WorkingYear(const WorkingYear&) = delete;
  WorkingYear& operator=(const WorkingYear&) = delete;

 private:
  BookingContext& ctx_;
};

// Closes the journal and gives the list's keys back however the list ends.
class OpenList {
 public:
  OpenList(BookingContext& ctx, data::WorkArea* journal, YearLock* lock) : ctx_(ctx) {
    ctx.journal = journal;
    ctx.lock = lock;
    ctx.s.hot_keys().BindDirect(kAltB, [&ctx] { BrutUmsch(ctx); });
    ctx.s.hot_keys().BindDirect(kAltN, [&ctx] { NettUmsch(ctx); });
  }
  ~OpenList() {
    ctx_.s.hot_keys().BindDirect(kAltB, {});
    ctx_.s.hot_keys().BindDirect(kAltN, {});
    // The journal is still set only when the list ended without Close(), for example by an
    // exception. The result of this close is dropped, because a destructor must not throw.
    if (ctx_.journal != nullptr) {
      ctx_.journal->ClearRelations();
      ctx_.session.Close(ctx_.journal->number());
    }
    ctx_.journal = nullptr;
    ctx_.lock = nullptr;
    // The chart becomes the selected area again.
    ctx_.session.Select(ko::kYearAlias);
  }
  OpenList(const OpenList&) = delete;
  OpenList& operator=(const OpenList&) = delete;

  // Closes the journal, reporting a failure.
  void Close() {
    data::WorkArea* j = ctx_.journal;
    // Cleared before the close, so that the destructor does not close the area a second time if
    // Check throws.
    ctx_.journal = nullptr;
    j->ClearRelations();
    Check(ctx_.session.Close(j->number()), "B_LISTE");
  }

 private:
  BookingContext& ctx_;
};

}  // namespace

std::string ListHeader(app::BookingKind kind) { return Dos(KindOf(kind).header); }

namespace {

std::string DayMonth(data::WorkArea& a) {
  Result<Value> datum = a.Get(bu::kDatum);
  // An empty or unreadable date gives five blanks, the width of a day and month, and the columns
  // after it stay in line.
  if (!datum.ok() || datum->date().empty()) return "     ";
  return datum->date().Dtoc().substr(0, 5);
}

// An amount rounded to 2 decimals in the width of its field.
std::string AmountOf(data::WorkArea& a, std::string_view field) {
  // The field's own length sets the width, so amounts line up from row to row. A value that cannot
  // be read is shown as zero.
  const int i = a.FieldIndex(field);
  Result<Value> v = a.Get(field);
  return (v.ok() ? v->number() : Money()).Format(a.field(i).length, 2);
}

std::string Raw(data::WorkArea& a, std::string_view field) { return std::string(a.Raw(field)); }

}  // namespace

// Builds one list row from raw field contents, whose fixed widths keep the columns under the
// header. The chart is read at its current record and not searched here, so it must already stand
// on the account of the booking.
std::string ListLine(app::BookingKind kind, data::WorkArea& a, data::WorkArea& chart) {
  const std::string head =
      DayMonth(a) + "  " + Raw(a, bu::kBeleg) + "  " + Raw(a, bu::kKontonr) + " ";
  switch (kind) {
    case app::BookingKind::gbuch: {
      // Without a matching account a blank takes the place of the account type, and the row keeps
      // its width.
      const std::string art = chart.Eof() ? " " : Raw(chart, ko::kArt);
      return head + Raw(a, bu::kText) + " " + AmountOf(a, bu::kBetragN) + "  " + art +
             Raw(a, bu::kMwstAend) + "  " + Raw(a, bu::kGegen);
    }
    case app::BookingKind::obuch:
      // The text is cut to 20 characters to make room for a second amount.
      return head + Raw(a, data::offpost::kText).substr(0, 20) + "  " +
             AmountOf(a, data::offpost::kBetrag) + "  " + AmountOf(a, data::offpost::kTeilsumme) +
             " " + Raw(a, data::offpost::kAr);
    case app::BookingKind::abuch:
      return head + Raw(a, data::anlagen::kText) + "  " + AmountOf(a, data::anlagen::kRestwert) +
             " " + Raw(a, data::anlagen::kGebucht) + "   " + Raw(a, data::anlagen::kGegen);
  }
  return head;
}

std::string ListStatusLine(app::BookingKind kind, bool gross) {
  // Open items have a fixed line, so the gross flag has no effect on them.
  if (kind == app::BookingKind::obuch) {
    return Dos(" Offene Posten      │                                     │ Buchungsart: Brutto ");
  }
  return StatusLine(kind, gross);
}

void BListe(BookingContext& ctx) {
  screen::Screen& s = ctx.s;
  s.SetColor(s.colors.f_hinterdu);
  screen::Nachricht(s, 24, ListStatusLine(ctx.g.uebergabe, ctx.g.b_buch));
  const KindSpec& kind = KindOf(ctx.g.uebergabe);
  std::unique_ptr<YearLock> lock = TakeYear(ctx);
  // Without the lock nothing has been opened yet, so there is nothing to undo.
  if (!lock) return;
  UndoLog undo(ctx.dirs.fs(), ctx.dirs.CurrentPath());
  {
    // The repair runs with the lock known to the context but without an undo log, and it is
    // finished before the journal is opened below.
    WorkingYear year(ctx, lock.get(), nullptr);
    RepairYear(ctx);
  }
  Result<data::WorkArea*> journal =
      OpenBookingArea(ctx.session, ctx.dirs, kind.table, kind.alias, kind.order, ctx.g.s_netz);
  Check(journal.status(), "B_LISTE");
  data::WorkArea* chart = ctx.session.Find(ko::kYearAlias);
  // The order of these locals matters. They are destroyed in reverse, so the journal is closed
  // first, while the undo log and the year lock still exist.
  WorkingYear year(ctx, lock.get(), &undo);
  OpenList open(ctx, *journal, lock.get());
  Check(ctx.journal->GoBottom(), "B_LISTE");
  ListRun run{ctx, {}};
  bool show = true;
  // Being at the end right after GoBottom means that the table has no bookings.
  if (ctx.journal->Eof()) {
    screen::Nachricht(s, 1, "Es sind noch keine Buchungen vorhanden - Buchen (J/N) ?");
    s.Beep();
    show = screen::Antwort(s);
    // A yes both shows the list and marks the first booking, so the Return queued by RunList leads
    // directly to the entry.
    run.erster_sat = show;
  }
  if (show) RunList(run, *chart);
  screen::MandLeer(s);
  screen::Nachricht(s, 24, ctx.g.std_nr3);
  // Closed explicitly so that a failure is reported; the destructor would drop it. The keys and
  // the context are still reset there.
  open.Close();
}

}  // namespace vx::booking::ui
