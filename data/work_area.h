// A work area: one open table with its open orders (index files), a
// record pointer, a filter and relations to other work areas, as xBase
// programs use them. Work areas live in a Session (session.h), which owns
// them and knows the switches that change what they show (DELETED).
//
// Record pointer, exactly as xBase defines it:
//   * Visible records are those not deleted (while the session hides
//     deleted records) for which the filter is true.
//   * GoTop/GoBottom go to the first/last visible record in the
//     controlling order (record number order with order 0). With no
//     visible record, both Bof() and Eof() are true and the area stands on
//     the phantom record.
//   * The phantom record has the number RecCount() + 1 and every field
//     blank. Skipping past the last visible record goes there and sets
//     Eof(); skipping before the first visible one stays on it and sets
//     Bof(). Skip(-1) from the phantom goes to the last visible record.
//   * Goto(n) goes to record n whether visible or not; a number outside
//     1..RecCount() goes to the phantom with Bof() and Eof() true.
//   * Found() is set by Seek() and cleared by every other move.
//
// Changes are made in a record buffer and written to the table (and every
// open order) when the pointer leaves the record, on Commit(), Flush() and
// Close(). Appended records are written at once. Flush() makes everything
// durable: the table first, then the orders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/expr/expr.h"
#include "data/expr/value.h"
#include "data/files.h"
#include "data/order.h"
#include "data/table.h"

namespace vx::data {

class Session;

// Invariant: rec_ holds the current record (or blanks on the phantom);
// when dirty_, before_ holds the record as the table and orders have it.
class WorkArea {
 public:
  WorkArea(Session& session, int number, std::string alias, std::unique_ptr<Table> table);
  ~WorkArea();  // Close(); a failure is lost, so callers Close() first
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  const std::string& alias() const { return alias_; }
  Table& table() { return *table_; }
  Session& session() { return session_; }

  // Writes the record buffer, flushes table and orders and closes them.
  Status Close();

  // --- fields ---------------------------------------------------------------
  size_t field_count() const { return table_->fields().size(); }
  const Field& field(int i) const { return table_->fields()[static_cast<size_t>(i)]; }
  // The index of a field by name (any case), or -1.
  int FieldIndex(std::string_view name) const { return table_->FieldIndex(name); }

  // The stored bytes of a field in the current record (blanks on the
  // phantom). Valid until the record buffer changes.
  // REQUIRES: 0 <= i < field_count().
  std::string_view Raw(int i) const;
  std::string_view Raw(std::string_view name) const;  // REQUIRES: the field exists
  // The whole record buffer, deletion flag first.
  std::string_view RecordBytes() const { return {rec_.data(), rec_.size()}; }

  // The value of a field: character fields as their padded bytes, numbers
  // with the field's width and decimals, dates, logicals, memo fields as
  // their text. Corrupt (naming the file, record and field) when the bytes
  // are not a value of the field's type; invalid for an unknown field.
  Status Get(int i, expr::Value& out);
  Result<expr::Value> Get(std::string_view name);

  // REPLACE: stores `v` in the field of the current record. Invalid when
  // there is no current record (the phantom), the value's type does not
  // fit the field, a number does not fit its width, or the table is
  // read-only. Character values are cut or padded to the field's width.
  Status Put(int i, const expr::Value& v);
  Status Put(std::string_view name, const expr::Value& v);
  // Stores raw bytes (cut or blank-padded to the width) without a check of
  // their form. REQUIRES: not a memo field.
  Status PutRaw(int i, std::string_view bytes);
  Status PutRaw(std::string_view name, std::string_view bytes);

  // --- records --------------------------------------------------------------
  uint32_t RecNo() const { return recno_; }
  uint32_t RecCount() const { return table_->record_count(); }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool Found() const { return found_; }
  // The current record is marked deleted (false on the phantom).
  bool Deleted() const { return !phantom() && rec_[0] == '*'; }

  // Appends a blank record and goes to it (Eof() and Bof() false). On a
  // shared table the new record is locked (releasing the record lock held
  // before); another program's file lock gives a locked Status.
  Status AppendBlank();
  // Marks / unmarks the current record deleted; it stays current.
  // REQUIRES nothing; invalid on the phantom.
  Status Delete();
  Status Recall();
  // Writes the record buffer to the table and orders.
  Status Commit();
  // Commit, then makes the table and every order durable.
  Status Flush();
  // Removes deleted records / all records, rebuilds every order and goes
  // to the top. REQUIRES: the table is open exclusively (else invalid).
  Status Pack();
  Status Zap();

  // --- moving ---------------------------------------------------------------
  Status GoTop();
  Status GoBottom();
  Status Goto(uint32_t recno);
  Status Skip(int64_t n = 1);

  // Seek through the controlling order: positions at the first visible
  // record whose key starts with the key of `v` (a shorter character value
  // is a prefix; with the session's EXACT switch the whole key must equal
  // it, trailing blanks aside). Not found: on the phantom (Eof()), or with
  // `soft` at the first record with a greater key. Sets Found(). Invalid
  // without a controlling order or when `v` has another type than the key.
  Status Seek(const expr::Value& v, bool soft = false);

  // --- orders ---------------------------------------------------------------
  // Opens index files in this order (replacing those open); the first is
  // the controlling order. Missing or stale ones are rebuilt.
  Status SetIndexes(const std::vector<IndexRef>& indexes, bool keep_foreign = false);
  // Opens one more index file (not the controlling one).
  Status AddIndex(const std::string& path, std::string_view key);
  // INDEX ON key TO path: creates the index file from the table, closes
  // the other orders and makes the new one the only, controlling order.
  Status CreateIndex(const std::string& path, std::string_view key);
  Status CloseIndexes();
  // Rebuilds every open order from the table.
  Status Reindex();
  // SET ORDER TO n: 0 = record number order, 1.. = the open orders in
  // their opening order. Invalid outside 0..order_count(). The record
  // pointer stays where it is.
  Status SetOrder(int n);
  int order_number() const { return order_; }
  int order_count() const { return static_cast<int>(orders_.size()); }
  // The controlling order, nullptr for record number order.
  Order* controlling() { return order_ == 0 ? nullptr : orders_[order_ - 1].get(); }
  Order& order(int n) { return *orders_[static_cast<size_t>(n - 1)]; }

  // --- filter and relations -------------------------------------------------
  // SET FILTER TO: invalid (with the message of the expression language)
  // when the text does not compile. An empty text clears the filter. The
  // record pointer does not move (xBase: the next move applies it).
  Status SetFilter(std::string_view expression);
  const std::string& filter() const { return filter_text_; }
  // SET RELATION TO key INTO child: after every move of this area the
  // child seeks the value of `key` (evaluated in this area) through its
  // controlling order, or goes to that record number when it has none.
  // Invalid when the text does not compile or the relations would run in
  // a circle (child is this area or relates back to it).
  Status SetRelation(WorkArea& child, std::string_view key);
  void ClearRelations();
  // True when a relation of this area leads (directly or on) into `area`.
  bool Reaches(const WorkArea* area) const;
  // Drops relations into `child` (it is being closed).
  void ForgetChild(const WorkArea* child);

  // --- locks (shared tables) ------------------------------------------------
  // Locks the current record (releasing the record lock held before) /
  // the whole file. locked when another program holds it.
  Status LockRecord();
  Status LockFile();
  void Unlock();

  // --- copies ---------------------------------------------------------------
  // COPY STRUCTURE TO: an empty table with this structure.
  Status CopyStructure(const std::string& path);
  // COPY TO: a new table with the visible records in the controlling order
  // (memo texts copied into the new memo file). The pointer returns to
  // where it was.
  Status CopyTo(const std::string& path);
  // APPEND FROM: appends the records of another table (deleted ones only
  // while the session shows deleted records), field by field where the
  // names and types agree; numbers are re-formatted to this table's width
  // (invalid, naming the record, when one does not fit: records appended
  // before it stay). Every open order is kept up to date. `up_to` > 0 takes
  // only the records numbered up to it.
  Status AppendFrom(const std::string& path, uint32_t up_to = 0);

 private:
  bool phantom() const { return eof_; }
  Status Load(uint32_t recno);
  void LoadPhantom();
  Status GoPhantom(bool bof);
  Result<bool> Visible(const char* rec, uint32_t recno);
  Status Moved(Status s);
  Status SyncRelations();
  Status Position();
  Status FindEnd(int dir);
  Status GoEnd(int dir);
  Status NextVisibleNatural(int dir, uint32_t from);
  Status VisibleFromCursor(int dir);
  Status NextVisibleOrdered(int dir);
  Status SkipOne(int dir);
  Status Touch();
  Status Abandon(Status s);
  std::string Where(int field) const;
  Status AfterRebuild();
  Status AppendRecordFrom(Table& source, const char* rec, const std::vector<int>& map);

  Session& session_;
  int number_;
  std::string alias_;
  std::unique_ptr<Table> table_;
  std::vector<std::unique_ptr<Order>> orders_;
  int order_ = 0;
  std::vector<char> rec_;
  std::vector<char> before_;
  std::string memo_buf_;
  uint32_t recno_ = 0;
  bool bof_ = true;
  bool eof_ = true;
  bool found_ = false;
  bool dirty_ = false;
  bool order_positioned_ = false;  // the controlling order's cursor is on recno_
  uint32_t locked_record_ = 0;
  std::string filter_text_;
  expr::ExpressionPtr filter_;
  struct Relation {
    WorkArea* child;
    expr::ExpressionPtr key;
  };
  std::vector<Relation> relations_;
  bool closed_ = false;
};

}  // namespace vx::data
