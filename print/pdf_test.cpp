/*
 * Renders byte streams to PDF and reads the pages back with the external pdftotext tool, comparing
 * words rather than appearance. The report test derives its expected text from the same printed
 * bytes that are rendered, so both sides share one source. PrinterText strips a stream down to
 * lines, and Normalised evens out the spacing on both sides before they are compared. The
 * remaining tests cover hand-written bytes, PDF output in place of the printer, and paths that
 * cannot be opened.
 */
#include "print/pdf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/cp437.h"
#include "print/report.h"
#include "print/test_support.h"
#include "tests/support/temp_dir.h"

namespace vx::print {
namespace {

// pdftotext -layout of the file, or nullopt when the tool is missing.
std::optional<std::string> PdfText(const std::filesystem::path& pdf) {
  std::string cmd = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // A missing tool makes the shell exit with a non-zero code, which ends here as nullopt; popen
  // itself still succeeds.
  if (pclose(p) != 0) return std::nullopt;
  return out;
}

// The text a line printer would show: sequences and control bytes removed,
// pages split at form feeds, trailing blanks dropped, UTF-8.
std::vector<std::string> PrinterText(std::string_view bytes, const Sequences& s) {
  std::string b(bytes);
  for (const std::string* q : {&s.init, &s.fettein, &s.fettaus, &s.schmalei, &s.schmalau,
                               &s.schoenei, &s.schoenau, &s.breitein, &s.breitaus}) {
    if (q->empty()) continue;
    // Whole sequences go first, because dropping only control bytes later would leave their
    // printable parts, such as the W of ESC W, in the text. The search resumes at the erased
    // position, so adjacent repeats are found too.
    for (size_t p = b.find(*q); p != std::string::npos; p = b.find(*q, p)) b.erase(p, q->size());
  }
  std::vector<std::string> lines;
  std::string line;
  for (char c : b) {
    // A line is stored only at LF or FF; text after the last of them is not returned.
    if (c == '\n' || c == '\f') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(cp437::ToUtf8(line));
      line.clear();
    } else if (c == '\r') {
      // the tests' streams do not overprint
    } else if (static_cast<unsigned char>(c) >= 32) {
      line += c;
    }
  }
  return lines;
}

// The non-empty lines of a text with the form feeds of pdftotext dropped
// and every run of blanks as one blank (pdftotext places bold and condensed
// passages on its own character grid, so only the words and their order
// per line are compared).
std::vector<std::string> Normalised(const std::vector<std::string>& in) {
  std::vector<std::string> out;
  for (const std::string& raw : in) {
    std::string l;
    for (char c : raw) {
      if (c == '\f') continue;
      // Skips leading blanks and repeats: "  a   b " becomes "a b" once the trailing blank is
      // removed below.
      if (c == ' ' && (l.empty() || l.back() == ' ')) continue;
      l += c;
    }
    while (!l.empty() && l.back() == ' ') l.pop_back();
    if (!l.empty()) out.push_back(l);
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(PdfTest, ReportReadsBackAsItsPrinterText) {
  testing::YearFixture f;
  f.g.s_laenge = 20;
  Report r(f.ctx, {.title = Dos("Überschuss-Rechnung "), .period = "Januar 2026"});
  MemorySink stream;
  // Replaces the printer, so that the report's bytes can be taken from f.printed after Close.
  f.ctx.open_printer = [&](std::string_view, std::string_view) -> Result<std::unique_ptr<Sink>> {
    return std::unique_ptr<Sink>(std::make_unique<testing::YearFixture::Forward>(f.printed));
  };
  ASSERT_TRUE(r.Open());
  for (int i = 1; i <= 30; ++i) {
    r.Say(r.NextLine(), r.L(), Dos("Konto 4") + std::to_string(100 + i) + Dos(" Bürobedarf äöüß") +
                                   std::string(20, ' ') + std::to_string(i * 7) + ",00");
  }
  ASSERT_TRUE(r.Close());
  Result<Sequences> seq = EvaluateSequences(f.g);
  ASSERT_TRUE(seq.ok());

  vx::testing::TempDir dir;
  // Binary mode and the unchanged bytes matter: the file must equal the stream that PrinterText
  // reads below.
  std::ofstream(dir / "r.prn", std::ios::binary) << f.printed;
  Result<int> pages = RenderPdfFile((dir / "r.prn").string(), (dir / "r.pdf").string(), *seq);
  ASSERT_TRUE(pages.ok()) << pages.status().message();
  EXPECT_EQ(*pages, 3);
  // The temporary name must be gone, which shows that the finished file was renamed.
  EXPECT_FALSE(std::filesystem::exists(dir / "r.pdf.tmp"));
  std::optional<std::string> text = PdfText(dir / "r.pdf");
  ASSERT_TRUE(text) << "pdftotext (poppler-utils) is needed";
  EXPECT_EQ(Normalised(Lines(*text)), Normalised(PrinterText(f.printed, *seq)));
}

TEST(PdfTest, CondensedFitsAHundredThirtySevenColumnsAndWideDoubles) {
  Sequences s;
  s.schmalei = "\x0f";
  s.schmalau = "\x12";
  s.breitein = "\x1bW\x01";
  s.breitaus = "\x1bW\x00";
  // The explicit length 3 keeps the closing NUL byte. A plain C string would stop before it and
  // leave ESC W, a prefix of the wide-on sequence.
  std::string wide_on = s.breitein, wide_off(std::string_view("\x1bW\x00", 3));
  s.breitaus = wide_off;
  std::string row137;
  // Digits 0 to 9 in turn, ending in 6 at index 136, so a lost or swapped column shows in the
  // comparison.
  for (int i = 0; i < 137; ++i) row137 += static_cast<char>('0' + i % 10);
  // Three rows: 137 condensed columns, a wide word, and a row with an unknown escape and a BEL. FF
  // ends the page and the CR after it draws nothing, so the count stays at 1.
  std::string bytes = "\x0f" + row137 + "\x12\r\n" + wide_on + "BREIT" + wide_off + "\r\n" +
                      "\x1b" "Zweg\x07" "Text\f\r";
  vx::testing::TempDir dir;
  std::ofstream(dir / "c.prn", std::ios::binary) << bytes;
  Result<int> pages = RenderPdfFile((dir / "c.prn").string(), (dir / "c.pdf").string(), s);
  ASSERT_TRUE(pages.ok()) << pages.status().message();
  EXPECT_EQ(*pages, 1);
  std::optional<std::string> text = PdfText(dir / "c.pdf");
  ASSERT_TRUE(text);
  std::vector<std::string> lines = Normalised(Lines(*text));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], row137);  // one line: it fits the width
  EXPECT_NE(lines[1].find("BREIT"), std::string::npos);
  // ESC takes the Z with it, leaving "weg"; the BEL vanishes before "Text".
  EXPECT_EQ(lines[2], "wegText");  // unknown ESC Z and BEL dropped
}

TEST(PdfTest, ReportRenderedIntoTheYearDirectoryWhenAsked) {
  vx::testing::TempDir dir;
  std::filesystem::create_directories(dir / "01" / "2026");
  data::Dirs dirs(data::DefaultFileSystem(), dir.path().string());
  ASSERT_TRUE(dirs.Cd("01/2026"));
  app::Globals g;
  testing::TestPrinter(g);
  testing::RecordingUi ui;
  PrintContext ctx(g, dirs, &ui);
  // A fixed date makes the file names below predictable.
  ctx.today = Date::Ymd(2026, 1, 31);
  // Fails the test if the report asks for a printer although a PDF is pending.
  ctx.open_printer = [](std::string_view, std::string_view) -> Result<std::unique_ptr<Sink>> {
    ADD_FAILURE() << "the printer must not be opened";
    return Status::Invalid("");
  };
  // Two reports with the same title and date would get the same name, so the second must receive
  // the suffix _2 and leave the first file in place.
  for (int round = 0; round < 2; ++round) {
    // Set anew in each round, because it is false again after a report has been closed.
    ctx.pdf_pending = true;
    Report r(ctx, {.title = Dos("Umsatzsteuer-Voranmeldung "), .period = "Januar"});
    ASSERT_TRUE(r.Open());
    r.Say(r.NextLine(), r.L(), "Kz 81");
    ASSERT_TRUE(r.Close());
  }
  EXPECT_FALSE(ctx.pdf_pending);
  EXPECT_TRUE(std::filesystem::exists(dir / "01/2026/UMSATZSTEUER-VORANMELDUNG_20260131.PDF"));
  EXPECT_EQ(ctx.last_pdf, "UMSATZSTEUER-VORANMELDUNG_20260131_2.PDF");
  ASSERT_EQ(ui.notes.size(), 2u);
  EXPECT_NE(ui.notes[1].find(ctx.last_pdf), std::string::npos);
  std::optional<std::string> text = PdfText(dir / "01/2026" / ctx.last_pdf);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Kz 81"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "01/2026/VXKBR.PRN"));
}

TEST(PdfTest, UnwritablePdfIsAMessageNotACrash) {
  Sequences s;
  // The input is opened first, so this call fails before any PDF is begun.
  Result<int> r = RenderPdfFile("/nonexistent/in.prn", "/nonexistent/out.pdf", s);
  EXPECT_FALSE(r.ok());
  vx::testing::TempDir dir;
  std::ofstream(dir / "a.prn") << "x";
  // Here the input is readable and the output directory is missing, which takes the failure to the
  // creation of the PDF.
  r = RenderPdfFile((dir / "a.prn").string(), "/nonexistent/dir/out.pdf", s);
  EXPECT_FALSE(r.ok());
}

}  // namespace
}  // namespace vx::print
