// Fuzz target of the table and memo readers: any bytes as a .DBF and its
// .DBT either open with every record and memo readable through a work area,
// or are refused with a Status; appending, replacing and packing on what
// opened work or fail with a Status; never a crash, a wild read or a hang.
//
// Input: two bytes (little-endian) giving the length of the .DBF part, then
// the .DBF bytes, then the .DBT bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/mem_fs.h"
#include "data/session.h"

namespace {

using vx::data::FieldType;
using vx::data::MemFileSystem;
using vx::data::Session;
using vx::data::WorkArea;

void ReadEverything(WorkArea& wa) {
  vx::expr::Value v;
  uint32_t steps = 0;
  for (vx::Status s = wa.GoTop(); s.ok() && !wa.Eof() && steps < 5000; s = wa.Skip(1), ++steps) {
    for (size_t i = 0; i < wa.field_count(); ++i) (void)wa.Get(static_cast<int>(i), v);
  }
  (void)wa.GoBottom();
  (void)wa.Skip(-3);
  (void)wa.Goto(wa.RecCount() / 2 + 1);
}

void Change(WorkArea& wa) {
  if (!wa.AppendBlank().ok()) return;
  for (size_t i = 0; i < wa.field_count(); ++i) {
    const auto& f = wa.field(static_cast<int>(i));
    switch (f.type) {
      case FieldType::character:
      case FieldType::memo:
        (void)wa.Put(static_cast<int>(i), vx::expr::Value::Char("fuzz"));
        break;
      case FieldType::numeric:
        (void)wa.Put(static_cast<int>(i), vx::expr::Value::Int(7));
        break;
      case FieldType::date:
        (void)wa.Put(static_cast<int>(i), vx::expr::Value::FromDate(vx::Date::Ymd(1999, 12, 31)));
        break;
      case FieldType::logical:
        (void)wa.Put(static_cast<int>(i), vx::expr::Value::Logical(true));
        break;
    }
  }
  (void)wa.Goto(1);
  (void)wa.Delete();
  (void)wa.Pack();
  ReadEverything(wa);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t dbf_len = data[0] | (static_cast<size_t>(data[1]) << 8);
  const char* rest = reinterpret_cast<const char*>(data + 2);
  size_t n = size - 2;
  if (dbf_len > n) dbf_len = n;
  MemFileSystem fs;
  fs.SetContents("F.DBF", std::string(rest, dbf_len));
  fs.SetContents("F.DBT", std::string(rest + dbf_len, n - dbf_len));
  for (int mode = 0; mode < 2; ++mode) {
    Session session(fs);
    vx::data::UseOptions options;
    options.exclusive = mode == 1;
    options.read_only = mode == 0;
    auto wa = session.Use("F.DBF", options);
    if (!wa.ok()) return 0;
    ReadEverything(**wa);
    if (mode == 1) Change(**wa);
  }
  return 0;
}
