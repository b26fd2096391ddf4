/*
 * Turns client numbers, years and chart names into file names and relative paths by string work
 * alone, without touching the disk. The checks report through Status, while the builders trust
 * their input apart from debug asserts, so a check has to run before the matching builder.
 * CheckFileName holds the basic rule for one name, and the path and chart checks build on it.
 * Chart names are trimmed and put in capitals the same way for checking, for the file name and for
 * the index prefix, so the results agree.
 */
#include "data/paths.h"

#include <cassert>
#include <cctype>

#include "base/cp437.h"
#include "base/text.h"

namespace vx::data {
namespace {

// Compares with '0' and '9' directly, so the locale plays no part. Empty text gives false.
bool IsDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

// File stems the program uses itself, in the program or a year directory: a
// chart named like one of them would overwrite that file with its copy.
constexpr std::string_view kReservedStems[] = {
    "MANDANT", "JAHRGANG", "KR",       "KONTEN",  "STEUER",  "PARAM01", "DRUPARA", "HILFE",
    "VXAUF",   "NUMMER",   "BUCHEN",   "OFFPOST", "ANLAGEN", "MAKRO",   "MAND_ST", "KORREKT",
    "TMPTMP",  "HILFETMP", "BUCHTEST", "DUMMY",   "TEMP",    "VXKBR",   "RAHMEN",  "ABCXYZ",
};

}  // namespace

Status CheckFileName(std::string_view name) {
  auto invalid = [&] {
    return Status::Invalid(Dos("Unzulässiger Dateiname: \"") + std::string(name) + "\"");
  };
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return invalid();
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast keeps umlauts allowed.
    unsigned char u = static_cast<unsigned char>(c);
    // Also the characters a Windows file server refuses in a name.
    if (u < 0x20 || u == 0x7F ||
        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
      return invalid();
    }
  }
  return Status::Ok();
}

Status CheckRelativePath(std::string_view path) {
  if (path.empty()) return Status::Invalid("Leerer Pfad");
  size_t start = 0;
  // The <= lets an empty last part reach the check: "a/" has size 2, start becomes 2, and the
  // empty name is refused. A leading or doubled separator fails the same way, which rules out
  // absolute paths.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    VX_RETURN_IF_ERROR(CheckFileName(path.substr(start, end - start)));
    start = end + 1;
  }
  return Status::Ok();
}

std::string SlashPath(std::string_view dos_path) {
  std::string out(dos_path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string NewFileName(std::string_view name) { return Upper(name); }

std::string ClientDirName(int client) {
  assert(client >= 1 && client <= 99);
  std::string out = std::to_string(client);
  return out.size() == 1 ? "0" + out : out;
}

Status CheckClientYear(std::string_view client, std::string_view year) {
  if (client.size() != 2 || !IsDigits(client) || client == "00") {
    return Status::Invalid(Dos("Unzulässige Mandanten-Nummer: \"") + std::string(client) + "\"");
  }
  if (year.size() != 4 || !IsDigits(year)) {
    return Status::Invalid(Dos("Unzulässiger Jahrgang: \"") + std::string(year) + "\"");
  }
  return Status::Ok();
}

std::filesystem::path YearDirRelative(std::string_view client, std::string_view year) {
  // Gone under NDEBUG, so callers must have checked. Joining an absolute right-hand path would
  // discard the client directory.
  assert(CheckClientYear(client, year).ok());
  return std::filesystem::path(std::string(client)) / std::string(year);
}

YearPaths Datvar(std::string_view client, std::string_view year, std::string_view chart) {
  std::filesystem::path dir = YearDirRelative(client, year);
  return YearPaths{
      .budbf = dir / std::string(buchen::kFile),
      .makrodbf = dir / std::string(makro::kFile),
      .mstdbf = dir / std::string(mand_st::kFile),
      .opdbf = dir / std::string(offpost::kFile),
      .abdbf = dir / std::string(anlagen::kFile),
      .nummerdb = dir / std::string(nummer::kFile),
      .ktodbf = dir / ChartFileName(chart),
  };
}

Status CheckChartName(std::string_view chart) {
  std::string_view name = Trim(chart);
  auto invalid = [&] {
    return Status::Invalid(Dos("Unzulässiger Name des Kontenrahmens: \"") + std::string(name) +
                           "\"");
  };
  // A dot is refused because ".DBF" is appended later.
  if (name.empty() || name.size() > 8 || name.find('.') != std::string_view::npos) return invalid();
  if (!CheckFileName(name).ok()) return invalid();
  // The stems are in capitals, so "Buchen" is caught too; as a chart it would give ktodbf the same
  // path as budbf in Datvar.
  std::string upper = Upper(name);
  for (std::string_view reserved : kReservedStems) {
    if (upper == reserved) return invalid();
  }
  return Status::Ok();
}

std::string ChartFileName(std::string_view chart) { return Upper(Trim(chart)) + ".DBF"; }

// Trimming comes before the cut, so leading blanks don't use up the six characters.
std::string ChartIndexPrefix(std::string_view chart) { return Upper(Trim(chart).substr(0, 6)); }

std::array<std::string, 4> ChartIndexFiles(std::string_view chart) {
  std::string prefix = ChartIndexPrefix(chart);
  return {prefix + "01.NTX", prefix + "02.NTX", prefix + "03.NTX", prefix + "04.NTX"};
}

std::vector<IndexRef> ChartIndexes(std::string_view chart) {
  return IndexesOf(TableId::konten, chart);
}

bool ChartPrefixClash(std::string_view new_chart, std::string_view existing_chart) {
  // "DATEV-03" and "datev-04" both give "DATEV-" and so clash over DATEV-01.NTX. A chart also
  // clashes with itself.
  return ChartIndexPrefix(new_chart) == ChartIndexPrefix(existing_chart);
}

}  // namespace vx::data
