/*
 * Sums journal lines into monthly amounts per account and VAT statistics per tax code, then
 * derives the running balances from them. The constructor gives each account of the chart a fixed
 * index; Add looks up a line's two accounts and AddResolved books the line under those indexes.
 * Merge joins sums made separately over consecutive stretches of a journal, and Finish builds the
 * ledger without changing the accumulator. The order of lines matters only for opening balances,
 * where the last one wins.
 */
#include "rules/balance_rebuild.h"

#include "base/cp437.h"

namespace vx::rules {

namespace {

// Round(2); amounts read from fields of two decimals are already rounded.
Money Cents(Money m) { return m.micros() % 10000 == 0 ? m : m.Round(2); }

}  // namespace

RebuildAccumulator::RebuildAccumulator(const std::vector<RebuildAccount>& chart,
                                       std::string input_tax_account)
    : input_tax_account_(std::move(input_tax_account)),
      statistics_(kDenseCodes),
      used_codes_(kDenseCodes, false) {
  size_t size = 16;
  // With at least two slots per account a probe always meets an empty slot and ends. For 100
  // accounts the size doubles from 16 to 256, the first power of two not below 200, and the shift
  // falls from 60 to 56.
  while (size < 2 * chart.size()) {
    size *= 2;
    --slot_shift_;
  }
  slots_.resize(size);
  for (const RebuildAccount& c : chart) {
    if (Find(c.account) >= 0) continue;  // the first of equal numbers counts
    const int id = static_cast<int>(accounts_.size());
    numbers_.push_back(c.account);
    accounts_.push_back({c.kind, {}, Money(), false});
    if (!Packable(c.account)) {
      long_.emplace(c.account, id);
      continue;
    }
    const uint64_t key = BlankPaddedWord(c.account) * kMix;
    for (size_t i = SlotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].account < 0) {
        slots_[i] = {key, id};
        break;
      }
    }
  }
  // Looked up once the table is filled. It is -1 when the chart lacks the account, and AddResolved
  // then compares the number as text.
  input_tax_ = Find(input_tax_account_);
}

int RebuildAccumulator::Find(std::string_view account) const {
  if (Packable(account)) return FindWord(BlankPaddedWord(account));
  auto it = long_.find(account);
  return it == long_.end() ? -1 : it->second;
}

void RebuildAccumulator::Add(const LineView& l) {
  AddResolved(l, Find(l.account), Find(l.money_account));
}

void RebuildAccumulator::AddResolved(const LineView& l, int own, int money) {
  const bool in_year = l.month >= 1 && l.month <= 12;
  // The amount is set, not added, and before the month check, so an opening line counts whatever
  // its month.
  if (l.opening_text && own >= 0) {
    accounts_[own].opening = l.gross;
    accounts_[own].has_opening = true;
  }
  if (l.opening_text) ++opening_lines_;
  if (!in_year) return;
  const int m = l.month - 1;
  const bool income = own >= 0 && accounts_[own].kind == AccountKind::income;
  if (!l.opening_balance) {
    // Each line is rounded before it is summed; rounding the sum instead could give different
    // cents.
    Money net = Cents(l.net);
    if (own >= 0) accounts_[own].saldo[m] += net;
    // A net of 100 on an expense account adds 100 there and takes 100 from the money account; on
    // an income account both rise by 100.
    if (own >= 0 && money >= 0 && accounts_[money].kind == AccountKind::money) {
      accounts_[money].saldo[m] += income ? net : -net;
    }
  }
  if (!l.main_line) return;
  ++main_lines_;
  if (l.tax_code != 0) {
    // An account outside the chart is not income, so its coded lines count as purchases.
    TaxStatistics& s = StatisticsOf(l.tax_code);
    (income ? s.verk : s.eink)[m] += Cents(l.gross);
    (income ? s.ust : s.vst)[m] += Cents(l.tax);
    ++coded_main_lines_;
    ++tax_main_lines_;
  } else if (input_tax_ >= 0 ? own == input_tax_ : own < 0 && l.account == input_tax_account_) {
    // (an account of the chart equals the input-tax account when its number does)
    StatisticsOf(2).vst[m] += Cents(l.gross);
    ++tax_main_lines_;
  }
}

void RebuildAccumulator::Add(const JournalLine& l) {
  LineView v;
  v.month = l.month;
  v.account = l.account;
  v.money_account = l.money_account;
  v.main_line = l.main_line;
  v.opening_balance = l.opening_balance;
  v.opening_text = l.opening_text;
  v.tax_code = l.tax_code;
  v.gross = l.gross;
  v.tax = l.tax;
  v.net = l.net;
  Add(v);
}

void RebuildAccumulator::Merge(const RebuildAccumulator& later) {
  for (size_t i = 0; i < accounts_.size(); ++i) {
    Account& a = accounts_[i];
    const Account& b = later.accounts_[i];
    for (int m = 0; m < 12; ++m) a.saldo[m] += b.saldo[m];
    if (b.has_opening) {
      a.opening = b.opening;
      a.has_opening = true;
    }
  }
  auto add = [](TaxStatistics& a, const TaxStatistics& b) {
    for (int m = 0; m < 12; ++m) {
      a.vst[m] += b.vst[m];
      a.ust[m] += b.ust[m];
      a.eink[m] += b.eink[m];
      a.verk[m] += b.verk[m];
    }
  };
  for (int code = 0; code < kDenseCodes; ++code) {
    // Asking first keeps StatisticsOf from marking codes no line has used, which would put empty
    // entries in the ledger.
    if (later.used_codes_[static_cast<size_t>(code)]) {
      add(StatisticsOf(code), later.statistics_[static_cast<size_t>(code)]);
    }
  }
  for (const auto& [code, b] : later.other_statistics_) add(other_statistics_[code], b);
  main_lines_ += later.main_lines_;
  coded_main_lines_ += later.coded_main_lines_;
  tax_main_lines_ += later.tax_main_lines_;
  opening_lines_ += later.opening_lines_;
}

Ledger RebuildAccumulator::Finish() const {
  Ledger ledger;
  for (size_t i = 0; i < accounts_.size(); ++i) {
    const Account& a = accounts_[i];
    AccountBalances& b = ledger.accounts[numbers_[i]];
    b.saldo = a.saldo;
    if (a.has_opening) b.ab[0] = a.opening;
    for (int m = 0; m < 12; ++m) {
      // With an opening of 100, January 20 and February -5, ab runs 100, 120, 115; if nothing
      // follows, umsatz is 15 and eb 115, equal to ab[12].
      b.ab[m + 1] = b.ab[m] + b.saldo[m];
      b.umsatz += b.saldo[m];
    }
    b.eb = b.ab[0] + b.umsatz;
  }
  for (int code = 0; code < kDenseCodes; ++code) {
    if (used_codes_[static_cast<size_t>(code)]) {
      ledger.statistics[code] = statistics_[static_cast<size_t>(code)];
    }
  }
  for (const auto& [code, s] : other_statistics_) ledger.statistics[code] = s;
  return ledger;
}

bool IsOpeningBalanceDocument(std::string_view beleg) {
  static const std::string kBox = Dos("── AB ──");
  // The first byte rules out other documents before blanks are stripped; blanks in front are not
  // accepted.
  if (beleg.empty() || (beleg[0] != '-' && beleg[0] != kBox[0])) return false;
  std::string_view t = beleg;
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t == "-- AB --" || t == kBox;
}

Ledger Rebuild(const std::vector<RebuildAccount>& chart, const std::vector<JournalLine>& journal,
               const std::string& input_tax_account) {
  RebuildAccumulator acc(chart, input_tax_account);
  for (const JournalLine& l : journal) acc.Add(l);
  return acc.Finish();
}

}  // namespace vx::rules
