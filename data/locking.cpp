/*
 * Opens tables and takes file and record locks for a program that may run on several stations at
 * once, repeating an attempt while someone else holds the lock. NetUse, FileLock, RecLock and
 * AddRec each wrap one operation and pass it to Retry, which waits between attempts and asks the
 * user through NetErrUf once a cycle is used up. The lock functions and AddRec work on the
 * session's selected area, so NetUse or another selection must come first. Their result is true
 * for success, false for giving up, and an error for anything but a held lock.
 */
#include "data/locking.h"

#include <thread>

#include "base/cp437.h"
#include "base/text.h"
#include "data/paths.h"

namespace vx::data {
namespace {

// The file name without directory, up to its first point.
std::string Stem(std::string_view file) {
  std::string base = BaseName(SlashPath(file));
  // Without a point find returns npos and the whole name is kept; "KR.DBF" gives "KR".
  return base.substr(0, base.find('.'));
}

}  // namespace

bool IsNetworkInstallation(FileSystem& fs, const std::string& program_dir) {
  return FindNoCase(fs, JoinPath(program_dir, kNetworkMarker)).ok();
}

NetAccess::NetAccess(Session& session, Dirs& dirs, bool network, NetCallbacks callbacks)
    : session_(session), dirs_(dirs), network_(network), callbacks_(std::move(callbacks)) {}

void NetAccess::Wait() {
  if (callbacks_.wait) {
    callbacks_.wait(kStep);
  } else {
    std::this_thread::sleep_for(kStep);
  }
}

std::string NetAccess::Message(std::string_view function, std::string_view name) {
  constexpr std::string_view kChoice = " - <ESC>=Abbruch <RETURN>=Nochmal versuchen";
  if (function == "ADD_REC") return Dos("Neuer Datensatz nicht möglich") + std::string(kChoice);
  if (function == "REC_LOCK") return "Datensatz ist gesperrt" + std::string(kChoice);
  return "Datei " + std::string(name) + " ist gesperrt" + std::string(kChoice);
}

bool NetAccess::NetErrUf(std::string_view function, std::string_view name) {
  // With nobody to ask, the answer is to give up, so Retry ends after one cycle instead of looping
  // forever.
  if (!callbacks_.prompt) return false;
  return callbacks_.prompt(Message(function, name));
}

Result<bool> NetAccess::Retry(const std::function<Status()>& attempt, std::string_view function,
                              std::string_view name, bool endless) {
  while (true) {
    // An endless call never leaves this loop for the prompt; it ends only by success or by an
    // error other than locked.
    for (int step = 0; endless || step < kStepsPerCycle; ++step) {
      Status s = attempt();
      if (s.ok()) return true;
      if (s.code() != Code::locked) return s;
      Wait();
    }
    if (!NetErrUf(function, name)) return false;
  }
}

Result<WorkArea*> NetAccess::Selected() {
  WorkArea* area = session_.current();
  if (area == nullptr) {
    return Status::Invalid("Arbeitsbereich " + std::to_string(session_.selected()) +
                           " ist nicht belegt");
  }
  return area;
}

Result<bool> NetAccess::NetUse(std::string_view file, std::string_view alias, bool exclusive,
                               int wait) {
  std::string name(file);
  if (BaseName(SlashPath(name)).find('.') == std::string::npos) name += ".DBF";
  UseOptions options;
  options.alias = alias.empty() ? Stem(file) : std::string(alias);
  // Without a network the table is opened exclusively whatever the caller asked for. FileLock and
  // RecLock rely on this when they report success without locking.
  options.exclusive = exclusive || !network_;
  // Only a lock held elsewhere is retried; in a single-user installation that
  // is a second copy of the program on the same directory, and it gets the
  // same prompt instead of an error.
  auto attempt = [&]() -> Status {
    Result<std::string> path = dirs_.Find(name);
    if (!path.ok()) return path.status();
    Result<WorkArea*> area = session_.Use(*path, options);
    return area.ok() ? Status::Ok() : area.status();
  };
  // A wait of 0 means waiting without end, but only on a network; otherwise the prompt appears
  // after one cycle.
  return Retry(attempt, "NET_USE", Stem(file), network_ && wait == 0);
}

Result<bool> NetAccess::FileLock() {
  Result<WorkArea*> area = Selected();
  if (!area.ok()) return area.status();
  if (!network_) return true;
  return Retry([&] { return (*area)->LockFile(); }, "FILE_LOCK", (*area)->alias(), false);
}

Result<bool> NetAccess::RecLock() {
  Result<WorkArea*> area = Selected();
  if (!area.ok()) return area.status();
  if (!network_) return true;
  return Retry([&] { return (*area)->LockRecord(); }, "REC_LOCK", (*area)->alias(), false);
}

Result<bool> NetAccess::AddRec() {
  Result<WorkArea*> area = Selected();
  if (!area.ok()) return area.status();
  WorkArea& wa = **area;
  if (!network_) {
    VX_RETURN_IF_ERROR(wa.AppendBlank());
    return true;
  }
  Result<bool> added = Retry([&] { return wa.AppendBlank(); }, "ADD_REC", wa.alias(), false);
  // Passes on both an error and a refusal at the prompt; in neither case is there a new record to
  // lock.
  if (!added.ok() || !*added) return added;
  // The new record is the caller's to fill: lock it as dBASE's APPEND does.
  Status locked = wa.LockRecord();
  if (!locked.ok() && locked.code() != Code::locked) return locked;
  return true;
}

}  // namespace vx::data
