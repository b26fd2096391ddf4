// The locking routines of a network installation: NET_USE, FILE_LOCK,
// REC_LOCK, ADD_REC and the prompt NETERR_UF. Several workstations on one
// program directory exclude each other through byte-range locks on the
// tables (see data/table.h and doc/network.md); these routines add the short
// timed retry and, when that fails, let the user try again or give up.
//
// An installation is a network installation when its program directory
// holds the marker file NETZWERK.KBR; then tables are opened shared unless
// asked for exclusively. In a single-user installation every table is
// opened exclusively and FILE_LOCK / REC_LOCK succeed at once.
//
// The waits and the prompt are callbacks, so data/ has no screen code: the
// program passes a wait that returns early on a key press and a prompt that
// shows the message in the message line and reads one key.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"

namespace vx::data {

inline constexpr std::string_view kNetworkMarker = "NETZWERK.KBR";

// True when `program_dir` holds the marker file (any case).
bool IsNetworkInstallation(FileSystem& fs, const std::string& program_dir);

struct NetCallbacks {
  // Waits up to the given time; may return early when a key is pressed.
  // Default: sleeps.
  std::function<void(std::chrono::milliseconds)> wait;
  // Shows the message, waits for a key and returns false for Esc (give up),
  // true for any other key (try again). Default: gives up.
  std::function<bool(const std::string& message)> prompt;
};

// The routines work on the selected work area of `session`. Each returns
// true when done, false when the user gave up; an error Status for a
// failure that is not a lock held by another workstation (a missing or
// damaged file, a full disk), which the caller reports as a run-time error.
class NetAccess {
 public:
  // One attempt cycle lasts 0.3 seconds, in steps of 0.1 seconds.
  static constexpr std::chrono::milliseconds kStep{100};
  static constexpr int kStepsPerCycle = 3;

  // REQUIRES: session and dirs outlive this object.
  NetAccess(Session& session, Dirs& dirs, bool network, NetCallbacks callbacks = {});

  bool network() const { return network_; }

  // NET_USE: opens table `file` (found through the search path; ".DBF" when
  // it has no extension) in the selected area under `alias` (empty: the file
  // name up to its first point), exclusively when `exclusive` or in a
  // single-user installation, else shared. wait == 0 retries without limit
  // and never prompts; any other value runs the cycle with the prompt.
  Result<bool> NetUse(std::string_view file, std::string_view alias, bool exclusive, int wait = 1);
  // FILE_LOCK, REC_LOCK: lock the whole table / the current record of the
  // selected area (a record lock replaces the one held before).
  Result<bool> FileLock();
  Result<bool> RecLock();
  // ADD_REC: appends a blank record to the selected area and goes to it; in
  // a network installation the new record is then locked.
  Result<bool> AddRec();

  // NETERR_UF: the prompt after a failed cycle of `function` ("NET_USE",
  // "FILE_LOCK", "REC_LOCK", "ADD_REC") on `name` (file or alias). Returns
  // true when the user wants another attempt.
  bool NetErrUf(std::string_view function, std::string_view name);

  // The prompt's message (cp437).
  static std::string Message(std::string_view function, std::string_view name);

 private:
  // Runs `attempt` until it is not `locked`, the cycle with the prompt
  // between; forever without prompt when `endless`.
  Result<bool> Retry(const std::function<Status()>& attempt, std::string_view function,
                     std::string_view name, bool endless);
  Result<WorkArea*> Selected();
  void Wait();

  Session& session_;
  Dirs& dirs_;
  bool network_;
  NetCallbacks callbacks_;
};

}  // namespace vx::data
