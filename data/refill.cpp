/*
 * Copies the live records of one table into another of a different structure. A Mover plans one
 * way of moving for each target field before a record is read, so a pair of types without a
 * conversion fails with nothing appended. Each record then passes through two reused buffers: the
 * old bytes go through the helper for their move into a blanked new record, which the fixup may
 * change before it is appended. The helpers write straight into that record, and the first failure
 * ends the run.
 */
#include "data/refill.h"

#include <cstring>
#include <optional>

#include "base/cp437.h"
#include "base/text.h"
#include "data/dbf_field.h"

namespace vx::data {
namespace {

enum class Move {
  none,      // the old table has no such field
  bytes,     // same type and width (or a text padded): the bytes as they are
  text,      // C -> C of another width
  numeric,   // N -> N of another width or decimals
  to_number, // C -> N
  to_text,   // N, D or L -> C
  to_date,   // C -> D
  to_logical,// C -> L
  memo,      // M -> M
};

// from is an index into the old table's fields. It stays -1 as long as move is none, so test move
// before using it.
struct FieldMove {
  int from = -1;
  Move move = Move::none;
};

// An empty result means the pair is refused, unlike Move::none. The memo test precedes the one for
// equal widths because a memo field holds only a pointer into its own table's memo file, so copied
// bytes would not lead to the text in the new one. N 8,2 to N 14,2 gives numeric; N 8,2 to N 8,2
// gives bytes.
std::optional<Move> MoveFor(const Field& from, const Field& to) {
  using T = FieldType;
  if (from.type == to.type) {
    if (to.type == T::memo) return Move::memo;
    if (from.length == to.length && from.decimals == to.decimals) return Move::bytes;
    if (to.type == T::character) return Move::text;
    if (to.type == T::numeric) return Move::numeric;
    return std::nullopt;
  }
  if (to.type == T::character && from.type != T::memo) return Move::to_text;
  if (from.type == T::character) {
    if (to.type == T::numeric) return Move::to_number;
    if (to.type == T::date) return Move::to_date;
    if (to.type == T::logical) return Move::to_logical;
  }
  return std::nullopt;
}

const char* TypeName(FieldType t) {
  switch (t) {
    case FieldType::character: return "C";
    case FieldType::numeric: return "N";
    case FieldType::date: return "D";
    case FieldType::logical: return "L";
    case FieldType::memo: return "M";
  }
  return "?";
}

std::string Where(const Table& t, uint32_t recno, const Field& f) {
  return Dos("Datei ") + t.name() + ", Satz " + std::to_string(recno) + ", Feld " + f.name;
}

// Trailing blanks do not count: "abc" stored in C 10 fits C 3, while "abcdef" is refused before
// anything is written to out.
Status TextInto(std::string_view text, const Field& to, char* out, const std::string& where) {
  std::string_view kept = TrimRight(text);
  if (kept.size() > static_cast<size_t>(to.length)) {
    return Status::Invalid(where + Dos(": der Inhalt \"") + std::string(kept) +
                           Dos("\" ist länger als die neue Feldbreite ") +
                           std::to_string(to.length));
  }
  EncodeText(kept, to, out);
  return Status::Ok();
}

// Blank text counts as zero. The comma is tried only when the point fails, so "19,50" is read on
// the second attempt.
std::optional<Money> NumberOf(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.empty()) return Money();
  if (auto m = Money::Parse(t, '.')) return m;
  return Money::Parse(t, ',');
}

Status ToNumber(std::string_view text, const Field& to, char* out, const std::string& where) {
  std::optional<Money> m = NumberOf(text);
  if (!m) {
    return Status::Invalid(where + ": \"" + std::string(Trim(text)) +
                           Dos("\" ist keine Zahl"));
  }
  Status s = EncodeNumeric(*m, to, out);
  if (!s.ok()) {
    return Status::Invalid(where + ": " + m->ToString(to.decimals) +
                           Dos(" passt nicht in die neue Feldbreite ") +
                           std::to_string(to.length));
  }
  return s;
}

// MoveFor sends only N, D and L here, so the last branch can take the bytes for a logical. A
// number keeps its stored digits, "  7.00" becoming "7.00". A date needs ten bytes, as in
// 31.01.2026, and an empty one gives empty text.
Status ToText(std::string_view bytes, const Field& from, const Field& to, char* out,
              const std::string& where) {
  std::string text;
  if (from.type == FieldType::numeric) {
    text = std::string(Trim(bytes));
  } else if (from.type == FieldType::date) {
    Date d;
    if (!ParseDate(bytes, &d)) return Status::Corrupt(where + Dos(": kein gültiges Datum"));
    text = d.empty() ? "" : d.Dtoc(true);
  } else {
    text = DecodeLogical(bytes) ? "T" : "F";
  }
  return TextInto(text, to, out, where);
}

Status ToDate(std::string_view bytes, char* out, const std::string& where) {
  std::string_view t = Trim(bytes);
  if (t.empty()) {
    EncodeDate(Date(), out);
    return Status::Ok();
  }
  std::optional<Date> d = Date::FromDtos(t);
  if (!d) d = Date::ParseGerman(t);
  if (!d) return Status::Invalid(where + ": \"" + std::string(t) + Dos("\" ist kein Datum"));
  EncodeDate(*d, out);
  return Status::Ok();
}

// Cannot fail: the first character that is not a leading blank decides. "ja" gives true; "Nein"
// and empty text give false.
void ToLogical(std::string_view bytes, char* out) {
  std::string_view t = Trim(bytes);
  char c = t.empty() ? 'F' : UpperChar(t[0]);
  EncodeLogical(c == 'T' || c == 'Y' || c == 'J', out);
}

// Plan must succeed before Convert is called: until then each entry of moves_ is none and the new
// records would stay blank. Entry i belongs to field i of the target.
class Mover {
 public:
  Mover(Table& from, Table& to) : from_(from), to_(to), moves_(to.fields().size()) {}

  Status Plan(RefillStats* stats) {
    for (size_t i = 0; i < to_.fields().size(); ++i) {
      const Field& t = to_.fields()[i];
      int j = from_.FieldIndex(t.name);
      if (j < 0) continue;
      const Field& f = from_.fields()[static_cast<size_t>(j)];
      std::optional<Move> m = MoveFor(f, t);
      if (!m) {
        return Status::Invalid(Dos("Datei ") + from_.name() + ": Feld " + t.name + " hat den Typ " +
                               TypeName(f.type) + std::to_string(f.length) +
                               Dos(", die neue Struktur verlangt ") + TypeName(t.type) +
                               std::to_string(t.length) + Dos(" – so nicht übertragbar"));
      }
      moves_[i] = {j, *m};
    }
    for (const Field& f : from_.fields()) {
      if (to_.FieldIndex(f.name) < 0) stats->dropped_fields.push_back(f.name);
    }
    return Status::Ok();
  }

  Status Convert(uint32_t recno, const char* old_rec, char* new_rec) {
    // The buffer still holds the previous record, fixup included; fields without a source would
    // otherwise carry its values on.
    to_.Blank(new_rec);
    for (size_t i = 0; i < moves_.size(); ++i) {
      if (moves_[i].move == Move::none) continue;
      const Field& t = to_.fields()[i];
      const Field& f = from_.fields()[static_cast<size_t>(moves_[i].from)];
      VX_RETURN_IF_ERROR(One(moves_[i].move, recno, FieldBytes(old_rec, f), f, t,
                             new_rec + t.offset));
    }
    return Status::Ok();
  }

 private:
  Status One(Move move, uint32_t recno, std::string_view bytes, const Field& f, const Field& t,
             char* out) {
    switch (move) {
      case Move::none: return Status::Ok();
      case Move::bytes: std::memcpy(out, bytes.data(), bytes.size()); return Status::Ok();
      case Move::text: return TextInto(bytes, t, out, Where(from_, recno, f));
      case Move::numeric:
      case Move::to_number: return ToNumber(bytes, t, out, Where(from_, recno, f));
      case Move::to_text: return ToText(bytes, f, t, out, Where(from_, recno, f));
      case Move::to_date: return ToDate(bytes, out, Where(from_, recno, f));
      case Move::to_logical: ToLogical(bytes, out); return Status::Ok();
      case Move::memo: return CopyMemo(bytes, out);
    }
    return Status::Ok();
  }

  // The old pointer is good only for reading from from_; WriteMemo stores the text in the target
  // and fills out with the new pointer.
  Status CopyMemo(std::string_view pointer, char* out) {
    std::string text;
    VX_RETURN_IF_ERROR(from_.ReadMemo(pointer, text));
    return to_.WriteMemo(text, out);
  }

  Table& from_;
  Table& to_;
  std::vector<FieldMove> moves_;
};

}  // namespace

Result<RefillStats> AppendConverted(Table& from, Table& to, uint32_t limit,
                                    const RecordFixup& fixup) {
  RefillStats stats;
  Mover mover(from, to);
  VX_RETURN_IF_ERROR(mover.Plan(&stats));
  uint32_t last = from.record_count();
  // The limit is a record number, not a count of copies: with limit 3 and record 2 deleted,
  // records 1 and 3 are copied.
  if (limit > 0 && limit < last) last = limit;
  std::vector<char> old_rec(from.record_length());
  std::vector<char> new_rec(to.record_length());
  for (uint32_t r = 1; r <= last; ++r) {
    VX_RETURN_IF_ERROR(from.Read(r, old_rec.data()));
    if (old_rec[0] == '*') {
      ++stats.deleted;
      continue;
    }
    VX_RETURN_IF_ERROR(mover.Convert(r, old_rec.data(), new_rec.data()));
    if (fixup) fixup(to, new_rec.data());
    Result<uint32_t> appended = to.Append(new_rec.data());
    if (!appended.ok()) return appended.status();
    ++stats.copied;
  }
  return stats;
}

}  // namespace vx::data
