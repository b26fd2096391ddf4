#include "data/order.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <span>

#include "base/cp437.h"
#include "base/error.h"
#include "base/task.h"
#include "base/text.h"
#include "data/index_sort.h"
#include "data/mem_fs.h"
#include "data/sort_runs.h"

namespace vx::data {

namespace {

// The header bytes that change when another program changes the table's
// structure or, on another day, its records: version, date of the last
// change, header length and record length.
uint64_t StampOf(const char* header) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) {
    h = (h ^ static_cast<uint8_t>(header[i])) * 0x100000001b3ull;
  }
  return h;
}

// A problem the order mends by rebuilding its index from the table: damage
// found on the way, or an entry that should be there and is not (or the
// other way round).
bool Mendable(const Status& s) {
  return s.code() == Code::corrupt || s.code() == Code::not_found || s.code() == Code::exists;
}

using KeyArrays = std::vector<BigArray<char>>;

// Runs `work` on a thread of the rebuild, where an exception would end
// the program: running out of memory becomes an io Status.
template <typename Work>
Status OutOfMemoryAsStatus(const std::string& file, Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return Status::Io("Datei " + BaseName(file) +
                      Dos(": zu wenig Arbeitsspeicher für den Neuaufbau"));
  }
}

// Below this many records a rebuild is quicker without threads.
constexpr uint32_t kRecordsPerThread = 65536;
// A slice of a rebuild in slices is read by a thread per this many records
// (up to eight): the reading then keeps pace with the sort of the slice
// before.
constexpr uint32_t kSliceRecordsPerThread = 16384;

// What sorting a key takes besides the key and its entry: the radix sort's
// two arrays of 16 bytes per key at most (see index_sort.cpp).
constexpr size_t kSortBytesPerKey = 32;

std::atomic<size_t> g_rebuild_budget{kDefaultRebuildBudget};

// The memory per record of a rebuild in memory: for each order the key,
// the entry and the sort's arrays.
size_t BytesPerRecord(std::span<Order* const> orders) {
  size_t bytes = 0;
  for (const Order* o : orders) {
    bytes += 2 * static_cast<size_t>(o->key_length()) + kRecnoLength + kSortBytesPerKey;
  }
  return bytes;
}

// The key of record r of order o goes to keys[o] + (r - base) * key length.
Status KeysOfKnown(std::span<Order* const> orders, const KnownRecord& known, KeyArrays& keys,
                   uint32_t base) {
  try {
    for (size_t o = 0; o < orders.size(); ++o) {
      const KeyBuilder& key = orders[o]->key_builder();
      key.Build(known.bytes, known.recno,
                keys[o].data() + size_t{known.recno - base} * static_cast<size_t>(key.length()));
    }
  } catch (const FatalError& e) {
    return Status::Invalid(Dos("Indexschlüssel scheitert an Satz ") + std::to_string(known.recno) +
                           ": " + e.description());
  }
  return Status::Ok();
}

// Reads records [first, last] straight from the table file in blocks of
// about 1 MB and writes each record's key of each order into `keys`, the
// key of record r at (r - base) * key length.
Status KeysOfRange(Table& table, std::span<Order* const> orders, const KnownRecord* known,
                   KeyArrays& keys, uint32_t base, uint32_t first, uint32_t last) {
  Result<std::unique_ptr<File>> file = table.fs().Open(table.path(), OpenMode::read_only);
  if (!file.ok()) return file.status();
  const size_t len = table.record_length();
  const uint32_t block = static_cast<uint32_t>(std::max<size_t>(1, (size_t{1} << 20) / len));
  std::vector<char> buf(std::min(block, last - first + 1) * len);
  try {
    for (uint32_t r = first; r <= last; r += block) {
      const uint32_t count = std::min(block, last - r + 1);
      VX_RETURN_IF_ERROR((*file)->ReadExact(table.header_length() + uint64_t{r - 1} * len,
                                            buf.data(), count * len));
      for (size_t o = 0; o < orders.size(); ++o) {
        const KeyBuilder& key = orders[o]->key_builder();
        const size_t k = static_cast<size_t>(key.length());
        for (uint32_t i = 0; i < count; ++i) {
          if (known && known->recno == r + i) continue;
          key.Build(std::string_view(buf.data() + i * len, len), r + i,
                    keys[o].data() + size_t{r + i - base} * k);
        }
      }
      if (r > last - count) break;  // r + block would pass UINT32_MAX
    }
  } catch (const FatalError& e) {
    return Status::Invalid("Datei " + table.name() +
                           Dos(": Indexschlüssel scheitert an einem Satz: ") + e.description());
  }
  return Status::Ok();
}

// The keys of records [first, last] for each order, the key of record r at
// (r - first) * key length: one pass over the table, its records shared
// out among a few threads. `known`, when given, is a record as the table
// holds it or is about to hold it (a change whose index update failed may
// come before the table's write); it may be the record after the last.
Status ReadSlice(Table& table, std::span<Order* const> orders, const KnownRecord* known,
                 KeyArrays& keys, uint32_t first, uint32_t last,
                 uint32_t per_thread = kRecordsPerThread) {
  if (known && known->recno >= first && known->recno <= last) {
    VX_RETURN_IF_ERROR(KeysOfKnown(orders, *known, keys, first));
  }
  const uint32_t stored = std::min(last, table.record_count());
  if (stored < first) return Status::Ok();
  const uint32_t count = stored - first + 1;
  const uint32_t threads = std::min(Task::Workers(), count / per_thread + 1);
  if (threads == 1) return KeysOfRange(table, orders, known, keys, first, first, stored);
  std::vector<Status> results(threads);
  {
    std::vector<std::unique_ptr<Task>> workers;
    for (uint32_t t = 0; t < threads; ++t) {
      const uint32_t from = first + static_cast<uint32_t>(uint64_t{count} * t / threads);
      const uint32_t to = first + static_cast<uint32_t>(uint64_t{count} * (t + 1) / threads) - 1;
      workers.push_back(std::make_unique<Task>([&, t, from, to] {
        results[t] = OutOfMemoryAsStatus(
            table.path(), [&] { return KeysOfRange(table, orders, known, keys, first, from, to); });
      }));
    }
  }  // every worker joined
  for (const Status& s : results) VX_RETURN_IF_ERROR(s);
  return Status::Ok();
}

// The keys of every record for each order (see ReadSlice).
Status ReadKeys(Table& table, std::span<Order* const> orders, const KnownRecord* known, uint32_t n,
                KeyArrays* keys) {
  for (Order* o : orders) keys->emplace_back(size_t{n} * static_cast<size_t>(o->key_length()));
  if (n == 0) return Status::Ok();
  return ReadSlice(table, orders, known, *keys, 1, n);
}

// Runs work(o) for every order, on threads of their own when `parallel`.
template <typename Work>
Status ForEachOrder(std::span<Order* const> orders, bool parallel, Work work) {
  std::vector<Status> results(orders.size());
  auto run = [&](size_t o) {
    results[o] = OutOfMemoryAsStatus(orders[o]->path(), [&] { return work(o); });
  };
  {
    std::vector<std::unique_ptr<Task>> threads;
    for (size_t o = 1; o < orders.size(); ++o) {
      if (parallel) {
        threads.push_back(std::make_unique<Task>([&run, o] { run(o); }));
      } else {
        run(o);
      }
    }
    run(0);
  }  // every thread joined
  for (const Status& s : results) VX_RETURN_IF_ERROR(s);
  return Status::Ok();
}

// The work files of the orders; should two indexes share a name but for
// the extension, the later ones number theirs.
std::vector<std::string> WorkFilesOf(std::span<Order* const> orders) {
  std::vector<std::string> names;
  for (size_t o = 0; o < orders.size(); ++o) {
    std::string name = RebuildWorkFile(orders[o]->path());
    for (const std::string& other : names) {
      if (Upper(other) == Upper(name)) name = WithExtension(name, ".SR" + std::to_string(o));
    }
    names.push_back(std::move(name));
  }
  return names;
}

// The sorted runs of every order: the table read in slices of `slice`
// records, each slice's keys sorted and appended to the order's work file
// while the keys of the next slice are read.
Status WriteRuns(Table& table, std::span<Order* const> orders, const KnownRecord* known, uint32_t n,
                 uint32_t slice, std::vector<std::unique_ptr<RunFile>>& runs) {
  KeyArrays keys[2];
  for (KeyArrays& k : keys) {
    for (Order* o : orders) k.emplace_back(size_t{slice} * static_cast<size_t>(o->key_length()));
  }
  std::vector<EntrySorter> sorters(orders.size());
  const auto last_of = [&](uint32_t from) {
    return static_cast<uint32_t>(std::min<uint64_t>(n, uint64_t{from} + slice - 1));
  };
  VX_RETURN_IF_ERROR(
      ReadSlice(table, orders, known, keys[0], 1, last_of(1), kSliceRecordsPerThread));
  for (uint64_t first = 1, i = 0; first <= n; first += slice, ++i) {
    const uint32_t from = static_cast<uint32_t>(first);
    const uint32_t to = last_of(from);
    Status next = Status::Ok();
    std::unique_ptr<Task> reader;
    if (to < n) {
      reader = std::make_unique<Task>([&, to] {
        next = OutOfMemoryAsStatus(table.path(), [&] {
          return ReadSlice(table, orders, known, keys[(i + 1) % 2], to + 1, last_of(to + 1),
                           kSliceRecordsPerThread);
        });
      });
    }
    const uint32_t count = to - from + 1;
    const Status sorted = ForEachOrder(orders, count >= kRecordsPerThread, [&](size_t o) {
      const char* entries = sorters[o].Sort(keys[i % 2][o].data(), count, orders[o]->key_length(),
                                            orders[o]->key_type(), from);
      return runs[o]->Append(entries, count);
    });
    if (reader) reader->Join();
    VX_RETURN_IF_ERROR(sorted);
    VX_RETURN_IF_ERROR(next);
  }
  return Status::Ok();
}

// A rebuild whose keys do not fit the budget: the runs of every order
// written to its work file, then merged into its index.
Status RebuildInSlices(Table& table, std::span<Order* const> orders, const KnownRecord* known,
                       const TableState& state, size_t budget, size_t per_record) {
  const uint32_t n = state.records;
  // The keys of two slices are held: one is sorted while the next is read.
  size_t slice_bytes = per_record;
  for (const Order* o : orders) slice_bytes += static_cast<size_t>(o->key_length());
  const uint32_t slice = static_cast<uint32_t>(std::clamp<uint64_t>(budget / slice_bytes, 1, n));
  const std::vector<std::string> work = WorkFilesOf(orders);
  std::vector<std::unique_ptr<RunFile>> runs(orders.size());
  // Per order (written by the merge threads, so no vector<bool>): its
  // build began, and has not ended.
  std::vector<uint8_t> began(orders.size(), 0), building(orders.size(), 0);
  Status s = Status::Ok();
  // The indexes are marked as being written (and, shared, locked) before
  // their work files are touched: a work file belongs to whoever writes
  // its index.
  for (size_t o = 0; o < orders.size() && s.ok(); ++o) {
    IndexFile& f = orders[o]->file();
    f.SetTableState(state);
    s = f.BeginBuild(n);
    began[o] = building[o] = s.ok();
  }
  for (size_t o = 0; o < orders.size() && s.ok(); ++o) {
    Result<std::unique_ptr<File>> f = table.fs().Create(work[o]);
    if (!f.ok()) {
      s = f.status();
    } else {
      runs[o] = std::make_unique<RunFile>(
          std::move(*f), static_cast<size_t>(orders[o]->key_length()) + kRecnoLength);
    }
  }
  if (s.ok()) {
    s = OutOfMemoryAsStatus(table.path(),
                            [&] { return WriteRuns(table, orders, known, n, slice, runs); });
  }
  if (s.ok()) {
    const size_t memory = budget / orders.size();
    s = ForEachOrder(orders, n >= kRecordsPerThread, [&](size_t o) {
      IndexFile& f = orders[o]->file();
      VX_RETURN_IF_ERROR(runs[o]->Merge(
          memory, [&f](const char* entries, size_t count) { return f.AddSorted(entries, count); }));
      building[o] = 0;
      runs[o].reset();  // gone before the index is synced: its pages need not reach the disk
      (void)table.fs().Remove(work[o]);
      return f.FinishBuild();
    });
  }
  for (size_t o = 0; o < orders.size(); ++o) {
    if (building[o]) orders[o]->file().AbandonBuild(s);
    runs[o].reset();
    if (began[o]) (void)table.fs().Remove(work[o]);
  }
  return s;
}

// A work file a crash left behind goes with the next rebuild (not while
// another workstation may be using it).
void RemoveLeftovers(Table& table, std::span<Order* const> orders) {
  if (table.shared()) return;
  for (const std::string& work : WorkFilesOf(orders)) {
    if (table.fs().Exists(work)) (void)table.fs().Remove(work);
  }
}

}  // namespace

Result<TableState> CurrentTableState(Table& table) {
  Result<std::unique_ptr<File>> f = table.fs().Open(table.path(), OpenMode::read_only);
  if (!f.ok()) return f.status();
  char header[12];
  VX_RETURN_IF_ERROR((*f)->ReadExact(0, header, sizeof(header)));
  return TableState{table.record_count(), StampOf(header)};
}

Order::Order(Table& table, std::string path, KeyBuilder key, std::unique_ptr<IndexFile> file)
    : table_(table),
      path_(std::move(path)),
      key_(std::move(key)),
      file_(std::move(file)),
      cursor_(*file_) {}

Order::~Order() { (void)Sync(); }

namespace {

// The index file at `path` when it can be used or rebuilt in place, else
// nullptr; `reason` says why it needs a rebuild ("" when it does not).
Result<std::unique_ptr<IndexFile>> OpenExisting(FileSystem& fs, const std::string& path,
                                                const IndexIdentity& identity,
                                                const TableState& state, const IndexOptions& opts,
                                                std::string* reason) {
  Result<std::unique_ptr<File>> f = fs.Open(path, OpenMode::read_write);
  if (!f.ok()) return f.status();
  Result<std::unique_ptr<IndexFile>> opened = IndexFile::Open(std::move(*f), opts);
  std::unique_ptr<IndexFile> index;
  if (opened.ok()) {
    *reason = (*opened)->StaleReason(identity, state);
    if ((*opened)->SameKey(identity)) index = std::move(*opened);
  } else if (opened.status().code() == Code::corrupt) {
    *reason = opened.status().message();
  } else {
    return opened.status();
  }
  // Half-written or torn while another workstation writes it is no damage.
  if (!reason->empty() && opts.shared) {
    Result<std::unique_ptr<File>> probe = fs.Open(path, OpenMode::read_only);
    if (probe.ok() && IndexWrittenElsewhere(**probe)) {
      return Status::Locked("Datei " + BaseName(path) +
                            " wird an einem anderen Arbeitsplatz geschrieben");
    }
  }
  return index;
}

bool IsForeign(FileSystem& fs, const std::string& path) {
  Result<std::unique_ptr<File>> f = fs.Open(path, OpenMode::read_only);
  return f.ok() && !LooksLikeOwnIndex(**f);
}

}  // namespace

// Another program's index file stays untouched; this order's index lives
// in a file system of its own in memory.
Result<std::unique_ptr<Order>> Order::InMemory(Table& table, const std::string& path,
                                               KeyBuilder key, const IndexIdentity& identity,
                                               const IndexOptions& options) {
  auto fs = std::make_unique<MemFileSystem>();
  Result<std::unique_ptr<File>> f = fs->Create(BaseName(path));
  if (!f.ok()) return f.status();
  Result<std::unique_ptr<IndexFile>> made = IndexFile::Create(std::move(*f), identity, options);
  if (!made.ok()) return made.status();
  std::unique_ptr<Order> order(new Order(table, path, std::move(key), std::move(*made)));
  order->private_fs_ = std::move(fs);
  order->rebuild_reason_ =
      "Indexdatei eines anderen Programms bleibt erhalten; der Index wird im Speicher gehalten";
  return order;
}

// Compiles the key, opens or creates the file; rebuild_reason_ of the
// result is set when the index must be built before use.
Result<std::unique_ptr<Order>> Order::Prepare(Table& table, const std::string& path,
                                              std::string_view expression,
                                              const IndexOptions& options, bool create) {
  Result<KeyBuilder> key = KeyBuilder::Make(expression, table.fields());
  if (!key.ok()) return Status::Invalid("Datei " + BaseName(path) + ": " + key.status().message());
  const IndexIdentity identity{std::string(expression), key->type(), key->length()};
  Result<std::string> found = FindNoCase(table.fs(), path);
  if (!found.ok() && found.status().code() != Code::not_found) return found.status();
  const std::string actual = found.ok() ? *found : path;
  Result<TableState> state = CurrentTableState(table);
  if (!state.ok()) return state.status();
  IndexOptions opts = options;
  opts.shared = table.shared();

  std::string reason = create ? "neu angelegt" : "fehlt";
  std::unique_ptr<IndexFile> index;
  if (opts.keep_foreign && table.fs().Exists(actual) && IsForeign(table.fs(), actual)) {
    return InMemory(table, actual, std::move(*key), identity, opts);
  }
  if (!create && table.fs().Exists(actual)) {
    Result<std::unique_ptr<IndexFile>> existing =
        OpenExisting(table.fs(), actual, identity, *state, opts, &reason);
    if (!existing.ok()) return existing.status();
    index = std::move(*existing);
  }
  if (!index) {
    Result<std::unique_ptr<File>> f = table.fs().Create(actual);
    if (!f.ok()) return f.status();
    Result<std::unique_ptr<IndexFile>> made = IndexFile::Create(std::move(*f), identity, opts);
    if (!made.ok()) return made.status();
    index = std::move(*made);
  }
  std::unique_ptr<Order> order(new Order(table, actual, std::move(*key), std::move(index)));
  order->rebuild_reason_ = reason;
  return order;
}

Result<std::unique_ptr<Order>> Order::Open(Table& table, const std::string& path,
                                           std::string_view expression,
                                           const IndexOptions& options) {
  Result<std::unique_ptr<Order>> order = Prepare(table, path, expression, options, false);
  if (!order.ok()) return order;
  if (!(*order)->rebuild_reason_.empty()) VX_RETURN_IF_ERROR((*order)->Rebuild());
  return order;
}

Result<std::unique_ptr<Order>> Order::Create(Table& table, const std::string& path,
                                             std::string_view expression,
                                             const IndexOptions& options) {
  Result<std::unique_ptr<Order>> order = Prepare(table, path, expression, options, true);
  if (!order.ok()) return order;
  VX_RETURN_IF_ERROR((*order)->Rebuild());
  return order;
}

Result<std::vector<std::unique_ptr<Order>>> Order::OpenAll(Table& table,
                                                           const std::vector<IndexRef>& indexes,
                                                           const IndexOptions& options) {
  std::vector<std::unique_ptr<Order>> orders;
  std::vector<Order*> stale;
  for (const IndexRef& ref : indexes) {
    Result<std::unique_ptr<Order>> order = Prepare(table, ref.file, ref.key, options, false);
    if (!order.ok()) return order.status();
    if (!(*order)->rebuild_reason_.empty()) stale.push_back(order->get());
    orders.push_back(std::move(*order));
  }
  if (!stale.empty()) VX_RETURN_IF_ERROR(RebuildAll(table, stale));
  return orders;
}

Status Order::RebuildAll(Table& table, std::span<Order* const> orders) {
  return RebuildWith(table, orders, nullptr);
}

void SetRebuildBudget(size_t bytes) { g_rebuild_budget = bytes; }

size_t RebuildBudget() { return g_rebuild_budget; }

std::string RebuildWorkFile(const std::string& index_path) {
  return WithExtension(index_path, ".SRT");
}

// One pass over the table builds the keys of every order; then each order
// sorts its keys and writes its index on a thread of its own. Keys beyond
// the budget go through work files (RebuildInSlices).
Status Order::RebuildWith(Table& table, std::span<Order* const> orders, const KnownRecord* known) {
  if (orders.empty()) return Status::Ok();
  if (table.shared()) VX_RETURN_IF_ERROR(table.Refresh());
  Result<TableState> state = CurrentTableState(table);
  if (!state.ok()) return state.status();
  if (known) state->records = std::max(state->records, known->recno);
  const size_t per_record = BytesPerRecord(orders);
  const size_t budget = RebuildBudget();
  if (uint64_t{state->records} * per_record > budget) {
    return RebuildInSlices(table, orders, known, *state, budget, per_record);
  }
  KeyArrays keys;
  VX_RETURN_IF_ERROR(OutOfMemoryAsStatus(
      table.path(), [&] { return ReadKeys(table, orders, known, state->records, &keys); }));
  VX_RETURN_IF_ERROR(ForEachOrder(orders, state->records >= kRecordsPerThread, [&](size_t o) {
    const BigArray<char> entries = SortedEntries(keys[o].data(), state->records,
                                                 orders[o]->key_length(), orders[o]->key_type());
    keys[o] = BigArray<char>();
    IndexFile& f = *orders[o]->file_;
    f.SetTableState(*state);
    return f.Build(entries.data(), state->records);
  }));
  RemoveLeftovers(table, orders);
  return Status::Ok();
}

std::string Order::KeyOf(std::string_view record, uint32_t recno) const {
  return key_.KeyOf(record, recno);
}

Status Order::Refresh() { return table_.shared() ? file_->Refresh() : Status::Ok(); }

Status Order::Rebuild() {
  Order* self = this;
  return RebuildWith(table_, std::span<Order* const>(&self, 1), nullptr);
}

Status Order::Mend(uint32_t recno, std::string_view record) {
  Order* self = this;
  const KnownRecord known{recno, record};
  return RebuildWith(table_, std::span<Order* const>(&self, 1), &known);
}

Status Order::OnAppend(uint32_t recno, std::string_view record) {
  VX_RETURN_IF_ERROR(Refresh());
  const Status s = file_->Insert(KeyOf(record, recno), recno);
  return Mendable(s) ? Mend(recno, record) : s;
}

Status Order::OnChange(uint32_t recno, std::string_view before, std::string_view after) {
  VX_RETURN_IF_ERROR(BeforeChange(recno, before));
  return AfterChange(recno, after);
}

Status Order::BeforeChange(uint32_t recno, std::string_view record) {
  pending_key_ = KeyOf(record, recno);
  pending_recno_ = recno;
  return Status::Ok();
}

Status Order::AfterChange(uint32_t recno, std::string_view record) {
  const std::string key = KeyOf(record, recno);
  if (pending_recno_ != recno) return Mend(recno, record);  // the old key is unknown
  pending_recno_ = 0;
  if (key == pending_key_) return Status::Ok();
  VX_RETURN_IF_ERROR(Refresh());
  Status s = file_->Erase(pending_key_, recno);
  if (s.ok()) s = file_->Insert(key, recno);
  return Mendable(s) ? Mend(recno, record) : s;
}

Status Order::Sync() {
  Result<TableState> state = CurrentTableState(table_);
  if (!state.ok()) return state.status();
  file_->SetTableState(*state);
  return file_->Sync();
}

// Damage found by a move is mended by a rebuild, after which the cursor
// finds its entry again and the move is repeated; not while another
// workstation writes the index (what looks damaged is its write in flight).
Status Order::Heal() {
  if (file_->WrittenElsewhere()) {
    return Status::Locked("Datei " + BaseName(path_) +
                          " wird an einem anderen Arbeitsplatz geschrieben");
  }
  return Rebuild();
}

#define VX_MOVE(call)              \
  VX_RETURN_IF_ERROR(Refresh());   \
  Status s = (call);               \
  if (s.code() == Code::corrupt) { \
    VX_RETURN_IF_ERROR(Heal());    \
    s = (call);                    \
  }                                \
  return s

Status Order::First() { VX_MOVE(cursor_.First()); }
Status Order::Last() { VX_MOVE(cursor_.Last()); }
Status Order::Next() { VX_MOVE(cursor_.Next()); }
Status Order::Prev() { VX_MOVE(cursor_.Prev()); }
Status Order::NextRecnos(uint32_t* out, size_t max, size_t* count) {
  VX_MOVE(cursor_.NextRecnos(out, max, count));
}

#undef VX_MOVE

Result<bool> Order::EntryMatchesRecord() {
  if (!cursor_.valid() || pending_recno_ != 0 || table_.shared()) return true;
  const uint32_t recno = cursor_.recno();
  if (recno > table_.record_count()) return true;  // an append on its way into the table
  Result<const char*> rec = table_.Peek(recno);
  if (!rec.ok()) return rec.status();
  return KeyOf(std::string_view(*rec, table_.record_length()), recno) == cursor_.key();
}

// A seek lands on an entry whose record has another key when the table was
// changed in place behind the index (by another program, on the day of our
// last write, so the index looked current when it was opened): the index
// is then rebuilt and the seek repeated, so nobody works on a wrong record.
Result<bool> Order::Seek(std::string_view key) {
  VX_RETURN_IF_ERROR(Refresh());
  Result<bool> r = cursor_.Seek(key);
  if (r.ok()) {
    Result<bool> matches = EntryMatchesRecord();
    if (!matches.ok()) return matches.status();
    if (*matches) return r;
    rebuild_reason_ =
        Dos("Satz ") + std::to_string(cursor_.recno()) + Dos(" passt nicht zu seinem Indexeintrag");
    VX_RETURN_IF_ERROR(Rebuild());
    return cursor_.Seek(key);
  }
  if (r.status().code() != Code::corrupt) return r;
  VX_RETURN_IF_ERROR(Heal());
  return cursor_.Seek(key);
}

Result<bool> Order::SeekValue(const expr::Value& v) {
  Result<std::string> key = SeekKey(v);
  if (!key.ok()) return key.status();
  return Seek(*key);
}

Result<bool> Order::Locate(uint32_t recno, std::string_view record) {
  VX_RETURN_IF_ERROR(Refresh());
  const std::string key = KeyOf(record, recno);
  Result<bool> r = cursor_.SeekEntry(key, recno);
  if (r.ok() || r.status().code() != Code::corrupt) return r;
  VX_RETURN_IF_ERROR(Heal());
  return cursor_.SeekEntry(key, recno);
}

}  // namespace vx::data
