/*
 * Reads and writes one table file and its memo file, turning record numbers into byte offsets from
 * the header length and the record length. Create and Open both take the open lock first and then
 * run ReadHeader, which fills the field list, the lengths and the record count that the other
 * calls rely on. Reads go through a single cached block of records; writes go straight to the file
 * and patch or drop that block. Changes set dirty flags, and Flush turns them into synced data and
 * then a new header. In shared mode the count comes from the file size, and appends are serialized
 * by a lock.
 */
#include "data/table.h"

#include <algorithm>
#include <cstring>

#include "base/cp437.h"
#include "base/date.h"
#include "base/text.h"
#include "data/dbt_file.h"

namespace vx::data {
namespace {

// Block sizes for FillCache: the large one serves reads in record order, the small one a jump,
// where the neighbouring records are less likely to be wanted.
constexpr size_t kCacheBytes = 64 * 1024;
constexpr size_t kJumpBytes = 4 * 1024;
constexpr size_t kPackChunk = 1 << 20;
constexpr int kMaxFields = 128;
constexpr char kEof = 0x1A;

void PutLe16(char* p, uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void PutLe32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The casts to unsigned char matter where char is signed: a byte such as 0x83 would otherwise be
// sign-extended and spoil the higher bits.
uint32_t GetLe16(const char* p) {
  return static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8);
}
uint32_t GetLe32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

bool ValidNameChar(char c, bool first) {
  bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '_'));
}

// Returns an empty string for a sound name, else the message. ParseDescriptor uses it as a plain
// yes/no test on names read from a file. The limit of 10 leaves room for a NUL in the 11-byte name
// slot.
std::string CheckName(const std::string& name) {
  if (name.empty()) return "Feldname ist leer";
  if (name.size() > 10) return "Feldname " + name + Dos(" ist länger als 10 Zeichen");
  for (size_t i = 0; i < name.size(); ++i) {
    if (!ValidNameChar(name[i], i == 0)) return "Feldname " + name + Dos(" ist unzulässig");
  }
  return {};
}

bool IsFieldType(char c) { return c == 'C' || c == 'N' || c == 'D' || c == 'L' || c == 'M'; }

std::string CheckLength(const FieldDef& f) {
  if (FieldFits(f.type, f.length, f.decimals)) return "";
  // An unknown type also fails FieldFits, so it is sorted out here to get its own message instead
  // of one about the length.
  if (!IsFieldType(static_cast<char>(f.type))) return "Feld " + f.name + ": unbekannter Feldtyp";
  return "Feld " + f.name + Dos(": Länge ") + std::to_string(f.length) + "," +
         std::to_string(f.decimals) + " passt nicht zum Typ " +
         std::string(1, static_cast<char>(f.type));
}

// The header of a new table: fixed part, descriptors, terminator.
std::string BuildHeader(const std::vector<FieldDef>& fields, bool memo) {
  // Three fields give 32 + 96 + 1 = 129 bytes. The fields must have passed CheckStructure: that
  // bounds the name copied below to 10 bytes and makes each length fit the single byte at d[16].
  // The date stays zero here, and Create stamps it.
  uint32_t hl = 32 + 32 * static_cast<uint32_t>(fields.size()) + 1;
  uint32_t rl = 1;
  for (const FieldDef& f : fields) rl += static_cast<uint32_t>(f.length);
  std::string h(hl, '\0');
  h[0] = static_cast<char>(memo ? 0x83 : 0x03);
  PutLe16(&h[8], hl);
  PutLe16(&h[10], rl);
  h[29] = static_cast<char>(Table::kLanguageDriver);
  for (size_t i = 0; i < fields.size(); ++i) {
    char* d = &h[32 + 32 * i];
    std::string name = Upper(fields[i].name);
    std::memcpy(d, name.data(), name.size());
    d[11] = static_cast<char>(fields[i].type);
    d[16] = static_cast<char>(fields[i].length);
    d[17] = static_cast<char>(fields[i].decimals);
  }
  h[hl - 1] = 0x0D;
  return h;
}

void StampDate(char* p) {
  Date today = Date::Today();
  // The year has one byte, counted from 1900, so 2000 is stored as 100; the clamp keeps years
  // outside 1900 to 2155 from wrapping.
  p[0] = static_cast<char>(std::clamp(today.year() - 1900, 0, 255));
  p[1] = static_cast<char>(today.month());
  p[2] = static_cast<char>(today.day());
}

bool HasMemoField(const std::vector<FieldDef>& fields) {
  return std::any_of(fields.begin(), fields.end(),
                     [](const FieldDef& f) { return f.type == FieldType::memo; });
}

// The memo file's name beside the table: ".DBT", or ".dbt" for a table
// whose extension is lower case.
std::string MemoPathFor(const std::string& path) {
  std::string base = BaseName(path);
  size_t dot = base.rfind('.');
  bool lower = dot != std::string::npos && dot + 1 < base.size() &&
               std::islower(static_cast<unsigned char>(base[dot + 1]));
  return WithExtension(path, lower ? ".dbt" : ".DBT");
}

std::string WithDefaultExtension(const std::string& path) {
  // Looks for the dot in the file name alone, so a dot in a directory name does not count as an
  // extension.
  std::string base = BaseName(path);
  return base.find('.') == std::string::npos ? path + ".DBF" : path;
}

}  // namespace

std::vector<FieldDef> FieldDefsOf(const TableSpec& spec) {
  std::vector<FieldDef> out;
  for (const FieldSpec& f : spec.fields) {
    out.push_back({std::string(f.name), f.type, f.length, f.decimals});
  }
  return out;
}

bool FieldFits(FieldType type, int length, int decimals) {
  switch (type) {
    case FieldType::character:
      return length >= 1 && length <= 254 && decimals == 0;
    case FieldType::numeric:
      // Decimals need two further bytes in the field, so length 5 allows at most 3 decimals. With
      // length 1 or 2 only 0 decimals pass.
      return length >= 1 && length <= 20 && decimals >= 0 &&
             (decimals == 0 || decimals <= length - 2);
    case FieldType::date:
      return length == 8 && decimals == 0;
    case FieldType::logical:
      return length == 1 && decimals == 0;
    case FieldType::memo:
      return length == 10 && decimals == 0;
  }
  // Reached for a value that is none of the enumerators, which can come from a cast of an
  // arbitrary byte.
  return false;
}

Status CheckStructure(const std::vector<FieldDef>& fields) {
  if (fields.empty()) return Status::Invalid("Eine Tabelle braucht mindestens ein Feld");
  if (fields.size() > kMaxFields)
    return Status::Invalid(Dos("Eine Tabelle hat höchstens 128 Felder"));
  uint32_t rl = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string problem = CheckName(fields[i].name);
    if (problem.empty()) problem = CheckLength(fields[i]);
    // Names are compared without regard to case because BuildHeader stores them in upper case and
    // FieldIndex ignores case; "Name" and "NAME" would be the same field. The loop is skipped once
    // a problem is known, so the first message stands.
    for (size_t j = 0; problem.empty() && j < i; ++j) {
      if (EqualsNoCase(fields[i].name, fields[j].name)) {
        problem = "Feldname " + fields[i].name + " kommt doppelt vor";
      }
    }
    if (!problem.empty()) return Status::Invalid(problem);
    rl += static_cast<uint32_t>(fields[i].length);
  }
  if (rl > 65535) return Status::Invalid(Dos("Datensatz länger als 65535 Bytes"));
  return Status::Ok();
}

Table::Table(FileSystem& fs, std::string path, TableOptions options)
    : fs_(fs), path_(std::move(path)), options_(options) {}

Table::~Table() {
  if (!closed_) Close();
}

// The files are released even when the flush fails, and its Status is reported just this once: a
// second Close returns Ok. closed_ must be set after Flush, which does nothing on a closed table.
Status Table::Close() {
  if (closed_) return Status::Ok();
  Status s = Flush();
  closed_ = true;
  memo_.reset();
  file_.reset();
  return s;
}

std::string Table::Corrupt(uint64_t offset, const std::string& what) const {
  return DamagedText(path_, what + ", Position " + std::to_string(offset));
}

Result<std::unique_ptr<Table>> Table::Create(FileSystem& fs, const std::string& path,
                                             const std::vector<FieldDef>& fields) {
  VX_RETURN_IF_ERROR(CheckStructure(fields));
  std::string target = WithDefaultExtension(path);
  // An existing file keeps the spelling it has on disk, so no second file differing only in case
  // appears beside it.
  if (auto existing = FindNoCase(fs, target); existing.ok()) target = *existing;
  bool memo = HasMemoField(fields);
  // Default options make the table exclusive and writable. If a later step fails, the destructor
  // still runs Close, but the dirty flags are clear at that point, so Flush does not write a table
  // header.
  std::unique_ptr<Table> t(new Table(fs, target, TableOptions{}));
  // An existing table is locked before it is emptied, so one another
  // program has open is refused instead of destroyed.
  bool existed = fs.Exists(target);
  auto file = existed ? fs.Open(target, OpenMode::read_write) : fs.Create(target);
  if (!file.ok()) return file.status();
  t->file_ = std::move(*file);
  VX_RETURN_IF_ERROR(t->TakeOpenLock());
  if (existed) VX_RETURN_IF_ERROR(t->file_->Truncate(0));
  std::string header = BuildHeader(fields, memo);
  StampDate(&header[1]);
  header += kEof;
  VX_RETURN_IF_ERROR(t->file_->WriteAt(0, header.data(), header.size()));
  VX_RETURN_IF_ERROR(t->file_->Sync());
  if (memo) {
    t->memo_path_ = MemoPathFor(target);
    if (auto existing = FindNoCase(fs, t->memo_path_); existing.ok()) t->memo_path_ = *existing;
    auto m = MemoFile::Create(fs, t->memo_path_);
    if (!m.ok()) return m.status();
    t->memo_ = std::move(*m);
  }
  // Syncs the directory so that the entries of newly created files survive a crash as well as
  // their contents.
  VX_RETURN_IF_ERROR(fs.SyncDir(DirName(target)));
  // Reads the new header back through the same path as Open, which fills fields_, the lengths and
  // the count and checks what was just written.
  VX_RETURN_IF_ERROR(t->ReadHeader());
  return t;
}

Result<std::unique_ptr<Table>> Table::Open(FileSystem& fs, const std::string& path,
                                           const TableOptions& options) {
  auto found = FindNoCase(fs, WithDefaultExtension(path));
  if (!found.ok()) return found.status();
  std::unique_ptr<Table> t(new Table(fs, *found, options));
  auto file = fs.Open(*found, options.read_only ? OpenMode::read_only : OpenMode::read_write);
  if (!file.ok()) return file.status();
  t->file_ = std::move(*file);
  VX_RETURN_IF_ERROR(t->TakeOpenLock());
  VX_RETURN_IF_ERROR(t->ReadHeader());
  VX_RETURN_IF_ERROR(t->OpenMemo());
  return t;
}

// A file opened read-only can only hold shared locks: an exclusive
// read-only open keeps writers out but not other readers.
Status Table::TakeOpenLock() {
  Status s = file_->Lock(kOpenLock, 1, !options_.shared && !options_.read_only);
  if (s.code() == Code::locked)
    return Status::Locked("Datei " + name() + " wird an einem anderen Arbeitsplatz benutzt");
  return s;
}

// The order of checks matters. The header length is compared with the file size before that many
// bytes are read, and ParseFields must succeed before CheckSize, which divides by record_length_:
// a matching field sum proves it is at least 2.
Status Table::ReadHeader() {
  auto size = file_->Size();
  if (!size.ok()) return size.status();
  if (*size < 32) return Status::Corrupt(Corrupt(*size, Dos("zu kurz für einen Tabellenkopf")));
  char fixed[32];
  VX_RETURN_IF_ERROR(file_->ReadExact(0, fixed, sizeof fixed));
  version_ = static_cast<uint8_t>(fixed[0]);
  if (version_ != 0x03 && version_ != 0x83) {
    return Status::Corrupt(
        Corrupt(0, "keine dBASE-III-Tabelle (Kennbyte " + std::to_string(version_) + ")"));
  }
  header_length_ = GetLe16(fixed + 8);
  record_length_ = GetLe16(fixed + 10);
  // The least possible header is 65 bytes: the fixed part, one descriptor and the terminator. The
  // upper bound also keeps CheckSize from subtracting below zero.
  if (header_length_ < 32 + 32 + 1 || header_length_ > *size) {
    return Status::Corrupt(
        Corrupt(8, Dos("Kopflänge ") + std::to_string(header_length_) + " passt nicht zur Datei"));
  }
  std::string header(header_length_, '\0');
  VX_RETURN_IF_ERROR(file_->ReadExact(0, header.data(), header.size()));
  VX_RETURN_IF_ERROR(ParseFields(header));
  count_ = GetLe32(fixed + 4);
  return CheckSize(*size);
}

// The field descriptor `d` (32 bytes) into `f`; empty when it is sound,
// else what is wrong with it.
std::string Table::ParseDescriptor(const char* d, Field* f) const {
  // A name that fills all 11 bytes without a NUL is read without running past its slot and is then
  // refused by CheckName as too long.
  f->name = Upper(std::string_view(d, strnlen(d, 11)));
  char type = d[11];
  int len = static_cast<unsigned char>(d[16]);
  int dec = static_cast<unsigned char>(d[17]);
  if (type == 'C') {
    // For example, length byte 44 with decimals byte 1 means 44 + 256 = 300 characters.
    len += 256 * dec;  // the high byte of long character fields (Clipper)
    dec = 0;
  }
  if (!IsFieldType(type) || !CheckName(f->name).empty() || len == 0)
    return "Feldbeschreibung fehlerhaft";
  f->type = static_cast<FieldType>(type);
  f->length = len;
  f->decimals = dec;
  // More lenient than FieldFits, which rules new tables: a numeric field may be wider than 20
  // bytes here, and length 5 with 4 decimals is accepted. Just decimals that reach the full length
  // are refused.
  if (f->type == FieldType::numeric) {
    return dec > 0 && dec >= len ? "Feld " + f->name + " hat falsche Nachkommastellen" : "";
  }
  bool long_text = f->type == FieldType::character && len > 254;
  if (!long_text && !CheckLength({f->name, f->type, len, dec}).empty()) {
    return "Feld " + f->name + Dos(" hat eine falsche Länge");
  }
  return "";
}

// Walks the descriptors up to the first 0x0D and lays the fields out one after another. Offsets
// start at 1, behind the deletion flag: a C field of 10 and an N field of 5 get offsets 1 and 11,
// and the record length must be 16. Bytes after the terminator are ignored.
Status Table::ParseFields(const std::string& header) {
  fields_.clear();
  uint32_t offset = 1;
  size_t pos = 32;
  for (; pos + 32 <= header.size() && header[pos] != 0x0D; pos += 32) {
    Field f;
    std::string problem = ParseDescriptor(header.data() + pos, &f);
    if (!problem.empty()) return Status::Corrupt(Corrupt(pos, problem));
    f.offset = static_cast<int>(offset);
    offset += static_cast<uint32_t>(f.length);
    fields_.push_back(std::move(f));
  }
  if (fields_.empty()) return Status::Corrupt(Corrupt(32, "Tabelle ohne Felder"));
  if (pos >= header.size() || header[pos] != 0x0D) {
    return Status::Corrupt(Corrupt(pos, "Feldbeschreibungen ohne Endezeichen 0x0D"));
  }
  if (offset != record_length_) {
    return Status::Corrupt(Corrupt(10, Dos("Satzlänge ") + std::to_string(record_length_) +
                                           Dos(" statt ") + std::to_string(offset) +
                                           Dos(" aus den Feldern")));
  }
  return Status::Ok();
}

// See the header comment: a truncated file is refused, whole records past
// the stated count are taken in unless an end mark stands before them.
Status Table::CheckSize(uint64_t size) {
  // Integer division drops a partial record and the end mark. As a record has at least 2 bytes, a
  // lone 0x1A never counts as one.
  uint64_t whole = (size - header_length_) / record_length_;
  // With 100 records stated and 97 whole ones present, the count becomes 97 and the next flush
  // corrects the header. A read-only table could not be corrected, so it is refused even with this
  // option.
  if (whole < count_ && options_.accept_truncated && !options_.read_only) {
    count_ = static_cast<uint32_t>(whole);
    header_dirty_ = true;
  } else if (whole < count_) {
    return Status::Corrupt(Corrupt(
        size, "nur " + std::to_string(whole) + " von " + std::to_string(count_) + Dos(" Sätzen")));
  }
  if (whole > count_) {
    char flag = 0;
    // The first byte behind the last stated record. It exists, because at least one more whole
    // record lies in the file. An end mark here means the bytes after it are leftovers, as they
    // can be when Zap is interrupted before it truncates.
    uint64_t at = header_length_ + uint64_t{count_} * record_length_;
    VX_RETURN_IF_ERROR(file_->ReadExact(at, &flag, 1));
    // Taken in, the count is written with the next flush, so the header
    // and the body agree again.
    if (flag != kEof) {
      count_ = static_cast<uint32_t>(std::min<uint64_t>(whole, UINT32_MAX - 1));
      header_dirty_ = true;
    }
  }
  cache_count_ = 0;
  return Status::Ok();
}

Status Table::OpenMemo() {
  bool needed = std::any_of(fields_.begin(), fields_.end(),
                            [](const Field& f) { return f.type == FieldType::memo; });
  // A memo field requires the memo file whatever the version byte says. Version 0x83 without a
  // memo field makes it optional: it is opened if found, and its absence is no error.
  if (!needed && version_ != 0x83) return Status::Ok();
  auto found = FindNoCase(fs_, MemoPathFor(path_));
  if (!found.ok()) {
    if (!needed) return Status::Ok();
    return Status::NotFound("Memodatei " + BaseName(MemoPathFor(path_)) + " zu " + name() +
                            " fehlt");
  }
  memo_path_ = *found;
  auto m = MemoFile::Open(fs_, memo_path_, options_.read_only);
  if (!m.ok()) return m.status();
  memo_ = std::move(*m);
  return Status::Ok();
}

std::vector<FieldDef> Table::Structure() const {
  std::vector<FieldDef> out;
  for (const Field& f : fields_) out.push_back({f.name, f.type, f.length, f.decimals});
  return out;
}

// Returns the first match. Opening a table does not check for duplicate names, so a later field of
// the same name cannot be reached this way.
int Table::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (EqualsNoCase(fields_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

Status Table::Usable(bool writing) const {
  if (closed_) return Status::Invalid("Datei " + name() + Dos(" ist geschlossen"));
  if (writing && options_.read_only)
    return Status::Invalid("Datei " + name() + " ist nur zum Lesen offen");
  return Status::Ok();
}

Status Table::Refresh() {
  VX_RETURN_IF_ERROR(Usable(false));
  if (!options_.shared) return Status::Ok();
  auto size = file_->Size();
  if (!size.ok()) return size.status();
  // The file size, not the header: another program's appends may not have
  // reached the header yet, its zap may have shrunk the file.
  uint64_t whole = *size > header_length_ ? (*size - header_length_) / record_length_ : 0;
  // The cap keeps count_ + 1, the number of the next record, from wrapping to 0.
  count_ = static_cast<uint32_t>(std::min<uint64_t>(whole, UINT32_MAX - 2));
  cache_count_ = 0;
  return Status::Ok();
}

// Reads a block of records around `recno`: a large one when the reads go
// through the table in order (skipping), a small one for a jump.
Status Table::FillCache(uint32_t recno) {
  // In order means the record just behind the cached block or just before it. The sum is widened
  // to 64 bits so that it cannot wrap.
  bool sequential = cache_count_ > 0 &&
                    (recno == cache_first_ + cache_count_ || uint64_t{recno} + 1 == cache_first_);
  size_t bytes = sequential ? kCacheBytes : kJumpBytes;
  size_t per_block = std::max<size_t>(1, bytes / record_length_);
  // Other programs may change neighbouring records at any time, so reading ahead has no use in
  // shared mode.
  if (options_.shared) per_block = 1;
  // Blocks start at fixed multiples, so walking backwards also finds a full block. With 100-byte
  // records a jump reads 40: record 95 gives 94 / 40 * 40 + 1 = 81, hence records 81 to 120, cut
  // off at count_.
  uint32_t first = static_cast<uint32_t>((recno - 1) / per_block * per_block + 1);
  uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(per_block, uint64_t{count_} - first + 1));
  cache_.resize(size_t{n} * record_length_);
  // The buffer is about to be overwritten, so the cache counts as empty until the read has fully
  // succeeded.
  cache_count_ = 0;
  uint64_t offset = header_length_ + uint64_t{first - 1} * record_length_;
  auto got = file_->ReadAt(offset, cache_.data(), cache_.size());
  if (!got.ok()) return got.status();
  bytes_read_ += *got;
  if (*got < cache_.size()) {
    return Status::Corrupt(
        Corrupt(offset + *got, "endet in Satz " + std::to_string(first + *got / record_length_)));
  }
  cache_first_ = first;
  cache_count_ = n;
  return Status::Ok();
}

Result<const char*> Table::Peek(uint32_t recno) {
  VX_RETURN_IF_ERROR(Usable(false));
  if (recno < 1 || recno > count_) {
    return Status::Invalid("Datei " + name() + ": Satz " + std::to_string(recno) +
                           " gibt es nicht");
  }
  // A shared table is read from the file on each call. An empty cache needs no case of its own:
  // with cache_count_ 0 the range holds no record.
  if (options_.shared || recno < cache_first_ || recno >= cache_first_ + cache_count_) {
    VX_RETURN_IF_ERROR(FillCache(recno));
  }
  return cache_.data() + size_t{recno - cache_first_} * record_length_;
}

Status Table::Read(uint32_t recno, char* out) {
  auto p = Peek(recno);
  if (!p.ok()) return p.status();
  std::memcpy(out, *p, record_length_);
  return Status::Ok();
}

// Keeps the cached copy equal to the file after a write; a record outside the block needs nothing.
void Table::UpdateCache(uint32_t recno, const char* rec) {
  if (recno < cache_first_ || recno >= cache_first_ + cache_count_) return;
  std::memcpy(cache_.data() + size_t{recno - cache_first_} * record_length_, rec, record_length_);
}

Status Table::Write(uint32_t recno, const char* rec) {
  VX_RETURN_IF_ERROR(Usable(true));
  if (recno < 1 || recno > count_) {
    return Status::Invalid("Datei " + name() + ": Satz " + std::to_string(recno) +
                           " gibt es nicht");
  }
  uint64_t offset = header_length_ + uint64_t{recno - 1} * record_length_;
  // Set before the write, since even a failed one may have changed bytes that Flush must sync.
  data_dirty_ = true;
  Status s = file_->WriteAt(offset, rec, record_length_);
  if (!s.ok()) {
    cache_count_ = 0;  // the file may hold part of the record
    return s;
  }
  UpdateCache(recno, rec);
  return Status::Ok();
}

Result<uint32_t> Table::Append(const char* rec) { return AppendBatch(rec, 1); }

// Writes the records and a new end mark in one call, starting where the old end mark stood. In
// shared mode the append lock is held from before the count is refreshed until the header is
// written, so two programs cannot choose the same record number.
Result<uint32_t> Table::AppendBatch(const char* recs, size_t n) {
  VX_RETURN_IF_ERROR(Usable(true));
  bool locked = false;
  if (options_.shared) {
    VX_RETURN_IF_ERROR(file_->Lock(kAppendLock, 1, true));
    locked = true;
    Status s = Refresh();
    if (!s.ok()) {
      file_->Unlock(kAppendLock, 1);
      return s;
    }
  }
  Status s;
  uint32_t first = count_ + 1;
  // Widened to 64 bits so the sum cannot wrap before it is compared.
  if (uint64_t{count_} + n >= UINT32_MAX - 2) {
    s = Status::Io("Datei " + name() + " ist voll");
  } else if (options_.shared && !(s = LockRecord(first)).ok()) {
    if (s.code() == Code::locked)
      s = Status::Locked("Datei " + name() + " ist an einem anderen Arbeitsplatz gesperrt");
  } else {
    size_t bytes = n * record_length_;
    append_buf_.resize(bytes + 1);
    std::memcpy(append_buf_.data(), recs, bytes);
    append_buf_[bytes] = kEof;
    uint64_t offset = header_length_ + uint64_t{count_} * record_length_;
    data_dirty_ = header_dirty_ = true;
    s = file_->WriteAt(offset, append_buf_.data(), append_buf_.size());
    if (s.ok()) {
      // Raised only after a successful write. After a failed one the count still ends before the
      // torn bytes, and the next append overwrites them.
      count_ += static_cast<uint32_t>(n);
      // The last cached block may end where the new records begin.
      if (cache_count_ && cache_first_ + cache_count_ == first) cache_count_ = 0;
      // Done while the append lock is still held, so the count in the header cannot be replaced by
      // an older one from another append.
      if (options_.shared) s = WriteHeader();
    }
  }
  if (locked) file_->Unlock(kAppendLock, 1);
  if (!s.ok()) return s;
  return first;
}

void Table::Blank(char* out) const { std::memset(out, ' ', record_length_); }

Status Table::ReadMemo(std::string_view pointer, std::string& out) {
  out.clear();
  VX_RETURN_IF_ERROR(Usable(false));
  size_t b = 0;
  while (b < pointer.size() && (pointer[b] == ' ' || pointer[b] == '\0')) ++b;
  // A blank pointer is the empty memo, and it is answered before the check for a memo file, so it
  // works without one.
  if (b == pointer.size()) return Status::Ok();
  if (!memo_) return Status::Invalid("Datei " + name() + " hat keine Memodatei");
  uint64_t block = 0;
  for (; b < pointer.size(); ++b) {
    char c = pointer[b];
    // The limit is tested before multiplying, which keeps block small enough for 64 bits however
    // long the pointer is. It still lets 4294967296 through, since 429496729 is not above the
    // limit; the check after the loop catches that. A blank after the digits is refused too.
    if (c < '0' || c > '9' || block > UINT32_MAX / 10) {
      return Status::Corrupt(DamagedText(
          memo_path_,
          "Verweis \"" + std::string(pointer) + "\" aus " + name() + " ist keine Blocknummer"));
    }
    block = block * 10 + static_cast<uint64_t>(c - '0');
  }
  if (block > UINT32_MAX) return Status::Corrupt(DamagedText(memo_path_, Dos("Verweis zu groß")));
  return memo_->Read(static_cast<uint32_t>(block), out);
}

Status Table::WriteMemo(std::string_view text, char* pointer_out) {
  VX_RETURN_IF_ERROR(Usable(true));
  if (!memo_) return Status::Invalid("Datei " + name() + " hat keine Memodatei");
  // Blanks first, so the caller holds an empty pointer if the memo write fails. A block number is
  // then right-aligned: 57 becomes eight blanks and "57".
  std::memset(pointer_out, ' ', 10);
  if (TrimRight(text).empty()) return Status::Ok();
  auto block = memo_->Write(text);
  if (!block.ok()) return block.status();
  std::string s = std::to_string(*block);
  std::memcpy(pointer_out + 10 - s.size(), s.data(), s.size());
  return Status::Ok();
}

// Reads the first 12 bytes and writes them back so that the version and both lengths stay as they
// are; the date and the record count change. It does not sync, which is left to the caller.
Status Table::WriteHeader() {
  char fixed[12];
  VX_RETURN_IF_ERROR(file_->ReadExact(0, fixed, sizeof fixed));
  StampDate(fixed + 1);
  PutLe32(fixed + 4, count_);
  return file_->WriteAt(0, fixed, sizeof fixed);
}

Status Table::Flush() {
  if (closed_ || options_.read_only) return Status::Ok();
  // The memo file goes first, so that a record made durable below does not point to a memo that is
  // not yet on disk.
  if (memo_) VX_RETURN_IF_ERROR(memo_->Flush());
  if (!data_dirty_ && !header_dirty_) return Status::Ok();
  // This sync must come before the header is written; otherwise a crash could leave a count that
  // includes records not on disk. The flags are cleared only after the last sync, so a failed
  // flush is tried again by the next one.
  VX_RETURN_IF_ERROR(file_->Sync());
  VX_RETURN_IF_ERROR(WriteHeader());
  VX_RETURN_IF_ERROR(file_->Sync());
  data_dirty_ = header_dirty_ = false;
  return Status::Ok();
}

Status Table::Zap() {
  VX_RETURN_IF_ERROR(Usable(true));
  if (options_.shared)
    return Status::Invalid("Datei " + name() + Dos(" kann nur exklusiv geleert werden"));
  count_ = 0;
  cache_count_ = 0;
  header_dirty_ = true;
  char eof = kEof;
  // The zero count and an end mark in the first record's place are synced before the file is cut.
  // If a crash comes in between, CheckSize finds the end mark and does not take the old records
  // back in.
  VX_RETURN_IF_ERROR(WriteHeader());
  VX_RETURN_IF_ERROR(file_->WriteAt(header_length_, &eof, 1));
  VX_RETURN_IF_ERROR(file_->Sync());
  VX_RETURN_IF_ERROR(file_->Truncate(header_length_ + 1));
  VX_RETURN_IF_ERROR(file_->Sync());
  data_dirty_ = header_dirty_ = false;
  // Emptied last, when no record is left that could point into it.
  if (memo_) return memo_->Zap();
  return Status::Ok();
}

// Copies the live records to `out` in chunks of whole records; at 100 bytes each, a chunk holds
// 10485. The header is copied from the old file, so descriptors stay byte for byte, and is written
// once the number of kept records is known. `live` is set only on success.
Status Table::WritePacked(File& out, uint32_t* live) {
  std::string header(header_length_, '\0');
  VX_RETURN_IF_ERROR(file_->ReadExact(0, header.data(), header.size()));
  std::vector<char> in(
      std::max<size_t>(record_length_, kPackChunk / record_length_ * record_length_));
  std::vector<char> buf;
  buf.reserve(in.size() + record_length_);
  uint64_t out_at = header_length_;
  uint32_t kept = 0;
  size_t per_chunk = in.size() / record_length_;
  for (uint32_t first = 1; first <= count_; first += static_cast<uint32_t>(per_chunk)) {
    size_t n = std::min<size_t>(per_chunk, count_ - first + 1);
    uint64_t at = header_length_ + uint64_t{first - 1} * record_length_;
    VX_RETURN_IF_ERROR(file_->ReadExact(at, in.data(), n * record_length_));
    buf.clear();
    for (size_t i = 0; i < n; ++i) {
      const char* rec = in.data() + i * record_length_;
      if (rec[0] == '*') continue;
      buf.insert(buf.end(), rec, rec + record_length_);
      ++kept;
    }
    VX_RETURN_IF_ERROR(out.WriteAt(out_at, buf.data(), buf.size()));
    out_at += buf.size();
  }
  char eof = kEof;
  VX_RETURN_IF_ERROR(out.WriteAt(out_at, &eof, 1));
  StampDate(&header[1]);
  PutLe32(&header[4], kept);
  VX_RETURN_IF_ERROR(out.WriteAt(0, header.data(), header.size()));
  VX_RETURN_IF_ERROR(out.Sync());
  *live = kept;
  return Status::Ok();
}

// Records are renumbered: if 2 of 1, 2, 3 is deleted, the old 3 becomes 2. Record numbers held by
// callers are therefore stale afterwards.
Status Table::Pack() {
  VX_RETURN_IF_ERROR(Usable(true));
  if (options_.shared)
    return Status::Invalid("Datei " + name() + " kann nur exklusiv reorganisiert werden");
  VX_RETURN_IF_ERROR(Flush());
  std::string temp = WithExtension(path_, ".PAK");
  auto out = fs_.Create(temp);
  if (!out.ok()) return out.status();
  uint32_t live = 0;
  // The new file is locked before the rename, so the table never stands under its own name without
  // this program's open lock.
  Status s = (*out)->Lock(kOpenLock, 1, true);
  if (s.ok()) s = WritePacked(**out, &live);
  if (s.ok()) s = fs_.Rename(temp, path_);
  if (!s.ok()) {
    // Closes the temporary file before removing it. The old table is still open in file_ and stays
    // in use.
    out->reset();
    fs_.Remove(temp);
    return s;
  }
  file_ = std::move(*out);
  // The file was created under the temporary name and has to learn the one it now bears.
  file_->SetPath(path_);
  count_ = live;
  cache_count_ = 0;
  return Status::Ok();
}

// The number is not checked against count_, because AppendBatch locks a record before it exists.
// Read-only tables take a shared lock.
Status Table::LockRecord(uint32_t recno) {
  VX_RETURN_IF_ERROR(Usable(false));
  Status s = file_->Lock(kLockBase + recno, 1, !options_.read_only);
  if (s.code() == Code::locked) {
    return Status::Locked("Datei " + name() + ": Satz " + std::to_string(recno) + " ist gesperrt");
  }
  return s;
}

void Table::UnlockRecord(uint32_t recno) {
  if (file_) file_->Unlock(kLockBase + recno, 1);
}

Status Table::LockFile() {
  VX_RETURN_IF_ERROR(Usable(false));
  // The span starts at the base of the record locks and covers every 32-bit record number, so it
  // conflicts with other programs' record locks and with the one an append takes. The open and
  // append locks lie just below it and are not touched.
  Status s = file_->Lock(kLockBase, kFileLockSpan, !options_.read_only);
  if (s.code() == Code::locked) return Status::Locked("Datei " + name() + " ist gesperrt");
  return s;
}

void Table::UnlockFile() {
  // After Close there is no file any more, so unlocking then does nothing.
  if (file_) file_->Unlock(kLockBase, kFileLockSpan);
}

}  // namespace vx::data
