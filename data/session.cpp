/*
 * Keeps database tables open in numbered slots and lets expressions read their fields. Opening a
 * table closes the slot's old one, checks alias and sharing, opens the file (repaired first if the
 * dialog agrees), sets the indexes and only then stores the new area in areas_. Names in an
 * expression go through SessionScope, which asks the Session for the selected area or the one with
 * the given alias, and passes variables, procedures and the century switch to outer_. The number
 * in selected_ steers unqualified access, so EvalIn() switches it for the length of one
 * evaluation.
 */
#include "data/session.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/table_repair.h"

namespace vx::data {
namespace {

// The default alias: the file name up to its first point, upper case.
std::string DefaultAlias(const std::string& path) {
  std::string base = BaseName(path);
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  return Upper(base);
}

bool ValidAlias(const std::string& alias) {
  if (alias.empty() || alias.size() > 10) return false;
  for (size_t i = 0; i < alias.size(); ++i) {
    char c = alias[i];
    // Compares with ASCII ranges, so the locale plays no part and umlauts fail. A digit passes
    // from the second character on: A1 is valid, 1A is not.
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Names in expressions arrive cut to ten characters.
bool AliasMatches(const std::string& alias, std::string_view asked) {
  // Both sides are cut, so LONGALIASNAME finds an area open as LONGALIASN.
  std::string_view a(alias);
  if (a.size() > 10) a = a.substr(0, 10);
  if (asked.size() > 10) asked = asked.substr(0, 10);
  return EqualsNoCase(a, asked);
}

// Restores the selected area when it goes out of scope.
class SelectGuard {
 public:
  SelectGuard(int& selected, int area) : selected_(selected), saved_(selected) { selected_ = area; }
  ~SelectGuard() { selected_ = saved_; }

 private:
  int& selected_;
  int saved_;
};

}  // namespace

Session::Session(FileSystem& fs) : fs_(fs), scope_(std::make_unique<SessionScope>(*this)) {}

// Closing in the body lets the areas go while scope_ still exists; as members, scope_ would be
// destroyed before areas_. The Status is dropped, so a caller that needs it calls CloseAll()
// first.
Session::~Session() { CloseAll(); }

Status Session::CheckAlias(const std::string& alias, int area) const {
  if (!ValidAlias(alias))
    return Status::Invalid("\"" + alias + Dos("\" ist kein zulässiger Alias"));
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (i != area && areas_[i] && EqualsNoCase(areas_[i]->alias(), alias)) {
      return Status::Invalid("Alias " + alias + " ist schon belegt (Arbeitsbereich " +
                             std::to_string(i) + ")");
    }
  }
  return Status::Ok();
}

Result<WorkArea*> Session::Use(const std::string& path, const UseOptions& options) {
  return UseIn(selected_, path, options);
}

Result<WorkArea*> Session::UseIn(int area, const std::string& path, const UseOptions& options) {
  if (area < 1 || area > kMaxAreas) {
    return Status::Invalid("Arbeitsbereich " + std::to_string(area) + " gibt es nicht");
  }
  // Closing comes first, so the old table's alias and file do not count as taken below. From here
  // on a failure leaves the area empty.
  VX_RETURN_IF_ERROR(Close(area));
  std::string alias = Upper(options.alias.empty() ? DefaultAlias(path) : options.alias);
  VX_RETURN_IF_ERROR(CheckAlias(alias, area));
  // Opening a table twice needs both opens shared; say where it is open.
  if (WorkArea* open = FindByPath(path); open && (options.exclusive || !open->table().shared())) {
    return Status::Locked("Datei " + open->table().name() + " ist schon in Arbeitsbereich " +
                          std::to_string(open->number()) + " (" + open->alias() + ") offen");
  }
  TableOptions topt{.read_only = options.read_only, .shared = !options.exclusive};
  auto table = OpenTable(path, topt);
  if (!table.ok()) return table.status();
  auto wa = std::make_unique<WorkArea>(*this, area, alias, std::move(*table));
  VX_RETURN_IF_ERROR(wa->SetIndexes(options.indexes, options.keep_foreign_indexes));
  VX_RETURN_IF_ERROR(wa->GoTop());
  // Stored only after every step succeeded; an earlier return destroys the local wa and the slot
  // stays null.
  areas_[area] = std::move(wa);
  return areas_[area].get();
}

Result<std::unique_ptr<Table>> Session::OpenTable(const std::string& path,
                                                  const TableOptions& options) {
  auto table = Table::Open(fs_, path, options);
  // Only a damaged table opened for writing, with an `ask` set, goes on to the repair; other
  // outcomes are returned as they are.
  if (table.ok() || table.status().code() != Code::corrupt || !repair_.ask || options.read_only)
    return table;
  // Looks for a point in the base name only, so one in a directory name does not pass for an
  // extension: v1.2/makro becomes v1.2/makro.DBF.
  std::string base = BaseName(path);
  auto found = FindNoCase(fs_, base.find('.') == std::string::npos ? path + ".DBF" : path);
  if (!found.ok() || !RepairableByCount(fs_, *found)) return table;
  if (!repair_.ask(BaseName(*found), table.status().message())) return table;
  const std::string copy = RepairCopyName(fs_, *found);
  VX_RETURN_IF_ERROR(RepairCount(fs_, *found, copy));
  if (repair_.done) repair_.done(BaseName(*found), BaseName(copy));
  return Table::Open(fs_, path, options);
}

Status Session::Select(int area) {
  if (area < 1 || area > kMaxAreas)
    return Status::Invalid("Arbeitsbereich " + std::to_string(area) + " gibt es nicht");
  selected_ = area;
  return Status::Ok();
}

Status Session::Select(std::string_view alias) {
  WorkArea* wa = Find(alias);
  if (wa == nullptr) return Status::NotFound("Alias " + std::string(alias) + " ist nicht offen");
  selected_ = wa->number();
  return Status::Ok();
}

int Session::FreeArea() const {
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (!areas_[i]) return i;
  }
  // Area numbers start at 1 and slot 0 of areas_ stays unused, so 0 can stand for none.
  return 0;
}

WorkArea* Session::Find(std::string_view alias) {
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (areas_[i] && AliasMatches(areas_[i]->alias(), alias)) return areas_[i].get();
  }
  return nullptr;
}

WorkArea* Session::Area(int area) {
  if (area < 1 || area > kMaxAreas) return nullptr;
  return areas_[area].get();
}

WorkArea* Session::FindByPath(const std::string& path) {
  std::string base = BaseName(path);
  auto found = FindNoCase(fs_, base.find('.') == std::string::npos ? path + ".DBF" : path);
  if (!found.ok()) return nullptr;
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (areas_[i] && areas_[i]->table().path() == *found) return areas_[i].get();
  }
  return nullptr;
}

Status Session::Close(int area) {
  WorkArea* wa = Area(area);
  if (wa == nullptr) return Status::Ok();
  for (int i = 1; i <= kMaxAreas; ++i) {
    // Each open area, wa itself included, is told before reset() frees wa, so that none keeps a
    // pointer to it.
    if (areas_[i]) areas_[i]->ForgetChild(wa);
  }
  Status s = wa->Close();
  // Runs even when Close() failed: the area is empty afterwards and the saved Status still reports
  // the failure.
  areas_[area].reset();
  return s;
}

Status Session::Close(std::string_view alias) {
  WorkArea* wa = Find(alias);
  return wa == nullptr ? Status::Ok() : Close(wa->number());
}

Status Session::CloseAll() {
  Status first;
  for (int i = 1; i <= kMaxAreas; ++i) {
    // Goes on after a failure so that the remaining areas are closed too; the first failure is the
    // one returned.
    Status s = Close(i);
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

Status Session::FlushAll() {
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (areas_[i]) VX_RETURN_IF_ERROR(areas_[i]->Flush());
  }
  return Status::Ok();
}

expr::Environment& Session::scope() { return *scope_; }

expr::Value Session::EvalIn(WorkArea& area, const expr::Expression& e) {
  // ReadField() and RecNo() look at current(), hence the switch. The guard also restores the
  // number when Eval() throws, as ReadField() can.
  SelectGuard guard(selected_, area.number());
  return e.Eval(*scope_);
}

expr::FieldLookup SessionScope::ReadField(std::string_view alias, std::string_view name,
                                          expr::Value& out) {
  WorkArea* wa = alias.empty() ? session_.current() : session_.Find(alias);
  if (wa == nullptr)
    return alias.empty() ? expr::FieldLookup::no_field : expr::FieldLookup::no_alias;
  int i = wa->FieldIndex(name);
  if (i < 0) return expr::FieldLookup::no_field;
  Status s = wa->Get(i, out);
  // A FieldLookup only tells whether the name was found, so a failed read leaves as an exception
  // with the table's path and the Status attached.
  if (!s.ok()) throw FatalError(ErrorKind::corrupt, s.message(), wa->table().path()).AddContext(s);
  return expr::FieldLookup::found;
}

bool SessionScope::ReadVariable(std::string_view name, expr::Value& out) {
  return session_.outer_ != nullptr && session_.outer_->ReadVariable(name, out);
}

bool SessionScope::WriteVariable(std::string_view name, const expr::Value& v) {
  return session_.outer_ != nullptr && session_.outer_->WriteVariable(name, v);
}

int64_t SessionScope::RecNo() {
  WorkArea* wa = session_.current();
  return wa == nullptr ? 0 : wa->RecNo();
}

const expr::Registry* SessionScope::procedures() const {
  return session_.outer_ != nullptr ? session_.outer_->procedures() : nullptr;
}

bool SessionScope::century() const {
  return session_.outer_ != nullptr && session_.outer_->century();
}

Date SessionScope::Today() const {
  return session_.outer_ != nullptr ? session_.outer_->Today() : Date::Today();
}

Result<WorkArea*> UseTable(Session& session, const Dirs& dirs, TableId id, std::string alias,
                           bool shared) {
  Result<std::string> path = dirs.Find(Spec(id).file);
  if (!path.ok()) return path.status();
  UseOptions use;
  use.alias = std::move(alias);
  use.exclusive = !shared;
  for (const IndexRef& i : IndexesOf(id)) {
    Result<std::string> file = dirs.NewFile(i.file);
    if (!file.ok()) return file.status();
    use.indexes.push_back({*file, i.key});
  }
  // Taken after the lookups, so a missing table costs no area. UseIn() then finds nothing to close
  // there, and the selection stays as it was.
  const int area = session.FreeArea();
  if (area == 0) return Status::Invalid("kein freier Arbeitsbereich");
  return session.UseIn(area, *path, use);
}

WorkArea& AreaOf(Session& session, std::string_view alias, std::string_view procedure) {
  WorkArea* area = session.Find(alias);
  if (area == nullptr) {
    throw FatalError(ErrorKind::undefined, "Alias " + std::string(alias) + " nicht gefunden",
                     std::string(alias), std::string(procedure));
  }
  return *area;
}

}  // namespace vx::data
