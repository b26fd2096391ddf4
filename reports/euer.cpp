/*
 * Works out the EÜR from the chart and an assignment of accounts to form lines that is stored in a
 * table of the year directory. YearAssignment reads that table and adds defaults for accounts it
 * lacks, SetAssignment changes one entry, and ComputeEuer needs the finished map. Both table users
 * go the same way: OpenAssignment, then Records, then Append or a rewrite, then Close.
 */
#include "reports/euer.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/record_scanner.h"
#include "data/table.h"
#include "reports/form_tables.h"

namespace vx::reports {
namespace {

namespace zu = data::euerzuo;

// The year's table, created empty when it is missing.
Result<std::unique_ptr<data::Table>> OpenAssignment(data::FileSystem& fs, const data::Dirs& dirs) {
  // The search ignores case, so an existing file is opened under the name it really has; this path
  // is used as it stands only for a new file.
  std::string path = data::JoinPath(dirs.CurrentPath(), zu::kFile);
  Result<std::string> found = data::FindNoCase(fs, path);
  if (found.ok()) return data::Table::Open(fs, *found);
  return data::Table::Create(fs, path, data::FieldDefsOf(data::Spec(data::TableId::euerzuo)));
}

// The record number is kept so that SetAssignment can rewrite the entry in place.
struct Record {
  uint32_t recno;
  std::string kontonr, kz;
};

// Returns trimmed copies, which stay valid after the table is closed. Its field check also covers
// Append, which uses both field indexes unchecked, so it has to run first.
Result<std::vector<Record>> Records(data::Table& t) {
  int k = t.FieldIndex(zu::kKontonr), z = t.FieldIndex(zu::kKz);
  if (k < 0 || z < 0) return Status::Corrupt(data::DamagedText(t.path(), "Feld KONTONR oder KZ fehlt"));
  std::vector<Record> out;
  for (uint32_t r = 1; r <= t.record_count(); ++r) {
    Result<const char*> rec = t.Peek(r);
    if (!rec.ok()) return rec.status();
    // Deleted records leave gaps, so a position in the result is not a record number: with record
    // 2 deleted, the second entry is record 3.
    if (data::IsDeleted(*rec)) continue;
    out.push_back({r, std::string(Trim(data::FieldBytes(*rec, t.fields()[static_cast<size_t>(k)]))),
                   std::string(Trim(data::FieldBytes(*rec, t.fields()[static_cast<size_t>(z)])))});
  }
  return out;
}

Status Append(data::Table& t, const std::string& kontonr, const std::string& kz) {
  std::vector<char> rec(t.record_length());
  // Blanks the whole record first; otherwise bytes outside the two fields would stay the zero
  // bytes of the vector.
  t.Blank(rec.data());
  const data::Field& k = t.fields()[static_cast<size_t>(t.FieldIndex(zu::kKontonr))];
  const data::Field& z = t.fields()[static_cast<size_t>(t.FieldIndex(zu::kKz))];
  data::EncodeText(kontonr, k, rec.data() + k.offset);
  data::EncodeText(kz, z, rec.data() + z.offset);
  Result<uint32_t> n = t.Append(rec.data());
  return n.ok() ? Status::Ok() : n.status();
}

}  // namespace

Result<rules::FormTable> LoadForm(data::FileSystem& fs, const std::string& forms_dir, int year) {
  return LoadYearTable<rules::FormTable>(fs, forms_dir, "EUER", Dos("Anlage EÜR"), year,
                                         rules::ParseFormTable);
}

Result<std::vector<rules::AccountRange>> LoadDefaults(data::FileSystem& fs,
                                                      const std::string& forms_dir) {
  std::string path = data::JoinPath(forms_dir, "EUERKTO.txt");
  Result<std::string> text = data::ReadWholeFile(fs, path);
  if (!text.ok()) return text.status();
  return rules::ParseAccountRanges(*text);
}

Result<std::map<std::string, std::string>> YearAssignment(
    data::Session& session, const data::Dirs& dirs, const std::vector<rules::ChartAccount>& chart,
    const std::vector<rules::AccountRange>& defaults) {
  Result<std::unique_ptr<data::Table>> t = OpenAssignment(session.fs(), dirs);
  if (!t.ok()) return t.status();
  Result<std::vector<Record>> records = Records(**t);
  if (!records.ok()) return records.status();
  std::map<std::string, std::string> out;
  for (const Record& r : *records) out[r.kontonr] = r.kz;
  for (const rules::ChartAccount& a : chart) {
    std::string kontonr(Trim(a.kontonr));
    // An existing entry is kept, "-" included, so a choice once made is not replaced by the
    // default. Chart records 1 and 2 and kinds other than E and A get no default. A number that
    // appears twice in the chart is found in the map the second time and gets one record.
    if (a.recno <= 2 || out.count(kontonr) || (a.art != 'E' && a.art != 'A')) continue;
    std::string kz = rules::DefaultLine(defaults, kontonr);
    if (kz.empty()) continue;  // left for the user: listed before the form
    VX_RETURN_IF_ERROR(Append(**t, kontonr, kz));
    out[kontonr] = kz;
  }
  // A failed close is returned as an error instead of the map.
  VX_RETURN_IF_ERROR((*t)->Close());
  return out;
}

Status SetAssignment(data::Session& session, const data::Dirs& dirs, const std::string& kontonr,
                     const std::string& kz, const rules::FormTable& form) {
  // Checked before the table is opened, so a wrong line neither creates nor changes the file.
  if (kz != "-" && form.FindKz(kz) == nullptr) {
    return Status::Invalid("Die Kennzahl " + kz + Dos(" gibt es in der Anlage EÜR ") +
                           std::to_string(form.year) + " nicht");
  }
  Result<std::unique_ptr<data::Table>> t = OpenAssignment(session.fs(), dirs);
  if (!t.ok()) return t.status();
  Result<std::vector<Record>> records = Records(**t);
  if (!records.ok()) return records.status();
  for (const Record& r : *records) {
    if (r.kontonr != kontonr) continue;
    std::vector<char> rec((*t)->record_length());
    // The full record is read and only the KZ field replaced, so its other fields keep their
    // contents.
    VX_RETURN_IF_ERROR((*t)->Read(r.recno, rec.data()));
    const data::Field& z = (*t)->fields()[static_cast<size_t>((*t)->FieldIndex(zu::kKz))];
    data::EncodeText(kz, z, rec.data() + z.offset);
    VX_RETURN_IF_ERROR((*t)->Write(r.recno, rec.data()));
    return (*t)->Close();
  }
  VX_RETURN_IF_ERROR(Append(**t, kontonr, kz));
  return (*t)->Close();
}

EuerFigures ComputeEuer(rules::FormTable form, const std::vector<rules::ChartAccount>& chart,
                        const std::map<std::string, std::string>& assignment,
                        const rules::RegisterFeed* feed) {
  EuerFigures f;
  // The order matters: ComputeForm needs the inputs by line, and it reads the form before that is
  // moved into the result.
  f.inputs = rules::InputsOf(chart, assignment, feed);
  f.values = rules::ComputeForm(form, f.inputs.by_kz);
  f.form = std::move(form);
  return f;
}

}  // namespace vx::reports
