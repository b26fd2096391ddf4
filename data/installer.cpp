/*
 * Installs in stages: all templates and documents are first read and checked into a Plan in
 * memory, then the target directory is checked, and only then are files written. TargetNames links
 * the last two stages, since the names CheckTarget found unused are the ones Install removes after
 * a failed write. A template problem therefore shows before the target is touched. The functions
 * at the end locate the templates directory for a given program path and feed it to Install.
 */
#include "data/installer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/installer_template.h"
#include "data/paths.h"
#include "data/table.h"

namespace vx::data {
namespace {

Status WriteAll(FileSystem& fs, const std::string& path, std::string_view bytes) {
  Result<std::unique_ptr<File>> f = fs.Create(path);
  if (!f.ok()) return f.status();
  VX_RETURN_IF_ERROR((*f)->WriteAt(0, bytes.data(), bytes.size()));
  return (*f)->Sync();
}

// The length test must come first: for a name shorter than the suffix the unsigned subtraction
// would wrap and substr would throw.
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// The sorted names in `dir` ending in `suffix` (any case).
Result<std::vector<std::string>> ListFiles(FileSystem& fs, const std::string& dir,
                                           std::string_view suffix) {
  Result<std::vector<std::string>> names = fs.List(dir);
  if (!names.ok()) return Status::Invalid("Vorlagen-Verzeichnis " + dir + " nicht lesbar");
  std::vector<std::string> out;
  for (const std::string& n : *names) {
    if (EndsWithNoCase(n, suffix) && !fs.IsDirectory(JoinPath(dir, n))) out.push_back(n);
  }
  // Directory listings come in no fixed order; sorting makes the order of the plan, and which bad
  // template is reported first, the same everywhere.
  std::sort(out.begin(), out.end());
  return out;
}

// A document: UTF-8 with LF in the source tree, cp437 with CR LF installed.
std::string DosText(std::string_view utf8) {
  std::string out;
  // Each LF gets a CR in front and each CR of the input is dropped, so text that already has CR LF
  // does not end up with CR CR LF.
  for (char c : Dos(utf8)) {
    if (c == '\n') out += '\r';
    if (c != '\r') out += c;
  }
  return out;
}

// What will be installed: the parsed tables and the documents.
struct Plan {
  std::vector<TableTemplate> tables;
  std::vector<std::pair<std::string, std::string>> documents;  // name, bytes
};

// The tables every program directory must have (the program makes VXAUF.DBF,
// KORREKT.TMP and EUERZUO.DBF itself).
bool Required(const TableSpec& spec) {
  return spec.shipped;
}

// The pointer goes into plan.tables and becomes invalid when another table is added.
const TableTemplate* FindTable(const Plan& plan, std::string_view file) {
  for (const TableTemplate& t : plan.tables) {
    if (EqualsNoCase(t.file, file)) return &t;
  }
  return nullptr;
}

// Every required table is there, and every chart the register names.
Status CheckComplete(const Plan& plan) {
  for (const TableSpec& spec : AllTables()) {
    if (Required(spec) && FindTable(plan, spec.file) == nullptr) {
      return Status::Invalid(Dos("Vorlage für ") + std::string(spec.file) + " fehlt");
    }
  }
  // The register is dereferenced without a null test. This relies on the loop above having refused
  // a plan that lacks it, which holds as long as the register's spec is marked as shipped.
  for (const TemplateRecord& r : FindTable(plan, kr::kFile)->records) {
    for (const TemplateValue& v : r.values) {
      if (v.field != kr::kRahmname) continue;
      // The name is checked before it is turned into a file name, as AddTemplate does for the
      // templates themselves.
      VX_RETURN_IF_ERROR(CheckChartName(v.text));
      if (FindTable(plan, ChartFileName(v.text)) == nullptr) {
        return Status::Invalid(Dos("Vorlage für den Kontenrahmen ") + v.text + " fehlt");
      }
    }
  }
  return Status::Ok();
}

Status AddTemplate(FileSystem& fs, const std::string& dir, const std::string& name, Plan& plan) {
  Result<std::string> text = ReadWholeFile(fs, JoinPath(dir, name));
  if (!text.ok()) return Status::Invalid("Vorlage " + name + " nicht lesbar");
  Result<TableTemplate> t = ParseTemplate(*text, name);
  if (!t.ok()) return t.status();
  const TableSpec* spec = FindSpec(t->file);
  if (spec == nullptr) {
    // Any other table is a chart of accounts.
    std::string stem = t->file.substr(0, t->file.find('.'));
    // The name must survive the round trip through its stem: DATEV-03.DBF gives DATEV-03, and
    // ChartFileName must give back the same spelling. Since a stem yields one file name, the same
    // stem with another extension is refused.
    if (!CheckChartName(stem).ok() || ChartFileName(stem) != t->file) {
      return Status::Invalid(name + ": unbekannte Datei " + t->file);
    }
    // All charts share one structure, so any of them is checked against the fields of `konten`.
    spec = &Spec(TableId::konten);
  }
  VX_RETURN_IF_ERROR(CheckTemplateStructure(*t, spec->fields));
  // Must run before the table is added, or it would find itself. FindTable ignores case, so names
  // differing only in case count as duplicates.
  if (FindTable(plan, t->file) != nullptr)
    return Status::Invalid(name + ": " + t->file + " doppelt");
  plan.tables.push_back(std::move(t.value()));
  return Status::Ok();
}

Result<Plan> MakePlan(FileSystem& fs, const std::string& templates_dir) {
  Plan plan;
  Result<std::vector<std::string>> names = ListFiles(fs, templates_dir, ".txt");
  if (!names.ok()) return names.status();
  for (const std::string& name : *names)
    VX_RETURN_IF_ERROR(AddTemplate(fs, templates_dir, name, plan));
  // Runs only after the last template is in, because the register can name a chart whose template
  // is read later.
  VX_RETURN_IF_ERROR(CheckComplete(plan));
  std::string docs = JoinPath(templates_dir, "docs");
  for (std::string_view doc : kDocuments) {
    Result<std::string> found = FindNoCase(fs, JoinPath(docs, doc));
    // A failed search is carried on as a failed read, so a document that is absent and one that
    // cannot be read give the same message.
    Result<std::string> text = found.ok() ? ReadWholeFile(fs, *found) : found.status();
    if (!text.ok()) return Status::Invalid("Dokument " + std::string(doc) + " fehlt");
    plan.documents.emplace_back(std::string(doc), DosText(*text));
  }
  return plan;
}

// Writes one value into its field's place within the record buffer `rec`. The field named by `v`
// must exist in `table`, as the index is used unchecked.
Status EncodeValue(Table& table, const TemplateValue& v, char* rec) {
  const Field& f = table.fields()[table.FieldIndex(v.field)];
  char* out = rec + f.offset;
  switch (v.type) {
    case FieldType::character:
      EncodeText(v.text, f, out);
      return Status::Ok();
    case FieldType::numeric:
      return EncodeNumeric(v.number, f, out);
    case FieldType::date:
      EncodeDate(v.date, out);
      return Status::Ok();
    case FieldType::logical:
      EncodeLogical(v.logical, out);
      return Status::Ok();
    case FieldType::memo:
      // The text goes to the table's memo storage and `out` receives only the reference to it,
      // which is why this function needs the open table and not just its fields.
      return table.WriteMemo(v.text, out);
  }
  return Status::Invalid(v.field);
}

Status WriteTable(FileSystem& fs, const std::string& path, const TableTemplate& t) {
  std::vector<FieldDef> defs;
  for (const TemplateField& f : t.fields) defs.push_back({f.name, f.type, f.length, f.decimals});
  Result<std::unique_ptr<Table>> table = Table::Create(fs, path, defs);
  if (!table.ok()) return table.status();
  // One buffer serves all records. Blank resets it each time, so a field the template leaves out
  // does not keep the value of the previous record.
  std::vector<char> rec((*table)->record_length());
  for (const TemplateRecord& r : t.records) {
    (*table)->Blank(rec.data());
    for (const TemplateValue& v : r.values) VX_RETURN_IF_ERROR(EncodeValue(**table, v, rec.data()));
    Result<uint32_t> n = (*table)->Append(rec.data());
    if (!n.ok()) return n.status();
  }
  // The status of Close is passed on, so an error that appears only while closing still fails the
  // installation.
  return (*table)->Close();
}

// The files an installation writes, for the check before and the clean-up
// after a failure.
std::vector<std::string> TargetNames(const Plan& plan) {
  std::vector<std::string> out;
  for (const TableTemplate& t : plan.tables) {
    out.push_back(NewFileName(t.file));
    // A table with a memo field has a second file, as HILFE.DBF has HILFE.DBT. Leaving it out
    // would let the check miss it and the clean-up leave it behind.
    bool memo = std::any_of(t.fields.begin(), t.fields.end(),
                            [](const TemplateField& f) { return f.type == FieldType::memo; });
    if (memo) out.push_back(NewFileName(WithExtension(t.file, ".DBT")));
  }
  for (const auto& [name, bytes] : plan.documents) out.push_back(NewFileName(name));
  return out;
}

Status CheckTarget(FileSystem& fs, const std::string& dir, const Plan& plan) {
  if (!fs.Exists(dir)) {
    if (!fs.MakeDir(dir).ok())
      return Status::Io("Verzeichnis " + dir + " kann nicht angelegt werden");
    // A directory just created holds nothing to collide with, so the checks below are skipped.
    return Status::Ok();
  }
  if (!fs.IsDirectory(dir)) return Status::Exists(dir + " ist kein Verzeichnis");
  // Tested ahead of the single names so that an existing installation gets its own message and not
  // that of a file conflict.
  if (FindNoCase(fs, JoinPath(dir, param01::kFile)).ok()) {
    return Status::Exists("In " + dir + " ist VX-KBR bereits installiert");
  }
  for (const std::string& name : TargetNames(plan)) {
    // The search ignores case: an existing steuer.dbf blocks STEUER.DBF even where the file system
    // would keep both.
    if (FindNoCase(fs, JoinPath(dir, name)).ok()) {
      return Status::Exists("In " + dir + " gibt es bereits die Datei " + name);
    }
  }
  return Status::Ok();
}

// Stops at the first error and leaves what is already written; removing it is the caller's part.
Status WriteAllFiles(FileSystem& fs, const std::string& dir, const Plan& plan) {
  for (const TableTemplate& t : plan.tables) {
    VX_RETURN_IF_ERROR(WriteTable(fs, JoinPath(dir, NewFileName(t.file)), t));
  }
  for (const auto& [name, bytes] : plan.documents) {
    VX_RETURN_IF_ERROR(WriteAll(fs, JoinPath(dir, NewFileName(name)), bytes));
  }
  return Status::Ok();
}

}  // namespace

Status Install(FileSystem& fs, const std::string& dir, const std::string& templates_dir) {
  Result<Plan> plan = MakePlan(fs, templates_dir);
  if (!plan.ok()) return plan.status();
  VX_RETURN_IF_ERROR(CheckTarget(fs, dir, *plan));
  Status written = WriteAllFiles(fs, dir, *plan);
  if (!written.ok()) {
    // The list also holds files that were never reached, so the results of Remove are ignored.
    // CheckTarget has to come before the writing, because this loop deletes by name and could
    // otherwise remove files that were there earlier.
    for (const std::string& name : TargetNames(*plan)) fs.Remove(JoinPath(dir, name));
    return Status::Io("Installation in " + dir + " fehlgeschlagen: " + written.message());
  }
  return Status::Ok();
}

Status InstallProgramDirectory(const std::string& dir, const std::filesystem::path& executable) {
  std::error_code ec;
  // /proc/self/exe is the link Linux keeps to the running program; with `ec` a failure gives an
  // empty path instead of an exception.
  std::filesystem::path exe =
      executable.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec) : executable;
  std::optional<std::filesystem::path> templates = FindTemplatesDir(exe);
  if (!templates) {
    return Status::NotFound("Die Vorlagen der Installation (templates) wurden nicht gefunden");
  }
  return Install(DefaultFileSystem(), dir, templates->string());
}

// Set by the build: the templates of the source tree this program was
// built from, and where an installation puts them relative to the program.
#ifndef VXKBR_SOURCE_TEMPLATES
#define VXKBR_SOURCE_TEMPLATES ""
#endif
#ifndef VXKBR_INSTALLED_TEMPLATES
#define VXKBR_INSTALLED_TEMPLATES "../share/vxkbr/templates"
#endif

std::vector<std::filesystem::path> TemplateCandidates(const std::filesystem::path& executable) {
  std::error_code ec;
  // Resolves symbolic links, so a program started through a link is searched for beside its real
  // file. If that fails, the path is used as given.
  std::filesystem::path exe = std::filesystem::weakly_canonical(executable, ec);
  if (ec) exe = executable;
  const std::filesystem::path dir = exe.parent_path();
  // The order is the order of preference. With the default setting, /opt/vx/bin/vxkbr gives
  // /opt/vx/share/vxkbr/templates as the second entry; an absolute path set by the build would
  // replace `dir` altogether, as operator/ does.
  std::vector<std::filesystem::path> out = {
      dir / "templates",
      dir / VXKBR_INSTALLED_TEMPLATES,
      dir / ".." / "templates",
  };
  if (std::string_view(VXKBR_SOURCE_TEMPLATES) != "") out.emplace_back(VXKBR_SOURCE_TEMPLATES);
  // Folds the ".." parts by text alone, without touching the disk, so candidates that do not exist
  // are kept too.
  for (auto& p : out) p = p.lexically_normal();
  return out;
}

std::optional<std::filesystem::path> FirstTemplatesDir(
    const std::vector<std::filesystem::path>& candidates) {
  std::error_code ec;
  for (const std::filesystem::path& candidate : candidates) {
    // One known template marks the directory, so an empty or unrelated "templates" folder is
    // passed over. With `ec`, a candidate that cannot be examined counts as not found and the
    // search goes on.
    if (std::filesystem::exists(candidate / "PARAM01.txt", ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> FindTemplatesDir(const std::filesystem::path& executable) {
  return FirstTemplatesDir(TemplateCandidates(executable));
}

}  // namespace vx::data
