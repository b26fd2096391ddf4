// The memo file (.DBT) of a dBASE III table: 512-byte blocks, block 0 the
// header, memo texts from block 1 on.
//
//   offset  size  meaning (block 0)
//   0       4     next free block (little-endian); 1 in a new file
//   4       4     512, the block size (as Clipper-compatible tools write)
//   16      1     0x03, the dBASE III version
//   other         zero
//
// A memo starts at byte block * 512 and runs over as many blocks as it
// needs, ended by 0x1A 0x1A (a single 0x1A also ends it when reading, as
// some tools write only one). Every stored text is appended at the next
// free block; blocks are never reused (only a copy of the table shrinks the
// file), so a text whose pointer is still in a record is never overwritten.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "data/fs.h"

namespace vx::data {

// Invariant: next_free_ * 512 >= the file size, so appending never touches
// bytes already in the file.
class MemoFile {
 public:
  static constexpr uint32_t kBlock = 512;

  // Creates an empty memo file (replacing one of that name).
  static Result<std::unique_ptr<MemoFile>> Create(FileSystem& fs, const std::string& path);
  // Opens an existing one. The next free block is taken from the file
  // size, not from the header (see Open in the .cpp).
  static Result<std::unique_ptr<MemoFile>> Open(FileSystem& fs, const std::string& path,
                                                bool read_only);

  const std::string& path() const { return file_->path(); }
  uint32_t next_free() const { return next_free_; }

  // The text of the memo at `block` into `out`. Corrupt (naming the file
  // and offset) for block 0 or a block past the end of the file.
  Status Read(uint32_t block, std::string& out);
  // Appends `text`; returns its first block. Invalid when the text holds
  // 0x1A. REQUIRES: text is not empty.
  Result<uint32_t> Write(std::string_view text);

  // Writes the header and syncs texts and header.
  Status Flush();
  // Empties the file (header only).
  Status Zap();

 private:
  explicit MemoFile(std::unique_ptr<File> file) : file_(std::move(file)) {}
  Status WriteHeader();

  std::unique_ptr<File> file_;
  uint32_t next_free_ = 1;
  bool dirty_ = false;
};

}  // namespace vx::data
