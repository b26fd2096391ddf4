#include "data/index_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "base/cp437.h"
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

// A cursor keeps its place while the index changes under it: when its entry
// goes, it continues from where the entry would be.
TEST(IndexCursor, FollowsChangesOfTheIndex) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, uint32_t>> erase, insert;
    bool forward;
    std::pair<std::string, uint32_t> want;  // after the move; recno 0: not valid
  };
  const Case cases[] = {
      {"nothing changed", {}, {}, true, {"C", 3}},
      {"own entry erased, next", {{"B", 2}}, {}, true, {"C", 3}},
      {"own entry erased, prev", {{"B", 2}}, {}, false, {"A", 1}},
      {"next entry erased", {{"C", 3}}, {}, true, {"D", 4}},
      {"entry inserted after", {}, {{"B", 9}}, true, {"B", 9}},
      {"entry inserted before", {}, {{"B", 1}}, false, {"B", 1}},
      {"everything after erased", {{"C", 3}, {"D", 4}}, {}, true, {"", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemFileSystem fs;
    auto f = MustCreate(fs, CharIdentity(1), SmallPages());
    for (uint32_t r = 1; r <= 4; ++r) ASSERT_TRUE(f->Insert(std::string(1, 'A' + r - 1), r).ok());
    IndexCursor cur(*f);
    ASSERT_TRUE(*cur.SeekEntry("B", 2));
    for (const auto& [k, r] : c.erase) ASSERT_TRUE(f->Erase(k, r).ok());
    for (const auto& [k, r] : c.insert) ASSERT_TRUE(f->Insert(k, r).ok());
    ASSERT_TRUE((c.forward ? cur.Next() : cur.Prev()).ok());
    ASSERT_EQ(cur.valid(), c.want.second != 0);
    if (cur.valid()) {
      EXPECT_EQ(std::string(cur.key()), c.want.first);
      EXPECT_EQ(cur.recno(), c.want.second);
    }
  }
}

// A build given its entries in pieces writes the same file, byte for byte,
// as one given them at once, whatever the pieces; tree sizes from empty
// through one leaf (exactly full) to four levels of small pages.
TEST(IndexFileBuild, PiecesGiveTheSameFileAsOneBuild) {
  // 128-byte pages: a built leaf takes 13 entries of 8 bytes, an inner page 10 children.
  const IndexOptions small = SmallPages();
  const size_t e = 4 + kRecnoLength;
  struct Case {
    const char* name;
    uint32_t n;
    size_t piece;  // entries per AddSorted; 0: pieces of 1, 2, 3, ... entries
    uint32_t height;
  };
  const Case cases[] = {
      {"empty", 0, 5, 0},
      {"one entry", 1, 1, 1},
      {"one full leaf", 13, 4, 1},
      {"two leaves", 14, 1, 2},
      {"ten leaves under one root", 130, 7, 2},
      {"four levels, single entries", 2000, 1, 4},
      {"four levels, growing pieces", 2000, 0, 4},
      {"four levels, one piece short of all", 2000, 1999, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string sorted;
    for (uint32_t i = 0; i < c.n; ++i) {
      sorted += MakeEntry(std::to_string(1000 + i / 3), i + 1);
    }
    MemFileSystem whole_fs, pieces_fs;
    {
      auto f = MustCreate(whole_fs, CharIdentity(4), small);
      ASSERT_TRUE(f->Build(sorted.data(), c.n).ok());
    }
    {
      auto f = MustCreate(pieces_fs, CharIdentity(4), small);
      ASSERT_TRUE(f->BeginBuild(c.n).ok());
      size_t step = 1;
      for (size_t done = 0; done < c.n;) {
        const size_t k = std::min<size_t>(c.piece == 0 ? step++ : c.piece, c.n - done);
        ASSERT_TRUE(f->AddSorted(sorted.data() + done * e, k).ok()) << "at " << done;
        done += k;
      }
      ASSERT_TRUE(f->FinishBuild().ok());
      EXPECT_EQ(f->entries(), c.n);
      EXPECT_EQ(f->shape().height, c.height);
      EXPECT_TRUE(f->Check().ok());
    }
    EXPECT_EQ(pieces_fs.Contents(kPath), whole_fs.Contents(kPath));
  }
}

// A build given more or fewer entries than it announced, or abandoned,
// fails and leaves the file marked half-written, refusing other changes
// until then; a new build makes it whole again.
TEST(IndexFileBuild, WrongCountOrAbandonedBuildLeavesTheFileMarked) {
  struct Case {
    const char* name;
    size_t announced, given;
    bool abandon;
  };
  const Case cases[] = {
      {"one too many", 20, 21, false}, {"one too few", 20, 19, false}, {"abandoned", 20, 10, true}};
  std::string sorted;
  for (uint32_t i = 0; i < 30; ++i) sorted += MakeEntry(std::to_string(1000 + i), i + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemFileSystem fs;
    {
      auto f = MustCreate(fs, CharIdentity(4), SmallPages());
      ASSERT_TRUE(f->BeginBuild(c.announced).ok());
      EXPECT_EQ(f->Insert("1234", 99).code(), Code::invalid);
      const Status added = f->AddSorted(sorted.data(), c.given);
      Status s = added;
      if (c.abandon) {
        f->AbandonBuild(Status::Io("the work file is gone"));
      } else if (s.ok()) {
        s = f->FinishBuild();
      }
      if (!c.abandon) {
        EXPECT_EQ(s.code(), Code::invalid) << s.ToString();
      }
      EXPECT_FALSE(f->Sync().ok());
    }
    auto f = MustOpen(fs, SmallPages());
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->clean_on_open());
    ASSERT_TRUE(f->Build(sorted.data(), 30).ok());
    EXPECT_EQ(f->entries(), 30u);
    EXPECT_TRUE(f->Check().ok());
  }
}

// A write that fails at any point, followed by a crash, never leaves an
// index that opens as clean with other entries than before or after the
// change: it is damaged, marked half-written, or holds one of the two.
TEST(IndexFileCrash, EveryFailingWriteLeavesOldNewOrMarked) {
  MemFileSystem fs;
  Model before;
  {
    auto f = MustCreate(fs, CharIdentity(4), SmallPages());
    std::mt19937 rng(5);
    for (uint32_t r = 1; r <= 400; ++r) {
      const std::string k = std::to_string(1000 + rng() % 900);
      ASSERT_TRUE(f->Insert(k, r).ok());
      before.insert({k, r});
    }
    ASSERT_TRUE(f->Sync().ok());
  }
  const std::string snapshot = fs.Contents(kPath);
  Model after = before;
  for (uint32_t r = 401; r <= 460; ++r) after.insert({std::to_string(r * 7 % 1000 + 1000), r});
  for (int i = 0; i < 20; ++i) after.erase(after.begin());

  auto change = [&](IndexFile& f) {
    for (const auto& e : after) {
      if (!before.count(e)) (void)f.Insert(e.first, e.second);
    }
    for (const auto& e : before) {
      if (!after.count(e)) (void)f.Erase(e.first, e.second);
    }
    (void)f.Sync();
  };
  uint64_t writes = fs.writes();
  fs.SetContents(kPath, snapshot);
  change(*MustOpen(fs, SmallPages()));
  writes = fs.writes() - writes;
  ASSERT_GT(writes, 10u);
  int outcomes[3] = {};  // old, new, marked or damaged
  for (uint64_t n = 1; n <= writes + 1; ++n) {
    SCOPED_TRACE("failing write " + std::to_string(n));
    fs.SetContents(kPath, snapshot);
    {
      auto f = MustOpen(fs, SmallPages());
      ASSERT_NE(f, nullptr);
      fs.FailWriteAt(n);
      change(*f);
    }
    fs.Crash();
    fs.FailWriteAt(0);
    auto f = IndexFile::Open(OpenFile(fs), SmallPages());
    if (!f.ok() || !(*f)->clean_on_open()) {
      if (!f.ok()) {
        EXPECT_EQ(f.status().code(), Code::corrupt) << f.status().ToString();
      }
      ++outcomes[2];
      continue;
    }
    ASSERT_TRUE((*f)->Check().ok());
    const auto got = ScanForward(**f);
    const std::vector<std::pair<std::string, uint32_t>> old_v(before.begin(), before.end());
    const std::vector<std::pair<std::string, uint32_t>> new_v(after.begin(), after.end());
    EXPECT_TRUE(got == old_v || got == new_v);
    ++outcomes[got == old_v ? 0 : 1];
  }
  EXPECT_GT(outcomes[0], 0);  // the failure came before the first page write
  EXPECT_GT(outcomes[1], 0);  // it came after the change was complete
  EXPECT_GT(outcomes[2], 0);
}

// Every single flipped byte of an index is found: the header check or a
// page checksum refuses it when the page is read. With checksums off (as
// the fuzzer runs) the structure checks behind them still turn every flip
// into a Status or a walk that ends, never a crash.
TEST(IndexFileDamage, EveryFlippedByteIsFound) {
  MemFileSystem fs;
  Model model;
  {
    auto f = MustCreate(fs, CharIdentity(5), SmallPages());
    std::mt19937 rng(12);
    for (uint32_t r = 1; r <= 150; ++r) {
      const std::string k = std::to_string(10000 + rng() % 90000);
      ASSERT_TRUE(f->Insert(k, r).ok());
      model.insert({k, r});
    }
    ASSERT_TRUE(f->Sync().ok());
  }
  const std::string good = fs.Contents(kPath);
  ASSERT_GT(good.size(), 20u * 128);
  for (bool verify : {true, false}) {
    IndexOptions o = SmallPages();
    o.verify_checksums = verify;
    for (size_t off = 0; off < good.size(); ++off) {
      SCOPED_TRACE("offset " + std::to_string(off) + (verify ? " verified" : " unverified"));
      std::string bad = good;
      bad[off] = static_cast<char>(bad[off] ^ 0x10);
      fs.SetContents(kPath, bad);
      auto f = IndexFile::Open(OpenFile(fs), o);
      if (!f.ok()) continue;
      const Status check = (*f)->Check();
      IndexCursor c(**f);
      Status walk = c.First();
      for (int i = 0; walk.ok() && c.valid() && i < 1000; ++i) walk = c.Next();
      ASSERT_FALSE(c.valid() && walk.ok()) << "walk did not end";
      if (verify) {
        ASSERT_FALSE(check.ok() && walk.ok() && (*f)->clean_on_open());
      }
      (void)(*f)->Insert("99999", 999);
      (void)(*f)->Erase(model.begin()->first, model.begin()->second);
    }
  }
}

// Two programs on one index file: the reader's cursor, after a refresh,
// goes on from its entry through what the writer changed.
TEST(IndexFileShared, CursorFollowsAnotherWritersChanges) {
  MemFileSystem fs;
  auto writer = MustCreate(fs, CharIdentity(2), SmallPages());
  for (uint32_t r = 1; r <= 40; ++r)
    ASSERT_TRUE(writer->Insert(CharKey(std::to_string(r), 2), r).ok());
  ASSERT_TRUE(writer->Sync().ok());
  auto reader = MustOpen(fs, SmallPages());
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->Insert("zz", 99).ok());  // the reader changed the index before, too
  ASSERT_TRUE(reader->Sync().ok());
  ASSERT_TRUE(writer->Refresh().ok());
  IndexCursor c(*reader);
  ASSERT_TRUE(*c.SeekEntry("2 ", 2));
  for (uint32_t r = 2; r <= 30; ++r)
    ASSERT_TRUE(writer->Erase(CharKey(std::to_string(r), 2), r).ok());
  ASSERT_TRUE(writer->Insert("25", 77).ok());
  ASSERT_TRUE(writer->Sync().ok());
  ASSERT_TRUE(reader->Refresh().ok());
  ASSERT_TRUE(c.Next().ok());
  ASSERT_TRUE(c.valid());
  EXPECT_EQ(std::string(c.key()), "25");
  EXPECT_EQ(c.recno(), 77u);
  EXPECT_TRUE(reader->Check().ok());
  EXPECT_EQ(reader->entries(), 13u);
}

// What a bookkeeper reads in the error window: German, the index named
// without its directory, in code page 437 (only the bytes of the German
// letters above 127, nothing of UTF-8).
TEST(IndexFileMessages, FailuresAreGermanAndNameTheFile) {
  constexpr char kDeep[] = "01/1994/KONTEN.NTX";
  IndexOptions plain = SmallPages();
  plain.verify_checksums = false;
  IndexOptions shared = SmallPages();
  shared.shared = true;
  MemFileSystem fs;
  ASSERT_TRUE(fs.MakeDir("01").ok());
  ASSERT_TRUE(fs.MakeDir("01/1994").ok());
  std::string sorted;
  for (uint32_t i = 0; i < 100; ++i) sorted += MakeEntry(std::to_string(1000 + i), i + 1);
  {
    auto file = fs.Create(kDeep);
    ASSERT_TRUE(file.ok()) << file.status().ToString();
    auto f = IndexFile::Create(std::move(*file), CharIdentity(4), SmallPages());
    ASSERT_TRUE(f.ok()) << f.status().ToString();
    ASSERT_TRUE((*f)->Build(sorted.data(), 100).ok());  // leaves from page 1 on
  }
  const std::string good = fs.Contents(kDeep);
  auto open = [&](const IndexOptions& o) {
    auto file = fs.Open(kDeep, OpenMode::read_write);
    EXPECT_TRUE(file.ok()) << file.status().ToString();
    return IndexFile::Open(std::move(*file), o);
  };
  auto open_with = [&](std::string bytes, const IndexOptions& o) {
    fs.SetContents(kDeep, bytes);
    return open(o).status();
  };
  auto first_with = [&](std::string bytes, const IndexOptions& o) {
    fs.SetContents(kDeep, bytes);
    auto f = open(o);
    if (!f.ok()) return f.status();
    IndexCursor c(**f);
    return c.First();
  };
  auto flipped = [&](size_t offset, char to) {
    std::string b = good;
    b[offset] = to;
    return b;
  };
  struct Case {
    const char* name;
    std::function<Status()> fail;
    Code code;
    const char* message;  // as written here; the program's is code page 437
  };
  const Case cases[] = {
      {"header checksum", [&] { return open_with(flipped(33, '\x55'), SmallPages()); },
       Code::corrupt, "Datei KONTEN.NTX ist beschädigt (Kopfseite, Prüfsumme)"},
      {"another program's file", [&] { return open_with(std::string(1024, '\x06'), plain); },
       Code::corrupt, "Datei KONTEN.NTX ist beschädigt (keine Indexdatei dieses Programms)"},
      {"empty file", [&] { return open_with("", SmallPages()); }, Code::corrupt,
       "Datei KONTEN.NTX ist beschädigt (zu kurz für einen Index)"},
      {"page checksum", [&] { return first_with(flipped(128 + 40, '\x7f'), SmallPages()); },
       Code::corrupt, "Datei KONTEN.NTX ist beschädigt (Seite 1, Prüfsumme)"},
      {"page kind", [&] { return first_with(flipped(128 + 4, '\x09'), plain); }, Code::corrupt,
       "Datei KONTEN.NTX ist beschädigt (Seite 1: falsche Seitenart)"},
      {"entry twice",
       [&] {
         fs.SetContents(kDeep, good);
         auto f = open(SmallPages());
         return f.ok() ? (*f)->Insert("1000", 1) : f.status();
       },
       Code::exists, "Datei KONTEN.NTX: Eintrag schon im Index"},
      {"more entries than announced",
       [&] {
         fs.SetContents(kDeep, good);
         auto f = open(SmallPages());
         if (!f.ok()) return f.status();
         Status s = (*f)->BeginBuild(1);
         return s.ok() ? (*f)->AddSorted(sorted.data(), 2) : s;
       },
       Code::invalid, "Datei KONTEN.NTX: mehr Indexeinträge als angekündigt"},
      {"written at another workstation",
       [&] {
         fs.SetContents(kDeep, good);
         auto writer = open(shared);
         auto other = open(shared);
         if (!writer.ok() || !other.ok()) return Status::Io("not opened");
         Status s = (*writer)->Insert("2000", 200);
         return s.ok() ? (*other)->Insert("2001", 201) : s;
       },
       Code::locked, "Datei KONTEN.NTX wird an einem anderen Arbeitsplatz geschrieben"},
  };
  const std::string german_letters = Dos("äöüÄÖÜß");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status s = c.fail();
    EXPECT_EQ(s.code(), c.code) << s.ToString();
    const std::string& m = s.message();
    EXPECT_EQ(m, Dos(c.message));
    EXPECT_EQ(m.find("01/"), std::string::npos) << m;
    for (const char* english : {"page", "index is", "damaged", "offset", "entry", "checksum"}) {
      EXPECT_EQ(m.find(english), std::string::npos) << english << " in " << m;
    }
    for (char ch : m) {
      if (static_cast<unsigned char>(ch) >= 0x80) {
        EXPECT_NE(german_letters.find(ch), std::string::npos)
            << "byte " << int{static_cast<unsigned char>(ch)} << " in " << m;
      }
    }
  }
}

}  // namespace
}  // namespace vx::data
