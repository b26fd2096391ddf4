// The list browser over the tables: a work area as the records of a list.
#pragma once

#include "data/expr/environment.h"
#include "data/work_area.h"
#include "screen/liste.h"

namespace vx::screen {

// A work area in its controlling order (record order without one), with
// its filter and the hiding of deleted records. Lines and conditions are
// evaluated in `env`, normally the session's scope with the area selected.
// A read or write failure of the table or an index is fatal (FatalError,
// corrupt or io); a seek for a text in an index of numbers or dates finds
// nothing and leaves the area at the end of the file.
class WorkAreaSource : public RecordSource {
 public:
  WorkAreaSource(data::WorkArea& area, expr::Environment& env) : area_(area), env_(env) {}

  bool HasOrder() override { return area_.controlling() != nullptr; }
  uint32_t Recno() override { return area_.RecNo(); }
  bool Eof() override { return area_.Eof(); }
  bool Bof() override { return area_.Bof(); }
  void GoTop() override;
  void GoBottom() override;
  void Go(uint32_t recno) override;
  void Skip(int n) override;
  bool Seek(std::string_view key, bool soft) override;
  std::string Key() override;
  expr::Environment& env() override { return env_; }

 private:
  data::WorkArea& area_;
  expr::Environment& env_;
};

}  // namespace vx::screen
