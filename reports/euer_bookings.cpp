/*
 * Finds the journal lines behind a line of the EÜR and adds them up. AccountsOfLine gives the
 * accounts, and BookingsOf walks the journal in slices, each filling its own Slice, then joins,
 * sorts and sums them. TextsOf fetches the texts of a single booking afterwards, using the record
 * number the walk stored. A FormBooking refers to its account by index, so the account list must
 * keep its order for as long as the bookings are used.
 */
#include "reports/euer_bookings.h"

#include <algorithm>

#include "base/text.h"
#include "booking/journal_line.h"
#include "data/files.h"
#include "data/fs.h"
#include "data/record_scanner.h"

namespace vx::reports {
namespace {

namespace bu = data::buchen;

// Lines one slice of the walk takes at least.
constexpr uint32_t kLinesPerSlice = 16384;

// Compares exactly, so the caller passes the number trimmed. The index found also addresses
// per_account in BookingsOf.
int AccountIndex(std::string_view kontonr, const std::vector<FormAccount>& accounts) {
  for (size_t k = 0; k < accounts.size(); ++k) {
    if (accounts[k].kontonr == kontonr) return static_cast<int>(k);
  }
  return -1;
}

// Zero can mean "none" because record numbers start at 1.
struct Slice {
  std::vector<FormBooking> lines;
  uint32_t unreadable = 0;  // the record that could not be read, 0 none
};

// Reads the counted lines of records [first, last]. `before` is the record
// stored before the slice (empty for the first), the main line of a tax
// line at the slice's start.
class SliceWalk {
 public:
  SliceWalk(const booking::JournalFields& f, const std::vector<FormAccount>& accounts, Slice& out)
      : f_(f), accounts_(accounts), out_(out) {}

  // False when record `recno` cannot be read (noted in the slice).
  bool Visit(uint32_t recno, const char* rec, const char* prev) {
    if (data::IsDeleted(rec)) return true;
    // The account is checked before the line is decoded, so a damaged line on an account not asked
    // for does not stop the walk.
    const int k = AccountIndex(f_.kontonr.Trimmed(rec), accounts_);
    if (k < 0) return true;
    rules::LineView line;
    FormBooking b;
    if (!booking::ReadLine(f_, rec, &line) || !f_.datum.Read(rec, &b.datum)) {
      out_.unreadable = recno;
      return false;
    }
    const FormAccount& a = accounts_[static_cast<size_t>(k)];
    if (!rules::CountsOnAccount(line, a.kontonr)) return true;
    rules::LineView main;
    const rules::LineView* booking = nullptr;
    b.recno = b.text_recno = recno;
    // A tax line takes its main line from the record directly before it. With the main line in
    // record 41 and the tax line in 42, text_recno becomes 41. If 41 is deleted, unreadable or no
    // main line, the tax line stands alone and keeps 42.
    if (!line.main_line && prev != nullptr && !data::IsDeleted(prev) &&
        booking::ReadLine(f_, prev, &main) && main.main_line) {
      booking = &main;
      b.text_recno = recno - 1;
    }
    b.account = k;
    b.amounts = rules::AmountsShown(line, booking, a.tax_account);
    out_.lines.push_back(b);
    return true;
  }

 private:
  // These are references, so fields, accounts and slice must outlive the walk.
  const booking::JournalFields& f_;
  const std::vector<FormAccount>& accounts_;
  Slice& out_;
};

// Scanner errors come back as the status. A line that cannot be decoded ends the walk with Ok and
// is left in out.unreadable, from which BookingsOf makes the error.
Status WalkSlice(data::Table& t, const booking::JournalFields& f,
                 const std::vector<FormAccount>& accounts, uint32_t first, uint32_t last,
                 Slice& out) {
  const size_t length = t.record_length();
  std::vector<char> before;
  // A slice starting at record 16385 fetches 16384 first, since its own first line may be a tax
  // line whose main line lies there.
  if (first > 1) {
    data::RecordScanner one(t, first - 1, first - 1);
    Result<bool> read = one.Next();
    if (!read.ok()) return read.status();
    before.assign(one.record(0), one.record(0) + length);
  }
  SliceWalk walk(f, accounts, out);
  data::RecordScanner scan(t, first, last);
  for (;;) {
    Result<bool> more = scan.Next();
    if (!more.ok()) return more.status();
    if (!*more) return Status::Ok();
    for (uint32_t i = 0; i < scan.count(); ++i) {
      const char* prev = i > 0 ? scan.record(i - 1) : (before.empty() ? nullptr : before.data());
      if (!walk.Visit(scan.first_recno() + i, scan.record(i), prev)) return Status::Ok();
    }
    // The last record is copied because the next block's first line needs it after the scanner has
    // moved on.
    before.assign(scan.record(scan.count() - 1), scan.record(scan.count() - 1) + length);
  }
}

}  // namespace

std::vector<FormAccount> AccountsOfLine(const EuerFigures& f,
                                        const std::vector<rules::ChartAccount>& chart,
                                        const std::string& kz) {
  std::vector<FormAccount> out;
  auto found = f.inputs.accounts_of.find(kz);
  if (found == f.inputs.accounts_of.end()) return out;
  for (const std::string& k : found->second) {
    bool tax = false;
    for (const rules::ChartAccount& a : chart) {
      // The accounts in chart records 1 and 2 are the tax accounts; one not found in the chart
      // counts as an ordinary account.
      if (Trim(a.kontonr) == k) tax = a.recno == 1 || a.recno == 2;
    }
    out.push_back({k, tax});
  }
  return out;
}

Result<std::unique_ptr<data::Table>> OpenYearJournal(data::FileSystem& fs, const data::Dirs& dirs,
                                                     bool shared) {
  // A missing journal is an error here; nothing is created, and the table is opened read-only.
  Result<std::string> path = data::FindNoCase(fs, data::JoinPath(dirs.CurrentPath(), bu::kFile));
  if (!path.ok()) return path.status();
  data::TableOptions options;
  options.read_only = true;
  options.shared = shared;
  return data::Table::Open(fs, *path, options);
}

Result<FormBookings> BookingsOf(data::Table& journal, const std::vector<FormAccount>& accounts) {
  Result<booking::JournalFields> f = booking::JournalFieldsOf(journal);
  if (!f.ok()) return f.status();
  const uint32_t n = journal.record_count();
  // Sized before the walk, so each call writes only to its own element and the vector never grows
  // meanwhile.
  std::vector<Slice> slices(data::SliceCount(n, kLinesPerSlice));
  uint32_t count = 0;
  VX_RETURN_IF_ERROR(data::ForEachSlice(
      n, kLinesPerSlice,
      [&](uint32_t k, uint32_t first, uint32_t last) {
        return WalkSlice(journal, *f, accounts, first, last, slices[k]);
      },
      &count));
  FormBookings out;
  out.per_account.resize(accounts.size());
  for (uint32_t k = 0; k < count; ++k) {
    const Slice& s = slices[k];
    // One unreadable record fails the whole call, so no partial sums are returned.
    if (s.unreadable != 0) {
      return Status::Corrupt(journal.path() + ": Satz " + std::to_string(s.unreadable) +
                             " nicht lesbar");
    }
    out.lines.insert(out.lines.end(), s.lines.begin(), s.lines.end());
  }
  // Record numbers are unique, so the order is fully determined: lines of the same date stay in
  // journal order.
  std::sort(out.lines.begin(), out.lines.end(), [](const FormBooking& a, const FormBooking& b) {
    return a.datum != b.datum ? a.datum < b.datum : a.recno < b.recno;
  });
  for (const FormBooking& b : out.lines) {
    out.sums.net += b.amounts.net;
    out.sums.tax += b.amounts.tax;
    out.sums.gross += b.amounts.gross;
    const rules::ShownAmounts& m = b.amounts;
    // A tax account is credited with the tax, other accounts with the net amount: a line showing
    // net 100 and tax 19 adds 19 or 100. Therefore `counted` can differ from sums.net.
    out.per_account[static_cast<size_t>(b.account)] +=
        accounts[static_cast<size_t>(b.account)].tax_account ? m.tax : m.net;
  }
  for (const Money& m : out.per_account) out.counted += m;
  return out;
}

Result<BookingTexts> TextsOf(data::Table& journal, const FormBooking& b) {
  data::FieldLookup l(journal);
  const data::TextView beleg = l.Text(bu::kBeleg), text = l.Text(bu::kText),
                       gegen = l.Text(bu::kGegen);
  if (!l.status().ok()) return l.status();
  // Reads text_recno, not recno, so a tax line shows the texts of its main line.
  Result<const char*> rec = journal.Peek(b.text_recno);
  if (!rec.ok()) return rec.status();
  return BookingTexts{std::string(beleg.Trimmed(*rec)), std::string(text.Trimmed(*rec)),
                      std::string(gegen.Trimmed(*rec))};
}

}  // namespace vx::reports
