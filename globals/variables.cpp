/*
 * Lets expressions read and write members of Globals by name. A table pairs each name with a
 * pointer to a member; FindVar picks the row, and std::visit passes the pointer to the LoadVar or
 * StoreVar overload for its type, which converts between the member and a Value.
 * GlobalsEnvironment puts this behind the expression interface, adds the screen colours for
 * reading and passes field access on to another environment if it has one.
 */
#include "globals/variables.h"

#include <variant>

#include "base/text.h"
#include "base/yes_no.h"

namespace vx::app {
namespace {

using expr::Value;

// A yes/no switch of the settings record: a bool in Globals, the record's
// "J"/"N" text to expressions.
struct JaNeinMember {
  // Wrapped in a type of its own because a plain bool member is already an alternative of Member,
  // shown to expressions as a logical. The wrapper is what selects the overloads that speak "J"
  // and "N".
  bool Globals::*m;
};
struct JaNeinNumbering {
  bool YearNumbering::*m;
};

// A member of Globals (or of its numbering record) seen as a variable.
using Member =
    std::variant<std::string Globals::*, bool Globals::*, Date Globals::*, int Globals::*,
                 int64_t Globals::*, Money Globals::*, std::string YearNumbering::*,
                 int64_t YearNumbering::*, Date YearNumbering::*, JaNeinMember, JaNeinNumbering>;

struct VarRow {
  const char* name;
  Member member;
};

// The member's spelling becomes the variable's name: VX_VAR(sw) gives { "sw", &Globals::sw }.
// Renaming a member therefore renames the variable that expressions see.
#define VX_VAR(m) \
  { #m, &Globals::m }
#define VX_NUM(m) \
  { #m, &YearNumbering::m }
// clang-format off
#define VX_JN(m) \
  { #m, JaNeinMember{&Globals::m} }
// Works only where name and member agree; the row for AUTO is written out because its member is
// called automatik.
#define VX_NUM_JN(m) \
  { #m, JaNeinNumbering{&YearNumbering::m} }
// clang-format on

const VarRow kVars[] = {
    VX_VAR(sw),         VX_VAR(schwarz_we),
    VX_VAR(graf_farbe), VX_VAR(vorhanden),
    VX_VAR(modul),      VX_VAR(s_netz),
    VX_JN(aktiv),       VX_VAR(vx_pfad),
    VX_VAR(erloese),    VX_VAR(vx_nr),
    VX_VAR(d_init),     VX_VAR(d_fettein),
    VX_VAR(d_fettaus),  VX_VAR(d_schmalei),
    VX_VAR(d_schmalau), VX_VAR(d_schoenei),
    VX_VAR(d_schoenau), VX_VAR(d_breitein),
    VX_VAR(d_breitaus), VX_JN(b_buch),
    VX_JN(b_bere),      VX_VAR(b_graf1),
    VX_VAR(b_graf2),    VX_VAR(b_waehrung),
    VX_VAR(b_ust),      VX_VAR(b_vst),
    VX_JN(druck_prue),  VX_JN(strich),
    VX_VAR(mitkomma),   VX_VAR(s_laenge),
    VX_VAR(d_einheit),  VX_VAR(d_druck),
    VX_VAR(d_gwg),      VX_JN(d_brief),
    VX_JN(d_info),      VX_JN(d_sound),
    VX_VAR(d_dru_cker), VX_VAR(d_links),
    VX_VAR(y),          VX_JN(d_warten),
    VX_VAR(mnummer),    VX_VAR(kal_jahr),
    VX_VAR(p_zeigeobe), VX_VAR(anzeige),
    VX_VAR(makro),      VX_VAR(l_buch),
    VX_VAR(zugriff),    VX_VAR(kbr_dat),
    VX_VAR(kbr_monat),  VX_VAR(neu_datum),
    VX_VAR(gb_datum),   VX_VAR(anpassung),
    VX_VAR(xyz_aender), VX_VAR(std_nr1),
    VX_VAR(std_nr2),    VX_VAR(std_nr3),
    VX_VAR(std_nr4),    VX_VAR(std_nr5),
    VX_VAR(mname),      VX_VAR(mstrasse),
    VX_VAR(mplz),       VX_VAR(mort),
    VX_VAR(mjahr),      VX_VAR(mrahmen),
    VX_VAR(nr1_dat),    VX_VAR(ko1_dat),
    VX_VAR(ar1_dat),    VX_VAR(be1_dat),
    VX_VAR(durchlauf),  VX_VAR(k_rahmen),
    VX_VAR(wahl_datum), VX_VAR(quartal),
    VX_VAR(wohin),      {"AUTO", JaNeinNumbering{&YearNumbering::automatik}},
    VX_NUM_JN(trenn),   VX_NUM_JN(null),
    VX_NUM(allgemein),  VX_NUM(abel),
    VX_NUM(abel_nr),    VX_NUM(ebel),
    VX_NUM(ebel_nr),    VX_NUM(gbel),
    VX_NUM(gbel_nr),    VX_NUM(kassenkto),
    VX_NUM(anlage_kto), VX_NUM(v_konto),
    VX_NUM(jlop_nr),    VX_NUM(mmerk_dat),
};

#undef VX_VAR
#undef VX_NUM
#undef VX_JN
#undef VX_NUM_JN

// The colour variables, read from the screen's colour set.
struct ColourRow {
  const char* name;
  std::string screen::ColorSet::*member;
};
#define VX_COL(m) \
  { #m, &screen::ColorSet::m }
const ColourRow kColours[] = {
    VX_COL(f_kopffuss), VX_COL(f_hinterdu), VX_COL(f_hinterhe), VX_COL(f_getaktiv),
    VX_COL(f_hotoben),  VX_COL(f_hotunten), VX_COL(f_hilfehel), VX_COL(f_hilfedun),
    VX_COL(f_silber),   VX_COL(f_menuhell), VX_COL(f_menudunk), VX_COL(f_menubalk),
    VX_COL(f_passfarb), VX_COL(f_warnung),  VX_COL(neufarbe),   VX_COL(menufarbe),
    VX_COL(neu_get_fa),
};
#undef VX_COL

// Ignores case and returns null for an unknown name. The pointer leads into the constant table, so
// it stays valid for the whole run.
const VarRow* FindVar(std::string_view name) {
  for (const VarRow& r : kVars) {
    if (EqualsNoCase(r.name, name)) return &r;
  }
  return nullptr;
}

// The class in the member pointer decides where these four overloads look: in g itself, or in
// g.nummer for YearNumbering. The const pair serves loading, the other pair storing.
template <typename T>
const T& Ref(const Globals& g, T Globals::*m) {
  return g.*m;
}
template <typename T>
const T& Ref(const Globals& g, T YearNumbering::*m) {
  return g.nummer.*m;
}
template <typename T>
T& Ref(Globals& g, T Globals::*m) {
  return g.*m;
}
template <typename T>
T& Ref(Globals& g, T YearNumbering::*m) {
  return g.nummer.*m;
}

void Load(const std::string& s, Value& out) { out.SetChar(s); }
void Load(bool b, Value& out) { out.SetLogical(b); }
void Load(Date d, Value& out) { out.SetDate(d); }
void Load(int n, Value& out) { out.SetNumber(Money::FromInt(n)); }
void Load(int64_t n, Value& out) { out.SetNumber(Money::FromInt(n)); }
void Load(Money m, Value& out) { out.SetNumber(m, 2); }

// The Store overloads test the type before they assign, so a value of the wrong type returns false
// and leaves the variable as it was. Nothing is converted: a number is refused for a text
// variable.
bool Store(const Value& v, std::string& s) {
  if (!v.is_character()) return false;
  s = v.str();
  return true;
}
bool Store(const Value& v, bool& b) {
  if (!v.is_logical()) return false;
  b = v.logical();
  return true;
}
bool Store(const Value& v, Date& d) {
  if (!v.is_date()) return false;
  d = v.date();
  return true;
}
bool Store(const Value& v, Money& m) {
  if (!v.is_numeric()) return false;
  m = v.number();
  return true;
}
template <typename I>
bool StoreInt(const Value& v, I& n) {
  if (!v.is_numeric()) return false;
  // Integer variables drop the fraction, so 58.9 stored in s_laenge leaves 58.
  n = static_cast<I>(v.number().Truncated());
  return true;
}
bool Store(const Value& v, int& n) { return StoreInt(v, n); }
bool Store(const Value& v, int64_t& n) { return StoreInt(v, n); }

template <typename M>
void LoadVar(const Globals& g, M m, Value& out) {
  // The type of the member that Ref returns picks the Load overload.
  Load(Ref(g, m), out);
}
// Being no template, this overload wins over the general LoadVar for its wrapper type; the same
// holds for the three other functions that take a wrapper.
void LoadVar(const Globals& g, JaNeinMember m, Value& out) {
  out.SetChar(std::string(JaNein(g.*m.m)));
}
void LoadVar(const Globals& g, JaNeinNumbering m, Value& out) {
  out.SetChar(std::string(JaNein(g.nummer.*m.m)));
}
template <typename M>
bool StoreVar(Globals& g, M m, const Value& v) {
  return Store(v, Ref(g, m));
}
// Any text is taken; one that is neither "J" nor "N" leaves the switch.
bool StoreVar(Globals& g, JaNeinMember m, const Value& v) {
  if (!v.is_character()) return false;
  // The present value goes in as the fallback. Writing "X" to strich thus keeps the switch and
  // still returns true, so the result tells only that the value was a text.
  g.*m.m = ReadJaNein(v.str(), g.*m.m);
  return true;
}
bool StoreVar(Globals& g, JaNeinNumbering m, const Value& v) {
  if (!v.is_character()) return false;
  g.nummer.*m.m = ReadJaNein(v.str(), g.nummer.*m.m);
  return true;
}

}  // namespace

bool ReadGlobalVariable(const Globals& g, std::string_view name, Value& out) {
  const VarRow* r = FindVar(name);
  if (!r) return false;
  // The lambda is compiled for each alternative of Member, so a new member type without a fitting
  // Load and Store does not build.
  std::visit([&](auto m) { LoadVar(g, m, out); }, r->member);
  return true;
}

bool WriteGlobalVariable(Globals& g, std::string_view name, const Value& v) {
  const VarRow* r = FindVar(name);
  if (!r) return false;
  // False means either an unknown name or a value of the wrong type; the caller cannot tell which.
  return std::visit([&](auto m) { return StoreVar(g, m, v); }, r->member);
}

std::vector<std::string> GlobalVariableNames() {
  std::vector<std::string> names;
  // Upper case and in table order; the colour variables are not among them, although ReadVariable
  // finds them.
  for (const VarRow& r : kVars) names.push_back(Upper(r.name));
  return names;
}

expr::FieldLookup GlobalsEnvironment::ReadField(std::string_view alias, std::string_view name,
                                                Value& out) {
  if (fields_) return fields_->ReadField(alias, name, out);
  // Without a field source an unqualified name is an unknown field, while a qualified one already
  // fails at its alias.
  return alias.empty() ? expr::FieldLookup::no_field : expr::FieldLookup::no_alias;
}

bool GlobalsEnvironment::ReadVariable(std::string_view name, Value& out) {
  // Globals come first, so a colour is looked up only when no row of kVars has the name, and only
  // if a colour set was given.
  if (ReadGlobalVariable(g_, name, out)) return true;
  if (!colours_) return false;
  for (const ColourRow& r : kColours) {
    if (EqualsNoCase(r.name, name)) {
      out.SetChar(colours_->*r.member);
      return true;
    }
  }
  return false;
}

bool GlobalsEnvironment::WriteVariable(std::string_view name, const Value& v) {
  // Searches kVars alone, so colours are read-only here: writing f_silber returns false.
  return WriteGlobalVariable(g_, name, v);
}

int64_t GlobalsEnvironment::RecNo() { return fields_ ? fields_->RecNo() : 0; }

// Expressions see the working date as today; the system date stands in only while kbr_dat is
// empty.
Date GlobalsEnvironment::Today() const { return g_.kbr_dat.empty() ? Date::Today() : g_.kbr_dat; }

}  // namespace vx::app
