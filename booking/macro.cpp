#include "booking/macro.h"

#include "base/text.h"
#include "data/files.h"

namespace vx::booking {

namespace mk = data::makro;

Result<data::WorkArea*> OpenMacros(data::Session& session, const data::Dirs& dirs, bool shared) {
  Result<std::string> path = dirs.Find(mk::kFile);
  if (!path.ok()) return path.status();
  data::UseOptions use;
  use.alias = "MAKRO";
  use.exclusive = !shared;
  for (const data::IndexRef& i : data::IndexesOf(data::TableId::makro)) {
    Result<std::string> file = dirs.NewFile(i.file);
    if (!file.ok()) return file.status();
    use.indexes.push_back({*file, i.key});
  }
  const int area = session.FreeArea();
  if (area == 0) return Status::Invalid("kein freier Arbeitsbereich");
  Result<data::WorkArea*> opened = session.UseIn(area, *path, use);
  if (!opened.ok()) return opened;
  Status s = (*opened)->SetOrder(kMacroByText);
  if (!s.ok()) {
    session.Close(area);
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
  m.steuersatz = std::string(a.Raw(mk::kSteuersatz));
  m.gegen = std::string(TrimRight(a.Raw(mk::kGegen)));
  return m;
}

std::string CodeKey(std::string_view code) { return PadLeft(Trim(code), 2); }

}  // namespace vx::booking
