/*
 * Turns the expression texts of the printer settings into the bytes to send. One table ties each
 * sequence's label to the global holding its text and the member receiving its bytes;
 * EvaluateSequences walks it and passes each text through EvaluateSequence. CheckSequence puts a
 * single typed text through the same evaluation.
 */
#include "print/sequences.h"

#include "base/cp437.h"
#include "base/text.h"
#include "data/expr/expr.h"

namespace vx::print {

const std::array<SequenceField, 9>& SequenceFields() {
  using G = app::Globals;
  using S = Sequences;
  static const std::array<SequenceField, 9> kFields = {{
      {"Initialisieren", &G::d_init, &S::init, "INIT", "INIT"},
      {"Fettdruck EIN", &G::d_fettein, &S::fettein, "FETTEIN", "FETT_EIN"},
      {"Fettdruck AUS", &G::d_fettaus, &S::fettaus, "FETTAUS", "FETT_AUS"},
      {"Schmaldruck EIN", &G::d_schmalei, &S::schmalei, "SCHMALEIN", "SCHMAL_EIN"},
      {"Schmaldruck AUS", &G::d_schmalau, &S::schmalau, "SCHMALAUS", "SCHMAL_AUS"},
      {"Sch\x94nschrift EIN", &G::d_schoenei, &S::schoenei, "SCHOENEIN", "NLQ_EIN"},
      {"Sch\x94nschrift AUS", &G::d_schoenau, &S::schoenau, "SCHOENAUS", "NLQ_AUS"},
      {"Breitdruck EIN", &G::d_breitein, &S::breitein, "BREITEIN", "BREIT_EIN"},
      {"Breitdruck AUS", &G::d_breitaus, &S::breitaus, "BREITAUS", "BREIT_AUS"},
  }};
  return kFields;
}

Result<std::string> EvaluateSequence(std::string_view text) {
  if (IsBlank(text)) return std::string();
  expr::EmptyEnvironment env;
  Result<expr::Value> v = expr::TryEvaluate(Trim(text), env, expr::Mode::pure);
  if (!v.ok()) return Status::Invalid(v.status().message());
  // A text such as 27 evaluates to a number and ends here, while chr(27)+chr(69) gives the two
  // bytes ESC and E.
  if (!v->is_character()) {
    return Status::Invalid(Dos("Die Sequenz ergibt keine Zeichenkette."));
  }
  return v->str();
}

Status CheckSequence(std::string_view text) {
  // Blank has to be caught first, since EvaluateSequence accepts it as a sequence of no bytes.
  if (IsBlank(text)) return Status::Invalid("Die Sequenz darf nicht leer sein.");
  Result<std::string> r = EvaluateSequence(text);
  return r.ok() ? Status::Ok() : r.status();
}

Result<Sequences> EvaluateSequences(const app::Globals& g) {
  Sequences s;
  // Table order decides which label is reported when several texts are bad. The first error
  // returns before s is handed out, so a caller gets a complete set or none.
  for (const SequenceField& f : SequenceFields()) {
    Result<std::string> r = EvaluateSequence(g.*f.text);
    if (!r.ok()) {
      return Status::Invalid(std::string("Drucker-Sequenz ") + f.label + ": " +
                             r.status().message());
    }
    s.*f.bytes = std::move(r).value();
  }
  return s;
}

}  // namespace vx::print
