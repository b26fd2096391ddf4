/*
 * Compares the record count in a table's header with the room the file has, picks a name for the
 * backup copy, and rewrites the count. The rewrite is an ordinary Table::Open() with
 * accept_truncated followed by Close(). The copies are made and the directory synced first, so an
 * error up to there returns before the table is opened.
 */
#include "data/table_repair.h"

#include <cstdint>
#include <memory>

#include "data/table.h"

namespace vx::data {
namespace {

// Takes the low byte first: bytes 05 01 give 1, then 1 << 8 | 5 = 261.
uint32_t Le(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

bool RepairableByCount(FileSystem& fs, const std::string& path) {
  Result<std::unique_ptr<File>> f = fs.Open(path, OpenMode::read_only);
  if (!f.ok()) return false;
  Result<uint64_t> size = (*f)->Size();
  unsigned char head[32];
  if (!size.ok() || *size < sizeof head) return false;
  if (!(*f)->ReadExact(0, reinterpret_cast<char*>(head), sizeof head).ok()) return false;
  if (head[0] != 0x03 && head[0] != 0x83) return false;
  const uint64_t count = Le(head + 4, 4);
  const uint64_t header = Le(head + 8, 2);
  const uint64_t record = Le(head + 10, 2);
  // Keeps the unsigned subtraction from wrapping and the division from meeting a zero.
  if (record < 2 || header < 33 || *size < header) return false;
  // Counts whole records: size 79, header 65 and record 4 give 14 / 4 = 3.
  return (*size - header) / record < count;
}

std::string RepairCopyName(FileSystem& fs, const std::string& path) {
  std::string name = WithExtension(path, ".BAK");
  for (int n = 1; n <= 99 && fs.Exists(name); ++n)
    name = WithExtension(path, n < 10 ? ".B0" + std::to_string(n) : ".B" + std::to_string(n));
  return name;
}

Status RepairCount(FileSystem& fs, const std::string& path, const std::string& copy) {
  VX_RETURN_IF_ERROR(CopyFile(fs, path, copy, true));
  const std::string memo = WithExtension(path, ".DBT");
  if (Result<std::string> found = FindNoCase(fs, memo); found.ok())
    VX_RETURN_IF_ERROR(CopyFile(fs, *found, WithExtension(copy, ".TBK"), true));
  VX_RETURN_IF_ERROR(fs.SyncDir(DirName(path)));
  TableOptions repair;
  repair.accept_truncated = true;
  Result<std::unique_ptr<Table>> t = Table::Open(fs, path, repair);
  if (!t.ok()) return t.status();
  return (*t)->Close();
}

}  // namespace vx::data
