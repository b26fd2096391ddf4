/*
 * Moves the settings between the current PARAM01 record and the globals, and works out what the
 * password field shows and stores. Two tables pair each text or yes/no field with its member of
 * Globals, and loading, checking and writing all loop over them, so a new pair is covered by all
 * three. The password passes through here in its stored form; PasswordToStore turns typed text
 * into that form before it is saved.
 */
#include "master/settings.h"

#include "base/cp437.h"
#include "base/text.h"
#include "base/yes_no.h"
#include "data/files.h"
#include "master/password.h"

namespace vx::master {
namespace {

namespace p = data::param01;

struct TextField {
  std::string_view field;
  // A pointer to member, applied to the caller's object as g.*f.global, so the table itself holds
  // no settings.
  std::string app::Globals::*global;
};

// The text fields of the dialog and their globals.
constexpr TextField kTextFields[] = {
    {p::kBelegNr, &app::Globals::p_pass},    {p::kWaehrung, &app::Globals::b_waehrung},
    {p::kUst, &app::Globals::b_ust},         {p::kVst, &app::Globals::b_vst},
    {p::kGrafik1, &app::Globals::b_graf1},   {p::kGrafik2, &app::Globals::b_graf2},
    {p::kDrucker, &app::Globals::d_einheit},
};

struct JaNeinField {
  std::string_view field;
  bool app::Globals::*global;
};

// The yes/no fields ("J"/"N") and their switches.
constexpr JaNeinField kJaNeinFields[] = {
    {p::kBrutto, &app::Globals::b_buch},     {p::kBerechnen, &app::Globals::b_bere},
    {p::kTrennz, &app::Globals::strich},     {p::kInfo, &app::Globals::d_info},
    {p::kSound, &app::Globals::d_sound},     {p::kPrPruef, &app::Globals::druck_prue},
    {p::kBriefkopf, &app::Globals::d_brief}, {p::kWarten, &app::Globals::d_warten},
};

Status Missing(std::string_view field) {
  return Status::Invalid("PARAM01.DBF: Feld " + std::string(field) + " fehlt");
}

}  // namespace

bool IsPrinterPort(std::string_view port) {
  std::string_view t = Trim(port);
  if (t.size() != 4) return false;
  // The names start every five characters, at 0, 5, 10, 15 and 20 of the 24. Comparing only there
  // keeps pieces such as "PT1," from matching.
  for (size_t at = 0; at + 4 <= kPrinterPorts.size(); at += 5) {
    if (kPrinterPorts.substr(at, 4) == t) return true;
  }
  return false;
}

std::string PasswordPlaceholder(std::string_view stored) {
  return Classify(stored) == StoredPassword::none ? std::string(kPasswordLength, ' ')
                                                  : std::string(kPasswordLength, '*');
}

Result<std::string> PasswordToStore(std::string_view stored, std::string_view typed) {
  std::string_view t = TrimRight(typed);
  if (t.empty()) return std::string();
  // The trimmed input is padded back to eight characters before the comparison. Stars mean
  // "unchanged" only while a password is set; otherwise they are hashed like other text.
  if (Classify(stored) != StoredPassword::none &&
      PadRight(t, kPasswordLength) == PasswordPlaceholder(stored))
    return std::string(TrimRight(stored));
  std::string hash = HashPassword(t);
  // The typed text is not empty here, so an empty hash can only mean a failure, and storing it
  // would remove the password.
  if (hash.empty()) return Status::Io(Dos("Das Passwort kann nicht verschlüsselt werden"));
  return hash;
}

Status LoadSettings(data::WorkArea& param, app::Globals& g) {
  for (const TextField& f : kTextFields) {
    if (param.FieldIndex(f.field) < 0) return Missing(f.field);
    g.*f.global = std::string(TrimRight(param.Raw(f.field)));
  }
  for (const JaNeinField& f : kJaNeinFields) {
    if (param.FieldIndex(f.field) < 0) return Missing(f.field);
    // The present switch goes in as the fallback for a field that is neither "J" nor "N".
    g.*f.global = ReadJaNein(param.Raw(f.field), g.*f.global);
  }
  Result<expr::Value> gwg = param.Get(p::kGwg);
  if (!gwg.ok()) return gwg.status();
  Result<expr::Value> laenge = param.Get(p::kLaenge);
  if (!laenge.ok()) return laenge.status();
  // Both numbers have been read by now, so an error in the second does not leave the first one
  // changed.
  g.d_gwg = gwg->number();
  g.s_laenge = static_cast<int>(laenge->number().Truncated());
  g.mitkomma = g.strich;
  return Status::Ok();
}

Status SaveSettings(data::WorkArea& param, const app::Globals& g) {
  // Every value is checked before the first is written, so a refusal
  // leaves the record as it was.
  for (const TextField& f : kTextFields) {
    int i = param.FieldIndex(f.field);
    if (i < 0) return Missing(f.field);
    // A value exactly as long as its field still passes; a longer one is refused, not cut.
    if (static_cast<size_t>(param.field(i).length) < (g.*f.global).size())
      return Status::Invalid(Dos("PARAM01.DBF: Wert zu lang für Feld ") + std::string(f.field));
  }
  for (const JaNeinField& f : kJaNeinFields) {
    if (param.FieldIndex(f.field) < 0) return Missing(f.field);
  }
  if (param.FieldIndex(p::kGwg) < 0) return Missing(p::kGwg);
  if (param.FieldIndex(p::kLaenge) < 0) return Missing(p::kLaenge);
  for (const TextField& f : kTextFields) VX_RETURN_IF_ERROR(param.PutRaw(f.field, g.*f.global));
  for (const JaNeinField& f : kJaNeinFields) {
    VX_RETURN_IF_ERROR(param.PutRaw(f.field, JaNein(g.*f.global)));
  }
  VX_RETURN_IF_ERROR(param.Put(p::kGwg, expr::Value::Number(g.d_gwg, 2)));
  VX_RETURN_IF_ERROR(param.Put(p::kLaenge, expr::Value::Int(g.s_laenge)));
  return param.Flush();
}

Status SavePassword(data::WorkArea& param, std::string_view stored) {
  int i = param.FieldIndex(p::kBelegNr);
  if (i < 0) return Missing(p::kBelegNr);
  // A shortened hash would no longer match any password, so the width is checked before anything
  // is written.
  if (static_cast<size_t>(param.field(i).length) < stored.size())
    return Status::Invalid(Dos("PARAM01.DBF: Feld BELEG_NR zu kurz für das Passwort"));
  VX_RETURN_IF_ERROR(param.PutRaw(i, stored));
  return param.Flush();
}

}  // namespace vx::master
