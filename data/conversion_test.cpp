/*
 * Checks the conversion of older tables on a file system in memory, from a fixture that is built
 * once and copied into each test. The fixture combines the real templates with hand-written old
 * tables; Write() and Read() translate between table files and maps of field name to text. Tests
 * compare either single fields or, through Take(), the bytes of the whole program directory. The
 * second way proves that a refused conversion changed nothing and that an interrupted one ends in
 * one of two known states.
 */
#include "data/conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/mem_fs.h"
#include "data/table.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

using Row = std::map<std::string, std::string>;
using Snapshot = std::map<std::string, std::string>;  // path -> bytes

// The templates lie beside this directory, not in it, so snapshots of kProg leave them out.
const std::string kProg = "p";

// Every file below `dir` with its bytes.
void Walk(MemFileSystem& fs, const std::string& dir, Snapshot* out) {
  // The result goes through `out` because ASSERT_TRUE can be used just in functions that return
  // void.
  Result<std::vector<std::string>> names = fs.List(dir);
  ASSERT_TRUE(names.ok());
  for (const std::string& n : *names) {
    std::string p = JoinPath(dir, n);
    if (fs.IsDirectory(p)) {
      Walk(fs, p, out);
    } else {
      (*out)[p] = fs.Contents(p);
    }
  }
}

// Two snapshots are equal when the same paths hold the same bytes. Directories are not recorded,
// so an empty one leaves no trace in the comparison.
Snapshot Take(MemFileSystem& fs) {
  Snapshot s;
  Walk(fs, kProg, &s);
  return s;
}

// Adds files and removes none, so the file system passed in should be a new one for an exact copy.
void Restore(const Snapshot& s, MemFileSystem& fs) {
  for (const auto& [path, bytes] : s) {
    std::string dir = DirName(path);
    std::string sofar;
    std::stringstream parts(dir);
    std::string part;
    // Parents are made from the top: for p/01/2025/BUCHEN.DBF first p, then p/01, then p/01/2025.
    while (std::getline(parts, part, '/')) {
      if (part.empty()) continue;
      sofar = sofar.empty() ? part : sofar + "/" + part;
      if (!fs.IsDirectory(sofar)) {
        ASSERT_TRUE(fs.MakeDir(sofar).ok());
      }
    }
    fs.SetContents(path, bytes);
  }
}

FieldDef F(const char* name, FieldType t, int len, int dec = 0) { return {name, t, len, dec}; }
constexpr FieldType C = FieldType::character;
constexpr FieldType N = FieldType::numeric;
constexpr FieldType D = FieldType::date;

// The current structure of a table without the fields a version before
// them lacked.
std::vector<FieldDef> Older(TableId id, std::initializer_list<const char*> without) {
  // Starts from the current spec and keeps its order, so a field added to the spec later appears
  // in these old structures too unless its name is added to `without`.
  std::vector<FieldDef> out;
  for (const FieldDef& f : FieldDefsOf(Spec(id))) {
    bool drop = false;
    for (const char* w : without) drop = drop || f.name == w;
    if (!drop) out.push_back(f);
  }
  return out;
}

// Writes a table of the given structure with rows of field -> text (numbers
// and dates as their DBF text); a row with "*" set is deleted.
void Write(FileSystem& fs, const std::string& path, const std::vector<FieldDef>& fields,
           const std::vector<Row>& rows) {
  Result<std::unique_ptr<Table>> t = Table::Create(fs, path, fields);
  ASSERT_TRUE(t.ok()) << path << ": " << t.status().ToString();
  // One buffer serves the whole table. Blank() clears it for each row, so a field the row does not
  // name is blank and not left over from the row before; an empty Row gives a blank record.
  std::vector<char> rec((*t)->record_length());
  for (const Row& row : rows) {
    (*t)->Blank(rec.data());
    for (const auto& [name, value] : row) {
      if (name == "*") {
        rec[0] = '*';
        continue;
      }
      int i = (*t)->FieldIndex(name);
      ASSERT_GE(i, 0) << name;
      const Field& f = (*t)->fields()[static_cast<size_t>(i)];
      if (f.type == FieldType::numeric) {
        // The rows must hold readable numbers, as the parse result is used directly. A value too
        // wide for its field ends the helper here.
        ASSERT_TRUE(EncodeNumeric(*Money::Parse(value), f, rec.data() + f.offset).ok());
      } else {
        // Dates take this way as well: their text YYYYMMDD is what a date field stores.
        EncodeText(Dos(value), f, rec.data() + f.offset);
      }
    }
    ASSERT_TRUE((*t)->Append(rec.data()).ok());
  }
  ASSERT_TRUE((*t)->Close().ok());
}

// Values come back trimmed and in UTF-8, so they compare with the literals of the tests. Deleted
// records stay in the result, marked "*", which lets a row count show whether a table was packed.
std::vector<Row> Read(FileSystem& fs, const std::string& path) {
  Result<std::unique_ptr<Table>> t = Table::Open(fs, path, {.read_only = true});
  EXPECT_TRUE(t.ok()) << path << ": " << t.status().ToString();
  if (!t.ok()) return {};
  std::vector<Row> rows;
  std::vector<char> rec((*t)->record_length());
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    EXPECT_TRUE((*t)->Read(n, rec.data()).ok());
    Row row;
    if (rec[0] == '*') row["*"] = "*";
    for (const Field& f : (*t)->fields()) {
      row[f.name] = cp437::ToUtf8(std::string(Trim(FieldBytes(rec.data(), f))));
    }
    rows.push_back(row);
  }
  return rows;
}

// Numbers the rows from 0 in MATCH, so n = 20 gives 0 to 19. The rate field is a parameter because
// STEUER calls it A_SATZ and MAND_ST calls it SATZ.
std::vector<Row> TaxRows(int n, const char* rate_field) {
  std::vector<Row> rows;
  for (int c = 0; c < n; ++c) rows.push_back({{"MATCH", std::to_string(c)}, {rate_field, "0"}});
  return rows;
}

// Records what the conversion reports, in the order of the calls; a missing year is stored as
// client/year, for example 03/2024.
class Events : public ConversionEvents {
 public:
  void Progress(std::string_view m) override { progress.push_back(cp437::ToUtf8(std::string(m))); }
  void MissingYear(std::string_view c, std::string_view y) override {
    missing.push_back(std::string(c) + "/" + std::string(y));
  }
  std::vector<std::string> progress, missing;
};

// A program directory as the installation of a new version leaves it over
// an older one: the new templates under their names, the old tables as
// .ALF, and the year directories in the old structures.
class OlderData {
 public:
  // Built on first use and constant afterwards. Tests restore it into their own file system, so
  // none sees the changes of another.
  static const Snapshot& Fixture() {
    static const Snapshot snapshot = Build();
    return snapshot;
  }

 private:
  static Snapshot Build() {
    MemFileSystem fs;
    Restore(InstalledTemplates(), fs);
    // Comes before the old tables are written, so that the .ALF files lie beside a finished
    // installation.
    EXPECT_TRUE(Install(fs, kProg, "templates").ok());
    WriteProgramFiles(fs);
    WriteYear(fs);
    Snapshot s = Take(fs);
    return s;
  }

  static Snapshot InstalledTemplates() {
    Snapshot s;
    // Read from the source tree, so a change to the templates reaches these tests; expected values
    // such as the 22 tax rows depend on them.
    std::filesystem::path src = testing::SourceDir() / "templates";
    for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      s["templates/" + std::filesystem::relative(e.path(), src).string()] = bytes.str();
    }
    return s;
  }

  static std::string P(std::string_view rel) { return JoinPath(kProg, rel); }

  static void WriteProgramFiles(MemFileSystem& fs) {
    // Without TELEFAX and with a shorter NAME the record layout differs from the current one, so
    // copying whole records would put values into the wrong fields.
    std::vector<FieldDef> mandant = Older(TableId::mandant, {"TELEFAX"});
    mandant[1].length = 20;  // NAME was narrower
    Write(fs, P("MANDANT.ALF"), mandant,
          {{{"NUMMER", "01"}, {"NAME", "Müller & Söhne"}, {"ORT", "Köln"}},
           {{"NUMMER", "02"}, {"NAME", "Gelöscht"}, {"*", "*"}},
           {{"NUMMER", "03"}, {"NAME", "Bäckerei Groß"}}});
    // The blank second row stands at the position of the deleted client 02. It names no year, and
    // the tests expect no missing-year report for it.
    Write(fs, P("JAHRGANG.ALF"), FieldDefsOf(Spec(TableId::jahrgang)),
          {{{"NUMMER", "01"}, {"JAHR", "2025"}, {"RAHMEN", "MEINKR"}},
           {},
           {{"NUMMER", "03"}, {"JAHR", "2024"}, {"RAHMEN", "MEINKR"}}});
    Write(fs, P("KR.ALF"), FieldDefsOf(Spec(TableId::kr)), {{{"RAHMNAME", "MEINKR"}}});
    std::vector<FieldDef> konten = Older(TableId::konten, {"BEST_NR", "GEBUCHT"});
    Write(fs, P("KONTEN.ALF"), konten, {});
    Write(fs, P("MEINKR.ALF"), konten,
          {{{"KONTONR", "161"}, {"KONTO", "Vorsteuer"}, {"ART", "A"}},
           {{"KONTONR", "1000"}, {"KONTO", "Kasse"}, {"ART", "G"}}});
    for (TableId id : {TableId::buchen, TableId::offpost, TableId::anlagen, TableId::makro}) {
      Write(fs, P(WithExtension(Spec(id).file, ".ALF")), FieldDefsOf(Spec(id)), {});
    }
    // Twenty rows are two fewer than the converted table must have; STEUER below is short by the
    // same two.
    Write(fs, P("MAND_ST.ALF"), FieldDefsOf(Spec(TableId::mand_st)), TaxRows(20, "SATZ"));
    std::vector<Row> steuer = TaxRows(20, "A_SATZ");
    steuer[1]["A_SATZ"] = "19.00";
    steuer[1]["BEMERKUNG"] = "Umsatzsteuer 19 %";
    Write(fs, P("STEUER.ALF"), FieldDefsOf(Spec(TableId::steuer)), steuer);
    // The four fields left out have to receive defaults, while TRENNZ carries a value that must
    // survive.
    Write(fs, P("PARAM01.ALF"), Older(TableId::param01, {"PR_PRUEF", "LAENGE", "DRU_CKER", "GWG"}),
          {{{"TRENNZ", "N"}, {"INIT", "chr(27)+chr(64)"}, {"FETTEIN", "chr(27)+chr(69)"}}});
    Write(fs, P("VXAUF.ALF"), FieldDefsOf(Spec(TableId::vxauf)),
          {{{"AUFNR", "A1"}, {"PREIS", "100.00"}}, {{"AUFNR", "A2"}, {"PREIS", "-20.00"}},
           {{"AUFNR", "A3"}, {"PREIS", "-5.00"}, {"STATUS", "RE"}}});
  }

  static void WriteYear(MemFileSystem& fs) {
    // 03/2024 stands in JAHRGANG but gets no directory here; that is where the expected
    // missing-year report comes from.
    ASSERT_TRUE(fs.MakeDir(P("01")).ok());
    ASSERT_TRUE(fs.MakeDir(P("01/2025")).ok());
    std::string y = "01/2025/";
    // An opening balance, an ordinary entry and a deleted one: the first has to be marked, the
    // second left unmarked, the third dropped.
    Write(fs, P(y + "BUCHEN.DBF"), Older(TableId::buchen, {"MWST_AEND", "AV"}),
          {{{"KONTONR", "1000"}, {"TEXT", "Anfangsbestands-Buchung"}, {"BETRAG", "500.00"}},
           {{"KONTONR", "1000"}, {"TEXT", "Einlage"}, {"BETRAG", "20.00"}},
           {{"KONTONR", "1000"}, {"TEXT", "storniert"}, {"*", "*"}}});
    Write(fs, P(y + "MEINKR.DBF"), Older(TableId::konten, {"BEST_NR", "GEBUCHT"}),
          {{{"KONTONR", "161"}, {"KONTO", "Vorsteuer"}, {"ART", "A"}},
           {{"KONTONR", "1000"}, {"KONTO", "Kasse"}, {"ART", "G"}, {"AB", "*"}, {"EB", "520.00"}}});
    // Three states of an item: 50.00 of 119.00 settled, the part payment belonging to it, and
    // 10.00 of 10.00 settled.
    Write(fs, P(y + "OFFPOST.DBF"), Older(TableId::offpost, {"TEIL", "VERBOT"}),
          {{{"KONTONR", "8400"}, {"BETRAG", "119.00"}, {"TEILSUMME", "50.00"}},
           {{"KONTONR", "Teilz."}, {"BETRAG", "50.00"}, {"TEILSUMME", "50.00"}},
           {{"KONTONR", "8400"}, {"BETRAG", "10.00"}, {"TEILSUMME", "10.00"}}});
    // This table has its 22 rows already. VST3 is filled so that a test can see it come back as
    // 0.00.
    std::vector<Row> totals = TaxRows(22, "SATZ");
    totals[0]["VST3"] = "12.34";
    Write(fs, P(y + "MAND_ST.DBF"), FieldDefsOf(Spec(TableId::mand_st)), totals);
    Write(fs, P(y + "ANLAGEN.DBF"),
          Older(TableId::anlagen, {"UR_AFA", "AN_DATUM", "NEU_BETRAG", "SIEBEN_G", "LOESCHEN",
                                   "PASSE_AFA"}),
          {{{"AFA_ART", "2"}, {"DATUM", "20250301"}}});
    Write(fs, P(y + "MAKRO.DBF"), FieldDefsOf(Spec(TableId::makro)), {});
    // The content plays no part; the tests check that these files are gone afterwards.
    fs.SetContents(P(y + "BUCHEN.NTX"), "old index");
    fs.SetContents(P(y + "MEINKR01.NTX"), "old index");
  }
};

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { Restore(OlderData::Fixture(), fs_); }
  std::string P(std::string_view rel) const { return JoinPath(kProg, rel); }
  Result<ConversionReport> Convert() {
    // A fixed date instead of the clock: it appears in NUMMER as MERK_DAT 20261225, and repeated
    // runs give the same bytes.
    return ConvertOlderData(fs_, kProg, Date::Ymd(2026, 12, 25), events_);
  }

  MemFileSystem fs_;
  Events events_;
};

TEST_F(ConversionTest, MovesEveryOldRecordIntoTheCurrentStructures) {
  ASSERT_TRUE(ConversionPending(fs_, kProg));
  Result<ConversionReport> r = Convert();
  ASSERT_TRUE(r.ok()) << r.status().ToString();
  EXPECT_FALSE(ConversionPending(fs_, kProg));

  std::vector<Row> mandant = Read(fs_, P("MANDANT.DBF"));
  ASSERT_EQ(mandant.size(), 2u);  // the deleted client stays behind
  EXPECT_EQ(mandant[0]["NAME"], "Müller & Söhne");
  EXPECT_EQ(mandant[0]["ORT"], "Köln");
  EXPECT_EQ(mandant[0]["TELEFAX"], "");
  EXPECT_EQ(mandant[1]["NAME"], "Bäckerei Groß");

  std::vector<Row> kr = Read(fs_, P("KR.DBF"));
  ASSERT_EQ(kr.size(), 2u);
  EXPECT_EQ(kr[1]["RAHMNAME"], "DATEV-03");  // an old installation without it receives it
  EXPECT_EQ(Read(fs_, P("MEINKR.DBF")).size(), 2u);
  EXPECT_GT(Read(fs_, P("DATEV-03.DBF")).size(), 3u);

  std::vector<Row> steuer = Read(fs_, P("STEUER.DBF"));
  // The 20 old rows keep their places, and rows 20 and 21 follow them.
  ASSERT_EQ(steuer.size(), 22u);
  EXPECT_EQ(steuer[1]["A_SATZ"], "19.00");
  EXPECT_EQ(steuer[20]["BEMERKUNG"], "Steuerfrei mit VSt-Abzug");
  EXPECT_EQ(steuer[21]["MATCH"], "21");
  EXPECT_EQ(Read(fs_, P("MAND_ST.DBF")).size(), 22u);

  Row param = Read(fs_, P("PARAM01.DBF")).at(0);
  EXPECT_EQ(param["TRENNZ"], "N");  // taken over, not defaulted
  // From here on the values are defaults: the old table lacked PR_PRUEF, LAENGE, GWG and DRU_CKER,
  // and its row left SCHOENEIN blank.
  EXPECT_EQ(param["PR_PRUEF"], "N");
  EXPECT_EQ(param["LAENGE"], "58");
  EXPECT_EQ(param["GWG"], "800.00");
  EXPECT_EQ(param["DRU_CKER"], "Test-Drucker");
  EXPECT_EQ(param["SCHOENEIN"], "chr(27)+chr(120)+chr(1)");

  std::vector<Row> vxauf = Read(fs_, P("VXAUF.DBF"));
  ASSERT_EQ(vxauf.size(), 3u);
  // The sign of PREIS decides: 100.00 gives RE, -20.00 gives ST, and -5.00 gives ST although the
  // old row said RE.
  EXPECT_EQ(vxauf[0]["STATUS"], "RE");
  EXPECT_EQ(vxauf[1]["STATUS"], "ST");
  EXPECT_EQ(vxauf[2]["STATUS"], "ST");

  // The fixture writes no NUMMER.ALF, so this row belongs to the installed table and carries the
  // date given to the conversion.
  Row numbering = Read(fs_, P("NUMMER.DBF")).at(0);
  EXPECT_EQ(numbering["MERK_DAT"], "20261225");
  EXPECT_EQ(numbering["OPOS"], "0");

  for (const char* gone : {"MANDANT.ALF", "KR.ALF", "MEINKR.ALF", "KONTEN.ALF", "STEUER.ALF",
                           "PARAM01.ALF", "VXAUF.ALF", "MAND_ST.ALF", "BUCHEN.ALF"}) {
    EXPECT_FALSE(fs_.Exists(P(gone))) << gone;
  }
  EXPECT_FALSE(fs_.IsDirectory(P("KONVERT.NEU")));
  // The missing year must arrive both through the events and in the report.
  EXPECT_EQ(events_.missing, std::vector<std::string>{"03/2024"});
  EXPECT_EQ(r->missing_years, std::vector<std::string>{"03/2024"});
}

TEST_F(ConversionTest, ConvertsTheYearDirectories) {
  ASSERT_TRUE(Convert().ok());
  std::string y = "01/2025/";
  std::vector<Row> chart = Read(fs_, P(y + "MEINKR.DBF"));
  ASSERT_EQ(chart.size(), 2u);
  EXPECT_EQ(chart[0]["BEST_NR"], "");  // a new field starts empty
  EXPECT_EQ(chart[1]["BEST_NR"], "1");  // the account with an opening balance
  EXPECT_EQ(chart[1]["EB"], "520.00");

  std::vector<Row> journal = Read(fs_, P(y + "BUCHEN.DBF"));
  ASSERT_EQ(journal.size(), 2u);  // packed
  // Marks the row whose text is Anfangsbestands-Buchung; the row Einlage stays unmarked.
  EXPECT_EQ(journal[0]["BESTAND"], "1");
  EXPECT_EQ(journal[1]["BESTAND"], "");
  EXPECT_EQ(journal[1]["BETRAG"], "20.00");

  std::vector<Row> items = Read(fs_, P(y + "OFFPOST.DBF"));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["TEIL"], "*");  // partly paid
  EXPECT_EQ(items[0]["VERBOT"], "");
  EXPECT_EQ(items[1]["TEIL"], "");  // a part payment: locked
  EXPECT_EQ(items[1]["VERBOT"], "*");
  // 10.00 of 10.00 is settled in full, so it does not count as partly paid.
  EXPECT_EQ(items[2]["TEIL"], "");

  std::vector<Row> totals = Read(fs_, P(y + "MAND_ST.DBF"));
  ASSERT_EQ(totals.size(), 22u);
  // The 12.34 of the old table is not carried over.
  EXPECT_EQ(totals[0]["VST3"], "0.00");

  Row asset = Read(fs_, P(y + "ANLAGEN.DBF")).at(0);
  // Two new fields start from old ones: UR_AFA takes AFA_ART (2) and AN_DATUM takes DATUM
  // (20250301).
  EXPECT_EQ(asset["UR_AFA"], "2");
  EXPECT_EQ(asset["AN_DATUM"], "20250301");
  EXPECT_EQ(asset["SIEBEN_G"], "N");
  EXPECT_EQ(asset["NEU_BETRAG"], "0.00");

  EXPECT_EQ(Read(fs_, P(y + "NUMMER.DBF")).size(), 1u);  // a year without one gets the template
  EXPECT_FALSE(fs_.Exists(P(y + "BUCHEN.NTX")));
  EXPECT_FALSE(fs_.Exists(P(y + "MEINKR01.NTX")));
  for (const char* t : {"BUCHEN.DBF", "MEINKR.DBF", "ANLAGEN.DBF"}) {
    Result<std::unique_ptr<Table>> table = Table::Open(fs_, P(y + t));
    ASSERT_TRUE(table.ok());
    // MEINKR is a chart with a name of its own; where no spec is found, the structure of KONTEN
    // applies.
    const TableSpec* spec = FindSpec(t);
    EXPECT_EQ((*table)->Structure(), FieldDefsOf(spec ? *spec : Spec(TableId::konten))) << t;
  }
}

// A write that fails at any point of the conversion, followed by a kill:
// after the recovery at the next start either nothing has changed (and the
// question comes again) or the conversion is complete.
TEST_F(ConversionTest, AnInterruptionLeavesTheOldDataOrTheNewNeverAMix) {
  // One undisturbed run supplies both permitted outcomes, `old` and `done`, and the number of
  // writes the loop has to go through.
  const Snapshot old = Take(fs_);
  uint64_t before = fs_.writes();
  ASSERT_TRUE(Convert().ok());
  const Snapshot done = Take(fs_);
  uint64_t writes = fs_.writes() - before;
  // Guards the loop below: with a handful of writes the test would pass having tried next to
  // nothing.
  ASSERT_GT(writes, 50u);

  int rolled_back = 0, completed = 0;
  for (uint64_t n = 1; n <= writes; ++n) {
    MemFileSystem fs;
    Restore(old, fs);
    fs.FailWriteAt(n);
    Events ev;
    // The date must equal the one in Convert(), or MERK_DAT would differ and the comparison with
    // `done` would fail.
    Result<ConversionReport> r = ConvertOlderData(fs, kProg, Date::Ymd(2026, 12, 25), ev);
    // A failed write has to be reported wherever it falls, even where the recovery then completes
    // the conversion.
    EXPECT_FALSE(r.ok()) << "write " << n;
    fs.Crash();
    // Ends the injected failure, so the recovery is tested after one interruption and not during a
    // second.
    fs.FailWriteAt(0);
    Result<Recovery> rec = RecoverConversion(fs, kProg);
    ASSERT_TRUE(rec.ok()) << "write " << n << ": " << rec.status().ToString();
    Snapshot now = Take(fs);
    // Compares the whole directory: one file in a different state makes it unequal to `old`, and
    // it must then match `done` byte for byte.
    if (now == old) {
      ++rolled_back;
      EXPECT_TRUE(ConversionPending(fs, kProg));
    } else {
      ++completed;
      EXPECT_EQ(now, done) << "write " << n;
    }
  }
  // Both outcomes have to occur, otherwise one direction of the recovery was not exercised.
  EXPECT_GT(rolled_back, 0);
  EXPECT_GT(completed, 0);
}

// One way to damage the fixture, with the part of the error message, in UTF-8, that has to name
// the file or field.
struct BadFile {
  const char* name;
  std::function<void(MemFileSystem&)> spoil;
  const char* message_part;
};

TEST_F(ConversionTest, ADamagedOrForeignOldFileIsNamedAndNothingChanges) {
  const BadFile cases[] = {
      {"truncated", [](MemFileSystem& fs) {
         // The header still announces the full number of records, but the last 40 bytes are gone.
         std::string b = fs.Contents("p/MANDANT.ALF");
         fs.SetContents("p/MANDANT.ALF", b.substr(0, b.size() - 40));
       }, "MANDANT.ALF"},
      {"another code page", [](MemFileSystem& fs) {
         std::string b = fs.Contents("p/STEUER.ALF");
         // Byte 29 of a DBF header marks the code page; the records stay as they were.
         b[29] = 0x03;
         fs.SetContents("p/STEUER.ALF", b);
       }, "STEUER.ALF ist in einer anderen Codeseite"},
      {"another structure", [](MemFileSystem& fs) {
         std::vector<FieldDef> old = FieldDefsOf(Spec(TableId::steuer));
         // The fourth field becomes a number of length 8, which the message has to quote as N8.
         old[3] = F("DATUM", N, 8);
         Write(fs, "p/STEUER.ALF", old, {{{"MATCH", "0"}}});
       }, "STEUER.ALF: Feld DATUM hat den Typ N8"},
      {"a chart name that is no file name", [](MemFileSystem& fs) {
         // Used as a file name this would lead out of the program directory.
         Write(fs, "p/KR.ALF", FieldDefsOf(Spec(TableId::kr)), {{{"RAHMNAME", "../x"}}});
       }, ""},
  };
  for (const BadFile& c : cases) {
    MemFileSystem fs;
    Restore(OlderData::Fixture(), fs);
    c.spoil(fs);
    // Taken after the damage is done, so the final comparison shows what the conversion changed
    // and nothing else.
    const Snapshot before = Take(fs);
    Events ev;
    Result<ConversionReport> r = ConvertOlderData(fs, kProg, Date::Ymd(2026, 12, 25), ev);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(cp437::ToUtf8(r.status().message()).find(c.message_part), std::string::npos)
        << c.name << ": " << cp437::ToUtf8(r.status().message());
    EXPECT_EQ(Take(fs), before) << c.name;
  }
}

TEST_F(ConversionTest, RecoveryWithoutAnInterruptedConversionDoesNothing) {
  // Old tables that wait for their conversion are not an interrupted one, so there is nothing to
  // roll back or complete.
  Result<Recovery> r = RecoverConversion(fs_, kProg);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, Recovery::none);
}

TEST_F(ConversionTest, OldPrinterTablesOfMoreThanEightyAreReplacedByTheInstalledOne) {
  std::vector<Row> printers;
  for (int i = 0; i < 81; ++i) printers.push_back({{"DRUCKER", "Alt " + std::to_string(i)}});
  // Tries both sides of the limit: 81 rows are dropped for the installed table, 80 are still taken
  // over.
  for (size_t count : {size_t{81}, size_t{80}}) {
    MemFileSystem fs;
    Restore(OlderData::Fixture(), fs);
    // Counted before the conversion touches the table, as the size to expect in the case of 81.
    size_t installed = Read(fs, "p/DRUPARA.DBF").size();
    Write(fs, "p/DRUPARA.ALF", FieldDefsOf(Spec(TableId::drupara)),
          std::vector<Row>(printers.begin(), printers.begin() + static_cast<long>(count)));
    Events ev;
    ASSERT_TRUE(ConvertOlderData(fs, kProg, Date::Ymd(2026, 12, 25), ev).ok());
    std::vector<Row> now = Read(fs, "p/DRUPARA.DBF");
    if (count == 81) {
      EXPECT_EQ(now.size(), installed);
    } else {
      // The old 80 are kept; the active test printer joins them.
      ASSERT_EQ(now.size(), 81u);
      // The old rows fill 0 to 79, so the added printer is row 80. Its two codes equal INIT and
      // FETTEIN of the fixture's PARAM01.ALF.
      EXPECT_EQ(now[80]["DRUCKER"], "Test-Drucker");
      EXPECT_EQ(now[80]["INIT"], "chr(27)+chr(64)");
      EXPECT_EQ(now[80]["FETT_EIN"], "chr(27)+chr(69)");
    }
    EXPECT_FALSE(fs.Exists("p/DRUPARA.ALF"));
  }
}

}  // namespace
}  // namespace vx::data
