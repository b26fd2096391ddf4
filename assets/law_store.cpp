/*
 * Turns the rows of the law table into periods and hands them to DepreciationLaw::Make, which
 * checks them as a set. The rows come from an open table or from a parsed template; each source is
 * wrapped in the three readers of RowValues, so that PeriodOf converts both alike. LoadLaw takes
 * the table when the lookup finds it and the template otherwise. A table that is found but cannot
 * be opened or read returns its error and does not fall back to the template.
 */
#include "assets/law_store.h"

#include <functional>
#include <memory>

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/session.h"

namespace vx::assets {
namespace {

namespace ar = data::afarecht;

// One row's values by field name.
struct RowValues {
  std::function<std::string(std::string_view)> text;
  std::function<Money(std::string_view)> number;
  std::function<Date(std::string_view)> date;
};

// The row number counts from 1 and serves only the error message. One unknown REGEL ends the whole
// load, so no law is built from part of a table.
Result<rules::LawPeriod> PeriodOf(const RowValues& r, size_t row) {
  rules::LawPeriod p;
  if (!rules::ParseLawTopic(r.text(ar::kRegel), &p.topic, &p.by_months)) {
    return Status::Invalid("AFARECHT, Zeile " + std::to_string(row) + Dos(": unbekannte Regel ") +
                           r.text(ar::kRegel));
  }
  // Dates are taken over as they come, blank ones included; PeriodOf looks at one row and compares
  // it with no other.
  p.von = r.date(ar::kVon);
  p.bis = r.date(ar::kBis);
  p.faktor = r.number(ar::kFaktor);
  p.prozent = r.number(ar::kProzent);
  p.betrag_von = r.number(ar::kBetrVon);
  p.betrag_bis = r.number(ar::kBetrBis);
  p.text = std::string(TrimRight(r.text(ar::kText)));
  p.quelle = std::string(TrimRight(r.text(ar::kQuelle)));
  p.quelle_datum = r.date(ar::kQDatum);
  return p;
}

// Field names match without regard to case and the first match wins. Null means that the record
// gives no value for the field; the callers turn that into a blank or zero.
const data::TemplateValue* ValueOf(const data::TemplateRecord& rec, std::string_view field) {
  for (const data::TemplateValue& v : rec.values) {
    if (EqualsNoCase(v.field, field)) return &v;
  }
  return nullptr;
}

Result<rules::DepreciationLaw> LawOfTable(data::WorkArea& t) {
  std::vector<rules::LawPeriod> periods;
  VX_RETURN_IF_ERROR(t.GoTop());
  RowValues r;
  r.text = [&t](std::string_view f) { return std::string(t.Raw(f)); };
  // A field that cannot be read counts as zero here and as a blank date below, the same result
  // LawFromTemplate gives for a field its record leaves out.
  r.number = [&t](std::string_view f) {
    Result<expr::Value> v = t.Get(f);
    return v.ok() ? v->number() : Money();
  };
  r.date = [&t](std::string_view f) {
    Result<expr::Value> v = t.Get(f);
    return v.ok() ? v->date() : Date();
  };
  for (size_t row = 1; !t.Eof(); ++row) {
    Result<rules::LawPeriod> p = PeriodOf(r, row);
    if (!p.ok()) return p.status();
    periods.push_back(std::move(*p));
    VX_RETURN_IF_ERROR(t.Skip());
  }
  return rules::DepreciationLaw::Make(std::move(periods));
}

}  // namespace

Result<rules::DepreciationLaw> LawFromTemplate(const data::TableTemplate& t) {
  std::vector<rules::LawPeriod> periods;
  for (size_t i = 0; i < t.records.size(); ++i) {
    const data::TemplateRecord& rec = t.records[i];
    RowValues r;
    r.text = [&rec](std::string_view f) {
      const data::TemplateValue* v = ValueOf(rec, f);
      return v == nullptr ? std::string() : v->text;
    };
    r.number = [&rec](std::string_view f) {
      const data::TemplateValue* v = ValueOf(rec, f);
      return v == nullptr ? Money() : v->number;
    };
    r.date = [&rec](std::string_view f) {
      const data::TemplateValue* v = ValueOf(rec, f);
      return v == nullptr ? Date() : v->date;
    };
    Result<rules::LawPeriod> p = PeriodOf(r, i + 1);
    if (!p.ok()) return p.status();
    periods.push_back(std::move(*p));
  }
  return rules::DepreciationLaw::Make(std::move(periods));
}

Result<rules::DepreciationLaw> LoadLaw(const data::Dirs& dirs,
                                       const std::filesystem::path& executable) {
  Result<std::string> path = dirs.FindInProgramDir(ar::kFile);
  if (path.ok()) {
    // The work area belongs to this session, so the law is built completely, from copied values,
    // before the session goes out of scope.
    data::Session s(dirs.fs());
    data::UseOptions o;
    o.alias = "AFARECHT";
    o.exclusive = false;
    o.read_only = true;
    Result<data::WorkArea*> t = s.Use(*path, o);
    if (!t.ok()) return t.status();
    return LawOfTable(**t);
  }
  std::optional<std::filesystem::path> dir = data::FindTemplatesDir(executable);
  if (!dir) return Status::NotFound(Dos("Die Tabelle AFARECHT.DBF fehlt"));
  data::FileSystem& fs = data::DefaultFileSystem();
  const std::string file = (*dir / "AFARECHT.txt").string();
  Result<std::unique_ptr<data::File>> f = fs.Open(file, data::OpenMode::read_only);
  // Any failure to open the template is reported as the missing table; later failures of size,
  // read or parsing keep their own status.
  if (!f.ok()) return Status::NotFound(Dos("Die Tabelle AFARECHT.DBF fehlt"));
  Result<uint64_t> size = (*f)->Size();
  if (!size.ok()) return size.status();
  std::string text(*size, '\0');
  VX_RETURN_IF_ERROR((*f)->ReadExact(0, text.data(), text.size()));
  Result<data::TableTemplate> t = data::ParseTemplate(text, "AFARECHT.txt");
  if (!t.ok()) return t.status();
  return LawFromTemplate(*t);
}

}  // namespace vx::assets
