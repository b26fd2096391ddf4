/*
 * String rules for topic names: TopicKey yields the one form in which names are compared, and
 * Reference and WithIndexEntry both build on it.
 */
#include "help/help_text.h"

#include "base/text.h"

namespace vx::help {

std::string TopicKey(std::string_view name) { return Upper(Trim(name)); }

std::string Reference(std::string_view line, char open, char close) {
  size_t start = line.find(open);
  if (start == std::string_view::npos) return "";
  size_t end = line.find(close, start + 1);
  if (end == std::string_view::npos) return "";
  return TopicKey(line.substr(start + 1, end - start - 1));
}

std::optional<std::string> WithIndexEntry(std::string_view index_text, std::string_view name) {
  std::string key = TopicKey(name);
  if (key.empty() || key == kIndexTopic) return std::nullopt;
  std::string upper = Upper(index_text);
  // The brackets belong to the search text, so BUCH is not taken as listed because of [BUCHEN].
  if (upper.find("[" + key + "]") != std::string::npos ||
      upper.find("{" + key + "}") != std::string::npos) {
    return std::nullopt;
  }
  std::string out(index_text);
  // An unfinished last line is ended first, so the new entry gets its own.
  if (!out.empty() && !out.ends_with("\r\n") && !out.ends_with("\n")) out += "\r\n";
  return out + "[" + key + "]\r\n";
}

}  // namespace vx::help
