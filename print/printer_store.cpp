/*
 * Moves the active printer between the globals and two kinds of tables. SequenceFields() ties each
 * sequence's global member to its column names in PARAM01 and DRUPARA, so loading and saving are
 * loops over that list. The single-record functions go through Record: Open fills a buffer, Text
 * or the setters work on it, and Save writes it back. LoadModels opens its table itself, since it
 * walks through the records rather than picking one.
 */
#include "print/printer_store.h"

#include <algorithm>

#include "base/text.h"
#include "data/dbf_field.h"
#include "data/files.h"
#include "data/order.h"
#include "data/record_scanner.h"
#include "data/table.h"
#include "print/sequences.h"

namespace vx::print {
namespace {

using data::Table;

// Record 1 of a table, changed in a buffer and written back.
class Record {
 public:
  // Opens the table read-only unless `write` is set, and loads the record into rec_. A recno of 0
  // or past the last gives Corrupt when reading; when writing it gives a blank buffer with recno_
  // 0, which Save takes as a request to append. With 5 records, recno 6 therefore becomes a new
  // record.
  static Result<Record> Open(data::FileSystem& fs, const std::string& path, uint32_t recno,
                             bool write) {
    data::TableOptions o;
    o.read_only = !write;
    Result<std::unique_ptr<Table>> t = Table::Open(fs, path, o);
    if (!t.ok()) return t.status();
    Record r(std::move(t).value());
    if (recno == 0 || recno > r.table_->record_count()) {
      if (!write) return Status::Corrupt(data::BaseName(path) + ": Datei ohne Datensatz");
      r.rec_.assign(r.table_->record_length(), ' ');
      r.table_->Blank(r.rec_.data());
      r.recno_ = 0;
      return r;
    }
    r.rec_.assign(r.table_->record_length(), ' ');
    VX_RETURN_IF_ERROR(r.table_->Read(recno, r.rec_.data()));
    r.recno_ = recno;
    return r;
  }
  // An absent column reads as empty text, not as an error.
  std::string Text(std::string_view name) const {
    int i = table_->FieldIndex(name);
    if (i < 0) return {};
    return std::string(data::FieldBytes(rec_.data(), table_->fields()[static_cast<size_t>(i)]));
  }
  // Changes only the buffer; a column the table does not have is skipped.
  void SetText(std::string_view name, std::string_view v) {
    int i = table_->FieldIndex(name);
    if (i < 0) return;
    const data::Field& f = table_->fields()[static_cast<size_t>(i)];
    data::EncodeText(v, f, rec_.data() + f.offset);
  }
  // Like SetText, but an encoding failure is returned, so callers must check it before Save.
  Status SetNumber(std::string_view name, int v) {
    int i = table_->FieldIndex(name);
    if (i < 0) return Status::Ok();
    const data::Field& f = table_->fields()[static_cast<size_t>(i)];
    return data::EncodeNumeric(Money::FromInt(v), f, rec_.data() + f.offset);
  }
  // Appends or overwrites by recno_ and closes the table, so it must be the last call on a Record.
  Result<uint32_t> Save(const std::string& index = {}) {
    if (recno_ == 0) {
      Result<uint32_t> n = table_->Append(rec_.data());
      if (!n.ok()) return n.status();
      recno_ = *n;
    } else {
      VX_RETURN_IF_ERROR(table_->Write(recno_, rec_.data()));
    }
    VX_RETURN_IF_ERROR(table_->Flush());
    // The order is local to this block and so is gone before the table it was built on is closed
    // below.
    if (!index.empty()) {
      Result<std::unique_ptr<data::Order>> order =
          data::Order::Create(*table_, index, data::drupara::kByDrucker.key);
      if (!order.ok()) return order.status();
      VX_RETURN_IF_ERROR((*order)->Sync());
    }
    VX_RETURN_IF_ERROR(table_->Close());
    return recno_;
  }
  Table& table() { return *table_; }

 private:
  explicit Record(std::unique_ptr<Table> t) : table_(std::move(t)) {}
  std::unique_ptr<Table> table_;
  std::string rec_;
  uint32_t recno_ = 0;
};

}  // namespace

Status LoadSequences(data::FileSystem& fs, const std::string& param01, app::Globals& g) {
  Result<Record> r = Record::Open(fs, param01, 1, false);
  if (!r.ok()) return r.status();
  for (const SequenceField& f : SequenceFields()) g.*f.text = r->Text(f.param01);
  return Status::Ok();
}

Status LoadActivePrinter(data::FileSystem& fs, const std::string& param01, app::Globals& g) {
  Result<Record> r = Record::Open(fs, param01, 1, false);
  if (!r.ok()) return r.status();
  g.d_dru_cker = r->Text("DRU_CKER");
  for (const SequenceField& f : SequenceFields()) g.*f.text = r->Text(f.param01);
  return Status::Ok();
}

Status SaveActivePrinter(data::FileSystem& fs, const std::string& param01, const app::Globals& g) {
  // An empty table is no error here: the record is then appended.
  Result<Record> r = Record::Open(fs, param01, 1, true);
  if (!r.ok()) return r.status();
  r->SetText("DRU_CKER", g.d_dru_cker);
  for (const SequenceField& f : SequenceFields()) r->SetText(f.param01, g.*f.text);
  VX_RETURN_IF_ERROR(r->SetNumber("LINKS_RAND", g.d_links));
  VX_RETURN_IF_ERROR(r->SetNumber("RECHTS", g.y));
  Result<uint32_t> saved = r->Save();
  return saved.ok() ? Status::Ok() : saved.status();
}

Result<std::vector<PrinterModel>> LoadModels(data::FileSystem& fs, const std::string& drupara) {
  data::TableOptions o;
  o.read_only = true;
  Result<std::unique_ptr<Table>> t = Table::Open(fs, drupara, o);
  if (!t.ok()) return t.status();
  std::vector<PrinterModel> models;
  // The `text` lambda reads this buffer by reference, so it sees the record read last.
  std::string rec((*t)->record_length(), ' ');
  const auto& fields = (*t)->fields();
  auto text = [&](std::string_view name) {
    int i = (*t)->FieldIndex(name);
    return i < 0 ? std::string()
                 : std::string(data::FieldBytes(rec.data(), fields[static_cast<size_t>(i)]));
  };
  for (uint32_t n = 1; n <= (*t)->record_count(); ++n) {
    VX_RETURN_IF_ERROR((*t)->Read(n, rec.data()));
    if (data::IsDeleted(rec.data())) continue;
    PrinterModel m;
    // The number in the table, not the sorted position: SaveModel needs it to find the record
    // again.
    m.recno = n;
    m.name = text("DRUCKER");
    // seq has nine places, so SequenceFields() must not grow past nine entries on its own.
    for (size_t i = 0; i < SequenceFields().size(); ++i) m.seq[i] = text(SequenceFields()[i].drupara);
    models.push_back(std::move(m));
  }
  // Stable, so models with equal names keep their record order.
  std::stable_sort(models.begin(), models.end(),
                   [](const PrinterModel& a, const PrinterModel& b) { return a.name < b.name; });
  return models;
}

Result<uint32_t> SaveModel(data::FileSystem& fs, const std::string& drupara,
                           const std::string& index, uint32_t recno, const app::Globals& g) {
  Result<Record> r = Record::Open(fs, drupara, recno, true);
  if (!r.ok()) return r.status();
  r->SetText("DRUCKER", g.d_dru_cker);
  for (const SequenceField& f : SequenceFields()) r->SetText(f.drupara, g.*f.text);
  return r->Save(index);
}

}  // namespace vx::print
