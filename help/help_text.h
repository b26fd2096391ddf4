// The rules of the help texts: topic names, the references inside a text
// and the help index. Values in, values out.
//
// A text line may name other topics: the first "[" ... "]" pair of the line
// names the topic to jump to; without one, the first "{" ... "}" pair names
// an additional topic shown in a smaller window on top. The help index
// ("INDEX ZUR HILFE") lists every topic as a line with its name in square
// brackets; a topic whose name stands there in curly braces counts as
// listed too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx::help {

// The topic name of the help index.
inline constexpr std::string_view kIndexTopic = "INDEX ZUR HILFE";

// How a topic name is stored and compared: trimmed, in capitals (cp437
// umlauts included).
std::string TopicKey(std::string_view name);

// The text between the first `open` of `line` and the next `close` after
// it, as a topic key; "" when the line has no such pair or it is empty.
std::string Reference(std::string_view line, char open, char close);

// The help index text with `name` added as a line "[NAME]" (CR LF), or
// nullopt when the index lists it already (in either kind of brackets,
// compared in capitals) or `name` is the index itself or empty.
std::optional<std::string> WithIndexEntry(std::string_view index_text, std::string_view name);

}  // namespace vx::help
