// The help file HILFE.DBF/.DBT of the program directory, open for the whole
// run under the alias HILFE with its index HILFE.NTX on upper(hilfsname):
// one record a topic, its name in capitals and its text in the memo.
//
// In a network installation it is opened shared: texts are written under
// the record lock and new topics appended through ADD_REC, so that two
// workstations editing help never overwrite each other's record unseen.
// Every call keeps the work area that was selected before.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/locking.h"
#include "data/session.h"

namespace vx::help {

class HelpFile {
 public:
  // REQUIRES: session and net outlive this object.
  HelpFile(data::Session& session, data::NetAccess& net) : session_(session), net_(net) {}

  // HILFEAUF / HILFE_AUF: opens the help file and goes to its first record.
  // False when it could not be opened (another workstation holds it
  // exclusively and the user gave up). Errors: not_found, corrupt, io.
  Result<bool> Open();
  // HILFEZU / HILFE_ZU.
  Status Close();
  bool is_open();

  // Positions on the topic `name` (trimmed, in capitals). False when there
  // is none: the file is then at its end and Name() is "".
  Result<bool> Find(std::string_view name);
  uint32_t recno();
  Status Goto(uint32_t recno);
  // The current topic's name and text ("" at the end of the file).
  std::string Name();
  Result<std::string> Text();
  // Stores the text of the current topic under its record lock (given back
  // afterwards). False when the user gave up waiting for the lock.
  Result<bool> StoreText(const std::string& text);
  // ADD_REC: a new topic `name` (in capitals), empty, made current. False
  // when the user gave up.
  Result<bool> Append(std::string_view name);
  // HINDEXAKTU: lists `name` in the help index (appending the index when it
  // is missing), unless it is listed already or is the index; the index is
  // read and written under its record lock. The current topic stays current.
  Status RegisterInIndex(std::string_view name);

  // Every topic name in file order (deleted records left out).
  Result<std::vector<std::string>> Topics();

 private:
  Result<bool> Update(const std::function<std::optional<std::string>(const std::string&)>& change);
  // Selects the help area for the scope of a call.
  class Selected;
  data::WorkArea* Area();

  data::Session& session_;
  data::NetAccess& net_;
};

}  // namespace vx::help
