// The client list of the main menu: browsing the clients, creating,
// changing and deleting one, and the way into a client's fiscal years.
#pragma once

#include "master/ui/client_context.h"

namespace vx::master::ui {

// MAND_LISTE: the client list (main menu "Mandanten #bearbeiten"). Runs
// from the program directory; the working year is reset when a client is
// created.
void MandListe(Context& c);

// Switches a hot key off while alive and binds it again to the procedure
// it had (the date change is not available in some dialogs).
class HotKeyOff {
 public:
  HotKeyOff(screen::Screen& s, int key);
  ~HotKeyOff();
  HotKeyOff(const HotKeyOff&) = delete;
  HotKeyOff& operator=(const HotKeyOff&) = delete;

 private:
  screen::Screen& s_;
  int key_;
  std::string procedure_;
};

}  // namespace vx::master::ui
