#include "base/error.h"

namespace vx {

FatalError::FatalError(ErrorKind kind, std::string description, std::string name,
                       std::string procedure, int line)
    : std::runtime_error(description + (name.empty() ? "" : ": " + name)),
      kind_(kind),
      description_(std::move(description)),
      name_(std::move(name)),
      procedure_(std::move(procedure)),
      line_(line) {}

FatalError& FatalError::SetProcedure(std::string procedure, int line) {
  if (procedure_.empty()) {
    procedure_ = std::move(procedure);
    line_ = line;
  }
  return *this;
}

FatalError& FatalError::AddContext(std::string what) {
  context_.push_back(std::move(what));
  return *this;
}

}  // namespace vx
