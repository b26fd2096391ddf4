/*
 * Ends a dialogue on an empty table by queuing Esc, and tells field names from memory variables.
 */
#include "screen_data/message_table.h"

#include "base/text.h"
#include "data/work_area.h"
#include "screen/keys.h"

namespace vx::screen_data {

Status SatzEnd1(screen::Screen& screen, data::WorkArea& area) {
  VX_RETURN_IF_ERROR(area.GoBottom());
  // Bof still being set after GoBottom is the sign that there was no record to stop on.
  if (area.Bof()) screen.input().Keyboard(screen::KeySeq{screen::K_ESC});
  return Status::Ok();
}

bool Istdatei(std::string_view s_varname, const data::WorkArea* current) {
  std::string_view name = Trim(s_varname);
  if (name.find("->") != std::string_view::npos) return !EqualsNoCase(name.substr(0, 3), "M->");
  return current != nullptr && current->FieldIndex(name) >= 0;
}

}  // namespace vx::screen_data
