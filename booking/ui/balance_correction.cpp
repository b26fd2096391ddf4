/*
 * Runs the balance correction from its first question to its closing dialogue and shows each stage
 * on the screen, while a BalanceCorrection object does the file work. The chart is closed for the
 * run, so its work area is noted beforehand and it is opened again on the abort, locked and
 * completed paths. Control goes through clean-up, safety copies, the account comparison and the
 * rewrite, in that order, and an Esc during the comparison leads to the abort instead of the
 * rewrite. Statuses that are not handled on the spot become a FatalError, which SaldoKorr labels
 * with the year.
 */
#include "booking/ui/balance_correction.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/files.h"
#include "data/paths.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/native.h"
#include "screen/window.h"

namespace vx::booking::ui {
namespace {

constexpr char kProcedure[] = "SALDO_KORR";

// Each name is padded to nine characters, so a shorter one fully covers a longer one drawn before
// it. The ä in März takes two bytes here and one after Dos(), so the width is right only after the
// conversion.
const char* const kMonths[12] = {"Januar   ", "Februar  ", "März     ", "April    ",
                                 "Mai      ", "Juni     ", "Juli     ", "August   ",
                                 "September", "Oktober  ", "November ", "Dezember "};

// The labels of the phase window, rows 12 to 18.
const char* const kPhaseLabels[7] = {
    "Konten-Umsätze .....:", "Anfangsbestände ....:", "Bestandsberechnung .:",
    "Steuersätze ........:", "Steuerdatenprüfung .:", "Steuerdatensicherung:",
    "Index-Dateien ......:"};
// What follows the running count of each phase.
const char* const kPhaseCounts[6] = {
    " Konten-Umsätze verglichen",  " Anfangsbestände umgeschrieben",
    " Bestände neu berrechnet",    " Steuersätze verglichen",
    " Steuer-Buchung(en) geprüft", " Steuer-Buchung(en) gesichert"};

// Both marks are code page 437 bytes that go to the screen as they are; passing them through Dos()
// would treat them as UTF-8.
constexpr unsigned char kAgrees = 251;   // √
constexpr unsigned char kDiffers = 216;  // ╪

// Turns a failed status into the exception for the caller to throw. A code that matches none of
// the three tests stays internal, and the status itself is attached as context so its detail is
// kept.
FatalError Fatal(const Status& s, const std::string& name) {
  ErrorKind kind = ErrorKind::internal;
  if (s.code() == Code::io) kind = ErrorKind::io;
  if (s.code() == Code::not_found) kind = ErrorKind::missing_file;
  if (s.code() == Code::corrupt) kind = ErrorKind::corrupt;
  FatalError e(kind, s.message(), name, kProcedure);
  e.AddContext(s);
  return e;
}

void Check(const Status& s, const std::string& name) {
  if (!s.ok()) throw Fatal(s, name);
}

// Writes `text` at (row, col) in `colour`, keeping the current colour.
void SayIn(screen::Screen& s, int row, int col, const std::string& colour, std::string_view text) {
  screen::ColorSpec keep = s.color();
  s.SetColor(colour);
  s.Say(row, col, text);
  s.SetColor(keep);
}

// Builds a horizontal line of n strokes between two end pieces, n + 2 cells wide. With 78 it fills
// the 80 columns of the screen; with 50 it spans columns 13 to 64 of the closing window.
std::string Rule(std::string_view left, size_t n, std::string_view right) {
  return Dos(left) + std::string(n, '\xC4') + Dos(right);
}

// The closed chart RAHMEN is opened again with its four indexes.
class ChartReopen {
 public:
  // Must run while the chart is still open, because the area number can no longer be looked up
  // after CloseAll. An area of 0 records that no chart was open.
  explicit ChartReopen(CorrectionContext& ctx) : ctx_(ctx) {
    data::WorkArea* chart = ctx.session.Find(data::konten::kYearAlias);
    area_ = chart != nullptr ? chart->number() : 0;
  }
  void Reopen() {
    std::string name(Trim(ctx_.g.mrahmen));
    std::string file = data::ChartFileName(name);
    Result<std::string> path = ctx_.dirs.Find(file);
    Check(path.status(), file);
    data::UseOptions use;
    use.alias = data::konten::kYearAlias;
    // In network mode the chart is opened shared, otherwise exclusively.
    use.exclusive = !ctx_.g.s_netz;
    use.indexes = data::ChartIndexes(name);
    // The index list carries bare file names; each is replaced by its full path before the chart
    // is opened with them.
    for (data::IndexRef& i : use.indexes) {
      Result<std::string> p = ctx_.dirs.NewFile(i.file);
      Check(p.status(), i.file);
      i.file = *p;
    }
    // The old area is taken again if nothing occupies it now, so code that refers to the chart by
    // its area number still finds it there. Otherwise any free area will do, since the alias stays
    // the same.
    int area = area_ != 0 && ctx_.session.Area(area_) == nullptr ? area_ : ctx_.session.FreeArea();
    Result<data::WorkArea*> opened = ctx_.session.UseIn(area, *path, use);
    Check(opened.status(), file);
  }

 private:
  CorrectionContext& ctx_;
  int area_ = 0;
};

void Mandohne(CorrectionContext& ctx) {
  screen::ClientHeader h{ctx.g.mname, ctx.g.mstrasse, ctx.g.mplz,
                         ctx.g.mort,  ctx.g.gb_datum, ctx.g.kal_jahr};
  screen::Mandohne(ctx.s, h, ctx.g.anzeige, ctx.g.p_zeigeobe);
}

// A message in row 1 with a beep, shown at once (long steps follow).
void Message(screen::Screen& s, std::string_view utf8) {
  screen::Nachricht(s, 1, Dos(utf8));
  s.Beep();
  s.Flush();
}

// Step 1: the warning and the two questions. False when the user does not
// want the run; *pause tells whether to stop after every account.
bool Start(CorrectionContext& ctx, bool* pause) {
  screen::Screen& s = ctx.s;
  Mandohne(ctx);
  screen::Warnung(s, Dos("Beachten Sie bitte, daß Sie verpflichtet sind, Ihre Daten"),
                  Dos("vor dem Salden-Reorganisationslauf zu sichern!"));
  s.SetColor(s.colors.f_hinterdu);
  Message(s, "Der Reorganisationslauf wird einige Zeit dauern - trotzdem starten (J/N) ?");
  // A refusal here comes before any file is closed, so the caller has nothing to reopen. *pause
  // then keeps the value the caller gave it.
  if (!screen::Antwort(s)) return false;
  Message(s, "Wollen Sie zu Vergleichszwecken eine Bildschirmpause nach jedem Konto (J/N)?");
  *pause = screen::Antwort(s);
  return true;
}

// After an account: true when the user pressed Esc (waited for with the
// pause; without it only a pending Esc is taken, other keys typed ahead
// stay for the questions that follow).
bool WantsAbort(screen::Screen& s, bool pause) {
  if (pause) return s.input().ReadKey() == screen::K_ESC;
  if (s.input().NextKey() != screen::K_ESC) return false;
  // NextKey only looked at the Esc; Inkey takes it out of the queue so that it cannot answer a
  // later question.
  s.input().Inkey();
  return true;
}

// ABBRUCH with its messages; the files go back to the safety copies.
void Abbruch(CorrectionContext& ctx, BalanceCorrection& run, ChartReopen& chart) {
  screen::Screen& s = ctx.s;
  screen::Nachricht(
      s, 1, Dos("Reorganisationslauf wurde abgebrochen - Temporäre Dateien werden gelöscht"));
  // Set before the files are restored, so the caller sees the abort even if the restore fails.
  ctx.beenden = true;
  s.WarnBrumm();
  s.Flush();
  // The files have to be back in place before chart.Reopen below opens the chart from them.
  Check(run.Abort(), std::string(data::buchen::kFile));
  screen::Nachricht(s, 1, "Index-Dateien werden neu aufgebaut - Weiter mit beliebiger Taste");
  screen::Warte(s);
  // Korrektur ended its rules in rows 8 and 10 with tee pieces at columns 0 and 79; plain
  // verticals make the screen frame whole again.
  for (int row : {8, 10}) {
    for (int col : {0, 79}) s.Say(row, col, Dos("│"));
  }
  screen::MandLeer(s);
  if (ctx.hilfe_auf) ctx.hilfe_auf();
  chart.Reopen();
}

// The running count of a phase and its OK.
void ShowPhase(screen::Screen& s, const PhaseReport& p) {
  // The numeric value of the phase selects both the row and the count text, so the order of
  // RewritePhase has to match kPhaseLabels. Phase 0 is shown in row 12 and phase 6 in row 18.
  const int i = static_cast<int>(p.phase);
  const int row = 12 + i;
  std::string text;
  // This case has to come first: kPhaseCounts has six entries for seven phases, and the index
  // phase would read past its end.
  if (p.phase == RewritePhase::indexes) {
    text = "Suchdateien werden neu aufgebaut";
  } else if (p.no_data) {
    text = "Keine Daten gefunden";
  } else {
    text = std::to_string(p.count) + Dos(kPhaseCounts[i]);
  }
  SayIn(s, row, 32, s.colors.f_menudunk, text);
  if (p.done) {
    SayIn(s, row, 68, s.colors.f_getaktiv, "OK");
    s.Beep();
  }
  s.Flush();
}

// Step 6: the end of a completed run.
void Completed(CorrectionContext& ctx, BalanceCorrection& run) {
  screen::Screen& s = ctx.s;
  s.SetColor(s.colors.f_hilfedun);
  s.Clear({14, 14, 16, 63});
  s.Frame({13, 13, 17, 64}, screen::BoxStyle::double_line);
  screen::Schatten(s, 13, 13, 17, 64);
  s.Say(14, 15, "Salden-Reorganisation wurde erfolgreich beendet!");
  s.Say(15, 13, Rule("╟", 50, "╢"));
  s.Say(16, 15, Dos("Wollen Sie die Sicherheitsdateien löschen (J/N)?"));
  s.Flush();
  // Any answer but yes leaves the safety copies on disk.
  if (screen::Antwort(s)) Check(run.DeleteBackups(), std::string(kJournalBackup));
}

}  // namespace

// Draws into the screen buffer without flushing; the caller flushes. Month m goes to row 10 + m,
// so January is in row 11 and December in row 22.
void Korrektur(screen::Screen& s, const AccountCheck& a) {
  s.Say(7, 2, Dos("Geprüft wird Konto: "));
  SayIn(s, 7, 22, s.colors.f_hinterhe, PadRight(a.kontonr, 6) + Dos("  ─>  ") + Upper(a.konto));
  s.Say(8, 0, Rule("├", 78, "┤"));
  s.Say(9, 2, "Monat                             Gebucht             Datei      Status");
  s.Say(10, 0, Rule("├", 78, "┤"));
  for (int m = 1; m <= 12; ++m) {
    const int row = 10 + m;
    // The order of the writes in this row matters. The 42 blanks wipe columns 11 to 52, which
    // includes the place of the computed sum at 30; the 12 blanks after the stored sum wipe
    // columns 61 to 72, which includes the old mark at 70. Sum and mark therefore have to be
    // written after them.
    s.Say(row, 2, Dos(kMonths[m - 1]) + std::string(42, ' '));
    s.Say(row, 45, a.stored[m - 1].Format(16, 2) + std::string(12, ' '));
    s.Say(row, 30, a.computed[m - 1].Format(13, 2));
    s.Say(row, 70, std::string(1, static_cast<char>(a.Matches(m) ? kAgrees : kDiffers)));
  }
}

// The frame lies one cell outside the cleared area. The labels take columns 10 to 30, which leaves
// column 32 free for the counts and 68 for the OK of ShowPhase.
void StatusFen(screen::Screen& s) {
  s.SetColor(s.colors.f_menuhell);
  s.Clear({11, 9, 19, 70});
  s.Frame({10, 8, 20, 71}, screen::BoxStyle::double_line);
  screen::Schatten(s, 10, 8, 20, 71);
  for (int i = 0; i < 7; ++i) s.Say(12 + i, 10, Dos(kPhaseLabels[i]));
}

namespace {

void SaldoKorrSteps(CorrectionContext& ctx) {
  screen::Screen& s = ctx.s;
  ctx.beenden = false;
  bool pause = false;
  // Created before CloseAll below, while the chart can still be found in the session.
  ChartReopen chart(ctx);
  if (Start(ctx, &pause)) {
    if (ctx.hilfe_zu) ctx.hilfe_zu();
    // The correction opens the year's files itself, so the session must hold none of them from
    // here on.
    Check(ctx.session.CloseAll(), "RAHMEN");
    BalanceCorrection run(ctx.dirs, std::string(Trim(ctx.g.mrahmen)));
    Message(s, "Buchungsdatei wird auf Fehler geprüft!");
    Status cleaned = run.CleanUp();
    // A locked table is an expected outcome and gets a message and a key wait instead of an
    // exception. This branch then leaves through the shared ending below, which reopens the help
    // and the chart; the other branch returns by itself.
    if (cleaned.code() == Code::locked) {
      screen::Nachricht(s, 1, cleaned.message());
      s.Brumm();
      screen::Warte(s);
    } else {
      Check(cleaned, std::string(data::buchen::kFile));
      Message(s, "Originaldateien werden geschlossen - Sicherheitsdateien werden angelegt!");
      Check(run.MakeBackups(), std::string(kJournalBackup));
      screen::Nachricht(s, 1,
                        Dos(pause ? "Salden-Reorganisation läuft ...  <RETURN>=nächstes Konto  "
                                    "<ESC>=Abbruch"
                                  : "Salden-Reorganisation läuft ...  <ESC>=Abbruch"));
      bool stopped = false;
      Check(run.CheckAccounts(
                [&](const AccountCheck& a) {
                  // Korrektur only fills the buffer, so the flush has to come before WantsAbort,
                  // or the user would be asked to judge an account not yet visible. Returning
                  // false ends the account loop and sets stopped.
                  Korrektur(s, a);
                  s.Flush();
                  return !WantsAbort(s, pause);
                },
                &stopped),
            std::string(data::korrekt::kFile));
      // Abbruch already reopens the help and the chart, so this path returns without reaching the
      // shared ending.
      if (stopped) {
        Abbruch(ctx, run, chart);
        Mandohne(ctx);
        return;
      }
      StatusFen(s);
      Message(s, "Datei-, Konten- und Saldenvergleich läuft...");
      Check(run.Rewrite([&s](const PhaseReport& p) { ShowPhase(s, p); }),
            std::string(data::buchen::kFile));
      if (ctx.hilfe_auf) ctx.hilfe_auf();
      // The chart is open again before the closing question, so a failure while deleting the
      // safety copies does not leave the session without it.
      chart.Reopen();
      Completed(ctx, run);
      Mandohne(ctx);
      return;
    }
    if (ctx.hilfe_auf) ctx.hilfe_auf();
    chart.Reopen();
  }
  Mandohne(ctx);
}

}  // namespace

void SaldoKorr(CorrectionContext& ctx) {
  // Anything thrown by the steps passes through InContext, which adds the year to the error.
  InContext("bei der Saldenkorrektur des Jahres " + std::string(Trim(ctx.g.kal_jahr)),
            [&] { SaldoKorrSteps(ctx); });
}

}  // namespace vx::booking::ui
