// A year directory on the in-memory file system with the test printer's
// sequences, for the printing tests.
#pragma once

#include <string>

#include "globals/globals.h"
#include "data/dirs.h"
#include "data/mem_fs.h"
#include "print/report.h"

namespace vx::print::testing {

// The sequences are expression texts, not bytes: chr(27)+chr(120)+chr(1) becomes ESC x 1 once
// evaluated. Page length 58 keeps short reports on one page; tests that need a break lower it
// after the fixture is built.
inline void TestPrinter(app::Globals& g) {
  g.d_init = "chr(27)+chr(64)";
  g.d_fettein = "chr(27)+chr(69)";
  g.d_fettaus = "chr(27)+chr(70)";
  g.d_schmalei = "chr(15)";
  g.d_schmalau = "chr(18)";
  g.d_schoenei = "chr(27)+chr(120)+chr(1)";
  g.d_schoenau = "chr(27)+chr(120)+chr(0)";
  g.d_breitein = "chr(27)+chr(87)+chr(1)";
  g.d_breitaus = "chr(27)+chr(87)+chr(0)";
  g.b_graf1 = "-";
  g.b_graf2 = "=";
  g.b_waehrung = " EUR ";
  g.mname = "Muster GmbH";
  g.mstrasse = "Hauptstr. 1";
  g.mplz = "12345 ";
  g.mort = " Musterstadt";
  g.d_links = 2;
  g.y = 3;
  g.s_laenge = 58;
  g.d_brief = false;
  g.d_druck = "LPT1";
  g.d_einheit = "LPT1";
}

// What a test sees of the screen side.
struct RecordingUi : PrintUi {
  void Wait(std::string_view t) override { waits.emplace_back(t); }
  void NewSheet() override { ++sheets; }
  void Fail(std::string_view t) override { fails.emplace_back(t); }
  void Note(std::string_view a, std::string_view b) override {
    notes.push_back(std::string(a) + "|" + std::string(b));
  }
  // At -1 the answer is false and nothing is counted. At 0 the first question already returns
  // true; at 2 the third one does, since asked must exceed the limit.
  bool Escape() override { return escape_after >= 0 && ++asked > escape_after; }
  std::vector<std::string> waits, fails, notes;
  int sheets = 0;
  int escape_after = -1;
  int asked = 0;
};

// A client's year directory "/p/01/2026" made current, the printer's
// output kept in `printed`.
struct YearFixture {
  // The members are initialised in the order of their declaration: the tree is made before dirs is
  // built on it, and ctx comes after the globals, dirs and ui it is given. The hooks capture this,
  // so a fixture must not be copied or moved.
  YearFixture() : made(MakeTree(fs)), dirs(fs, "p"), ctx(g, dirs, &ui) {
    dirs.Cd("01/2026");
    TestPrinter(g);
    ctx.today = Date::Ymd(2026, 12, 24);
    ctx.open_printer = [this](std::string_view, std::string_view) -> Result<std::unique_ptr<Sink>> {
      // Read when the printer is opened, so a test sets printer_error after construction but
      // before Open.
      if (!printer_error.ok()) return printer_error;
      return std::unique_ptr<Sink>(std::make_unique<Forward>(printed));
    };
    ctx.printer_ready = [this](std::string_view) { return ready; };
  }
  struct Forward : Sink {
    // Appends straight to the fixture's string, so the output stays readable after the report has
    // destroyed its sink.
    explicit Forward(std::string& to) : to_(to) {}
    Status Write(std::string_view b) override {
      to_.append(b);
      return Status::Ok();
    }
    std::string& to_;
  };
  static bool MakeTree(data::MemFileSystem& fs) {
    // Parents come first, and the chain stops at the first directory that cannot be made.
    return fs.MakeDir("p").ok() && fs.MakeDir("p/01").ok() && fs.MakeDir("p/01/2026").ok();
  }
  std::string Spool() const { return fs.Contents("p/01/2026/VXKBR.PRN"); }
  bool SpoolExists() { return fs.Exists("p/01/2026/VXKBR.PRN"); }

  data::MemFileSystem fs;
  bool made;
  data::Dirs dirs;
  app::Globals g;
  RecordingUi ui;
  PrintContext ctx;
  std::string printed;
  Status printer_error;
  bool ready = true;
};

}  // namespace vx::print::testing
