/*
 * Keeps files as byte strings in memory and simulates failing writes, crashes and range locks. A
 * path maps to a node that its open files share, each node holding current and synced bytes. One
 * mutex in the shared state guards everything; public calls take it once, and helpers and the
 * MemFile constructor rely on it being held already, since it is not recursive. Operations that
 * may fail on purpose ask CountWrite first. Sync copies the current bytes to the synced ones;
 * Crash copies them back and raises the generation, which kills older open files.
 */
#include "data/mem_fs.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "base/cp437.h"

namespace vx::data {

// Held by the name table and by each open file, so a file removed or replaced by a rename stays
// usable through the files already open on it.
struct MemFileSystem::Node {
  std::string data;    // what reads see
  std::string synced;  // what survives a crash
};

// Covers the bytes from offset up to, not including, offset + length. The owner is the address of
// the open MemFile and is only compared, never followed.
struct LockRange {
  const void* owner;
  uint64_t offset;
  uint64_t length;
  bool exclusive;
};

struct MemFileSystem::State {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<Node>> files;
  std::set<std::string> dirs;
  // Keyed by node and not by path, so locks stay with a file across a rename.
  std::map<const Node*, std::vector<LockRange>> locks;
  uint64_t writes = 0;
  uint64_t fail_at = 0;     // absolute write number that fails first; 0 none
  uint64_t fail_until = 0;  // first write number that succeeds again; 0 never
  uint64_t generation = 0;  // raised by Crash(): files opened before are dead
  std::string first_failed;  // the file of the first write that failed

  // Counts a write to `path`; true when it must fail.
  bool CountWrite(const std::string& path) {
    // Counted before the comparison, and failed writes count too; with fail_at one above the old
    // count, the very next write fails.
    ++writes;
    const bool fail =
        fail_at != 0 && writes >= fail_at && (fail_until == 0 || writes < fail_until);
    if (fail && first_failed.empty()) first_failed = path;
    return fail;
  }
};

namespace {

// Gives paths one spelling as map keys: "./a/b//" becomes "a/b", and "" and "./" become ".". Inner
// "..", "." and doubled slashes are not resolved, and case counts.
std::string Normal(const std::string& path) {
  std::string p = path;
  while (p.size() > 2 && p.compare(0, 2, "./") == 0) p.erase(0, 2);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) p = ".";
  return p;
}

std::string ParentOf(const std::string& p) {
  std::string d = DirName(p);
  return d.empty() ? "." : d;
}

// Ranges that only touch do not overlap: 0 to 9 and a range starting at 10 give 10 < 10, which is
// false.
bool Overlaps(const LockRange& r, uint64_t off, uint64_t len) {
  return off < r.offset + r.length && r.offset < off + len;
}

class MemFile : public File {
 public:
  // Open and Create call this with the mutex held. generation_ is read through the member state_,
  // which is declared earlier and so already set; the parameter has been moved from.
  MemFile(std::string path, std::shared_ptr<MemFileSystem::State> state,
          std::shared_ptr<MemFileSystem::Node> node, bool writable)
      : File(std::move(path)),
        state_(std::move(state)),
        node_(std::move(node)),
        writable_(writable),
        generation_(state_->generation) {}

  ~MemFile() override {
    std::lock_guard<std::mutex> g(state_->mu);
    auto& v = state_->locks[node_.get()];
    // The locks must go before this address can be reused, or a later MemFile there would pass for
    // their owner.
    std::erase_if(v, [this](const LockRange& r) { return r.owner == this; });
  }

  Result<size_t> ReadAt(uint64_t offset, char* out, size_t n) override {
    std::lock_guard<std::mutex> g(state_->mu);
    if (Dead()) return DeadStatus();
    const std::string& d = node_->data;
    // Reading at or past the end gives 0 bytes and no error; a read across the end is cut short,
    // so 20 bytes asked at 90 of 100 give 10.
    if (offset >= d.size()) return size_t{0};
    size_t got = std::min<uint64_t>(n, d.size() - offset);
    std::memcpy(out, d.data() + offset, got);
    return got;
  }

  Status WriteAt(uint64_t offset, const char* data, size_t n) override {
    std::lock_guard<std::mutex> g(state_->mu);
    if (Dead()) return DeadStatus();
    if (!writable_) return Status::Io(path() + ": nur zum Lesen offen");
    // Calls on a dead or read-only file return before this and use up no write number.
    bool fail = state_->CountWrite(path());
    // A failing write of 5 bytes stores 2, and one of a single byte stores none.
    size_t count = fail ? n / 2 : n;
    std::string& d = node_->data;
    // Only ever grows the file; a gap before offset reads as zeros.
    if (d.size() < offset + count) d.resize(offset + count, '\0');
    std::memcpy(d.data() + offset, data, count);
    if (fail)
      return Status::Io(path() + ": Schreiben bei Position " + std::to_string(offset) +
                        " fehlgeschlagen");
    return Status::Ok();
  }

  Result<uint64_t> Size() override {
    std::lock_guard<std::mutex> g(state_->mu);
    if (Dead()) return DeadStatus();
    return static_cast<uint64_t>(node_->data.size());
  }

  Status Truncate(uint64_t size) override {
    std::lock_guard<std::mutex> g(state_->mu);
    if (Dead()) return DeadStatus();
    if (!writable_) return Status::Io(path() + ": nur zum Lesen offen");
    // Unlike a torn WriteAt, a failing Truncate leaves the content unchanged.
    if (state_->CountWrite(path())) return Status::Io(path() + Dos(": Kürzen fehlgeschlagen"));
    node_->data.resize(size, '\0');
    return Status::Ok();
  }

  Status Sync() override {
    std::lock_guard<std::mutex> g(state_->mu);
    if (Dead()) return DeadStatus();
    if (state_->CountWrite(path())) return Status::Io(path() + ": Sichern fehlgeschlagen");
    // Takes the whole node, so bytes written through other open files of it become durable as
    // well.
    node_->synced = node_->data;
    return Status::Ok();
  }

  Status Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    std::lock_guard<std::mutex> g(state_->mu);
    if (Dead()) return DeadStatus();
    auto& v = state_->locks[node_.get()];
    // All conflicts are checked before anything changes, so a refusal leaves this file's own locks
    // as they were. Two shared ranges may overlap; own ranges never conflict.
    for (const LockRange& r : v) {
      if (r.owner == this || !Overlaps(r, offset, length)) continue;
      if (exclusive || r.exclusive) {
        return Status::Locked("Datei " + BaseName(path()) +
                              " wird an einem anderen Arbeitsplatz benutzt (Position " +
                              std::to_string(offset) + ")");
      }
    }
    // Clearing the own part first lets a new lock switch a range between shared and exclusive
    // without leaving two entries for the same bytes.
    RemoveOwn(v, offset, length);
    v.push_back({this, offset, length, exclusive});
    return Status::Ok();
  }

  Status Unlock(uint64_t offset, uint64_t length) override {
    std::lock_guard<std::mutex> g(state_->mu);
    RemoveOwn(state_->locks[node_.get()], offset, length);
    return Status::Ok();
  }

 private:
  bool Dead() const { return generation_ != state_->generation; }
  Status DeadStatus() const {
    return Status::Io(path() + ": das Programm ist abgebrochen (Absturz)");
  }

  // Drops this file's locks inside the range, keeping the parts outside it.
  void RemoveOwn(std::vector<LockRange>& v, uint64_t offset, uint64_t length) {
    // Unlocking 20 bytes at 40 from an own lock of 100 bytes at 0 leaves 40 bytes at 0 and 40 at
    // 60. A new list is built because the old one is being walked.
    std::vector<LockRange> kept;
    for (const LockRange& r : v) {
      if (r.owner != this || !Overlaps(r, offset, length)) {
        kept.push_back(r);
        continue;
      }
      if (r.offset < offset) kept.push_back({this, r.offset, offset - r.offset, r.exclusive});
      uint64_t end = r.offset + r.length;
      if (end > offset + length) {
        kept.push_back({this, offset + length, end - offset - length, r.exclusive});
      }
    }
    v = std::move(kept);
  }

  std::shared_ptr<MemFileSystem::State> state_;
  std::shared_ptr<MemFileSystem::Node> node_;
  bool writable_;
  uint64_t generation_;
};

}  // namespace

MemFileSystem::MemFileSystem() : state_(std::make_shared<State>()) { state_->dirs.insert("."); }
MemFileSystem::~MemFileSystem() = default;

Result<std::unique_ptr<File>> MemFileSystem::Open(const std::string& path, OpenMode mode) {
  std::lock_guard<std::mutex> g(state_->mu);
  std::string p = Normal(path);
  auto it = state_->files.find(p);
  if (it == state_->files.end()) {
    if (state_->dirs.count(p)) return Status::Invalid(path + " ist ein Verzeichnis");
    return Status::NotFound(
        path + Dos(": Öffnen fehlgeschlagen (Datei oder Verzeichnis nicht vorhanden)"));
  }
  return std::unique_ptr<File>(new MemFile(path, state_, it->second, mode == OpenMode::read_write));
}

Result<std::unique_ptr<File>> MemFileSystem::Create(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mu);
  std::string p = Normal(path);
  if (!state_->dirs.count(ParentOf(p))) {
    return Status::NotFound(path +
                            ": Anlegen fehlgeschlagen (Datei oder Verzeichnis nicht vorhanden)");
  }
  if (state_->dirs.count(p)) return Status::Invalid(path + " ist ein Verzeichnis");
  // Fails before the name table or an existing file is touched, so the old content survives.
  // Create and Rename take write numbers as well, while Remove, MakeDir and RemoveDir do not.
  if (state_->CountWrite(path)) return Status::Io(path + ": Anlegen fehlgeschlagen");
  auto& node = state_->files[p];
  if (!node) node = std::make_shared<Node>();
  // An existing node is emptied and reused, so files already open on it see the truncation.
  // Clearing synced too makes it durable at once: after a crash the old content does not come
  // back.
  node->data.clear();
  node->synced.clear();
  return std::unique_ptr<File>(new MemFile(path, state_, node, true));
}

bool MemFileSystem::Exists(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mu);
  std::string p = Normal(path);
  return state_->files.count(p) || state_->dirs.count(p);
}

bool MemFileSystem::IsDirectory(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mu);
  return state_->dirs.count(Normal(path)) > 0;
}

Status MemFileSystem::Rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> g(state_->mu);
  auto it = state_->files.find(Normal(from));
  if (it == state_->files.end())
    return Status::NotFound(from + ": Umbenennen fehlgeschlagen (Datei nicht vorhanden)");
  if (state_->CountWrite(from)) return Status::Io(from + ": Umbenennen fehlgeschlagen");
  auto node = it->second;
  state_->files.erase(it);
  // Replaces an existing target. Only the name is durable: if the node was never synced, a crash
  // leaves the new name with empty content. Erasing the old name first keeps a rename onto itself
  // from losing the file.
  state_->files[Normal(to)] = node;
  return Status::Ok();
}

Status MemFileSystem::Remove(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mu);
  if (state_->files.erase(Normal(path)) == 0) {
    return Status::NotFound(path + Dos(": Löschen fehlgeschlagen (Datei nicht vorhanden)"));
  }
  return Status::Ok();
}

Result<std::vector<std::string>> MemFileSystem::List(const std::string& dir) {
  std::lock_guard<std::mutex> g(state_->mu);
  std::string d = Normal(dir);
  if (!state_->dirs.count(d))
    return Status::NotFound(dir + ": Verzeichnis lesen fehlgeschlagen (nicht vorhanden)");
  std::vector<std::string> names;
  auto add = [&](const std::string& p) {
    // Takes direct children only and keeps the directory out of its own list.
    if (p != d && ParentOf(p) == d) names.push_back(BaseName(p));
  };
  for (const auto& [p, n] : state_->files) add(p);
  for (const std::string& p : state_->dirs) add(p);
  return names;
}

Status MemFileSystem::MakeDir(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mu);
  std::string p = Normal(path);
  if (state_->dirs.count(p) || state_->files.count(p))
    return Status::Exists(path + ": schon vorhanden");
  // Creates one level only; the parent must be there already.
  if (!state_->dirs.count(ParentOf(p)))
    return Status::NotFound(path + Dos(": übergeordnetes Verzeichnis fehlt"));
  state_->dirs.insert(p);
  return Status::Ok();
}

Status MemFileSystem::RemoveDir(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mu);
  std::string p = Normal(path);
  if (!state_->dirs.count(p)) return Status::NotFound(path + ": Verzeichnis nicht vorhanden");
  for (const auto& [f, n] : state_->files) {
    if (ParentOf(f) == p) return Status::Io(path + ": Verzeichnis nicht leer");
  }
  for (const std::string& s : state_->dirs) {
    if (s != p && ParentOf(s) == p) return Status::Io(path + ": Verzeichnis nicht leer");
  }
  state_->dirs.erase(p);
  return Status::Ok();
}

void MemFileSystem::FailWriteAt(uint64_t n, uint64_t count) {
  std::lock_guard<std::mutex> g(state_->mu);
  // With 7 writes done, FailWriteAt(3, 2) sets fail_at to 10 and fail_until to 12: writes 10 and
  // 11 fail and 12 succeeds.
  state_->fail_at = n == 0 ? 0 : state_->writes + n;
  state_->fail_until = n == 0 || count == 0 ? 0 : state_->fail_at + count;
  state_->first_failed.clear();
}

std::string MemFileSystem::first_failed() const {
  std::lock_guard<std::mutex> g(state_->mu);
  return state_->first_failed;
}

uint64_t MemFileSystem::writes() const {
  std::lock_guard<std::mutex> g(state_->mu);
  return state_->writes;
}

void MemFileSystem::Crash() {
  std::lock_guard<std::mutex> g(state_->mu);
  for (auto& [p, n] : state_->files) n->data = n->synced;
  // The owners are dead, so their locks must not block files opened after the crash.
  state_->locks.clear();
  ++state_->generation;
}

std::string MemFileSystem::Contents(const std::string& path) const {
  std::lock_guard<std::mutex> g(state_->mu);
  auto it = state_->files.find(Normal(path));
  // Includes bytes not yet synced. An empty result does not tell an empty file from a missing one.
  return it == state_->files.end() ? std::string() : it->second->data;
}

void MemFileSystem::SetContents(const std::string& path, std::string bytes) {
  std::lock_guard<std::mutex> g(state_->mu);
  // Goes around the write count and the parent check. Both copies are set, so the bytes survive a
  // crash, and files already open on the node see them.
  auto& node = state_->files[Normal(path)];
  if (!node) node = std::make_shared<Node>();
  node->data = bytes;
  node->synced = std::move(bytes);
}

}  // namespace vx::data
