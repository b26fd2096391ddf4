/*
 * Reads, writes and checks client records, opens the client and year tables, and makes or removes
 * client directories. Record access goes through the helpers of client_fields.h, which throw a
 * FatalError when a table operation fails, so the plain return values carry only the answer. One
 * field table drives both reading and writing, and one scan serves the number check, the name
 * check and the count. The checks work on the caller's open area and put its record pointer back,
 * whereas DropUnfinished leaves it at the first record.
 */
#include "master/client.h"

#include "base/text.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/paths.h"
#include "master/client_fields.h"

namespace vx::master {
namespace {

namespace m = data::mandant;

struct FieldOf {
  std::string_view name;
  std::string Client::*member;
};
// ReadClient and WriteClient both loop over this table; a member of Client without a row here
// would be neither loaded nor stored.
const FieldOf kFields[] = {
    {m::kNummer, &Client::nummer},     {m::kName, &Client::name},
    {m::kStrasse, &Client::strasse},   {m::kPlz, &Client::plz},
    {m::kOrt, &Client::ort},           {m::kTelefon, &Client::telefon},
    {m::kPostfach, &Client::postfach}, {m::kTelefax, &Client::telefax},
    {m::kBank, &Client::bank},         {m::kBlz, &Client::blz},
    {m::kKtonr, &Client::ktonr},
};

// Calls `found` for every visible record but `except` until it says true;
// the pointer returns to where it was.
template <typename F>
bool AnyOther(data::WorkArea& area, uint32_t except, F found) {
  const uint32_t back = area.RecNo();
  bool any = false;
  Check(area.GoTop(), m::kFile, "MANDVALID");
  // The skip still runs once after a hit, before the condition ends the loop; the Goto below makes
  // up for that.
  for (; !area.Eof() && !any; Check(area.Skip(1), m::kFile, "MANDVALID")) {
    if (area.RecNo() != except && found()) any = true;
  }
  Check(area.Goto(back), m::kFile, "MANDVALID");
  return any;
}

}  // namespace

std::optional<std::string> ClientNumberText(int64_t number) {
  // The upper limit keeps the text within two digits.
  if (number < 1 || number > 99) return std::nullopt;
  return data::ClientDirName(static_cast<int>(number));
}

Client ReadClient(data::WorkArea& mandant) {
  Client c;
  for (const FieldOf& f : kFields) c.*f.member = Text(mandant, f.name);
  return c;
}

void WriteClient(data::WorkArea& mandant, const Client& c, bool with_number) {
  for (const FieldOf& f : kFields) {
    // Skipping NUMMER leaves the stored number as it is, whatever c.nummer holds.
    if (f.name == m::kNummer && !with_number) continue;
    PutText(mandant, f.name, c.*f.member);
  }
  Check(mandant.Flush(), m::kFile, "MAND_LISTE");
}

bool ClientNumberTaken(data::WorkArea& mandant, std::string_view nummer, uint32_t except) {
  return AnyOther(mandant, except, [&] { return Trimmed(mandant, m::kNummer) == Trim(nummer); });
}

bool ClientNameTaken(data::WorkArea& mandant, std::string_view name, uint32_t except) {
  // Only surrounding blanks are ignored; names that differ in case count as different.
  return AnyOther(mandant, except, [&] { return Trimmed(mandant, m::kName) == Trim(name); });
}

int CountClients(data::WorkArea& mandant) {
  int n = 0;
  // Record numbers start at 1, so 0 excludes none, and the callback's constant false keeps the
  // scan going to the end.
  AnyOther(mandant, 0, [&] {
    ++n;
    return false;
  });
  return n;
}

int DropUnfinished(data::WorkArea& area, std::string_view key_field) {
  const std::string file = data::BaseName(area.table().path());
  int n = 0;
  Check(area.GoTop(), file, "MAND_LISTE");
  const bool shared = area.table().shared();
  for (; !area.Eof(); Check(area.Skip(1), file, "MAND_LISTE")) {
    if (!IsBlank(Text(area, key_field))) continue;
    if (shared) {
      // Another workstation holds the record it is filling locked; only
      // an unlocked one was left behind by a program that ended.
      Status locked = area.LockRecord();
      if (locked.code() == Code::locked) continue;
      Check(locked, file, "MAND_LISTE");
    }
    Check(area.Delete(), file, "MAND_LISTE");
    // The deletion is written before the lock is released, so another workstation cannot lock the
    // record while the change is still pending. An exclusive table needs no lock and is flushed
    // once after the loop.
    if (shared) Check(area.Flush(), file, "MAND_LISTE");
    if (shared) area.Unlock();
    ++n;
  }
  if (n > 0) Check(area.Flush(), file, "MAND_LISTE");
  Check(area.GoTop(), file, "MAND_LISTE");
  return n;
}

data::WorkArea& OpenMaster(data::Session& session, data::Dirs& dirs, data::TableId id,
                           bool shared) {
  const data::TableSpec& spec = data::Spec(id);
  const std::string file(spec.file);
  Result<std::string> path = dirs.FindInProgramDir(file);
  if (!path.ok()) throw TableError(path.status(), file, "MAND_LISTE");
  data::UseOptions use;
  use.alias = std::string(spec.alias);
  use.exclusive = !shared;
  // The indexes are attached in the order the data model lists them, which fixes their order
  // numbers.
  for (const data::IndexRef& i : data::IndexesOf(id)) {
    Result<std::string> index = dirs.NewFileInProgramDir(i.file);
    if (!index.ok()) throw TableError(index.status(), i.file, "MAND_LISTE");
    use.indexes.push_back({*index, i.key});
  }
  int free = session.FreeArea();
  // Area 0 means that none is free.
  if (free == 0) throw FatalError(ErrorKind::open_files, "Zu viele Dateien offen", file);
  Result<data::WorkArea*> area = session.UseIn(free, *path, use);
  if (!area.ok()) throw TableError(area.status(), file, "MAND_LISTE");
  Check((*area)->GoTop(), file, "MAND_LISTE");
  return **area;
}

data::WorkArea& OpenClients(data::Session& session, data::Dirs& dirs, bool shared) {
  return OpenMaster(session, dirs, data::TableId::mandant, shared);
}

data::WorkArea& OpenYears(data::Session& session, data::Dirs& dirs, bool shared) {
  return OpenMaster(session, dirs, data::TableId::jahrgang, shared);
}

bool ClientGone(data::WorkArea& mandant) {
  // At the end of the file there is no current record to read again.
  if (mandant.Eof()) return true;
  // Going to the record it already stands on makes the area read it again, so a change by another
  // workstation is seen.
  Check(mandant.Goto(mandant.RecNo()), data::mandant::kFile, "JAHR_LISTE");
  return mandant.Eof() || mandant.Deleted() || IsBlank(Text(mandant, data::mandant::kNummer));
}

bool ClientHasYears(data::WorkArea& jahrgang, std::string_view nummer) {
  const uint32_t back = jahrgang.RecNo();
  const int order = jahrgang.order_number();
  Check(jahrgang.SetOrder(1), data::jahrgang::kFile, "MA_LOESCHE");
  // The key is padded to the two characters of a client number, so "7" is sought as "7 ".
  Check(jahrgang.Seek(expr::Value::Char(PadRight(Trim(nummer), 2))), data::jahrgang::kFile,
        "MA_LOESCHE");
  // The comparison after Found makes sure the whole number matches and not just the key sought.
  bool found = jahrgang.Found() && Trimmed(jahrgang, data::jahrgang::kNummer) == Trim(nummer);
  // The caller's order is restored before its record, so both are as they were.
  Check(jahrgang.SetOrder(order), data::jahrgang::kFile, "MA_LOESCHE");
  Check(jahrgang.Goto(back), data::jahrgang::kFile, "MA_LOESCHE");
  return found;
}

bool MakeClientDir(data::Dirs& dirs, std::string_view nummer) {
  std::string name(Trim(nummer));
  // The number becomes part of a path, so text that is no plain file name is turned down before
  // the disk is touched.
  if (!data::CheckFileName(name).ok()) return false;
  if (dirs.fs().IsDirectory(data::JoinPath(dirs.program_dir(), name))) return true;
  return dirs.Md(dirs.program_dir() + "/" + name);
}

bool RemoveClientDir(data::Dirs& dirs, std::string_view nummer) {
  std::string name(Trim(nummer));
  if (!data::CheckFileName(name).ok()) return false;
  return dirs.Rd(dirs.program_dir() + "/" + name);
}

}  // namespace vx::master
