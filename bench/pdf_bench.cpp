// Rendering a spool file of a large report to PDF: report pages per second
// and the peak memory, for two report sizes (each rendered in a child
// process of its own, so each peak is that size's own). The floor is the
// same spool file read once and scanned byte by byte for its control
// bytes, as the renderer must at least do. One thread throughout.
//
//   vx_pdf_bench [PAGES]     (default 20000; the small run has PAGES / 10)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "data/dirs.h"
#include "data/fs.h"
#include "print/pdf.h"
#include "print/report.h"
#include "print/spool.h"

namespace vx::bench {
namespace {

void TestPrinter(app::Globals& g) {
  g.d_init = "chr(27)+chr(64)";
  g.d_fettein = "chr(27)+chr(69)";
  g.d_fettaus = "chr(27)+chr(70)";
  g.d_schmalei = "chr(15)";
  g.d_schmalau = "chr(18)";
  g.d_schoenei = "chr(27)+chr(120)+chr(1)";
  g.d_schoenau = "chr(27)+chr(120)+chr(0)";
  g.d_breitein = "chr(27)+chr(87)+chr(1)";
  g.d_breitaus = "chr(27)+chr(87)+chr(0)";
  g.b_graf1.assign(1, static_cast<char>(0xC4));
  g.b_graf2.assign(1, static_cast<char>(0xCD));
  g.b_waehrung = "EUR";
  g.mname = "Demo-Handel GmbH";
  g.mstrasse = "Musterstra\xE1" "e 12";
  g.mplz = "12345";
  g.mort = "Musterstadt";
  g.s_laenge = 58;
  g.d_links = 2;
  g.y = 3;
}

// A journal-like report of `pages` pages in condensed print (about 50
// lines a page, 130 columns) written as the spool file `path`.
void WriteSpool(const std::string& dir, const std::string& path, int pages) {
  data::Dirs dirs(data::DefaultFileSystem(), dir);
  app::Globals g;
  TestPrinter(g);
  print::PrintContext ctx(g, dirs);
  ctx.open_printer = [&path](std::string_view, std::string_view) {
    return print::CreateFileSink(data::DefaultFileSystem(), path);
  };
  print::Report r(ctx, {.title = "Allgemeines Buchungsjournal ", .period = "Januar - Dezember"});
  if (!r.Open()) Die(Status::Io("report not opened"));
  const int lines = pages * 50;
  char buf[200];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(buf, sizeof buf,
                  "%06d  %02d.%02d.26  4%03d  B\x81robedarf und Geb\x81hren %-30d  %10d,%02d  1200  "
                  "%10d,%02d  19%%  %-20s",
                  i + 1, i % 28 + 1, i % 12 + 1, i % 1000, i, i % 99999, i % 100, i % 77777,
                  (i * 7) % 100, "Beleg");
    int row = r.NextLine();
    r.SchmalEin();
    r.Say(row, r.LY(), buf);
    r.SchmalAus();
  }
  r.Close();
}

struct Figures {
  int pages = 0;
  double wall = 0, cpu = 0;
  long peak_kb = 0;
};

// Renders in a child process; its times and peak memory come back through
// wait4 and a pipe.
Figures RenderInChild(const std::string& prn, const std::string& pdf) {
  int fd[2];
  if (pipe(fd) != 0) Die(Status::Io("pipe"));
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    Result<int> pages = print::RenderPdfFile(prn, pdf, [] {
      app::Globals g;
      TestPrinter(g);
      return *print::EvaluateSequences(g);
    }());
    int n = pages.ok() ? *pages : -1;
    (void)!write(fd[1], &n, sizeof n);
    _exit(pages.ok() ? 0 : 1);
  }
  close(fd[1]);
  Figures f;
  (void)!read(fd[0], &f.pages, sizeof f.pages);
  close(fd[0]);
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  f.wall = Now() - start;
  f.cpu = Seconds(u.ru_utime) + Seconds(u.ru_stime);
  f.peak_kb = u.ru_maxrss;
  return f;
}

double Floor(const std::string& prn) {
  double start = Now();
  std::ifstream in(prn, std::ios::binary);
  std::vector<char> buf(64 * 1024);
  size_t controls = 0, feeds = 0;
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      unsigned char c = static_cast<unsigned char>(buf[static_cast<size_t>(i)]);
      controls += c < 32;
      feeds += c == '\f';
    }
  }
  double t = Now() - start;
  std::printf("  (floor: %zu control bytes, %zu form feeds)\n", controls, feeds);
  return t;
}

}  // namespace
}  // namespace vx::bench

int main(int argc, char** argv) {
  using namespace vx::bench;
  int pages = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::string dir = RunDir(argc, argv, 2, "pdf");
  std::printf("PDF rendering of a spool file, 1 thread\n");
  std::printf("%8s %8s %10s %10s %10s %12s %12s\n", "pages", "MB", "wall s", "cpu s", "pages/s",
              "peak MiB", "floor s");
  for (int n : {pages / 10, pages}) {
    std::string prn = dir + "/J" + std::to_string(n) + ".PRN";
    std::string pdf = dir + "/J" + std::to_string(n) + ".PDF";
    WriteSpool(dir, prn, n);
    double mb = static_cast<double>(std::filesystem::file_size(prn)) / 1e6;
    double floor = Floor(prn);
    Figures f = RenderInChild(prn, pdf);
    std::printf("%8d %8.1f %10.3f %10.3f %10.0f %12.1f %12.3f\n", f.pages, mb, f.wall, f.cpu,
                f.pages / f.wall, f.peak_kb / 1024.0, floor);
    std::filesystem::remove(prn);
    std::filesystem::remove(pdf);
  }
  return 0;
}
