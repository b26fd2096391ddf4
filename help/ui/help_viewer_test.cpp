/*
 * Drives the help viewer through the headless terminal on a freshly installed help file. Keys are
 * queued first, then HilfsAufru runs until an Esc ends it or the queue is empty. In the second
 * case ScriptExhausted leaves HilfsAufru before it restores the screen, so the window stays on the
 * grid and its rows can be read. Tests that need a text with references write it themselves in
 * edit mode, then switch that mode off and look at the same topic again.
 */
#include "help/ui/help_viewer.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
#include "data/installer.h"
#include "help/help_text.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "tests/support/temp_dir.h"

namespace vx::help::ui {
namespace {

using screen::K_CTRL_F1;
using screen::K_DOWN;
using screen::K_ESC;
using screen::K_F1;

// The help system on a freshly installed program directory, its keys
// resolved through the procedure table as the program does.
class HelpViewerTest : public ::testing::Test {
 protected:
  // The installation runs in the initialiser list, after prog_ and before the body, because
  // HilfeAuf needs the help file on disk. The network answer is fixed to no.
  HelpViewerTest()
      : prog_((tmp_ / "prog").string()),
        installed_(data::Install(data::DefaultFileSystem(), prog_,
                                 (testing::SourceDir() / "templates").string())),
        s_(t_),
        dirs_(data::DefaultFileSystem(), prog_),
        c_(s_, session_, dirs_, [] { return false; }) {
    EXPECT_TRUE(installed_.ok()) << installed_.ToString();
    RegisterHelpProcedures(registry_, c_);
    s_.hot_keys().SetResolver([this](std::string_view name) -> screen::HotKeys::Action {
      // Names that are not in the table, such as the blank used for unbinding, resolve to an empty
      // action.
      if (!registry_.Contains(name)) return {};
      // Copied because the action is called later, when the view passed in may no longer be valid.
      std::string n(name);
      return [this, n] { registry_.Call(n, {}, session_.scope()); };
    });
    HilfeAuf(c_);
    HilfeInit(c_, "W+/B", "W/B", "N/W", "N/W", "N/W", 100);
  }

  // Runs the viewer on `topic` with the keys given; stops where the keys
  // run out when `until_out_of_keys`.
  void View(const std::string& topic, const screen::KeySeq& keys) {
    t_.Keys(keys);
    // Topics are written as UTF-8 in the tests and turned into the code page of the help file
    // here.
    HilfsAufru(c_, Dos(topic));
  }
  bool ViewUntilKeysRunOut(const std::string& topic, const screen::KeySeq& keys) {
    try {
      View(topic, keys);
    } catch (const screen::ScriptExhausted&) {
      return true;
    }
    return false;
  }
  std::string Row(int r) { return cp437::ToUtf8(std::string(Trim(s_.grid().RowText(r)))); }
  // Moves the file to the topic as a side effect, as Exists does, so the current record is a
  // different one afterwards.
  std::string TextOf(const std::string& topic) {
    EXPECT_TRUE(*c_.file->Find(Dos(topic)));
    return cp437::ToUtf8(*c_.file->Text());
  }
  bool Exists(const std::string& topic) { return *c_.file->Find(Dos(topic)); }

  testing::TempDir tmp_;
  std::string prog_;
  Status installed_;
  screen::HeadlessTerminal t_;
  screen::Screen s_;
  data::Session session_;
  data::Dirs dirs_;
  expr::Registry registry_;
  HelpContext c_;
};

TEST_F(HelpViewerTest, ShowsTheTopicAndRestoresTheScreen) {
  // Row 10 lies inside the viewer window, rows 4 to 21, so the word comes back only if the saved
  // screen is restored.
  s_.Say(10, 10, "darunter");
  View("Buchen", {K_ESC});
  EXPECT_EQ(Row(10), "darunter");
  EXPECT_TRUE(s_.hot_keys().IsBound(K_F1));

  ASSERT_TRUE(ViewUntilKeysRunOut("Buchen", {}));
  EXPECT_NE(Row(5).find("Aktuelle Hilfe: BUCHEN"), std::string::npos) << Row(5);
  EXPECT_NE(Row(0).find("<ESC>=Ende der Hilfe"), std::string::npos);
  ASSERT_TRUE(c_.file->Find("BUCHEN").ok());
  // Split with the viewer's own length and tab width, otherwise the first line could break at
  // another place than on the screen.
  std::string first = screen::MemoLines(*c_.file->Text(), 58, 8)[0];
  EXPECT_NE(Row(7).find(cp437::ToUtf8(first)), std::string::npos) << Row(7);
}

TEST_F(HelpViewerTest, AMissingTopicOutsideEditModeIsReported) {
  // Without a key the wait in the notice throws, which keeps the message on row 0 for the check.
  ASSERT_TRUE(ViewUntilKeysRunOut("Gibt es nicht", {}));
  EXPECT_EQ(Row(0), "Hilfstext nicht gefunden - Weiter mit beliebiger Taste");
  t_.Keys({' '});
  HilfsAufru(c_, "Gibt es nicht");  // returns after the key
  EXPECT_FALSE(Exists("Gibt es nicht"));
}

TEST_F(HelpViewerTest, InEditModeAMissingTopicIsCreatedAndListedInTheIndex) {
  c_.m_hedit = true;
  // The topic is created before the editor starts, so the typed text goes straight into it; Esc
  // ends the editor and the j confirms storing.
  t_.Type("Neuer Text");
  t_.Keys({K_ESC});
  t_.Type("j");  // Text sichern?
  HilfsAufru(c_, "Neues Thema");
  EXPECT_EQ(TextOf("NEUES THEMA"), "Neuer Text");
  std::string index = TextOf("INDEX ZUR HILFE");
  EXPECT_NE(index.find("[NEUES THEMA]"), std::string::npos) << index;
  EXPECT_EQ(index.find("[INDEX ZUR HILFE]"), std::string::npos);

  // Opening it again lists it once only.
  t_.Keys({K_ESC});
  HilfsAufru(c_, "Neues Thema");
  index = TextOf("INDEX ZUR HILFE");
  // The first and the last occurrence are at the same place, so there is just one entry.
  EXPECT_EQ(index.find("[NEUES THEMA]"), index.rfind("[NEUES THEMA]"));
}

TEST_F(HelpViewerTest, F1OnALineFollowsItsSquareBracketsNotItsCurlyBraces) {
  c_.m_hedit = true;
  t_.Type("Siehe [Drucker] und {Buchen}");
  t_.Keys({K_ESC});
  t_.Type("j");
  HilfsAufru(c_, "Verweise");
  c_.m_hedit = false;
  ASSERT_TRUE(ViewUntilKeysRunOut("Verweise", {K_F1}));
  EXPECT_NE(Row(5).find("Aktuelle Hilfe: DRUCKER"), std::string::npos) << Row(5);
}

TEST_F(HelpViewerTest, CurlyBracesOpenTheAdditionalTextOnTop) {
  c_.m_hedit = true;
  t_.Type("Mehr in {Buchen}");
  t_.Keys({K_ESC});
  t_.Type("j");
  HilfsAufru(c_, "Zusatz");
  c_.m_hedit = false;
  ASSERT_TRUE(ViewUntilKeysRunOut("Zusatz", {K_F1}));
  EXPECT_NE(Row(7).find("Zusatzhilfe: BUCHEN"), std::string::npos) << Row(7);
  EXPECT_NE(Row(0).find("<ESC>=Zurück zum ursprünglichen Hilfstext"), std::string::npos);
  // The smaller window begins at row 6, so the main window's title on row 5 remains visible.
  EXPECT_NE(Row(5).find("Aktuelle Hilfe: ZUSATZ"), std::string::npos);  // still behind
}

TEST_F(HelpViewerTest, CtrlF1ShowsTheIndexAndATopicReopensWhereItWasLeft) {
  ASSERT_TRUE(ViewUntilKeysRunOut("Buchen", {K_CTRL_F1}));
  EXPECT_NE(Row(5).find("Aktuelle Hilfe: INDEX ZUR HILFE"), std::string::npos) << Row(5);

  t_.Keys({K_DOWN, K_DOWN, K_DOWN, K_ESC});
  HilfsAufru(c_, "Allgemeine Hilfe");
  ASSERT_TRUE(ViewUntilKeysRunOut("Allgemeine Hilfe", {}));
  EXPECT_EQ(t_.cursor_row(), 7 + 3);
}

// The help opens on top of a mask whose keys are bound directly: inside the
// viewer they must not act (a mask's Down would type Return after Return
// into the viewer), and afterwards they are bound again.
TEST_F(HelpViewerTest, TheKeysOfTheDialogBelowRestWhileTheHelpIsOpen) {
  int below = 0;
  // Bound directly, without a procedure name, in the way a mask binds its own keys.
  s_.hot_keys().BindDirect(K_DOWN, [&below] { ++below; });
  s_.hot_keys().BindDirect(screen::K_F10, [&below] { ++below; });
  View("Buchen", {K_DOWN, screen::K_F10, K_DOWN, K_ESC});
  EXPECT_EQ(below, 0);
  EXPECT_EQ(c_.merk[static_cast<size_t>(c_.file->recno() - 1)].line, 2);
  EXPECT_TRUE(s_.hot_keys().IsBound(K_DOWN));
  EXPECT_TRUE(s_.hot_keys().IsBound(screen::K_F10));
}

TEST_F(HelpViewerTest, ShiftTabSwitchesTheEditModeThroughItsKey) {
  EXPECT_FALSE(c_.m_hedit);
  registry_.Call("HILFEEDIT", {}, session_.scope());
  EXPECT_TRUE(c_.m_hedit);
  EXPECT_TRUE(s_.hot_keys().IsBound(screen::K_SH_TAB));
}

// Every reference of every shipped text leads to a topic that exists, and
// the help index lists every topic.
TEST_F(HelpViewerTest, EveryReferenceOfTheShippedTextsLeadsToATopic) {
  Result<std::vector<std::string>> topics = c_.file->Topics();
  ASSERT_TRUE(topics.ok());
  ASSERT_GT(topics->size(), 15u);
  // Read once before the loop, since each Find below moves the file to another record.
  std::string index = *c_.file->Find(kIndexTopic) ? *c_.file->Text() : "";
  for (const std::string& topic : *topics) {
    ASSERT_TRUE(*c_.file->Find(topic)) << topic;
    std::string text = *c_.file->Text();
    EXPECT_GT(text.size(), 200u) << cp437::ToUtf8(topic) << " has hardly any text";
    // The lines come from a copy of the text, so looking up the references may move the record
    // without disturbing this loop.
    for (const std::string& line : screen::MemoLines(text, 58, 8)) {
      EXPECT_LE(line.size(), 58u);
      for (std::string ref : {Reference(line, '[', ']'), Reference(line, '{', '}')}) {
        if (ref.empty()) continue;
        EXPECT_TRUE(*c_.file->Find(ref))
            << cp437::ToUtf8(topic) << " refers to " << cp437::ToUtf8(ref);
      }
    }
    if (topic != kIndexTopic) {
      // No result means there was nothing to add, so the topic is already listed. The index itself
      // is left out, as it does not list itself.
      EXPECT_FALSE(WithIndexEntry(index, topic)) << cp437::ToUtf8(topic) << " not in the index";
    }
  }
}

}  // namespace
}  // namespace vx::help::ui
