/*
 * Turns a field list into a table with one record per field, and such a table back into a field
 * list. Both directions take the column layout from StructureExtendedFields(). Writing passes the
 * fields on without checking them as a structure; reading ends with CheckStructure(), so a bad
 * description is caught before a table is created from it.
 */
#include "data/table_structure.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"

namespace vx::data {

// The order counts: the writer fills these columns as f[0] to f[3], and the reader's bytes(k) uses
// the same numbers.
std::vector<FieldDef> StructureExtendedFields() {
  return {{"FIELD_NAME", FieldType::character, 10, 0},
          {"FIELD_TYPE", FieldType::character, 1, 0},
          {"FIELD_LEN", FieldType::numeric, 3, 0},
          {"FIELD_DEC", FieldType::numeric, 3, 0}};
}

Status CreateStructureExtended(FileSystem& fs, const std::string& path) {
  auto t = Table::Create(fs, path, StructureExtendedFields());
  if (!t.ok()) return t.status();
  return (*t)->Close();
}

Status CopyStructureExtended(FileSystem& fs, const std::vector<FieldDef>& fields,
                             const std::string& path) {
  auto created = Table::Create(fs, path, StructureExtendedFields());
  if (!created.ok()) return created.status();
  Table& t = **created;
  std::vector<char> rec(t.record_length());
  const auto& f = t.fields();
  for (const FieldDef& d : fields) {
    // The buffer is shared by all records, so the previous field's bytes have to go first.
    t.Blank(rec.data());
    EncodeText(d.name, f[0], rec.data() + f[0].offset);
    // The value of a FieldType is its letter, so the cast yields the text to store.
    EncodeText(std::string(1, static_cast<char>(d.type)), f[1], rec.data() + f[1].offset);
    VX_RETURN_IF_ERROR(EncodeNumeric(Money::FromInt(d.length), f[2], rec.data() + f[2].offset));
    VX_RETURN_IF_ERROR(EncodeNumeric(Money::FromInt(d.decimals), f[3], rec.data() + f[3].offset));
    auto r = t.Append(rec.data());
    if (!r.ok()) return r.status();
  }
  return t.Close();
}

Result<std::vector<FieldDef>> ReadStructureExtended(FileSystem& fs, const std::string& path) {
  auto opened = Table::Open(fs, path, TableOptions{.read_only = true, .shared = true});
  if (!opened.ok()) return opened.status();
  Table& t = **opened;
  int idx[4];
  const auto wanted = StructureExtendedFields();
  // Columns are found by name and checked for type, so they may stand in another order or among
  // further columns.
  for (int k = 0; k < 4; ++k) {
    idx[k] = t.FieldIndex(wanted[static_cast<size_t>(k)].name);
    if (idx[k] < 0 || t.fields()[static_cast<size_t>(idx[k])].type != wanted[k].type) {
      return Status::Invalid("Datei " + t.name() + " ist keine Strukturtabelle (Feld " +
                             wanted[k].name + " fehlt)");
    }
  }
  std::vector<FieldDef> out;
  for (uint32_t r = 1; r <= t.record_count(); ++r) {
    auto p = t.Peek(r);
    if (!p.ok()) return p.status();
    // Skipped records still count in r, so a message names the record's real number.
    if ((*p)[0] == '*') continue;
    auto bytes = [&](int k) { return FieldBytes(*p, t.fields()[static_cast<size_t>(idx[k])]); };
    std::string where = "Datei " + t.name() + ", Satz " + std::to_string(r);
    auto len = DecodeNumeric(bytes(2), where);
    if (!len.ok()) return len.status();
    auto dec = DecodeNumeric(bytes(3), where);
    if (!dec.ok()) return dec.status();
    std::string type(Trim(bytes(1)));
    // The type is provisional until its letter has been checked. The casts to int may cut a large
    // value, but the range check below looks at the uncut one.
    FieldDef d{std::string(Trim(bytes(0))), FieldType::character,
               static_cast<int>(len->Truncated()), static_cast<int>(dec->Truncated())};
    if (type.size() != 1 ||
        std::string_view("CNDLM").find(UpperChar(type[0])) == std::string_view::npos) {
      return Status::Invalid(where + ": Feldtyp \"" + type + "\" ist nicht C, N, D, L oder M");
    }
    d.type = static_cast<FieldType>(UpperChar(type[0]));
    // A coarse limit for both numbers; CheckStructure() applies the rules of each type.
    if (len->Truncated() < 0 || len->Truncated() > 255 || dec->Truncated() < 0 ||
        dec->Truncated() > 255) {
      return Status::Invalid(where + Dos(": Länge oder Nachkommastellen außerhalb des Bereichs"));
    }
    out.push_back(std::move(d));
  }
  // Also catches what no single record shows, such as an empty list or two fields of one name.
  Status s = CheckStructure(out);
  if (!s.ok()) return Status::Invalid("Datei " + t.name() + ": " + s.message());
  return out;
}

Status CreateFromStructureExtended(FileSystem& fs, const std::string& extended_path,
                                   const std::string& path) {
  // Reading is finished, and the extended table let go, before the new table is created. A bad
  // description therefore leaves no new file.
  auto fields = ReadStructureExtended(fs, extended_path);
  if (!fields.ok()) return fields.status();
  auto t = Table::Create(fs, path, *fields);
  if (!t.ok()) return t.status();
  return (*t)->Close();
}

}  // namespace vx::data
