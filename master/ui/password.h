// BERECHTIGT, the password check before a privileged function, and the
// storing of the settings' password.
#pragma once

#include <string_view>

#include "base/status.h"
#include "master/ui/client_context.h"

namespace vx::master::ui {

// BERECHTIGT: asks for the password in a small window (the typed text is
// not readable) and compares it with the stored one (case counts, trailing
// blanks do not). Sets g.zugriff and returns it. A wrong password shows
// "Zugriff verweigert !" and waits for a key. A password stored by the old
// substitution, or hashed with weaker settings, is replaced by a fresh hash
// once it has been typed correctly.
bool Berechtigt(Context& c);

// Writes `stored` (a hash or "") into BELEG_NR of the settings record and
// into g.p_pass. Errors: those of the table; g.p_pass is then unchanged.
Status StorePassword(Context& c, std::string_view stored);

}  // namespace vx::master::ui
