/*
 * Drives Getmaske through a headless terminal: a test queues the keys, runs a mask over an
 * in-memory variable store, then checks the values, the screen cells and the log of check calls.
 * MaskTest supplies the standard mask through Spec, whose check function records a call before it
 * asks the test's optional policy for an answer. Terminal, screen and variables belong to the
 * fixture and live on between several Run calls in one test, so the table-driven tests reset the
 * variables and the log for each row. Tests with other kinds of fields, or with a list on top,
 * build their MaskSpec by hand.
 */
#include "screen/mask.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/liste_awahl.h"
#include "screen/liste_test_source.h"

namespace vx::screen {
namespace {

class MapVariables : public FieldStore {
 public:
  Value GetValue(std::string_view name) override {
    auto it = vars.find(std::string(name));
    // A name that was never put throws here, whereas operator[] would quietly create an empty
    // value for it.
    if (it == vars.end()) throw FatalError(ErrorKind::undefined, "unbekannt", std::string(name));
    return it->second;
  }
  void PutValue(std::string_view name, const Value& v) override { vars[std::string(name)] = v; }
  std::map<std::string, Value> vars;
};

struct CheckCall {
  int status;
  std::string var;
  // Lets a whole log be compared with the expected calls in one EXPECT_EQ.
  bool operator==(const CheckCall&) const = default;
};

// Joins the parts in order, so typed text and single key codes can stand in one sequence:
// KeysOf("28") and {K_DOWN} give '2', '8', K_DOWN.
KeySeq Keys(std::initializer_list<KeySeq> parts) {
  KeySeq k;
  for (const KeySeq& p : parts) k.insert(k.end(), p.begin(), p.end());
  return k;
}

// A mask of `n` one-character fields F1..Fn on lines 1..n of a text of n
// lines, in rows 5.. of the screen. The check function logs its calls; by
// default it ends the mask after the last field and on Esc (restoring when
// something changed).
class MaskTest : public ::testing::Test {
 protected:
  // The first colour pair reads back as attribute 0x17 on labels, the second as 0x70 on fields.
  MaskTest() : screen(term) { screen.SetColor("W/B,N/W"); }

  MaskSpec Spec(int n, int area_rows = 20) {
    MaskSpec spec;
    for (int i = 1; i <= n; ++i) {
      std::string name = "F" + std::to_string(i);
      spec.fields.push_back({i, 10, name, "", true});
      spec.text.push_back("Feld " + std::to_string(i));
      // Seeds only what is missing: a value set before Spec survives, and one set after it
      // replaces the blank.
      if (!vars.vars.count(name)) vars.vars[name] = Value::Char(" ");
    }
    // The bottom row is inclusive, so 4 area rows starting at row 5 end at row 8.
    spec.yo = 5, spec.xo = 2, spec.yu = 5 + area_rows - 1, spec.xu = 60;
    // n is captured by value because the function outlives this call. Through `this` it reads
    // policy and end_on_last when the mask calls it, so a test may set them after Spec; the spec
    // must not outlive the fixture.
    spec.check = [this, n](MaskState& st, int status, const std::string& var) {
      log.push_back({status, var});
      // Grows in step with log: entry i of both describes the same call as long as neither is
      // cleared alone.
      zeile1.push_back(st.zeile1);
      if (policy) {
        int r = policy(st, status, var);
        // A policy answer of 0 or more becomes the mask's result; a negative one leaves the call
        // to the default rules below.
        if (r >= 0) return MaskResultOf(r);
      }
      if (status == kCheckEscChanged) return kMaskRestore;
      if (status == kCheckEsc) return kMaskEnd;
      // Only Return ends the mask on the last field; Down goes on and stays there.
      if (status == kCheckAfter && st.getaktiv == n && st.screen.input().LastKey() == K_ENTER) {
        return end_on_last ? kMaskEnd : kMaskGoOn;
      }
      return kMaskGoOn;
    };
    return spec;
  }
  // The keys are queued before the mask starts, so they must include whatever brings it to its
  // end.
  void Run(const MaskSpec& spec, const KeySeq& keys) {
    term.Keys(keys);
    Getmaske(screen, vars, spec);
  }
  // The fields in the order they were entered (status-1 calls).
  std::vector<std::string> Entered() const {
    std::vector<std::string> v;
    for (const CheckCall& c : log) {
      if (c.status == kCheckBefore) v.push_back(c.var);
    }
    return v;
  }

  HeadlessTerminal term;
  Screen screen;
  MapVariables vars;
  std::vector<CheckCall> log;
  std::vector<int> zeile1;
  std::function<int(MaskState&, int, const std::string&)> policy;
  bool end_on_last = true;
};

TEST_F(MaskTest, ReturnWalksTheFieldsAndTheLastOneStays) {
  end_on_last = false;
  int last_returns = 0;
  // The counter stands last in the condition, so it counts only the after-calls of F3. The first
  // Return there goes on, but with no field behind F3 it is entered again; the second one ends the
  // mask.
  policy = [&last_returns](MaskState& st, int status, const std::string&) {
    // End when Return is pressed twice on the last field.
    if (status == kCheckAfter && st.getaktiv == 3 && ++last_returns == 2) return 1;
    return -1;
  };
  MaskSpec spec = Spec(3);
  Run(spec, Keys({KeysOf("a\rb\rc\r\r")}));
  const std::vector<CheckCall> expected = {
      {1, "F1"}, {2, "F1"}, {1, "F2"}, {2, "F2"}, {1, "F3"}, {2, "F3"}, {1, "F3"}, {2, "F3"},
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(vars.vars["F1"].str(), "a");
  EXPECT_EQ(vars.vars["F3"].str(), "c");
  EXPECT_EQ(screen.grid().Text(5, 2, 6), "Feld 1");
  EXPECT_EQ(screen.grid().Text(7, 12, 1), "c");
  EXPECT_EQ(screen.grid().at(7, 12).attr, 0x70);  // field colour
  EXPECT_EQ(screen.grid().at(7, 2).attr, 0x17);   // label colour
}

// The last row shows that the "changed" status looks at the whole mask: x was typed in F1, while
// Esc is pressed in an untouched F2.
TEST_F(MaskTest, EscAfterAChangeSeesTheValueThenRestores) {
  struct Row {
    const char* what;
    KeySeq keys;
    int esc_status;
    int answer;
    const char* f1_after;
  };
  const Row rows[] = {
      {"changed, answer 0 restores", KeySeq{'x', K_ESC}, kCheckEscChanged, 0, "o"},
      {"changed, answer 1 keeps", KeySeq{'x', K_ESC}, kCheckEscChanged, 1, "x"},
      {"unchanged", KeySeq{K_ESC}, kCheckEsc, 1, "o"},
      {"changed in an earlier field", KeySeq{'x', K_ENTER, K_ESC}, kCheckEscChanged, 0, "o"},
  };
  for (const Row& r : rows) {
    // The rows share the fixture, so the x kept by one row would otherwise be the starting value
    // of the next.
    vars.vars = {{"F1", Value::Char("o")}, {"F2", Value::Char("o")}};
    log.clear();
    std::string seen;
    policy = [&](MaskState& st, int status, const std::string&) {
      if (status == kCheckEscChanged || status == kCheckEsc) {
        seen = st.vars.GetValue("F1").str();
        return r.answer;
      }
      return -1;
    };
    Run(Spec(2), r.keys);
    ASSERT_FALSE(log.empty()) << r.what;
    EXPECT_EQ(log.back().status, r.esc_status) << r.what;
    // Rows with more than one key type an x first. The check has to see that x even where the mask
    // puts the old value back afterwards.
    EXPECT_EQ(seen, r.keys.size() > 1 ? "x" : "o") << r.what;
    EXPECT_EQ(vars.vars["F1"].str(), r.f1_after) << r.what;
    EXPECT_EQ(screen.input().LastKey(), K_ESC) << r.what;
  }
}

// Ctrl+PgDn lands on the first field of the last block, F5, and not on the last field F6. PgUp
// goes to the start of the current block first and only from there to the previous block.
TEST_F(MaskTest, CursorKeysAndBlocksMove) {
  struct Row {
    const char* what;
    KeySeq keys;
    std::vector<std::string> entered;
  };
  // Six fields in blocks starting at 1, 3 and 5; F4 is not editable.
  const Row rows[] = {
      {"down and up", {K_DOWN, K_DOWN, K_UP}, {"F1", "F2", "F3", "F2"}},
      {"up on the first stays", {K_UP}, {"F1", "F1"}},
      {"down skips a field that cannot be edited",
       {K_DOWN, K_DOWN, K_DOWN},
       {"F1", "F2", "F3", "F5"}},
      {"down on the last stays", {K_CTRL_PGDN, K_DOWN, K_DOWN}, {"F1", "F5", "F6", "F6"}},
      {"pgdn block by block, stays in the last",
       {K_PGDN, K_PGDN, K_PGDN},
       {"F1", "F3", "F5", "F5"}},
      {"pgup in the middle of a block, then to the previous one",
       {K_CTRL_PGDN, K_DOWN, K_PGUP, K_PGUP},
       {"F1", "F5", "F6", "F5", "F3"}},
      {"pgup in the first block", {K_DOWN, K_PGUP, K_PGUP}, {"F1", "F2", "F1", "F1"}},
      {"ctrl+pgdn and ctrl+pgup", {K_CTRL_PGDN, K_CTRL_PGUP}, {"F1", "F5", "F1"}},
  };
  for (const Row& r : rows) {
    vars.vars.clear();
    log.clear();
    MaskSpec spec = Spec(6);
    // Index 3 is F4, as the fields are numbered from 1.
    spec.fields[3].editable = false;
    // Block starts are field numbers from 1; the closing -1 is no field.
    spec.blocks = {1, 3, 5, -1};
    KeySeq keys = r.keys;
    // Esc ends the mask without entering a field, so a row of k keys expects k + 1 entries, the
    // first being the initial F1.
    keys.push_back(K_ESC);
    Run(spec, keys);
    std::vector<std::string> got = Entered();
    EXPECT_EQ(got, r.entered) << r.what;
  }
}

TEST_F(MaskTest, CheckResultsStayRedisplayAndEnd) {
  vars.vars = {{"F1", Value::Char(" ")}, {"F2", Value::Char(" ")}};
  int f1_after = 0;
  policy = [&](MaskState& st, int status, const std::string& var) {
    // The first after-call of F1 answers 2 and keeps the cursor there, so "b" replaces "a"; the
    // second one falls to the next condition.
    if (status == kCheckAfter && var == "F1" && ++f1_after == 1) return 2;  // edit again
    if (status == kCheckAfter && var == "F1") {
      st.vars.PutValue("F2", Value::Char("Z"));
      return 4;  // show the fields again, then go on
    }
    if (status == kCheckBefore && var == "F2") return 7;  // any other value ends
    return -1;
  };
  Run(Spec(2), KeysOf("a\rb\r"));
  // F2 counts as entered although the mask ends in that very call, because the log is written
  // before the policy answers.
  EXPECT_EQ(Entered(), (std::vector<std::string>{"F1", "F1", "F2"}));
  EXPECT_EQ(vars.vars["F1"].str(), "b");
  // Nobody typed in F2: the Z reached the screen through the redisplay that answer 4 asked for.
  EXPECT_EQ(screen.grid().Text(6, 12, 1), "Z");
}

// Answer 0 restores from a before-call too, not only on Esc: the x has already left F1 when the
// call for F2 takes it back.
TEST_F(MaskTest, CheckAnsweringZeroBeforeAFieldRestores) {
  vars.vars = {{"F1", Value::Char("o")}, {"F2", Value::Char("o")}};
  policy = [](MaskState&, int status, const std::string& var) {
    return status == kCheckBefore && var == "F2" ? 0 : -1;
  };
  Run(Spec(2), KeysOf("x\r"));
  EXPECT_EQ(vars.vars["F1"].str(), "o");
}

// With no field to enter, the mask makes no check call and needs no key, so the key sequence may
// be empty.
TEST_F(MaskTest, MaskWithoutEditableFieldsIsOnlyDrawn) {
  MaskSpec spec = Spec(2);
  for (auto& f : spec.fields) f.editable = false;
  vars.vars["F2"] = Value::Char("q");
  Run(spec, {});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(screen.grid().Text(6, 2, 6), "Feld 2");
  EXPECT_EQ(screen.grid().Text(6, 12, 1), "q");
}

TEST_F(MaskTest, EachPictureKindInOneMask) {
  MaskSpec spec;
  spec.text = {"Konto", "Betrag", "Datum", "Bezahlt", "Kennung", "Menge"};
  spec.fields = {
      {1, 10, "KONTONR", "@K", true},   {2, 10, "BETRAG", "999999.99", true},
      {3, 10, "DATUM", "", true},       {4, 10, "BEZAHLT", "", true},
      {5, 10, "KENNUNG", "!!!9", true}, {6, 10, "MENGE", "@B 99", true},
  };
  spec.yo = 5, spec.xo = 2, spec.yu = 20, spec.xu = 60;
  spec.komma = true;
  // Two-digit years are typed below: with this pivot 26 becomes 2026.
  spec.pivot = Date::Ymd(2026, 6, 1);
  spec.check = [](MaskState& st, int status, const std::string& var) {
    if (status == kCheckAfter && var == "MENGE") return kMaskEnd;
    return status == kCheckEsc || status == kCheckEscChanged ? kMaskEnd : kMaskGoOn;
  };
  vars.vars = {{"KONTONR", Value::Char("1200  ")}, {"BETRAG", Value::Number(Money(), 2, 9)},
               {"DATUM", Value::FromDate(Date())}, {"BEZAHLT", Value::Logical(false)},
               {"KENNUNG", Value::Char("    ")},   {"MENGE", Value::Number(Money(), 0, 2)}};
  // In KENNUNG the picture !!!9 turns "ab1" into "AB1"; its last place takes a digit only, so the
  // x is refused and the 2 fills it.
  Run(spec, KeysOf("4400\r12,5\r150326\rj\rab1x2\r7\r"));
  EXPECT_EQ(vars.vars["KONTONR"].str(), "4400  ");
  EXPECT_EQ(vars.vars["BETRAG"].number(), Money::FromCents(1250));
  EXPECT_EQ(vars.vars["DATUM"].date(), Date::Ymd(2026, 3, 15));
  EXPECT_TRUE(vars.vars["BEZAHLT"].logical());
  EXPECT_EQ(vars.vars["KENNUNG"].str(), "AB12");
  EXPECT_EQ(vars.vars["MENGE"].number(), Money::FromInt(7));
  // The amount stands at the right of its nine columns and shows the decimal comma that was
  // switched on above.
  EXPECT_EQ(screen.grid().Text(6, 12, 9), "    12,50");
  // The @B picture puts the number at the left of its two columns.
  EXPECT_EQ(screen.grid().Text(10, 12, 2), "7 ");
}

TEST_F(MaskTest, TallMaskScrollsWithALineOfContext) {
  MaskSpec spec = Spec(10, 4);
  spec.scroll = true;
  // Nine Downs lead from F1 to F10 and nine Ups back again, which makes 19 entries with the
  // initial one.
  KeySeq keys(9, K_DOWN);
  keys.insert(keys.end(), 9, K_UP);
  keys.push_back(K_ESC);
  Run(spec, keys);
  // zeile1 at each status-1 call: F1..F10 going down, then back up.
  std::vector<int> shown;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].status == kCheckBefore) shown.push_back(zeile1[i]);
  }
  // Going up, a field above the area scrolls it back to one line above it.
  const std::vector<int> expected = {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 6, 6, 4, 4, 2, 2, 1};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(screen.grid().Text(5, 2, 6), "Feld 1");
  EXPECT_EQ(screen.grid().Text(8, 2, 6), "Feld 4");
}

TEST_F(MaskTest, NestedMaskLeavesTheOuterOnItsField) {
  MaskSpec inner = Spec(1);
  // Without an editable field the inner mask is only drawn and returns without taking the Esc
  // meant for the outer one.
  inner.fields[0].editable = false;
  policy = [&](MaskState& st, int status, const std::string& var) {
    if (status == kCheckAfter && var == "F1" && st.screen.input().LastKey() == K_DOWN) {
      GetKeyAus(st.screen);
      // The outer state goes along to the inner run. GetKeyAus and GetKeyEin bracket it, as they
      // do for the list in the account test.
      Getmaske(st.screen, st.vars, inner, &st);
      GetKeyEin(st);
      // Keeps F1 current although Down was pressed, hence F1 twice in the entries and no F2.
      return 3;
    }
    return -1;
  };
  Run(Spec(2), {K_DOWN, K_ESC});
  EXPECT_EQ(Entered(), (std::vector<std::string>{"F1", "F1"}));
}

TEST_F(MaskTest, RefusedDateKeepsTheFieldAndEscLeavesIt) {
  MaskSpec spec = Spec(2);
  spec.fields[0].name = "D";
  vars.vars["D"] = Value::FromDate(Date::Ymd(2026, 1, 5));
  // 31 February is no date, so the first Down is refused and the cursor stays in D without a new
  // before-call. Home and "28" then overtype the day, the second Down leaves, and Return on F2
  // ends the mask.
  Run(spec, Keys({KeysOf("310226"), {K_DOWN, K_HOME}, KeysOf("28"), {K_DOWN, K_ENTER}}));
  EXPECT_EQ(Entered(), (std::vector<std::string>{"D", "F2"}));
  EXPECT_EQ(vars.vars["D"].date(), Date::Ymd(2026, 2, 28));

  log.clear();
  vars.vars["D"] = Value::FromDate(Date::Ymd(2026, 1, 5));
  Run(spec, Keys({KeysOf("310226"), {K_ESC}}));
  EXPECT_EQ(vars.vars["D"].date(), Date::Ymd(2026, 1, 5));
  // The refused input never reached the variable, so Esc counts as leaving an unchanged mask.
  EXPECT_EQ(log.back().status, kCheckEsc);
  EXPECT_FALSE(screen.input().HasPending());
}

TEST_F(MaskTest, AccountListOpenedFromTheCheckTypesItsChoiceIntoTheField) {
  // The booking masks' pattern: Return on an empty account field opens the
  // account list with plain keys; its choice arrives in the field as typed.
  screen.colors = ColorSet::Colour();
  testing::FakeSource accounts({"1200", "1400", "1600"});
  vars.vars = {{"KONTONR", Value::Char("      ")}, {"TEXT", Value::Char("   ")}};
  MaskSpec spec;
  spec.text = {"Konto", "Text"};
  spec.fields = {{1, 10, "KONTONR", "@K", true}, {2, 10, "TEXT", "@K", true}};
  spec.yo = 3, spec.xo = 2, spec.yu = 4, spec.xu = 60;
  int lists = 0;
  spec.check = [&](MaskState& st, int status, const std::string& var) {
    log.push_back({status, var});
    if (status == kCheckEsc || status == kCheckEscChanged) return kMaskEnd;
    if (status != kCheckAfter) return kMaskGoOn;
    if (var == "TEXT") return kMaskEnd;
    // A filled field goes on at once. This keeps the list from opening again when the chosen
    // number has arrived and the field is left for the second time.
    if (!IsBlank(st.vars.GetValue(var).str())) return kMaskGoOn;
    ++lists;
    GetKeyAus(st.screen);
    ListSpec list;
    list.yo = 14, list.xo = 27, list.yu = 16, list.xu = 75;
    list.line = [&] { return accounts.CurrentKey(); };
    list.choice = AWahl1({true, false, 1, [&] { return accounts.CurrentKey(); }});
    st.screen.SetColor("N/W,W/R+");
    Liste(st.screen, accounts, list);
    GetKeyEin(st);
    // Enters KONTONR once more, and this time the field takes the keys that the list's choice has
    // typed.
    return kMaskStayHere;
  };
  // The first Return opens the list, Down and Return choose 1400 there, and the rest goes to TEXT.
  // No key for leaving KONTONR is needed after the choice.
  Run(spec, Keys({{K_ENTER, K_DOWN, K_ENTER}, KeysOf("Miete\r")}));
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(vars.vars["KONTONR"].str(), "1400  ");
  // TEXT is three characters wide, so the end of "Miete" finds no room.
  EXPECT_EQ(vars.vars["TEXT"].str(), "Mie");
  EXPECT_EQ(Entered(), (std::vector<std::string>{"KONTONR", "KONTONR", "TEXT"}));
}

}  // namespace
}  // namespace vx::screen
