// The fiscal years of a client: the year list with creation (a fresh year
// with a chosen chart, or the successor of the previous year with the
// carry-over) and deletion of a year.
#pragma once

#include <string_view>

#include "master/ui/client_context.h"

namespace vx::master::ui {

// JAHR_LISTE: the year list of client `nummer` (from the client list).
void JahrListe(Context& c, std::string_view nummer);

}  // namespace vx::master::ui
