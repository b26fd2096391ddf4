#include "booking/ui/macro.h"

#include <gtest/gtest.h>

#include "booking/macro.h"
#include "booking/ui/correction_test_support.h"
#include "data/files.h"

namespace vx::booking::ui {
namespace {

namespace bu = data::buchen;
namespace mk = data::makro;
using expr::Value;
using screen::K_ENTER;
using screen::K_ESC;
using screen::K_F2;
using screen::KeySeq;

KeySeq Typed(std::initializer_list<const char*> fields) {
  KeySeq k;
  for (const char* f : fields) {
    for (int c : screen::KeysOf(f)) k.push_back(c);
    k.push_back(K_ENTER);
  }
  return k;
}

KeySeq Join(std::initializer_list<KeySeq> parts) {
  KeySeq k;
  for (const KeySeq& p : parts) k.insert(k.end(), p.begin(), p.end());
  return k;
}

class MacroTest : public testing::DialogTest {
 protected:
  void AddMacro(const Macro& m) {
    data::WorkArea* a = *OpenMacros(session_, dirs_, false);
    ASSERT_TRUE(a->AppendBlank().ok());
    ASSERT_TRUE(a->Put(mk::kKontonr, Value::Char(m.kontonr)).ok());
    ASSERT_TRUE(a->Put(mk::kText, Value::Char(m.text)).ok());
    ASSERT_TRUE(a->Put(mk::kBetrag, Value::Number(m.betrag, 2)).ok());
    ASSERT_TRUE(a->PutRaw(mk::kSteuersatz, m.steuersatz).ok());
    ASSERT_TRUE(a->Put(mk::kGegen, Value::Char(m.gegen)).ok());
    session_.Close(a->number());
  }
  std::vector<Macro> Macros() {
    std::vector<Macro> out;
    ForEachLine(mk::kFile, [&out](data::WorkArea& a) { out.push_back(*ReadMacro(a)); });
    return out;
  }
  // Runs the booking list until the script is used up in the booking mask.
  // The list is left as the exception leaves it; the journal is closed
  // for the next run.
  void BookUntilWaiting(const KeySeq& keys) {
    t_.Keys(keys);
    EXPECT_THROW(BListe(ctx_), screen::ScriptExhausted);
    session_.Close("BUCHEN");
    ctx_.journal = nullptr;
    ctx_.lock = nullptr;
  }
  // The value the booking mask shows in the field of `row`.
  std::string Shown(int row) {
    const std::string line = screen::RowUtf8(t_.shown(), row);
    const size_t label = line.find(".. ");
    if (label == std::string::npos) return "(no mask)";
    return std::string(TrimRight(line.substr(label + 3, 25)));
  }
};

TEST_F(MacroTest, MaintenanceListEntersChangesAndDeletesMacros) {
  // The empty file offers the first entry at once.
  Run(Join({{'j'}, Typed({"4210", "Miete", "500", "1", "1200"}), {K_ESC}}),
      [this] { EaMakro(ctx_); });
  EXPECT_EQ(Macros(), (std::vector<Macro>{{"4210", "Miete", Money::FromInt(500), "1 ", "1200"}}));

  // A second one through the menu (its first entry is under the bar); Esc
  // in the mask of a third leaves nothing.
  Run(Join({{K_ENTER, K_ENTER},
            Typed({"8400", "Beratung", "0", "1", "1000"}),
            {K_ENTER, K_ENTER, K_ESC, K_ESC}}),
      [this] { EaMakro(ctx_); });
  ASSERT_EQ(Macros().size(), 2u);
  EXPECT_EQ(Macros()[1].text, "Beratung");
  EXPECT_TRUE(Macros()[1].betrag.IsZero());

  // The list runs by text and stands on the last macro ("Miete"): change
  // its amount, then delete it.
  Run(Join({{K_ENTER, 0x84}, Typed({"", "", "650", "", ""}), {K_ESC}}), [this] { EaMakro(ctx_); });
  EXPECT_EQ(Macros()[0].betrag, Money::FromInt(650));
  Run({K_ENTER, 'l', 'j', K_ESC}, [this] { EaMakro(ctx_); });
  EXPECT_EQ(Macros().size(), 1u);
  EXPECT_EQ(Macros()[0].text, "Beratung");
}

TEST_F(MacroTest, AnEmptyMacroFileIsOfferedAndRefused) {
  Run({'n'}, [this] { EaMakro(ctx_); });
  EXPECT_TRUE(Macros().empty());
}

TEST_F(MacroTest, MacroWithoutAmountStopsInTheAmountField) {
  AddMacro({"4210", "Miete", Money(), "1 ", "1200"});
  BookUntilWaiting(Join({{'j', K_F2, K_ENTER}, Typed({"100326", ""})}));
  EXPECT_EQ(t_.cursor_row(), 14) << screen::DumpGrid(t_.shown());
  EXPECT_EQ(Shown(10).substr(0, 4), "4210");
  EXPECT_EQ(Shown(13), "Miete");
  EXPECT_EQ(Shown(15), "1");
  EXPECT_TRUE(g_.makro);
}

TEST_F(MacroTest, FieldsTheMacroFilledAreShownAsSoonAsTheAccountIsTaken) {
  AddMacro({"4210", "Miete", Money(), "1 ", "1200"});
  g_.nummer.automatik = false;  // the date check then redraws nothing itself
  BookUntilWaiting(Join({{'j', K_F2, K_ENTER}}));
  EXPECT_EQ(t_.cursor_row(), 11) << screen::DumpGrid(t_.shown());  // in the date field
  EXPECT_EQ(Shown(13), "Miete");
  EXPECT_EQ(Shown(15), "1");
  EXPECT_EQ(Shown(16).substr(0, 4), "1200");
}

TEST_F(MacroTest, LettersJumpToTheFirstMacroWithThatInitialAndStepOn) {
  for (const char* text : {"Miete", "Steuerberater", "Strom"}) {
    AddMacro({"4210", text, Money(), "1 ", "1200"});
  }
  KeySeq keys{'j', K_F2, 's', 's', K_ENTER};
  KeySeq rest = Typed({"100326", ""});
  keys.insert(keys.end(), rest.begin(), rest.end());
  BookUntilWaiting(keys);
  EXPECT_EQ(Shown(13), "Strom") << "s finds Steuerberater, s again steps to Strom";
}

TEST_F(MacroTest, ALetterWithoutMacroStays) {
  for (const char* text : {"Miete", "Steuerberater"}) {
    AddMacro({"4210", text, Money(), "1 ", "1200"});
  }
  KeySeq keys{'j', K_F2, 's', 'x', K_ENTER};
  KeySeq rest = Typed({"100326", ""});
  keys.insert(keys.end(), rest.begin(), rest.end());
  BookUntilWaiting(keys);
  EXPECT_EQ(Shown(13), "Steuerberater");
}

TEST_F(MacroTest, MacroWithAmountIsBookedAfterDateAndDocumentNumber) {
  AddMacro({"4210", "Miete", Money::FromInt(119), "1", "1200"});
  RunList(Join({{'j', K_F2, K_ENTER}, Typed({"100326", ""}), {K_ESC, K_ESC, K_ESC}}));
  std::vector<std::string> texts;
  ForEachLine(bu::kFile, [&texts](data::WorkArea& j) {
    texts.push_back(std::string(TrimRight(j.Raw(bu::kText))) + " " +
                    (*j.Get(bu::kBetragN)).number().ToString(2));
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"Miete 100.00", "+ 19.00 % Vorsteuer 19.00"}));
  ExpectConsistent("after the macro booking");
}

TEST_F(MacroTest, EmptyMacroFileLeavesTheBookingAlone) {
  BookUntilWaiting({'j', K_F2, ' '});
  EXPECT_EQ(Shown(13), "");
  EXPECT_FALSE(g_.makro);
}

}  // namespace
}  // namespace vx::booking::ui
