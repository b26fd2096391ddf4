/*
 * Keeps two structures in step: the slot table, which remembers recorded keys, and the binding
 * map, which alone decides what a key does now. SetKey writes both, while Ftaus and Ftein change
 * only the map, guided by the table. Find turns a stored name into an action at each call.
 */
#include "screen/hotkeys.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"

namespace vx::screen {

void HotKeys::EnsureTable() {
  if (slots_.empty()) slots_.resize(kSlots);
}

Status HotKeys::SetKey(int key, std::string_view procedure) {
  EnsureTable();
  Slot* slot = nullptr;
  // The whole table is searched for the key before a free slot is taken; otherwise a key recorded
  // behind a freed slot would get a second entry.
  for (Slot& s : slots_)
    if (s.key == key && key != 0) slot = &s;
  for (size_t i = 0; slot == nullptr && i < slots_.size(); ++i)
    if (slots_[i].key == 0) slot = &slots_[i];
  bool unbind = IsBlank(procedure);
  if (slot == nullptr) {
    if (unbind) return Status::Ok();
    return Status::Invalid(Dos("Zu viele belegte Tasten (höchstens 100)"));
  }
  slot->procedure = std::string(procedure);
  if (unbind) {
    slot->key = 0;
    bindings_.erase(key);
  } else {
    slot->key = key;
    bindings_[key] = std::string(procedure);
  }
  return Status::Ok();
}

void HotKeys::Ftaus() {
  if (slots_.empty()) return EnsureTable();
  for (const Slot& s : slots_)
    if (s.key != 0) bindings_.erase(s.key);
}

void HotKeys::Ftein() {
  EnsureTable();
  for (const Slot& s : slots_)
    if (s.key != 0) bindings_[s.key] = s.procedure;
}

HotKeys::Suspended HotKeys::SuspendAll() {
  Suspended s;
  // Swapping with an empty map leaves no key bound until Resume, which replaces whatever was bound
  // in between.
  s.bindings_.swap(bindings_);
  return s;
}

void HotKeys::Resume(Suspended s) { bindings_ = std::move(s.bindings_); }

void HotKeys::BindDirect(int key, Action action) {
  if (action)
    bindings_[key] = std::move(action);
  else
    bindings_.erase(key);
}

HotKeys::Action HotKeys::Find(int key) const {
  auto it = bindings_.find(key);
  if (it == bindings_.end()) return {};
  if (const Action* a = std::get_if<Action>(&it->second)) return *a;
  const std::string& name = std::get<std::string>(it->second);
  // Without a resolver, a name counts as unknown and ends in the error below.
  Action action = resolver_ ? resolver_(name) : Action{};
  if (!action) throw FatalError(ErrorKind::undefined, Dos("Undefinierte Prozedur"), name);
  return action;
}

}  // namespace vx::screen
