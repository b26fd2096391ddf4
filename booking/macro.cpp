/*
 * Opens the macro table in text order and turns its current record into a Macro. ReadMacro does
 * not move the record pointer; the caller positions the work area first.
 */
#include "booking/macro.h"

#include "base/text.h"
#include "data/files.h"

namespace vx::booking {

namespace mk = data::makro;

Result<data::WorkArea*> OpenMacros(data::Session& session, const data::Dirs& dirs, bool shared) {
  Result<data::WorkArea*> opened =
      data::UseTable(session, dirs, data::TableId::makro, "MAKRO", shared);
  if (!opened.ok()) return opened;
  Status s = (*opened)->SetOrder(kMacroByText);
  if (!s.ok()) {
    // Without its order the area is of no use to the caller, so it is closed again.
    session.Close((*opened)->number());
    return s;
  }
  return opened;
}

Result<Macro> ReadMacro(data::WorkArea& a) {
  Macro m;
  m.kontonr = std::string(TrimRight(a.Raw(mk::kKontonr)));
  m.text = std::string(TrimRight(a.Raw(mk::kText)));
  Result<expr::Value> betrag = a.Get(mk::kBetrag);
  if (!betrag.ok()) return betrag.status();
  m.betrag = betrag->number();
  // Unlike the other texts, the tax code keeps its blanks; CodeKey trims it later.
  m.steuersatz = std::string(a.Raw(mk::kSteuersatz));
  m.gegen = std::string(TrimRight(a.Raw(mk::kGegen)));
  return m;
}

std::string CodeKey(std::string_view code) { return PadLeft(Trim(code), 2); }

}  // namespace vx::booking
