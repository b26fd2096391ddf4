/*
 * Keeps a B+tree index file consistent across crashes and concurrent writers, and walks it with
 * cursors. Create starts an empty tree and Open takes one from header page 0, both over one page
 * cache. Insert and Erase go through BeginWrite, which puts the writing flag on disk, and end in
 * Finish, which trims the cache and keeps a failure in broken_. Sync closes the cycle with the
 * pages first and then a header without the flag. A bulk build runs BeginBuild, AddSorted and
 * FinishBuild, with loader_ blocking other changes meanwhile. Cursors keep a copy of their entry
 * and look it up again once the file's version has moved.
 */
#include "data/index_file.h"

#include <cstring>
#include <vector>

#include "base/cp437.h"
#include "base/text.h"

namespace vx::data {

namespace {

constexpr char kMagic[8] = {'V', 'X', 'K', 'B', 'R', 'N', 'D', 'X'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kWritingFlag = 1;
constexpr uint32_t kMinPage = 128;
constexpr uint32_t kMaxPage = 65536;
constexpr uint32_t kMaxHeight = 32;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened before the shift: as a promoted int, a value of 128 or more shifted by
// 24 would run into the sign bit.
uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const uint8_t* p) { return Get32(p) | (uint64_t{Get32(p + 4)} << 32); }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Low byte first, so 0x12345678 is stored as 78 56 34 12 on any host.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}
void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// A power of two has a single bit set, so n & (n - 1) clears it to 0: 4096 & 4095 is 0, 4097 &
// 4096 is not. Zero would pass that test but falls to the lower bound.
bool ValidPageSize(uint32_t n) { return n >= kMinPage && n <= kMaxPage && (n & (n - 1)) == 0; }

// A damaged index file: "Datei NAME ist beschädigt (what)".
Status Bad(const std::string& file, std::string_view what) {
  return Status::Corrupt(DamagedText(file, what));
}

// "Datei NAME", the start of the index's other messages.
std::string FileText(const std::string& path) { return "Datei " + BaseName(path); }

// The identity checks shared by Create and Open: a message, or "" when fine.
std::string IdentityProblem(const IndexIdentity& id, uint32_t page_size) {
  // The expression must fit behind the fixed fields of the one header page: with 128-byte pages
  // that leaves 128 - 66 = 62 bytes, and from 512 bytes on the limit of 255 decides.
  if (id.expression.size() > static_cast<size_t>(IndexFile::kMaxExpression) ||
      id.expression.size() + IndexFile::kHeaderFixed > page_size) {
    return Dos("Schlüsselausdruck zu lang");
  }
  // Numeric and date keys have one fixed encoded length; a character key passes here and is
  // bounded by the range test below.
  const bool length_fits = id.type == KeyType::numeric ? id.key_length == kNumericKeyLength
                           : id.type == KeyType::date  ? id.key_length == kDateKeyLength
                                                       : true;
  if (!length_fits || id.key_length < 1 || id.key_length > kMaxKeyLength) {
    return Dos("falsche Schlüssellänge");
  }
  // The tree stores key and record number as one entry, so their sum has to stay within what a
  // page allows.
  if (id.key_length + kRecnoLength > BTree::MaxEntrySize(page_size)) {
    return Dos("Schlüssel zu lang für die Seitengröße");
  }
  return "";
}

// Expressions compare without regard to case and blanks ("UPPER( kontonr )"
// is the key "upper(kontonr)").
std::string NormalExpression(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t') out += LowerChar(c);
  }
  return out;
}

// The magic, version, page size and key of a header page.
Result<IndexIdentity> ParseIdentity(const uint8_t* h, const std::string& file, uint32_t page_size) {
  if (std::memcmp(h + 4, kMagic, sizeof(kMagic)) != 0) {
    return Bad(file, "keine Indexdatei dieses Programms");
  }
  if (Get16(h + 12) != kVersion) return Bad(file, "unbekannte Version des Indexformats");
  // Open took the page size from this same field, so this matters on a later refresh, when the
  // cache is already bound to the old size.
  if (Get32(h + 16) != page_size) return Bad(file, Dos("Seitengröße geändert"));
  IndexIdentity id;
  if (!IsKeyType(static_cast<char>(h[20]))) return Bad(file, Dos("falscher Schlüsseltyp"));
  id.type = static_cast<KeyType>(h[20]);
  id.key_length = Get16(h + 22);
  const uint16_t expr_len = Get16(h + 64);
  // Checked before the assign below, which would otherwise read past the end of the page buffer.
  if (expr_len > IndexFile::kMaxExpression ||
      uint32_t{expr_len} + IndexFile::kHeaderFixed > page_size) {
    return Bad(file, Dos("falsche Länge des Schlüsselausdrucks"));
  }
  id.expression.assign(reinterpret_cast<const char*>(h + IndexFile::kHeaderFixed), expr_len);
  if (!IdentityProblem(id, page_size).empty()) return Bad(file, Dos("falsche Schlüssellänge"));
  return id;
}

// The tree numbers of a header against each other and the file size.
Status CheckShape(const TreeShape& shape, const std::string& file, uint32_t page_size,
                  uint64_t size) {
  // The product is taken in 64 bits so that a large page count cannot wrap. A longer file passes:
  // 3 pages of 4096 need at least 12288 bytes.
  if (shape.pages < 1 || uint64_t{shape.pages} * page_size > size) {
    return Bad(file, Dos("Seitenzahl passt nicht zur Dateigröße"));
  }
  // Page 0 is the header, so 0 serves as "none" for both numbers and passes here because pages is
  // at least 1.
  if (shape.root >= shape.pages || shape.free_head >= shape.pages) {
    return Bad(file, Dos("Seitennummer außerhalb des Bereichs"));
  }
  // Root, height and entry count are either all zero (an empty tree) or all nonzero.
  if (shape.height > kMaxHeight || (shape.root == 0) != (shape.height == 0) ||
      (shape.root == 0) != (shape.entries == 0)) {
    return Bad(file, "Indexbaum unstimmig");
  }
  return Status::Ok();
}

}  // namespace

// Relies on io_ being declared before cache_, which takes a reference to the file. tree_ is still
// null here; Create and Open set it. If Open fails before that, the destructor's Sync finds
// nothing to write and returns without touching the tree.
IndexFile::IndexFile(std::unique_ptr<File> io, uint32_t page_size, const IndexOptions& options)
    : io_(std::move(io)),
      page_size_(page_size),
      cache_(*io_, page_size, options.cache_pages < 8 ? 8 : options.cache_pages) {
  verify_ = options.verify_checksums;
  shared_ = options.shared;
  cache_.set_verify(verify_);
}

IndexFile::~IndexFile() {
  // After a failed change or in the middle of a build the sync is skipped, since it would clear
  // the writing flag over an incomplete tree.
  if (broken_.ok() && !loader_) (void)Sync();
}

Result<std::unique_ptr<IndexFile>> IndexFile::Create(std::unique_ptr<File> io,
                                                     const IndexIdentity& identity,
                                                     const IndexOptions& options) {
  if (!ValidPageSize(options.page_size))
    return Status::Invalid(FileText(io->path()) + Dos(": falsche Seitengröße"));
  const std::string problem = IdentityProblem(identity, options.page_size);
  if (!problem.empty()) return Status::Invalid(FileText(io->path()) + ": " + problem);
  std::unique_ptr<IndexFile> f(new IndexFile(std::move(io), options.page_size, options));
  f->identity_ = identity;
  f->tree_ = std::make_unique<BTree>(f->cache_, identity.key_length + kRecnoLength, TreeShape{});
  VX_RETURN_IF_ERROR(f->io_->Truncate(0));
  // Writes the header with the flag set (change counter 1); the Sync below writes it again without
  // the flag (counter 2), so a new file starts with two header writes.
  VX_RETURN_IF_ERROR(f->BeginWrite());
  VX_RETURN_IF_ERROR(f->Sync());
  return f;
}

Result<std::unique_ptr<IndexFile>> IndexFile::Open(std::unique_ptr<File> io,
                                                   const IndexOptions& options) {
  // The page size is not known yet, so the fixed fields are read on their own first; ReadHeader
  // then reads the whole page and checks its checksum.
  uint8_t head[kHeaderFixed];
  Result<uint64_t> size = io->Size();
  if (!size.ok()) return size.status();
  if (*size < sizeof(head)) return Bad(io->path(), Dos("zu kurz für einen Index"));
  VX_RETURN_IF_ERROR(io->ReadExact(0, reinterpret_cast<char*>(head), sizeof(head)));
  if (std::memcmp(head + 4, kMagic, sizeof(kMagic)) != 0) {
    return Bad(io->path(), "keine Indexdatei dieses Programms");
  }
  const uint32_t page_size = Get32(head + 16);
  if (!ValidPageSize(page_size)) return Bad(io->path(), Dos("falsche Seitengröße"));
  if (*size < page_size) return Bad(io->path(), Dos("kürzer als ihre Kopfseite"));
  std::unique_ptr<IndexFile> f(new IndexFile(std::move(io), page_size, options));
  VX_RETURN_IF_ERROR(f->ReadHeader(true));
  return f;
}

// Reads and checks page 0 into the members. `first`: at open; later (a
// refresh) the identity must not have changed under us.
Status IndexFile::ReadHeader(bool first) {
  const std::string& file = io_->path();
  std::vector<uint8_t> page(page_size_);
  VX_RETURN_IF_ERROR(io_->ReadExact(0, reinterpret_cast<char*>(page.data()), page_size_));
  const uint8_t* h = page.data();
  if (verify_ && Get32(h) != PageChecksum(h, page_size_, 0)) {
    return Bad(file, Dos("Kopfseite, Prüfsumme"));
  }
  Result<IndexIdentity> id = ParseIdentity(h, file, page_size_);
  if (!id.ok()) return id.status();
  // Filled by position: root, height, entries, pages, free list head, the same order in which
  // WriteHeader stores them.
  const TreeShape shape{Get32(h + 24), Get32(h + 28), Get32(h + 32), Get32(h + 36), Get32(h + 40)};
  Result<uint64_t> size = io_->Size();
  if (!size.ok()) return size.status();
  VX_RETURN_IF_ERROR(CheckShape(shape, file, page_size_, *size));
  if (!first && !(id->expression == identity_.expression && id->type == identity_.type &&
                  id->key_length == identity_.key_length)) {
    return Bad(file, Dos("Index für einen anderen Schlüssel aufgebaut"));
  }
  const bool writing = (Get16(h + 14) & kWritingFlag) != 0;
  // Members change from here on, after all checks have passed, so a failed refresh keeps the old
  // identity, counter and tree. The flag counts at open; seen later, it does not alter
  // clean_on_open_.
  if (first) clean_on_open_ = !writing;
  identity_ = *id;
  table_ = TableState{Get32(h + 44), Get64(h + 48)};
  change_counter_ = Get64(h + 56);
  tree_ = std::make_unique<BTree>(cache_, identity_.key_length + kRecnoLength, shape);
  return Status::Ok();
}

Status IndexFile::WriteHeader(bool writing) {
  // Starts from zeros, so the reserved byte and the rest of the page after the expression have a
  // defined content under the checksum.
  std::vector<uint8_t> page(page_size_, 0);
  uint8_t* h = page.data();
  const TreeShape& s = tree_->shape();
  std::memcpy(h + 4, kMagic, sizeof(kMagic));
  Put16(h + 12, kVersion);
  Put16(h + 14, writing ? kWritingFlag : 0);
  Put32(h + 16, page_size_);
  h[20] = static_cast<uint8_t>(identity_.type);
  Put16(h + 22, static_cast<uint16_t>(identity_.key_length));
  Put32(h + 24, s.root);
  Put32(h + 28, s.height);
  Put32(h + 32, s.entries);
  Put32(h + 36, s.pages);
  Put32(h + 40, s.free_head);
  Put32(h + 44, table_.records);
  Put64(h + 48, table_.stamp);
  // Raised for the flagged and for the clean header alike, which is how Refresh in another process
  // notices a change.
  Put64(h + 56, ++change_counter_);
  Put16(h + 64, static_cast<uint16_t>(identity_.expression.size()));
  std::memcpy(h + kHeaderFixed, identity_.expression.data(), identity_.expression.size());
  // Must come last, because it covers all the fields set above.
  Put32(h, PageChecksum(h, page_size_, 0));
  ++header_writes_;
  return io_->WriteAt(0, reinterpret_cast<const char*>(h), page_size_);
}

// The writing flag reaches the disk before any page does, so a crash in
// the middle of a change is seen on the next open.
Status IndexFile::BeginWrite() {
  VX_RETURN_IF_ERROR(broken_);
  VX_RETURN_IF_ERROR(NotBuilding());
  // The flag is already on disk, so further changes before the next Sync cost no extra header
  // write.
  if (writing_) return Status::Ok();
  VX_RETURN_IF_ERROR(LockWriter());
  VX_RETURN_IF_ERROR(WriteHeader(true));
  VX_RETURN_IF_ERROR(io_->Sync());
  // Set after the sync has succeeded; if a step above fails, the next change tries to write the
  // flag again.
  writing_ = true;
  return Status::Ok();
}

// Does nothing for an unshared file or when the lock is already held. The lock stays until
// UnlockWriter at the end of a successful Sync; a Sync that fails on the way keeps it.
Status IndexFile::LockWriter() {
  if (!shared_ || writer_locked_) return Status::Ok();
  Status s = io_->Lock(kWriterLock, 1, true);
  if (s.code() == Code::locked) {
    return Status::Locked(FileText(name()) + " wird an einem anderen Arbeitsplatz geschrieben");
  }
  writer_locked_ = s.ok();
  return s;
}

void IndexFile::UnlockWriter() {
  if (!writer_locked_) return;
  (void)io_->Unlock(kWriterLock, 1);
  writer_locked_ = false;
}

bool LooksLikeOwnIndex(File& f) {
  char head[4 + sizeof(kMagic)];
  Result<size_t> got = f.ReadAt(0, head, sizeof(head));
  // A file that is too short or unreadable counts as our own, as nothing shows that it belongs to
  // another program.
  if (!got.ok() || *got < sizeof(head)) return true;
  return std::memcmp(head + 4, kMagic, sizeof(kMagic)) == 0;
}

// Probes by taking the lock for a moment and giving it back. An error other than "locked" is
// answered with false.
bool IndexWrittenElsewhere(File& f) {
  if (f.Lock(IndexFile::kWriterLock, 1, true).code() == Code::locked) return true;
  (void)f.Unlock(IndexFile::kWriterLock, 1);
  return false;
}

bool IndexFile::WrittenElsewhere() {
  // The test of writer_locked_ comes first because the probe ends in an Unlock, which must not be
  // applied to a lock this object holds itself.
  return shared_ && !writer_locked_ && IndexWrittenElsewhere(*io_);
}

Status IndexFile::Finish(Status s) {
  if (s.ok()) s = cache_.Trim();
  // Exists and not_found are answers about the entry, not half-done changes, so they leave the
  // index usable. Other errors, a failed Trim included, make BeginWrite and Sync refuse until a
  // new build begins.
  if (!s.ok() && s.code() != Code::exists && s.code() != Code::not_found) broken_ = s;
  return s;
}

void IndexFile::SetTableState(const TableState& table) {
  // An equal state leaves table_changed_ alone, so Sync does not rewrite the header for nothing.
  if (table == table_) return;
  table_ = table;
  table_changed_ = true;
}

Status IndexFile::Insert(std::string_view key, uint32_t recno) {
  VX_RETURN_IF_ERROR(BeginWrite());
  // The header stores the count in 32 bits; one more entry would wrap it to 0, and CheckShape
  // refuses a root without entries.
  if (tree_->shape().entries == UINT32_MAX) return Status::Io(FileText(name()) + " ist voll");
  return Finish(tree_->Insert(MakeEntry(key, recno)));
}

Status IndexFile::Erase(std::string_view key, uint32_t recno) {
  VX_RETURN_IF_ERROR(BeginWrite());
  return Finish(tree_->Erase(MakeEntry(key, recno)));
}

Status IndexFile::Build(const char* sorted, size_t n) {
  VX_RETURN_IF_ERROR(BeginBuild(n));
  VX_RETURN_IF_ERROR(AddSorted(sorted, n));
  return FinishBuild();
}

Status IndexFile::NotBuilding() const {
  if (loader_) return Status::Invalid(FileText(name()) + " wird gerade neu aufgebaut");
  return Status::Ok();
}

Status IndexFile::BeginBuild(size_t n) {
  VX_RETURN_IF_ERROR(NotBuilding());
  if (n > UINT32_MAX)
    return Status::Io(FileText(name()) + Dos(": zu viele Einträge für einen Index"));
  // A build replaces the whole tree, so it is the way out of an earlier failure. Clearing writing_
  // makes BeginWrite put the flag on disk anew.
  broken_ = Status::Ok();
  writing_ = false;
  VX_RETURN_IF_ERROR(BeginWrite());
  // Created after BeginWrite, which refuses to run while a loader exists.
  loader_ = std::make_unique<TreeLoader>(*tree_, n);
  return Status::Ok();
}

Status IndexFile::AddSorted(const char* entries, size_t count) {
  if (!loader_)
    return broken_.ok() ? Status::Invalid(FileText(name()) + ": kein Aufbau im Gang") : broken_;
  const Status s = loader_->Add(entries, count);
  // Drops the loader and keeps the error in broken_, so later AddSorted and FinishBuild calls
  // return this first error.
  if (!s.ok()) AbandonBuild(s);
  return s;
}

Status IndexFile::FinishBuild() {
  if (!loader_)
    return broken_.ok() ? Status::Invalid(FileText(name()) + ": kein Aufbau im Gang") : broken_;
  Status s = loader_->Finish();
  // The loader has to go before Sync, whose BeginWrite would otherwise report a build in progress.
  loader_.reset();
  // Sets the file to the length of the new tree, so pages of a larger old one do not remain: 10
  // pages of 4096 give 40960 bytes.
  if (s.ok()) s = io_->Truncate(uint64_t{tree_->shape().pages} * page_size_);
  if (!s.ok()) return Finish(s);
  return Sync();
}

void IndexFile::AbandonBuild(const Status& why) {
  loader_.reset();
  // broken_ must hold an error even when the caller passes an OK status, or the destructor would
  // sync the unfinished tree.
  broken_ = why.ok() ? Status::Io(FileText(name()) + ": Neuaufbau abgebrochen") : why;
}

Status IndexFile::Sync() {
  VX_RETURN_IF_ERROR(broken_);
  if (!writing_ && !cache_.has_dirty() && !table_changed_) return Status::Ok();
  VX_RETURN_IF_ERROR(LockWriter());
  // When the table state alone changed, no tree page is written, so the flagged header is skipped
  // and one clean header is enough.
  if (writing_ || cache_.has_dirty()) {
    VX_RETURN_IF_ERROR(BeginWrite());
    VX_RETURN_IF_ERROR(cache_.Flush());
    VX_RETURN_IF_ERROR(io_->Sync());
  }
  // The pages were synced above before this header clears the flag; in the other order a crash
  // could leave a clean header over old pages.
  VX_RETURN_IF_ERROR(WriteHeader(false));
  VX_RETURN_IF_ERROR(io_->Sync());
  writing_ = false;
  table_changed_ = false;
  UnlockWriter();
  return Status::Ok();
}

Status IndexFile::Refresh() {
  if (writing_ || cache_.has_dirty()) return Status::Ok();  // we are the writer
  uint8_t counter[8];
  // Reads just the 8 bytes of the change counter, so an unchanged index costs one small read.
  VX_RETURN_IF_ERROR(io_->ReadExact(56, reinterpret_cast<char*>(counter), sizeof(counter)));
  if (Get64(counter) == change_counter_) return Status::Ok();
  cache_.Discard();
  // Keeps version() growing across the reload, whatever number the new tree starts with: base 0
  // and tree version 7 give a base of 8, so a cursor that noted 7 sees the difference.
  version_base_ += tree_->version() + 1;
  return ReadHeader(false);
}

Status IndexFile::Check() {
  uint64_t n = 0;
  Status s = tree_->Check(&n);
  // Runs even when the check found damage, since the walk may have filled the cache beyond its
  // bound. A Trim error is returned in place of the finding.
  VX_RETURN_IF_ERROR(cache_.Trim());
  return s;
}

bool IndexFile::SameKey(const IndexIdentity& identity) const {
  return NormalExpression(identity.expression) == NormalExpression(identity_.expression) &&
         identity.type == identity_.type && identity.key_length == identity_.key_length;
}

// The first mismatch is reported, from the crash mark through the key to the table state.
std::string IndexFile::StaleReason(const IndexIdentity& identity, const TableState& table) const {
  if (!clean_on_open_) return Dos("halb geschrieben zurückgelassen");
  if (NormalExpression(identity.expression) != NormalExpression(identity_.expression)) {
    return Dos("für den Schlüssel \"") + identity_.expression + "\" aufgebaut";
  }
  if (identity.type != identity_.type || identity.key_length != identity_.key_length) {
    return Dos("für anderen Schlüsseltyp oder andere Länge aufgebaut");
  }
  if (table.records != table_.records) return "Tabelle hat eine andere Satzzahl";
  if (table.stamp != table_.stamp) return Dos("Tabelle wurde seither geändert");
  // Expects one entry for each record of the table.
  if (tree_->shape().entries != table.records)
    return Dos("Zahl der Einträge passt nicht zur Tabelle");
  return "";
}

// ---------------------------------------------------------------------------
// Cursor.

IndexCursor::IndexCursor(IndexFile& file) : file_(file) {}

std::string_view IndexCursor::key() const {
  // A view into entry_, so it does not outlive the cursor's next move.
  return std::string_view(entry_).substr(0, entry_.size() - kRecnoLength);
}

uint32_t IndexCursor::recno() const {
  return GetRecno(entry_.data() + entry_.size() - kRecnoLength);
}

// Takes the tree's lookup result directly. A failed lookup leaves the old position untouched,
// while a failed read of the entry makes the cursor invalid.
Status IndexCursor::Load(Result<TreePos> pos) {
  VX_RETURN_IF_ERROR(pos.status());
  pos_ = *pos;
  version_ = file_.version();
  valid_ = pos_.valid();
  if (valid_) {
    Result<std::string_view> e = file_.tree_->EntryAt(pos_);
    if (!e.ok()) {
      valid_ = false;
      return e.status();
    }
    // Copied before the Trim below, after which pointers into cached pages no longer hold.
    entry_.assign(e->data(), e->size());
  }
  return file_.cache_.Trim();
}

// After a change of the index the position may point anywhere: look the
// current entry up again. `moved` tells that it was gone and the cursor now
// stands on the entry after it.
Status IndexCursor::Resync(bool* moved) {
  *moved = false;
  if (!valid_ || version_ == file_.version()) return Status::Ok();
  // A copy, because Load overwrites entry_ before the comparison.
  const std::string old = entry_;
  VX_RETURN_IF_ERROR(Load(file_.tree_->LowerBound(old)));
  *moved = !valid_ || entry_ != old;
  return Status::Ok();
}

Status IndexCursor::First() { return Load(file_.tree_->First()); }

Status IndexCursor::Last() { return Load(file_.tree_->Last()); }

Result<bool> IndexCursor::Seek(std::string_view key) {
  // Cut to the stored length, as a longer key could not match: with 4-byte keys "MEIER" is sought
  // as "MEIE".
  key = key.substr(0, static_cast<size_t>(file_.identity().key_length));
  VX_RETURN_IF_ERROR(Load(file_.tree_->LowerBound(key)));
  // Comparing just key.size() bytes makes a short key a prefix seek: "MU" finds "MUELLER". An
  // empty key matches the first entry, if there is one.
  return valid_ && this->key().substr(0, key.size()) == key;
}

Result<bool> IndexCursor::SeekEntry(std::string_view key, uint32_t recno) {
  const std::string target = MakeEntry(key, recno);
  VX_RETURN_IF_ERROR(Load(file_.tree_->LowerBound(target)));
  return valid_ && entry_ == target;
}

Status IndexCursor::Next() {
  bool moved = false;
  VX_RETURN_IF_ERROR(Resync(&moved));
  // When the entry was gone, Resync already stands on its successor and another step would skip
  // it: at 20 in 10, 20, 30, with 20 erased, it lands on 30 and stays.
  if (moved || !valid_) return Status::Ok();
  return Load(file_.tree_->Next(pos_));
}

Status IndexCursor::NextRecnos(uint32_t* out, size_t max, size_t* count) {
  *count = 0;
  bool moved = false;
  VX_RETURN_IF_ERROR(Resync(&moved));
  // Unlike Next, this needs no case for moved: the block starts with the current entry, and a
  // successor found by Resync has not been delivered yet.
  if (!valid_ || max == 0) return Status::Ok();
  const size_t e = static_cast<size_t>(file_.tree_->entry_size());
  block_.resize(max * e);
  TreePos pos = pos_;
  Result<size_t> n = file_.tree_->EntriesFrom(&pos, block_.data(), max);
  if (!n.ok()) return n.status();
  const size_t key_length = e - kRecnoLength;
  // Entries lie e bytes apart with the record number behind the key, so number i is read at i * e
  // + key_length.
  for (size_t i = 0; i < *n; ++i) out[i] = GetRecno(block_.data() + i * e + key_length);
  *count = *n;
  return Load(pos);
}

Status IndexCursor::Prev() {
  bool moved = false;
  VX_RETURN_IF_ERROR(Resync(&moved));
  // The erased entry was the last one, so its predecessor is the new last entry. If a successor
  // exists instead, the ordinary step back from it is right: from 30 to 10 in the example of Next.
  if (moved && !valid_) return Last();
  if (!valid_) return Status::Ok();
  return Load(file_.tree_->Prev(pos_));
}

}  // namespace vx::data
