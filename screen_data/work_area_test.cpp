/*
 * Drives lists and entry masks over a table in an in-memory file system, with a headless terminal
 * in place of keyboard and display. A test queues its keys first, because Liste and Getmaske read
 * them while they run, and callbacks decide from key or status when to end. Afterwards it compares
 * the screen grid, the current record and the arguments the callbacks recorded. The expected rows
 * and record numbers rest on the records built by the fixture. Expression texts reach the fields
 * through the session's scope and so follow the area's current record.
 */
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "data/mem_fs.h"
#include "data/table.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen_data/mask_variables.h"
#include "screen_data/work_area_list.h"

namespace vx::screen_data {
namespace {

using namespace vx::screen;
using expr::Value;

Value Amount(int64_t cents) { return Value::Number(Money::FromCents(cents), 2, 10); }

// KUNDEN.DBF with NAME C 20 and BETRAG N 10,2, indexed on upper(name);
// MAYER is deleted.
class WorkAreaListTest : public ::testing::Test {
 protected:
  // The session works on fs and the screen on term, so those members are declared, and thus
  // constructed, ahead of their users.
  WorkAreaListTest() : session(fs), screen(term) {
    auto t = data::Table::Create(
        fs, "KUNDEN.DBF",
        {{"NAME", data::FieldType::character, 20, 0}, {"BETRAG", data::FieldType::numeric, 10, 2}});
    EXPECT_TRUE(t.ok());
    // Closed here because session.Use opens the table again by its file name.
    EXPECT_TRUE((*t)->Close().ok());
    data::UseOptions o;
    o.indexes = {{"KUNDEN.NTX", "upper(name)"}};
    auto a = session.Use("KUNDEN.DBF", o);
    EXPECT_TRUE(a.ok()) << a.status().ToString();
    area = *a;
    // The order of appending fixes the record numbers the tests go to: Zander 1, Maier 2, Mayer 3,
    // Abel 4, Muster 5, Mueller 6. By upper(name) they read Abel, Maier, Mayer, Mueller, Muster,
    // Zander.
    for (const char* name : {"Zander", "Maier", "Mayer", "Abel", "Muster", "Mueller"}) {
      EXPECT_TRUE(area->AppendBlank().ok());
      EXPECT_TRUE(area->Put("NAME", Value::Char(name)).ok());
      EXPECT_TRUE(area->Put("BETRAG", Amount(100)).ok());
      if (std::string(name) == "Mayer") {
        EXPECT_TRUE(area->Delete().ok());
      }
    }
    EXPECT_TRUE(area->GoTop().ok());
    screen.SetColor("W/B,N/W");
  }

  data::MemFileSystem fs;
  data::Session session;
  data::WorkArea* area = nullptr;
  HeadlessTerminal term;
  Screen screen;
};

// The lower-case prefix finds keys built with upper(name). Of the four names with M the deleted
// Mayer drops out, which leaves Maier, Mueller and Muster in the first three rows of a window with
// room for eight (5 to 12).
TEST_F(WorkAreaListTest, ListsTheVisibleRecordsOfThePrefixInIndexOrder) {
  WorkAreaSource src(*area, session.scope());
  ListSpec spec;
  spec.yo = 5, spec.xo = 3, spec.yu = 12, spec.xu = 40;
  spec.line = LineOf("name+str(betrag,10,2)", src.env());
  spec.prefix = "m";
  std::vector<int> zeilen;
  spec.choice = [&](ListState& st, int mode, int z, int) {
    // Draw calls alone record the row count, so the single 3 in zeilen also shows that moving the
    // bar did not rebuild the list.
    if (mode == kListDraw) zeilen.push_back(z);
    return mode == kListKey && st.screen.input().LastKey() == K_ESC ? kListClose : kListGoOn;
  };
  // Two steps reach Muster, the last of three rows; the third has nowhere to go and must leave the
  // record there.
  term.Keys({K_DOWN, K_DOWN, K_DOWN, K_ESC});
  EXPECT_TRUE(Liste(screen, src, spec));
  ASSERT_EQ(zeilen, std::vector<int>{3});
  EXPECT_EQ(screen.grid().Text(5, 4, 6), "Maier ");
  EXPECT_EQ(screen.grid().Text(6, 4, 7), "Mueller");
  EXPECT_EQ(screen.grid().Text(7, 4, 30), "Muster                    1.00");
  EXPECT_EQ(area->Get("NAME")->str().substr(0, 6), "Muster");
}

TEST_F(WorkAreaListTest, ConditionTextAndLetterSearch) {
  WorkAreaSource src(*area, session.scope());
  ListSpec spec;
  spec.yo = 5, spec.xo = 3, spec.yu = 12, spec.xu = 40;
  spec.line = LineOf("name", src.env());
  spec.condition = ConditionOf(" .NOT. name = 'Abel'", src.env());
  auto name = [&] { return area->Get("NAME")->str(); };
  spec.choice = [&](ListState& st, int mode, int, int) {
    int key = st.screen.input().LastKey();
    if (mode != kListKey) return kListGoOn;
    if (key == K_ESC) return kListClose;
    return JumpByLetter(st.source, key, name) ? kListRedraw : kListGoOn;
  };
  // z goes to Zander, Ctrl-PgUp back to the top, which is Maier, and m then moves on to Mueller
  // rather than staying on Maier, which already begins with that letter.
  term.Keys({'z', K_CTRL_PGUP, 'm', K_ESC});  // MAYER is deleted, ABEL left out
  Liste(screen, src, spec);
  EXPECT_EQ(screen.grid().Text(5, 4, 5), "Maier");
  EXPECT_EQ(name().substr(0, 7), "Mueller");
}

TEST_F(WorkAreaListTest, ListByTextsAndARegisteredChoiceFunction) {
  WorkAreaSource src(*area, session.scope());
  expr::Registry registry;
  std::vector<int64_t> args;
  registry.Register("waehl_liste", [&](std::span<const Value> a, expr::Environment&) {
    for (const Value& v : a) args.push_back(v.number().Truncated());
    return Value::Int(a[0].number().Truncated() == kListKey ? 0 : 1);
  });
  // Down is handled by the list without a key call; Enter is the one key here that reaches the
  // procedure.
  term.Keys({K_DOWN, K_ENTER});
  // Rows 5 to 8 hold four of the five visible records, so the third argument is 2 while Zander is
  // still below. Down from Abel leaves the area on Maier.
  EXPECT_TRUE(
      Liste(screen, src, 5, 3, 8, 40, "name", "WAEHL_LISTE", "", ".T.", false, false, registry));
  // Mode 0 with 4 rows and more below, then the key call.
  EXPECT_EQ(args, (std::vector<int64_t>{0, 4, 2, 5, 3, 8, 40, 1, 4, 2, 5, 3, 8, 40}));
  EXPECT_EQ(area->Get("NAME")->str().substr(0, 5), "Maier");
  term.Key(K_ENTER);
  EXPECT_THROW(
      Liste(screen, src, 5, 3, 8, 40, "name", "unbekannt", "", ".T.", true, false, registry),
      FatalError);
}

TEST_F(WorkAreaListTest, LinesAndConditionsOfEveryTypeOfExpression) {
  ASSERT_TRUE(area->Goto(2).ok());  // Maier
  struct Row {
    const char* text;
    const char* line;
  };
  for (const Row& r : std::vector<Row>{{"name", "Maier               "},
                                       {"betrag", "      1.00"},
                                       {"betrag > 0", ".T."},
                                       {"ctod('01.03.26')", "01.03.26"}}) {
    EXPECT_EQ(LineOf(r.text, session.scope())(), r.line) << r.text;
  }
  for (const char* none : {"", " .T. ", ".t."}) EXPECT_FALSE(ConditionOf(none, session.scope()));
  EXPECT_TRUE(ConditionOf("betrag = 1", session.scope())());
  EXPECT_FALSE(ConditionOf("name = 'Abel'", session.scope())());
  EXPECT_THROW(ConditionOf("betrag", session.scope())(), FatalError);  // no logical value
  EXPECT_THROW(LineOf("name +", session.scope()), FatalError);
  expr::Registry registry;
  registry.Register("TEXT_STATT_ZAHL",
                    [](std::span<const Value>, expr::Environment&) { return Value::Char("1"); });
  WorkAreaSource src(*area, session.scope());
  ListState st{.screen = screen,
               .source = src,
               .yo = 5,
               .xo = 3,
               .yu = 8,
               .xu = 40,
               .prefix = {},
               .rows = {}};
  EXPECT_THROW(ChoiceByName(registry, "TEXT_STATT_ZAHL", session.scope())(st, 0, 0, 0), FatalError);
}

// A choice function and a check function written in the expression
// language answer with a number; numbers outside their protocol go on (a
// list) or end keeping the values (a mask).
TEST_F(WorkAreaListTest, ProceduresByNameAnswerWithTheirNumber) {
  WorkAreaSource src(*area, session.scope());
  expr::Registry registry;
  int64_t answer = 0;
  std::vector<int64_t> modes;
  registry.Register("auswahl", [&](std::span<const Value> a, expr::Environment&) {
    const int64_t mode = a[0].number().Truncated();
    modes.push_back(mode);
    // Drawing is answered with 1 throughout, so a case varies just the reply to a key. Esc gets 0
    // so that a list still open at that point ends.
    if (mode != kListKey) return Value::Int(1);
    return Value::Int(screen.input().LastKey() == K_ESC ? 0 : answer);
  });
  struct ListCase {
    int64_t answer;
    std::vector<int64_t> modes;  // draw 0, key 1
  } lists[] = {
      {0, {0, 1}},        // closes at Return
      {1, {0, 1, 1}},     // goes on, Esc closes
      {2, {0, 1, 0, 1}},  // rebuilt
      {3, {0, 1, 1}},     // a refusal the list treats as going on
      {9, {0, 1, 1}},
  };
  for (const ListCase& c : lists) {
    answer = c.answer;
    modes.clear();
    // With answer 0 the list closes at Return and leaves Esc unread. The loop after the call
    // empties the queue, or the next case would start with a stale key.
    term.Keys({K_ENTER, K_ESC});
    Liste(screen, src, 5, 3, 8, 40, "name", "AUSWAHL", "", ".T.", false, false, registry);
    while (term.pending() > 0) screen.input().Inkey();
    EXPECT_EQ(modes, c.modes) << c.answer;
  }

  std::vector<std::string> calls;
  registry.Register("pruef", [&](std::span<const Value> a, expr::Environment&) {
    const int64_t status = a[0].number().Truncated();
    // Status and name are joined, so 1NAME is the call before NAME, 2NAME the one after it and
    // 0NAME the one for Esc.
    calls.push_back(std::to_string(status) + a[1].str());
    if (status == kCheckAfter) return Value::Int(answer);
    // Statuses other than before and after answer kMaskEnd, so the Esc that follows answers 2 and
    // 3 ends the mask with Neu kept.
    return Value::Int(status == kCheckBefore ? kMaskGoOn : kMaskEnd);
  });
  EnvironmentVariables vars(session.scope(), SessionFieldWriter(session));
  MaskSpec spec;
  spec.text = {"Name", "Betrag"};
  spec.fields = {{1, 10, "NAME", "@K", true}, {2, 10, "BETRAG", "", true}};
  spec.yo = 5, spec.xo = 2, spec.yu = 6, spec.xu = 60;
  spec.check = CheckByName(registry, "PRUEF", session.scope());
  struct MaskCase {
    int64_t answer;
    const char* name;  // NAME afterwards
    std::vector<std::string> calls;
  } masks[] = {
      {0, "Muster", {"1NAME", "2NAME"}},                     // restores
      {1, "Neu", {"1NAME", "2NAME"}},                        // keeps
      {2, "Neu", {"1NAME", "2NAME", "1NAME", "0NAME"}},      // stays on the field
      {3, "Neu", {"1NAME", "2NAME", "1BETRAG", "0BETRAG"}},  // goes on
      {7, "Neu", {"1NAME", "2NAME"}},                        // ends keeping the values
      {-1, "Neu", {"1NAME", "2NAME"}},
  };
  for (const MaskCase& c : masks) {
    // The previous case may have left Neu in the record. Going by record number finds it even
    // though a changed name changes its index key.
    ASSERT_TRUE(area->Goto(5).ok());  // Muster
    ASSERT_TRUE(area->Put("NAME", Value::Char("Muster")).ok());
    answer = c.answer;
    calls.clear();
    term.Keys(KeysOf("Neu\r"));
    term.Key(K_ESC);
    Getmaske(screen, vars, spec);
    while (term.pending() > 0) screen.input().Inkey();
    EXPECT_EQ(TrimRight(area->Get("NAME")->str()), c.name) << c.answer;
    EXPECT_EQ(calls, c.calls) << c.answer;
  }
}

TEST_F(WorkAreaListTest, MaskEditsTheFieldsOfTheCurrentRecord) {
  ASSERT_TRUE(area->Goto(5).ok());  // Muster
  EnvironmentVariables vars(session.scope(), SessionFieldWriter(session));
  MaskSpec spec;
  spec.text = {"Name", "Betrag"};
  // Fields are placed from the window corner, with rows counted from 1: BETRAG at 2, 10 in a
  // window at 5, 2 lands on screen row 6, column 12.
  spec.fields = {{1, 10, "name", "@K", true}, {2, 10, "KUNDEN->BETRAG", "", true}};
  spec.yo = 5, spec.xo = 2, spec.yu = 6, spec.xu = 60;
  // With komma set, amounts are typed and shown with a decimal comma: 12,5 becomes 1250 cents and
  // appears as 12,50.
  spec.komma = true;
  spec.check = [](MaskState&, int status, const std::string& var) {
    return status == kCheckAfter && var == "KUNDEN->BETRAG" ? kMaskEnd : kMaskGoOn;
  };
  term.Keys(KeysOf("Neumann\r12,5\r"));
  Getmaske(screen, vars, spec);
  EXPECT_EQ(area->Get("NAME")->str(), "Neumann             ");
  EXPECT_EQ(area->Get("BETRAG")->number(), Money::FromCents(1250));
  EXPECT_EQ(screen.grid().Text(6, 12, 10), "     12,50");
  EXPECT_THROW(vars.Get("NOFIELD"), FatalError);
}

TEST_F(WorkAreaListTest, MaskCheckedByARegisteredProcedure) {
  ASSERT_TRUE(area->Goto(1).ok());
  EnvironmentVariables vars(session.scope(), SessionFieldWriter(session));
  expr::Registry registry;
  std::vector<std::string> calls;
  registry.Register("PRUEF", [&](std::span<const Value> a, expr::Environment&) {
    calls.push_back(std::to_string(a[0].number().Truncated()) + " " + a[1].str());
    return Value::Int(a[0].number().Truncated() == kCheckAfter ? 1 : 3);
  });
  registry.Register("KEINE_ZAHL", [](std::span<const Value>, expr::Environment&) {
    return Value::Logical(true);
  });
  MaskSpec spec;
  spec.text = {"Name"};
  // The lower-case name reaches the procedure as KUNDEN->NAME. Without @K typing overwrites in
  // place, so Abt over Zander leaves Abtder, whereas Neu typed over Muster with @K leaves just
  // Neu.
  spec.fields = {{1, 10, "kunden->name", "", true}};
  spec.yo = 5, spec.xo = 2, spec.yu = 5, spec.xu = 60;
  spec.check = CheckByName(registry, "PRUEF", session.scope());
  term.Keys(KeysOf("Abt\r"));
  Getmaske(screen, vars, spec);
  EXPECT_EQ(calls, (std::vector<std::string>{"1 KUNDEN->NAME", "2 KUNDEN->NAME"}));
  EXPECT_EQ(area->Get("NAME")->str(), "Abtder              ");
  spec.check = CheckByName(registry, "KEINE_ZAHL", session.scope());
  EXPECT_THROW(Getmaske(screen, vars, spec), FatalError);
}

// Memory variables for the session's scope.
class Memvars : public expr::Environment {
 public:
  // False tells the caller that the name is unknown here, and out stays untouched. The map
  // compares names exactly, so RABATT is found because M->RABATT arrives without its prefix.
  bool ReadVariable(std::string_view name, Value& out) override {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return false;
    out = it->second;
    return true;
  }
  bool WriteVariable(std::string_view name, const Value& v) override {
    vars[std::string(name)] = v;
    return true;
  }
  std::map<std::string, Value> vars;
};

TEST_F(WorkAreaListTest, MaskOverFieldsAndMemvarsPutsTheStartValuesBackOnEsc) {
  Memvars memvars;
  memvars.vars["RABATT"] = Value::Number(Money::FromCents(350), 2);  // computed: width 0
  session.set_outer(&memvars);
  ASSERT_TRUE(area->Goto(1).ok());  // Zander
  EnvironmentVariables vars(session.scope(), SessionFieldWriter(session));
  MaskSpec spec;
  spec.text = {"Name", "Rabatt"};
  spec.fields = {{1, 10, "NAME", "@K", true}, {2, 10, "M->RABATT", "", true}};
  spec.yo = 5, spec.xo = 2, spec.yu = 6, spec.xu = 60;
  // Return on the last field keeps the values; Esc after a change restores.
  spec.check = [](MaskState& st, int status, const std::string& var) {
    if (status == kCheckEscChanged) return kMaskRestore;
    if (status == kCheckEsc) return kMaskEnd;
    const bool last = status == kCheckAfter && var == "M->RABATT" && st.getstatus != kMaskEsc;
    return last ? kMaskEnd : kMaskGoOn;
  };
  // NAME has already been left with Return when Esc comes in the second field, and still both go
  // back, to Zander and 3.50.
  term.Keys(KeysOf("Neumann\r9\x1b"));
  Getmaske(screen, vars, spec);
  EXPECT_EQ(area->Get("NAME")->str(), "Zander              ");
  const Value& rabatt = memvars.vars["RABATT"];
  EXPECT_EQ(rabatt.number(), Money::FromCents(350));
  EXPECT_EQ(expr::NumberText(rabatt), "         3.50");  // the default width again
  // Width 0 must come back too: the original value is restored, not the number in the 13 columns
  // it is shown with.
  EXPECT_EQ(rabatt.width(), 0);

  // The second run keeps what it is given.
  term.Keys(KeysOf("Neumann\r9\r"));
  // A digit typed first replaces the old number even without @K: 9 over 3.50 gives 9.00.
  Getmaske(screen, vars, spec);
  EXPECT_EQ(area->Get("NAME")->str(), "Neumann             ");
  EXPECT_EQ(memvars.vars["RABATT"].number(), Money::FromInt(9));
  EXPECT_EQ(screen.grid().Text(6, 12, 13), "         9.00");
}

}  // namespace
}  // namespace vx::screen_data
