/*
 * Converts a byte string to readable text and back. Both directions share the table of control
 * names, whose index is the byte value, and the line breaks added when escaping are skipped when
 * unescaping, which keeps the round trip exact.
 */
#include "print/escaped.h"

#include <cstdio>
#include <cstdlib>

#include "base/cp437.h"

namespace vx::print {
namespace {

const char* const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

std::string EscapeBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32) {
      out += '{';
      out += kNames[c];
      out += '}';
      // This break is only layout: CR LF becomes "{CR}{LF}" plus a real line break.
      if (c == '\n' || c == '\f') out += '\n';
    } else if (c == '{' || c == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "{x%02X}", c);
      out += buf;
    } else {
      cp437::AppendUtf8(out, cp437::ToUnicode(c));
    }
  }
  return out;
}

Result<std::string> UnescapeBytes(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // A real LF byte is spelled {LF}, so a raw line break carries no data.
    if (text[i] == '\n') {
      ++i;
      continue;
    }
    if (text[i] != '{') {
      // Plain text up to the next brace or line break is converted in one piece, so a multi-byte
      // UTF-8 character is never split.
      size_t j = text.find_first_of("{\n", i);
      if (j == std::string_view::npos) j = text.size();
      out += cp437::FromUtf8(text.substr(i, j - i));
      i = j;
      continue;
    }
    size_t end = text.find('}', i);
    if (end == std::string_view::npos) return Status::Invalid("{ ohne }");
    std::string_view name = text.substr(i + 1, end - i - 1);
    int code = -1;
    for (int c = 0; c < 32; ++c) {
      if (name == kNames[c]) code = c;
    }
    // Takes the numeric form: "{x7B}" gives the name "x7B", whose "7B" is read as 123, the opening
    // brace.
    if (code < 0 && name.size() == 3 && name[0] == 'x') {
      code = static_cast<int>(std::strtol(std::string(name.substr(1)).c_str(), nullptr, 16));
    }
    if (code < 0) return Status::Invalid("unbekannt: {" + std::string(name) + "}");
    out += static_cast<char>(code);
    i = end + 1;
  }
  return out;
}

}  // namespace vx::print
