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

}  // namespace vx::master
