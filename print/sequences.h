// The printer's control sequences. Each is an expression text the user keeps
// per printer model ("chr(27)+chr(69)"); it is evaluated in the pure mode of
// the expression language against an empty scope, so a sequence can only
// combine literals and pure built-ins: it never reaches a procedure, a
// variable, a file or a command.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "globals/globals.h"
#include "base/status.h"

namespace vx::print {

// The nine sequences of the active printer, evaluated to the bytes sent.
struct Sequences {
  std::string init;      // D_INIT
  std::string fettein;   // D_FETTEIN
  std::string fettaus;   // D_FETTAUS
  std::string schmalei;  // D_SCHMALEI
  std::string schmalau;  // D_SCHMALAU
  std::string schoenei;  // D_SCHOENEI
  std::string schoenau;  // D_SCHOENAU
  std::string breitein;  // D_BREITEIN
  std::string breitaus;  // D_BREITAUS
};

// One sequence of the globals: its label (cp437, as the set-up screen shows
// it, trimmed: "Fettdruck EIN"), the member holding its text and the one
// receiving its bytes.
// `param01` and `drupara` name its field in the settings record and in the
// printer table.
struct SequenceField {
  const char* label;
  std::string app::Globals::*text;
  std::string Sequences::*bytes;
  const char* param01;
  const char* drupara;
};
const std::array<SequenceField, 9>& SequenceFields();

// The bytes of one sequence text. A blank text gives no bytes. Errors:
// invalid with a German message (cp437) when the text does not compile in
// the pure mode, fails to evaluate, or gives something else than a
// character string.
Result<std::string> EvaluateSequence(std::string_view text);

// The check of a sequence typed by the user: as EvaluateSequence, and a
// blank text is refused too ("Die Sequenz darf nicht leer sein.").
Status CheckSequence(std::string_view text);

// All nine sequences of the globals. Errors: invalid naming the sequence
// ("Drucker-Sequenz Fettdruck EIN: ...").
Result<Sequences> EvaluateSequences(const app::Globals& g);

}  // namespace vx::print
