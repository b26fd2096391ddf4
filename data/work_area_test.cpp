/*
 * Drives work areas through a session on an in-memory file system and checks the xBase rules they
 * follow: where the record pointer stops, what seeking finds, how filters and relations act, and
 * who may lock what. The fixture creates a table, opens it in the selected area and fills it, and
 * the tests then act on whichever area is current. Pointer and seek rules are tables of steps with
 * expected results. In the pointer tables each row starts where the previous one stopped, so rows
 * cannot be reordered or removed singly.
 */
#include "data/work_area.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "base/text.h"
#include "data/mem_fs.h"
#include "data/session.h"

namespace vx::data {
namespace {

using expr::Value;

UseOptions Alias(std::string alias) {
  UseOptions o;
  o.alias = std::move(alias);
  return o;
}

UseOptions Indexes(std::vector<IndexRef> indexes) {
  UseOptions o;
  o.indexes = std::move(indexes);
  return o;
}

// The widths matter to the tests: a number of five digits does not fit NR, and a name is cut after
// eight characters.
const std::vector<FieldDef> kFields = {{"NR", FieldType::numeric, 4, 0},
                                       {"NAME", FieldType::character, 8, 0},
                                       {"DATUM", FieldType::date, 8, 0},
                                       {"TEXT", FieldType::memo, 10, 0}};

// A session over a table K.DBF with one record per name; records whose
// number is in `deleted` are marked deleted.
class AreaTest : public ::testing::Test {
 protected:
  // NR receives the record number, so tests can identify a record by it. The pointer is left on
  // the last record appended or deleted, so tests that need a particular record position
  // themselves first. A failed ASSERT here returns only from Make, not from the test that called
  // it.
  void Make(std::vector<std::string> names, std::vector<uint32_t> deleted = {},
            const std::string& file = "K.DBF") {
    auto t = Table::Create(fs_, file, kFields);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    ASSERT_TRUE((*t)->Close().ok());
    auto wa = session_.Use(file);
    ASSERT_TRUE(wa.ok()) << wa.status().ToString();
    for (size_t i = 0; i < names.size(); ++i) {
      ASSERT_TRUE(area()->AppendBlank().ok());
      ASSERT_TRUE(area()->Put("NR", Value::Int(static_cast<int64_t>(i + 1))).ok());
      ASSERT_TRUE(area()->Put("NAME", Value::Char(names[i])).ok());
    }
    for (uint32_t r : deleted) {
      ASSERT_TRUE(area()->Goto(r).ok());
      ASSERT_TRUE(area()->Delete().ok());
    }
    ASSERT_TRUE(area()->Flush().ok());
  }
  // The current area is looked up on each call, so the helpers follow a Select made in the middle
  // of a test.
  WorkArea* area() { return session_.current(); }
  std::string Name() { return std::string(TrimRight(area()->Raw("NAME"))); }
  // The names in the order skipping shows them from the top.
  std::string Walk() {
    std::string out;
    EXPECT_TRUE(area()->GoTop().ok());
    while (!area()->Eof()) {
      out += Name() + " ";
      EXPECT_TRUE(area()->Skip().ok());
    }
    return out;
  }

  // The file system is declared before the session that refers to it, so it is constructed first
  // and destroyed last.
  MemFileSystem fs_;
  Session session_{fs_};
};

// Records 1, 3 and 4 are visible, and 6 is the phantom record one past the end. Skipping back from
// the first record stays on 1 and sets Bof; skipping past the last lands on 6 and sets Eof.
TEST_F(AreaTest, RecordPointerFollowsXbaseRules) {
  Make({"A", "B", "C", "D", "E"}, {2, 5});
  enum Op { top, bottom, skip, go, deleted_off };
  struct Row {
    Op op;
    // This is the distance for a skip and the record number for a go; the other operations ignore
    // it.
    int64_t n;
    uint32_t recno;
    bool bof, eof;
  } rows[] = {
      {top, 0, 1, false, false},         {skip, -1, 1, true, false},
      {skip, 1, 3, false, false},        {skip, 1, 4, false, false},
      {skip, 1, 6, false, true},         {skip, 1, 6, false, true},
      {skip, -1, 4, false, false},       {go, 2, 2, false, false},
      {skip, 1, 3, false, false},        {go, 0, 6, true, true},
      {go, 99, 6, true, true},           {skip, -1, 4, false, false},
      {skip, -3, 1, true, false},        {top, 0, 1, false, false},
      {skip, 2, 4, false, false},        {bottom, 0, 4, false, false},
      {skip, 5, 6, false, true},         {skip, 0, 6, false, true},
      {deleted_off, 0, 1, false, false}, {skip, 1, 2, false, false},
      {bottom, 0, 5, false, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    Status s;
    switch (r.op) {
      case top:
        s = area()->GoTop();
        break;
      case bottom:
        s = area()->GoBottom();
        break;
      case skip:
        s = area()->Skip(r.n);
        break;
      case go:
        s = area()->Goto(static_cast<uint32_t>(r.n));
        break;
      case deleted_off:
        // From this row on deleted records count as visible, so skipping from 1 reaches 2 and the
        // bottom becomes 5 instead of 4.
        session_.set_hide_deleted(false);
        s = area()->GoTop();
        break;
    }
    ASSERT_TRUE(s.ok()) << "row " << i << ": " << s.ToString();
    EXPECT_EQ(area()->RecNo(), r.recno) << "row " << i;
    EXPECT_EQ(area()->Bof(), r.bof) << "row " << i;
    EXPECT_EQ(area()->Eof(), r.eof) << "row " << i;
  }
}

TEST_F(AreaTest, RecordPointerRulesHoldInIndexOrder) {
  // Going to record 2 stands on the deleted B, which sorts between A and D. Skipping from there
  // must use its place in the index: forward gives D in record 1, backward gives A in record 4.
  Make({"D", "B", "E", "A", "C"}, {2, 5});  // visible by name: A#4 D#1 E#3
  ASSERT_TRUE(area()->CreateIndex("N.NTX", "name").ok());
  enum Op { top, bottom, skip, go };
  struct Row {
    Op op;
    int64_t n;
    uint32_t recno;
    bool bof, eof;
  } rows[] = {
      {top, 0, 4, false, false},   {skip, -1, 4, true, false},   {skip, 1, 1, false, false},
      {skip, 1, 3, false, false},  {skip, 1, 6, false, true},    {skip, -1, 3, false, false},
      {go, 2, 2, false, false},    {skip, 1, 1, false, false},   {go, 2, 2, false, false},
      {skip, -1, 4, false, false}, {bottom, 0, 3, false, false}, {skip, -5, 4, true, false},
      {skip, 2, 3, false, false},  {skip, 9, 6, false, true},    {skip, -9, 4, true, false},
  };
  // A skip longer than the order stops at its end: 5 back from E stays on A with Bof set, and 9
  // forward from E gives the phantom 6 with Eof set.
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    Status s = r.op == top      ? area()->GoTop()
               : r.op == bottom ? area()->GoBottom()
               : r.op == skip   ? area()->Skip(r.n)
                                : area()->Goto(static_cast<uint32_t>(r.n));
    ASSERT_TRUE(s.ok()) << "row " << i << ": " << s.ToString();
    EXPECT_EQ(area()->RecNo(), r.recno) << "row " << i;
    EXPECT_EQ(area()->Bof(), r.bof) << "row " << i;
    EXPECT_EQ(area()->Eof(), r.eof) << "row " << i;
  }
}

// With no visible record both flags are set at once, and the pointer stands on 3, one past the two
// records. The phantom reads as eight blanks and refuses writes.
TEST_F(AreaTest, EmptyOrAllHiddenTableStandsOnPhantom) {
  Make({"A", "B"}, {1, 2});
  for (int pass = 0; pass < 3; ++pass) {
    // The last pass skips backward from the phantom, where there is no visible record to return
    // to.
    Status s = pass == 0 ? area()->GoTop() : pass == 1 ? area()->GoBottom() : area()->Skip(-1);
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(area()->Bof() && area()->Eof()) << pass;
    EXPECT_EQ(area()->RecNo(), 3u) << pass;
    EXPECT_EQ(area()->Raw("NAME"), "        ");
    EXPECT_EQ(area()->Put("NAME", Value::Char("X")).code(), Code::invalid);
  }
}

TEST_F(AreaTest, TypedFieldsAndErrors) {
  Make({"A"});
  ASSERT_TRUE(area()->GoTop().ok());
  ASSERT_TRUE(area()->Put("DATUM", Value::FromDate(Date::Ymd(1994, 12, 31))).ok());
  ASSERT_TRUE(area()->Put("TEXT", Value::Char("Zeile 1\r\nZeile 2")).ok());
  // An overlong name is no error: it is cut to the field width and reads back as "ZU LANGE". A
  // number that is too wide is refused instead, as the table below shows.
  ASSERT_TRUE(area()->Put("NAME", Value::Char("ZU LANGER NAME")).ok());
  // These cases cover a type that does not match the field, a number of five digits for a width of
  // four, and an unknown field. The reads that follow show that the refused values left the record
  // unchanged.
  struct Bad {
    const char* field;
    Value v;
  } bad[] = {{"NR", Value::Char("1")},   {"NR", Value::Int(12345)}, {"NAME", Value::Int(1)},
             {"DATUM", Value::Char("")}, {"NOPE", Value::Int(1)},   {"TEXT", Value::Logical(true)}};
  for (const Bad& b : bad) {
    EXPECT_EQ(area()->Put(b.field, b.v).code(), Code::invalid) << b.field;
  }
  ASSERT_TRUE(area()->Skip(0).ok());
  EXPECT_EQ(area()->Get("NAME")->str(), "ZU LANGE");
  EXPECT_EQ(area()->Get("DATUM")->date(), Date::Ymd(1994, 12, 31));
  EXPECT_EQ(area()->Get("TEXT")->str(), "Zeile 1\r\nZeile 2");
  Value nr = *area()->Get("NR");
  EXPECT_EQ(nr.number(), Money::FromInt(1));
  // A number read from a field carries the width of that field, not the width of its digits.
  EXPECT_EQ(nr.width(), 4);
  // PutRaw stores the text without checking that it is a number. The damage shows up only on
  // reading, as a corrupt status whose message names the record and the field.
  ASSERT_TRUE(area()->PutRaw("NR", "  x1").ok());
  auto broken = area()->Get("NR");
  ASSERT_EQ(broken.status().code(), Code::corrupt);
  EXPECT_NE(broken.status().message().find("Satz 1, Feld NR"), std::string::npos);
}

TEST_F(AreaTest, OrdersStayCurrentAndSeekFollowsXbase) {
  Make({"MEIER", "ZORN", "ABEL", "MEISE", "MUELLER"});
  ASSERT_TRUE(area()->CreateIndex("NAME.NTX", "name").ok());
  EXPECT_EQ(Walk(), "ABEL MEIER MEISE MUELLER ZORN ");
  // A key matches names that begin with it, and the first such name in order wins, so MEI finds
  // MEIER before MEISE. The reverse does not hold: ABELX does not find ABEL. Without a match a
  // plain seek goes to end of file, while a soft one stops at the next greater name, so MF gives
  // MUELLER but Found stays false.
  struct Row {
    const char* key;
    bool soft;
    bool found;
    const char* at;  // "" = end of file
  } rows[] = {{"MEIER", false, true, "MEIER"}, {"MEI", false, true, "MEIER"},
              {"MEIS", false, true, "MEISE"},  {"MF", false, false, ""},
              {"MF", true, false, "MUELLER"},  {"ZZ", true, false, ""},
              {"", false, true, "ABEL"},       {"ABELX", false, false, ""}};
  for (const Row& r : rows) {
    ASSERT_TRUE(area()->Seek(Value::Char(r.key), r.soft).ok()) << r.key;
    EXPECT_EQ(area()->Found(), r.found) << r.key;
    EXPECT_EQ(area()->Eof(), std::string(r.at).empty()) << r.key;
    if (!area()->Eof()) {
      EXPECT_EQ(Name(), r.at) << r.key;
    }
  }
  // Exact mode turns off matching by prefix, so MEI no longer finds MEIER. Trailing blanks in the
  // key still make no difference.
  session_.set_exact(true);
  ASSERT_TRUE(area()->Seek(Value::Char("MEI")).ok());
  EXPECT_FALSE(area()->Found());
  ASSERT_TRUE(area()->Seek(Value::Char("MEIER ")).ok());
  EXPECT_TRUE(area()->Found());
  session_.set_exact(false);

  // A changed key moves; an appended record appears; a deleted one hides.
  ASSERT_TRUE(area()->Seek(Value::Char("ABEL")).ok());
  ASSERT_TRUE(area()->Put("NAME", Value::Char("NEU")).ok());
  // From the old key ABEL the next name would have been MEIER; from NEU it is ZORN.
  ASSERT_TRUE(area()->Skip(1).ok());
  EXPECT_EQ(Name(), "ZORN");  // skipping goes on from the new key
  ASSERT_TRUE(area()->AppendBlank().ok());
  ASSERT_TRUE(area()->Put("NAME", Value::Char("BACH")).ok());
  ASSERT_TRUE(area()->Seek(Value::Char("MEISE")).ok());
  ASSERT_TRUE(area()->Delete().ok());
  EXPECT_EQ(Walk(), "BACH MEIER MUELLER NEU ZORN ");
  // Order 0 is plain record order. NEU now appears third because renaming ABEL changed the key but
  // not the record number, and the deleted MEISE stays hidden here as well.
  ASSERT_TRUE(area()->SetOrder(0).ok());
  EXPECT_EQ(Walk(), "MEIER ZORN NEU MUELLER BACH ");
  // Seeking needs a controlling order, order 2 does not exist with a single index, and a number
  // cannot be sought in an index of character keys.
  EXPECT_EQ(area()->Seek(Value::Char("A")).code(), Code::invalid);
  EXPECT_EQ(area()->SetOrder(2).code(), Code::invalid);
  ASSERT_TRUE(area()->SetOrder(1).ok());
  EXPECT_EQ(area()->Seek(Value::Int(1)).code(), Code::invalid);

  // The index file agrees with the table after closing and opening again.
  ASSERT_TRUE(session_.Close(1).ok());
  auto wa = session_.Use("K.DBF", Indexes({{"NAME.NTX", "name"}}));
  ASSERT_TRUE(wa.ok()) << wa.status().ToString();
  EXPECT_EQ(Walk(), "BACH MEIER MUELLER NEU ZORN ");
  ASSERT_TRUE(area()->Pack().ok());
  // Six records less the deleted MEISE leave five.
  EXPECT_EQ(area()->RecCount(), 5u);
  EXPECT_EQ(Walk(), "BACH MEIER MUELLER NEU ZORN ");
  // Zap empties the index along with the table, so the walk ends at once.
  ASSERT_TRUE(area()->Zap().ok());
  EXPECT_EQ(Walk(), "");
}

TEST_F(AreaTest, FilterHidesRecordsAndRelationMovesChild) {
  Make({"B", "A", "C"}, {}, "KIND.DBF");
  ASSERT_TRUE(area()->CreateIndex("KNAME.NTX", "name").ok());
  // The second table needs an area of its own, because the child must stay open for the relation.
  ASSERT_TRUE(session_.Select(session_.FreeArea()).ok());
  Make({"A", "B", "X", "C"});
  WorkArea* parent = area();
  WorkArea* child = session_.Find("kind");
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(parent->SetRelation(*child, "name").ok());
  // A relation back from the child would form a circle in which each area moves the other, so it
  // is refused, as is a relation of an area to itself.
  EXPECT_EQ(child->SetRelation(*parent, "name").code(), Code::invalid);
  EXPECT_EQ(parent->SetRelation(*parent, "name").code(), Code::invalid);
  struct Row {
    uint32_t parent_rec;
    uint32_t child_rec;  // 4 = phantom of the child
    bool found;
  } rows[] = {{1, 2, true}, {2, 1, true}, {3, 4, false}, {4, 3, true}, {9, 4, false}};
  for (const Row& r : rows) {
    ASSERT_TRUE(parent->Goto(r.parent_rec).ok());
    EXPECT_EQ(child->RecNo(), r.child_rec) << r.parent_rec;
    EXPECT_EQ(child->Found(), r.found) << r.parent_rec;
  }
  // The filter reads a field of the related table, so the child must have moved before each parent
  // record is judged. B is hidden because its partner has number 1; X passes through the second
  // condition alone.
  ASSERT_TRUE(parent->SetFilter("kind->nr >= 2 .or. name = 'X'").ok());
  EXPECT_EQ(Walk(), "A X C ");
  // A filter that cannot be parsed is reported when it is set, not when records are later skipped.
  EXPECT_EQ(parent->SetFilter("name = ").code(), Code::invalid);
  ASSERT_TRUE(parent->SetFilter("").ok());
  EXPECT_EQ(Walk(), "A B X C ");
  // Expressions read fields of the current area and through aliases.
  Value v = expr::Evaluate("name + kind->name + str(recno(), 2)", session_.scope());
  ASSERT_TRUE(parent->Goto(2).ok());
  v = expr::Evaluate("name + kind->name + str(recno(), 2)", session_.scope());
  // Each name keeps its padding to eight characters, and the record number takes two places.
  EXPECT_EQ(v.str(), "B       B        2");
  ASSERT_TRUE(session_.Close("kind").ok());
  ASSERT_TRUE(parent->Skip().ok());  // the relation into the closed area is gone
}

TEST_F(AreaTest, SessionAreasAndAliases) {
  Make({"A"});
  EXPECT_EQ(area()->alias(), "K");
  EXPECT_EQ(session_.FreeArea(), 2);
  // Aliases ignore case, so k collides with the K taken from the file name, and an alias may not
  // begin with a digit.
  EXPECT_EQ(session_.UseIn(2, "K.DBF", Alias("k")).status().code(), Code::invalid);
  EXPECT_EQ(session_.UseIn(2, "K.DBF", Alias("1X")).status().code(), Code::invalid);
  // The same file is recognised although its name is written in another case, and the message says
  // which area already holds it.
  auto twice = session_.UseIn(2, "k.dbf", Alias("ZWEI"));
  EXPECT_EQ(twice.status().code(), Code::locked);
  EXPECT_NE(twice.status().message().find("Arbeitsbereich 1 (K)"), std::string::npos);
  EXPECT_EQ(session_.UseIn(2, "FEHLT.DBF").status().code(), Code::not_found);
  // None of the refused attempts may leave area 2 occupied.
  EXPECT_EQ(session_.Area(2), nullptr);
  EXPECT_EQ(session_.Select("nichtda").code(), Code::not_found);
  EXPECT_EQ(session_.Select(0).code(), Code::invalid);
  ASSERT_TRUE(session_.Select("k").ok());
  EXPECT_EQ(session_.selected(), 1);
}

TEST_F(AreaTest, CopiesAndAppendFrom) {
  Make({"A", "B", "C"}, {2});
  ASSERT_TRUE(area()->Goto(3).ok());
  ASSERT_TRUE(area()->Put("TEXT", Value::Char("memo of C")).ok());
  ASSERT_TRUE(area()->CopyTo("COPY.DBF").ok());
  // Copying reads through the table but must put the record pointer back. The deleted B is not
  // copied, so the copy has two records.
  EXPECT_EQ(area()->RecNo(), 3u);
  ASSERT_TRUE(area()->CopyStructure("LEER.DBF").ok());
  ASSERT_TRUE(session_.Select(2).ok());
  ASSERT_TRUE(session_.Use("COPY.DBF").ok());
  EXPECT_EQ(area()->RecCount(), 2u);
  EXPECT_EQ(Walk(), "A C ");
  ASSERT_TRUE(area()->GoBottom().ok());
  EXPECT_EQ(area()->Get("TEXT")->str(), "memo of C");

  // A table with other widths, an extra field and one of another type.
  std::vector<FieldDef> other = {{"NAME", FieldType::character, 3, 0},
                                 {"NR", FieldType::numeric, 6, 2},
                                 {"DATUM", FieldType::character, 8, 0},
                                 {"TEXT", FieldType::memo, 10, 0}};
  ASSERT_TRUE(Table::Create(fs_, "OTHER.DBF", other).value()->Close().ok());

  ASSERT_TRUE(session_.Select(3).ok());
  ASSERT_TRUE(session_.Use("OTHER.DBF").ok());
  // The source is still open in area 2 at this point, which must not prevent the append.
  Status appended = area()->AppendFrom("COPY.DBF");
  ASSERT_TRUE(appended.ok()) << appended.ToString();
  ASSERT_TRUE(area()->GoBottom().ok());
  // Values are converted to the target field, so 3 becomes "  3.00" with a width of six and two
  // decimals. DATUM has different types in the two tables and stays blank.
  EXPECT_EQ(area()->Raw("NR"), "  3.00");
  EXPECT_EQ(area()->Raw("DATUM"), "        ");
  EXPECT_EQ(area()->Get("TEXT")->str(), "memo of C");
  // 999 fits both fields: as 999.00 it fills six places, and going back it becomes " 999" in four.
  // The flush comes before the file is read as a source.
  ASSERT_TRUE(area()->Put("NR", Value::Number(Money::FromInt(999))).ok());
  ASSERT_TRUE(area()->Flush().ok());
  ASSERT_TRUE(session_.Select(1).ok());
  Status s = area()->AppendFrom("OTHER.DBF");
  EXPECT_TRUE(s.ok()) << s.ToString();
  // The three original records, including the deleted one, and the two appended ones make five.
  EXPECT_EQ(area()->RecCount(), 5u);
  ASSERT_TRUE(area()->GoBottom().ok());
  EXPECT_EQ(area()->Raw("NR"), " 999");
  EXPECT_EQ(area()->AppendFrom("LEER.DBF").code(), Code::ok);
  // The second argument limits how many records are taken, so only one of the two is added, giving
  // six. The empty source before it succeeded without adding any.
  ASSERT_TRUE(area()->AppendFrom("OTHER.DBF", 1).ok());
  EXPECT_EQ(area()->RecCount(), 6u);
  // A table cannot be appended to itself.
  EXPECT_EQ(area()->AppendFrom("K.DBF").code(), Code::invalid);
}

// Supplies one variable and a fixed date, so the expression below has the same result on any day.
// Returning false tells the caller that the name is unknown here.
class Outer : public expr::Environment {
 public:
  bool ReadVariable(std::string_view name, Value& out) override {
    // The expression writes the name in lower case, so this comparison succeeds only if names
    // arrive in upper case.
    if (name != "MJAHR") return false;
    out.SetChar("1994");
    return true;
  }
  Date Today() const override { return Date::Ymd(1994, 6, 1); }
};

TEST_F(AreaTest, ScopeReadsFieldsThenOuterVariables) {
  Make({"A"});
  Outer outer;
  session_.set_outer(&outer);
  ASSERT_TRUE(area()->GoTop().ok());
  // The parts are the trimmed field A, the outer variable 1994 and the date 19940601.
  EXPECT_EQ(expr::Evaluate("trim(name) + mjahr + dtos(date())", session_.scope()).str(),
            "A199419940601");
  ASSERT_TRUE(area()->PutRaw("NR", "ab").ok());
  // Expression evaluation reports a damaged field by throwing, whereas Get returns a status. The
  // failure inside the block is reached only if nothing was thrown.
  try {
    expr::Evaluate("nr + 1", session_.scope());
    ADD_FAILURE() << "a damaged number was read";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::corrupt);
    EXPECT_NE(e.description().find("Feld NR"), std::string::npos) << e.description();
  }
}

TEST_F(AreaTest, RecordAndFileLocksOfTwoSessions) {
  Make({"A", "B"});
  // Make opens the table with the default options, which are exclusive, so it must be closed
  // before two sessions can share it.
  ASSERT_TRUE(session_.CloseAll().ok());
  UseOptions shared;
  shared.exclusive = false;
  Session other(fs_);
  WorkArea* mine = session_.Use("K.DBF", shared).value();
  WorkArea* theirs = other.Use("K.DBF", shared).value();
  ASSERT_TRUE(mine->Goto(1).ok());
  ASSERT_TRUE(theirs->Goto(1).ok());
  ASSERT_TRUE(mine->LockRecord().ok());
  EXPECT_EQ(theirs->LockRecord().code(), Code::locked);
  // A file lock is refused while another session holds even one record. Different records can be
  // locked by different sessions at the same time.
  EXPECT_EQ(theirs->LockFile().code(), Code::locked);
  ASSERT_TRUE(theirs->Goto(2).ok());
  ASSERT_TRUE(theirs->LockRecord().ok());
  ASSERT_TRUE(mine->Goto(2).ok());
  EXPECT_EQ(mine->LockRecord().code(), Code::locked);
  mine->Unlock();
  theirs->Unlock();
  // The file lock also works the other way: while it is held, the other session can neither lock a
  // record nor append, and the refused append leaves the count at two.
  ASSERT_TRUE(theirs->LockFile().ok());
  EXPECT_EQ(mine->LockRecord().code(), Code::locked);
  EXPECT_EQ(mine->AppendBlank().code(), Code::locked);  // their file lock
  EXPECT_EQ(mine->RecCount(), 2u);
  theirs->Unlock();
  // Appends of one session are seen by the other; the new record is locked.
  ASSERT_TRUE(mine->AppendBlank().ok());
  ASSERT_TRUE(theirs->Goto(3).ok());
  EXPECT_EQ(theirs->LockRecord().code(), Code::locked);
  ASSERT_TRUE(mine->Put("NAME", Value::Char("NEU")).ok());
  ASSERT_TRUE(mine->Flush().ok());
  // The flush has written the new name, and moving to the bottom makes the other session read it
  // from the file.
  ASSERT_TRUE(theirs->GoBottom().ok());
  EXPECT_EQ(theirs->RecNo(), 3u);
  EXPECT_EQ(theirs->Raw("NAME"), "NEU     ");
  // Packing needs exclusive use. The code is invalid rather than locked, because waiting for
  // another session's lock would not help.
  EXPECT_EQ(mine->Pack().code(), Code::invalid);
}

}  // namespace
}  // namespace vx::data
