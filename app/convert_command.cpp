/*
 * Converts the data of an older program directory from the console: it first deals with a
 * conversion that was interrupted, then prepares and backs up the directory, then converts and
 * prints a line per file. Each step runs only if the one before succeeded; a failure prints one
 * message and ends with exit code 1. Messages from the data layer are cp437 and pass through Utf8,
 * while the literals here are written as they stand.
 */
#include "app/convert_command.h"

#include "base/cp437.h"
#include "data/conversion.h"
#include "data/conversion_prepare.h"
#include "data/fs.h"

namespace vx::app {
namespace {

std::string Utf8(std::string_view cp437) { return cp437::ToUtf8(std::string(cp437)); }

// Borrows the stream: it is neither opened nor closed here and has to outlive the object.
class ConsoleEvents : public data::ConversionEvents {
 public:
  explicit ConsoleEvents(std::FILE* out) : out_(out) {}
  void Progress(std::string_view message) override {
    std::fprintf(out_, "%s\n", Utf8(message).c_str());
  }
  void MissingYear(std::string_view client, std::string_view year) override {
    // The copies into std::string are needed because %s wants a terminating zero, which a
    // string_view does not promise.
    std::fprintf(out_,
                 "ACHTUNG: das Jahrgangsverzeichnis %s/%s steht in JAHRGANG.DBF, fehlt aber; "
                 "es wird übersprungen.\n",
                 std::string(client).c_str(), std::string(year).c_str());
  }

 private:
  std::FILE* out_;
};

void Report(const data::ConversionReport& r, std::FILE* out) {
  std::fputs("\nÜbernommen:\n", out);
  for (const data::ConvertedFile& f : r.files) {
    // The name is padded to 28 columns and the count to 6, so the counts line up. The remarks that
    // follow appear only where they apply.
    std::fprintf(out, "  %-28s %6u Sätze", f.file.c_str(), f.records);
    if (f.deleted > 0) std::fprintf(out, ", %u gelöschte nicht übernommen", f.deleted);
    if (f.kept_installed) std::fputs(" (keine alte Datei: die neue bleibt)", out);
    if (!f.dropped_fields.empty()) {
      std::fputs(", ohne Platz in der neuen Struktur:", out);
      for (const std::string& d : f.dropped_fields) std::fprintf(out, " %s", d.c_str());
    }
    std::fputc('\n', out);
  }
}

}  // namespace

int ConvertCommand(const std::string& dir, const std::string& templates_dir, Date today,
                   std::FILE* out, std::FILE* err) {
  data::FileSystem& fs = data::DefaultFileSystem();
  Result<data::Recovery> recovered = data::RecoverConversion(fs, dir);
  if (!recovered.ok()) {
    std::fprintf(err, "vxkbr: %s\n", Utf8(recovered.status().message()).c_str());
    return 1;
  }
  if (*recovered == data::Recovery::completed) {
    std::fputs("Eine unterbrochene Konvertierung wurde abgeschlossen.\n", out);
  }
  Result<std::string> backup = data::PrepareOlderDirectory(fs, dir, templates_dir);
  if (!backup.ok()) {
    // The code exists means that there is nothing left to convert. That is a success, so the
    // message goes to out and the exit code is 0, which makes a second run harmless to scripts.
    bool nothing = backup.status().code() == Code::exists;
    std::fprintf(nothing ? out : err, "vxkbr: %s\n", Utf8(backup.status().message()).c_str());
    return nothing ? 0 : 1;
  }
  // An empty name means there is no backup to report; otherwise the name is relative to dir.
  if (!backup->empty()) {
    std::fprintf(out, "Die alten Dateien sind gesichert in %s/%s.\n", dir.c_str(),
                 backup->c_str());
  }
  ConsoleEvents events(out);
  Result<data::ConversionReport> r = data::ConvertOlderData(fs, dir, today, events);
  if (!r.ok()) {
    std::fprintf(err, "vxkbr: Konvertierung abgebrochen: %s\n",
                 Utf8(r.status().message()).c_str());
    return 1;
  }
  Report(*r, out);
  return 0;
}

}  // namespace vx::app
