#include "master/chart_rules.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/paths.h"

namespace vx::master {
namespace {

// Characters a chart name may not hold: they would change the directory a
// file name leads to or are not allowed in file names.
bool UnsafeChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) return true;
  return std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

Status Refused(std::string_view name) {
  return Status::Invalid(Dos("Unzulässiger Name des Kontenrahmens: \"") + std::string(name) + "\"");
}

}  // namespace

Result<std::string> NewChartName(std::string_view typed, const std::vector<std::string>& existing) {
  if (Trim(typed).starts_with('.')) return Refused(Trim(typed));
  std::string name(typed);
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  name = std::string(Trim(name));
  // A blank inside the name ("a b") makes no DOS file name.
  if (name.empty() || name.size() > kChartNameWidth || name.find(' ') != std::string::npos)
    return Refused(name);
  for (char c : name) {
    if (UnsafeChar(c)) return Refused(name);
  }
  if (Status s = data::CheckChartName(name); !s.ok()) return s;
  for (const std::string& other : existing) {
    if (!IsBlank(other) && data::ChartPrefixClash(name, other))
      return Status::Exists("Kontenrahmen schon vorhanden: \"" + std::string(Trim(other)) + "\"");
  }
  return name;
}

AccountEditable EditableFields(ChartEditor editor, uint32_t recno, bool booked) {
  constexpr std::string_view kTax = "Bitte ändern Sie das Steuerkonto  <ESC>=Ende";
  constexpr std::string_view kAsset = "Bitte ändern Sie das Anlagekonto  <ESC>=Ende";
  const bool locked_number = editor == ChartEditor::year && booked;
  if (recno == 1 || recno == 2) return {!locked_number, true, false, false, kTax};
  if (recno == 3) return {!locked_number, true, false, false, kAsset};
  if (locked_number) return {false, true, false, false, ""};
  return {true, true, true, true, ""};
}

bool IsBuiltInAccount(uint32_t recno) { return recno >= 1 && recno <= 3; }

bool IsBooked(std::string_view gebucht, const AccountBalances& b, bool with_ab13,
              bool* clear_gebucht) {
  if (clear_gebucht) *clear_gebucht = false;
  if (IsBlank(gebucht)) return false;
  const size_t months = with_ab13 ? 13 : 12;
  bool any = !b.umsatz.IsZero() || !b.eb.IsZero();
  for (size_t m = 0; m < months && !any; ++m) any = !b.ab[m].IsZero();
  if (!any && clear_gebucht) *clear_gebucht = true;
  return any;
}

bool IsAccountKind(std::string_view art) {
  return art == "E" || art == "A" || art == "G" || art == "V";
}

bool IsJaNein(std::string_view flag) { return flag == "J" || flag == "N"; }

}  // namespace vx::master
