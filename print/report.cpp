/*
 * Runs a printed report from its first page header to the closed output and keeps the line and
 * page count on the way. Open evaluates the printer sequences, picks a PDF, spool or printer sink
 * and prints page 1; the body then asks NextLine for rows, which breaks the page when needed;
 * Close sends the last bytes and reports failures. Text and sequences travel through out() to a
 * PrinterOutput over that sink. Settings, screen and optional hooks come from the shared
 * PrintContext, and the helpers at the top find the destinations and name the PDF.
 */
#include "print/report.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "print/destinations.h"
#include "print/pdf.h"
#include "print/spool.h"

namespace vx::print {
namespace {

constexpr int kRuleLength = 72;

// Repeats only the first byte of `graf`, or a blank when it is empty.
std::string Repeat(std::string_view graf, int n) {
  return std::string(static_cast<size_t>(n), graf.empty() ? ' ' : graf.front());
}

bool IsSpoolUnit(std::string_view unit) { return EqualsNoCase(Trim(unit), kSpoolTemp); }

Result<Destinations> LoadDestinations(PrintContext& ctx) {
  std::string path = data::JoinPath(ctx.dirs.program_dir(), kDestinationFile);
  if (Result<std::string> found = ctx.dirs.FindInProgramDir(kDestinationFile); found.ok()) {
    path = *found;
  }
  return Destinations::Load(ctx.dirs.fs(), path, ctx.dirs.program_dir());
}

// The report's title as a file name: letters and digits of the title
// (umlauts folded), dashes between words, the date, ".PDF"; a number is
// added when the name is taken.
std::string PdfName(PrintContext& ctx, std::string_view title) {
  std::string base;
  for (char c : StrIndex(title)) {
    bool alnum = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum) {
      base += c;
    } else if (!base.empty() && base.back() != '-') {
      // A run of other characters gives one dash, and none at the start: "A & B" becomes "A-B".
      base += '-';
    }
    if (base.size() >= 40) break;
  }
  while (!base.empty() && base.back() == '-') base.pop_back();
  if (base.empty()) base = "AUSWERTUNG";
  base += "_" + ctx.Today().Dtos();
  std::string name = base + ".PDF";
  for (int n = 2; ctx.dirs.Exists(name); ++n) name = base + "_" + std::to_string(n) + ".PDF";
  return name;
}

}  // namespace

Result<std::unique_ptr<Sink>> OpenPrinter(PrintContext& ctx, std::string_view unit,
                                          std::string_view title) {
  if (ctx.open_printer) return ctx.open_printer(unit, title);
  Result<Destinations> d = LoadDestinations(ctx);
  if (!d.ok()) return d.status();
  return OpenDestination(d->For(unit), unit, title);
}

PrintUi& PrintContext::screen() const {
  // One silent screen serves every context without a UI, so callers need no null test.
  static PrintUi silent;
  return ui ? *ui : silent;
}

bool PrinterReady(PrintContext& ctx, std::string_view unit) {
  if (ctx.printer_ready) return ctx.printer_ready(unit);
  Result<Destinations> d = LoadDestinations(ctx);
  return d.ok() && DestinationReady(d->For(unit));
}

bool PrinterNotReady(PrintContext& ctx) {
  const app::Globals& g = ctx.g;
  if (IsSpoolUnit(g.d_einheit) || g.druck_prue) return false;
  if (!EqualsNoCase(Trim(g.d_einheit), "LPT1")) return false;
  return !PrinterReady(ctx, "LPT1");
}

void SetUnit(app::Globals& g, bool spool) {
  g.d_einheit = spool ? std::string(kSpoolTemp) : g.d_druck;
}

Report::Report(PrintContext& ctx, ReportLayout layout)
    : ctx_(ctx),
      layout_(std::move(layout)),
      dropped_out_(std::make_unique<PrinterOutput>(dropped_)) {
  ctx_.report_title = std::string(Trim(layout_.title));
}

// A report left open is given up, not delivered: what out_ still buffers never reaches the sink.
Report::~Report() {
  if (!open_) return;
  sink_->Abandon();
}

// Before Open succeeds, output goes to the memory sink, so Say and Send work at that stage too.
PrinterOutput& Report::out() { return out_ ? *out_ : *dropped_out_; }

// The failure on the message line, with where it happened as far as the
// row has room: "... (beim Drucken von Umsatzsteuer-Voranmeldung)".
void Report::Fail(const Status& st) {
  static constexpr std::string_view kKey = " - beliebige Taste";
  std::vector<std::string> frames = st.context();
  const std::string_view title = Trim(layout_.title);
  if (!title.empty()) frames.push_back("beim Drucken von " + std::string(title));
  // The key prompt takes 18 of the 80 columns, which leaves 62 for the message and its context.
  ctx_.screen().Fail(WithContext(st.message(), frames, 80 - kKey.size()) + std::string(kKey));
}

bool Report::Open() {
  if (open_) return true;
  pdf_ = ctx_.pdf_pending;
  // Taken at once, so the request is used up even when a step below fails.
  ctx_.pdf_pending = false;
  spooling_ = !pdf_ && IsSpoolUnit(ctx_.g.d_einheit);
  // Must come before OpenOutput, which hands seq_ to the PDF sink.
  Result<Sequences> seq = EvaluateSequences(ctx_.g);
  if (!seq.ok()) {
    Fail(seq.status());
    return false;
  }
  seq_ = std::move(seq).value();
  if (layout_.ready_test && !pdf_ && PrinterNotReady(ctx_)) {
    ctx_.screen().Fail("Drucker ist nicht in Betrieb - beliebige Taste");
    return false;
  }
  if (spooling_) {
    ctx_.screen().Wait(Dos("Auswertung in Spool-Datei läuft ..."));
  } else if (pdf_) {
    ctx_.screen().Wait(Dos("Auswertung als PDF-Datei läuft ..."));
  } else {
    ctx_.screen().Wait(layout_.wait_text);
  }
  // The append runs here too; its result is ignored because OpenOutput has already told the user.
  if (!OpenOutput()) {
    (void)Haengean(ctx_.dirs, kSpoolFile, kSpoolTemp);
    return false;
  }
  open_ = true;
  out_ = std::make_unique<PrinterOutput>(*sink_);
  seite_ = 1;
  full_ = false;
  Briefkopf(layout_.title, layout_.period, "1");
  if (layout_.own_pages) {
    x_ = 8;
  } else {
    HeadingsAndRule();
  }
  return true;
}

bool Report::OpenOutput() {
  Result<std::unique_ptr<Sink>> sink = Status::Invalid("");
  std::string job_title = std::string(TrimRight(layout_.title + layout_.period));
  if (pdf_) {
    pdf_name_ = PdfName(ctx_, layout_.title);
    Result<std::string> path = ctx_.dirs.NewFile(pdf_name_);
    sink = path.ok() ? CreatePdfSink(*path, seq_) : Result<std::unique_ptr<Sink>>(path.status());
  } else if (spooling_) {
    Result<std::string> path = ctx_.dirs.NewFile(kSpoolTemp);
    sink = path.ok() ? CreateFileSink(ctx_.dirs.fs(), *path)
                     : Result<std::unique_ptr<Sink>>(path.status());
  } else {
    sink = OpenPrinter(ctx_, Trim(ctx_.g.d_einheit), "VX-KBR " + std::string(Trim(job_title)));
  }
  if (!sink.ok()) {
    Fail(sink.status());
    return false;
  }
  sink_ = std::move(sink).value();
  return true;
}

// The break is put off until the next line is asked for, so a page filled exactly by the last line
// gets no continuation. With S_LAENGE 60, the line at row 59 moves x_ to 60 and sets full_; the
// next call prints the footer on rows 60 to 62 and starts a new page.
int Report::NextLine() {
  if (full_ && !layout_.own_pages) {
    // Normal print must be back before the footer, whose rules stand at the normal margin.
    if (layout_.condensed_body) SchmalAus();
    Fortsetzung();
    NextPage();
  }
  int row = x_++;
  full_ = x_ == ctx_.g.s_laenge;
  return row;
}

bool Report::Close() {
  if (!open_) return false;
  LetzteZeil();
  Eject();
  Status st = out_->Close();
  // Cleared here so that the destructor does not abandon a sink that has already been ended.
  open_ = false;
  if (!st.ok()) {
    std::string what = spooling_ ? "Spool-Datei nicht geschrieben: "
                       : pdf_    ? "PDF-Datei nicht geschrieben: "
                                 : "Druck abgebrochen: ";
    Fail(Status::Io(what + st.message()));
  }
  Status appended = Haengean(ctx_.dirs, kSpoolFile, kSpoolTemp);
  // A failed append makes the result false even when the output itself arrived, and its message
  // can follow one about the output.
  if (!appended.ok()) {
    Fail(Status::Io(Dos("Spool-Datei VXKBR.PRN unverändert, Auswertung nicht angehängt: ") +
                    appended.message()));
    return false;
  }
  if (st.ok() && pdf_) {
    ctx_.last_pdf = pdf_name_;
    ctx_.screen().Note(Dos("Die Auswertung wurde als PDF-Datei gespeichert:"), pdf_name_);
  }
  return st.ok();
}

void Report::DruckInit() { Send(seq_.init); }

void Report::FettEin() {
  if (ctx_.g.d_brief) SchoenEin();
  Send(seq_.fettein);
}

void Report::FettAus() {
  if (ctx_.g.d_brief) SchoenAus();
  Send(seq_.fettaus);
}

void Report::SchmalEin() {
  SchoenAus();
  Send(seq_.schmalei);
}

void Report::SchmalAus() {
  if (ctx_.g.d_brief) SchoenEin();
  Send(seq_.schmalau);
}

void Report::SchoenEin() {
  Send(seq_.schoenei);
  // FettEin and SchmalAus call this only with d_brief set, so this line acts on direct calls
  // alone.
  if (!ctx_.g.d_brief) SchoenAus();
}

void Report::SchoenAus() { Send(seq_.schoenau); }
void Report::BreitEin() { Send(seq_.breitein); }
void Report::BreitAus() { Send(seq_.breitaus); }
void Report::LetzteZeil() { Send("\r\n"); }

void Report::Briefkopf(std::string_view title, std::string_view period, std::string_view page) {
  const app::Globals& g = ctx_.g;
  const int l = L();
  DruckInit();
  FettEin();
  // The sequences just sent advanced the column count. Going to column 0 sends a CR and sets it
  // right: after 5 sequence bytes and with L() at 4, the row gets CR, this blank, then three more
  // blanks.
  Say(0, 0, " ");
  Say(0, l, std::string(title) + std::string(period));
  Say(1, l, Repeat(g.b_graf1, kRuleLength));
  Say(2, l, g.mname);
  Say(2, l + 52, "Seite ....: ");
  Say(2, l + 64, page);
  Say(3, l, g.mstrasse);
  Say(3, l + 52, Dos("Währung ..: "));
  Say(3, l + 64, Trim(g.b_waehrung));
  Say(4, l, std::string(Trim(g.mplz)) + " " + std::string(Trim(g.mort)));
  Say(4, l + 52, "Druckdatum: ");
  Say(4, l + 64, ctx_.Today().Dtoc());
  Say(5, l, Repeat(g.b_graf1, kRuleLength));
  FettAus();
}

void Report::Rule(int row, std::string_view graf) {
  FettEin();
  Say(row, L(), Repeat(graf, kRuleLength));
  FettAus();
}

void Report::Fortsetzung() {
  const app::Globals& g = ctx_.g;
  Rule(x_, g.b_graf1);
  SchmalEin();
  Say(x_ + 1, LY(), Dos("F o r t s e t z u n g    n ä c h s t e    S e i t e"));
  SchmalAus();
  Rule(x_ + 2, g.b_graf2);
  Eject();
}

void Report::Schleife() {
  if (!ctx_.g.d_warten || spooling_ || pdf_) return;
  // The finished page must leave the buffer before the user is asked for a new sheet.
  out().Flush();
  ctx_.screen().NewSheet();
}

void Report::NextPage() {
  Schleife();
  ++seite_;
  Briefkopf(layout_.title, layout_.period, std::to_string(seite_));
  HeadingsAndRule();
  full_ = false;
}

void Report::HeadingsAndRule() {
  int rule = layout_.headings ? layout_.headings(*this) : 6;
  Rule(rule, ctx_.g.b_graf1);
  if (layout_.condensed_body) SchmalEin();
  // With the rule at row 7 the body starts at row 8; without headings it starts at row 7.
  x_ = rule + 1;
}

}  // namespace vx::print
