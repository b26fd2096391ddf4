/*
 * Hands the network routines two callbacks that share the caller's screen, one pausing on the
 * keyboard, one asking on the message line.
 */
#include "globals/net_prompts.h"

#include <chrono>
#include <string>

#include "screen/keys.h"
#include "screen/message.h"

namespace vx::app {

data::NetCallbacks ScreenNetCallbacks(screen::Screen& s) {
  data::NetCallbacks cb;
  cb.wait = [&s](std::chrono::milliseconds ms) {
    // Milliseconds become seconds: 250 gives 0.25.
    s.input().NextKeyFor(static_cast<double>(ms.count()) / 1000.0);
  };
  cb.prompt = [&s](const std::string& message) {
    screen::SavedRegion row = screen::Nachricht(s, 1, message);
    int key = s.input().ReadKey();
    screen::Nachricht(s, row);
    return key != screen::K_ESC;
  };
  return cb;
}

}  // namespace vx::app
