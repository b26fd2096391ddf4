/*
 * Keeps the help topics in one work area of the session, which is looked up by its alias on each
 * call instead of being held as a pointer. Open takes a free area and attaches the name index that
 * Find seeks on; Name and Text then read whatever record is current. Changes to a text run through
 * Update and new topics through Append, and both select the area, obtain the record through
 * NetAccess, flush and unlock. A false result is a refusal without an error, while errors travel
 * in the Status.
 */
#include "help/help_file.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/files.h"
#include "help/help_text.h"

namespace vx::help {

using data::WorkArea;
using expr::Value;

// RecLock and AddRec are given no area, so Update and Append hold one of these to have HILFE
// selected while they call them. The destructor selects the earlier area again on every return
// path. When HILFE is not open, the selection stays unchanged.
class HelpFile::Selected {
 public:
  explicit Selected(data::Session& s) : s_(s), before_(s.selected()) {
    if (s_.Find("HILFE") != nullptr) (void)s_.Select("HILFE");
  }
  ~Selected() { (void)s_.Select(before_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  data::Session& s_;
  int before_;
};

WorkArea* HelpFile::Area() { return session_.Find("HILFE"); }

bool HelpFile::is_open() { return Area() != nullptr; }

Result<bool> HelpFile::Open() {
  // A second Open succeeds at once and leaves the current record where it is.
  if (is_open()) return true;
  int before = session_.selected();
  int free = session_.FreeArea();
  if (free == 0) return Status::Io(Dos("Keine freie Arbeitsfläche für die Hilfe"));
  VX_RETURN_IF_ERROR(session_.Select(free));
  Result<bool> opened = net_.NetUse(data::hilfe::kFile, "HILFE", false);
  Status s = opened.ok() ? Status::Ok() : opened.status();
  // A refused open leaves s ok but *opened false; there is then no area to index, and the false is
  // returned at the end.
  if (s.ok() && *opened) {
    // The index lies beside the help file, whatever the current directory.
    WorkArea* a = Area();
    std::string index = data::JoinPath(data::DirName(a->table().path()), data::hilfe::kByName.file);
    s = a->SetIndexes({{index, std::string(data::hilfe::kByName.key)}});
    if (s.ok()) s = a->GoTop();
  }
  (void)session_.Select(before);
  // Closing matters when the index fails: HILFE would otherwise stay open, and the next Open would
  // return true with no index to seek on.
  if (!s.ok()) {
    (void)session_.Close("HILFE");
    return s;
  }
  return *opened;
}

Status HelpFile::Close() { return session_.Close("HILFE"); }

Result<bool> HelpFile::Find(std::string_view name) {
  WorkArea* a = Area();
  if (a == nullptr) return Status::NotFound(Dos("Die Hilfe-Datei ist nicht geöffnet"));
  VX_RETURN_IF_ERROR(a->Seek(Value::Char(TopicKey(name))));
  // A seek finds prefixes; a topic is only the one of exactly that name.
  if (a->Found() && TopicKey(Name()) != TopicKey(name)) {
    // A seek for BUCH may stop at BUCHEN. Stepping past the last record gives this case the same
    // end state as a plain miss, so Name() is "".
    VX_RETURN_IF_ERROR(a->GoBottom());
    VX_RETURN_IF_ERROR(a->Skip(1));
  }
  // Eof is tested as well, so the step past the end yields false whatever Found reports.
  return a->Found() && !a->Eof();
}

uint32_t HelpFile::recno() {
  WorkArea* a = Area();
  return a == nullptr ? 0 : a->RecNo();
}

Status HelpFile::Goto(uint32_t recno) {
  WorkArea* a = Area();
  if (a == nullptr) return Status::NotFound(Dos("Die Hilfe-Datei ist nicht geöffnet"));
  return a->Goto(recno);
}

std::string HelpFile::Name() {
  WorkArea* a = Area();
  if (a == nullptr || a->Eof()) return "";
  return std::string(TrimRight(a->Raw(data::hilfe::kHilfsname)));
}

Result<std::string> HelpFile::Text() {
  WorkArea* a = Area();
  if (a == nullptr || a->Eof()) return std::string();
  Result<Value> v = a->Get(data::hilfe::kHilfe);
  if (!v.ok()) return v.status();
  return v->str();
}

Result<bool> HelpFile::StoreText(const std::string& text) {
  // Ignores the text read under the lock and replaces it whole.
  return Update([&text](const std::string&) { return std::optional<std::string>(text); });
}

// Read, change and write under the record lock, the text read afresh once
// the lock is held, so another workstation's change is never overwritten
// unseen; the lock is given back at once.
Result<bool> HelpFile::Update(
    const std::function<std::optional<std::string>(const std::string&)>& change) {
  Selected sel(session_);
  Result<bool> locked = net_.RecLock();
  if (!locked.ok() || !*locked) return locked;
  WorkArea* a = Area();
  // Going to the record's own number reads it again, now that the lock is held.
  Status s = a->Goto(a->RecNo());
  Result<std::string> now = s.ok() ? Text() : Result<std::string>(s);
  if (now.ok()) {
    // An empty optional means there is nothing to change; the record is not written and the result
    // is still true.
    if (std::optional<std::string> text = change(*now)) {
      s = a->Put(data::hilfe::kHilfe, Value::Char(*text));
      if (s.ok()) s = a->Flush();
    }
  } else {
    s = now.status();
  }
  // Reached on success and failure alike, so no error in between can leave the record locked.
  a->Unlock();
  if (!s.ok()) return s;
  return true;
}

Result<bool> HelpFile::Append(std::string_view name) {
  Selected sel(session_);
  Result<bool> added = net_.AddRec();
  if (!added.ok() || !*added) return added;
  WorkArea* a = Area();
  Status s = a->Put(data::hilfe::kHilfsname, Value::Char(TopicKey(name)));
  if (s.ok()) s = a->Flush();
  a->Unlock();
  if (!s.ok()) return s;
  return true;
}

Status HelpFile::RegisterInIndex(std::string_view name) {
  if (TopicKey(name) == kIndexTopic) return Status::Ok();
  // Find and Append move to the index topic, so the caller's record number is kept for the return.
  uint32_t back = recno();
  Result<bool> found = Find(kIndexTopic);
  if (!found.ok()) return found.status();
  if (!*found) {
    Result<bool> added = Append(kIndexTopic);
    if (!added.ok()) return added.status();
    // The user gave up the append: nothing is listed, and only the way back can still fail.
    if (!*added) return Goto(back);
  }
  Result<bool> listed = Update(
      [&name](const std::string& index) { return WithIndexEntry(index, name); });
  if (!listed.ok()) return listed.status();
  return Goto(back);
}

Result<std::vector<std::string>> HelpFile::Topics() {
  std::vector<std::string> out;
  WorkArea* a = Area();
  if (a == nullptr) return out;
  // The walk moves the current record, so its number is kept and restored after the loop.
  uint32_t back = a->RecNo();
  VX_RETURN_IF_ERROR(a->GoTop());
  while (!a->Eof()) {
    out.push_back(Name());
    VX_RETURN_IF_ERROR(a->Skip(1));
  }
  VX_RETURN_IF_ERROR(a->Goto(back));
  return out;
}

}  // namespace vx::help
