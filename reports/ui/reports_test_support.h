// Test fixture of the evaluations: the demo year 2026 of client 01 (a small
// trading business, fixed seed) in a temporary program directory, the year
// directory current, its chart open as RAHMEN, a headless screen, and the
// printer's bytes kept in `printed`.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "booking/demo.h"
#include "data/dirs.h"
#include "data/paths.h"
#include "data/session.h"
#include "print/escaped.h"
#include "print/test_support.h"
#include "reports/ui/context.h"
#include "reports/ui/euer.h"
#include "reports/ui/procedures.h"
#include "screen/headless_terminal.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace vx::reports::ui::testing {

class DemoYearTest : public ::testing::Test {
 protected:
  explicit DemoYearTest(int64_t bookings = 120)
      : prog_((dir_.path() / "prog").string()),
        made_(booking::MakeDemo(prog_, bookings, 3, 2026)),
        dirs_(data::DefaultFileSystem(), prog_),
        s_(t_),
        print_(g_, dirs_, &ui_),
        c_{g_, s_, session_, dirs_, print_, &registry_, {}} {
    EXPECT_TRUE(made_.ok()) << made_.ToString();
    EXPECT_TRUE(dirs_.Cd("01/2026"));
    s_.colors = screen::ColorSet::Colour();
    print::testing::TestPrinter(g_);
    g_.kal_jahr = "2026";
    g_.mnummer = "01";
    g_.mrahmen = "DATEV-03";
    g_.b_ust = "USt";
    g_.b_vst = "VSt";
    g_.b_waehrung = "EUR";
    g_.std_nr4 = "Standard 4";
    g_.SetWorkingDate(Date::Ymd(2026, 12, 24));
    print_.today = Date::Ymd(2026, 12, 24);
    print_.open_printer = [this](std::string_view, std::string_view)
        -> Result<std::unique_ptr<print::Sink>> {
      return std::unique_ptr<print::Sink>(
          std::make_unique<print::testing::YearFixture::Forward>(printed_));
    };
    print_.printer_ready = [](std::string_view) { return true; };
    OpenChart();
    RegisterReportProcedures(registry_, c_);
  }

  void OpenChart() {
    data::UseOptions use;
    use.alias = "RAHMEN";
    for (data::IndexRef i : data::ChartIndexes("DATEV-03")) {
      i.file = *dirs_.NewFile(i.file);
      use.indexes.push_back(i);
    }
    session_.Select(session_.FreeArea());
    Result<data::WorkArea*> a = session_.Use(*dirs_.Find("DATEV-03.DBF"), use);
    ASSERT_TRUE(a.ok()) << a.status().ToString();
    chart_ = *a;
  }

  // Runs `dialog` with the keys typed; fails with the screen when it waits
  // for more.
  template <typename F>
  void Run(const screen::KeySeq& keys, F dialog) {
    t_.Keys(keys);
    try {
      dialog();
    } catch (const screen::ScriptExhausted& e) {
      FAIL() << e.what();
    }
    EXPECT_EQ(t_.pending(), 0u) << screen::DumpGrid(s_.grid());
  }
  // The screen while `dialog` waits for a key after `keys` (nothing left
  // on it from an earlier run); fails when the dialog does not wait.
  template <typename F>
  std::string WhileWaiting(const screen::KeySeq& keys, F dialog) {
    s_.grid() = screen::CellGrid();
    t_.Keys(keys);
    try {
      dialog();
    } catch (const screen::ScriptExhausted&) {
      return Screen();
    }
    ADD_FAILURE() << "the dialog did not wait";
    return Screen();
  }
  // The tax forms shipped with the program (templates/forms).
  void UseShippedForms() {
    c_.forms_dir = (vx::testing::SourceDir() / "templates" / "forms").string();
  }
  // The Anlage EÜR of the year as the dialogs must show it, made here from
  // the same books.
  EuerOfYear ExpectedEuer() {
    std::optional<EuerOfYear> e = LoadEuer(c_, "TEST");
    EXPECT_TRUE(e.has_value());
    return e ? *e : EuerOfYear{};
  }
  // The bytes of file `name` of the year directory; empty when it is missing.
  std::string FileText(const std::string& name) const {
    std::ifstream in(prog_ + "/01/2026/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The 25 rows of the screen as UTF-8 text.
  std::string Screen() const {
    std::string out;
    for (int r = 0; r < 25; ++r) out += screen::RowUtf8(s_.grid(), r) + "\n";
    return out;
  }
  std::string Printed() const { return print::EscapeBytes(printed_); }

  vx::testing::TempDir dir_;
  std::string prog_;
  Status made_;
  data::Dirs dirs_;
  data::Session session_;
  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  print::testing::RecordingUi ui_;
  print::PrintContext print_;
  expr::Registry registry_;
  ReportContext c_;
  data::WorkArea* chart_ = nullptr;
  std::string printed_;
};

}  // namespace vx::reports::ui::testing
