#include "data/expr/expr.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/error.h"
#include "data/expr/node.h"
#include "data/expr/parser.h"

namespace vx::expr {
namespace {

// The compiled texts of the run. Texts come from the program and from a
// few settings, so the cache stays small; should it ever grow past the
// limit it starts afresh (expressions in use stay alive by their pointers).
class Cache {
 public:
  static constexpr size_t kLimit = 4096;

  ExpressionPtr Get(std::string_view text, Mode mode) {
    std::string key = Key(text, mode);
    {
      std::lock_guard lock(mu_);
      auto it = map_.find(key);
      if (it != map_.end()) return it->second;
    }
    ExpressionPtr e = CompileUncached(text, mode);
    std::lock_guard lock(mu_);
    if (map_.size() >= kLimit) map_.clear();
    return map_.emplace(std::move(key), std::move(e)).first->second;
  }

 private:
  static std::string Key(std::string_view text, Mode mode) {
    std::string k(1, mode == Mode::pure ? 'p' : 'f');
    k += text;
    return k;
  }

  std::mutex mu_;
  std::unordered_map<std::string, ExpressionPtr> map_;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

Expression::Expression(std::string text, Mode mode, std::unique_ptr<const Node> root)
    : text_(std::move(text)), mode_(mode), root_(std::move(root)) {}

Expression::~Expression() = default;

ExpressionPtr CompileUncached(std::string_view text, Mode mode) {
  return std::make_shared<const Expression>(std::string(text), mode, Parse(text, mode));
}

ExpressionPtr Compile(std::string_view text, Mode mode) { return TheCache().Get(text, mode); }

namespace {

// The message of a refused text: description and the name involved (the
// name of a syntax error is the text itself, which the user has in front
// of him).
Status Refusal(const FatalError& e) {
  std::string m = e.description();
  if (!e.name().empty() && e.kind() != ErrorKind::syntax) m += ": " + e.name();
  return Status::Invalid(m);
}

}  // namespace

Result<ExpressionPtr> TryCompile(std::string_view text, Mode mode) {
  try {
    return Compile(text, mode);
  } catch (const FatalError& e) {
    return Refusal(e);
  }
}

Result<Value> TryEvaluate(std::string_view text, Environment& env, Mode mode) {
  try {
    return Evaluate(text, env, mode);
  } catch (const FatalError& e) {
    return Refusal(e);
  }
}

Value Evaluate(std::string_view text, Environment& env, Mode mode) {
  return Compile(text, mode)->Eval(env);
}

std::string TextLiteral(std::string_view text) {
  for (auto [open, close] : {std::pair{'\'', '\''}, {'"', '"'}, {'[', ']'}}) {
    if (text.find(open) == std::string_view::npos && text.find(close) == std::string_view::npos) {
      return open + std::string(text) + close;
    }
  }
  // Runs without an apostrophe in apostrophes, apostrophes in quotes.
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const bool apostrophes = text[i] == '\'';
    size_t j = i;
    while (j < text.size() && (text[j] == '\'') == apostrophes) ++j;
    if (!out.empty()) out += '+';
    const char delimiter = apostrophes ? '"' : '\'';
    out += delimiter;
    out.append(text.substr(i, j - i));
    out += delimiter;
    i = j;
  }
  return out;
}

}  // namespace vx::expr
