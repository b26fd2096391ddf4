// The client table MANDANT.DBF and the client directories: the client
// record, the checks of a new number and name, and the opening of the
// client and year tables in a session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"

namespace vx::master {

// One client record, texts as stored (blank-padded to their widths).
struct Client {
  std::string nummer;  // "01".."99"
  std::string name, strasse, plz, ort, telefon, postfach, telefax, bank, blz, ktonr;
};

// "07" for 7: the stored number and directory name of a client number;
// nullopt outside 1..99.
std::optional<std::string> ClientNumberText(int64_t number);

// The client of the current record of a MANDANT work area.
Client ReadClient(data::WorkArea& mandant);
// Writes every field of `c` into the current record; NUMMER only when
// `with_number` (a client's number never changes after its creation).
void WriteClient(data::WorkArea& mandant, const Client& c, bool with_number);

// Whether a visible client other than record `except` has the number /
// the same trimmed name. The record pointer is left where it was.
bool ClientNumberTaken(data::WorkArea& mandant, std::string_view nummer, uint32_t except);
bool ClientNameTaken(data::WorkArea& mandant, std::string_view name, uint32_t except);
// The number of visible client records.
int CountClients(data::WorkArea& mandant);

// Marks deleted the visible records whose `key_field` is blank: the blank
// records a creation appends and completes or deletes, left live only when
// the program ended in the middle of one. Returns how many. In a shared
// table a blank record another workstation holds locked (it is filling it)
// stays.
int DropUnfinished(data::WorkArea& area, std::string_view key_field);

// Opens MANDANT.DBF in a free area under the alias MANDANT with NUMMER.NTX
// and NAME.NTX (order 1 by number) / JAHRGANG.DBF with JAHRNR.NTX and
// JAHRNAME.NTX. Throws FatalError when a file is missing or damaged.
data::WorkArea& OpenClients(data::Session& session, data::Dirs& dirs, bool shared);
data::WorkArea& OpenYears(data::Session& session, data::Dirs& dirs, bool shared);
// Opens a table of the program directory with the indexes the data model
// gives it.
data::WorkArea& OpenMaster(data::Session& session, data::Dirs& dirs, data::TableId id, bool shared);

// Whether the current client record of a MANDANT area is gone: read again
// from the file, it is deleted (by this or another workstation) or there
// is none.
bool ClientGone(data::WorkArea& mandant);

// Whether the year table lists a year of client `nummer` (exact).
bool ClientHasYears(data::WorkArea& jahrgang, std::string_view nummer);

// Creates the directory of a new client in the program directory; an
// existing directory of that name is used as it is. False when it cannot
// be made.
bool MakeClientDir(data::Dirs& dirs, std::string_view nummer);
// Removes the (empty) directory of a deleted client; false when it is not
// there or still holds files.
bool RemoveClientDir(data::Dirs& dirs, std::string_view nummer);

}  // namespace vx::master
