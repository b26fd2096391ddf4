/*
 * Lets the user choose where an evaluation goes, runs it there, and prints or deletes the spool
 * file. Monitor leaves the choice in the globals WOHIN and D_EINHEIT; Ausdruck is given a
 * destination text, evaluates the action that belongs to it and adds the destination and report
 * title to an error on the way out. Spooldruck prints on whatever D_EINHEIT names, so
 * SpoolAusdrucken sets it first. ScreenPrintUi carries the messages and key waits of print jobs,
 * and RegisterOutputProcedures makes the dialogs callable by name from expressions.
 */
#include "print/ui/output.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/expr/expr.h"
#include "print/spool.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/message.h"
#include "screen/native.h"

namespace vx::print::ui {
namespace {

using expr::Value;

// A small box in the help colour (rows 14 to 17, columns `left` to
// `right`, with shadow) holding two lines; waits for a key and restores the
// screen.
void SheetBox(screen::Screen& s, std::string_view line1, std::string_view line2, int left = 19,
              int right = 58) {
  // The saved region reaches one row below and two columns to the right of the box, to take in the
  // shadow. With the default columns 19 to 58 the frame has 38 columns inside, the exact length of
  // both NewSheet lines; Note uses 10 to 69, which leaves the 58 it centres to.
  screen::ColorSpec colour = s.color();
  screen::SavedRegion under = s.grid().Save({14, left, 18, right + 2});
  s.SetColor(s.colors.f_hilfedun);
  s.Clear({14, left, 17, right});
  s.Frame({14, left, 17, right}, screen::BoxStyle::single);
  s.Say(15, left + 1, line1);
  s.Say(16, left + 1, line2);
  screen::Schatten(s, 14, left, 17, right);
  screen::Warte(s);
  s.SetColor(colour);
  s.grid().Restore(under);
}

void Redraw(OutputContext& c) {
  if (c.mandohne) c.mandohne();
}

// Row 1 text, a sound, a key wait.
void Notice(OutputContext& c, std::string_view text, bool beep, bool brumm) {
  screen::Nachricht(c.s, 1, text);
  if (beep) c.s.Beep();
  if (brumm) c.s.Brumm();
  screen::Warte(c.s);
}

Result<std::string> SpoolPath(OutputContext& c) { return c.print.dirs.Find(kSpoolFile); }

}  // namespace

void ScreenPrintUi::Wait(std::string_view text) {
  screen::Bittewarte(s_, text);
  s_.Flush();
}

void ScreenPrintUi::NewSheet() {
  SheetBox(s_, " Bitte legen Sie ein neues Blatt ein. ", "     Weiter mit beliebiger Taste.     ");
}

void ScreenPrintUi::Fail(std::string_view text) {
  // Nachricht hands back what row 1 showed before, and the last call puts it back. The message is
  // therefore gone after the key, whereas the text of Notice stays in the row.
  screen::SavedRegion row = screen::Nachricht(s_, 1, text);
  s_.Brumm();
  screen::Warte(s_);
  screen::Nachricht(s_, row);
}

void ScreenPrintUi::Note(std::string_view line1, std::string_view line2) {
  SheetBox(s_, Center(line1, 58), Center(line2, 58), 10, 69);
}

// Only an Escape is taken from the buffer; a key typed ahead (the answer to
// the question after the print) stays for its question.
bool ScreenPrintUi::Escape() {
  if (s_.input().NextKey() != screen::K_ESC) return false;
  s_.input().Inkey();
  return true;
}

const std::vector<std::string>& MonitorEntries() {
  // The position is the number Monitor switches on, so a new or moved entry needs its case changed
  // too. The `#` stands before the letter that picks the entry: p picks "S#pool" and f picks
  // "PD#F".
  static const std::vector<std::string> kEntries = {
      "Auswertung auf #Bildschirm", "Auswertung auf #Drucker", "Auswertung in S#pool-Datei",
      "Auswertung als PD#F-Datei"};
  return kEntries;
}

void Monitor(OutputContext& c) {
  app::Globals& g = c.print.g;
  screen::Nachricht(c.s, 1, Dos("<RETURN>=Auswahl bestätigen  <ESC>=Abbruch"));
  int n = screen::Auswahl(c.s, MonitorEntries(), false, 15, 17);
  switch (n) {
    case 1:
      g.wohin = "monitor";
      Redraw(c);
      if (c.rundungsfe) c.rundungsfe();
      break;
    case 2:
      // D_EINHEIT keeps the printer even when the readiness test fails and WOHIN becomes
      // "n_druck". The screen entry and an Escape leave D_EINHEIT as it was.
      g.d_einheit = g.d_druck;
      if (PrinterNotReady(c.print)) {
        g.wohin = "n_druck";
      } else {
        g.wohin = "printer";
        Redraw(c);
      }
      break;
    case 3:
      g.wohin = "spool";
      g.d_einheit = std::string(kSpoolTemp);
      Redraw(c);
      break;
    case 4:
      g.wohin = "pdf";
      // A PDF takes the printer's unit, since Ausdruck runs the printer action for it, but needs
      // no readiness test.
      g.d_einheit = g.d_druck;
      Redraw(c);
      break;
    default:
      g.wohin = "zurueck";
      break;
  }
}

namespace {

// The context frame of a report that failed on its way to destination `w`
// ("printer", "spool", "pdf"), `title` the report's when it had begun.
std::string Printing(std::string_view w, const std::string& title) {
  const std::string of = title.empty() ? "" : " von " + title;
  if (w == "spool") return "beim Drucken" + of + " in die Spool-Datei";
  if (w == "pdf") {
    return title.empty() ? std::string("beim Erstellen einer PDF-Datei")
                         : "beim Erstellen der PDF-Datei" + of;
  }
  return "beim Drucken" + of;
}

}  // namespace

void Ausdruck(OutputContext& c, std::string_view wohin, std::string_view screen_action,
              std::string_view printer_action, std::string_view spool_action,
              expr::Environment& env) {
  std::string_view w = Trim(wohin);
  // Cleared first, so that an action failing before its report begins is not blamed on the report
  // printed before it.
  c.print.report_title.clear();
  auto run = [&](std::string_view action) {
    // A blank action means the evaluation has nothing for this destination; it is passed over
    // without a message.
    if (IsBlank(action)) return;
    try {
      (void)expr::Evaluate(action, env);
    } catch (FatalError& e) {
      // The frame is added to the exception in flight and the same one is thrown on. Screen output
      // gets no frame, because nothing was being printed.
      if (w != "monitor") e.AddContext(Printing(w, c.print.report_title));
      throw;
    }
  };
  if (w == "monitor") {
    run(screen_action);
  } else if (w == "printer") {
    run(printer_action);
  } else if (w == "spool") {
    run(spool_action);
  } else if (w == "pdf") {
    // Holds the pending PDF just for this action. Its scope also ends when the action throws, so a
    // failed report leaves no PDF pending for the next one.
    const print::PdfPending pdf(c.print);
    run(printer_action);
  } else if (w == "n_druck") {
    Drucknicht(c);
  }
}

void Drucknicht(OutputContext& c) {
  Notice(c, "Drucker ist nicht in Betrieb - beliebige Taste", true, true);
}

void Nuraufdruc(OutputContext& c) {
  screen::Warnung(c.s, Dos("Diese Auswertung ist nur auf dem Drucker möglich."),
                  "Weiter mit beliebiger Taste ...");
}

void Spooldruck(OutputContext& c) {
  PrintContext& pc = c.print;
  Result<std::string> path = SpoolPath(c);
  if (!path.ok()) {
    Notice(c, "Spool-Datei VXKBR.PRN ist nicht vorhanden - beliebige Taste", true, false);
    Redraw(c);
    return;
  }
  Result<std::unique_ptr<Sink>> sink = OpenPrinter(pc, Trim(pc.g.d_einheit), "VX-KBR VXKBR.PRN");
  if (!sink.ok()) {
    pc.screen().Fail(sink.status().message() + " - beliebige Taste");
    return;
  }
  PrinterOutput out(**sink);
  SpoolSent sent =
      SendSpoolFile(pc.dirs.fs(), *path, out, [&pc] { return pc.screen().Escape(); });
  // The printer is closed after a failed transfer too. The transfer's error is reported in
  // preference to the one from closing, as it came first.
  Status closed = out.Close();
  Status st = sent.status.ok() ? closed : sent.status;
  // A failure leaves before the question, so the spool file stays for another try. Stopping with
  // Escape is no failure: the question still follows and a J deletes the file.
  if (!st.ok()) {
    pc.screen().Fail("Druck abgebrochen: " + st.message() + " - beliebige Taste");
    return;
  }
  screen::Nachricht(c.s, 1, Dos("Soll die Spooldatei gelöscht werden ? (J/N)"));
  c.s.Beep();
  if (screen::Antwort(c.s)) (void)pc.dirs.fs().Remove(*path);
}

void SpoolAusdrucken(OutputContext& c) {
  app::Globals& g = c.print.g;
  g.d_einheit = g.d_druck;
  if (PrinterNotReady(c.print)) {
    Notice(c, "Drucker ist nicht bereit - beliebige Taste", false, true);
    return;
  }
  // With `druck_prue` set, a missing spool file ends the entry without a word; otherwise
  // Spooldruck gives the notice.
  if (g.druck_prue && !SpoolPath(c).ok()) return;
  screen::Bittewarte(c.s, "Spool-Datei VXKBR.PRN wird gedruckt ...");
  c.s.Flush();
  Spooldruck(c);
  Redraw(c);
}

void SpoolLoeschen(OutputContext& c) {
  Result<std::string> path = SpoolPath(c);
  if (!path.ok()) {
    Notice(c, "Spooldatei ist nicht vorhanden - weiter mit beliebiger Taste", false, true);
    return;
  }
  screen::Nachricht(c.s, 1, Dos("Spooldatei wirklich löschen (J/N) ?"));
  c.s.Beep();
  // Any answer but yes leaves the file and the status line as they are.
  if (!screen::Antwort(c.s)) return;
  screen::Bittewarte(c.s, Dos("Spooldatei VXKBR.PRN wird gelöscht"));
  c.s.Flush();
  Status st = c.print.dirs.fs().Remove(*path);
  if (!st.ok()) {
    c.print.screen().Fail(Dos("Spooldatei lässt sich nicht löschen: ") + st.message() +
                          " - beliebige Taste");
  }
  Redraw(c);
}

void RegisterOutputProcedures(expr::Registry& registry, OutputContext& c) {
  auto add = [&registry](const char* name, std::function<void()> f) {
    registry.RegisterAction(name, [f] { f(); });
  };
  add("MONITOR", [&c] { Monitor(c); });
  add("DRUCKNICHT", [&c] { Drucknicht(c); });
  add("NURAUFDRUC", [&c] { Nuraufdruc(c); });
  add("SPOOLDRUCK", [&c] { Spooldruck(c); });
  add("SPOOLAUSDR", [&c] { SpoolAusdrucken(c); });
  add("SPOOLLOESC", [&c] { SpoolLoeschen(c); });
  registry.RegisterAction("AUSDRUCK", [&c](std::span<const Value> args, expr::Environment& env) {
    // An argument that is not a character value becomes empty text: as an action it is skipped, as
    // a destination it matches no branch.
    auto text = [&args](size_t i) {
      const Value& v = expr::Arg(args, i);
      return v.is_character() ? v.str() : std::string();
    };
    // The strings made by `text` live until this call returns, so the views Ausdruck holds stay
    // valid while the action runs.
    Ausdruck(c, text(0), text(1), text(2), text(3), env);
  });
}

}  // namespace vx::print::ui
