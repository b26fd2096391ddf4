/*
 * Brings data of an older version over at start-up in a fixed order: an interrupted conversion is
 * recovered first, then the program directory is checked for old files, then the user is asked,
 * and a yes leads on to the converter. While it works, the converter reports through ScreenEvents,
 * which draws in the same screen region as the greeting. A refusal is an ordinary false with a
 * farewell text left in the program; a failure leaves as a FatalError marked UP_DATE.
 */
#include "app/up_date.h"

#include "base/cp437.h"
#include "base/error.h"
#include "data/conversion.h"
#include "screen/message.h"

namespace vx::app {
namespace {

// Rows 3 to 22 at the full width of 80 columns; the rows above and below keep their content when
// this region is cleared.
constexpr screen::Rect kWork{3, 0, 22, 79};

void Tones(screen::Screen& s) {
  for (auto [hertz, ticks] : {std::pair{1800, 5}, {1400, 5}, {2400, 3}}) s.Tone(hertz, ticks);
}

// The safety question. True when answered with J.
bool SafetyQuestion(screen::Screen& s) {
  Tones(s);
  s.input().Keyboard(screen::KeySeq{});
  const std::pair<int, const char*> lines[] = {
      {3, "ACHTUNG! Wichtiger Hinweis:"},
      {5, "Sie sind verpflichtet, VOR dem Programm-Update eine Sicherung"},
      {6, "Ihrer  Datendateien (*.DBF)  vorzunehmen !!!   Wir machen Sie"},
      {7, "darauf  aufmerksam, daß  wir KEINERLEI Haftung für eventuelle"},
      {8, "Datenverluste während eines Programm-Updates übernehmen!"},
      {10, "Sie haben die  alten Daten gesichert und wollen das Programm-"},
      {11, "Update durchführen? <J> - Abbruch mit beliebiger Taste"},
  };
  for (const auto& [row, text] : lines) s.Say(row, 1, Dos(text));
  s.Say(12, 0, "Press any key to continue...");
  int key = s.input().ReadKey();
  // Only J in either case is consent. Every other key, Esc and Enter included, declines, as the
  // text on the screen announces.
  return key == 'J' || key == 'j';
}

void Greeting(screen::Screen& s) {
  s.Clear(kWork);
  s.Say(3, 1, "Dies ist die automatische Datei-Konvertierung");
  s.Say(4, 1, "auf die aktuelle Version von VX-KBR.");
  s.Say(6, 1, Dos("Mit freundlichen Grüßen"));
  // Nothing waits for a key between this text and the conversion, so it is sent to the terminal
  // here.
  s.Flush();
}

class ScreenEvents : public data::ConversionEvents {
 public:
  explicit ScreenEvents(screen::Screen& s) : s_(s) {}

  void Progress(std::string_view message) override {
    screen::Nachricht(s_, 1, message);
    s_.Flush();
  }

  // Holds the conversion until a key is pressed. The method returns nothing, so the user can only
  // take note, not choose. The greeting is drawn again because the notice cleared its region.
  void MissingYear(std::string_view client, std::string_view year) override {
    s_.Clear(kWork);
    const std::pair<int, std::string> lines[] = {
        {3, "ACHTUNG!"},
        {5, "Haben Sie vielleicht ein bestimmtes Verzeichnis"},
        {6, Dos("von Hand gelöscht ?!  Jedenfalls  kann ich  das")},
        {7, "Jahrgangsverzeichnis - " + std::string(client) + "\\" + std::string(year) +
                " - nicht finden ,"},
        {8, "obwohl  dieses  in  der  Datei  vorhanden  ist."},
        {10, "Weiter mit beliebiger Taste ..."},
    };
    for (const auto& [row, text] : lines) s_.Say(row, 1, text);
    s_.Tone(2400, 15);
    s_.input().ReadKey();
    s_.Tone(1800, 5);
    Greeting(s_);
  }

 private:
  screen::Screen& s_;
};

void Recover(Program& p) {
  Result<data::Recovery> r = data::RecoverConversion(p.dirs.fs(), p.dir.string());
  if (!r.ok()) {
    throw StatusFatal(r.status(), std::string(data::kConversionWorkDir), "UP_DATE");
  }
  // Only a conversion brought to its end is announced; any other outcome passes without a notice
  // and UpDate goes on to look for old files.
  if (*r != data::Recovery::completed) return;
  p.s.Clear(kWork);
  p.s.Say(3, 1, Dos("Die beim letzten Programmstart unterbrochene Datei-Konvertierung"));
  p.s.Say(4, 1, "wurde jetzt abgeschlossen.");
  p.s.Say(6, 1, "Weiter mit beliebiger Taste ...");
  p.s.input().ReadKey();
}

}  // namespace

bool UpDate(Program& p) {
  // Has to run before the check for pending files: finishing an interrupted conversion can delete
  // the old files, and the user is then not asked about data already converted.
  Recover(p);
  if (!data::ConversionPending(p.dirs.fs(), p.dir.string())) return true;
  if (!SafetyQuestion(p.s)) {
    p.s.Clear({0, 0, 24, 79});
    p.s.Say(3, 1, "... OK! ... Sichern Sie bitte Ihre Daten.");
    p.s.Flush();
    // The same sentence again for standard output, where it can still be read after the screen is
    // gone.
    p.farewell = "... OK! ... Sichern Sie bitte Ihre Daten.\n";
    return false;
  }
  Greeting(p.s);
  ScreenEvents events(p.s);
  // The date in kbr_dat goes to the converter when it is set, otherwise today's date.
  Result<data::ConversionReport> r =
      data::ConvertOlderData(p.dirs.fs(), p.dir.string(), p.g.kbr_dat.empty() ? Date::Today() : p.g.kbr_dat, events);
  if (!r.ok()) {
    FatalError e = StatusFatal(r.status(), "", "UP_DATE");
    e.AddContext(Dos("bei der Konvertierung der Daten der älteren Version"));
    throw e;
  }
  return true;
}

}  // namespace vx::app
