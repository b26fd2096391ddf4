// Expression benchmarks: what one evaluation of an index key or a list line
// costs, beside the floor of doing the same work in hand-written C++ (read
// the field, build the key).
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "base/text.h"
#include "data/expr/expr.h"

namespace {

using vx::expr::FieldLookup;
using vx::expr::Value;

// Blanks pad the texts to a fixed width, as in the character fields of a DBF record: here four
// digits and two blanks.
const std::string kKonto = "1200  ";
const std::string kName = "Mueller und Soehne GmbH & Co KG   ";
const std::string kStrasse = "Hauptstrasse 123                ";
const vx::Date kDatum = vx::Date::Ymd(2024, 3, 5);

// One record of fields, looked up by name as a work area does.
class RecordEnvironment : public vx::expr::Environment {
 public:
  // The comparisons are exact, so a name has to arrive in upper case although the expressions in
  // main are written in lower case. A name with an alias is refused before any comparison.
  FieldLookup ReadField(std::string_view alias, std::string_view name, Value& out) override {
    if (!alias.empty()) return FieldLookup::no_alias;
    if (name == "KONTONR")
      out.SetChar(kKonto);
    else if (name == "NAME")
      out.SetChar(kName);
    else if (name == "STRASSE")
      out.SetChar(kStrasse);
    else if (name == "DATUM")
      out.SetDate(kDatum);
    else if (name == "BETRAG")
      out.SetNumber(vx::Money::FromCents(123456), 2, 14);
    else
      return FieldLookup::no_field;
    return FieldLookup::found;
  }
};

constexpr int kRuns = 2000000;

template <typename F>
double NsPerRun(F&& f) {
  // Adding up the returned sizes and testing the sum after the clock has stopped keeps the loop
  // from being optimised away.
  size_t sink = 0;
  auto a = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) sink += f();
  auto b = std::chrono::steady_clock::now();
  if (sink == 0) std::puts("");
  return std::chrono::duration<double, std::nano>(b - a).count() / kRuns;
}

// Compiling happens once, outside the timing, so only Eval is measured. The floor is called
// through std::function, which adds an indirect call to each of its runs.
void Measure(const char* text, const std::function<size_t()>& floor) {
  RecordEnvironment env;
  vx::expr::ExpressionPtr e = vx::expr::Compile(text);
  Value out;
  double ns = NsPerRun([&] {
    e->Eval(env, out);
    return out.str().size();
  });
  double floor_ns = NsPerRun(floor);
  std::printf("%-44.44s %8.1f ns   floor %6.1f ns\n", text, ns, floor_ns);
}

}  // namespace

int main() {
  std::string key;
  Measure("upper(kontonr)", [&] {
    key = vx::Upper(kKonto);
    return key.size();
  });
  Measure("dat_index(datum)", [&] {
    // Dtos gives 20240305 and dropping the century leaves 240305.
    key = kDatum.Dtos().substr(2);
    return key.size();
  });
  Measure("upper(name)", [&] {
    key = vx::Upper(kName);
    return key.size();
  });
  Measure("kontonr+'  '+substr(name,1,25)+'  '+substr(strasse,1,20)", [&] {
    // The key is 6 + 2 + 25 + 2 + 20 = 55 characters long.
    key = kKonto + "  " + kName.substr(0, 25) + "  " + kStrasse.substr(0, 20);
    return key.size();
  });
  Measure("chr(27)+chr(120)+chr(1)", [&] {
    // The x ends the hex escape before it and is itself character 120, so the string holds the
    // three bytes 27, 120 and 1.
    key = std::string("\x1bx\x01");
    return key.size();
  });
  return 0;
}
