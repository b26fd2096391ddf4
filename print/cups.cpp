// Raw print jobs through libcups.
#include <cups/cups.h>

#include "base/cp437.h"
#include "print/destinations.h"

namespace vx::print {
namespace {

// Gives the subject of a message, to which the callers append what happened. An empty name means
// the system's default printer.
std::string QueueText(const std::string& queue) {
  return queue.empty() ? Dos("Der Standarddrucker des Systems") : "Die Warteschlange " + Dos(queue);
}

// Why CUPS refused, in the program's words.
Status CupsFailure(const std::string& queue, std::string_view what) {
  // CUPS keeps only the outcome of its latest request, so this must be called before any other
  // CUPS call is made. The error text may be null, which a std::string cannot be built from.
  ipp_status_t e = cupsLastError();
  std::string detail = Dos(cupsLastErrorString() ? cupsLastErrorString() : "");
  if (e == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || e == IPP_STATUS_ERROR_INTERNAL) {
    return Status::Io(Dos("Das Drucksystem CUPS ist nicht erreichbar (") + detail + ")");
  }
  return Status::Io(QueueText(queue) + " " + std::string(what) + " (" + detail + ")");
}

// Whether the scheduler answers at all.
bool SchedulerReachable() {
  // Opens a connection of its own, blocking, with a limit of 5000 milliseconds, so a dead server
  // cannot hold up the program for long.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              5000, nullptr);
  if (http == nullptr) return false;
  httpClose(http);
  return true;
}

// The named queue, or the default one; nullptr when CUPS does not know it.
cups_dest_t* FindDest(const std::string& queue) {
  // A null name asks CUPS for the default destination. The caller must free the result with
  // cupsFreeDests.
  return cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
}

// Holds a job whose document is already started: any number of Write calls, then Finish or
// Abandon. A job_ of 0 means nothing is left to cancel. The data runs over the default CUPS
// connection, which belongs to the calling thread.
class CupsJob : public Sink {
 public:
  CupsJob(std::string queue, int job) : queue_(std::move(queue)), job_(job) {}
  ~CupsJob() override {
    if (job_ != 0) Abandon();
  }
  Status Write(std::string_view bytes) override {
    // While a document is being sent, CONTINUE is the answer that means success.
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) !=
        HTTP_STATUS_CONTINUE) {
      return CupsFailure(queue_, Dos("hat den Druckauftrag abgebrochen"));
    }
    return Status::Ok();
  }
  Status Finish() override {
    ipp_status_t st = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
    // On failure job_ keeps its number, so the destructor still cancels the job.
    if (st != IPP_STATUS_OK) return CupsFailure(queue_, Dos("hat den Druckauftrag abgelehnt"));
    job_ = 0;
    return Status::Ok();
  }
  void Abandon() override {
    if (job_ == 0) return;
    // The open document request must be ended before the connection can carry the cancel request.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), job_, 0);
    job_ = 0;
  }

 private:
  std::string queue_;
  int job_;
};

}  // namespace

Result<std::unique_ptr<Sink>> OpenCupsJob(const std::string& queue, std::string_view title) {
  cups_dest_t* dest = FindDest(queue);
  if (dest == nullptr) {
    // A null destination has two causes; the probe tells a stopped scheduler from an unknown
    // queue.
    if (!SchedulerReachable()) {
      return Status::Io(Dos("Das Drucksystem CUPS ist nicht erreichbar (") +
                        Dos(cupsServer()) + ")");
    }
    return Status::NotFound(QueueText(queue) + Dos(" ist nicht eingerichtet"));
  }
  // Copied before the destination is freed. For an empty queue this is the real name of the
  // default one, which the later calls need.
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  cups_option_t* options = nullptr;
  int n = cupsAddOption("raw", "true", 0, &options);
  std::string utf8_title = cp437::ToUtf8(title);
  int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), utf8_title.c_str(), n, options);
  cupsFreeOptions(n, options);
  if (job == 0) return CupsFailure(name, Dos("nimmt keine Aufträge an"));
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, utf8_title.c_str(), CUPS_FORMAT_RAW,
                        1) != HTTP_STATUS_CONTINUE) {
    // The message is built first, because cancelling would replace the error it reports.
    Status st = CupsFailure(name, Dos("nimmt keine Aufträge an"));
    cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
    return st;
  }
  return std::unique_ptr<Sink>(std::make_unique<CupsJob>(name, job));
}

bool CupsQueueReady(const std::string& queue) {
  cups_dest_t* dest = FindDest(queue);
  if (dest == nullptr) return false;
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  // In IPP a printer state of 5 means stopped. A missing state does not count against the queue, a
  // missing accepting flag does. Both texts belong to dest, so they are compared before it is
  // freed.
  bool ready = accepting != nullptr && std::string_view(accepting) == "true" &&
               !(state != nullptr && std::string_view(state) == "5");
  cupsFreeDests(1, dest);
  return ready;
}

}  // namespace vx::print
