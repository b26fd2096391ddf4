// Where the printer interfaces of the settings print on this system.
//
// The settings name an interface ("LPT1", "LPT2", "COM1" to "COM3"). The file
// DRUCKER.INI of the program directory says where each goes (see
// doc/printing.md):
//
//   # Schnittstelle = Ziel
//   LPT1 = cups                    the system's default CUPS queue
//   LPT2 = cups Buero-Laser        a CUPS queue by name (the job is sent raw)
//   COM1 = geraet /dev/usb/lp0     a device file
//   COM2 = datei ausdruck.prn      a file, created anew for every report
//                                  (relative to the program directory)
//
// Without the file, or for a line it lacks, LPT1 prints to the default CUPS
// queue and the other interfaces are not assigned (printing there gives a
// message). A queue name is handed to CUPS as a name, never to a shell.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "data/fs.h"
#include "print/printer_output.h"

namespace vx::print {

inline constexpr std::string_view kDestinationFile = "DRUCKER.INI";

enum class DestinationKind { none, cups, device, file };

struct Destination {
  DestinationKind kind = DestinationKind::none;
  // The queue name ("" = the default queue), the device path or the file path.
  std::string target;
};

class Destinations {
 public:
  // The assignments of the file `path` (UTF-8 text). A missing file gives
  // the defaults. Errors: invalid with a German message (cp437) naming the
  // line for a line that is not "INTERFACE = KIND [TARGET]".
  static Result<Destinations> Load(data::FileSystem& fs, const std::string& path,
                                   const std::string& program_dir);
  // The assignments of `text` (for tests).
  static Result<Destinations> Parse(std::string_view text, const std::string& program_dir);

  // Where `unit` ("LPT1", any case) prints.
  Destination For(std::string_view unit) const;

 private:
  std::map<std::string, Destination> map_;
};

// Opens a print job titled `title` on `d`. Errors: io or not_found with a
// German message (cp437): the queue is missing or refuses jobs, CUPS is not
// running, the device or file cannot be opened, an interface not assigned.
Result<std::unique_ptr<Sink>> OpenDestination(const Destination& d, std::string_view unit,
                                              std::string_view title);

// Whether `d` can take a job now: a CUPS queue that exists and accepts jobs,
// a device that opens for writing, a file whose directory exists.
bool DestinationReady(const Destination& d);

// The CUPS part: a raw job on `queue` ("" = the default queue), and the
// readiness of a queue. The server is the one libcups finds (CUPS_SERVER
// in the environment, else the system's).
Result<std::unique_ptr<Sink>> OpenCupsJob(const std::string& queue, std::string_view title);
bool CupsQueueReady(const std::string& queue);

}  // namespace vx::print
