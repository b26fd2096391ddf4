// The rebuild of every account balance and every VAT statistic of a year
// from its journal, as the balance correction does it: one implementation,
// the accumulator, fed a line at a time by the journal scans and by
// Rebuild() over a whole journal in memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/money.h"
#include "base/text.h"
#include "rules/journal_line.h"
#include "rules/posting.h"

namespace vx::rules {

// An account of the chart as the rebuild reads it: its number and kind.
struct RebuildAccount {
  std::string account;
  AccountKind kind;
};

// The rebuild fed one line at a time, so a journal of any size is rebuilt
// in memory proportional to the chart; Rebuild() below is this accumulator
// over a whole journal. Finish() gives the ledger of the lines added (see
// Rebuild for the rules).
class RebuildAccumulator {
 public:
  RebuildAccumulator(const std::vector<RebuildAccount>& chart, std::string input_tax_account);

  void Add(const LineView& line);
  void Add(const JournalLine& line);
  // Add() with the line's account and money account already looked up
  // (`own` = Find(line.account), `money` = Find(line.money_account)).
  void AddResolved(const LineView& line, int own, int money);
  Ledger Finish() const;
  // Takes in the sums of `later`, made from the lines that follow this
  // one's (of the same chart): an opening balance there replaces one here.
  void Merge(const RebuildAccumulator& later);

  // The accumulator's number of an account of the chart, -1 for others.
  // Only reads: threads may look accounts up while nobody adds.
  int Find(std::string_view account) const;
  // Find() of the account whose BlankPaddedWord is `word` (a text field of
  // up to eight bytes read as a word, see data::TextView::Word).
  int FindWord(uint64_t word) const {
    const uint64_t key = word * kMix;
    for (size_t i = SlotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].account < 0) return -1;
      if (slots_[i].key == key) return slots_[i].account;
    }
  }

  // Lines seen of each kind the rewrite counts.
  int64_t main_lines() const { return main_lines_; }
  int64_t coded_main_lines() const { return coded_main_lines_; }  // tax code not 0
  int64_t tax_main_lines() const { return tax_main_lines_; }      // counted in the tax
  int64_t opening_text_lines() const { return opening_lines_; }   // "Anfangsbestands-Buchung"

 private:
  struct Account {
    AccountKind kind;
    std::array<Money, 12> saldo{};
    Money opening;
    bool has_opening = false;
  };
  // Account numbers of up to eight bytes without trailing blanks (the
  // field holds six), as their BlankPaddedWord, are found in an
  // open-addressing table without hashing a string; others go through
  // `long_`. The key is the word times an odd constant: a bijection whose
  // top bits, the slot, mix every byte.
  static constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  static bool Packable(std::string_view account) {
    return account.size() <= 8 && (account.empty() || account.back() != ' ');
  }
  struct Slot {
    uint64_t key = 0;
    int account = -1;
  };
  // Tax codes 0..kDenseCodes-1 (the field has two digits) are summed in
  // an array, others in `other_statistics_`; a code is in the ledger once a
  // line has counted for it.
  static constexpr int kDenseCodes = 100;
  TaxStatistics& StatisticsOf(int code) {
    if (code >= 0 && code < kDenseCodes) {
      used_codes_[static_cast<size_t>(code)] = true;
      return statistics_[static_cast<size_t>(code)];
    }
    return other_statistics_[code];
  }

  // Looked up by string_view without building a string.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::vector<std::string> numbers_;
  std::vector<Account> accounts_;
  size_t SlotOf(uint64_t key) const { return static_cast<size_t>(key >> slot_shift_); }
  std::vector<Slot> slots_;  // a power of two, at most half full
  int slot_shift_ = 60;      // 64 - log2(slots_.size())
  std::unordered_map<std::string, int, Hash, std::equal_to<>> long_;
  std::string input_tax_account_;
  int input_tax_ = -1;                     // Find(input_tax_account_)
  std::vector<TaxStatistics> statistics_;  // kDenseCodes
  std::vector<bool> used_codes_;           // kDenseCodes
  std::unordered_map<int, TaxStatistics> other_statistics_;
  int64_t main_lines_ = 0, coded_main_lines_ = 0, tax_main_lines_ = 0, opening_lines_ = 0;
};

// Whether a document number marks an opening-balance line.
bool IsOpeningBalanceDocument(std::string_view beleg);

// Rebuilds the ledger of `chart` from `journal`:
// * SALDOm of an account: the rounded net amounts of its lines of month m,
//   opening-balance lines excepted; a money account also receives the lines
//   that name it as money account, added for lines on income accounts and
//   subtracted otherwise (so a tax line counts by its tax account's kind);
// * AB1 the amount of the account's opening-balance line, AB(m+1) = ABm +
//   SALDOm, UMSATZ the sum of the months, EB = AB1 + UMSATZ;
// * statistics over the main lines: gross amounts of coded lines into sales
//   (income) or purchases; their tax into output or input tax; code 0 on the
//   input-tax account into the input tax of code 2.
// `input_tax_account` is the account of chart record 1. The GEBUCHT marks
// and the noted rates are not part of a rebuild and stay false / 0.
Ledger Rebuild(const std::vector<RebuildAccount>& chart, const std::vector<JournalLine>& journal,
               const std::string& input_tax_account);

}  // namespace vx::rules
