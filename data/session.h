// A session: the numbered work areas of the program (1..kMaxAreas), the
// selected one, and the switches that change what every area shows. xBase
// programs say SELECT, USE ... ALIAS, SELECT 0 ("a free work area") and
// CLOSE; here those are Select(), Use(), FreeArea() and Close().
//
// SessionScope is the expression Environment of a session: unqualified
// names and alias->field read the fields of its work areas; variables,
// procedures and the date come from an outer Environment (the program's).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "data/dirs.h"
#include "data/expr/environment.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/work_area.h"

namespace vx::data {

struct UseOptions {
  // Empty: the file name without directory and extension.
  std::string alias;
  bool exclusive = true;
  bool read_only = false;
  // The index files, in opening order (the first is the controlling one).
  std::vector<IndexRef> indexes;
  // An index file of another program is left as it is; its order is kept
  // in memory (IndexOptions::keep_foreign).
  bool keep_foreign_indexes = false;
};

// What the program asks and says when a table it opens for writing is
// damaged in the way RepairCount() mends (data/table_repair.h): `ask` gets
// the file name and the damage and answers whether to repair it; `done`
// gets the file name and the name of the copy of the original.
struct RepairDialog {
  std::function<bool(const std::string& file, const std::string& damage)> ask;
  std::function<void(const std::string& file, const std::string& copy)> done;
};

// Invariant: aliases of open areas are unique (compared without case);
// selected() is 1..kMaxAreas.
class Session {
 public:
  static constexpr int kMaxAreas = 250;

  explicit Session(FileSystem& fs = DefaultFileSystem());
  ~Session();  // closes every area
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  FileSystem& fs() { return fs_; }

  // USE: opens `path` in the selected area (closing what is open there)
  // and returns the area. The area stays empty on failure: not_found,
  // locked (another program holds the file), corrupt, invalid when the
  // alias is taken by another area or not a valid name.
  Result<WorkArea*> Use(const std::string& path, const UseOptions& options = {});
  // The same in area `area` (1..kMaxAreas), without selecting it.
  Result<WorkArea*> UseIn(int area, const std::string& path, const UseOptions& options = {});

  // SELECT n / SELECT alias. Invalid outside 1..kMaxAreas / not_found for
  // an alias no area has.
  Status Select(int area);
  Status Select(std::string_view alias);
  int selected() const { return selected_; }
  // The lowest area number without a table (SELECT 0); 0 when all are used.
  int FreeArea() const;

  // The area of the selected number / alias / number; nullptr when no table
  // is open there.
  WorkArea* current() { return Area(selected_); }
  WorkArea* Find(std::string_view alias);
  WorkArea* Area(int area);
  // The area whose table is the file `path` (found without regard to
  // case, ".DBF" added when it has no extension), or nullptr.
  WorkArea* FindByPath(const std::string& path);

  // Closes the table in an area (flushing it); ok when none is open.
  Status Close(int area);
  Status Close(std::string_view alias);
  Status CloseAll();
  // Flushes every area.
  Status FlushAll();

  // The repair offered before a damaged table is refused (none: refused at
  // once). A table is never repaired without the answer of `ask`.
  void set_repair_dialog(RepairDialog dialog) { repair_ = std::move(dialog); }

  // SET DELETED: true (ON) hides deleted records everywhere.
  bool hide_deleted() const { return hide_deleted_; }
  void set_hide_deleted(bool on) { hide_deleted_ = on; }
  // SET EXACT (string comparisons and SEEK).
  bool exact() const { return exact_; }
  void set_exact(bool on) { exact_ = on; }

  // The Environment expressions of this session are evaluated against
  // (filters, relations, keys the program evaluates). `outer` answers for
  // variables, procedures, the century switch and the date; nullptr for
  // none. It must outlive its use.
  void set_outer(expr::Environment* outer) { outer_ = outer; }
  expr::Environment& scope();

  // Evaluates `e` with `area` selected (filters and relations are
  // evaluated in their own area), restoring the selection afterwards.
  expr::Value EvalIn(WorkArea& area, const expr::Expression& e);

 private:
  friend class SessionScope;
  Status CheckAlias(const std::string& alias, int area) const;
  // Table::Open, with the repair offered when it is refused as damaged.
  Result<std::unique_ptr<Table>> OpenTable(const std::string& path, const TableOptions& options);

  FileSystem& fs_;
  std::array<std::unique_ptr<WorkArea>, kMaxAreas + 1> areas_;
  int selected_ = 1;
  bool hide_deleted_ = true;
  bool exact_ = false;
  expr::Environment* outer_ = nullptr;
  std::unique_ptr<expr::Environment> scope_;
  RepairDialog repair_;
};

// The session as an expression scope (see the header comment). A field
// whose bytes are not a value of its type throws FatalError(corrupt).
class SessionScope : public expr::Environment {
 public:
  explicit SessionScope(Session& session) : session_(session) {}

  expr::FieldLookup ReadField(std::string_view alias, std::string_view name,
                              expr::Value& out) override;
  bool ReadVariable(std::string_view name, expr::Value& out) override;
  bool WriteVariable(std::string_view name, const expr::Value& v) override;
  int64_t RecNo() override;
  const expr::Registry* procedures() const override;
  bool exact() const override { return session_.exact(); }
  bool century() const override;
  Date Today() const override;

 private:
  Session& session_;
};

// Table `id` of the current directory of `dirs` (found regardless of case)
// opened in a free area as `alias`, exclusive unless `shared`, with all its
// indexes (those missing built as new files there). Fails as Dirs::Find
// and Session::UseIn do; invalid when no area is free.
Result<WorkArea*> UseTable(Session& session, const Dirs& dirs, TableId id, std::string alias,
                           bool shared);

// The area open as `alias`, which `procedure` needs: when no area has it,
// a program error (FatalError undefined, "Alias RAHMEN nicht gefunden").
WorkArea& AreaOf(Session& session, std::string_view alias, std::string_view procedure);

}  // namespace vx::data
