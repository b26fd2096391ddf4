/*
 * Walks the text line by line and cuts each kept line into cells. Rows and cells are views into
 * the caller's text; no characters are copied.
 */
#include "rules/table_text.h"

#include "base/text.h"

namespace vx::rules {
namespace {

std::vector<std::string_view> Cells(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t at = line.find('|', start);
    // After the last "|" the rest of the line is taken, so "a|b|" gives three cells, the last one
    // empty.
    out.push_back(Trim(line.substr(start, at == std::string_view::npos ? at : at - start)));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

}  // namespace

std::vector<TextRow> TableRows(std::string_view text) {
  std::vector<TextRow> rows;
  int n = 0;
  for (std::string_view rest = text; !rest.empty();) {
    size_t eol = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, eol));
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    // Counted before the skip, so blank and "#" lines still advance the number.
    ++n;
    if (line.empty() || line[0] == '#') continue;
    rows.push_back({n, line, Cells(line)});
  }
  return rows;
}

}  // namespace vx::rules
