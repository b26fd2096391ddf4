#include "data/index_file.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>

#include "data/mem_fs.h"

namespace vx::data {
namespace {

using Model = std::set<std::pair<std::string, uint32_t>>;

IndexIdentity CharIdentity(int length) { return {"kontonr", KeyType::character, length}; }

IndexOptions SmallPages() {
  IndexOptions o;
  o.page_size = 128;
  o.cache_pages = 8;
  return o;
}

constexpr char kPath[] = "TEST.NTX";

std::unique_ptr<File> OpenFile(MemFileSystem& fs) {
  auto f = fs.Exists(kPath) ? fs.Open(kPath, OpenMode::read_write) : fs.Create(kPath);
  EXPECT_TRUE(f.ok()) << f.status().ToString();
  return std::move(*f);
}

std::unique_ptr<IndexFile> MustCreate(MemFileSystem& fs, const IndexIdentity& id,
                                      const IndexOptions& o) {
  auto f = IndexFile::Create(OpenFile(fs), id, o);
  EXPECT_TRUE(f.ok()) << f.status().ToString();
  return std::move(*f);
}

std::unique_ptr<IndexFile> MustOpen(MemFileSystem& fs, const IndexOptions& o) {
  auto f = IndexFile::Open(OpenFile(fs), o);
  EXPECT_TRUE(f.ok()) << f.status().ToString();
  return f.ok() ? std::move(*f) : nullptr;
}

// Every entry in index order, read with a cursor forwards.
std::vector<std::pair<std::string, uint32_t>> ScanForward(IndexFile& f) {
  std::vector<std::pair<std::string, uint32_t>> out;
  IndexCursor c(f);
  EXPECT_TRUE(c.First().ok());
  while (c.valid()) {
    out.emplace_back(std::string(c.key()), c.recno());
    Status s = c.Next();
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (!s.ok()) break;
  }
  return out;
}

std::vector<std::pair<std::string, uint32_t>> ScanBackward(IndexFile& f) {
  std::vector<std::pair<std::string, uint32_t>> out;
  IndexCursor c(f);
  EXPECT_TRUE(c.Last().ok());
  while (c.valid()) {
    out.emplace_back(std::string(c.key()), c.recno());
    Status s = c.Prev();
    EXPECT_TRUE(s.ok()) << s.ToString();
    if (!s.ok()) break;
  }
  return {out.rbegin(), out.rend()};
}

void ExpectSame(IndexFile& f, const Model& model, const std::string& when) {
  const std::vector<std::pair<std::string, uint32_t>> want(model.begin(), model.end());
  EXPECT_EQ(ScanForward(f), want) << when;
  EXPECT_EQ(ScanBackward(f), want) << when;
  EXPECT_EQ(f.entries(), model.size()) << when;
  Status s = f.Check();
  EXPECT_TRUE(s.ok()) << when << ": " << s.ToString();
}

// The same random inserts, erases and seeks on the index and on a sorted
// set; pages of 128 bytes make every few operations split or merge a page.
TEST(IndexFileModel, RandomOperationsMatchASortedSet) {
  struct Case {
    int key_length;
    int alphabet;  // distinct characters per key position: small = many equal keys
    int ops;
    uint32_t seed;
  };
  const Case cases[] = {{6, 3, 6000, 1}, {1, 2, 3000, 2}, {20, 26, 4000, 3}, {3, 10, 8000, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE("key length " + std::to_string(k.key_length) + " seed " + std::to_string(k.seed));
    MemFileSystem store;
    auto f = MustCreate(store, CharIdentity(k.key_length), SmallPages());
    Model model;
    uint32_t tallest = 0;
    std::mt19937 rng(k.seed);
    auto random_key = [&] {
      std::string s(static_cast<size_t>(k.key_length), ' ');
      for (char& c : s) c = static_cast<char>('A' + rng() % k.alphabet);
      return s;
    };
    for (int i = 0; i < k.ops; ++i) {
      const int op = static_cast<int>(rng() % 10);
      const std::string when = "op " + std::to_string(i);
      if (op < 5 || model.empty()) {
        const std::string key = random_key();
        const uint32_t recno = 1 + rng() % 5000;
        const bool fresh = model.insert({key, recno}).second;
        Status s = f->Insert(key, recno);
        ASSERT_EQ(s.ok(), fresh) << when << ": " << s.ToString();
      } else if (op < 9) {
        auto it = model.begin();
        std::advance(it, rng() % model.size());
        ASSERT_TRUE(f->Erase(it->first, it->second).ok()) << when;
        model.erase(it);
        ASSERT_EQ(f->Erase(random_key(), 6000).code(), Code::not_found) << when;
      } else {
        const std::string prefix = random_key().substr(0, 1 + rng() % k.key_length);
        IndexCursor c(*f);
        auto found = c.Seek(prefix);
        ASSERT_TRUE(found.ok()) << when;
        auto it = model.lower_bound({prefix, 0});
        ASSERT_EQ(c.valid(), it != model.end()) << when;
        if (c.valid()) {
          ASSERT_EQ(std::string(c.key()), it->first) << when;
          ASSERT_EQ(c.recno(), it->second) << when;
          ASSERT_EQ(*found, it->first.compare(0, prefix.size(), prefix) == 0) << when;
        }
      }
      tallest = std::max(tallest, f->shape().height);
      if (i % 1000 == 999) {
        ExpectSame(*f, model, when);
        ASSERT_TRUE(f->Sync().ok());
        f.reset();
        f = MustOpen(store, SmallPages());
        ASSERT_NE(f, nullptr);
      }
    }
    ExpectSame(*f, model, "end");
    EXPECT_GE(tallest, 3u);
    while (!model.empty()) {  // erase everything: merges down to an empty tree
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      ASSERT_TRUE(f->Erase(it->first, it->second).ok());
      model.erase(it);
    }
    ExpectSame(*f, model, "emptied");
    EXPECT_EQ(f->shape().height, 0u);
  }
}

}  // namespace
}  // namespace vx::data
