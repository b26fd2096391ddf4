// A readable form of a printer byte stream, for golden files and test
// messages: text as UTF-8, control bytes by name in braces ({ESC}, {CR},
// {LF}, {FF}, {SI}, {DC2}, other control bytes {xNN}), a line break after
// every LF and FF so the file shows the rows of the page. A "{" of the text
// is written {x7B}. Unescape() gives the bytes back.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"

namespace vx::print {

std::string EscapeBytes(std::string_view bytes);
// Errors: invalid for an unknown or unterminated {...} name.
Result<std::string> UnescapeBytes(std::string_view text);

}  // namespace vx::print
