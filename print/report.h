// The page model every printed report follows, and the print job under it.
//
// A report is written like this (texts are cp437):
//
//   print::Report r(ctx, {.title = "Kontenplan ", .period = "1994",
//                         .headings = [](print::Report& r) {
//                           r.FettEin();
//                           r.Say(6, r.L(), "Konto  Bezeichnung");
//                           r.FettAus();
//                           return 7;              // the row of the rule
//                         },
//                         .wait_text = "Druck Mandanten-Kontenplan l\x84uft ..."});
//   if (!r.Open()) return;                          // user was told why
//   for (const Line& l : lines) {
//     int row = r.NextLine();                       // breaks the page when full
//     r.Say(row, r.L(), l.text);                    // normal print at L,
//   }                                               // condensed at r.LY()
//   r.Rule(r.x(), r.g().b_graf1);                   // end footer of the report
//   r.Rule(r.x() + 1, r.g().b_graf2);
//   r.Close();                                      // LETZTEZEIL, eject, spool
//
// Open() makes the steps before the body: the printer-ready test when asked
// for, the wait window, opening the output on the destination (D_EINHEIT:
// "vxkbr.tmp" spools into the current directory, an interface name prints
// through the destinations of the program directory; a pending PDF request
// of the context renders into the year directory), BRIEFKOPF of page 1, the
// headings and their bold rule. NextLine() keeps the line counter X: when
// the line before filled the page (X reached S_LAENGE), it prints the
// continuation footer, ejects, pauses for a new sheet (SCHLEIFE), and prints
// BRIEFKOPF, headings and rule of the next page. Close() sends LETZTEZEIL
// and the eject, closes the output and appends the spooled report to
// "vxkbr.prn" (HAENGEAN runs after every report, whatever the destination).
//
// Failures (printer not ready, a queue that refuses the job, a device that
// fails, a full disk) never end the program: the output keeps the first
// failure, the report runs on without output, Close() tells the user in
// German and the spool file keeps exactly its earlier content.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "globals/globals.h"
#include "base/date.h"
#include "base/status.h"
#include "data/dirs.h"
#include "print/printer_output.h"
#include "print/sequences.h"

namespace vx::print {

// The spool files of the current (year) directory.
inline constexpr std::string_view kSpoolTemp = "vxkbr.tmp";
inline constexpr std::string_view kSpoolFile = "vxkbr.prn";

// What printing needs of the screen. The dialogs pass the real one; the
// default does nothing (no screen).
class PrintUi {
 public:
  virtual ~PrintUi() = default;
  // BITTEWARTE with `text` (cp437).
  virtual void Wait(std::string_view /*text*/) {}
  // SCHLEIFE: the box asking for a new sheet, and a key wait.
  virtual void NewSheet() {}
  // A failure: `text` (cp437) on message line 1, error sound, key wait.
  virtual void Fail(std::string_view /*text*/) {}
  // A notice (the name of a PDF made) with a key wait.
  virtual void Note(std::string_view /*line1*/, std::string_view /*line2*/) {}
  // True when the key buffer yields Escape (the key is taken).
  virtual bool Escape() { return false; }
};

class Destinations;

// What the printing of one program run works with. One per run; the
// reports and dialogs share it.
struct PrintContext {
  PrintContext(app::Globals& globals, data::Dirs& directories, PrintUi* screen_ui = nullptr)
      : g(globals), dirs(directories), ui(screen_ui) {}

  app::Globals& g;
  // The current directory is the year directory while reports run: the
  // spool files and PDFs are made there.
  data::Dirs& dirs;
  PrintUi* ui;
  // The date BRIEFKOPF prints (empty: today).
  Date today;
  // Set by the destination choice: the next report renders into a PDF of
  // the current directory instead of printing. Open() takes it.
  bool pdf_pending = false;
  // The file name (in the current directory) of the last PDF made.
  std::string last_pdf;
  // The title of the report begun last (set by the Report, cleared by the
  // output dispatch before each report): a failure names it.
  std::string report_title;
  // Opens the printer output for interface `unit` ("LPT1"); tests put a
  // sink of their own here. Empty: the destinations of the program
  // directory (destinations.h).
  std::function<Result<std::unique_ptr<Sink>>(std::string_view unit, std::string_view title)>
      open_printer;
  // Whether the printer on interface `unit` is ready; empty: ask the
  // destinations.
  std::function<bool(std::string_view unit)> printer_ready;

  PrintUi& screen() const;
  Date Today() const { return today.empty() ? Date::Today() : today; }
};

// A PDF asked for by the report actions run in one scope: pdf_pending is set
// on construction and cleared when the scope ends, however it ends, so a
// report that failed before opening never turns the next print into a PDF.
class PdfPending {
 public:
  explicit PdfPending(PrintContext& ctx) : ctx_(ctx) { ctx_.pdf_pending = true; }
  ~PdfPending() { ctx_.pdf_pending = false; }
  PdfPending(const PdfPending&) = delete;
  PdfPending& operator=(const PdfPending&) = delete;

 private:
  PrintContext& ctx_;
};

// The readiness test of the skeleton and the destination choice: true when
// D_EINHEIT would be tested (not the spool, DRUCK_PRUE "N", interface
// "LPT1") and the printer there is not ready.
bool PrinterNotReady(PrintContext& ctx);
// Whether the printer on `unit` is ready (the context's test, else CUPS /
// the device / the file of its destination).
bool PrinterReady(PrintContext& ctx, std::string_view unit);

// Opens the printer output for interface `unit` as a job titled `title`:
// the context's open_printer, else the destination of DRUCKER.INI.
Result<std::unique_ptr<Sink>> OpenPrinter(PrintContext& ctx, std::string_view unit,
                                          std::string_view title);

// Sets D_EINHEIT as the reports with a logical SPOOL parameter do:
// "vxkbr.tmp" when `spool`, else D_DRUCK.
void SetUnit(app::Globals& g, bool spool);

class Report;

struct ReportLayout {
  std::string title{};   // WELCHEDENN of BRIEFKOPF
  std::string period{};  // Z_RAUM, printed right after the title
  // Prints the column headings from row 6 and returns the row of the bold
  // rule below them (7 for one heading row). Empty: the rule at row 6.
  std::function<int(Report&)> headings{};
  // The wait window text when printing (the spool has its own).
  std::string wait_text{};
  // Whether the report makes the printer-ready test itself.
  bool ready_test = false;
  // The body is in condensed print: condensed on after the headings' rule,
  // back to normal print before the continuation footer.
  bool condensed_body = false;
  // The report lays out its pages itself: Open() prints BRIEFKOPF of page 1
  // only (no headings, no rule; x() is 8) and NextLine() never breaks.
  bool own_pages = false;
};

// One printed report: the print job, the attribute procedures, BRIEFKOPF
// and the line counter. Not copyable; Close() or the destructor ends it.
class Report {
 public:
  Report(PrintContext& ctx, ReportLayout layout);
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // The steps before the body (see the file comment). False when the report
  // is not made; the user has been told why.
  bool Open();
  // The row of the next body line (X), after a page break when the line
  // before filled the page; X advances by one.
  int NextLine();
  // Ends the report (LETZTEZEIL, eject, output closed, HAENGEAN). True when
  // the output arrived; false after a failure (the user has been told).
  // REQUIRES: Open() returned true.
  bool Close();

  // The line counter X (the next body row) and the page number SEITE.
  int x() const { return x_; }
  void set_x(int x) { x_ = x; }
  int seite() const { return seite_; }
  // Left margin of normal print (D_LINKS) and of condensed print (D_LINKS + Y).
  int L() const { return ctx_.g.d_links; }
  int LY() const { return ctx_.g.d_links + ctx_.g.y; }
  app::Globals& g() const { return ctx_.g; }
  PrintContext& context() const { return ctx_; }

  // Positioned output and raw bytes at the print position.
  void Say(int row, int col, std::string_view text) { out().Say(row, col, text); }
  void Send(std::string_view bytes) { out().Send(bytes); }
  void Eject() { out().Eject(); }
  PrinterOutput& out();

  // The attribute procedures, in their fixed order of sequences.
  void DruckInit();   // D_INIT
  void FettEin();     // [SCHOENEIN when D_BRIEF "J"] D_FETTEIN
  void FettAus();     // [SCHOENAUS when D_BRIEF "J"] D_FETTAUS
  void SchmalEin();   // SCHOENAUS, D_SCHMALEI
  void SchmalAus();   // [SCHOENEIN when D_BRIEF "J"] D_SCHMALAU
  void SchoenEin();   // D_SCHOENEI [, SCHOENAUS when D_BRIEF "N"]
  void SchoenAus();   // D_SCHOENAU
  void BreitEin();    // D_BREITEIN
  void BreitAus();    // D_BREITAUS
  void LetzteZeil();  // CR LF

  // BRIEFKOPF: the six-line print header of a page.
  void Briefkopf(std::string_view title, std::string_view period, std::string_view page);
  // A rule in bold: 72 times `graf` (B_GRAF1 or B_GRAF2) at (row, L).
  void Rule(int row, std::string_view graf);
  // The continuation footer at row X, then the page eject.
  void Fortsetzung();
  // SCHLEIFE: the pause for a new sheet (only D_WARTEN "J", not spooling).
  void Schleife();

 private:
  void NextPage();
  void HeadingsAndRule();
  bool OpenOutput();
  void Fail(const Status& st);

  PrintContext& ctx_;
  ReportLayout layout_;
  Sequences seq_;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<PrinterOutput> out_;
  MemorySink dropped_;  // the output before Open and after a failed Open
  std::unique_ptr<PrinterOutput> dropped_out_;
  bool spooling_ = false;
  bool pdf_ = false;
  std::string pdf_name_;
  bool open_ = false;
  bool full_ = false;
  int x_ = 8;
  int seite_ = 1;
};

}  // namespace vx::print
