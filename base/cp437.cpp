#include "base/cp437.h"

#include <array>
#include <unordered_map>

namespace vx::cp437 {
namespace {

constexpr char16_t kLow[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                               0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                               0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                               0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

const std::unordered_map<char32_t, unsigned char>& Reverse() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, unsigned char>;
    for (int c = 0x80; c < 0x100; ++c) m->emplace(kHigh[c - 0x80], static_cast<unsigned char>(c));
    for (int c = 1; c < 0x20; ++c) m->emplace(kLow[c], static_cast<unsigned char>(c));
    m->emplace(0x2302, 0x7F);
    m->emplace(0x03B2, 0xE1);  // Greek beta, often typed for the sharp s
    return m;
  }();
  return *map;
}

}  // namespace

char32_t ToUnicode(unsigned char c) {
  if (c < 0x20) return kLow[c];
  if (c < 0x7F) return c;
  if (c == 0x7F) return 0x2302;
  return kHigh[c - 0x80];
}

std::optional<unsigned char> FromUnicode(char32_t u) {
  if (u < 0x7F && (u >= 0x20 || u == '\n' || u == '\r' || u == '\t' || u == 0x1B || u == 0))
    return static_cast<unsigned char>(u);
  if (u < 0x20) return static_cast<unsigned char>(u);
  auto& m = Reverse();
  auto it = m.find(u);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::string ToUtf8(std::string_view cp) {
  std::string out;
  out.reserve(cp.size());
  for (unsigned char c : cp) {
    // Control characters stay what they are in running text.
    if (c < 0x20 && c != 0) out += static_cast<char>(c);
    else AppendUtf8(out, ToUnicode(c));
  }
  return out;
}

namespace {

// Letters with a diacritic that cp437 lacks, and the letter written
// instead (the German ones, é, ñ, å and a few more are in cp437 itself).
constexpr std::string_view kAccented =
    "ÀÁÂÃÈÊËÌÍÎÏÒÓÔÕÙÚÛÝãõýĀāĂăĄąĆćĈĉĊċČčĎďĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĨĩĪīĬĭĮįİĴĵĶķĹĺĻļĽľŃńŅņŇň"
    "ŌōŎŏŐőŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŨũŪūŬŭŮůŰűŲųŴŵŶŷŸŹźŻżŽžØøŁłĐđı";
constexpr std::string_view kPlain =
    "AAAAEEEIIIIOOOOUUUYaoyAaAaAaCcCcCcCcDdEeEeEeEeEeGgGgGgGgHhIiIiIiIiIJjKkLlLlLlNnNnNn"
    "OoOoOoRrRrRrSsSsSsSsTtTtUuUuUuUuUuUuWwYyYZzZzZzOoLlDdi";

struct Special {
  char32_t u;
  std::string_view text;
};
constexpr Special kSpecials[] = {
    {0x20AC, "EUR"}, {0x2013, "-"},   {0x2014, "-"},   {0x2010, "-"},   {0x2011, "-"},
    {0x2212, "-"},   {0x201E, "\""}, {0x201C, "\""}, {0x201D, "\""}, {0x201A, "'"},
    {0x2018, "'"},   {0x2019, "'"},   {0x2039, "<"},   {0x203A, ">"},   {0x2026, "..."},
    {0x00D7, "x"},   {0x00A9, "(C)"}, {0x00AE, "(R)"}, {0x0152, "OE"},  {0x0153, "oe"},
    {0x00AD, ""},    {0x200B, ""},    {0x2122, "TM"},  {0x2030, "o/oo"},
};

// Decodes the UTF-8 character at s[i]; its length, 0 when none starts there.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& u) {
  unsigned char c = s[i];
  size_t len;
  if (c < 0x80) { u = c; return 1; }
  if ((c & 0xE0) == 0xC0 && c >= 0xC2) { u = c & 0x1F; len = 2; }
  else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; len = 3; }
  else if ((c & 0xF8) == 0xF0 && c <= 0xF4) { u = c & 0x07; len = 4; }
  else return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char cc = s[i + k];
    if ((cc & 0xC0) != 0x80) return 0;
    u = (u << 6) | (cc & 0x3F);
  }
  return len;
}

}  // namespace

std::string Substitute(char32_t u) {
  for (const Special& sp : kSpecials) {
    if (sp.u == u) return std::string(sp.text);
  }
  size_t n = 0;
  for (size_t i = 0; i < kAccented.size(); ++n) {
    char32_t a;
    size_t len = DecodeUtf8(kAccented, i, a);
    if (a == u) return std::string(1, kPlain[n]);
    i += len;
  }
  return "?";
}

namespace {

// The lead bytes of the characters program texts use: Latin-1 letters and
// signs (C2, C3), box drawing, arrows, dashes, quotes and the euro sign
// (E2). In cp437 they are "┬", "├" and "Γ", which never stand before a
// letter or box character in a text of the program, so a text already in
// cp437 is not mistaken for UTF-8.
bool ProgramTextLead(unsigned char c) { return c == 0xC2 || c == 0xC3 || c == 0xE2; }

std::string Convert(std::string_view s, bool program_text) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t u;
    size_t len = DecodeUtf8(s, i, u);
    if (len == 0 || (program_text && len > 1 && !ProgramTextLead(s[i]))) {
      out += s[i++];  // a cp437 byte already
      continue;
    }
    i += len;
    if (u < 0x20) {
      out += static_cast<char>(u);
    } else if (auto b = FromUnicode(u)) {
      out += static_cast<char>(*b);
    } else {
      out += Substitute(u);
    }
  }
  return out;
}

}  // namespace

std::string FromUtf8(std::string_view s) { return Convert(s, false); }

std::string ProgramText(std::string_view s) { return Convert(s, true); }

}  // namespace vx::cp437
