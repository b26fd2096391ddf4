// The procedures the menu entries and the evaluation lists run, called by
// name. Some of them belong to parts of the program that are not built
// yet: an entry whose procedure is named in NotYetBuilt() and is not
// registered says so in row 1 instead of doing nothing. Any other name
// without a procedure is a program error.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "data/expr/value.h"

namespace vx::app {

// The procedures of menu entries whose work this version does not have
// yet (printer set-up, documentation, the order-processing interface, the
// destination choice and printing of the evaluations, the period choices).
// A subsystem that brings one registers it under this name; the entry then
// runs it and the name can leave this list.
const std::vector<std::string_view>& NotYetBuilt();
bool IsNotYetBuilt(std::string_view name);

// The message row 1 shows for an entry whose work is not built yet.
inline constexpr std::string_view kNotAvailable =
    "Diese Funktion ist in dieser Version noch nicht vorhanden - beliebige Taste";

// Runs the procedure `name` of a menu entry with `args`: the registered
// procedure when there is one (true, its result in *result when given);
// for a name of NotYetBuilt() the message kNotAvailable with a key wait,
// row 1 restored afterwards (false). Throws FatalError(undefined, the
// name, procedure `caller`) for any other name without a procedure.
bool CallEntry(Program& p, std::string_view caller, std::string_view name,
               std::span<const expr::Value> args = {}, expr::Value* result = nullptr);

}  // namespace vx::app
