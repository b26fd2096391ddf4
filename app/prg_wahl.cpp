/*
 * Runs one work-area action between opening and closing the working year. PrgWahl opens a
 * YearScope, looks the action up in the table of work entries, and otherwise branches to an
 * evaluation list or the external graphics program. RunWorkEntry takes the claim on the year that
 * the table row demands before it calls the procedure by name. Procedures exchange their choices
 * through the shared globals in p.g, so the order of the calls matters: a value is read only after
 * the procedure that may set it has run.
 */
#include "app/prg_wahl.h"

#include <system_error>

#include "app/entry_procedure.h"
#include "app/error_text.h"
#include "app/external.h"
#include "app/main_menu.h"
#include "app/menu_tree.h"
#include "app/para_dekl.h"
#include "app/year.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "booking/year_lock.h"
#include "data/files.h"
#include "screen/menu.h"
#include "screen/message.h"

namespace vx::app {
namespace {

using expr::Value;

// What a work entry needs of the year beside other workstations.
enum class Claim {
  own,    // the booking list takes the year itself
  write,  // it writes the year's files: nobody else may book or write meanwhile
  whole,  // it removes or replaces them: nobody else may be in the year
};

// An empty help skips the help text, and a kind of nullopt leaves p.g.uebergabe as it was.
struct WorkEntry {
  const char* welchmenu;
  const char* help;
  const char* procedure;
  std::optional<BookingKind> kind;
  Claim claim;
};

// The first three rows call the same procedure, B_LISTE, and differ for it only in the kind put
// into p.g.uebergabe.
const WorkEntry kWork[] = {
    {"m_geschaeft", "Geschäftsbuchungen", "B_LISTE", BookingKind::gbuch, Claim::own},
    {"m_opos", "Offene Posten-Buchungen", "B_LISTE", BookingKind::obuch, Claim::own},
    {"m_anlage", "Anlage-Buchungen", "B_LISTE", BookingKind::abuch, Claim::own},
    {"m_bestand", "Anfangsbestände", "AB_LISTE", std::nullopt, Claim::write},
    {"m_system", "Mandant-Einstellungen", "MAND_VOREI", std::nullopt, Claim::write},
    {"m_rahmen", "Mandanten-Kontenrahmen", "KTO_MAND", std::nullopt, Claim::write},
    {"m_makro", "Standardbuchungen", "EA_MAKRO", std::nullopt, Claim::write},
    {"m_reorga", "", "REORGA", std::nullopt, Claim::whole},
    {"m_saldo", "", "SALDO_KORR", std::nullopt, Claim::whole},
};

const WorkEntry* FindWork(std::string_view welchmenu) {
  for (const WorkEntry& w : kWork) {
    if (welchmenu == w.welchmenu) return &w;
  }
  return nullptr;
}

// The menu bar reads this Return once PrgWahl is over and opens the pull-down the entry came from
// again. Grafik does not queue one.
void QueueReturn(Program& p) { p.s.input().Keyboard(screen::KeySeq{screen::K_RETURN}); }

// The claim on the year that booking takes, for work that writes the
// year's files (network installation only); null after the refusal was
// shown while another workstation books or writes the year. The counters
// are read again under it.
std::optional<std::unique_ptr<booking::YearLock>> ClaimForWriting(Program& p) {
  // Without a network the optional is filled but the pointer in it is empty, which still means go
  // ahead. Callers must therefore test the optional, not the pointer.
  if (!p.g.s_netz) return std::unique_ptr<booking::YearLock>();
  Result<std::unique_ptr<booking::YearLock>> lock =
      booking::YearLock::Acquire(p.session, p.dirs, true, p.g.nummer);
  if (lock.ok()) return std::move(*lock);
  // Only a lock held elsewhere is an ordinary refusal; other failures end in an exception.
  if (lock.status().code() != Code::locked) {
    throw StatusError(lock.status(), std::string(data::nummer::kFile), "PRG_WAHL");
  }
  // Nachricht hands back the row it overwrote, and the second call puts that row back after the
  // key.
  screen::SavedRegion line = screen::Nachricht(p.s, 1, lock.status().message());
  p.s.Brumm();
  screen::Warte(p.s);
  screen::Nachricht(p.s, line);
  return std::nullopt;
}

void RunWorkEntry(Program& p, YearScope& year, const WorkEntry& w) {
  if (w.help[0] != '\0') p.Hilfstext(Dos(w.help));
  if (w.kind) p.g.uebergabe = *w.kind;
  // Must be tested before the claim, since the REORGA row also carries Claim::whole. It goes
  // through the YearScope instead of CallEntry, and the chart is opened again only if the
  // reorganisation succeeded.
  if (std::string_view(w.procedure) == "REORGA") {
    if (year.Reorga()) year.OpenChart();
  } else if (w.claim == Claim::whole) {
    // If the year cannot be had alone, the procedure is skipped. Shared gives up the sole use
    // afterwards, so other workstations can enter again.
    if (year.Whole()) {
      CallEntry(p, "PRG_WAHL", w.procedure);
      year.Shared();
    }
  } else if (w.claim == Claim::write) {
    // The lock is declared in the condition so that it lives until the procedure has returned.
    if (std::optional<std::unique_ptr<booking::YearLock>> lock = ClaimForWriting(p)) {
      CallEntry(p, "PRG_WAHL", w.procedure);
    }
  } else {
    CallEntry(p, "PRG_WAHL", w.procedure);
  }
  // Reached after a refusal too, so the user is back in the pull-down either way.
  QueueReturn(p);
}

// The destination choice and the report of one evaluation entry.
void Report(Program& p, const ReportEntry& r) {
  Value no_arg = Value::Logical(false);
  if (!CallEntry(p, "PRG_WAHL", "MONITOR", std::span<const Value>(&no_arg, 1))) return;
  // Built after MONITOR has returned, because that procedure may set p.g.wohin. AUSDRUCK expects
  // destination, screen, printer and spool expression in this order.
  Value args[] = {Value::Char(p.g.wohin), Value::Char(r.screen), Value::Char(r.printer),
                  Value::Char(r.spool)};
  CallEntry(p, "PRG_WAHL", "AUSDRUCK", args);
}

void GeneralEvaluations(Program& p) {
  const auto& list = GeneralReports();
  std::vector<std::string> texts = ReportTexts(list);
  for (;;) {
    screen::Nachricht(p.s, 1, p.g.std_nr1);
    screen::Nachricht(p.s, 24, "Arbeitsbereich -> Allgemeine Auswertungen");
    int n = screen::Auswahl(p.s, texts, false, 9, 3);
    if (n == 0) break;
    // Takes the choice n as it is, counted from 1, while the report list below is indexed with n -
    // 1. Choice 8 prints the spool and 9 erases it.
    if (SpoolAction(n) == SpoolEntry::print) {
      CallEntry(p, "PRG_WAHL", "SPOOLAUSDR");
    } else if (SpoolAction(n) == SpoolEntry::erase) {
      CallEntry(p, "PRG_WAHL", "SPOOLLOESC");
    } else {
      p.s.SetColor(p.s.colors.f_menudunk);
      // One row per text plus the border: with 9 texts the frame would run from row 9 to row 19.
      p.s.Frame({9, 3, 10 + static_cast<int>(texts.size()), 40}, screen::BoxStyle::single);
      Report(p, list[n - 1]);
    }
    p.Mandohne();
  }
  QueueReturn(p);
}

void MonthEvaluations(Program& p) {
  const auto& list = MonthReports();
  std::vector<std::string> texts = ReportTexts(list);
  for (;;) {
    screen::Nachricht(p.s, 1, p.g.std_nr1);
    screen::Nachricht(p.s, 24, "Arbeitsbereich -> Auswertungen-Monat");
    int n = screen::Auswahl(p.s, texts, false, 8, 3);
    if (n == 0) break;
    // Cleared before the call, so that a month left from an earlier round cannot pass for a new
    // choice when the user picks none.
    p.g.wahl_datum = Date();
    if (CallEntry(p, "PRG_WAHL", "MONAT_WAHL") && !p.g.wahl_datum.empty()) {
      p.s.SetColor(p.s.colors.f_menudunk);
      p.s.Frame({8, 37, 21, 49}, screen::BoxStyle::single);
      Report(p, list[n - 1]);
    }
    p.Mandohne();
  }
  QueueReturn(p);
}

void QuarterEvaluations(Program& p) {
  const auto& list = QuarterReports();
  std::vector<std::string> texts = ReportTexts(list);
  for (;;) {
    screen::Nachricht(p.s, 1, p.g.std_nr1);
    screen::Nachricht(p.s, 24, "Arbeitsbereich -> Auswertungen-Quartal/Jahr");
    int n = screen::Auswahl(p.s, texts, false, 8, 3);
    if (n == 0) break;
    // Esc counts as a cancel even if the call itself succeeded. Unlike Report, this path does not
    // call MONITOR, so the destination is whatever p.g.wohin holds after QUARTAL_WA.
    if (CallEntry(p, "PRG_WAHL", "QUARTAL_WA") && p.s.input().LastKey() != screen::K_ESC) {
      const ReportEntry& r = list[n - 1];
      Value args[] = {Value::Char(p.g.wohin), Value::Char(r.screen), Value::Char(r.printer),
                      Value::Char(r.spool)};
      CallEntry(p, "PRG_WAHL", "AUSDRUCK", args);
    }
    p.Mandohne();
  }
  QueueReturn(p);
}

// Works on its own copy, so the globals keep their blanks: "Muster GmbH" becomes "Muster\xFFGmbH"
// at the same length. In code page 437 the byte 0xFF also shows as a blank.
std::string Blanks255(std::string s) {
  for (char& c : s) {
    if (c == ' ') c = '\xFF';
  }
  return s;
}

// The external graphics program with the client's data handed over in
// TEMP.MEM of the year directory.
void Grafik(Program& p) {
  if (!p.g.modul) return;
  screen::SavedRegion all = p.s.grid().Save({0, 0, 24, 79});
  screen::Bittewarte(p.s, "Grafik-Modul wird geladen ...   bitte warten!");
  p.s.Flush();
  const std::filesystem::path here = p.dirs.CurrentPath();
  const std::filesystem::path mem = here / "TEMP.MEM";
  // Pending changes go to disk first, because the external program can see only the files. If that
  // fails, it is not started.
  Status st = p.session.FlushAll();
  if (!st.ok()) throw StatusError(st, "", "PRG_WAHL");
  st = WriteMemFile(mem, GrafikVariables(p.g));
  if (!st.ok()) throw FatalError(ErrorKind::io, st.message(), "TEMP.MEM", "PRG_WAHL").AddContext(st);
  // The lambda bounds the suspension: the screen is taken back as soon as the program ends, before
  // anything below draws on it.
  Result<int> run = [&] {
    screen::SuspendScope handed_over(p.s);
    return RunProgram(p.g.s_grafik, {}, here);
  }();
  std::error_code ec;
  // Removed whether or not the program started. With the error code a failed removal does not
  // throw, and it is ignored.
  std::filesystem::remove(mem, ec);
  p.s.grid().Restore(all);
  // Only a failed run is reported; the number a successful one returns is not looked at.
  if (!run.ok()) {
    screen::SavedRegion row = screen::Nachricht(
        p.s, 1, Dos("Das Grafik-Modul konnte nicht gestartet werden - beliebige Taste"));
    p.s.Brumm();
    screen::Warte(p.s);
    screen::Nachricht(p.s, row);
  }
}

}  // namespace

// The path, name and address fields have their blanks replaced, while chart, client number and
// year are trimmed instead. M_OVL_9 stays a date, not text.
std::vector<MemVar> GrafikVariables(const Globals& g) {
  return {
      {"M_OVL_1", Blanks255(g.s_pfad.string())},
      {"M_OVL_2", Blanks255(g.mname)},
      {"M_OVL_3", Blanks255(g.mstrasse)},
      {"M_OVL_4", Blanks255(g.mplz)},
      {"M_OVL_5", Blanks255(g.mort)},
      {"M_OVL_6", std::string(Trim(g.mrahmen))},
      {"M_OVL_7", std::string(Trim(g.mnummer))},
      {"M_OVL_8", std::string(Trim(g.kal_jahr))},
      {"M_OVL_9", g.kbr_dat},
      {"M_OVL_10", std::string(g.graf_farbe ? "farbe" : "sw")},
  };
}

void PrgWahl(Program& p, std::string_view welchmenu, std::string_view zeitraum) {
  YearScope year(p);
  // A refused year ends the action here, before the screen lines are changed and without a queued
  // Return.
  if (!year.Open()) return;
  p.Mandohne();
  screen::Nachricht(p.s, 1, p.g.std_nr1);
  screen::Nachricht(p.s, 24, p.g.std_nr3);
  // The table is searched first, then the fixed names. For b_auswerten a period other than "monat"
  // leads to the quarter list, as with "quartal". A name that matches nothing, or "grafik" without
  // the module, just opens and closes the year.
  if (const WorkEntry* w = FindWork(welchmenu)) {
    RunWorkEntry(p, year, *w);
  } else if (welchmenu == "a_auswerten") {
    GeneralEvaluations(p);
  } else if (welchmenu == "b_auswerten" && zeitraum == "monat") {
    MonthEvaluations(p);
  } else if (welchmenu == "b_auswerten") {
    QuarterEvaluations(p);
  } else if (welchmenu == "grafik" && p.g.modul) {
    Grafik(p);
  }
  p.Mandmit();
  // The normal way out closes the year explicitly; when an exception passes through, leaving it is
  // up to the YearScope.
  year.Close();
  screen::Nachricht(p.s, 24, " ");
}

}  // namespace vx::app
