/*
 * Moves report output through files: a sink writes one report to a new file, Haengean appends that
 * file to a gathering file and deletes it, and SendSpoolFile feeds a file to the printer in
 * blocks. Appending starts at the target's size as measured beforehand, and that same size is the
 * point to cut back to when it fails.
 */
#include "print/spool.h"

#include <vector>

#include "base/cp437.h"

namespace vx::print {
namespace {

class FileSink : public Sink {
 public:
  FileSink(data::FileSystem& fs, std::unique_ptr<data::File> file)
      : fs_(fs), file_(std::move(file)) {}
  Status Write(std::string_view bytes) override {
    Status st = file_->WriteAt(offset_, bytes.data(), bytes.size());
    // The offset moves on success only, so a later write starts where the last complete one ended.
    if (st.ok()) offset_ += bytes.size();
    return st;
  }
  Status Finish() override { return file_->Sync(); }
  void Abandon() override {
    // The path is copied while the file object still exists, and the file is closed before it is
    // removed. Afterwards file_ is null, so neither Write nor Finish may follow.
    std::string path = file_->path();
    file_.reset();
    (void)fs_.Remove(path);
  }

 private:
  data::FileSystem& fs_;
  std::unique_ptr<data::File> file_;
  uint64_t offset_ = 0;
};

constexpr size_t kCopyBlock = 64 * 1024;

// Appends the whole of `source` to `target` from `offset` on.
Status AppendAll(data::File& target, uint64_t offset, data::File& source) {
  // 200000 bytes go over in four writes, three of 65536 and one of 3392.
  std::vector<char> buf(kCopyBlock);
  uint64_t in = 0;
  for (;;) {
    Result<size_t> n = source.ReadAt(in, buf.data(), buf.size());
    if (!n.ok()) return n.status();
    if (*n == 0) break;
    VX_RETURN_IF_ERROR(target.WriteAt(offset, buf.data(), *n));
    offset += *n;
    in += *n;
  }
  return target.Sync();
}

Result<std::unique_ptr<data::File>> OpenOrCreate(data::Dirs& dirs, std::string_view name) {
  data::FileSystem& fs = dirs.fs();
  if (Result<std::string> found = dirs.Find(name); found.ok()) {
    return fs.Open(*found, data::OpenMode::read_write);
  }
  Result<std::string> path = dirs.NewFile(name);
  if (!path.ok()) return path.status();
  Result<std::unique_ptr<data::File>> f = fs.Create(*path);
  if (!f.ok()) return f.status();
  // The new file is synced first and then its directory, so that the entry itself is on disk too.
  VX_RETURN_IF_ERROR((*f)->Sync());
  VX_RETURN_IF_ERROR(fs.SyncDir(dirs.CurrentPath()));
  return f;
}

}  // namespace

Result<std::unique_ptr<Sink>> CreateFileSink(data::FileSystem& fs, const std::string& path) {
  Result<std::unique_ptr<data::File>> f = fs.Create(path);
  if (!f.ok()) return f.status();
  return std::unique_ptr<Sink>(std::make_unique<FileSink>(fs, std::move(f).value()));
}

Status Haengean(data::Dirs& dirs, std::string_view target, std::string_view source) {
  data::FileSystem& fs = dirs.fs();
  // Opened before the source is looked at, which is why the target exists, empty, even when there
  // is nothing to append.
  Result<std::unique_ptr<data::File>> to = OpenOrCreate(dirs, target);
  std::string source_path;
  if (Result<std::string> s = dirs.NewFile(source); s.ok()) source_path = *s;
  auto drop_source = [&] {
    if (!source_path.empty() && fs.Exists(source_path)) (void)fs.Remove(source_path);
  };
  if (!to.ok()) {
    drop_source();
    return to.status();
  }
  Result<std::unique_ptr<data::File>> from =
      source_path.empty() ? Result<std::unique_ptr<data::File>>(Status::NotFound(""))
                          : fs.Open(source_path, data::OpenMode::read_only);
  if (!from.ok()) return Status::Ok();  // nothing to append
  Result<uint64_t> size = (*to)->Size();
  Status st = size.ok() ? AppendAll(**to, *size, **from) : size.status();
  // Without a known size nothing has been written, so there is nothing to cut back. The results
  // here are dropped so that st keeps the original failure.
  if (!st.ok() && size.ok()) {
    (void)(*to)->Truncate(*size);
    (void)(*to)->Sync();
  }
  // The source is closed before it is deleted.
  from->reset();
  drop_source();
  return st;
}

SpoolSent SendSpoolFile(data::FileSystem& fs, const std::string& path, PrinterOutput& out,
                        const std::function<bool()>& escape) {
  SpoolSent sent;
  Result<std::unique_ptr<data::File>> f = fs.Open(path, data::OpenMode::read_only);
  if (!f.ok()) {
    sent.status = f.status();
    return sent;
  }
  char buf[kSpoolBlock];
  for (;;) {
    // The running byte count doubles as the read position. A file of 1300 bytes is read as 512,
    // 512 and 276, and the next read returns 0 and ends the loop.
    Result<size_t> n = (*f)->ReadAt(sent.bytes, buf, sizeof buf);
    if (!n.ok()) {
      sent.status = n.status();
      return sent;
    }
    if (*n == 0) break;
    out.Send(std::string_view(buf, *n));
    sent.bytes += *n;
    if (out.failed()) break;
    if (escape && escape()) {
      sent.stopped = true;
      break;
    }
  }
  // Flushing before the status is taken lets a failure in bytes still buffered show up in the
  // result.
  out.Flush();
  sent.status = out.status();
  return sent;
}

}  // namespace vx::print
