/*
 * Checks the menu tables: looking up a code must give the right text, action and arguments, hot
 * letters must be unique within a list, and the month and quarter report lists must match row by
 * row. The tests only read the tables, so they need no program object, screen or files.
 */
#include "app/menu_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "base/text.h"

namespace vx::app {
namespace {

// The hot letter is the character after '#', raised to upper case: "Daten#reorganisation" gives
// 'R'. A text without '#' gives 0, which the caller treats as an error.
char HotLetter(std::string_view text) {
  size_t p = text.find('#');
  return p == std::string_view::npos ? 0 : UpperChar(text[p + 1]);
}

TEST(MenuTree, CodesReachTheirEntries) {
  struct Row {
    int code;
    const char* text;
    MenuAction action;
    const char* arg1;
    const char* arg2;
  };
  const Row rows[] = {
      {101, "#Geschäftsbuchungen", MenuAction::work, "m_geschaeft", " "},
      {104, "-", MenuAction::none, "", ""},
      {112, "Salden-Reorgan#isationslauf", MenuAction::work, "m_saldo", " "},
      {203, "Auswertungen #Quartal/Jahr", MenuAction::work, "b_auswerten", "quartal"},
      {205, "#Grafik und Statistik", MenuAction::work, "grafik", "jahr"},
      {301, "#Mandanten wählen", MenuAction::waehlen, "", ""},
      {302, "Mandanten #bearbeiten", MenuAction::procedure, "MAND_LISTE", ""},
      {401, "Daten#reorganisation", MenuAction::dienst01, "", ""},
      {402, "Standard#einstellungen", MenuAction::procedure, "STD_EINSTE", ""},
      {409, "DOS-#Shell     <F5>", MenuAction::shell, "", ""},
      {502, "#Steuersätze eingeben", MenuAction::procedure, "ST_LISTE", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    const MenuEntry* e = EntryOf(r.code);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, r.text);
    EXPECT_EQ(e->action, r.action);
    EXPECT_STREQ(e->arg1, r.arg1);
    EXPECT_STREQ(e->arg2, r.arg2);
  }
  // Besides 0, 100 and 601 these are the codes just past the last entry of a list, for example 113
  // after 112.
  for (int code : {0, 100, 113, 206, 303, 410, 503, 601}) EXPECT_EQ(EntryOf(code), nullptr) << code;
  EXPECT_TRUE(EntryOf(402)->password);
  EXPECT_FALSE(EntryOf(403)->password);
}

TEST(MenuTree, BarAndListsHaveDistinctHotLetters) {
  EXPECT_EQ(MenuColumns(), (std::vector<int>{2, 12, 24, 46, 64}));
  std::vector<std::vector<std::string>> lists = MenuEntries();
  lists.push_back(MenuTitles());
  lists.push_back(ReportTexts(GeneralReports()));
  lists.push_back(ReportTexts(MonthReports()));
  for (const auto& list : lists) {
    // A fresh set for every list, so the same letter may occur in two different lists.
    // QuarterReports is left out because the next test holds its texts equal to those of
    // MonthReports.
    std::set<char> seen;
    for (const std::string& text : list) {
      if (text == "-") continue;
      char hot = HotLetter(text);
      EXPECT_NE(hot, 0) << text;
      EXPECT_TRUE(seen.insert(hot).second) << "twice: " << text;
    }
  }
}

TEST(MenuTree, ReportListsPairUp) {
  ASSERT_EQ(MonthReports().size(), QuarterReports().size());
  for (size_t i = 0; i < MonthReports().size(); ++i) {
    EXPECT_STREQ(MonthReports()[i].text, QuarterReports()[i].text);
    // Compares only whether the screen strings are empty, so the two lists may name different
    // screens.
    EXPECT_EQ(*MonthReports()[i].screen == 0, *QuarterReports()[i].screen == 0);
  }
  EXPECT_EQ(SpoolAction(8), SpoolEntry::print);
  EXPECT_EQ(SpoolAction(9), SpoolEntry::erase);
  EXPECT_EQ(SpoolAction(1), SpoolEntry::none);
  EXPECT_STREQ(QuarterReports()[4].printer, "pakt_ustq(quartal,.T.)");
}

}  // namespace
}  // namespace vx::app
