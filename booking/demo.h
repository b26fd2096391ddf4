// Demo data: a program directory with a demo client and a year of bookings
// (`vxkbr --demo DIR [--bookings N]`), and the batch booking it is made
// with, which books many bookings into a year at once.
//
// Every booking goes through the program's own rules: the tax rate valid
// on its date, the split into net amount and tax as stored, the posting
// plan, the document number of the year's numbering, the main line and the
// tax line of the journal. Only the writing is batched: the balances and
// statistics are posted in memory and written once at the end, the journal
// lines are appended in blocks, and every index is built once at the end,
// so a year of a million bookings is made in seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/status.h"
#include "data/dirs.h"
#include "data/record_scanner.h"
#include "data/session.h"
#include "data/table.h"
#include "globals/globals.h"
#include "rules/posting.h"
#include "rules/tax_rate.h"

namespace vx::booking {

// A booking as the user enters it: the amount is gross or net as
// `gross_entry` says; the document number is assigned by the numbering
// when `beleg` is empty.
struct EnteredBooking {
  Date datum;
  std::string kontonr;
  std::string gegen;  // the money account
  std::string beleg;
  std::string text;  // cp437
  Money amount;
  int tax_code = 0;
  bool gross_entry = true;
};

// Books into the year of the current directory of `dirs`. Journal lines
// are appended in blocks as bookings come; balances, statistics and the
// numbering are written by Finish(), so a BatchBooking dropped without it
// leaves lines whose postings the balance correction has to make.
// REQUIRES: this program has none of the year's tables open.
class BatchBooking {
 public:
  // Reads the chart `chart_name`, MAND_ST.DBF, NUMMER.DBF of the year and
  // the tax codes and labels of the program directory. Errors of the
  // tables; locked when another workstation uses the year.
  static Result<std::unique_ptr<BatchBooking>> Open(data::Dirs& dirs, std::string_view chart_name);
  ~BatchBooking();

  // The opening balance of a money account: its AB1 and its opening-balance
  // line. Invalid for an unknown account or one that already has one.
  Status OpeningBalance(std::string_view kontonr, Money amount, Date datum);
  // Books one booking. Invalid (naming the field) for an unknown account, a
  // money account that is not one, an unknown tax code or an amount that
  // does not fit; nothing is booked then.
  Status Book(const EnteredBooking& b);
  // Bookings booked so far.
  int64_t count() const { return count_; }

  // Appends the remaining lines, writes balances, statistics and numbering,
  // and reorganises the year (every index built).
  Status Finish();

  // The journal record layout and one line to encode (demo.cpp).
  struct LineFields;
  struct Line;

 private:
  BatchBooking(data::Dirs& dirs, std::string chart_name);
  struct Account {
    uint32_t recno;
    rules::AccountKind kind;
  };
  Status Load();
  Status LoadChart();
  Status LoadStatistics();
  Status LoadCodes();
  Result<rules::Booking> Plan(const EnteredBooking& e) const;
  Status Append(const Line& l);
  Status FlushLines();
  Status WriteChart();
  Status WriteStatisticsTable();

  data::Dirs& dirs_;
  std::string chart_name_;
  data::Session session_;
  std::unique_ptr<data::Table> journal_;
  std::unique_ptr<LineFields> fields_;
  data::WorkArea* chart_ = nullptr;
  data::WorkArea* statistics_ = nullptr;
  data::WorkArea* nummer_ = nullptr;
  std::unordered_map<std::string, Account> accounts_;
  std::string input_tax_account_, output_tax_account_;
  std::vector<rules::TaxCode> codes_;    // by code value
  std::vector<std::string> code_texts_;  // MATCH as stored, "" for none
  std::string ust_label_, vst_label_;
  rules::Ledger ledger_;
  std::unordered_map<std::string, int64_t> opening_number_;  // account -> BEST_NR
  int64_t highest_best_nr_ = 0;
  app::YearNumbering numbering_;
  std::unique_ptr<data::RecordBatch> pending_;  // lines not yet appended
  int64_t count_ = 0;
};

// The demo client "01" with the year `year` (0: this year's) and
// `bookings` bookings of a small trading business spread over the year,
// drawn from `seed`: sales at 19 % and 7 %, purchases, rent, wages,
// insurance, transfers between cash and bank, opening balances of cash and
// bank. `dir` is installed first when it holds no program directory;
// exists when it already has clients. Errors of the tables otherwise.
Status MakeDemo(const std::string& dir, int64_t bookings, uint64_t seed = 1, int year = 0);

}  // namespace vx::booking
