/*
 * Holds the table catalogue to the limits of the dBASE format and to the names, widths and index
 * keys that stored data depends on. Nothing is opened or written: the tests walk AllTables() or
 * ask Spec(), IndexesOf(), IndexFilesOf() and FindSpec() and compare the answers with literals.
 * The first test checks general rules on every table, the others pin chosen values. A deliberate
 * change to a pinned field or index therefore has to be made here as well. The tests share no
 * state and can run in any order.
 */
#include "data/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "data/paths.h"

namespace vx::data {
namespace {

// Every table must be writable as a dBASE III file: names of at most 10
// characters, unique within the table, widths that fit the type, at most
// 128 fields and a record of at most 4000 bytes.
TEST(Files, EveryTableIsAValidDbaseStructure) {
  for (const TableSpec& t : AllTables()) {
    SCOPED_TRACE(std::string(t.file));
    // Compares addresses, not contents: Spec() must hand out the very element AllTables() lists. A
    // table filed under the wrong id fails here, and so does the second of two tables with the
    // same id.
    EXPECT_EQ(&Spec(t.id), &t);
    EXPECT_LE(t.fields.size(), 128u);
    EXPECT_LE(t.RecordLength(), 4000);
    // The set starts empty for each table, so two tables may use the same field name.
    std::set<std::string_view> names;
    for (const FieldSpec& f : t.fields) {
      SCOPED_TRACE(std::string(f.name));
      // insert() reports false in `second` when the name is already in the set.
      EXPECT_TRUE(names.insert(f.name).second) << "duplicate field";
      EXPECT_LE(f.name.size(), 10u);
      switch (f.type) {
        case FieldType::character:
          EXPECT_TRUE(f.length >= 1 && f.length <= 254);
          break;
        case FieldType::numeric:
          EXPECT_TRUE(f.length >= 1 && f.length <= 19);
          // A fraction needs room for the point and at least one digit before it. Length 5 with 2
          // decimals passes (2 < 4, as in 99.99); length 3 with 2 decimals fails (2 < 2). Whole
          // numbers are left out because a field of length 1 would fail the same comparison (0 <
          // 0).
          if (f.decimals > 0) {
            EXPECT_LT(f.decimals, f.length - 1);
          }
          break;
        case FieldType::date:
          // Dates are stored as eight digits, year, month and day.
          EXPECT_EQ(f.length, 8);
          break;
        case FieldType::logical:
          EXPECT_EQ(f.length, 1);
          break;
        case FieldType::memo:
          EXPECT_EQ(f.length, 10);
          break;
      }
    }
  }
}

// The widths other code and stored files rely on.
TEST(Files, FixedWidths) {
  struct Row {
    TableId table;
    const char* field;
    FieldType type;
    int length;
    int decimals;
  } rows[] = {
      {TableId::mandant, "NUMMER", FieldType::character, 2, 0},
      {TableId::jahrgang, "JAHR", FieldType::character, 4, 0},
      {TableId::jahrgang, "RAHMEN", FieldType::character, 8, 0},
      {TableId::kr, "RAHMNAME", FieldType::character, 8, 0},
      {TableId::konten, "KONTONR", FieldType::character, 6, 0},
      {TableId::konten, "SALDO12", FieldType::numeric, 14, 2},
      {TableId::konten, "AB13", FieldType::numeric, 14, 2},
      {TableId::steuer, "A_SATZ", FieldType::numeric, 5, 2},
      {TableId::param01, "LAENGE", FieldType::numeric, 2, 0},
      {TableId::param01, "DRUCKER", FieldType::character, 4, 0},
      {TableId::param01, "LFDAUFNR", FieldType::numeric, 5, 0},
      {TableId::vxauf, "PREIS", FieldType::numeric, 12, 2},
      {TableId::vxauf, "KUNAME", FieldType::character, 25, 0},
      {TableId::buchen, "BELEG", FieldType::character, 8, 0},
      {TableId::buchen, "TEXT", FieldType::character, 25, 0},
      {TableId::buchen, "OP", FieldType::numeric, 6, 0},
      {TableId::buchen, "BETRAG_N", FieldType::numeric, 14, 2},
      {TableId::offpost, "OFFEN", FieldType::numeric, 6, 0},
      {TableId::anlagen, "AFA_SATZ", FieldType::numeric, 5, 2},
      {TableId::mand_st, "VERK12", FieldType::numeric, 14, 2},
      {TableId::nummer, "OPOS", FieldType::numeric, 6, 0},
      {TableId::korrekt, "UMSATZ12", FieldType::numeric, 16, 4},
      {TableId::hilfe, "HILFE", FieldType::memo, 10, 0},
  };
  for (const Row& r : rows) {
    const FieldSpec* f = Spec(r.table).Find(r.field);
    // ASSERT rather than EXPECT, because the next lines dereference f. A missing field ends the
    // test and the later rows stay unchecked, while a wrong width only reports and goes on.
    ASSERT_NE(f, nullptr) << r.field;
    EXPECT_EQ(f->type, r.type) << r.field;
    EXPECT_EQ(f->length, r.length) << r.field;
    EXPECT_EQ(f->decimals, r.decimals) << r.field;
  }
}

TEST(Files, IndexesInOpeningOrder) {
  // Joins the indexes into one string, so that a single comparison covers file names, keys, their
  // number and their order.
  auto files = [](TableId id, std::string_view chart = {}) {
    std::string out;
    for (const IndexRef& i : IndexesOf(id, chart)) out += i.file + "=" + i.key + ";";
    return out;
  };
  EXPECT_EQ(files(TableId::buchen),
            "BUCHEN.NTX=kontonr;DATUM.NTX=dat_index(datum);BUCH_OP.NTX=op;ABS.NTX=bestand;");
  EXPECT_EQ(files(TableId::offpost),
            "OFFEN.NTX=kontonr;OP_DAT.NTX=dat_index(datum);SATZ_NR.NTX=satznummer;"
            "OP_OFF.NTX=offen;");
  // This call also passes a chart name. The answer is all four files from DATEV-01 to DATEV-04,
  // not just the one that bears the chart's name.
  EXPECT_EQ(files(TableId::konten, "DATEV-03"),
            "DATEV-01.NTX=upper(kontonr);DATEV-02.NTX=upper(konto);DATEV-03.NTX=markiert;"
            "DATEV-04.NTX=best_nr;");
  // A table without indexes gives an empty list, hence an empty string.
  EXPECT_EQ(files(TableId::param01), "");
}

TEST(Files, DatIndexHasTwoDigitYears) {
  EXPECT_EQ(DatIndex(Date::Ymd(1999, 12, 31)), "991231");
  EXPECT_EQ(DatIndex(Date::Ymd(2000, 1, 1)), "000101");
  // An empty date becomes six blanks, as wide as a real key. A blank sorts before the digits, so
  // such records come first.
  EXPECT_EQ(DatIndex(Date()), "      ");
  // Pins the order that follows from dropping the century: "991231" is greater than "000101", so
  // the last day of 1999 sorts after the first day of 2000. Code that walks a date index must not
  // expect calendar order across that boundary.
  EXPECT_GT(DatIndex(Date::Ymd(1999, 12, 31)), DatIndex(Date::Ymd(2000, 1, 1)));
}

TEST(Files, FindSpecByFileName) {
  // The lookup ignores case and takes the name with or without its extension.
  EXPECT_EQ(FindSpec("buchen.dbf")->id, TableId::buchen);
  EXPECT_EQ(FindSpec("Mand_St")->id, TableId::mand_st);
  EXPECT_EQ(FindSpec("DATEV-03.DBF"), nullptr);
}

}  // namespace
}  // namespace vx::data

namespace vx::data {
namespace {

// The index files of the year directory, as the conversion removes them.
TEST(FilesTest, IndexFilesOfTheYear) {
  const std::vector<std::string> year = IndexFilesOf(Place::year);
  for (const char* f : {"BUCHEN.NTX", "DATUM.NTX", "BUCH_OP.NTX", "ABS.NTX", "OFFEN.NTX",
                        "SATZ_NR.NTX", "OP_DAT.NTX", "OP_OFF.NTX", "TEXT.NTX", "M_KTONR.NTX",
                        "ANLAGE.NTX", "A_DAT.NTX", "BUCH_NR.NTX", "MATCH_ST.NTX"}) {
    EXPECT_NE(std::find(year.begin(), year.end(), f), year.end()) << f;
  }
  // Together with the loop above this makes the set exact: 14 different names were found, so a
  // size of 14 leaves no room for an extra or repeated one. The order is left open.
  EXPECT_EQ(year.size(), 14u);
  const std::vector<std::string> program = IndexFilesOf(Place::program);
  EXPECT_NE(std::find(program.begin(), program.end(), "MATCH.NTX"), program.end());
  // The two places must stay apart, or removing the indexes of a year would reach into the program
  // directory.
  EXPECT_EQ(std::find(program.begin(), program.end(), "BUCHEN.NTX"), program.end());
}

}  // namespace
}  // namespace vx::data
