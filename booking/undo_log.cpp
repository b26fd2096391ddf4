/*
 * Saves the old contents of table records in a log file and writes them back when a work broke
 * off. UndoLog::Begin creates the file, Remember and RememberCount collect entries in memory, and
 * Sync makes them durable, which has to happen before the tables themselves are written. Clear
 * removes the log of a finished work. UndoLeftBehind reads a log still on the disk, lets Parse
 * pick the intact entries and Undo apply them backwards, and removes the file last. Applying a log
 * twice gives the same records, so an undo that was cut short can be repeated.
 */
#include "booking/undo_log.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "data/record_scanner.h"
#include "data/table.h"

namespace vx::booking {
namespace {

// A log is these 8 bytes, a two-byte title length, the title, then entries up to the end of the
// file.
constexpr std::string_view kMagic = "VXUNDO1\n";

// Low byte first, as Parse reads it: 300 becomes 0x2C 0x01.
void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller has checked that four bytes follow `at`. The cast keeps a byte of 0x80 or more from
// being sign-extended over the higher ones.
uint32_t GetU32(std::string_view in, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
  return v;
}

// 32-bit FNV-1a, wrapping on overflow. The result is stored in the log, so with another formula
// Parse would stop at the first entry of an existing log.
uint32_t Fnv(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// The log holds names without directory and in capitals; the undo compares open areas by the same
// form.
std::string NameOf(data::WorkArea& area) { return Upper(data::BaseName(area.table().path())); }

// Kind 'R' holds the old bytes of record `number`; kind 'C' holds the record count in `number` and
// no bytes.
struct LogEntry {
  char kind;
  std::string name;
  uint32_t number;
  std::string bytes;
};

struct ParsedLog {
  std::string title;
  std::vector<LogEntry> entries;
};

// The entries up to the first one cut short or damaged. corrupt when the
// header itself is not one of a log.
Result<ParsedLog> Parse(std::string_view in, const std::string& path) {
  if (in.size() < kMagic.size() + 2 || in.substr(0, kMagic.size()) != kMagic) {
    return Status::Corrupt(data::DamagedText(path, "kein Protokoll"));
  }
  ParsedLog log;
  size_t at = kMagic.size();
  const size_t title = static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8);
  at += 2;
  if (at + title > in.size()) return Status::Corrupt(data::DamagedText(path, "Titel"));
  log.title = std::string(in.substr(at, title));
  at += title;
  while (at + 2 <= in.size()) {
    const size_t start = at;
    const char kind = in[at];
    const size_t n = static_cast<uint8_t>(in[at + 1]);
    at += 2;
    // Eight bytes for number and length, later four for the checksum: a 200-byte record of
    // BUCHEN.DBF takes 2 + 10 + 8 + 200 + 4 = 224 bytes.
    if (at + n + 8 > in.size()) break;
    std::string name(in.substr(at, n));
    at += n;
    const uint32_t number = GetU32(in, at);
    const uint32_t b = GetU32(in, at + 4);
    at += 8;
    if (at + b + 4 > in.size()) break;
    std::string bytes(in.substr(at, b));
    at += b;
    // The checksum runs from the kind to the last data byte. A mismatch ends the reading without
    // an error, as the entries before it are still good.
    if (GetU32(in, at) != Fnv(in.substr(start, at - start))) break;
    at += 4;
    if (kind != 'C' && kind != 'R') break;
    log.entries.push_back({kind, std::move(name), number, std::move(bytes)});
  }
  return log;
}

// One table the undo writes into: through its open area, or opened here.
class Target {
 public:
  // Either `area` or `own` is set; table() relies on it.
  Target(data::WorkArea* area, std::unique_ptr<data::Table> own)
      : area_(area), own_(std::move(own)) {}
  data::Table& table() { return area_ != nullptr ? area_->table() : *own_; }
  data::WorkArea* area() { return area_; }

  Status Restore(uint32_t recno, const std::string& bytes) {
    data::Table& t = table();
    // Write is given no length, so a string shorter than the record would be read past its end.
    if (bytes.size() != t.record_length()) {
      return Status::Corrupt(data::DamagedText(t.path(), "Satzlänge im Protokoll"));
    }
    if (recno < 1 || recno > t.record_count()) return Status::Ok();
    return t.Write(recno, bytes.data());
  }

  // Records beyond `count` are marked deleted (written also when they are
  // already, so the header's count is written with them).
  Status Cut(uint32_t count) {
    // The table is not shortened: with a count of 10 and 12 records now, 11 and 12 stay as deleted
    // records.
    data::Table& t = table();
    std::vector<char> rec(t.record_length());
    for (uint32_t r = count + 1; r <= t.record_count(); ++r) {
      VX_RETURN_IF_ERROR(t.Read(r, rec.data()));
      data::MarkDeleted(rec.data());
      VX_RETURN_IF_ERROR(t.Write(r, rec.data()));
    }
    return Status::Ok();
  }

 private:
  data::WorkArea* area_;
  std::unique_ptr<data::Table> own_;
};

// The tables whose index keys a restored record can change, by file name.
std::optional<data::TableId> IndexedTable(std::string_view name) {
  for (data::TableId id : {data::TableId::buchen, data::TableId::offpost, data::TableId::anlagen}) {
    if (Upper(data::Spec(id).file) == name) return id;
  }
  return std::nullopt;
}

Status Reindex(data::Session& session, const data::Dirs& dirs, data::TableId id, bool shared) {
  Result<data::WorkArea*> a = data::UseTable(session, dirs, id, "UNDO_IDX", shared);
  if (!a.ok()) return a.status();
  Status s = (*a)->Reindex();
  // Closed even when Reindex failed, so the area doesn't stay in the session; the error of Reindex
  // is the one reported.
  Status closed = session.Close((*a)->number());
  return s.ok() ? closed : s;
}

class Undo {
 public:
  Undo(data::Session& session, const data::Dirs& dirs, const std::vector<data::WorkArea*>& open,
       bool shared)
      : session_(session), dirs_(dirs), open_(open), shared_(shared) {}

  Status Apply(const std::vector<LogEntry>& entries) {
    // Newest first, so the oldest state wins: if record 5 was logged as A and later as B, B is
    // written first and then A.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      Result<Target*> t = TargetOf(it->name);
      if (!t.ok()) return t.status();
      if (*t == nullptr) continue;
      VX_RETURN_IF_ERROR(it->kind == 'C' ? (*t)->Cut(it->number)
                                         : (*t)->Restore(it->number, it->bytes));
    }
    return Finish();
  }

 private:
  // Finds or opens a table once and keeps it for later entries. The returned pointer stays valid
  // because a std::map doesn't move its elements on insertion.
  Result<Target*> TargetOf(const std::string& name) {
    auto it = targets_.find(name);
    if (it != targets_.end()) return &it->second;
    for (data::WorkArea* a : open_) {
      if (a == nullptr || NameOf(*a) != name) continue;
      (void)a->Commit();  // a change of the buffer is void: the undo decides
      if (a->table().shared()) VX_RETURN_IF_ERROR(a->table().Refresh());
      return &targets_.emplace(name, Target(a, nullptr)).first->second;
    }
    // The logged name is in capitals, while the file on the disk may be spelled otherwise.
    Result<std::string> path = data::FindNoCase(dirs_.fs(), data::JoinPath(dirs_.CurrentPath(), name));
    // A table that is gone has nothing to undo.
    if (!path.ok() && path.status().code() == Code::not_found) return static_cast<Target*>(nullptr);
    if (!path.ok()) return path.status();
    data::TableOptions options;
    options.shared = shared_;
    Result<std::unique_ptr<data::Table>> t = data::Table::Open(dirs_.fs(), *path, options);
    if (!t.ok()) return t.status();
    return &targets_.emplace(name, Target(nullptr, std::move(*t))).first->second;
  }

  Status Finish() {
    for (auto& [name, t] : targets_) {
      VX_RETURN_IF_ERROR(t.table().Flush());
      if (data::WorkArea* a = t.area()) {
        // The keys may still describe the undone records, so the orders are rebuilt. The area's
        // former position is given up for the top.
        if (a->order_count() > 0) VX_RETURN_IF_ERROR(a->Reindex());
        VX_RETURN_IF_ERROR(a->GoTop());
      }
    }
    for (auto& [name, t] : targets_) {
      if (t.area() != nullptr) continue;
      // Closed first, because Reindex opens the same file again as a work area.
      VX_RETURN_IF_ERROR(t.table().Close());
      if (std::optional<data::TableId> id = IndexedTable(name)) {
        VX_RETURN_IF_ERROR(Reindex(session_, dirs_, *id, shared_));
      }
    }
    return Status::Ok();
  }

  data::Session& session_;
  const data::Dirs& dirs_;
  const std::vector<data::WorkArea*>& open_;
  bool shared_;
  std::map<std::string, Target> targets_;
};

}  // namespace

UndoLog::UndoLog(data::FileSystem& fs, const std::string& dir)
    : fs_(fs), path_(data::JoinPath(dir, kUndoLogFile)) {}

// Doesn't call Clear: a log that was not cleared stays on the disk for UndoLeftBehind.
UndoLog::~UndoLog() = default;

Status UndoLog::Begin(std::string_view title) {
  // UndoLeftBehind works by path alone, so after a failed work the old handle and unsynced entries
  // may still be here; they must not get into the new log.
  file_.reset();
  pending_.clear();
  Result<std::unique_ptr<data::File>> f = fs_.Create(path_);
  if (!f.ok()) return f.status();
  std::string header(kMagic);
  const std::string t(title.substr(0, 200));
  PutU16(header, static_cast<uint16_t>(t.size()));
  header += t;
  Status s = (*f)->WriteAt(0, header.data(), header.size());
  if (s.ok()) s = (*f)->Sync();
  // Syncing the file alone may not make its directory entry durable, and after a crash the log
  // could not be found.
  if (s.ok()) s = fs_.SyncDir(data::DirName(path_));
  if (!s.ok()) {
    f->reset();
    (void)fs_.Remove(path_);
    return s;
  }
  file_ = std::move(*f);
  size_ = header.size();
  return Status::Ok();
}

// Parse reads this layout, so both change together. The name length has one byte, which limits
// names to 255 bytes.
void UndoLog::Entry(char kind, const std::string& name, uint32_t number, std::string_view bytes) {
  const size_t start = pending_.size();
  pending_.push_back(kind);
  pending_.push_back(static_cast<char>(name.size()));
  pending_ += name;
  PutU32(pending_, number);
  PutU32(pending_, static_cast<uint32_t>(bytes.size()));
  pending_ += bytes;
  PutU32(pending_, Fnv(std::string_view(pending_).substr(start)));
}

// Has to run before the record is changed, since it reads the table as it is now. Records not yet
// there are passed over; RememberCount covers those to be appended.
void UndoLog::Remember(data::WorkArea& area, uint32_t recno) {
  data::Table& t = area.table();
  if (recno < 1 || recno > t.record_count()) return;
  std::string rec(t.record_length(), '\0');
  // An unreadable record cannot have been changed by this work either.
  if (!t.Read(recno, rec.data()).ok()) return;
  Entry('R', NameOf(area), recno, rec);
}

// Has to run before the first append, or Cut would keep the new record.
void UndoLog::RememberCount(data::WorkArea& area) {
  Entry('C', NameOf(area), area.table().record_count(), {});
}

Status UndoLog::Sync() {
  if (pending_.empty()) return Status::Ok();
  if (file_ == nullptr) return Status::Invalid("Protokoll nicht begonnen");
  VX_RETURN_IF_ERROR(file_->WriteAt(size_, pending_.data(), pending_.size()));
  VX_RETURN_IF_ERROR(file_->Sync());
  // Size and buffer change only after a successful sync, so a repeated call writes the same
  // entries at the same offset.
  size_ += pending_.size();
  pending_.clear();
  return Status::Ok();
}

Status UndoLog::Clear() {
  // Without a begun log the disk is left alone, even if an older log lies there.
  if (file_ == nullptr) return Status::Ok();
  file_.reset();
  pending_.clear();
  return fs_.Remove(path_);
}

Result<UndoReport> UndoLeftBehind(data::Session& session, const data::Dirs& dirs,
                                  const std::vector<data::WorkArea*>& open, bool shared) {
  UndoReport report;
  const std::string path = data::JoinPath(dirs.CurrentPath(), kUndoLogFile);
  if (!dirs.fs().Exists(path)) return report;
  Result<std::string> bytes = data::ReadWholeFile(dirs.fs(), path);
  if (!bytes.ok()) return bytes.status();
  // A log whose header never reached the disk guarded no write.
  Result<ParsedLog> log = Parse(*bytes, path);
  if (log.ok()) {
    Undo undo(session, dirs, open, shared);
    // An error returns before the removal below, so the log is still there for another try.
    VX_RETURN_IF_ERROR(undo.Apply(log->entries));
    report.undone = true;
    report.title = log->title;
  }
  VX_RETURN_IF_ERROR(dirs.fs().Remove(path));
  return report;
}

std::vector<std::string> UndoNotice(const UndoReport& report) {
  return {Dos("Eine unterbrochene Arbeit wurde zurückgenommen:"),
          report.title + Dos(" - bitte prüfen und ggf. neu erfassen.")};
}

}  // namespace vx::booking
