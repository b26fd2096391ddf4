/*
 * Fills the globals from the settings record by way of a table that pairs field names with
 * pointers to members of Globals. LoadParam01 asks the reader for each field, and the type of the
 * member pointer selects the Assign overload that checks and converts the value. Param01Fields
 * lists the names from the same table, so the two cannot drift apart. FindNoCase is separate from
 * this and wraps the file lookup of the data layer.
 */
#include "app/para_dekl.h"

#include <variant>

#include "base/text.h"
#include "base/yes_no.h"
#include "data/fs.h"

namespace vx::app {
namespace {

using Member = std::variant<std::string Globals::*, bool Globals::*, int Globals::*,
                            int64_t Globals::*, Money Globals::*>;

struct ParamRow {
  const char* field;
  Member member;
};

// A new setting needs just a row here, provided its member has one of the types listed in Member.
// The row order is also the order Param01Fields returns.
const ParamRow kParam[] = {
    {"BELEG_NR", &Globals::p_pass},
    {"AKTIVIERT", &Globals::aktiv},
    {"PFAD", &Globals::vx_pfad},
    {"ERL_KTO", &Globals::erloese},
    {"LFDAUFNR", &Globals::vx_nr},
    {"INIT", &Globals::d_init},
    {"FETTEIN", &Globals::d_fettein},
    {"FETTAUS", &Globals::d_fettaus},
    {"SCHMALEIN", &Globals::d_schmalei},
    {"SCHMALAUS", &Globals::d_schmalau},
    {"SCHOENEIN", &Globals::d_schoenei},
    {"SCHOENAUS", &Globals::d_schoenau},
    {"BREITEIN", &Globals::d_breitein},
    {"BREITAUS", &Globals::d_breitaus},
    {"BRUTTO", &Globals::b_buch},
    {"BERECHNEN", &Globals::b_bere},
    {"GRAFIK1", &Globals::b_graf1},
    {"GRAFIK2", &Globals::b_graf2},
    {"WAEHRUNG", &Globals::b_waehrung},
    {"UST", &Globals::b_ust},
    {"VST", &Globals::b_vst},
    {"PR_PRUEF", &Globals::druck_prue},
    {"TRENNZ", &Globals::strich},
    {"LAENGE", &Globals::s_laenge},
    {"DRUCKER", &Globals::d_druck},
    {"GWG", &Globals::d_gwg},
    {"BRIEFKOPF", &Globals::d_brief},
    {"INFO", &Globals::d_info},
    {"SOUND", &Globals::d_sound},
    {"DRU_CKER", &Globals::d_dru_cker},
    {"LINKS_RAND", &Globals::d_links},
    {"RECHTS", &Globals::y},
    {"WARTEN", &Globals::d_warten},
};

void Assign(Globals& g, std::string Globals::*m, const expr::Value& v) {
  if (v.is_character()) g.*m = v.str();
}
// A yes/no switch: "J" or "N"; other text leaves its start value.
void Assign(Globals& g, bool Globals::*m, const expr::Value& v) {
  // The present value is passed in as the fallback, so text that is neither yes nor no changes
  // nothing.
  if (v.is_character()) g.*m = ReadJaNein(v.str(), g.*m);
}
void Assign(Globals& g, Money Globals::*m, const expr::Value& v) {
  if (v.is_numeric()) g.*m = v.number();
}
// Serves the int and int64_t members; for the other types the plain overloads win over the
// template. The fraction is dropped before the cast.
template <typename I>
void Assign(Globals& g, I Globals::*m, const expr::Value& v) {
  if (v.is_numeric()) g.*m = static_cast<I>(v.number().Truncated());
}

}  // namespace

void LoadParam01(Globals& g, const FieldReader& field) {
  for (const ParamRow& row : kParam) {
    std::optional<expr::Value> v = field(row.field);
    if (!v) continue;
    // The visitor is instantiated once per alternative of Member, so a type added there without a
    // matching Assign fails to compile or lands in the integer template.
    std::visit([&](auto m) { Assign(g, m, *v); }, row.member);
  }
  // These lines run even when the fields are absent, so the dependent variables then follow the
  // start values. They must come after the loop: d_einheit takes the trimmed d_druck, and mitkomma
  // the final strich.
  g.p_pass = std::string(TrimRight(g.p_pass));
  g.d_druck = std::string(Trim(g.d_druck));
  g.d_einheit = g.d_druck;
  g.mitkomma = g.strich;
}

std::vector<std::string> Param01Fields() {
  std::vector<std::string> out;
  for (const ParamRow& row : kParam) out.push_back(row.field);
  return out;
}

std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& dir,
                                                std::string_view name) {
  // A lookup that fails for whatever reason also ends as nullopt, so callers cannot tell an error
  // from a missing file.
  Result<std::string> found =
      data::FindNoCase(data::DefaultFileSystem(), data::JoinPath(dir.string(), name));
  if (!found.ok()) return std::nullopt;
  return std::filesystem::path(*found);
}

}  // namespace vx::app
