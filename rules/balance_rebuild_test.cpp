#include "rules/balance_rebuild.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace vx::rules {
namespace {

// The reference model: the rules written out pass by pass over a journal
// in memory, with maps instead of the accumulator's tables.
using KindMap = std::unordered_map<std::string, AccountKind>;

void SumMonths(const KindMap& kinds, const std::vector<JournalLine>& journal, Ledger& ledger) {
  for (const JournalLine& l : journal) {
    if (l.opening_balance || l.month < 1 || l.month > 12) continue;
    Money net = l.net.Round(2);
    auto own = kinds.find(l.account);
    if (own != kinds.end()) ledger.accounts[l.account].saldo[l.month - 1] += net;
    // A line whose own account is not in the chart has no kind, so the
    // money account neither receives nor pays it.
    auto money = kinds.find(l.money_account);
    if (own == kinds.end() || money == kinds.end() || money->second != AccountKind::money) continue;
    bool income = own->second == AccountKind::income;
    ledger.accounts[l.money_account].saldo[l.month - 1] += income ? net : -net;
  }
}

void OpeningBalances(const std::vector<JournalLine>& journal, Ledger& ledger) {
  for (const JournalLine& l : journal) {
    if (!l.opening_text) continue;
    auto it = ledger.accounts.find(l.account);
    if (it != ledger.accounts.end()) it->second.ab[0] = l.gross;
  }
}

void Balances(Ledger& ledger) {
  for (auto& [nr, a] : ledger.accounts) {
    a.umsatz = Money();
    for (int m = 0; m < 12; ++m) {
      a.ab[m + 1] = a.ab[m] + a.saldo[m];
      a.umsatz += a.saldo[m];
    }
    a.eb = a.ab[0] + a.umsatz;
  }
}

void Statistics(const KindMap& kinds, const std::vector<JournalLine>& journal,
                const std::string& input_tax_account, Ledger& ledger) {
  for (const JournalLine& l : journal) {
    if (!l.main_line || l.month < 1 || l.month > 12) continue;
    auto own = kinds.find(l.account);
    bool income = own != kinds.end() && own->second == AccountKind::income;
    int m = l.month - 1;
    if (l.tax_code != 0) {
      TaxStatistics& s = ledger.statistics[l.tax_code];
      (income ? s.verk : s.eink)[m] += l.gross.Round(2);
      (income ? s.ust : s.vst)[m] += l.tax.Round(2);
    } else if (l.account == input_tax_account) {
      ledger.statistics[2].vst[m] += l.gross.Round(2);
    }
  }
}

Ledger Reference(const std::vector<RebuildAccount>& chart, const std::vector<JournalLine>& journal,
                 const std::string& input_tax_account) {
  KindMap kinds;
  Ledger ledger;
  for (const RebuildAccount& c : chart) {
    kinds.emplace(c.account, c.kind);
    ledger.accounts[c.account];
  }
  SumMonths(kinds, journal, ledger);
  OpeningBalances(journal, ledger);
  Balances(ledger);
  Statistics(kinds, journal, input_tax_account, ledger);
  return ledger;
}

// The rebuild, fed one line at a time, in one piece or in consecutive
// parts merged in order (as the threads of the journal scans do), against
// the reference model on random journals: with the input-tax account in
// the chart and without it, with tax codes beyond two digits, and with
// account numbers no journal field holds (longer than eight bytes, ending
// in a blank).
TEST(BalanceRebuildTest, EqualsTheReferenceOnRandomJournals) {
  struct Setup {
    std::vector<RebuildAccount> chart;
    std::string input_tax_account;
    std::vector<std::string> accounts;  // of the journal lines
    std::vector<int> tax_codes;
  };
  const std::vector<RebuildAccount> chart = {
      {"161", AccountKind::expense}, {"171", AccountKind::income},   {"1000", AccountKind::money},
      {"1200", AccountKind::money},  {"4930", AccountKind::expense}, {"8400", AccountKind::income},
      {"0420", AccountKind::asset}};
  std::vector<RebuildAccount> odd = chart;
  odd.push_back({"123456789", AccountKind::money});
  odd.push_back({"8401 ", AccountKind::income});
  odd.push_back({"", AccountKind::expense});
  odd.push_back({"1200", AccountKind::income});  // a second 1200: the first counts
  const std::vector<std::string> accounts = {"161",  "171",  "1000", "1200", "4930",
                                             "8400", "0420", "9999", ""};
  std::vector<std::string> odd_accounts = accounts;
  for (const char* a : {"123456789", "8401 ", "8401", "12345678", "0420 "})
    odd_accounts.push_back(a);
  const Setup setups[] = {
      {chart, "161", accounts, {0, 1, 2, 3}},
      {chart, "1571", accounts, {0, 1, 2, 3}},  // input tax outside the chart
      {chart, "9999", accounts, {0, 2, 99, 100, 250, -1}},
      {odd, "161", odd_accounts, {0, 1, 2, 99, 100}},
      {odd, "123456789", odd_accounts, {0, 2, 17}},
  };
  for (const Setup& setup : setups) {
    const std::string& tax_account = setup.input_tax_account;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE("input tax " + tax_account + ", seed " + std::to_string(seed));
      std::mt19937_64 rng(seed);
      std::vector<JournalLine> journal;
      for (int i = 0; i < 300; ++i) {
        JournalLine l;
        l.month = static_cast<int>(rng() % 14);  // 0 and 13 lie outside the year
        l.account = setup.accounts[rng() % setup.accounts.size()];
        l.money_account = setup.accounts[rng() % setup.accounts.size()];
        l.main_line = rng() % 4 != 0;
        l.opening_balance = rng() % 10 == 0;
        l.opening_text = rng() % 10 == 0;
        l.tax_code = setup.tax_codes[rng() % setup.tax_codes.size()];
        // Amounts of two decimals (as stored) and of more (as computed).
        const int64_t unit = rng() % 2 == 0 ? 10000 : 1;
        l.gross = Money::FromMicros((static_cast<int64_t>(rng() % 10000000000) - 3000000000) /
                                    unit * unit);
        l.tax = Money::FromMicros(static_cast<int64_t>(rng() % 1000000000) / unit * unit);
        l.net = Money::FromMicros((static_cast<int64_t>(rng() % 10000000000) - 3000000000) / unit *
                                  unit);
        journal.push_back(l);
      }
      RebuildAccumulator acc(setup.chart, tax_account);
      for (const JournalLine& l : journal) acc.Add(l);
      Ledger got = acc.Finish(), want = Reference(setup.chart, journal, tax_account);
      EXPECT_EQ(got.accounts, want.accounts);
      EXPECT_EQ(got.statistics, want.statistics);
      EXPECT_EQ(Rebuild(setup.chart, journal, tax_account).accounts, want.accounts);
      // The journal summed in three consecutive parts and merged in order,
      // as the threads of the rebuild do.
      const size_t cut1 = rng() % journal.size(), cut2 = cut1 + rng() % (journal.size() - cut1);
      std::vector<RebuildAccumulator> parts(3, RebuildAccumulator(setup.chart, tax_account));
      for (size_t i = 0; i < journal.size(); ++i)
        parts[i < cut1 ? 0 : i < cut2 ? 1 : 2].Add(journal[i]);
      parts[0].Merge(parts[1]);
      parts[0].Merge(parts[2]);
      Ledger merged = parts[0].Finish();
      EXPECT_EQ(merged.accounts, want.accounts) << "merged";
      EXPECT_EQ(merged.statistics, want.statistics) << "merged";
      EXPECT_EQ(parts[0].main_lines(), acc.main_lines());
      EXPECT_EQ(parts[0].opening_text_lines(), acc.opening_text_lines());
    }
  }
}

// An account is found alike by its number and by the word of a journal
// field holding it (the field trimmed); numbers that no field of eight
// bytes holds are found by their number only.
TEST(BalanceRebuildTest, AccountsFoundByNumberAndByFieldWord) {
  const std::vector<RebuildAccount> chart = {
      {"161", AccountKind::expense},     {"0420", AccountKind::asset},
      {"420", AccountKind::asset},       {"12345678", AccountKind::money},
      {"123456789", AccountKind::money}, {"8400 ", AccountKind::income},
      {"", AccountKind::expense},        {"161", AccountKind::income}};
  RebuildAccumulator acc(chart, "161");
  struct Case {
    std::string number;
    int found;  // the number of the chart account, -1 for none
  };
  const Case cases[] = {{"161", 0},       {"0420", 1},  {"420", 2},   {"12345678", 3},
                        {"123456789", 4}, {"8400 ", 5}, {"8400", -1}, {"", 6},
                        {"16", -1},       {"1610", -1}, {" 161", -1}, {"1234567", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(acc.Find(c.number), c.found) << '"' << c.number << '"';
    if (c.number.size() <= 8 && (c.number.empty() || c.number.back() != ' ')) {
      EXPECT_EQ(acc.FindWord(BlankPaddedWord(c.number)), c.found) << '"' << c.number << '"';
    }
  }
}

}  // namespace
}  // namespace vx::rules
