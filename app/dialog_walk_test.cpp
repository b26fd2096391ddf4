// Every dialog the main menu reaches, run as a user runs it on the demo
// client: each text drawn is checked for UTF-8 bytes shown as cp437 (the
// headless terminal refuses them), each dialog has to end cleanly, and the
// screen it returns to has to be the one it started from.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/program.h"
#include "app/subsystems.h"
#include "base/cp437.h"
#include "booking/demo.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "tests/support/temp_dir.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using screen::K_DOWN;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;

const Date kToday = Date::Ymd(2026, 3, 5);

// A headless terminal that keeps the screen as it stood when the program
// asked "Programm wirklich verlassen (J/N)?".
class Recorder : public screen::HeadlessTerminal {
 public:
  void Draw(const screen::CellGrid& grid, const std::vector<int>& changed) override {
    HeadlessTerminal::Draw(grid, changed);
    if (shown().RowText(1).find("Programm wirklich verlassen") != std::string::npos)
      at_leave = shown();
  }
  screen::CellGrid at_leave;
};

struct Walk {
  const char* what;
  KeySeq keys;  // from the bar back to the bar
};

KeySeq K(std::initializer_list<KeySeq> parts) {
  KeySeq out;
  for (const KeySeq& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
KeySeq T(const char* text) { return screen::KeysOf(text); }

class DialogWalkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = new testing::TempDir;
    Status s = booking::MakeDemo((demo_->path() / "prog").string(), 30, 1, 2026);
    ASSERT_TRUE(s.ok()) << s.ToString();
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }

  // Runs the program over a fresh copy of the demo directory: the client
  // is chosen first (its year is the working date's), then `keys`, then
  // the program is left. The screen at the leave question is returned.
  screen::CellGrid Run(const KeySeq& keys, RunResult& result) {
    testing::TempDir dir;
    fs::copy(demo_->path() / "prog", dir.path() / "prog", fs::copy_options::recursive);
    Recorder t;
    // The data-safety notice (the copy has no master indexes), a key the
    // notice of the rebuilt indexes takes, "Mandanten wählen" (the only
    // client and its year are taken at once).
    t.Keys(K({T("Jxmm"), {K_ENTER}}));
    t.Keys(keys);
    t.Keys({K_ESC, 'j'});
    try {
      result = RunVxkbr(t, dir.path() / "prog", "", kToday, RegisterSubsystems);
    } catch (const screen::ScriptExhausted& e) {
      ADD_FAILURE() << e.what();
      result.exit_code = -1;
    }
    EXPECT_EQ(t.pending(), 0u) << screen::DumpGrid(t.shown());
    return t.at_leave;
  }

  static testing::TempDir* demo_;
};

testing::TempDir* DialogWalkTest::demo_ = nullptr;

std::string Lines(const RunResult& r) {
  std::string out;
  if (r.error)
    for (const std::string& l : *r.error) out += cp437::ToUtf8(l) + "\n";
  return out;
}

TEST_F(DialogWalkTest, EveryDialogDrawsCp437AndRestoresTheScreen) {
  RunResult plain;
  const screen::CellGrid before = Run({}, plain);
  ASSERT_EQ(plain.exit_code, 0) << Lines(plain);
  const Walk walks[] = {
      {"client list", K({T("mb"), {K_ESC}})},
      {"client choice again", K({T("mm"), {K_ENTER}})},
      {"open items", K({T("bo"), {K_ESC, K_ESC}})},
      {"asset bookings", K({T("ba"), {K_ESC, K_ESC}})},
      {"client settings", K({T("be"), {K_ESC}, T("n"), {K_ESC}})},
      {"year chart and its menu", K({T("bk"), {K_ENTER, K_ESC, K_ESC, K_ESC}})},
      {"macros", K({T("bd"), {K_ESC, K_ESC}})},
      {"general evaluations", K({T("aa"), {K_ESC}})},
      {"monthly evaluations", K({T("am"), {K_ESC, K_ESC}})},
      {"quarterly evaluations", K({T("aq"), {K_ESC, K_ESC}})},
      {"settings", K({T("de"), {K_ESC}, T("n")})},
      {"printer sequences", K({T("dq"), T("x")})},
      {"order interface", K({T("da"), {K_ESC}, T("n")})},
      {"tax rates and their menu", K({T("es"), {K_ENTER, K_ESC, K_ESC}})},
      {"tax-rate change entry",
       K({T("es"), {K_DOWN, K_ENTER, K_DOWN, K_ENTER, K_ESC}, T("n"), {K_ESC}})},
      {"charts and the account editor", K({T("ek"), {K_ENTER}, T("a"), {K_ESC}})},
      {"chart deletion question", K({T("ek"), {K_ENTER}, T("l"), T("n"), {K_ESC}})},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.what);
    RunResult r;
    const screen::CellGrid after = Run(w.keys, r);
    EXPECT_EQ(r.exit_code, 0) << Lines(r);
    for (int row = 2; row <= 23; ++row)
      EXPECT_EQ(after.RowText(row), before.RowText(row)) << "row " << row << "\n"
                                                          << screen::DumpGrid(after);
  }
}

}  // namespace
}  // namespace vx::app
