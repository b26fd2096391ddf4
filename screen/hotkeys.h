// Hot keys: keys bound to a procedure that runs when the key is pressed
// during a wait (the key itself is not delivered). The recorded table of 100
// slots (key code, procedure name) is what SETKEY maintains and what
// FTAUS/FTEIN switch off and on; a key can also be bound directly to a
// callable outside the table (F5 to the DOS shell).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/status.h"

namespace vx::screen {

class HotKeys {
  using Binding = std::variant<std::string, std::function<void()>>;

 public:
  using Action = std::function<void()>;
  // Finds the procedure for a name (upper case, first ten characters count);
  // an empty Action when there is none.
  using Resolver = std::function<Action(std::string_view name)>;

  static constexpr int kSlots = 100;

  struct Slot {
    int key = 0;            // 0 = free
    std::string procedure;  // "" when never used
  };

  void SetResolver(Resolver r) { resolver_ = std::move(r); }

  // SETKEY: binds `key` to the procedure named `procedure` (resolved when the
  // key is pressed), or frees the key's slot and unbinds it when the name is
  // blank. The slot is the one holding the key, else the first free one.
  // Errors: invalid when all 100 slots are taken (nothing changes).
  Status SetKey(int key, std::string_view procedure);
  // FTAUS / FTEIN: unbind / rebind the keys of every used slot; the table
  // stays as it is. (Every used slot counts, also those behind a slot freed
  // earlier, so no recorded key stays bound while its owner is suspended.)
  void Ftaus();
  void Ftein();

  // Binds a key to a callable outside the table; an empty action unbinds.
  void BindDirect(int key, Action action);

  // Every binding set aside, those of the table and the direct ones, for a
  // dialog that runs on top of any other and must not fire its keys (the
  // help viewer); Resume() puts exactly these bindings back.
  class Suspended {
    friend class HotKeys;
    std::map<int, Binding> bindings_;
  };
  Suspended SuspendAll();
  void Resume(Suspended s);

  bool IsBound(int key) const { return bindings_.count(key) != 0; }
  // The action bound to `key`, or an empty Action when it is not bound.
  // Errors: a FatalError (undefined procedure) when the bound name is unknown.
  Action Find(int key) const;

  const std::vector<Slot>& slots() const { return slots_; }

 private:
  void EnsureTable();

  Resolver resolver_;
  std::vector<Slot> slots_;
  std::map<int, Binding> bindings_;
};

}  // namespace vx::screen
