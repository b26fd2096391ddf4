#include "data/dbt_file.h"

#include <cstring>

#include "base/cp437.h"

namespace vx::data {
namespace {

constexpr size_t kReadChunk = 4096;
// A memo longer than this is not a text of this program: a pointer into a
// damaged file would otherwise read everything up to the end.
constexpr size_t kMaxMemo = 16u << 20;

void PutLe32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t BlocksFor(uint64_t size) {
  return static_cast<uint32_t>((size + MemoFile::kBlock - 1) / MemoFile::kBlock);
}

}  // namespace

Result<std::unique_ptr<MemoFile>> MemoFile::Create(FileSystem& fs, const std::string& path) {
  auto file = fs.Create(path);
  if (!file.ok()) return file.status();
  std::unique_ptr<MemoFile> memo(new MemoFile(std::move(*file)));
  VX_RETURN_IF_ERROR(memo->WriteHeader());
  VX_RETURN_IF_ERROR(memo->file_->Sync());
  return memo;
}

Result<std::unique_ptr<MemoFile>> MemoFile::Open(FileSystem& fs, const std::string& path,
                                                 bool read_only) {
  auto file = fs.Open(path, read_only ? OpenMode::read_only : OpenMode::read_write);
  if (!file.ok()) return file.status();
  std::unique_ptr<MemoFile> memo(new MemoFile(std::move(*file)));
  auto size = memo->file_->Size();
  if (!size.ok()) return size.status();
  if (*size < 4) {
    return Status::Corrupt(
        DamagedText(path, Dos("Dateikopf fehlt, Größe ") + std::to_string(*size)));
  }
  if (*size > uint64_t{UINT32_MAX / 2} * kBlock) {
    return Status::Corrupt("Datei " + BaseName(path) + Dos(" ist zu groß (") +
                           std::to_string(*size) + " Bytes)");
  }
  // The header's next free block is not trusted: one pointing inside the
  // file would let new texts overwrite old ones (a crash can leave it
  // behind the texts appended last), one pointing past it names blocks
  // that do not exist. The file size says where free space begins.
  memo->next_free_ = std::max<uint32_t>(1, BlocksFor(*size));
  return memo;
}

Status MemoFile::WriteHeader() {
  char head[kBlock];
  std::memset(head, 0, sizeof head);
  PutLe32(head, next_free_);
  PutLe32(head + 4, kBlock);
  head[16] = 0x03;
  return file_->WriteAt(0, head, sizeof head);
}

Status MemoFile::Read(uint32_t block, std::string& out) {
  out.clear();
  auto size = file_->Size();
  if (!size.ok()) return size.status();
  uint64_t offset = uint64_t{block} * kBlock;
  if (block == 0 || offset >= *size) {
    return Status::Corrupt(DamagedText(path(), "Block " + std::to_string(block) +
                                                   Dos(" außerhalb der Datei, Größe ") +
                                                   std::to_string(*size)));
  }
  char buf[kReadChunk];
  while (offset < *size && out.size() < kMaxMemo) {
    auto got = file_->ReadAt(offset, buf, sizeof buf);
    if (!got.ok()) return got.status();
    if (*got == 0) break;
    const char* end = static_cast<const char*>(std::memchr(buf, 0x1A, *got));
    if (end != nullptr) {
      out.append(buf, static_cast<size_t>(end - buf));
      return Status::Ok();
    }
    out.append(buf, *got);
    offset += *got;
  }
  if (out.size() >= kMaxMemo) {
    return Status::Corrupt(
        DamagedText(path(), "Text in Block " + std::to_string(block) + " ohne Endezeichen"));
  }
  return Status::Ok();  // no end mark before the end of the file: the text up to there
}

Result<uint32_t> MemoFile::Write(std::string_view text) {
  if (text.find('\x1A') != std::string_view::npos) {
    return Status::Invalid("Datei " + BaseName(path()) +
                           ": ein Memotext darf das Zeichen 0x1A nicht enthalten");
  }
  uint64_t total = text.size() + 2;
  uint32_t blocks = BlocksFor(total);
  if (uint64_t{next_free_} + blocks > UINT32_MAX / 2) {
    return Status::Io("Datei " + BaseName(path()) + " ist voll");
  }
  std::string buf(static_cast<size_t>(blocks) * kBlock, '\0');
  std::memcpy(buf.data(), text.data(), text.size());
  buf[text.size()] = 0x1A;
  buf[text.size() + 1] = 0x1A;
  uint32_t first = next_free_;
  VX_RETURN_IF_ERROR(file_->WriteAt(uint64_t{first} * kBlock, buf.data(), buf.size()));
  next_free_ += blocks;
  dirty_ = true;
  return first;
}

// One sync covers texts and header: a header that reaches the disk before
// its texts names free space past them, which nothing reads (Open goes by
// the file size).
Status MemoFile::Flush() {
  if (!dirty_) return Status::Ok();
  VX_RETURN_IF_ERROR(WriteHeader());
  VX_RETURN_IF_ERROR(file_->Sync());
  dirty_ = false;
  return Status::Ok();
}

Status MemoFile::Zap() {
  next_free_ = 1;
  VX_RETURN_IF_ERROR(WriteHeader());
  VX_RETURN_IF_ERROR(file_->Sync());
  VX_RETURN_IF_ERROR(file_->Truncate(kBlock));
  dirty_ = false;
  return file_->Sync();
}

}  // namespace vx::data
