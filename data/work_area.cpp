/*
 * Holds one table's current record in a buffer and moves it through the table, either by record
 * number or along a controlling index. Field writes change only the buffer and mark it dirty, and
 * Commit() then carries the old and new bytes to the indexes and the new ones to the table. Moves
 * therefore commit first, because loading a record, or testing one against the filter, overwrites
 * the buffer. The search helpers report their result through recno_, with 0 for nothing found, and
 * the public moves turn that into phantom and flag settings and end by making related areas
 * follow.
 */
#include "data/work_area.h"

#include <cstring>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/dbf_field.h"
#include "data/session.h"

namespace vx::data {

WorkArea::WorkArea(Session& session, int number, std::string alias, std::unique_ptr<Table> table)
    : session_(session), number_(number), alias_(std::move(alias)), table_(std::move(table)) {
  // The buffer gets its full length once, and later loads copy exactly rec_.size() bytes into it.
  rec_.resize(table_->record_length());
  LoadPhantom();
}

WorkArea::~WorkArea() { Close(); }

// Pending changes are flushed while table and orders are still open and before locks are released.
// The orders were opened on this table, so they go before it closes. closed_ is set even after a
// failure, so the destructor's second call does nothing. A flush error takes precedence over one
// from closing.
Status WorkArea::Close() {
  if (closed_) return Status::Ok();
  Status s = Flush();
  Unlock();
  orders_.clear();
  Status t = table_->Close();
  closed_ = true;
  return s.ok() ? t : s;
}

// --- fields -----------------------------------------------------------------

std::string_view WorkArea::Raw(int i) const { return FieldBytes(rec_.data(), field(i)); }

std::string_view WorkArea::Raw(std::string_view name) const {
  int i = FieldIndex(name);
  assert(i >= 0);
  return Raw(i);
}

std::string WorkArea::Where(int i) const {
  return "Datei " + table_->name() + ", Satz " + std::to_string(recno_) + ", Feld " + field(i).name;
}

Status WorkArea::Get(int i, expr::Value& out) {
  // Fields count from 0 here but from 1 in messages, so index 0 is reported as "Nr. 1".
  if (i < 0 || static_cast<size_t>(i) >= field_count()) {
    return Status::Invalid("Datei " + table_->name() + ": kein Feld Nr. " + std::to_string(i + 1));
  }
  const Field& f = field(i);
  std::string_view bytes = Raw(i);
  switch (f.type) {
    case FieldType::character:
      out.SetChar(bytes);
      return Status::Ok();
    case FieldType::numeric: {
      Money m;
      // Where() builds a string, so it is called only after the plain parse has failed.
      // DecodeNumeric then supplies the status that names the place.
      if (!ParseNumeric(bytes, &m)) return DecodeNumeric(bytes, Where(i)).status();
      // Width and decimals are capped: a field with 8 decimals is handed on as having 6.
      out.SetNumber(m, std::min(f.decimals, 6), std::min(f.length, 255));
      return Status::Ok();
    }
    case FieldType::date: {
      Date d;
      if (!ParseDate(bytes, &d)) return DecodeDate(bytes, Where(i)).status();
      out.SetDate(d);
      return Status::Ok();
    }
    case FieldType::logical:
      out.SetLogical(DecodeLogical(bytes));
      return Status::Ok();
    case FieldType::memo: {
      Status s = table_->ReadMemo(bytes, memo_buf_);
      // The status code is kept and only the text gains the location, so callers can still tell
      // kinds of failure apart.
      if (!s.ok()) return Status(s.code(), s.message() + " (" + Where(i) + ")");
      out.SetChar(memo_buf_);
      return Status::Ok();
    }
  }
  return Status::Invalid(Where(i) + ": unbekannter Feldtyp");
}

Result<expr::Value> WorkArea::Get(std::string_view name) {
  int i = FieldIndex(name);
  if (i < 0) return Status::Invalid("Datei " + table_->name() + ": kein Feld " + std::string(name));
  expr::Value v;
  VX_RETURN_IF_ERROR(Get(i, v));
  return v;
}

// Before the first change of a record: keep the bytes the orders know.
Status WorkArea::Touch() {
  if (phantom())
    return Status::Invalid("Datei " + table_->name() + ": kein aktueller Satz (Dateiende)");
  if (table_->read_only())
    return Status::Invalid("Datei " + table_->name() + " ist nur zum Lesen offen");
  // Only the first change takes the snapshot. If a second Put() on the same record copied rec_
  // again, before_ would hold half-changed bytes and the orders could no longer be told the key
  // they have stored.
  if (!dirty_) {
    before_ = rec_;
    dirty_ = true;
  }
  return Status::Ok();
}

Status WorkArea::Put(int i, const expr::Value& v) {
  if (i < 0 || static_cast<size_t>(i) >= field_count()) {
    return Status::Invalid("Datei " + table_->name() + ": kein Feld Nr. " + std::to_string(i + 1));
  }
  const Field& f = field(i);
  auto mismatch = [&] {
    return Status::Invalid(Where(i) + ": ein Wert vom Typ " + std::string(1, v.TypeLetter()) +
                           " passt nicht in ein Feld vom Typ " +
                           std::string(1, static_cast<char>(f.type)));
  };
  char* out = rec_.data() + f.offset;
  switch (f.type) {
    case FieldType::character:
      // In each branch the type is checked before Touch(), so a value of the wrong type leaves a
      // clean record clean.
      if (!v.is_character()) return mismatch();
      VX_RETURN_IF_ERROR(Touch());
      EncodeText(v.str(), f, out);
      return Status::Ok();
    case FieldType::numeric: {
      if (!v.is_numeric()) return mismatch();
      VX_RETURN_IF_ERROR(Touch());
      Status s = EncodeNumeric(v.number(), f, out);
      if (!s.ok()) return Status::Invalid(Where(i) + ": " + s.message());
      return Status::Ok();
    }
    case FieldType::date:
      if (!v.is_date()) return mismatch();
      VX_RETURN_IF_ERROR(Touch());
      EncodeDate(v.date(), out);
      return Status::Ok();
    case FieldType::logical:
      if (!v.is_logical()) return mismatch();
      VX_RETURN_IF_ERROR(Touch());
      EncodeLogical(v.logical(), out);
      return Status::Ok();
    case FieldType::memo: {
      if (!v.is_character()) return mismatch();
      VX_RETURN_IF_ERROR(Touch());
      // The text goes to the memo file at once, while the record holds only this 10-byte pointer.
      // It is received in a local array so that a failed write leaves the field's old pointer in
      // place.
      char pointer[10];
      VX_RETURN_IF_ERROR(table_->WriteMemo(v.str(), pointer));
      std::memcpy(out, pointer, sizeof pointer);
      return Status::Ok();
    }
  }
  return mismatch();
}

Status WorkArea::Put(std::string_view name, const expr::Value& v) {
  int i = FieldIndex(name);
  if (i < 0) return Status::Invalid("Datei " + table_->name() + ": kein Feld " + std::string(name));
  return Put(i, v);
}

// The bytes go through the text encoder whatever the field's type, so a numeric or date field
// takes them unparsed. The caller answers for their form, and a later Get() reports bytes it can't
// read.
Status WorkArea::PutRaw(int i, std::string_view bytes) {
  assert(i >= 0 && static_cast<size_t>(i) < field_count());
  assert(field(i).type != FieldType::memo);
  VX_RETURN_IF_ERROR(Touch());
  EncodeText(bytes, field(i), rec_.data() + field(i).offset);
  return Status::Ok();
}

Status WorkArea::PutRaw(std::string_view name, std::string_view bytes) {
  int i = FieldIndex(name);
  if (i < 0) return Status::Invalid("Datei " + table_->name() + ": kein Feld " + std::string(name));
  // The overload by index only asserts this; here a memo field comes back as an ordinary error.
  if (field(i).type == FieldType::memo) {
    return Status::Invalid(Where(i) + Dos(": ein Memofeld erhält seinen Text über Put"));
  }
  return PutRaw(i, bytes);
}

// --- records ----------------------------------------------------------------

namespace {

// A failed update of the index of `o`, named in the user's terms.
Status Updating(const Order& o, Status s) {
  s.AddContext("beim Aktualisieren von " + BaseName(o.path()));
  return s;
}

}  // namespace

// The orders change first: an index file is marked as being written on the
// disk before its first change, so when the table write then fails (or the
// program dies before the next Flush) the index is rebuilt when next opened
// instead of disagreeing with the table.
Status WorkArea::Commit() {
  if (!dirty_) return Status::Ok();
  std::string_view before(before_.data(), before_.size());
  std::string_view after(rec_.data(), rec_.size());
  // Cleared before anything is written, so a failed commit is not tried again later: Abandon()
  // replaces the buffer and the change is given up.
  dirty_ = false;
  // The change may give the record another key and so another place in the order. The next ordered
  // step has to locate it again.
  order_positioned_ = false;
  for (auto& o : orders_) {
    Status s = o->OnChange(recno_, before, after);
    if (!s.ok()) return Abandon(Updating(*o, s));
  }
  Status s = table_->Write(recno_, rec_.data());
  return s.ok() ? s : Abandon(s);
}

// A change that failed half-way: the record on the disk may be old, new or
// torn. The orders follow the table again if they can, else they stay
// marked half-written and are rebuilt when next opened; the buffer shows
// what the table holds.
Status WorkArea::Abandon(Status s) {
  // Results of the rebuilds are dropped on purpose, since the caller needs the error that started
  // this, which is returned unchanged.
  for (auto& o : orders_) (void)o->Rebuild();
  if (!table_->Read(recno_, rec_.data()).ok()) {
    // LoadPhantom() sets only the bytes and the number, so the flags have to be set beside it.
    LoadPhantom();
    eof_ = bof_ = true;
  }
  return s;
}

Status WorkArea::Flush() {
  if (closed_) return Status::Ok();
  VX_RETURN_IF_ERROR(Commit());
  VX_RETURN_IF_ERROR(table_->Flush());
  for (auto& o : orders_) {
    Status s = o->Sync();
    if (!s.ok()) return Updating(*o, s);
  }
  return Status::Ok();
}

Status WorkArea::AppendBlank() {
  // The buffer is about to be reused for the blank record, so pending changes to the current one
  // must be written first.
  VX_RETURN_IF_ERROR(Commit());
  if (table_->read_only())
    return Status::Invalid("Datei " + table_->name() + " ist nur zum Lesen offen");
  table_->Blank(rec_.data());
  auto recno = table_->Append(rec_.data());
  if (!recno.ok()) {
    // The buffer held the current record: show it again.
    if (eof_ || !table_->Read(recno_, rec_.data()).ok()) GoPhantom(true);
    return recno.status();
  }
  // The record is in the table from here on, and the orders are told its number only now that
  // Append() has assigned it.
  recno_ = *recno;
  bof_ = eof_ = found_ = false;
  order_positioned_ = false;
  if (table_->shared()) {
    // The table locked the new record; it replaces the record lock held.
    if (locked_record_ != 0) table_->UnlockRecord(locked_record_);
    locked_record_ = recno_;
  }
  std::string_view bytes(rec_.data(), rec_.size());
  for (auto& o : orders_) {
    Status s = o->OnAppend(recno_, bytes);
    if (!s.ok()) return Abandon(Updating(*o, s));
  }
  return SyncRelations();
}

Status WorkArea::Delete() {
  VX_RETURN_IF_ERROR(Touch());
  // Byte 0 of a record is the deletion flag: '*' for deleted, blank otherwise. The area stays on
  // the record even while the session hides deleted ones; the next move passes over it.
  rec_[0] = '*';
  return Commit();
}

Status WorkArea::Recall() {
  VX_RETURN_IF_ERROR(Touch());
  rec_[0] = ' ';
  return Commit();
}

// Orders are handed over together for one rebuild. The move to the top then replaces a buffer and
// record number that may no longer match: after packing, what was record 5 may be record 4.
Status WorkArea::AfterRebuild() {
  std::vector<Order*> all;
  for (auto& o : orders_) all.push_back(o.get());
  if (!all.empty()) VX_RETURN_IF_ERROR(Order::RebuildAll(*table_, all));
  return GoTop();
}

Status WorkArea::Pack() {
  VX_RETURN_IF_ERROR(Commit());
  // Record locks go by number, and packing renumbers records, so they are given up first.
  Unlock();
  VX_RETURN_IF_ERROR(table_->Pack());
  return AfterRebuild();
}

Status WorkArea::Zap() {
  VX_RETURN_IF_ERROR(Commit());
  Unlock();
  VX_RETURN_IF_ERROR(table_->Zap());
  return AfterRebuild();
}

// --- moving -----------------------------------------------------------------

Status WorkArea::Load(uint32_t recno) {
  auto p = table_->Peek(recno);
  if (!p.ok()) return p.status();
  std::memcpy(rec_.data(), *p, rec_.size());
  recno_ = recno;
  return Status::Ok();
}

void WorkArea::LoadPhantom() {
  std::memset(rec_.data(), ' ', rec_.size());
  // With 10 records the phantom is number 11, and in an empty table it is 1.
  recno_ = table_->record_count() + 1;
}

// Related areas are not moved here; callers pass the result through Moved() or sync them
// separately. The status is OK in every case, which lets callers return it directly.
Status WorkArea::GoPhantom(bool bof) {
  LoadPhantom();
  eof_ = true;
  bof_ = bof;
  found_ = false;
  order_positioned_ = false;
  return Status::Ok();
}

// With a filter set, this has a side effect: rec_ and recno_ are left on the tested record even
// when it is rejected. Callers must then load a record or set recno_ to 0, and must not hold
// uncommitted changes.
Result<bool> WorkArea::Visible(const char* rec, uint32_t recno) {
  // The deletion test comes first because it needs only the given bytes and leaves the buffer
  // alone.
  if (rec[0] == '*' && session_.hide_deleted()) return false;
  if (!filter_) return true;
  // The filter reads the record from the buffer, so it is loaded first.
  if (rec != rec_.data()) {
    std::memcpy(rec_.data(), rec, rec_.size());
    recno_ = recno;
  }
  if (!relations_.empty()) {
    // The filter may read the children, which follow this record first.
    bool eof = eof_;
    // SyncRelations() sends children to their phantoms while eof_ is set, so the flag is lowered
    // for this call and put back before an error is returned.
    eof_ = false;
    Status s = SyncRelations();
    eof_ = eof;
    VX_RETURN_IF_ERROR(s);
  }
  expr::Value v = session_.EvalIn(*this, *filter_);
  if (!v.is_logical()) {
    throw FatalError(ErrorKind::type, "Filter " + filter_text_ + " ist kein logischer Ausdruck",
                     alias_);
  }
  return v.logical();
}

// Moves in record number order from `from` (exclusive) in direction `dir`
// to the next visible record; recno_ 0 when there is none.
Status WorkArea::NextVisibleNatural(int dir, uint32_t from) {
  uint32_t count = table_->record_count();
  // Signed 64-bit arithmetic lets the walk step down to 0, or past the largest record number,
  // without wrapping round.
  int64_t r = static_cast<int64_t>(from) + dir;
  for (; r >= 1 && r <= count; r += dir) {
    auto p = table_->Peek(static_cast<uint32_t>(r));
    if (!p.ok()) return p.status();
    auto vis = Visible(*p, static_cast<uint32_t>(r));
    if (!vis.ok()) return vis.status();
    if (*vis) return Load(static_cast<uint32_t>(r));
  }
  recno_ = 0;  // ran off the end; the caller decides where to stand
  return Status::Ok();
}

// Along the controlling order from the entry its cursor stands on (that
// one included) in direction `dir` to the first visible record; recno_ 0
// when there is none.
Status WorkArea::VisibleFromCursor(int dir) {
  Order* o = controlling();
  while (o->valid()) {
    uint32_t r = o->recno();
    // An entry past the end of the table is skipped (a rebuild drops it).
    if (r >= 1 && r <= table_->record_count()) {
      auto p = table_->Peek(r);
      if (!p.ok()) return p.status();
      auto vis = Visible(*p, r);
      if (!vis.ok()) return vis.status();
      if (*vis) {
        // The cursor stands on the entry of the record being loaded, so the next step can start
        // without locating it.
        order_positioned_ = true;
        return Load(r);
      }
    }
    VX_RETURN_IF_ERROR(dir > 0 ? o->Next() : o->Prev());
  }
  recno_ = 0;
  order_positioned_ = false;
  return Status::Ok();
}

// The same from the entry after (dir 1) or before (dir -1) the cursor.
Status WorkArea::NextVisibleOrdered(int dir) {
  // Steps from wherever the cursor is, so it must already be on the current record; SkipOne()
  // calls Position() for that.
  Order* o = controlling();
  VX_RETURN_IF_ERROR(dir > 0 ? o->Next() : o->Prev());
  return VisibleFromCursor(dir);
}

// Puts the controlling order's cursor on the current record.
Status WorkArea::Position() {
  Order* o = controlling();
  if (order_positioned_ || o == nullptr) return Status::Ok();
  // The entry is looked up from the record's bytes as well as its number, so the buffer must match
  // what the orders know. Skip() commits before it gets here.
  auto at = o->Locate(recno_, RecordBytes());
  if (!at.ok()) return at.status();
  if (!*at) {
    return Status::Corrupt(DamagedText(o->path(), "Satz " + std::to_string(recno_) + " fehlt"));
  }
  order_positioned_ = true;
  return Status::Ok();
}

// Last step of the public moves: related areas follow only if the move itself succeeded.
Status WorkArea::Moved(Status s) {
  if (!s.ok()) return s;
  return SyncRelations();
}

// The first (dir 1) or last (dir -1) visible record in the controlling
// order; recno_ 0 when there is none.
Status WorkArea::FindEnd(int dir) {
  Order* o = controlling();
  if (o == nullptr) {
    // The start is exclusive, so searching begins just outside the table: with 10 records, from 0
    // the first one tested is 1, and from 11 it is 10.
    return NextVisibleNatural(dir, dir > 0 ? 0 : table_->record_count() + 1);
  }
  VX_RETURN_IF_ERROR(dir > 0 ? o->First() : o->Last());
  return VisibleFromCursor(dir);
}

Status WorkArea::GoEnd(int dir) {
  VX_RETURN_IF_ERROR(Commit());
  VX_RETURN_IF_ERROR(table_->Refresh());
  found_ = false;
  bof_ = eof_ = false;
  VX_RETURN_IF_ERROR(FindEnd(dir));
  // Here the marker 0 ends: GoPhantom() replaces it with the phantom's number, so it isn't left as
  // the current record.
  if (recno_ == 0) return Moved(GoPhantom(true));
  return Moved(Status::Ok());
}

Status WorkArea::GoTop() { return GoEnd(1); }
Status WorkArea::GoBottom() { return GoEnd(-1); }

Status WorkArea::Goto(uint32_t recno) {
  VX_RETURN_IF_ERROR(Commit());
  VX_RETURN_IF_ERROR(table_->Refresh());
  found_ = false;
  // The cursor is not moved now; the first ordered Skip() locates it, so jumps by number cost no
  // index search.
  order_positioned_ = false;
  // With 10 records, Goto(0) and Goto(11) both end on phantom 11 with both flags set.
  if (recno < 1 || recno > table_->record_count()) return Moved(GoPhantom(true));
  bof_ = eof_ = false;
  return Moved(Load(recno));
}

// One step in direction dir, xBase rules at both ends.
Status WorkArea::SkipOne(int dir) {
  if (eof_ && dir > 0) return Status::Ok();
  if (phantom()) {
    if (dir < 0) {
      // From the phantom, one step back is the last visible record.
      VX_RETURN_IF_ERROR(GoBottom());
      if (eof_) bof_ = true;
    }
    return Status::Ok();
  }
  // Kept as a separate value because testing candidates against a filter changes recno_.
  uint32_t from = recno_;
  if (controlling()) {
    VX_RETURN_IF_ERROR(Position());
    VX_RETURN_IF_ERROR(NextVisibleOrdered(dir));
  } else {
    VX_RETURN_IF_ERROR(NextVisibleNatural(dir, from));
  }
  if (recno_ != 0) {
    bof_ = eof_ = false;
    return Status::Ok();
  }
  if (dir > 0) return GoPhantom(false);
  // Before the first record: stand on the first visible one with Bof().
  VX_RETURN_IF_ERROR(GoTop());
  // GoTop() clears the flag when it finds a record, so it has to be set afterwards.
  bof_ = true;
  return Status::Ok();
}

Status WorkArea::Skip(int64_t n) {
  VX_RETURN_IF_ERROR(Commit());
  found_ = false;
  if (n == 0) {
    // A skip of 0 fetches the record from the table again and makes the related areas seek again.
    if (!phantom()) VX_RETURN_IF_ERROR(Load(recno_));
    return Moved(Status::Ok());
  }
  int dir = n > 0 ? 1 : -1;
  bof_ = false;
  for (int64_t i = 0; i < (n > 0 ? n : -n); ++i) {
    VX_RETURN_IF_ERROR(SkipOne(dir));
    // Further steps would change nothing. With 3 visible records in number order, Skip(5) from
    // record 2 reaches 3, then the phantom, and stops after two steps.
    if ((dir > 0 && eof_) || (dir < 0 && bof_)) break;
  }
  return Moved(Status::Ok());
}

Status WorkArea::Seek(const expr::Value& v, bool soft) {
  VX_RETURN_IF_ERROR(Commit());
  Order* o = controlling();
  if (o == nullptr) return Status::Invalid(alias_ + ": Suchen braucht einen Index");
  auto key = o->SeekKey(v);
  if (!key.ok()) return key.status();
  std::string k = *key;
  if (session_.exact() && v.is_character()) {
    // With EXACT on, "AB " is searched as "AB". The entry "AB   " then matches because its rest is
    // blank, while "ABC  " shares the prefix but fails.
    k = std::string(TrimRight(k));  // the rest must then be blanks
  }
  found_ = false;
  bof_ = eof_ = false;
  auto hit = o->Seek(k);
  if (!hit.ok()) return hit.status();
  // Entries of hidden records are passed over, so the cursor may now be on a different key than
  // the search hit. That is why the match is worked out below from the entry reached and not from
  // `hit`.
  VX_RETURN_IF_ERROR(VisibleFromCursor(1));
  if (recno_ != 0) {
    std::string_view at = o->key();
    bool match = at.substr(0, k.size()) == k;
    if (match && session_.exact() && v.is_character()) match = IsBlank(at.substr(k.size()));
    found_ = match;
    order_positioned_ = true;
    // With keys 10 and 20, a soft search for 15 stays on 20 with Found() false and Eof() false;
    // without `soft` it goes on to the phantom.
    if (match || soft) return Moved(Status::Ok());
  }
  Status s = GoPhantom(false);
  found_ = false;
  return Moved(s);
}

// --- orders -------------------------------------------------------------------

Status WorkArea::SetIndexes(const std::vector<IndexRef>& indexes, bool keep_foreign) {
  // The old orders are closed before the new ones are opened, so if opening fails the area is left
  // without indexes, in record number order.
  VX_RETURN_IF_ERROR(CloseIndexes());
  if (indexes.empty()) return Status::Ok();
  IndexOptions options;
  options.keep_foreign = keep_foreign;
  auto opened = Order::OpenAll(*table_, indexes, options);
  if (!opened.ok()) return opened.status();
  orders_ = std::move(*opened);
  order_ = 1;
  order_positioned_ = false;
  return Status::Ok();
}

Status WorkArea::AddIndex(const std::string& path, std::string_view key) {
  VX_RETURN_IF_ERROR(Commit());
  auto o = Order::Open(*table_, path, key);
  if (!o.ok()) return o.status();
  orders_.push_back(std::move(*o));
  // The new index takes control only when it is the sole one open. With others open and order 0
  // chosen, record number order stays in force.
  if (order_ == 0 && orders_.size() == 1) order_ = 1;
  return Status::Ok();
}

Status WorkArea::CreateIndex(const std::string& path, std::string_view key) {
  VX_RETURN_IF_ERROR(CloseIndexes());
  VX_RETURN_IF_ERROR(table_->Flush());
  auto o = Order::Create(*table_, path, key);
  if (!o.ok()) return o.status();
  orders_.push_back(std::move(*o));
  order_ = 1;
  order_positioned_ = false;
  return GoTop();
}

Status WorkArea::CloseIndexes() {
  VX_RETURN_IF_ERROR(Commit());
  VX_RETURN_IF_ERROR(table_->Flush());
  Status first;
  for (auto& o : orders_) {
    // Each order is synced even after another has failed, unlike in Flush(), and the first error
    // is reported once all are closed. A failed commit or table flush returns earlier, with the
    // orders still open.
    Status s = o->Sync();
    if (first.ok() && !s.ok()) first = Updating(*o, s);
  }
  orders_.clear();
  order_ = 0;
  order_positioned_ = false;
  return first;
}

Status WorkArea::Reindex() {
  VX_RETURN_IF_ERROR(Commit());
  VX_RETURN_IF_ERROR(table_->Flush());
  return AfterRebuild();
}

Status WorkArea::SetOrder(int n) {
  if (n < 0 || n > order_count()) {
    return Status::Invalid(alias_ + ": kein Index Nr. " + std::to_string(n));
  }
  VX_RETURN_IF_ERROR(Commit());
  order_ = n;
  // The flag described the cursor of the order chosen before, so it can't be carried over to this
  // one.
  order_positioned_ = false;
  return Status::Ok();
}

// --- filter and relations -------------------------------------------------------

Status WorkArea::SetFilter(std::string_view expression) {
  if (IsBlank(expression)) {
    filter_.reset();
    filter_text_.clear();
    return Status::Ok();
  }
  // The text is compiled before anything is replaced, so one that doesn't compile leaves the
  // former filter working.
  auto e = expr::TryCompile(expression);
  if (!e.ok()) return Status::Invalid(e.status().message());
  filter_ = *e;
  filter_text_ = std::string(expression);
  return Status::Ok();
}

Status WorkArea::SetRelation(WorkArea& child, std::string_view key) {
  // Syncing follows relations from area to area, so a circle would recurse without end. If A
  // already leads to B and B to C, a relation from C to A is refused.
  if (&child == this || child.Reaches(this)) {
    return Status::Invalid(alias_ + Dos(": Verknüpfung mit ") + child.alias() + " liefe im Kreis");
  }
  auto e = expr::TryCompile(key);
  if (!e.ok()) return Status::Invalid(e.status().message());
  relations_.push_back({&child, *e});
  return SyncRelations();
}

void WorkArea::ClearRelations() { relations_.clear(); }

bool WorkArea::Reaches(const WorkArea* area) const {
  for (const Relation& r : relations_) {
    // This recursion ends because SetRelation() refuses circles.
    if (r.child == area || r.child->Reaches(area)) return true;
  }
  return false;
}

void WorkArea::ForgetChild(const WorkArea* child) {
  // Relations hold plain pointers, so one left behind would dangle once the child is destroyed.
  std::erase_if(relations_, [child](const Relation& r) { return r.child == child; });
}

Status WorkArea::SyncRelations() {
  for (Relation& r : relations_) {
    WorkArea& child = *r.child;
    // On the phantom the key is not evaluated. Each child commits, since its buffer is about to be
    // blanked, and then passes the phantom state to its own children, because GoPhantom() doesn't.
    if (eof_) {
      VX_RETURN_IF_ERROR(child.Commit());
      VX_RETURN_IF_ERROR(child.GoPhantom(false));
      VX_RETURN_IF_ERROR(child.SyncRelations());
      continue;
    }
    expr::Value v = session_.EvalIn(*this, *r.key);
    if (child.controlling() != nullptr) {
      // Seek() and Goto() end with the child's own sync, so grandchildren follow without further
      // work here.
      VX_RETURN_IF_ERROR(child.Seek(v));
    } else if (v.is_numeric()) {
      int64_t n = v.number().Truncated();
      // Numbers outside the record range become 0, which Goto() turns into the phantom. Without
      // the check, 4294967297 would be cut to 32 bits and land on record 1. Fractions are dropped
      // first, so 2.9 means record 2.
      VX_RETURN_IF_ERROR(child.Goto(n < 1 || n > UINT32_MAX ? 0 : static_cast<uint32_t>(n)));
    } else {
      return Status::Invalid(child.alias() + Dos(": Verknüpfung über ") + r.key->text() +
                             " braucht einen Index oder eine Satznummer");
    }
  }
  return Status::Ok();
}

// --- locks ----------------------------------------------------------------------

Status WorkArea::LockRecord() {
  if (phantom()) return Status::Invalid(alias_ + ": kein aktueller Satz zum Sperren");
  if (locked_record_ == recno_) return Status::Ok();
  if (locked_record_ != 0) table_->UnlockRecord(locked_record_);
  // 0 means no record lock is held. It is set before the new lock is tried, so a refusal leaves no
  // stale number behind, though the former lock is already gone.
  locked_record_ = 0;
  VX_RETURN_IF_ERROR(table_->LockRecord(recno_));
  locked_record_ = recno_;
  return Status::Ok();
}

Status WorkArea::LockFile() { return table_->LockFile(); }

void WorkArea::Unlock() {
  if (locked_record_ != 0) table_->UnlockRecord(locked_record_);
  locked_record_ = 0;
  table_->UnlockFile();
}

// --- copies -----------------------------------------------------------------------

Status WorkArea::CopyStructure(const std::string& path) {
  auto t = Table::Create(session_.fs(), path, table_->Structure());
  if (!t.ok()) return t.status();
  return (*t)->Close();
}

Status WorkArea::CopyTo(const std::string& path) {
  VX_RETURN_IF_ERROR(Commit());
  auto created = Table::Create(session_.fs(), path, table_->Structure());
  if (!created.ok()) return created.status();
  Table& out = **created;
  // Remembered before GoTop() moves away, as the copy is driven by this area's own pointer and so
  // obeys its filter and order.
  uint32_t back = recno_;
  bool was_eof = eof_;
  std::vector<char> copy(rec_.size());
  Status s = GoTop();
  while (s.ok() && !eof_) {
    // Memo pointers are valid only in their own file. The outgoing record is a separate copy in
    // which they are overwritten with pointers into the new file, while rec_ stays as loaded.
    copy = rec_;
    for (size_t i = 0; s.ok() && i < field_count(); ++i) {
      const Field& f = field(static_cast<int>(i));
      if (f.type != FieldType::memo) continue;
      s = table_->ReadMemo(FieldBytes(rec_.data(), f), memo_buf_);
      if (s.ok()) s = out.WriteMemo(memo_buf_, copy.data() + f.offset);
    }
    if (s.ok()) s = out.Append(copy.data()).status();
    if (s.ok()) s = Skip(1);
  }
  // Closing and returning to the old position happen even after an error, and the earliest error
  // is the one reported.
  Status closed = out.Close();
  if (s.ok()) s = closed;
  // Goto() ignores visibility, so a starting record that the filter hides is restored too.
  Status moved = was_eof ? GoPhantom(false) : Goto(back);
  return s.ok() ? moved : s;
}

Status WorkArea::AppendRecordFrom(Table& source, const char* rec, const std::vector<int>& map) {
  VX_RETURN_IF_ERROR(AppendBlank());
  if (rec[0] == '*') rec_[0] = '*';
  // AppendBlank() has already written a blank record and given its key to the orders. The change
  // is therefore opened by hand with a blank before_; Touch() would copy rec_, which may already
  // carry the deletion flag.
  dirty_ = true;
  before_.assign(rec_.size(), ' ');
  table_->Blank(before_.data());
  for (size_t i = 0; i < map.size(); ++i) {
    int j = map[i];
    if (j < 0) continue;
    const Field& from = source.fields()[static_cast<size_t>(j)];
    const Field& to = field(static_cast<int>(i));
    std::string_view bytes = FieldBytes(rec, from);
    char* out = rec_.data() + to.offset;
    if (to.type == FieldType::numeric &&
        (from.length != to.length || from.decimals != to.decimals)) {
      auto m = DecodeNumeric(bytes, "Datei " + source.name() + ", Feld " + from.name);
      if (!m.ok()) return m.status();
      // A blank number stays blank in the new record instead of becoming 0.
      if (!IsBlank(bytes)) VX_RETURN_IF_ERROR(EncodeNumeric(*m, to, out));
    } else if (to.type == FieldType::memo) {
      // The source's pointer would mean nothing in this table's memo file, so the text itself is
      // carried across.
      VX_RETURN_IF_ERROR(source.ReadMemo(bytes, memo_buf_));
      VX_RETURN_IF_ERROR(table_->WriteMemo(memo_buf_, out));
    } else {
      // Also takes numeric fields whose width and decimals agree, so their digits are copied
      // without being decoded.
      EncodeText(TrimRight(bytes), to, out);
    }
  }
  return Commit();
}

Status WorkArea::AppendFrom(const std::string& path, uint32_t up_to) {
  VX_RETURN_IF_ERROR(Commit());
  // A table open in another area of this session is read through that area.
  std::unique_ptr<Table> opened;
  Table* from = nullptr;
  if (WorkArea* other = session_.FindByPath(path)) {
    if (other == this)
      return Status::Invalid(alias_ +
                             Dos(": eine Tabelle kann nicht an sich selbst angefügt werden"));
    // Puts that area's unsaved change into its table, which is read directly below. Its record
    // pointer doesn't move, and its filter has no effect on what is appended.
    VX_RETURN_IF_ERROR(other->Commit());
    from = &other->table();
  } else {
    auto t = Table::Open(session_.fs(), path, TableOptions{.read_only = true, .shared = true});
    if (!t.ok()) return t.status();
    opened = std::move(*t);
    from = opened.get();
  }
  Table& source = *from;
  // map[i] is the source field for field i here, or -1 to leave it blank. With fields A, B, C here
  // and C, A in the source, types agreeing, it becomes 1, -1, 0.
  std::vector<int> map(field_count(), -1);
  for (size_t i = 0; i < field_count(); ++i) {
    int j = source.FieldIndex(field(static_cast<int>(i)).name);
    if (j >= 0 && source.fields()[static_cast<size_t>(j)].type == field(static_cast<int>(i)).type) {
      map[i] = j;
    }
  }
  std::vector<char> rec(source.record_length());
  uint32_t last = source.record_count();
  // A limit beyond the end has no effect: with 3 source records, an `up_to` of 5 still reads 3.
  if (up_to > 0 && up_to < last) last = up_to;
  for (uint32_t r = 1; r <= last; ++r) {
    VX_RETURN_IF_ERROR(source.Read(r, rec.data()));
    if (rec[0] == '*' && session_.hide_deleted()) continue;
    Status s = AppendRecordFrom(source, rec.data(), map);
    if (!s.ok()) {
      return Status(s.code(), s.message() + Dos(" (beim Anfügen von Satz ") + std::to_string(r) +
                                  " aus " + source.name() + ")");
    }
  }
  return Status::Ok();
}

}  // namespace vx::data
