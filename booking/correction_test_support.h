// Test support of the correction tests: bookings written and posted the way
// the booking mask saves them, and the balances of the chart and the VAT
// statistics compared with those rebuilt from the journal.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "data/files.h"
#include "data/session.h"
#include "rules/balance_rebuild.h"
#include "rules/vat_split.h"

namespace vx::booking::testing {

// What a test books: gross amount, tax code and rate.
struct Entry {
  std::string konto;
  Date datum;
  std::string beleg;
  std::string text;
  Money gross;
  std::string code;  // as stored (" 3")
  Money rate;
  std::string gegen;
};

inline Status PutMoney(data::WorkArea& j, std::string_view f, Money m) {
  return j.Put(f, expr::Value::Number(m.Round(2), 2));
}

// Writes the fields of `e` into the current journal line and stores the
// split amounts.
inline void FillLine(data::WorkArea& j, const Entry& e) {
  namespace bu = data::buchen;
  using expr::Value;
  ASSERT_TRUE(j.Put(bu::kKontonr, Value::Char(e.konto)).ok());
  ASSERT_TRUE(j.Put(bu::kDatum, Value::FromDate(e.datum)).ok());
  ASSERT_TRUE(j.Put(bu::kBeleg, Value::Char(e.beleg)).ok());
  ASSERT_TRUE(j.Put(bu::kText, Value::Char(e.text)).ok());
  ASSERT_TRUE(j.PutRaw(bu::kSteuersatz, e.code).ok());
  ASSERT_TRUE(j.Put(bu::kGegen, Value::Char(e.gegen)).ok());
  ASSERT_TRUE(j.Put(bu::kOp, Value::Int(0)).ok());
  ASSERT_TRUE(j.Put(bu::kAv, Value::Int(0)).ok());
  const rules::VatSplit s = rules::Stored(rules::Split(e.gross, e.rate, true), true);
  ASSERT_TRUE(StoreAmounts(j, s, false).ok());
}

// Appends and posts a booking as the mask saves it: main line, tax line
// when the rate is not 0, then the plan of the stored line. Returns the
// main line's record number.
inline uint32_t Book(PostingStore& store, data::WorkArea& j, data::WorkArea& chart,
                     const Entry& e) {
  EXPECT_TRUE(j.AppendBlank().ok());
  const uint32_t main = j.RecNo();
  FillLine(j, e);
  if (!e.rate.IsZero()) {
    Result<ChartFacts> f = FactsOf(chart, e.konto);
    EXPECT_TRUE(f.ok()) << f.status().ToString();
    Result<expr::Value> tax = j.Get(data::buchen::kBetragS);
    TaxLine t;
    t.tax_account =
        f->kind == rules::AccountKind::income ? f->output_tax_account : f->input_tax_account;
    t.datum = e.datum;
    t.text = TaxLineText(e.rate, "Steuer");
    t.tax = tax->number();
    t.gegen = e.gegen;
    EXPECT_TRUE(AppendTaxLine(j, t).ok());
  }
  EXPECT_TRUE(j.Flush().ok());
  EXPECT_TRUE(j.Goto(main).ok());
  Result<rules::PostingPlan> plan = PlanOfLine(j, chart);
  EXPECT_TRUE(plan.ok()) << plan.status().ToString();
  if (plan.ok()) {
    EXPECT_TRUE(store.PostBooking(*plan).ok());
  }
  return main;
}

// The balances of every chart account and the statistics of every code,
// GEBUCHT marks and noted rates left out.
inline rules::Ledger StoredLedger(data::Session& session, data::WorkArea& chart,
                                  const std::string& mand_st) {
  rules::Ledger l;
  const uint32_t recno = chart.RecNo();
  for (Status s = chart.GoTop(); !chart.Eof(); s = chart.Skip(1)) {
    rules::AccountBalances b;
    EXPECT_TRUE(ReadBalances(chart, b).ok());
    b.gebucht = false;
    l.accounts[std::string(TrimRight(chart.Raw(data::konten::kKontonr)))] = b;
  }
  chart.Goto(recno);
  const int before = session.selected();
  session.Select(session.FreeArea());
  Result<data::WorkArea*> st = session.Use(mand_st);
  EXPECT_TRUE(st.ok());
  for (int code = 0; code < 22; ++code) {
    (*st)->Goto(static_cast<uint32_t>(code) + 1);
    rules::TaxStatistics t;
    EXPECT_TRUE(ReadStatistics(**st, t).ok());
    t.satz = Money();
    l.statistics[code] = t;
  }
  session.Close((*st)->number());
  session.Select(before);
  return l;
}

// The ledger rebuilt from the visible journal lines.
inline rules::Ledger RebuiltLedger(data::WorkArea& chart, data::WorkArea& j) {
  namespace bu = data::buchen;
  std::vector<rules::RebuildAccount> accounts;
  const uint32_t recno = chart.RecNo();
  for (Status s = chart.GoTop(); !chart.Eof(); s = chart.Skip(1)) {
    rules::AccountKind k = rules::AccountKind::expense;
    rules::ParseAccountKind(chart.Raw(data::konten::kArt)[0], &k);
    accounts.push_back({std::string(TrimRight(chart.Raw(data::konten::kKontonr))), k});
  }
  chart.Goto(recno);
  std::vector<rules::JournalLine> lines;
  const uint32_t jrec = j.RecNo();
  for (Status s = j.GoTop(); !j.Eof(); s = j.Skip(1)) {
    rules::JournalLine l;
    l.month = (*j.Get(bu::kDatum)).date().month();
    l.account = std::string(TrimRight(j.Raw(bu::kKontonr)));
    l.money_account = std::string(TrimRight(j.Raw(bu::kGegen)));
    l.main_line = !IsBlank(j.Raw(bu::kBeleg));
    l.opening_balance = rules::IsOpeningBalanceDocument(j.Raw(bu::kBeleg));
    l.opening_text = Trim(j.Raw(bu::kText)) == bu::kOpeningBalanceText;
    l.tax_code =
        static_cast<int>(Money::Parse(j.Raw(bu::kSteuersatz)).value_or(Money()).Truncated());
    l.gross = (*j.Get(bu::kBetrag)).number();
    l.tax = (*j.Get(bu::kBetragS)).number();
    l.net = (*j.Get(bu::kBetragN)).number();
    lines.push_back(l);
  }
  j.Goto(jrec);
  rules::Ledger l = rules::Rebuild(accounts, lines, "161");
  for (int code = 0; code < 22; ++code) l.statistics[code];
  return l;
}

// Every account and code compared, naming the first that differs.
inline void ExpectSameLedger(const rules::Ledger& got, const rules::Ledger& want,
                             const std::string& where) {
  for (const auto& [account, b] : want.accounts) {
    auto it = got.accounts.find(account);
    ASSERT_NE(it, got.accounts.end()) << where << ": " << account;
    EXPECT_EQ(it->second.saldo, b.saldo) << where << ": SALDO of " << account;
    EXPECT_EQ(it->second.ab, b.ab) << where << ": AB of " << account;
    EXPECT_EQ(it->second.eb, b.eb) << where << ": EB of " << account;
    EXPECT_EQ(it->second.umsatz, b.umsatz) << where << ": UMSATZ of " << account;
  }
  for (const auto& [code, s] : want.statistics) {
    auto it = got.statistics.find(code);
    ASSERT_NE(it, got.statistics.end()) << where << ": code " << code;
    EXPECT_EQ(it->second.vst, s.vst) << where << ": VST of code " << code;
    EXPECT_EQ(it->second.ust, s.ust) << where << ": UST of code " << code;
    EXPECT_EQ(it->second.eink, s.eink) << where << ": EINK of code " << code;
    EXPECT_EQ(it->second.verk, s.verk) << where << ": VERK of code " << code;
  }
}

}  // namespace vx::booking::testing
