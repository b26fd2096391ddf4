/*
 * Converts the data of a program directory and its year directories to the current table
 * structures. Each step picks a source, an .ALF file or an existing .DBF, copies its records into
 * a new staged table and lets a fixup fill in fields on the way. The new tables stay open in one
 * shared list, because later steps read or extend earlier ones: the years come from the converted
 * JAHRGANG, and the printer step needs both DRUPARA and PARAM01. Only when all steps have
 * succeeded and the tables are closed is the staging committed; an error before that abandons it.
 * ConversionPending() tells from the directory listing whether there is anything to convert.
 */
#include "data/conversion.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "base/cp437.h"
#include "base/text.h"
#include "data/conversion_files.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/paths.h"
#include "data/refill.h"

namespace vx::data {
namespace {

// Field access on a record of a new table while it is converted.
class Rec {
 public:
  Rec(const Table& t, char* rec) : t_(t), rec_(rec) {}

  // Returns nullptr for a field the table lacks. The getters then give a neutral value and the
  // setters do nothing, so a fixup may name a field without checking for it first.
  const Field* Find(std::string_view name) const {
    int i = t_.FieldIndex(name);
    return i < 0 ? nullptr : &t_.fields()[static_cast<size_t>(i)];
  }
  std::string Text(std::string_view name) const {
    const Field* f = Find(name);
    return f == nullptr ? std::string() : std::string(Trim(FieldBytes(rec_, *f)));
  }
  Money Number(std::string_view name) const {
    const Field* f = Find(name);
    Money m;
    if (f != nullptr) ParseNumeric(FieldBytes(rec_, *f), &m);
    return m;
  }
  // xBase EMPTY(): blanks, a zero number, the empty date.
  bool Empty(std::string_view name) const {
    const Field* f = Find(name);
    // A missing field counts as not empty, so the Default functions skip it.
    if (f == nullptr) return false;
    if (f->type == FieldType::numeric) return Number(name).IsZero();
    if (f->type == FieldType::date) {
      Date d;
      return !ParseDate(FieldBytes(rec_, *f), &d) || d.empty();
    }
    return Trim(FieldBytes(rec_, *f)).empty();
  }
  void SetText(std::string_view name, std::string_view text) {
    if (const Field* f = Find(name)) EncodeText(text, *f, rec_ + f->offset);
  }
  void SetNumber(std::string_view name, Money m) {
    if (const Field* f = Find(name)) {
      // Only a numeric field is written; on another type the call has no effect. SetDate() does
      // the same for dates, while SetText() takes a field of any type.
      if (f->type == FieldType::numeric) (void)EncodeNumeric(m, *f, rec_ + f->offset);
    }
  }
  void SetDate(std::string_view name, Date d) {
    if (const Field* f = Find(name)) {
      if (f->type == FieldType::date) EncodeDate(d, rec_ + f->offset);
    }
  }
  // Sets an empty field to `text` or to `units`.
  void DefaultText(std::string_view name, std::string_view text) {
    if (Empty(name)) SetText(name, text);
  }
  // A stored 0 counts as empty like blanks do, so it is replaced too: LAENGE 0 becomes 58, while
  // LAENGE 60 stays.
  void DefaultNumber(std::string_view name, int64_t units) {
    if (Empty(name)) SetNumber(name, Money::FromInt(units));
  }

 private:
  const Table& t_;
  char* rec_;
};

// Appends a record built by `fill` on a blank record.
Status AppendBuilt(Table& t, const std::function<void(Rec&)>& fill) {
  // The blank record comes first so that fields `fill` does not set hold blanks and not leftover
  // bytes.
  std::vector<char> rec(t.record_length());
  t.Blank(rec.data());
  Rec r(t, rec.data());
  fill(r);
  Result<uint32_t> n = t.Append(rec.data());
  return n.ok() ? Status::Ok() : n.status();
}

// Counts the records not marked deleted; a '*' in the first byte is the deletion mark, and record
// numbers start at 1.
uint32_t LiveCount(Table& t) {
  uint32_t n = 0;
  for (uint32_t r = 1; r <= t.record_count(); ++r) {
    Result<const char*> rec = t.Peek(r);
    if (rec.ok() && (*rec)[0] != '*') ++n;
  }
  return n;
}

// One conversion run. Tables made by Refill() belong to open_, and the raw pointers handed between
// the steps are borrowed from there, so they are valid only until CloseAll() or an error clears
// the list.
class Converter {
 public:
  // `dir` has been moved from by the time staging_ is built, so staging_ takes the member dir_.
  // That works because fs_ and dir_ are declared before staging_.
  Converter(FileSystem& fs, std::string dir, Date today, ConversionEvents& events)
      : fs_(fs), dir_(std::move(dir)), today_(today), events_(events), staging_(fs_, dir_) {}

  Result<ConversionReport> Run() {
    // Nothing of this run is staged yet, so this can only concern what an earlier run left behind.
    VX_RETURN_IF_ERROR(staging_.Abandon());
    Status s = Steps();
    // The tables are closed before the commit, so that an error on closing still ends in the
    // abandon branch below.
    if (s.ok()) s = CloseAll();
    if (!s.ok()) {
      // The open tables are let go first, since they are the staged files about to be abandoned.
      open_.clear();
      (void)staging_.Abandon();
      return s;
    }
    s = staging_.Commit();
    if (!s.ok()) {
      // The staging is deliberately not abandoned here: the message promises that the next program
      // start completes the commit, and that needs the staged files.
      return Status(s.code(), s.message() +
                                  Dos(" – die Konvertierung wird beim nächsten Programmstart "
                                      "abgeschlossen"));
    }
    return report_;
  }

 private:
  using Fixup = std::function<void(Rec&)>;

  // The order matters. JAHRGANG must be converted before Years(), which takes its rows from the
  // new table, and Printers() and Settings() must come before TestPrinter(), which uses the tables
  // they leave in drupara_ and param_.
  Status Steps() {
    events_.Progress(Dos("Die vorhandenen Mandanten werden übernommen"));
    VX_RETURN_IF_ERROR(Simple("MANDANT"));
    VX_RETURN_IF_ERROR(Printers());
    events_.Progress(Dos("Die definierten Kontenrahmen werden übernommen"));
    VX_RETURN_IF_ERROR(Charts());
    events_.Progress(Dos("Buchungsdateien werden übernommen"));
    for (const char* t : {"BUCHEN", "OFFPOST", "ANLAGEN"}) VX_RETURN_IF_ERROR(Simple(t));
    events_.Progress(Dos("Steuer-Verbindungsdatei wird übernommen"));
    VX_RETURN_IF_ERROR(TaxTotals("MAND_ST.DBF", Source("MAND_ST.ALF", "MAND_ST.DBF"), false));
    VX_RETURN_IF_ERROR(Simple("JAHRGANG"));
    VX_RETURN_IF_ERROR(Numbering());
    VX_RETURN_IF_ERROR(Years());
    events_.Progress(Dos("Steuersätze werden übernommen"));
    VX_RETURN_IF_ERROR(TaxRates());
    events_.Progress(Dos("Parameterdatei wird übernommen"));
    VX_RETURN_IF_ERROR(Settings());
    VX_RETURN_IF_ERROR(TestPrinter());
    VX_RETURN_IF_ERROR(Transfer());
    events_.Progress(Dos("Standardbuchungen werden übernommen"));
    return Simple("MAKRO");
  }

  // --- files ---------------------------------------------------------------

  std::string Abs(std::string_view rel) const { return JoinPath(dir_, rel); }
  // The existing file `rel` (any case), relative to the program directory.
  std::optional<std::string> Find(std::string_view rel) const {
    Result<std::string> found = FindNoCase(fs_, Abs(rel));
    if (!found.ok()) return std::nullopt;
    // Cuts off dir_ and one separator, which relies on dir_ having no trailing separator: with
    // dir_ "C:/VX" a found "C:/VX/kr.alf" gives "kr.alf".
    return found->substr(dir_.size() + 1);
  }
  // The name the new file gets: the existing file's, or `rel` itself.
  std::string Target(std::string_view rel) const {
    // Keeping the spelling of the existing file lets the new one take its place; on a file system
    // that tells case apart, another spelling would be a second file.
    std::optional<std::string> f = Find(rel);
    return f ? *f : std::string(rel);
  }

  // Where the records of a new file come from.
  struct From {
    std::optional<std::string> path;  // relative; nullopt: none at all
    bool installed = false;           // the old file is missing: the installed one
    bool remove = false;              // remove it at the end (an .ALF file)
  };
  // The .ALF file wins and is marked for removal. Otherwise the .DBF serves as its own source and
  // stays; when that is missing too, `path` is empty and Refill() answers NotFound.
  From Source(std::string_view alf, std::string_view installed) const {
    if (std::optional<std::string> a = Find(alf)) return {a, false, true};
    return {Find(installed), true, false};
  }

  // The structure of a new file: the data model's (every chart file has
  // that of KONTEN.DBF). An installed file of another structure does not
  // decide it, so a table not yet renamed to .ALF is converted from itself.
  static std::vector<FieldDef> NewStructure(std::string_view name) {
    // A base name without a table spec of its own is taken for a chart file, whose name depends on
    // the chart.
    if (const TableSpec* spec = FindSpec(BaseName(name))) return FieldDefsOf(*spec);
    return FieldDefsOf(Spec(TableId::konten));
  }

  // An old file: refused when its header names another code page.
  Result<std::unique_ptr<Table>> OpenOld(const std::string& rel) {
    Result<std::unique_ptr<File>> f = fs_.Open(Abs(rel), OpenMode::read_only);
    if (!f.ok()) return f.status();
    char header[32] = {};
    Result<size_t> n = (*f)->ReadAt(0, header, sizeof header);
    if (!n.ok()) return n.status();
    uint8_t driver = static_cast<uint8_t>(header[29]);
    // Byte 29 of a DBF header is the language driver. 0 means that no code page is named and is
    // accepted; a file shorter than the header is left for Table::Open() to judge.
    if (*n == sizeof header && driver != 0 && driver != Table::kLanguageDriver) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", driver);
      return Status::Invalid(Dos("Datei ") + BaseName(rel) +
                             Dos(" ist in einer anderen Codeseite gespeichert (Kennung ") + hex +
                             Dos(") und kann nicht übernommen werden"));
    }
    // Closes the handle used for the header before the table opens the same file again.
    f->reset();
    return Table::Open(fs_, Abs(rel), {.read_only = true});
  }

  // REFILL: the new file `target` (relative, with the structure `fields`)
  // receives the records of `from` (up to `limit`), each passed to `fixup`.
  // The new table stays open for further records until CloseAll().
  Result<Table*> Refill(const std::string& target, const std::vector<FieldDef>& fields,
                        const From& from, uint32_t limit = 0, const Fixup& fixup = {}) {
    if (!from.path) {
      return Status::NotFound(Dos("Datei ") + BaseName(target) + Dos(" ist nicht vorhanden"));
    }
    // The old file is opened before the new one is created, so a refused source leaves no staged
    // table for this target.
    Result<std::unique_ptr<Table>> old = OpenOld(*from.path);
    if (!old.ok()) return old.status();
    Result<std::unique_ptr<Table>> made = staging_.CreateTable(target, fields);
    if (!made.ok()) return made.status();
    RecordFixup fix;
    if (fixup) {
      // `fixup` is captured by reference, so `fix` must not outlive this call. Without a fixup it
      // stays an empty function.
      fix = [&fixup](const Table& t, char* rec) {
        Rec r(t, rec);
        fixup(r);
      };
    }
    Result<RefillStats> stats = AppendConverted(**old, **made, limit, fix);
    if (!stats.ok()) return stats.status();
    report_.files.push_back({target, stats->copied, stats->deleted, stats->dropped_fields,
                             from.installed});
    // Reached only after the records were copied, so a source that failed to convert is not
    // scheduled for removal.
    if (from.remove) staging_.RemoveLater(*from.path);
    open_.push_back(std::move(*made));
    // The pointer is to the table itself, not to the list element, so it stays valid when later
    // calls make open_ grow.
    return open_.back().get();
  }

  Status CloseAll() {
    for (std::unique_ptr<Table>& t : open_) VX_RETURN_IF_ERROR(t->Close());
    open_.clear();
    return Status::Ok();
  }

  // A program-directory table refilled from NAME.ALF.
  Status Simple(std::string_view name) {
    // For "BUCHEN" the source is BUCHEN.ALF or, without it, the present BUCHEN.DBF; the target is
    // BUCHEN.DBF in either case.
    std::string dbf = std::string(name) + ".DBF";
    std::vector<FieldDef> fields = NewStructure(dbf);
    Result<Table*> t = Refill(Target(dbf), fields, Source(std::string(name) + ".ALF", dbf));
    return t.ok() ? Status::Ok() : t.status();
  }

  // --- printers and settings ---------------------------------------------

  // More than 80 old printers: the installed table is taken instead.
  Status Printers() {
    From from = Source("DRUPARA.ALF", "DRUPARA.DBF");
    // When `installed` is false the .ALF was found, so `path` has a value and may be dereferenced.
    if (!from.installed) {
      Result<std::unique_ptr<Table>> old = OpenOld(*from.path);
      if (!old.ok()) return old.status();
      // Deleted printers do not count: 80 live ones are still converted, 81 are not. The .ALF must
      // be scheduled for removal here, because the source that replaces it has `remove` false and
      // Refill() would leave the old file in place.
      if (LiveCount(**old) > 80) {
        staging_.RemoveLater(*from.path);
        from = {Find("DRUPARA.DBF"), true, false};
      }
    }
    std::vector<FieldDef> fields = NewStructure("DRUPARA.DBF");
    Result<Table*> t = Refill(Target("DRUPARA.DBF"), fields, from);
    if (!t.ok()) return t.status();
    drupara_ = *t;
    return Status::Ok();
  }

  Status Settings() {
    std::vector<FieldDef> fields = NewStructure("PARAM01.DBF");
    Result<Table*> t = Refill(Target("PARAM01.DBF"), fields, Source("PARAM01.ALF", "PARAM01.DBF"),
                              0, [this](Rec& r) { SettingsDefaults(r); });
    if (!t.ok()) return t.status();
    param_ = *t;
    return Status::Ok();
  }

  // Runs on each settings record during the copy and changes only empty fields. TestPrinter()
  // depends on the result: a blank DRU_CKER becomes "Test-Drucker" here, which later makes that
  // printer appear in the printer table.
  void SettingsDefaults(Rec& r) {
    r.DefaultText("PR_PRUEF", "N");
    r.DefaultText("TRENNZ", "J");
    r.DefaultNumber("LAENGE", 58);
    r.DefaultText("DRUCKER", "LPT1");
    r.DefaultNumber("GWG", 800);
    r.DefaultText("BRIEFKOPF", "N");
    r.DefaultText("INFO", "N");
    r.DefaultText("SOUND", "J");
    r.DefaultText("DRU_CKER", "Test-Drucker");
    // The expression is stored as text, not as the bytes it describes; TestPrinter() copies it on
    // in that form.
    r.DefaultText("SCHOENEIN", "chr(27)+chr(120)+chr(1)");
    r.DefaultText("SCHOENAUS", "chr(27)+chr(120)+chr(0)");
    r.DefaultText("WARTEN", "N");
    // LINKS_RAND and RECHTS: an empty number is 0 already.
  }

  // The sequences of the active "Test-Drucker" become a printer of the
  // printer table when it has none of that name.
  Status TestPrinter() {
    if (param_ == nullptr || drupara_ == nullptr || param_->record_count() == 0) {
      return Status::Ok();
    }
    std::vector<char> p(param_->record_length());
    // Only the first settings record decides.
    VX_RETURN_IF_ERROR(param_->Read(1, p.data()));
    Rec settings(*param_, p.data());
    if (settings.Text("DRU_CKER") != "Test-Drucker") return Status::Ok();
    for (uint32_t r = 1; r <= drupara_->record_count(); ++r) {
      Result<const char*> rec = drupara_->Peek(r);
      if (!rec.ok()) return rec.status();
      // Rec wants a writable record while Peek() gives a const one, hence the copy. A deleted
      // printer of this name does not count as present.
      std::vector<char> copy(*rec, *rec + drupara_->record_length());
      if (copy[0] != '*' && Rec(*drupara_, copy.data()).Text("DRUCKER") == "Test-Drucker") {
        return Status::Ok();
      }
    }
    return AppendBuilt(*drupara_, [&settings](Rec& d) {
      d.SetText("DRUCKER", "Test-Drucker");
      // Left is the field of the printer table, right the field of the settings it is filled from.
      // A settings field that does not exist gives an empty text.
      const std::pair<const char*, const char*> pairs[] = {
          {"INIT", "INIT"},           {"FETT_EIN", "FETTEIN"},     {"FETT_AUS", "FETTAUS"},
          {"BREIT_EIN", "BREITEIN"},  {"BREIT_AUS", "BREITAUS"},   {"SCHMAL_EIN", "SCHMALEIN"},
          {"SCHMAL_AUS", "SCHMALAUS"}, {"NLQ_EIN", "SCHOENEIN"},   {"NLQ_AUS", "SCHOENAUS"},
      };
      for (const auto& [to, from] : pairs) d.SetText(to, settings.Text(from));
    });
  }

  // --- charts --------------------------------------------------------------

  Status Charts() {
    std::vector<FieldDef> kr_fields = NewStructure("KR.DBF");
    Result<Table*> kr = Refill(Target("KR.DBF"), kr_fields, Source("KR.ALF", "KR.DBF"));
    if (!kr.ok()) return kr.status();
    std::vector<std::string> names = ChartNames(**kr);
    bool datev_old = Find("DATEV-03.ALF").has_value();
    // DATEV-03 is added only when the table does not list it and no DATEV-03.ALF exists. The loop
    // below then needs its installed .DBF, as Refill() fails without a source.
    if (!datev_old && std::find(names.begin(), names.end(), "DATEV-03") == names.end()) {
      VX_RETURN_IF_ERROR(AppendBuilt(**kr, [](Rec& r) { r.SetText("RAHMNAME", "DATEV-03"); }));
      names.push_back("DATEV-03");
    }
    std::vector<FieldDef> fields = NewStructure("KONTEN.DBF");
    for (const std::string& name : names) {
      // The name comes from a record and becomes part of a file name, so it is checked before a
      // path is built from it.
      VX_RETURN_IF_ERROR(CheckChartName(name));
      std::string dbf = ChartFileName(name);
      From from = Source(WithExtension(dbf, ".ALF"), dbf);
      Result<Table*> chart = Refill(Target(dbf), fields, from);
      if (!chart.ok()) return chart.status();
    }
    // KONTEN.ALF is one of the trigger files; left in the directory, it would make
    // ConversionPending() answer true again after a finished conversion.
    if (std::optional<std::string> konten = Find("KONTEN.ALF")) staging_.RemoveLater(*konten);
    return Status::Ok();
  }

  // Collects the names in file order, without deleted records, blanks and repeats. A repeated name
  // would make Charts() refill the same target twice.
  static std::vector<std::string> ChartNames(Table& kr) {
    std::vector<std::string> names;
    int f = kr.FieldIndex("RAHMNAME");
    if (f < 0) return names;
    for (uint32_t r = 1; r <= kr.record_count(); ++r) {
      Result<const char*> rec = kr.Peek(r);
      if (!rec.ok() || (*rec)[0] == '*') continue;
      std::string name(Trim(FieldBytes(*rec, kr.fields()[static_cast<size_t>(f)])));
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
    return names;
  }

  // --- tax tables ----------------------------------------------------------

  // MAND_ST: the first 22 old records; the two tax-free codes added to a
  // table of at most 20. In a year the figures of record 1 start at 0.
  Status TaxTotals(const std::string& target, const From& from, bool in_year) {
    std::vector<FieldDef> fields = NewStructure("MAND_ST.DBF");
    uint32_t n = 0;
    // `n` counts the records as they pass the fixup, so only the first one copied is zeroed, and
    // only for a year.
    Result<Table*> t = Refill(target, fields, from, 22, [&n, in_year](Rec& r) {
      if (++n == 1 && in_year) ZeroFigures(r);
    });
    if (!t.ok()) return t.status();
    // 20 copied records become 22 with the two codes; a table that already has 21 or 22 is left
    // alone.
    if ((*t)->record_count() > 20) return Status::Ok();
    for (const char* code : {"20", "21"}) {
      VX_RETURN_IF_ERROR(AppendBuilt(**t, [code](Rec& r) {
        r.SetText("MATCH", code);
        r.SetNumber("SATZ", Money());
      }));
    }
    return Status::Ok();
  }

  // Clears 48 fields: the four stems for each of the twelve months.
  static void ZeroFigures(Rec& r) {
    for (int m = 1; m <= 12; ++m) {
      for (const char* stem : {"VST", "EINK", "UST", "VERK"}) {
        r.SetNumber(NumberedField(stem, m), Money());
      }
    }
  }

  Status TaxRates() {
    std::vector<FieldDef> fields = NewStructure("STEUER.DBF");
    Result<Table*> t = Refill(Target("STEUER.DBF"), fields, Source("STEUER.ALF", "STEUER.DBF"));
    if (!t.ok()) return t.status();
    // Unlike in TaxTotals(), the codes are added only to a table of exactly 20 records; a shorter
    // or longer one is taken over as it is.
    if ((*t)->record_count() != 20) return Status::Ok();
    const std::pair<const char*, const char*> free_codes[] = {
        {"20", "Steuerfrei mit VSt-Abzug"}, {"21", "Steuerfrei ohne VSt-Abzug"}};
    for (const auto& [code, text] : free_codes) {
      VX_RETURN_IF_ERROR(AppendBuilt(**t, [code, text](Rec& r) {
        r.SetText("MATCH", code);
        r.SetNumber("A_SATZ", Money());
        r.SetText("BEMERKUNG", text);
        r.SetNumber("N_SATZ", Money());
      }));
    }
    return Status::Ok();
  }

  // --- numbering and the transfer file ---------------------------------------

  Status Numbering() {
    std::vector<FieldDef> fields = NewStructure("NUMMER.DBF");
    Result<Table*> t = Refill(Target("NUMMER.DBF"), fields, Source("NUMMER.ALF", "NUMMER.DBF"),
                              0, [this](Rec& r) { NumberingDefaults(r); });
    return t.ok() ? Status::Ok() : t.status();
  }

  // VXAUF.ALF, when there is one: a status for every hand-over record.
  Status Transfer() {
    std::optional<std::string> alf = Find("VXAUF.ALF");
    // This file is optional, so its absence is a success and not the NotFound that Refill() would
    // give.
    if (!alf) return Status::Ok();
    events_.Progress(Dos("Schnittstellen-Datei wird übernommen"));
    Result<Table*> t = Refill(Target("VXAUF.DBF"), FieldDefsOf(Spec(TableId::vxauf)),
                              {alf, false, true}, 0, [](Rec& r) {
                                // A negative PREIS forces "ST" even over another status: -10 with
                                // "RE" becomes "ST". Otherwise a blank status becomes "RE" and an
                                // existing one is kept.
                                bool credit = r.Number("PREIS") < Money();
                                if (r.Text("STATUS").empty()) {
                                  r.SetText("STATUS", credit ? "ST" : "RE");
                                } else if (credit) {
                                  r.SetText("STATUS", "ST");
                                }
                              });
    return t.ok() ? Status::Ok() : t.status();
  }

  // --- years ---------------------------------------------------------------

  struct YearRow {
    std::string client, year, chart;
  };

  Status Years() {
    std::vector<YearRow> rows;
    VX_RETURN_IF_ERROR(YearRows(&rows));
    for (const YearRow& y : rows) {
      // Only a row with both fields blank is skipped; a row with just one of them goes through the
      // check below.
      if (y.client.empty() && y.year.empty()) continue;
      VX_RETURN_IF_ERROR(CheckClientYear(y.client, y.year));
      std::string ydir = y.client + "/" + y.year;
      events_.Progress(Dos("Das Jahrgangs-Verzeichnis ") + y.client + "\\" + y.year +
                       Dos(" wird übernommen !"));
      // A missing year directory does not stop the conversion: it is reported and the remaining
      // years go on.
      if (!fs_.IsDirectory(Abs(ydir))) {
        report_.missing_years.push_back(ydir);
        events_.MissingYear(y.client, y.year);
        continue;
      }
      VX_RETURN_IF_ERROR(Year(ydir, y.chart));
    }
    return Status::Ok();
  }

  // The rows of the converted JAHRGANG.DBF, in file order.
  Status YearRows(std::vector<YearRow>* rows) {
    // Looks among the open tables for the new JAHRGANG, so this must run after its conversion and
    // before CloseAll().
    Table* t = nullptr;
    for (const std::unique_ptr<Table>& o : open_) {
      if (Upper(BaseName(o->path())) == "JAHRGANG.DBF") t = o.get();
    }
    if (t == nullptr) return Status::NotFound(Dos("Datei JAHRGANG.DBF ist nicht vorhanden"));
    for (uint32_t r = 1; r <= t->record_count(); ++r) {
      std::vector<char> rec(t->record_length());
      VX_RETURN_IF_ERROR(t->Read(r, rec.data()));
      if (rec[0] == '*') continue;
      Rec y(*t, rec.data());
      rows->push_back({y.Text("NUMMER"), y.Text("JAHR"), y.Text("RAHMEN")});
    }
    return Status::Ok();
  }

  // A year file: the old file of the year directory, or an empty one of the
  // template's structure when the year has none.
  Result<Table*> YearFile(const std::string& ydir, std::string_view name, uint32_t limit,
                          const Fixup& fixup) {
    std::string dbf = std::string(name) + ".DBF";
    std::vector<FieldDef> fields = NewStructure(dbf);
    std::string rel = ydir + "/" + dbf;
    // The year's own file is not marked for removal, since the new file takes its name. The
    // template is the .DBF of the program directory, not an .ALF there.
    From from{Find(rel), false, false};
    if (!from.path) from = {Find(dbf), true, false};
    return Refill(Target(rel), fields, from, limit, fixup);
  }

  Status Year(const std::string& ydir, const std::string& chart) {
    VX_RETURN_IF_ERROR(CheckChartName(chart));
    Result<Table*> buchen = YearFile(ydir, "BUCHEN", 0, {});
    if (!buchen.ok()) return buchen.status();
    std::string chart_rel = ydir + "/" + ChartFileName(chart);
    std::vector<FieldDef> chart_fields = NewStructure("KONTEN.DBF");
    // The chart has no template to fall back on: a year without its chart file ends the whole
    // conversion with NotFound.
    Result<Table*> konten =
        Refill(Target(chart_rel), chart_fields, {Find(chart_rel), false, false});
    if (!konten.ok()) return konten.status();
    // Needs both new tables, still open, because it writes the same numbers into the chart and the
    // journal.
    VX_RETURN_IF_ERROR(OpeningNumbers(**konten, **buchen));
    VX_RETURN_IF_ERROR(YearNumbering(ydir));
    Result<Table*> makro = YearFile(ydir, "MAKRO", 0, {});
    if (!makro.ok()) return makro.status();
    Result<Table*> offpost = YearFile(ydir, "OFFPOST", 0, OpenItemMarks);
    if (!offpost.ok()) return offpost.status();
    std::string mand_st = ydir + "/MAND_ST.DBF";
    From totals{Find(mand_st), false, false};
    if (!totals.path) totals = {Find("MAND_ST.DBF"), true, false};
    VX_RETURN_IF_ERROR(TaxTotals(Target(mand_st), totals, true));
    Result<Table*> anlagen = YearFile(ydir, "ANLAGEN", 0, AssetDefaults);
    if (!anlagen.ok()) return anlagen.status();
    RemoveYearIndexes(ydir, chart);
    return Status::Ok();
  }

  // A year without NUMMER.DBF gets the converted numbering template.
  Status YearNumbering(const std::string& ydir) {
    std::string rel = ydir + "/NUMMER.DBF";
    // A year's own file is converted without the defaults; they are meant for the copy made from
    // the template below.
    if (Find(rel)) return YearFile(ydir, "NUMMER", 0, {}).status();
    std::vector<FieldDef> fields = NewStructure("NUMMER.DBF");
    From from = Source("NUMMER.ALF", "NUMMER.DBF");
    // Numbering() has already scheduled the .ALF for removal, and further years may need it as
    // their template, so this use must not claim it.
    from.remove = false;
    Result<Table*> t = Refill(rel, fields, from, 0, [this](Rec& r) { NumberingDefaults(r); });
    return t.ok() ? Status::Ok() : t.status();
  }

  void NumberingDefaults(Rec& r) const {
    // Turns blanks into a written zero; a zero already there is merely written again.
    if (r.Empty("OPOS")) r.SetNumber("OPOS", Money());
    if (r.Empty("MERK_DAT")) r.SetDate("MERK_DAT", today_);
  }

  static void OpenItemMarks(Rec& r) {
    bool payment = r.Text("KONTONR") == "Teilz.";
    // With BETRAG 100 and TEILSUMME 40 a rest of 60 is open and TEIL gets "*"; with both at 100 it
    // is cleared. A "Teilz." record never gets TEIL but gets VERBOT. Both marks are overwritten
    // whatever they held.
    bool open = !(r.Number("BETRAG") - r.Number("TEILSUMME")).IsZero();
    r.SetText("TEIL", open && !payment ? "*" : "");
    r.SetText("VERBOT", payment ? "*" : "");
  }

  static void AssetDefaults(Rec& r) {
    if (r.Empty("UR_AFA")) r.SetNumber("UR_AFA", r.Number("AFA_ART"));
    if (r.Empty("AN_DATUM")) {
      // DATUM is read in the form YYYYMMDD; when it gives no date, AN_DATUM stays empty.
      if (std::optional<Date> d = Date::FromDtos(r.Text("DATUM"))) r.SetDate("AN_DATUM", *d);
    }
    if (r.Empty("NEU_BETRAG")) r.SetNumber("NEU_BETRAG", Money());
    if (r.Empty("SIEBEN_G")) r.SetText("SIEBEN_G", "N");
    if (r.Empty("LOESCHEN")) r.SetNumber("LOESCHEN", Money());
    if (r.Empty("PASSE_AFA")) r.SetNumber("PASSE_AFA", Money());
  }

  // Every account with an opening balance gets the next opening-balance
  // number, and its first booking "Anfangsbestands-Buchung" the same.
  static Status OpeningNumbers(Table& chart, Table& journal) {
    // Works in three passes: collect the accounts and the highest BEST_NR, find the opening
    // bookings, then assign numbers. With a highest number of 7 and accounts 1200 and 1000,
    // account 1000 gets 8 and 1200 gets 9, whatever their order in the file.
    std::vector<std::pair<std::string, uint32_t>> accounts;
    int64_t highest = 0;
    std::vector<char> rec(chart.record_length());
    for (uint32_t r = 1; r <= chart.record_count(); ++r) {
      VX_RETURN_IF_ERROR(chart.Read(r, rec.data()));
      if (rec[0] == '*') continue;
      Rec a(chart, rec.data());
      // Taken from every live account, before the test for an opening balance, so that a new
      // number cannot repeat one held by an account that keeps its own.
      highest = std::max(highest, a.Number("BEST_NR").Truncated());
      if (!a.Text("AB").empty()) accounts.emplace_back(Upper(a.Text("KONTONR")), r);
    }
    // Orders by the account as text, so "10000" comes before "2000"; equal accounts stay in record
    // order.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::map<std::string, uint32_t> first_opening;
    std::vector<char> line(journal.record_length());
    for (uint32_t r = 1; r <= journal.record_count(); ++r) {
      VX_RETURN_IF_ERROR(journal.Read(r, line.data()));
      if (line[0] == '*') continue;
      Rec b(journal, line.data());
      if (b.Text("TEXT").rfind("Anfangsbestands-Buchung", 0) != 0) continue;
      // emplace() does not replace an existing key, so the earliest booking of an account is the
      // one kept.
      first_opening.emplace(Upper(b.Text("KONTONR")), r);
    }
    for (const auto& [account, recno] : accounts) {
      Money number = Money::FromInt(++highest);
      // The buffer still holds the last record read, so the account is read again before one field
      // of it is changed and written back.
      VX_RETURN_IF_ERROR(chart.Read(recno, rec.data()));
      Rec(chart, rec.data()).SetNumber("BEST_NR", number);
      VX_RETURN_IF_ERROR(chart.Write(recno, rec.data()));
      auto b = first_opening.find(account);
      // An account without an opening booking still keeps the number it was just given.
      if (b == first_opening.end()) continue;
      VX_RETURN_IF_ERROR(journal.Read(b->second, line.data()));
      Rec(journal, line.data()).SetNumber("BESTAND", number);
      VX_RETURN_IF_ERROR(journal.Write(b->second, line.data()));
    }
    return Status::Ok();
  }

  // The index files of the year are rebuilt when the year is next opened.
  void RemoveYearIndexes(const std::string& ydir, const std::string& chart) {
    // Index entries carry record numbers, which need not match the newly written tables, so old
    // indexes must not survive the commit. Only files that exist are scheduled.
    std::vector<std::string> names = IndexFilesOf(Place::year);
    for (const std::string& f : ChartIndexFiles(chart)) names.push_back(f);
    for (const std::string& n : names) {
      if (std::optional<std::string> f = Find(ydir + "/" + n)) staging_.RemoveLater(*f);
    }
  }

  FileSystem& fs_;
  std::string dir_;
  Date today_;
  ConversionEvents& events_;
  ConversionStaging staging_;
  ConversionReport report_;
  // Owns the new tables until CloseAll(); drupara_ and param_ point into it.
  std::vector<std::unique_ptr<Table>> open_;
  Table* drupara_ = nullptr;
  Table* param_ = nullptr;
};

}  // namespace

const std::vector<std::string>& ConversionTriggerFiles() {
  // In upper case, as ConversionPending() compares upper-cased names. DRUPARA.ALF, NUMMER.ALF and
  // VXAUF.ALF are converted as well but do not start a conversion by themselves.
  static const std::vector<std::string> files = {
      "ANLAGEN.ALF", "BUCHEN.ALF",  "JAHRGANG.ALF", "KONTEN.ALF",  "KR.ALF",    "MAKRO.ALF",
      "MANDANT.ALF", "MAND_ST.ALF", "OFFPOST.ALF",  "PARAM01.ALF", "STEUER.ALF"};
  return files;
}

// One listing of the directory, not a search per name: every start asks.
bool ConversionPending(FileSystem& fs, const std::string& dir) {
  Result<std::vector<std::string>> names = fs.List(dir);
  // A directory that cannot be listed counts as having nothing to convert; the error is not passed
  // on.
  if (!names.ok()) return false;
  const std::vector<std::string>& triggers = ConversionTriggerFiles();
  for (const std::string& n : *names) {
    if (std::find(triggers.begin(), triggers.end(), Upper(n)) != triggers.end()) return true;
  }
  return false;
}

Result<ConversionReport> ConvertOlderData(FileSystem& fs, const std::string& dir, Date today,
                                          ConversionEvents& events) {
  return Converter(fs, dir, today, events).Run();
}

}  // namespace vx::data
