/*
 * Checks the reading of journal lines and the rebuild on a BUCHEN.DBF kept in memory. The
 * fixture's Write builds the file from literal bytes, so blanks, short numbers and broken dates
 * reach the reader just as given. The first test opens that file itself and compares both ReadLine
 * forms with a table of expected values; the second goes through RebuildFromJournal and checks the
 * error it returns.
 */
#include "booking/journal_scan.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/mem_fs.h"

namespace vx::booking {
namespace {

using rules::AccountKind;

// Journal records written byte by byte, as the program and other tools may
// have stored them.
class JournalScanTest : public testing::Test {
 protected:
  struct Record {
    const char* kontonr;
    const char* datum;  // the eight stored bytes
    const char* beleg;
    const char* text;
    const char* betrag;  // the stored bytes, right-aligned in the field
    const char* betrag_n;
    const char* betrag_s;
    const char* steuersatz;
    const char* gegen;
  };

  // Creates the journal at kPath and closes it again, so that the tests read it back through a
  // table opened afresh. The second test calls this once per case with the same path.
  void Write(const std::vector<Record>& records) {
    auto t = data::Table::Create(fs_, kPath, data::FieldDefsOf(data::Spec(data::TableId::buchen)));
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    data::Table& table = **t;
    std::string rec(table.record_length(), ' ');
    for (const Record& r : records) {
      // One buffer serves all records; blanking it keeps bytes of the record before out of fields
      // that no Put below sets.
      table.Blank(rec.data());
      Put(table, "KONTONR", r.kontonr, false, rec);
      Put(table, "DATUM", r.datum, false, rec);
      Put(table, "BELEG", r.beleg, false, rec);
      Put(table, "TEXT", r.text, false, rec);
      Put(table, "BETRAG", r.betrag, true, rec);
      Put(table, "BETRAG_N", r.betrag_n, true, rec);
      Put(table, "BETRAG_S", r.betrag_s, true, rec);
      Put(table, "STEUERSATZ", r.steuersatz, false, rec);
      Put(table, "GEGEN", r.gegen, false, rec);
      ASSERT_TRUE(table.Append(rec.data()).ok());
    }
    ASSERT_TRUE(table.Close().ok());
  }

  // Places `bytes` in the field `name` of `rec` and fills the rest of the field with blanks. With
  // `right` set, "119.00" in a field of 10 starts at offset 4; without it, the bytes start at 0,
  // so a tax code "2" is stored as "2 ".
  static void Put(const data::Table& t, const char* name, std::string_view bytes, bool right,
                  std::string& rec) {
    const data::Field& f = t.fields()[static_cast<size_t>(t.FieldIndex(name))];
    // Longer bytes would make the subtraction below wrap round.
    ASSERT_LE(bytes.size(), static_cast<size_t>(f.length)) << name << " \"" << bytes << '"';
    std::string field(static_cast<size_t>(f.length), ' ');
    field.replace(right ? field.size() - bytes.size() : 0, bytes.size(), bytes);
    rec.replace(static_cast<size_t>(f.offset), field.size(), field);
  }

  const std::string kPath = "BUCHEN.DBF";
  data::MemFileSystem fs_;
};

// Every line read with its accounts looked up equals the line read alone
// with the accounts found by their trimmed numbers; the fields as stored
// give the line's month, kind, tax code and amounts.
TEST_F(JournalScanTest, LinesReadWithTheirAccounts) {
  // Record keeps bare pointers, so this string has to outlive `cases`.
  const std::string box = Dos("── AB ──");
  struct Case {
    Record record;
    int month;
    bool main_line, opening_balance, opening_text;
    int tax_code;
    int64_t gross, net, tax;  // cents
    int own, money;           // chart numbers, -1 for none
  };
  // What the records are for, in order: a plain expense; a tax line, known by its blank BELEG; an
  // income with negative amounts and a blank-padded counter account; an opening balance with a
  // dashed document number; one with box-drawing characters and amounts of -0.00; a blank date,
  // which gives month 0, with tax code "7 "; a date of zeros and an amount of 9999999999999 cents,
  // too large for 32 bits; and a text one word ending longer than the opening text, which must not
  // count as it.
  const std::vector<Case> cases = {
      {{"4210", "20260131", "17", "Miete", "119.00", "100.00", "19.00", " 1", "1200"},
       1,
       true,
       false,
       false,
       1,
       11900,
       10000,
       1900,
       2,
       1},
      {{"161", "20260228", "", "+ 19.00 % VSt", "0.00", "19.00", "0.00", "", "1200"},
       2,
       false,
       false,
       false,
       0,
       0,
       1900,
       0,
       0,
       1},
      {{"8400", "20241231", "R-1", "Erl\x94s", "-50.00", "-42.02", "-7.98", "12", "1000  "},
       12,
       true,
       false,
       false,
       12,
       -5000,
       -4202,
       -798,
       3,
       4},
      {{"1200", "20260101", "-- AB --", "Anfangsbestands-Buchung", "48000.00", "48000.00", "0.00",
        "", "------"},
       1,
       true,
       true,
       true,
       0,
       4800000,
       4800000,
       0,
       1,
       -1},
      {{"1000", "20260101", box.c_str(), "Anfangsbestands-Buchung ", "-0.00", "-0.00", "-0.00",
        "  ", ""},
       1,
       true,
       true,
       true,
       0,
       0,
       0,
       0,
       4,
       -1},
      {{"9999", "        ", "5", "ohne Datum", "1.5", "  1.50", "0", "7 ", "123456"},
       0,
       true,
       false,
       false,
       7,
       150,
       150,
       0,
       -1,
       -1},
      {{"161", "00000000", "6", "", "1234567.89", "12345678.90", "99999999999.99", "2", "161"},
       0,
       true,
       false,
       false,
       2,
       123456789,
       1234567890,
       9999999999999,
       0,
       0},
      {{"", "20260615", "7", "Anfangsbestands-Buchungen", "0.01", "0.01", "0.00", "01", "4210"},
       6,
       true,
       false,
       false,
       1,
       1,
       1,
       0,
       -1,
       2},
  };
  std::vector<Record> records;
  for (const Case& c : cases) records.push_back(c.record);
  Write(records);
  // The expected `own` and `money` are positions in this list: "4210" is 2, "1000" is 4. It is
  // deliberately not sorted by number, so a result that followed sorted order would show up.
  const std::vector<rules::RebuildAccount> chart = {{"161", AccountKind::expense},
                                                    {"1200", AccountKind::money},
                                                    {"4210", AccountKind::expense},
                                                    {"8400", AccountKind::income},
                                                    {"1000", AccountKind::money}};
  const rules::RebuildAccumulator acc(chart, "161");
  data::TableOptions options;
  options.read_only = true;
  auto t = data::Table::Open(fs_, kPath, options);
  ASSERT_TRUE(t.ok()) << t.status().ToString();
  Result<JournalFields> f = JournalFieldsOf(**t);
  ASSERT_TRUE(f.ok()) << f.status().ToString();
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    // Records count from 1, the cases from 0.
    const Case& c = cases[n - 1];
    SCOPED_TRACE("record " + std::to_string(n));
    const char* rec = *(*t)->Peek(n);
    rules::LineView line, alone;
    // -2 is neither a position nor the -1 for "not found", so a value that ReadLine failed to set
    // cannot pass.
    int own = -2, money = -2;
    ASSERT_TRUE(ReadLine(*f, rec, acc, &line, &own, &money));
    ASSERT_TRUE(ReadLine(*f, rec, &alone));
    EXPECT_EQ(own, c.own);
    EXPECT_EQ(money, c.money);
    // Looking up the trimmed texts must lead to the same accounts as the word lookup that the
    // longer ReadLine may take.
    EXPECT_EQ(acc.Find(alone.account), c.own);
    EXPECT_EQ(acc.Find(alone.money_account), c.money);
    // Trailing blanks of the literal, as in "1000  ", cannot be told from the field's padding once
    // stored, so the expectation is trimmed too.
    EXPECT_EQ(line.account, TrimRight(c.record.kontonr));
    EXPECT_EQ(line.money_account, TrimRight(c.record.gegen));
    EXPECT_EQ(line.month, c.month);
    EXPECT_EQ(line.main_line, c.main_line);
    EXPECT_EQ(line.opening_balance, c.opening_balance);
    EXPECT_EQ(line.opening_text, c.opening_text);
    EXPECT_EQ(line.tax_code, c.tax_code);
    EXPECT_EQ(line.gross, Money::FromCents(c.gross));
    EXPECT_EQ(line.net, Money::FromCents(c.net));
    EXPECT_EQ(line.tax, Money::FromCents(c.tax));
  }
}

// A record whose date or amount cannot be read stops the rebuild with its
// record number; the records before it were fine.
TEST_F(JournalScanTest, UnreadableRecordsAreNamed) {
  struct Case {
    const char* datum;
    const char* betrag_n;
  };
  // Each case breaks one field: 30 February, month 13, a blank inside the date, a letter in the
  // number, the asterisks dBASE stores for a number too wide for its field, and a blank between
  // digits.
  const Case cases[] = {{"20260230", "1.00"}, {"20261301", "1.00"},       {"2026 101", "1.00"},
                        {"20260131", "1.0x"}, {"20260131", "**********"}, {"20260131", "1 000.00"}};
  ChartKinds chart;
  chart.accounts = {{"161", AccountKind::expense}, {"1200", AccountKind::money}};
  chart.input_tax_account = "161";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.datum) + " " + c.betrag_n);
    // The good first record shows that the number in the message is that of the bad record and not
    // just the first.
    Write({{"161", "20260115", "1", "gut", "1.00", "1.00", "0.00", " 1", "1200"},
           {"161", c.datum, "2", "schlecht", "1.00", c.betrag_n, "0.00", " 1", "1200"}});
    Result<rules::Ledger> l = RebuildFromJournal(fs_, kPath, chart);
    ASSERT_FALSE(l.ok());
    EXPECT_EQ(l.status().code(), Code::corrupt);
    EXPECT_EQ(l.status().message(), "BUCHEN.DBF: Satz 2 nicht lesbar");
  }
}

}  // namespace
}  // namespace vx::booking
