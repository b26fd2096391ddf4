/*
 * Lets the user pick a text file of the program directory and sends it to the printer or into a
 * PDF. DruckText shows the menu and passes the chosen name to TextDruck, which opens the file
 * before asking for the destination. ToPrinter and ToPdf differ only in the sink they prepare and
 * the messages around it; both hand it to Print, which copies the file in blocks. Failures end in
 * a message to the user, not in a returned status.
 */
#include "help/ui/documents.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
#include "print/pdf.h"
#include "print/printer_output.h"
#include "print/sequences.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/message.h"

namespace vx::help::ui {
namespace {

// Also sets how often Esc is looked for: once before each block.
constexpr size_t kBlock = 512;

// A message in row 1 with its sound and a key wait.
void Tell(DocumentsContext& c, std::string_view text, bool brumm = false) {
  screen::SavedRegion row = screen::Nachricht(c.s, 1, Dos(text));
  if (brumm) {
    c.s.Brumm();
  } else {
    c.s.Beep();
  }
  screen::Warte(c.s);
  screen::Nachricht(c.s, row);
}

// Only an Esc is taken from the keyboard; other keys typed ahead stay.
bool Escape(DocumentsContext& c) {
  // A callback in the context replaces the keyboard entirely.
  if (c.escape) return c.escape();
  // NextKey only looks at the waiting key; Inkey removes it once it is known to be Esc.
  if (c.s.input().NextKey() != screen::K_ESC) return false;
  c.s.input().Inkey();
  return true;
}

bool PrinterReady(DocumentsContext& c) {
  const std::string& unit = c.g.d_einheit;
  // These ports count as ready without being asked; with any other unit the state of LPT1 decides.
  for (const char* port : {"LPT2", "COM1", "COM2", "COM3"}) {
    if (EqualsNoCase(unit, port)) return true;
  }
  return print::PrinterReady(c.print, "LPT1");
}

// Copies the file block by block to `out`; Esc before a block stops.
Status CopyBlocks(DocumentsContext& c, data::File& file, print::PrinterOutput& out) {
  std::string block(kBlock, '\0');
  for (uint64_t offset = 0;; offset += kBlock) {
    // Esc counts as a normal end, so Print still ejects the page and closes the output.
    if (Escape(c)) return Status::Ok();
    Result<size_t> n = file.ReadAt(offset, block.data(), kBlock);
    if (!n.ok()) return n.status();
    // A file of 1300 bytes gives 512, 512 and 276 bytes; the read at offset 1536 then returns 0
    // and ends the loop.
    if (*n == 0) return Status::Ok();
    out.Send(std::string_view(block.data(), *n));
  }
}

// Prints (or renders) the open document into `sink`. False after a failure,
// which the user has been told.
bool Print(DocumentsContext& c, data::File& file, print::Sink& sink) {
  print::PrinterOutput out(sink);
  out.SetPos(0, 0);
  Status read = CopyBlocks(c, file, out);
  // Eject and Close follow a failed read too, so the output is finished in either case.
  out.Eject();
  Status written = out.Close();
  // When both failed, the read error is reported, as it came first.
  const Status& failed = !read.ok() ? read : written;
  if (failed.ok()) return true;
  // The status message is in cp437 and Tell converts its text with Dos, so it must be turned into
  // UTF-8 first.
  Tell(c, "Der Ausdruck ist fehlgeschlagen: " + cp437::ToUtf8(failed.message()), true);
  return false;
}

enum class DocumentDestination { none, printer, pdf };

// The destination of a document: the printer, or a PDF file beside it;
// none when the user left the choice.
DocumentDestination Destination(DocumentsContext& c) {
  screen::SavedRegion row =
      screen::Nachricht(c.s, 1, Dos("<RETURN>=Auswahl bestätigen  <ESC>=Abbruch"));
  int n = screen::Auswahl(c.s, {"Ausgabe auf #Drucker", "Ausgabe als PD#F-Datei"}, true, 15, 24);
  screen::Nachricht(c.s, row);
  if (n == 1) return DocumentDestination::printer;
  // Any answer other than 1 or 2 counts as leaving the choice.
  return n == 2 ? DocumentDestination::pdf : DocumentDestination::none;
}

void ToPrinter(DocumentsContext& c, data::File& file, std::string_view name) {
  if (!PrinterReady(c)) {
    Tell(c, "Drucker ist nicht bereit - Prüfen Sie bitte die Ursache!", true);
    return;
  }
  if (EqualsNoCase(name, "dok.txt")) {
    screen::SavedRegion row = screen::Nachricht(
        c.s, 1, Dos("Der Ausdruck der Dokumentation benötigt ca. 60-70 Seiten - Weiter (J/N)?"));
    c.s.Beep();
    int key = screen::Warte(c.s);
    screen::Nachricht(c.s, row);
    // Every other key, Esc included, cancels before a page is printed.
    if (key != 'j' && key != 'J') return;
  }
  Tell(c, "Legen Sie bitte Blanko-Papier ein! / Beliebige Taste=Druck starten!");
  screen::SavedRegion row =
      screen::Nachricht(c.s, 1, "Datei " + Upper(name) + " wird ausgedruckt!  <ESC>=Abbruch");
  c.s.Beep();
  c.s.Flush();
  Result<std::unique_ptr<print::Sink>> sink = print::OpenPrinter(c.print, c.g.d_einheit, name);
  screen::Nachricht(c.s, row);
  if (!sink.ok()) {
    Tell(c, "Der Drucker nimmt den Ausdruck nicht an: " + cp437::ToUtf8(sink.status().message()),
         true);
    return;
  }
  if (Print(c, file, **sink)) Tell(c, "Ausdruck ist beendet - Weiter mit beliebiger Taste");
}

void ToPdf(DocumentsContext& c, data::File& file, const std::string& path) {
  Result<print::Sequences> seq = print::EvaluateSequences(c.g);
  std::string pdf = data::WithExtension(path, ".PDF");
  Result<std::unique_ptr<print::Sink>> sink =
      seq.ok() ? print::CreatePdfSink(pdf, *seq) : Result<std::unique_ptr<print::Sink>>(seq.status());
  if (!sink.ok()) {
    Tell(c, "Die PDF-Datei wurde nicht angelegt: " + cp437::ToUtf8(sink.status().message()), true);
    return;
  }
  if (Print(c, file, **sink)) {
    Tell(c, "PDF-Datei " + cp437::ToUtf8(pdf) + " angelegt - Weiter mit beliebiger Taste");
  }
}

}  // namespace

// Built on the first call and kept, so the reference stays valid. DruckText derives the index from
// the menu position, so menu and list must keep the same order.
const std::vector<Document>& Documents() {
  static const std::vector<Document> docs = {
      {"#Dokumentation zu VX-KBR                          -> DOK.TXT", "dok.txt"},
      {"#Problemlösungen zu VX-KBR                        -> PROBLEME.TXT", "probleme.txt"},
      {"#Kurzinformation / Leistungsumfang                -> INFO.TXT", "info.txt"},
      {"#Laufende Programmänderungen                      -> AENDER.TXT", "aender.txt"},
  };
  return docs;
}

void TextDruck(DocumentsContext& c, std::string_view name) {
  data::FileSystem& fs = c.dirs.fs();
  // The names in the list are in small letters, while the file on disk may be spelled in another
  // case.
  Result<std::string> path = data::FindNoCase(fs, data::JoinPath(c.dirs.program_dir(), name));
  Result<std::unique_ptr<data::File>> file =
      path.ok() ? fs.Open(*path, data::OpenMode::read_only)
                : Result<std::unique_ptr<data::File>>(path.status());
  // Covers a name that was not found as well as a file that could not be opened.
  if (!file.ok()) {
    Tell(c, "Text-Datei ist nicht vorhanden - VX-KBR bitte neu installieren");
    return;
  }
  const DocumentDestination destination = Destination(c);
  if (destination == DocumentDestination::printer) ToPrinter(c, **file, name);
  if (destination == DocumentDestination::pdf) ToPdf(c, **file, *path);
}

void DruckText(DocumentsContext& c) {
  screen::SavedRegion whole = c.s.grid().Save({0, 0, 24, 79});
  screen::Nachricht(c.s, 24, "Text-Dateien ausdrucken");
  screen::Nachricht(c.s, 1, "<PFEILTASTEN>=Auswahl  <RETURN>=Druck beginnen  <ESC>=Abbruch");
  c.s.SetColor(c.s.colors.f_hinterdu);
  c.s.Clear({3, 1, 22, 78});
  screen::MenuEntries entries;
  for (size_t i = 0; i < Documents().size(); ++i) {
    // Separator lines stand between the documents and take up menu positions of their own.
    if (i > 0) entries.push_back("-");
    entries.push_back(Dos(Documents()[i].entry));
  }
  int n = screen::Auswahl(c.s, entries, true, 6, 6);
  // Four documents give seven entries, with the documents at 1, 3, 5 and 7. Choice 5 gives 5 / 2 =
  // 2, the third document; 0 and even positions start nothing.
  if (n > 0 && n % 2 == 1) TextDruck(c, Documents()[static_cast<size_t>(n / 2)].file);
  c.s.grid().Restore(whole);
  screen::Nachricht(c.s, 24, c.g.std_nr5);
}

void RegisterDocumentProcedures(expr::Registry& registry, DocumentsContext& c) {
  // Both actions hold c by reference, so the context must outlive the registry's use of them.
  registry.RegisterAction("DRUCKTEXT", [&c] { DruckText(c); });
  registry.RegisterAction("TEXT_DRUCK", [&c](std::span<const expr::Value> a, expr::Environment&) {
    // Without a character argument the action does nothing. Blanks around the name are cut off,
    // since it becomes part of a path.
    if (!a.empty() && a[0].is_character()) TextDruck(c, std::string(Trim(a[0].str())));
  });
}

}  // namespace vx::help::ui
