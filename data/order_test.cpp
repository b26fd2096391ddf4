#include "data/order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "base/cp437.h"
#include "data/dbf_field.h"
#include "data/mem_fs.h"

namespace vx::data {
namespace {

const std::vector<Field>& BuchenFields() {
  static const std::vector<Field> fields = [] {
    std::vector<Field> out;
    int offset = 1;
    for (const FieldDef& d : FieldDefsOf(Spec(TableId::buchen))) {
      out.push_back({d.name, d.type, d.length, d.decimals, offset});
      offset += d.length;
    }
    return out;
  }();
  return fields;
}

const Field& FieldNamed(const std::vector<Field>& fields, std::string_view name) {
  for (const Field& f : fields) {
    if (f.name == name) return f;
  }
  ADD_FAILURE() << "no field " << name;
  return fields[0];
}

// One journal line as the tests vary it.
struct Line {
  std::string kontonr;
  Date datum;
  std::string text;
  int64_t op = 0;
  Money betrag;
};

std::string Encode(const std::vector<Field>& fields, const Line& l) {
  int length = 1;
  for (const Field& f : fields) length = std::max(length, f.offset + f.length);
  std::string rec(static_cast<size_t>(length), ' ');
  EncodeText(l.kontonr, FieldNamed(fields, "KONTONR"), rec.data() + 1);
  EncodeDate(l.datum, rec.data() + FieldNamed(fields, "DATUM").offset);
  EncodeText(l.text, FieldNamed(fields, "TEXT"), rec.data() + FieldNamed(fields, "TEXT").offset);
  const Field& op = FieldNamed(fields, "OP");
  EXPECT_TRUE(EncodeNumeric(Money::FromInt(l.op), op, rec.data() + op.offset).ok());
  const Field& betrag = FieldNamed(fields, "BETRAG");
  EXPECT_TRUE(EncodeNumeric(l.betrag, betrag, rec.data() + betrag.offset).ok());
  return rec;
}

Line RandomLine(std::mt19937& rng) {
  static const std::string kTexts[] = {"Miete", Dos("büromaterial"), Dos("Änderung"), "Porto",
                                       "zins",  "Umsatz 16 %"};
  Line l;
  l.kontonr = std::to_string(1000 + rng() % 40 * 100);
  if (rng() % 8 != 0)
    l.datum = Date::Ymd(1994 + static_cast<int>(rng() % 8), 1 + rng() % 12, 1 + rng() % 28);
  l.text = kTexts[rng() % 6];
  l.op = rng() % 3 == 0 ? static_cast<int64_t>(rng() % 50) : 0;
  l.betrag = Money::FromCents(static_cast<int64_t>(rng() % 2000000) - 1000000);
  return l;
}

// The direct key forms must give what the expression language gives: the
// same expression in parentheses is not recognised and goes through the
// evaluator.
TEST(KeyBuilder, DirectFormsGiveTheEvaluatorsKeys) {
  struct Case {
    const char* expression;
    bool direct;
    KeyType type;
    int length;
  };
  const Case cases[] = {
      {"kontonr", true, KeyType::character, 6},
      {"upper(text)", true, KeyType::character, 25},
      {"dat_index(datum)", true, KeyType::character, 6},
      {"DAT_INDEX( Datum )", true, KeyType::character, 6},
      {"str(op,6)", true, KeyType::character, 6},
      {"str(op)", true, KeyType::character, 6},
      {"str(betrag,10,2)", true, KeyType::character, 10},
      {"str(betrag,3)", true, KeyType::character, 3},
      {"substr(text,3,5)", true, KeyType::character, 5},
      {"substr(text,20,10)", true, KeyType::character, 6},
      {"left(beleg,4)", true, KeyType::character, 4},
      {"kontonr+dat_index(datum)", true, KeyType::character, 12},
      {"upper(kontonr)+str(op,6)+substr(text,1,3)", true, KeyType::character, 15},
      {"op", true, KeyType::numeric, 8},
      {"betrag", true, KeyType::numeric, 8},
      {"datum", true, KeyType::date, 4},
      {"val(steuersatz)", false, KeyType::numeric, 8},
      {"dtos(datum)+kontonr", false, KeyType::character, 14},
      {"recno()", false, KeyType::numeric, 8},
  };
  std::mt19937 rng(7);
  std::vector<std::string> records;
  for (int i = 0; i < 300; ++i) records.push_back(Encode(BuchenFields(), RandomLine(rng)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    auto b = KeyBuilder::Make(c.expression, BuchenFields());
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    EXPECT_EQ(b->direct(), c.direct);
    EXPECT_EQ(b->type(), c.type);
    EXPECT_EQ(b->length(), c.length);
    auto ref = KeyBuilder::Make("(" + std::string(c.expression) + ")", BuchenFields());
    ASSERT_TRUE(ref.ok());
    ASSERT_FALSE(ref->direct());
    for (size_t r = 0; r < records.size(); ++r) {
      ASSERT_EQ(b->KeyOf(records[r], r + 1), ref->KeyOf(records[r], r + 1)) << "record " << r;
    }
  }
}

TEST(KeyBuilder, KeysOfOneRecord) {
  Line l{"4400", Date::Ymd(1999, 12, 31), "b\x81ro", 12, Money::FromCents(-150)};
  const std::string rec = Encode(BuchenFields(), l);
  struct Case {
    const char* expression;
    std::string key;
  };
  const Case cases[] = {
      {"kontonr", "4400  "},
      {"dat_index(datum)", "991231"},
      {"upper(substr(text,1,4))", "B\x9aRO"},
      {"upper(text)", "B\x9aRO" + std::string(21, ' ')},
      {"str(op,4)+kontonr", "  124400  "},
      {"op", NumericKey(Money::FromInt(12))},
      {"betrag", NumericKey(Money::FromCents(-150))},
      {"datum", DateKey(Date::Ymd(1999, 12, 31))},
  };
  for (const Case& c : cases) {
    auto b = KeyBuilder::Make(c.expression, BuchenFields());
    ASSERT_TRUE(b.ok()) << c.expression;
    EXPECT_EQ(b->KeyOf(rec, 1), c.key) << c.expression;
  }
  // An empty date: six blanks for dat_index, the smallest key for the date.
  const std::string blank = Encode(BuchenFields(), Line{"1", Date(), "", 0, Money()});
  EXPECT_EQ(KeyBuilder::Make("dat_index(datum)", BuchenFields())->KeyOf(blank, 1), "      ");
  EXPECT_EQ(KeyBuilder::Make("datum", BuchenFields())->KeyOf(blank, 1), DateKey(Date()));
}

TEST(KeyBuilder, RefusesKeysThatCannotBeIndexed) {
  struct Case {
    const char* expression;
    std::string message;
  };
  const Case cases[] = {
      {"kontonr +", Dos("Indexschlüssel \"kontonr +\"")},
      {"mwst_aend = 'x'", "mwst_aend = 'x'"},
      {"nosuchfield", "nosuchfield"},
      {"substr(text,30,2)", Dos("\": Schlüssellänge 0 (1 bis ")},
      {"replicate('x', 300)", Dos("Schlüssellänge 300")},
      {"kontonr = '1'", Dos("\": Typ L kann nicht indiziert werden")},
  };
  for (const Case& c : cases) {
    auto b = KeyBuilder::Make(c.expression, BuchenFields());
    ASSERT_FALSE(b.ok()) << c.expression;
    EXPECT_EQ(b.status().code(), Code::invalid) << c.expression;
    EXPECT_NE(b.status().message().find(c.message), std::string::npos) << b.status().message();
  }
}

TEST(KeyBuilder, SeekKeysFollowTheKeyType) {
  auto konto = KeyBuilder::Make("kontonr", BuchenFields());
  auto op = KeyBuilder::Make("op", BuchenFields());
  EXPECT_EQ(*konto->SeekKey(expr::Value::Char("44")), "44");
  EXPECT_EQ(*konto->SeekKey(expr::Value::Char("44000000")), "440000");
  EXPECT_EQ(*op->SeekKey(expr::Value::Int(7)), NumericKey(Money::FromInt(7)));
  EXPECT_EQ(op->SeekKey(expr::Value::Char("7")).status().code(), Code::invalid);
  EXPECT_EQ(konto->SeekKey(expr::Value::Int(7)).status().code(), Code::invalid);
}

// ---------------------------------------------------------------------------

constexpr char kTable[] = "BUCHEN.DBF";

class OrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto t = Table::Create(fs_, kTable, FieldDefsOf(Spec(TableId::buchen)));
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    table_ = std::move(*t);
  }

  uint32_t Append(const Line& l) {
    const std::string rec = Encode(table_->fields(), l);
    auto r = table_->Append(rec.data());
    EXPECT_TRUE(r.ok());
    return *r;
  }

  void Fill(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < n; ++i) Append(RandomLine(rng));
    ASSERT_TRUE(table_->Flush().ok());
  }

  std::vector<std::unique_ptr<Order>> OpenAll(const IndexOptions& o = {}) {
    auto orders = Order::OpenAll(*table_, IndexesOf(TableId::buchen), o);
    EXPECT_TRUE(orders.ok()) << orders.status().ToString();
    return orders.ok() ? std::move(*orders) : std::vector<std::unique_ptr<Order>>{};
  }

  void Reopen() {
    if (table_) {
      ASSERT_TRUE(table_->Close().ok());
    }
    table_.reset();
    auto t = Table::Open(fs_, kTable);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    table_ = std::move(*t);
  }

  // What the order must hold: every record by key, equal keys by number.
  std::vector<std::pair<std::string, uint32_t>> Expected(const Order& o) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (uint32_t r = 1; r <= table_->record_count(); ++r) {
      std::string rec(table_->record_length(), ' ');
      EXPECT_TRUE(table_->Read(r, rec.data()).ok());
      out.emplace_back(o.KeyOf(rec, r), r);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::vector<std::pair<std::string, uint32_t>> Scan(Order& o) {
    std::vector<std::pair<std::string, uint32_t>> out;
    EXPECT_TRUE(o.First().ok());
    while (o.valid()) {
      out.emplace_back(std::string(o.key()), o.recno());
      Status s = o.Next();
      EXPECT_TRUE(s.ok()) << s.ToString();
      if (!s.ok()) break;
    }
    return out;
  }

  void ExpectConsistent(std::vector<std::unique_ptr<Order>>& orders, const std::string& when) {
    for (auto& o : orders) {
      EXPECT_EQ(Scan(*o), Expected(*o)) << when << ": " << o->path();
      EXPECT_TRUE(o->file().Check().ok()) << when << ": " << o->path();
    }
  }

  // The table as two workstations of a network installation have it: the
  // fixture's table closed, opened twice shared, each with an order on
  // the account number.
  struct Workstations {
    std::unique_ptr<Table> a, b;
    std::unique_ptr<Order> oa, ob;
  };
  Workstations OpenTwiceShared() {
    Workstations w;
    EXPECT_TRUE(table_->Close().ok());
    table_.reset();
    TableOptions shared;
    shared.shared = true;
    auto a = Table::Open(fs_, kTable, shared);
    auto b = Table::Open(fs_, kTable, shared);
    EXPECT_TRUE(a.ok() && b.ok());
    if (!a.ok() || !b.ok()) return w;
    w.a = std::move(*a);
    w.b = std::move(*b);
    auto oa = Order::Open(*w.a, "BUCHEN.NTX", "kontonr");
    auto ob = Order::Open(*w.b, "BUCHEN.NTX", "kontonr");
    EXPECT_TRUE(oa.ok() && ob.ok());
    if (oa.ok()) w.oa = std::move(*oa);
    if (ob.ok()) w.ob = std::move(*ob);
    return w;
  }

  void SyncAll(std::vector<std::unique_ptr<Order>>& orders) {
    ASSERT_TRUE(table_->Flush().ok());
    for (auto& o : orders) ASSERT_TRUE(o->Sync().ok());
  }

  MemFileSystem fs_;
  std::unique_ptr<Table> table_;
};

TEST_F(OrderTest, BuiltWhenMissingKeptUpToDateAndReusedWhenOpenedAgain) {
  Fill(400, 1);
  auto orders = OpenAll();
  ASSERT_EQ(orders.size(), 4u);
  for (auto& o : orders) EXPECT_EQ(o->rebuild_reason(), "fehlt") << o->path();
  ExpectConsistent(orders, "built");

  std::mt19937 rng(2);
  std::string before(table_->record_length(), ' ');
  for (int i = 0; i < 600; ++i) {
    if (rng() % 2 == 0) {
      const std::string rec = Encode(table_->fields(), RandomLine(rng));
      auto r = table_->Append(rec.data());
      ASSERT_TRUE(r.ok());
      for (auto& o : orders) ASSERT_TRUE(o->OnAppend(*r, rec).ok());
    } else {
      const uint32_t r = 1 + rng() % table_->record_count();
      ASSERT_TRUE(table_->Read(r, before.data()).ok());
      const std::string after = Encode(table_->fields(), RandomLine(rng));
      ASSERT_TRUE(table_->Write(r, after.data()).ok());
      for (auto& o : orders) ASSERT_TRUE(o->OnChange(r, before, after).ok());
    }
  }
  ExpectConsistent(orders, "changed");
  SyncAll(orders);
  orders.clear();
  Reopen();
  orders = OpenAll();
  for (auto& o : orders) EXPECT_EQ(o->rebuild_reason(), "") << o->path();
  ExpectConsistent(orders, "reopened");
}

TEST_F(OrderTest, SeekIsPrefixAndSoft) {
  const char* const accounts[] = {"4400", "1200", "1000", "1200", "8400", "1210"};
  for (const char* k : accounts) Append({k, Date::Ymd(1994, 3, 1), "x", 0, Money()});
  auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr");
  ASSERT_TRUE(o.ok());
  struct Case {
    std::string key;
    bool found;
    bool valid;
    uint32_t recno;
  };
  const Case cases[] = {
      {"12", true, true, 2},      {"1200  ", true, true, 2},  {"121", true, true, 6},
      {"13", false, true, 1},     {"0", false, true, 3},      {"9", false, false, 0},
      {"1200 X", false, true, 6}, {"1200  9", true, true, 2},
  };
  for (const Case& c : cases) {
    auto found = (*o)->Seek(c.key);
    ASSERT_TRUE(found.ok()) << c.key;
    EXPECT_EQ(*found, c.found) << c.key;
    ASSERT_EQ((*o)->valid(), c.valid) << c.key;
    if (c.valid) {
      EXPECT_EQ((*o)->recno(), c.recno) << c.key;
    }
  }
  ASSERT_TRUE(*(*o)->Seek("1200"));
  ASSERT_TRUE((*o)->Next().ok());
  EXPECT_EQ((*o)->recno(), 4u);  // equal keys in record order
  ASSERT_TRUE((*o)->Prev().ok());
  ASSERT_TRUE((*o)->Prev().ok());
  EXPECT_EQ((*o)->recno(), 3u);
  ASSERT_TRUE((*o)->Prev().ok());
  EXPECT_FALSE((*o)->valid());

  auto by_op = Order::Open(*table_, "BUCH_OP.NTX", "op");
  ASSERT_TRUE(by_op.ok());
  EXPECT_TRUE(*(*by_op)->SeekValue(expr::Value::Int(0)));
  EXPECT_FALSE(*(*by_op)->SeekValue(expr::Value::Int(-1)));
  EXPECT_EQ((*by_op)->recno(), 1u);
  EXPECT_EQ((*by_op)->SeekValue(expr::Value::Char("0")).status().code(), Code::invalid);
}

// Record numbers a block at a time give the walk of Next(), across leaf
// boundaries, from a seek in the middle, and after the index changed
// between two blocks.
TEST_F(OrderTest, RecnosInBlocksFollowTheWalkOfNext) {
  Fill(3000, 7);
  auto orders = OpenAll();
  for (auto& o : orders) {
    std::vector<uint32_t> want;
    for (const auto& [key, recno] : Scan(*o)) want.push_back(recno);
    for (size_t block : {size_t{1}, size_t{7}, size_t{333}, size_t{5000}}) {
      std::vector<uint32_t> got, buf(block);
      ASSERT_TRUE(o->First().ok());
      for (size_t n = 1; n > 0;) {
        ASSERT_TRUE(o->NextRecnos(buf.data(), block, &n).ok());
        got.insert(got.end(), buf.begin(), buf.begin() + static_cast<long>(n));
      }
      EXPECT_EQ(got, want) << o->path() << " block " << block;
      EXPECT_FALSE(o->valid());
    }
    // From the 1000th entry on, the cursor standing on the 1100th after.
    ASSERT_TRUE(o->First().ok());
    for (int i = 0; i < 999; ++i) ASSERT_TRUE(o->Next().ok());
    std::vector<uint32_t> buf(100);
    size_t n = 0;
    ASSERT_TRUE(o->NextRecnos(buf.data(), 100, &n).ok());
    ASSERT_EQ(n, 100u);
    EXPECT_EQ(buf, std::vector<uint32_t>(want.begin() + 999, want.begin() + 1099)) << o->path();
    ASSERT_TRUE(o->valid());
    EXPECT_EQ(o->recno(), want[1099]) << o->path();
  }
  // A record appended between two blocks is met where it sorts.
  Order& by_konto = *orders[0];
  ASSERT_TRUE(by_konto.First().ok());
  std::vector<uint32_t> first(10);
  size_t n = 0;
  ASSERT_TRUE(by_konto.NextRecnos(first.data(), 10, &n).ok());
  const std::string rec = Encode(table_->fields(), {"9999", Date::Ymd(1994, 1, 1), "x", 0, {}});
  auto r = table_->Append(rec.data());
  ASSERT_TRUE(r.ok());
  for (auto& o : orders) ASSERT_TRUE(o->OnAppend(*r, rec).ok());
  std::vector<uint32_t> rest(5000);
  ASSERT_TRUE(by_konto.NextRecnos(rest.data(), rest.size(), &n).ok());
  EXPECT_EQ(n, 3001u - 10u);
  EXPECT_EQ(rest[n - 1], *r);  // "9999" sorts last
}

// Another program changes an account number in place on the day of our
// last write: header date and record count stay, so the index looks
// current. A seek that lands on the changed record rebuilds the index.
TEST_F(OrderTest, SeekOnARecordChangedBehindTheIndexRebuildsIt) {
  for (const char* k : {"1000", "1200", "4400", "8400"}) {
    Append({k, Date::Ymd(1994, 3, 1), "x", 0, Money()});
  }
  {
    auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr");
    ASSERT_TRUE(o.ok());
    ASSERT_TRUE(table_->Flush().ok());
    ASSERT_TRUE((*o)->Sync().ok());
  }
  const uint64_t at = table_->header_length() + 2 * uint64_t{table_->record_length()} + 1;
  Reopen();
  {
    auto f = fs_.Open(kTable, OpenMode::read_write);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE((*f)->WriteAt(at, "9000  ", 6).ok());  // record 3: 4400 -> 9000
  }
  Reopen();
  auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr");
  ASSERT_TRUE(o.ok());
  EXPECT_EQ((*o)->rebuild_reason(), "");  // it looks current
  Result<bool> found = (*o)->Seek("4400");
  ASSERT_TRUE(found.ok()) << found.status().ToString();
  EXPECT_FALSE(*found);
  EXPECT_NE((*o)->rebuild_reason(), "");
  found = (*o)->Seek("9000");
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(*found);
  EXPECT_EQ((*o)->recno(), 3u);
  EXPECT_EQ(Scan(**o), Expected(**o));
}

TEST_F(OrderTest, EmptyTableGivesAnEmptyOrder) {
  auto o = Order::Open(*table_, "BUCHEN.NTX", "dat_index(datum)");
  ASSERT_TRUE(o.ok()) << o.status().ToString();
  ASSERT_TRUE((*o)->First().ok());
  EXPECT_FALSE((*o)->valid());
  ASSERT_TRUE((*o)->Last().ok());
  EXPECT_FALSE((*o)->valid());
  EXPECT_FALSE(*(*o)->Seek("94"));
  EXPECT_FALSE((*o)->valid());
  const std::string rec =
      Encode(table_->fields(), Line{"1000", Date::Ymd(1994, 5, 1), "", 0, Money()});
  auto r = table_->Append(rec.data());
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE((*o)->OnAppend(*r, rec).ok());
  EXPECT_TRUE(*(*o)->Seek("9405"));
  EXPECT_EQ((*o)->recno(), 1u);
}

// Whatever happened to the file between two runs, the next open rebuilds
// it and says why.
TEST_F(OrderTest, StaleOrForeignIndexIsRebuiltOnOpen) {
  struct Case {
    const char* name;
    void (*damage)(MemFileSystem& fs, Table& table);
    std::string reason;
  };
  const Case cases[] = {
      {"deleted", [](MemFileSystem& fs, Table&) { ASSERT_TRUE(fs.Remove("BUCHEN.NTX").ok()); },
       "fehlt"},
      {"appended by another program",
       [](MemFileSystem&, Table& t) {
         const std::string rec = Encode(t.fields(), Line{"9999", Date(), "", 0, Money()});
         ASSERT_TRUE(t.Append(rec.data()).ok());
         ASSERT_TRUE(t.Flush().ok());
       },
       "andere Satzzahl"},
      {"built for another key",
       [](MemFileSystem& fs, Table& t) {
         auto o = Order::Create(t, "BUCHEN.NTX", "upper(kontonr)");
         ASSERT_TRUE(o.ok());
       },
       Dos("für den Schlüssel \"upper(kontonr)\" aufgebaut")},
      {"half-written",
       [](MemFileSystem& fs, Table&) {
         std::string b = fs.Contents("BUCHEN.NTX");
         b[14] = 1;
         const uint32_t sum = PageChecksum(reinterpret_cast<const uint8_t*>(b.data()), 4096, 0);
         for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(sum >> (8 * i));
         fs.SetContents("BUCHEN.NTX", b);
       },
       "halb geschrieben"},
      {"foreign",
       [](MemFileSystem& fs, Table&) { fs.SetContents("BUCHEN.NTX", std::string(1024, '\x06')); },
       Dos("Datei BUCHEN.NTX ist beschädigt (keine Indexdatei dieses Programms)")},
      {"empty", [](MemFileSystem& fs, Table&) { fs.SetContents("BUCHEN.NTX", ""); },
       Dos("Datei BUCHEN.NTX ist beschädigt (zu kurz für einen Index)")},
  };
  Fill(300, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr");
      ASSERT_TRUE(o.ok());
      ASSERT_TRUE((*o)->Sync().ok());
    }
    c.damage(fs_, *table_);
    auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr");
    ASSERT_TRUE(o.ok()) << o.status().ToString();
    EXPECT_NE((*o)->rebuild_reason().find(c.reason), std::string::npos) << (*o)->rebuild_reason();
    EXPECT_EQ(Scan(**o), Expected(**o));
  }
}

// Bytes flipped at chosen places: the damage is found by the header checks
// or the page checksums (on open, or later when a page is first read) and
// the index is rebuilt, the caller sees the right order.
TEST_F(OrderTest, FlippedBytesAreFoundAndMended) {
  IndexOptions small;
  small.page_size = 256;
  small.cache_pages = 8;
  Fill(500, 4);
  {
    auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr", small);
    ASSERT_TRUE(o.ok());
  }
  const std::string good = fs_.Contents("BUCHEN.NTX");
  const size_t pages = good.size() / 256;
  ASSERT_GT(pages, 20u);
  const size_t offsets[] = {0,
                            3,
                            5,
                            12,
                            17,
                            21,
                            25,
                            33,
                            37,
                            64,
                            70,
                            256 + 6,
                            300,
                            256 * 5 + 9,
                            256 * 17,
                            good.size() - 256 + 8,
                            good.size() - 1};
  for (size_t off : offsets) {
    SCOPED_TRACE("offset " + std::to_string(off));
    std::string bad = good;
    bad[off] = static_cast<char>(bad[off] ^ 0x41);
    fs_.SetContents("BUCHEN.NTX", bad);
    auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr", small);
    ASSERT_TRUE(o.ok()) << o.status().ToString();
    EXPECT_EQ(Scan(**o), Expected(**o));
    EXPECT_TRUE((*o)->file().Check().ok());
  }
}

// A crash at any write of an append (table and indexes) leaves files that
// open: the table keeps what reached the disk, the indexes are rebuilt to
// match it.
TEST_F(OrderTest, CrashDuringAnAppendLeavesIndexesThatMatchTheTable) {
  Fill(200, 5);
  {
    auto orders = OpenAll();
    SyncAll(orders);
  }
  ASSERT_TRUE(table_->Close().ok());
  table_.reset();
  const std::string table_bytes = fs_.Contents(kTable);
  std::vector<std::string> index_bytes;
  for (const IndexRef& r : IndexesOf(TableId::buchen)) index_bytes.push_back(fs_.Contents(r.file));

  for (uint64_t n = 1; n <= 40; ++n) {
    SCOPED_TRACE("failing write " + std::to_string(n));
    table_.reset();  // closed before its files are put back
    fs_.SetContents(kTable, table_bytes);
    for (size_t i = 0; i < index_bytes.size(); ++i) {
      fs_.SetContents(IndexesOf(TableId::buchen)[i].file, index_bytes[i]);
    }
    Reopen();
    {
      auto orders = OpenAll();
      for (auto& o : orders) ASSERT_EQ(o->rebuild_reason(), "");
      fs_.FailWriteAt(n);
      std::mt19937 rng(static_cast<uint32_t>(n));
      for (int line = 0; line < 2; ++line) {
        const std::string rec = Encode(table_->fields(), RandomLine(rng));
        auto r = table_->Append(rec.data());
        if (!r.ok()) break;
        for (auto& o : orders) (void)o->OnAppend(*r, rec);
      }
      (void)table_->Flush();
      for (auto& o : orders) (void)o->Sync();
    }
    table_.reset();
    fs_.Crash();
    fs_.FailWriteAt(0);
    Reopen();
    auto orders = OpenAll();
    ExpectConsistent(orders, "after the crash");
  }
}

// An index that has lost an entry (or holds one too many) is mended on the
// next change that runs into it, whether the work area writes the table
// before or after telling the order.
TEST_F(OrderTest, InconsistentIndexIsMendedOnTheNextChange) {
  struct Case {
    const char* name;
    bool table_first;
    bool append;
  };
  const Case cases[] = {{"change, index first", false, false},
                        {"change, table first", true, false},
                        {"append, table first", true, true}};
  Fill(100, 8);
  std::mt19937 rng(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr");
    ASSERT_TRUE(o.ok());
    const std::string after = Encode(table_->fields(), Line{"0042", Date(), "", 0, Money()});
    if (c.append) {
      const uint32_t r = table_->record_count() + 1;
      ASSERT_TRUE((*o)->file().Insert((*o)->KeyOf(after, r), r).ok());  // a stray entry
      ASSERT_TRUE(table_->Append(after.data()).ok());
      ASSERT_TRUE((*o)->OnAppend(r, after).ok());
    } else {
      const uint32_t r = 1 + rng() % table_->record_count();
      std::string before(table_->record_length(), ' ');
      ASSERT_TRUE(table_->Read(r, before.data()).ok());
      ASSERT_TRUE((*o)->file().Erase((*o)->KeyOf(before, r), r).ok());  // a lost entry
      if (c.table_first) {
        ASSERT_TRUE(table_->Write(r, after.data()).ok());
      }
      ASSERT_TRUE((*o)->OnChange(r, before, after).ok());
      if (!c.table_first) {
        ASSERT_TRUE(table_->Write(r, after.data()).ok());
      }
    }
    EXPECT_EQ(Scan(**o), Expected(**o));
  }
}

// While one workstation is writing an index, another that opens it finds
// it half-written, but must not rebuild it under the writer: it is told to
// try again, and after the writer's Sync it opens the index as it is.
TEST_F(OrderTest, IndexBeingWrittenElsewhereIsNotRebuilt) {
  Fill(50, 10);
  {
    auto o = Order::Open(*table_, "BUCHEN.NTX", "kontonr");
    ASSERT_TRUE(o.ok());
  }
  ASSERT_TRUE(table_->Close().ok());
  table_.reset();
  TableOptions shared;
  shared.shared = true;
  auto a = Table::Open(fs_, kTable, shared);
  auto b = Table::Open(fs_, kTable, shared);
  ASSERT_TRUE(a.ok() && b.ok());
  auto oa = Order::Open(**a, "BUCHEN.NTX", "kontonr");
  ASSERT_TRUE(oa.ok());
  ASSERT_EQ((*oa)->rebuild_reason(), "");
  const std::string rec = Encode((*a)->fields(), Line{"0001", Date(), "neu", 0, Money()});
  auto r = (*a)->Append(rec.data());
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE((*oa)->OnAppend(*r, rec).ok());
  ASSERT_TRUE((*a)->Flush().ok());

  ASSERT_TRUE((*b)->Refresh().ok());
  auto early = Order::Open(**b, "BUCHEN.NTX", "kontonr");
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.status().code(), Code::locked) << early.status().ToString();

  ASSERT_TRUE((*oa)->Sync().ok());
  auto later = Order::Open(**b, "BUCHEN.NTX", "kontonr");
  ASSERT_TRUE(later.ok()) << later.status().ToString();
  EXPECT_EQ((*later)->rebuild_reason(), "");
  ASSERT_TRUE((*later)->First().ok());
  EXPECT_EQ((*later)->recno(), *r);
}

// Another program's index file (VX-Auftrag's) is left byte for byte as it
// is when asked; the order then works on an index of its own in memory.
TEST_F(OrderTest, ForeignIndexFileIsKeptWhenAsked) {
  Fill(120, 11);
  std::string foreign(2048, '\0');
  foreign[0] = 6;
  foreign.replace(22, 6, "AUFNR");
  struct Case {
    bool keep;
    bool replaced;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.keep ? "kept" : "replaced");
    fs_.SetContents("SCHAUNR.NTX", foreign);
    IndexOptions o;
    o.keep_foreign = c.keep;
    auto order = Order::Open(*table_, "SCHAUNR.NTX", "kontonr", o);
    ASSERT_TRUE(order.ok()) << order.status().ToString();
    const std::string rec = Encode(table_->fields(), Line{"0815", Date(), "", 0, Money()});
    auto r = table_->Append(rec.data());
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE((*order)->OnAppend(*r, rec).ok());
    ASSERT_TRUE(table_->Flush().ok());
    ASSERT_TRUE((*order)->Sync().ok());
    EXPECT_EQ(Scan(**order), Expected(**order));
    EXPECT_EQ(fs_.Contents("SCHAUNR.NTX") != foreign, c.replaced);
  }
}

// Two programs on one table: the second sees the first's changes to the
// index once they are synced.
TEST_F(OrderTest, SharedIndexFollowsAnotherWriter) {
  Fill(50, 6);
  Workstations w = OpenTwiceShared();
  ASSERT_TRUE(w.oa && w.ob);
  Table* a = w.a.get();
  Table* b = w.b.get();
  Order* oa = w.oa.get();
  Order* ob = w.ob.get();
  ASSERT_TRUE(*ob->Seek("1000") || ob->valid());

  const std::string rec = Encode(a->fields(), Line{"0001", Date(), "neu", 0, Money()});
  auto r = a->Append(rec.data());
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(oa->OnAppend(*r, rec).ok());
  ASSERT_TRUE(a->Flush().ok());
  ASSERT_TRUE(oa->Sync().ok());

  ASSERT_TRUE(b->Refresh().ok());
  ASSERT_TRUE(ob->First().ok());
  EXPECT_EQ(ob->recno(), *r);
  EXPECT_EQ(std::string(ob->key()), "0001  ");
}

// ---------------------------------------------------------------------------
// Rebuilds beyond the memory budget: slices sorted into runs of a work file.

// The rebuild budget for one test, the default again afterwards.
class BudgetScope {
 public:
  explicit BudgetScope(size_t bytes) : old_(RebuildBudget()) { SetRebuildBudget(bytes); }
  ~BudgetScope() { SetRebuildBudget(old_); }

 private:
  size_t old_;
};

// A file system that notes which files were created through it.
class NotingFileSystem : public FileSystem {
 public:
  explicit NotingFileSystem(FileSystem& inner) : inner_(inner) {}
  Result<std::unique_ptr<File>> Open(const std::string& path, OpenMode mode) override {
    return inner_.Open(path, mode);
  }
  Result<std::unique_ptr<File>> Create(const std::string& path) override {
    created.push_back(path);
    return inner_.Create(path);
  }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  bool IsDirectory(const std::string& path) override { return inner_.IsDirectory(path); }
  Status Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  Status Remove(const std::string& path) override { return inner_.Remove(path); }
  Result<std::vector<std::string>> List(const std::string& dir) override {
    return inner_.List(dir);
  }
  Status MakeDir(const std::string& path) override { return inner_.MakeDir(path); }
  Status RemoveDir(const std::string& path) override { return inner_.RemoveDir(path); }

  std::vector<std::string> created;

 private:
  FileSystem& inner_;
};

class SliceTest : public OrderTest {
 protected:
  // The table opened again through noting_.
  void OpenNoting() {
    ASSERT_TRUE(table_->Close().ok());
    auto t = Table::Open(noting_, kTable);
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    table_ = std::move(*t);
  }

  // The index file `path` built for `expression` with the whole table in
  // memory and with the budget `budget`: both bytes, and whether the
  // second build went through its work file.
  struct Built {
    std::string in_memory, in_slices;
    bool used_work_file = false;
  };
  Built BuildBoth(const char* path, const char* expression, size_t budget) {
    Built b;
    for (int pass = 0; pass < 2; ++pass) {
      BudgetScope scope(pass == 0 ? kDefaultRebuildBudget : budget);
      (void)fs_.Remove(path);
      noting_.created.clear();
      auto o = Order::Create(*table_, path, expression);
      EXPECT_TRUE(o.ok()) << o.status().ToString();
      if (!o.ok()) return b;
      EXPECT_EQ(Scan(**o), Expected(**o)) << (pass == 0 ? "in memory" : "in slices");
      EXPECT_TRUE((*o)->file().Check().ok());
      o->reset();
      (pass == 0 ? b.in_memory : b.in_slices) = fs_.Contents(path);
      if (pass == 1) {
        const std::string work = RebuildWorkFile(path);
        b.used_work_file = std::count(noting_.created.begin(), noting_.created.end(), work) == 1;
        EXPECT_FALSE(fs_.Exists(work));
      }
    }
    return b;
  }

  NotingFileSystem noting_{fs_};
};

// Keys that take every way of the sort, in tables of several sizes, built
// in slices of one record, of four and of many (merged two runs at a time
// or all at once): the file is byte for byte the one built in memory.
TEST_F(SliceTest, RebuildInSlicesWritesTheFileBuiltInMemory) {
  using Make = Line (*)(std::mt19937 & rng, uint32_t i, uint32_t n);
  struct Case {
    const char* name;
    const char* expression;
    Make line;
  };
  const Case cases[] = {
      {"long keys with a long common start", "upper(text)+kontonr",
       [](std::mt19937& r, uint32_t, uint32_t) {
         return Line{std::to_string(r() % 9), Date(),
                     "Mueller und Soehne " + std::to_string(r() % 40), 0, Money()};
       }},
      {"account numbers", "kontonr",
       [](std::mt19937& r, uint32_t, uint32_t) {
         return Line{std::to_string(1000 + r() % 300 * 10), Date(), "", 0, Money()};
       }},
      {"amounts, negative and with cents", "betrag",
       [](std::mt19937& r, uint32_t, uint32_t) {
         return Line{"1000", Date(), "", 0,
                     Money::FromCents(static_cast<int64_t>(r() % 200000) - 100000)};
       }},
      {"dates, some empty", "datum",
       [](std::mt19937& r, uint32_t, uint32_t) {
         return Line{"1000",
                     r() % 6 == 0 ? Date() : Date::Ymd(1990 + r() % 10, 1 + r() % 12, 1 + r() % 28),
                     "", 0, Money()};
       }},
      {"dates ascending through the table", "dat_index(datum)",
       [](std::mt19937&, uint32_t i, uint32_t) {
         return Line{"1000", Date::Ymd(1994, 1, 1).AddDays(static_cast<int>(i / 3)), "", 0,
                     Money()};
       }},
      {"every key the same", "text",
       [](std::mt19937&, uint32_t, uint32_t) {
         return Line{"1000", Date(), "Miete", 0, Money()};
       }},
      {"keys descending", "kontonr",
       [](std::mt19937&, uint32_t i, uint32_t n) {
         return Line{std::to_string(100000 + n - i), Date(), "", 0, Money()};
       }},
  };
  struct Size {
    uint32_t n;
    size_t budget;
  };
  // Budgets in bytes: 1 gives slices of one record; 4 * 54 slices of four
  // records of a six-byte key (two slices of keys, entry and sort arrays: 54 bytes); 8
  // KiB slices of over a hundred records, whose runs are merged at once.
  const Size sizes[] = {{1, 1},       {12, 1},       {12, 4 * 54},
                        {13, 4 * 54}, {500, 4 * 54}, {1000, 8 << 10}};
  OpenNoting();
  for (const Case& c : cases) {
    for (const Size& z : sizes) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(z.n) + " records, budget " +
                   std::to_string(z.budget));
      ASSERT_TRUE(table_->Zap().ok());
      std::mt19937 rng(z.n);
      for (uint32_t i = 0; i < z.n; ++i) Append(c.line(rng, i, z.n));
      ASSERT_TRUE(table_->Flush().ok());
      const Built b = BuildBoth("X.NTX", c.expression, z.budget);
      EXPECT_TRUE(b.used_work_file);
      EXPECT_EQ(b.in_slices, b.in_memory);
    }
  }
}

// An empty table is built without a work file under any budget, and the
// four journal indexes together are built in slices as each alone is.
TEST_F(SliceTest, EmptyTableAndSeveralIndexesTogether) {
  OpenNoting();
  {
    BudgetScope tiny(1);
    const Built b = BuildBoth("X.NTX", "kontonr", 1);
    EXPECT_FALSE(b.used_work_file);
    EXPECT_EQ(b.in_slices, b.in_memory);
  }
  Fill(700, 21);
  const std::vector<IndexRef> indexes = IndexesOf(TableId::buchen);
  std::vector<std::string> in_memory;
  for (int pass = 0; pass < 2; ++pass) {
    BudgetScope scope(pass == 0 ? kDefaultRebuildBudget : 2000);
    for (const IndexRef& r : indexes) (void)fs_.Remove(r.file);
    noting_.created.clear();
    {
      auto orders = OpenAll();
      ASSERT_EQ(orders.size(), 4u);
      ExpectConsistent(orders, pass == 0 ? "in memory" : "in slices");
    }
    for (size_t i = 0; i < 4; ++i) {
      const std::string& file = indexes[i].file;
      if (pass == 0) {
        in_memory.push_back(fs_.Contents(file));
        continue;
      }
      EXPECT_EQ(fs_.Contents(file), in_memory[i]) << file;
      const std::string work = RebuildWorkFile(file);
      EXPECT_EQ(std::count(noting_.created.begin(), noting_.created.end(), work), 1) << work;
      EXPECT_FALSE(fs_.Exists(work)) << work;
    }
  }
}

// A change whose index update runs into an inconsistent index mends it
// from the table with the record as the change gives it, also when that
// record comes after the last one stored (the index told first) and the
// rebuild goes in slices.
TEST_F(SliceTest, MendingInSlicesTakesTheRecordOfTheChange) {
  struct Case {
    const char* name;
    uint32_t records;
    size_t budget;
  };
  const Case cases[] = {{"new record alone in the last slice", 12, 4 * 54},
                        {"new record in a slice with others", 13, 4 * 54},
                        {"slices of one record", 30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(table_->Zap().ok());
    std::mt19937 rng(c.records);
    for (uint32_t i = 0; i < c.records; ++i) Append(RandomLine(rng));
    ASSERT_TRUE(table_->Flush().ok());
    auto o = Order::Create(*table_, "BUCHEN.NTX", "kontonr");
    ASSERT_TRUE(o.ok());
    BudgetScope scope(c.budget);
    const uint32_t r = table_->record_count() + 1;
    const std::string rec = Encode(table_->fields(), Line{"0042", Date(), "", 0, Money()});
    ASSERT_TRUE((*o)->file().Insert((*o)->KeyOf(rec, r), r).ok());  // a stray entry
    ASSERT_TRUE((*o)->OnAppend(r, rec).ok());
    EXPECT_EQ((*o)->file().entries(), r);
    ASSERT_TRUE(*(*o)->Seek("0042"));
    EXPECT_EQ((*o)->recno(), r);
    ASSERT_TRUE(table_->Append(rec.data()).ok());
    EXPECT_EQ(Scan(**o), Expected(**o));
    EXPECT_TRUE((*o)->file().Check().ok());
    EXPECT_FALSE(fs_.Exists(RebuildWorkFile("BUCHEN.NTX")));
  }
}

// A rebuild in slices whose N-th write fails, for every N, reports the
// failure and leaves no work file; with or without a crash after it the
// next open rebuilds indexes that match the table, overwriting and
// removing work files a crash might have left.
TEST_F(SliceTest, EveryFailingWriteOfARebuildInSlicesIsReportedAndMended) {
  Fill(300, 31);
  ASSERT_TRUE(table_->Close().ok());
  table_.reset();
  const std::vector<IndexRef> indexes = IndexesOf(TableId::buchen);
  BudgetScope scope(3000);
  int failed = 0;
  for (int crash = 0; crash < 2; ++crash) {
    for (uint64_t n = 1;; ++n) {
      SCOPED_TRACE((crash ? "crash after write " : "failing write ") + std::to_string(n));
      for (const IndexRef& r : indexes) (void)fs_.Remove(r.file);
      Reopen();
      fs_.FailWriteAt(n);
      auto orders = Order::OpenAll(*table_, indexes);
      fs_.FailWriteAt(0);
      const bool done = orders.ok();
      if (!done) {
        ++failed;
        EXPECT_EQ(orders.status().code(), Code::io) << orders.status().ToString();
      }
      for (const IndexRef& r : indexes) EXPECT_FALSE(fs_.Exists(RebuildWorkFile(r.file)));
      if (orders.ok()) orders->clear();
      table_.reset();
      if (done) break;
      if (crash) fs_.Crash();
      for (const IndexRef& r : indexes) {
        fs_.SetContents(RebuildWorkFile(r.file), "left over from a crash");
      }
      Reopen();
      {
        auto again = OpenAll();
        ASSERT_EQ(again.size(), 4u);
        ExpectConsistent(again, "opened again");
        for (auto& o : again) {  // a leftover goes with the rebuild of its index
          if (!o->rebuild_reason().empty()) {
            EXPECT_FALSE(fs_.Exists(RebuildWorkFile(o->path()))) << o->path();
          }
        }
      }
      table_.reset();
      ASSERT_LT(n, 3000u) << "the rebuild never succeeds";
    }
  }
  EXPECT_GT(failed, 20);
}

// On a network installation a rebuild in slices that finds another
// workstation writing the index is told to try again and leaves that
// writer's work file alone.
TEST_F(SliceTest, RebuildLeavesTheWorkFileOfAnotherWriterAlone) {
  Fill(60, 41);
  Workstations w = OpenTwiceShared();
  ASSERT_TRUE(w.oa && w.ob);
  Order* oa = w.oa.get();
  Order* ob = w.ob.get();
  BudgetScope tiny(1);
  const std::string work = RebuildWorkFile("BUCHEN.NTX");
  ASSERT_TRUE(oa->file().Insert("0000  ", 61).ok());  // a holds the writer's lock now
  fs_.SetContents(work, "the runs of workstation a");
  EXPECT_EQ(ob->Rebuild().code(), Code::locked);
  EXPECT_EQ(fs_.Contents(work), "the runs of workstation a");
  ASSERT_TRUE(oa->file().Erase("0000  ", 61).ok());
  ASSERT_TRUE(oa->Sync().ok());
  (void)fs_.Remove(work);
  ASSERT_TRUE(ob->Rebuild().ok());
  EXPECT_FALSE(fs_.Exists(work));
  ASSERT_TRUE(ob->First().ok());
  EXPECT_TRUE(ob->valid());
}

}  // namespace
}  // namespace vx::data
