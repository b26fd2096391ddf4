// The list browser over the tables and the expression language: a work
// area as the records of a list, list lines and conditions given as
// expression texts, and the choice function named by a registered
// procedure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/expr/environment.h"
#include "data/expr/registry.h"
#include "data/work_area.h"
#include "screen/liste.h"
#include "screen/screen.h"

namespace vx::screen_data {

// A work area in its controlling order (record order without one), with
// its filter and the hiding of deleted records. Lines and conditions are
// evaluated in `env`, normally the session's scope with the area selected.
// A read or write failure of the table or an index is fatal (FatalError,
// corrupt or io); a seek for a text in an index of numbers or dates finds
// nothing and leaves the area at the end of the file.
class WorkAreaSource : public screen::RecordSource {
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
  // The scope the list's lines and conditions are evaluated in.
  expr::Environment& env() { return env_; }

 private:
  data::WorkArea& area_;
  expr::Environment& env_;
};

// The line and condition of a list given as expression texts, evaluated in
// the source's scope. A line that is not character text shows as its
// display text. Throws FatalError (syntax) for a bad text. The scope must
// outlive the functions (as the registry and scope must for ChoiceByName).
std::function<std::string()> LineOf(std::string_view text, expr::Environment& env);
// ".T." or an empty text gives an empty function (every record).
std::function<bool()> ConditionOf(std::string_view text, expr::Environment& env);
// A choice function named by a string: the registered procedure is called
// with (MODUS, ZEILEN, PFEIL, L_YO, L_XO, L_YU, L_XU) and its numeric result
// is the answer (ListResultOf). Throws FatalError (undefined) when the name
// is not registered, at the first call.
screen::ChoiceFunction ChoiceByName(const expr::Registry& registry, std::string name,
                                    expr::Environment& env);

// LISTE as the dialogues write it: the line, the choice function (by its
// registered name), the key prefix and the condition (".T." for none) as
// texts, evaluated in the source's scope. Throws FatalError for a text that
// does not compile and, at its first call, for an unknown choice function.
bool Liste(screen::Screen& screen, WorkAreaSource& source, int yo, int xo, int yu, int xu,
           std::string_view inhalt, std::string_view ufunct, std::string_view indexbed,
           std::string_view zusatzbe, bool ganzzeig, bool uvoreing, const expr::Registry& registry);

}  // namespace vx::screen_data
