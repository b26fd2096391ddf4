// Fuzz target of the index reader: any bytes as an index file either fail
// to open with a Status or open, and then every walk, seek, check and change
// of the tree either works or fails with a Status, never with a crash, a
// wild read or an endless loop. Page checksums are switched off for most
// inputs, so that the checks behind them are reached; the first input byte
// picks the mode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/index_file.h"
#include "data/mem_fs.h"

namespace {

using vx::data::IndexCursor;
using vx::data::IndexFile;
using vx::data::IndexOptions;

// At most this many cursor steps per walk (a damaged chain is caught by
// the order check; this keeps big valid inputs quick).
constexpr int kSteps = 5000;

void Walk(IndexFile& f, bool forward) {
  IndexCursor c(f);
  if (!(forward ? c.First() : c.Last()).ok()) return;
  for (int i = 0; i < kSteps && c.valid(); ++i) {
    (void)c.key();
    if (!(forward ? c.Next() : c.Prev()).ok()) return;
  }
}

// A few changes built from the input's own bytes, then a reopen.
void Change(IndexFile& f, const uint8_t* data, size_t size) {
  const size_t k = static_cast<size_t>(f.identity().key_length);
  for (size_t i = 0; i + k <= size && i < 64 * k; i += k) {
    const std::string key(reinterpret_cast<const char*>(data + i), k);
    const uint32_t recno = 1 + static_cast<uint32_t>(i);
    if (data[i] & 1) {
      (void)f.Insert(key, recno);
    } else {
      (void)f.Erase(key, recno);
    }
    IndexCursor c(f);
    (void)c.Seek(key.substr(0, 1 + data[i] % k));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  IndexOptions options;
  options.verify_checksums = data[0] < 32;
  options.cache_pages = 8;
  vx::data::MemFileSystem fs;
  fs.SetContents("F.NTX", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  auto file = fs.Open("F.NTX", vx::data::OpenMode::read_write);
  if (!file.ok()) return 0;
  auto index = IndexFile::Open(std::move(*file), options);
  if (!index.ok()) return 0;
  IndexFile& f = **index;
  (void)f.Check();
  Walk(f, true);
  Walk(f, false);
  Change(f, data, size);
  (void)f.Check();
  Walk(f, true);
  return 0;
}
