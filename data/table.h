// One dBASE III table: the .DBF file and, when it has memo fields, its .DBT.
// Byte for byte what other dBASE tools read and write.
//
// DBF header (little-endian):
//
//   offset  size  meaning
//   0       1     version: 0x03 without memo, 0x83 with a .DBT
//   1       3     date of the last change: year - 1900, month, day
//   4       4     number of records, deleted ones included
//   8       2     header length: 32 + 32 * fields + 1 (32 * fields + 34
//                 from tools that write a 0x00 after the terminator)
//   10      2     record length: 1 + the sum of the field lengths
//   12      20    zero, except byte 29: language driver 0x01 (code page 437)
//   32      32*n  field descriptors: name (11, NUL-padded), type (1), 0 (4),
//                 length (1), decimals (1; for C the high byte of the length
//                 in files of Clipper), 0 (14)
//   32+32n  1     0x0D
//
// Records follow at the header length: a deletion flag (' ' live, '*'
// deleted) and the fields packed without separators; one 0x1A after the
// last record. Field encodings: see dbf_field.h. The .DBT: see dbt_file.h.
//
// Opening checks every length and offset against the file. A header that
// does not hold together, a truncated file (fewer records than the header
// names), a memo pointer past the end of the .DBT give a corrupt Status
// naming the file and the offset. Repaired on open, because a crash leaves
// them and nothing is lost: more whole records than the header names (an
// append whose header update did not reach the disk; the count is taken
// from the file size as Clipper-compatible tools do), and a partial record
// after the last whole one (a torn append; it is ignored and overwritten by
// the next append).
//
// Durability: writes go to the file at once but become durable with
// Flush(): it syncs the memo file and the records before it writes the
// header with the new record count and syncs again, so the header never
// names a record that is not on the disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/files.h"
#include "data/fs.h"

namespace vx::data {

class MemoFile;

// A field as given to Create(): name (at most 10 characters, letters, digits
// and '_', starting with a letter), type, length and decimals.
struct FieldDef {
  std::string name;
  FieldType type = FieldType::character;
  int length = 0;
  int decimals = 0;

  bool operator==(const FieldDef&) const = default;
};

// A field of an open table. `offset` counts from the start of the record,
// the deletion flag being byte 0. The name is upper case.
struct Field {
  std::string name;
  FieldType type = FieldType::character;
  int length = 0;
  int decimals = 0;
  int offset = 0;
};

// The FieldDefs of a data-model table (data/files.h).
std::vector<FieldDef> FieldDefsOf(const TableSpec& spec);

// The one rule for field widths: whether a field of `type` may be `length`
// bytes wide with `decimals` (C 1..254 without decimals; N 1..20 with
// decimals 0 or at most length - 2; D 8, L 1, M 10 without decimals).
bool FieldFits(FieldType type, int length, int decimals);

// Checks a structure for Create(): Invalid with a message naming the field
// when a name is empty, too long, has other characters or is used twice;
// when a length does not fit its type (FieldFits); when there are no
// fields, more than 128 or the record is longer than 65535 bytes.
Status CheckStructure(const std::vector<FieldDef>& fields);

struct TableOptions {
  // Read-only tables hold shared locks only (see TakeOpenLock).
  bool read_only = false;
  // Shared: other programs may open and change the table at the same time.
  // The record count is then taken from the file size before it is used,
  // and nothing read is kept beyond the current call.
  bool shared = false;
  // Repair: a truncated table (fewer records in the file than the header
  // names) opens with the whole records the file holds instead of being
  // refused; the header is corrected by the next Flush().
  bool accept_truncated = false;
};

// Invariant: record_count() whole records lie in the file after the header;
// the read cache holds only bytes also in the file.
class Table {
 public:
  static constexpr uint8_t kLanguageDriver = 0x01;
  // Byte-range locks lie far beyond any data (they are advisory).
  static constexpr uint64_t kLockBase = uint64_t{1} << 40;
  static constexpr uint64_t kOpenLock = kLockBase - 1;
  static constexpr uint64_t kAppendLock = kLockBase - 2;
  static constexpr uint64_t kFileLockSpan = uint64_t{1} << 32;

  // Creates an empty table (and its .DBT when a field is a memo), replacing
  // any file of that name (found without regard to case), and opens it
  // exclusively. Invalid when the structure is refused by CheckStructure();
  // locked, with the old file untouched, when another program has it open.
  static Result<std::unique_ptr<Table>> Create(FileSystem& fs, const std::string& path,
                                               const std::vector<FieldDef>& fields);
  // Opens `path` (found without regard to case; ".DBF" is added when the
  // name has no extension). not_found when there is none; locked when
  // another program holds it exclusively (or, for an exclusive open, has
  // it open at all); corrupt as described above.
  static Result<std::unique_ptr<Table>> Open(FileSystem& fs, const std::string& path,
                                             const TableOptions& options = {});

  ~Table();  // flushes; call Close() to see a failure
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Flushes and closes the files. Later calls fail.
  Status Close();

  const std::string& path() const { return path_; }
  const std::string& memo_path() const { return memo_path_; }
  // The file name the table's messages give (without its directory).
  std::string name() const { return BaseName(path_); }
  FileSystem& fs() { return fs_; }
  bool shared() const { return options_.shared; }
  bool read_only() const { return options_.read_only; }
  bool has_memo() const { return memo_ != nullptr; }
  uint32_t header_length() const { return header_length_; }
  uint32_t record_length() const { return record_length_; }
  const std::vector<Field>& fields() const { return fields_; }
  std::vector<FieldDef> Structure() const;
  // The index of the field named `name` (any case), or -1.
  int FieldIndex(std::string_view name) const;

  // The number of records, deleted ones included. In shared mode as of the
  // last Refresh() (every append and GotoRecord of a work area refreshes).
  uint32_t record_count() const { return count_; }
  // Shared mode: takes the record count from the file size again.
  Status Refresh();

  // The bytes of record `recno`; valid until the next call on this table.
  // REQUIRES: 1 <= recno <= record_count().
  Result<const char*> Peek(uint32_t recno);
  // Copies record `recno` into `out` (record_length() bytes).
  Status Read(uint32_t recno, char* out);
  // Overwrites record `recno` with `rec` (record_length() bytes).
  Status Write(uint32_t recno, const char* rec);
  // Appends `rec` as a new last record; returns its number. Shared: the
  // new record comes locked (as by LockRecord), and another program's file
  // lock refuses the append with a locked Status.
  Result<uint32_t> Append(const char* rec);
  // Appends n records stored one after another in `recs` with one write;
  // returns the number of the first. REQUIRES: n >= 1.
  Result<uint32_t> AppendBatch(const char* recs, size_t n);
  // A blank record: live, every field blanks.
  void Blank(char* out) const;

  // The text of the memo whose 10-byte pointer field is `pointer` (blanks:
  // the empty memo). Corrupt when the pointer is not a number or lies
  // outside the memo file; invalid when the table has no memo file.
  Status ReadMemo(std::string_view pointer, std::string& out);
  // Stores `text` as a new memo and writes its pointer (10 bytes, blanks
  // for an empty text) into `pointer_out`. Invalid when the text holds a
  // 0x1A byte (the memo terminator) or the table has no memo file.
  Status WriteMemo(std::string_view text, char* pointer_out);

  // Makes every change durable (see the header comment).
  Status Flush();
  // Removes every record (the memo file is emptied too).
  // REQUIRES: opened exclusively (else invalid).
  Status Zap();
  // Removes the deleted records, keeping the order of the others: the live
  // records are written to a new file that then replaces the table in one
  // rename, so a failure or crash leaves the old table or the new one,
  // never a mixture. The memo file keeps its blocks (the pointers stay
  // valid). REQUIRES: opened exclusively (else invalid).
  Status Pack();

  // Record and file locks for shared use (locked when another program
  // holds the record or the file). Unlock calls never fail.
  Status LockRecord(uint32_t recno);
  void UnlockRecord(uint32_t recno);
  Status LockFile();
  void UnlockFile();

  // Bytes read from the files since opening (benchmarks).
  uint64_t bytes_read() const { return bytes_read_; }

 private:
  Table(FileSystem& fs, std::string path, TableOptions options);
  Status ReadHeader();
  std::string ParseDescriptor(const char* d, Field* f) const;
  Status ParseFields(const std::string& header);
  Status CheckSize(uint64_t size);
  Status WriteHeader();
  Status TakeOpenLock();
  Status OpenMemo();
  Status Usable(bool writing) const;
  Status FillCache(uint32_t recno);
  void UpdateCache(uint32_t recno, const char* rec);
  Status WritePacked(File& out, uint32_t* live);
  std::string Corrupt(uint64_t offset, const std::string& what) const;

  FileSystem& fs_;
  std::string path_;
  std::string memo_path_;
  TableOptions options_;
  std::unique_ptr<File> file_;
  std::unique_ptr<MemoFile> memo_;
  std::vector<Field> fields_;
  uint8_t version_ = 0x03;
  uint32_t header_length_ = 0;
  uint32_t record_length_ = 0;
  uint32_t count_ = 0;
  bool header_dirty_ = false;
  bool data_dirty_ = false;
  bool closed_ = false;
  // Read cache: records [cache_first_, cache_first_ + cache_count_).
  std::vector<char> cache_;
  uint32_t cache_first_ = 0;
  uint32_t cache_count_ = 0;
  uint64_t bytes_read_ = 0;
  std::vector<char> append_buf_;
};

}  // namespace vx::data
