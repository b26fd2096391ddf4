/*
 * Turns the text of a table template into fields and records, and compares such a result with a
 * field list. ParseTemplate hands the text to a one-shot Parser, whose Run pulls lines through
 * NextLine and gives each statement to its handler; the handlers build up out_. Order matters: the
 * table line comes first, fields precede records, a row needs a columns line before it, and a memo
 * attaches to the last record. The first failing handler ends the parse with the current line
 * number, so a partly filled result is never returned.
 */
#include "data/installer_template.h"

#include <charconv>

#include "base/cp437.h"
#include "base/text.h"
#include "data/table.h"

namespace vx::data {
namespace {

// The words of a statement line, split at blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The values of a row or columns line, split at "|", trimmed, quotes removed.
std::vector<std::string> Cells(std::string_view rest) {
  // Bars are found before quotes are looked at, so a quoted value cannot contain one. A line with
  // n bars gives n + 1 cells, empty ones included: "Leer |  |" gives "Leer" and two empty values.
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t bar = rest.find('|', start);
    std::string_view cell =
        Trim(rest.substr(start, bar == std::string_view::npos ? bar : bar - start));
    // Quotes come off after trimming, which is what keeps the blank in " 0". The size test stops a
    // lone quote character from counting as both the opening and the closing one.
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
      cell = cell.substr(1, cell.size() - 2);
    }
    out.emplace_back(cell);
    if (bar == std::string_view::npos) return out;
    start = bar + 1;
  }
}

std::optional<int> ToInt(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end check refuses a number with anything after it, such as "5x", where from_chars alone
  // would succeed with 5. Negative numbers pass; the caller has to judge the range.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<FieldType> ToType(std::string_view s) {
  if (s.size() != 1) return std::nullopt;
  switch (s[0]) {
    case 'C':
      return FieldType::character;
    case 'N':
      return FieldType::numeric;
    case 'D':
      return FieldType::date;
    case 'L':
      return FieldType::logical;
    case 'M':
      return FieldType::memo;
  }
  return std::nullopt;
}

// Parser state over the lines of one template.
class Parser {
 public:
  Parser(std::string_view text, std::string_view source) : text_(text), source_(source) {}

  Result<TableTemplate> Run() {
    while (NextLine()) {
      std::string_view line = TrimRight(line_);
      // Blank lines are dropped here, so Statement can rely on finding at least one word.
      if (Trim(line).empty() || Trim(line).front() == '#') continue;
      Status s = Statement(line);
      if (!s.ok()) return s;
    }
    if (out_.file.empty()) return Error("keine Anweisung \"table\"");
    return std::move(out_);
  }

 private:
  bool NextLine() {
    // A final line break does not yield a further empty line: for "a" plus line feed, pos_ is 2
    // after the first line, equal to the size. Without the line feed, end is the text size and
    // pos_ passes it.
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line_ = text_.substr(pos_, end - pos_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    pos_ = end + 1;
    ++line_no_;
    return true;
  }

  Status Error(std::string_view what) const {
    return Status::Invalid(std::string(source_) + ", Zeile " + std::to_string(line_no_) + ": " +
                           std::string(what));
  }

  Status Statement(std::string_view line) {
    std::vector<std::string_view> words = Words(line);
    std::string_view verb = words[0];
    // Row and columns lines get the raw remainder instead of the words, because blanks inside
    // quotes count and a value may consist of several words.
    std::string_view rest = Trim(line.substr(line.find(verb) + verb.size()));
    if (out_.file.empty() && verb != "table") return Error("erwartet \"table\"");
    if (verb == "table") return Table(words);
    if (verb == "field") return Field(words);
    if (verb == "columns") return Columns(rest);
    if (verb == "row") return Row(rest);
    if (verb == "memo") return Memo(words);
    return Error("unbekannte Anweisung \"" + std::string(verb) + "\"");
  }

  Status Table(const std::vector<std::string_view>& words) {
    // A non-empty out_.file doubles as the mark that the table line has been seen.
    if (!out_.file.empty() || words.size() != 2)
      return Error("\"table\" einmal mit einem Dateinamen");
    out_.file = Upper(words[1]);
    return Status::Ok();
  }

  Status Field(const std::vector<std::string_view>& words) {
    // Values are checked against their fields when a row is read, so the field list is frozen once
    // the first record exists.
    if (!out_.records.empty()) return Error(Dos("Feld nach den Datensätzen"));
    if (words.size() < 4 || words.size() > 5) return Error(Dos("Feld: Name Typ Länge [Dezimalen]"));
    std::optional<FieldType> type = ToType(words[2]);
    std::optional<int> length = ToInt(words[3]);
    std::optional<int> decimals = words.size() == 5 ? ToInt(words[4]) : std::optional<int>(0);
    // The order of the tests matters: the three optionals are dereferenced only after they are
    // known to hold a value. FindField ignores case, so "match" after "MATCH" is a duplicate.
    if (!type || !length || !decimals || !FieldFits(*type, *length, *decimals) ||
        words[1].size() > 10 || FindField(words[1]) >= 0) {
      return Error(Dos("ungültiges Feld \"") + std::string(words[1]) + "\"");
    }
    out_.fields.push_back({Upper(words[1]), *type, *length, *decimals});
    return Status::Ok();
  }

  int FindField(std::string_view name) const {
    for (size_t i = 0; i < out_.fields.size(); ++i) {
      if (EqualsNoCase(out_.fields[i].name, name)) return static_cast<int>(i);
    }
    return -1;
  }

  Status Columns(std::string_view rest) {
    // A new columns line replaces the earlier selection, which otherwise stays in force for all
    // following rows.
    columns_.clear();
    for (const std::string& name : Cells(rest)) {
      int index = FindField(name);
      if (index < 0) return Error("unbekanntes Feld \"" + name + "\"");
      columns_.push_back(index);
    }
    return Status::Ok();
  }

  Status Row(std::string_view rest) {
    std::vector<std::string> cells = Cells(rest);
    // Equal counts let the loop below use one index for both the cells and the columns.
    if (columns_.empty() || cells.size() != columns_.size()) {
      return Error("Anzahl der Werte passt nicht zu \"columns\"");
    }
    TemplateRecord record;
    for (size_t i = 0; i < cells.size(); ++i) {
      Result<TemplateValue> v = Value(out_.fields[columns_[i]], cells[i]);
      if (!v.ok()) return v.status();
      record.values.push_back(std::move(v.value()));
    }
    out_.records.push_back(std::move(record));
    return Status::Ok();
  }

  Result<TemplateValue> Value(const TemplateField& f, const std::string& cell) const {
    TemplateValue v;
    v.field = f.name;
    v.type = f.type;
    auto bad = [&] { return Error("Wert \"" + cell + "\" passt nicht in " + f.name); };
    switch (f.type) {
      case FieldType::character:
      case FieldType::memo:
        // The width is checked after conversion, since the field holds cp437 bytes: an "ä" is two
        // bytes in the UTF-8 template but one in the table.
        v.text = Dos(cell);
        if (f.type == FieldType::character && v.text.size() > static_cast<size_t>(f.length))
          return bad();
        return v;
      case FieldType::numeric: {
        if (cell.empty()) return v;
        std::optional<Money> m = Money::Parse(cell);
        // The value must survive rounding to the field's decimals and also fit its width. In a
        // field N 4 1, 1.25 fails the first test; 123.4 needs five characters and fails the
        // second, which Format signals with asterisks.
        if (!m || m->Round(f.decimals) != *m || m->Format(f.length, f.decimals).front() == '*') {
          return bad();
        }
        v.number = *m;
        return v;
      }
      case FieldType::date: {
        if (cell.empty()) return v;
        std::optional<Date> d =
            cell.find('.') == std::string::npos ? Date::FromDtos(cell) : Date::ParseGerman(cell);
        if (!d) return bad();
        v.date = *d;
        return v;
      }
      case FieldType::logical:
        if (cell != "T" && cell != "F" && !cell.empty()) return bad();
        // An empty cell becomes false, just like "F".
        v.logical = cell == "T";
        return v;
    }
    return bad();
  }

  Status Memo(const std::vector<std::string_view>& words) {
    if (out_.records.empty() || words.size() != 2)
      return Error("\"memo\" nach einer Zeile \"row\"");
    int index = FindField(words[1]);
    if (index < 0 || out_.fields[index].type != FieldType::memo) {
      return Error("\"" + std::string(words[1]) + "\" ist kein Memofeld");
    }
    std::string body;
    // Reading lines directly bypasses the filter in Run, so blank lines and lines starting with
    // "#" become memo text. The comparison uses the untrimmed line, so "end" with a blank before
    // or after it is text as well.
    while (NextLine()) {
      if (line_ == "end") {
        TemplateValue v;
        v.field = out_.fields[index].name;
        v.type = FieldType::memo;
        v.text = Dos(body);
        out_.records.back().values.push_back(std::move(v));
        return Status::Ok();
      }
      body.append(line_).append("\r\n");
    }
    return Error("Memo ohne \"end\"");
  }

  std::string_view text_;
  std::string_view source_;
  size_t pos_ = 0;
  int line_no_ = 0;
  std::string_view line_;
  // Indexes into out_.fields, one per cell of a row. They stay valid when more fields follow,
  // because fields are only appended.
  std::vector<int> columns_;
  TableTemplate out_;
};

}  // namespace

Result<TableTemplate> ParseTemplate(std::string_view text, std::string_view source) {
  return Parser(text, source).Run();
}

Status CheckTemplateStructure(const TableTemplate& t, std::span<const FieldSpec> fields) {
  // The loop below indexes both lists with i, so the counts must agree first.
  if (t.fields.size() != fields.size()) {
    return Status::Invalid(t.file + ": " + std::to_string(t.fields.size()) + " Felder statt " +
                           std::to_string(fields.size()));
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    const TemplateField& a = t.fields[i];
    const FieldSpec& b = fields[i];
    if (a.name != b.name || a.type != b.type || a.length != b.length || a.decimals != b.decimals) {
      return Status::Invalid(t.file + ": Feld " + std::to_string(i + 1) + " (" + a.name +
                             ") weicht von " + std::string(b.name) + " ab");
    }
  }
  return Status::Ok();
}

}  // namespace vx::data
