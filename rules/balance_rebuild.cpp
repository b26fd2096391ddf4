#include "rules/balance_rebuild.h"

#include <unordered_map>

#include "base/cp437.h"

namespace vx::rules {
namespace {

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

}  // namespace

bool IsOpeningBalanceDocument(std::string_view beleg) {
  static const std::string kBox = Dos("── AB ──");
  if (beleg.empty() || (beleg[0] != '-' && beleg[0] != kBox[0])) return false;
  std::string_view t = beleg;
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t == "-- AB --" || t == kBox;
}

Ledger Rebuild(const std::vector<ChartAccount>& chart, const std::vector<JournalLine>& journal,
               const std::string& input_tax_account) {
  KindMap kinds;
  Ledger ledger;
  for (const ChartAccount& c : chart) {
    kinds.emplace(c.account, c.kind);
    ledger.accounts[c.account];
  }
  SumMonths(kinds, journal, ledger);
  OpeningBalances(journal, ledger);
  Balances(ledger);
  Statistics(kinds, journal, input_tax_account, ledger);
  return ledger;
}

}  // namespace vx::rules
