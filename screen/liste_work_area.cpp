/*
 * Puts a table work area behind the list's record interface by forwarding each move to the area
 * and throwing when the returned status is not ok.
 */
#include "screen/liste_work_area.h"

#include "base/error.h"

namespace vx::screen {
namespace {

void Check(const Status& s) {
  if (!s.ok()) throw IoFatal(s);
}

}  // namespace

void WorkAreaSource::GoTop() { Check(area_.GoTop()); }
void WorkAreaSource::GoBottom() { Check(area_.GoBottom()); }
void WorkAreaSource::Go(uint32_t recno) { Check(area_.Goto(recno)); }
void WorkAreaSource::Skip(int n) { Check(area_.Skip(n)); }

bool WorkAreaSource::Seek(std::string_view key, bool soft) {
  Status s = area_.Seek(expr::Value::Char(key), soft);
  // Handled before Check, which would throw on this status too.
  if (s.code() == Code::invalid) {  // a text sought in an index of numbers or dates
    Check(area_.Goto(0));
    return false;
  }
  Check(s);
  return area_.Found();
}

std::string WorkAreaSource::Key() {
  data::Order* order = area_.controlling();
  // Without a controlling order there is no key to build.
  if (!order) return {};
  return order->KeyOf(area_.RecordBytes(), area_.RecNo());
}

}  // namespace vx::screen
