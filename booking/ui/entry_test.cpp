#include "booking/ui/entry.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "booking/test_year.h"
#include "booking/ui/booking_list.h"
#include "booking/ui/entry_procedures.h"
#include "booking/ui/tax_split.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/screen_dump.h"
#include "tests/support/golden.h"

namespace vx::booking::ui {
namespace {

using expr::Value;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;
using screen::KeysOf;

// One typed booking: the fields as the user enters them.
struct Typed {
  const char* konto = "";
  const char* datum = "";
  const char* text = "";
  const char* betrag = "";
  const char* code = "";
  const char* gegen = "";
};

KeySeq Booking(const Typed& b) {
  KeySeq k;
  for (const char* part : {b.konto, "\r", b.datum, "\r", "\r", b.text, "\r", b.betrag, "\r", b.code,
                           "\r", b.gegen, "\r"}) {
    for (int c : KeysOf(Dos(part))) k.push_back(c);
  }
  return k;
}

// A journal line as read back.
struct Line {
  std::string kontonr, beleg, text, steuersatz, gegen, mwst_aend;
  Money betrag, netto, steuer;
  bool deleted;
  std::string links;  // OP/BESTAND/AV as stored, trimmed
};

class EntryTest : public testing::YearTest {
 protected:
  EntryTest() : s_(t_) {
    s_.colors = screen::ColorSet::Colour();
    s_.sound = true;
    g_.SetWorkingDate(Date::Ymd(2026, 3, 5));
    g_.kal_jahr = "2026";
    g_.mnummer = "01";
    g_.b_buch = true;
    g_.b_bere = false;
    g_.b_vst = "Vorsteuer";
    g_.b_ust = "Umsatzsteuer";
    g_.b_waehrung = "EUR";
    g_.std_nr2 = "Standard";
  }

  BookingContext Ctx() { return BookingContext{g_, s_, session_, dirs_, &registry_}; }

  // Runs the list over the script; fails with the screen when it hangs.
  void RunList(const KeySeq& keys) {
    t_.Keys(keys);
    BookingContext ctx = Ctx();
    try {
      BListe(ctx);
    } catch (const screen::ScriptExhausted& e) {
      FAIL() << e.what();
    }
    EXPECT_EQ(t_.pending(), 0u);
  }

  std::vector<Line> Journal() {
    session_.Select(session_.FreeArea());
    data::WorkArea* j = *session_.Use(YearFile("BUCHEN.DBF"));
    std::vector<Line> lines;
    for (uint32_t r = 1; r <= j->RecCount(); ++r) {
      j->Goto(r);
      auto text = [&](std::string_view f) { return std::string(TrimRight(j->Raw(f))); };
      auto num = [&](std::string_view f) { return j->Get(f)->number(); };
      lines.push_back({text("KONTONR"), text("BELEG"), text("TEXT"),
                       std::string(j->Raw("STEUERSATZ")), text("GEGEN"), text("MWST_AEND"),
                       num("BETRAG"), num("BETRAG_N"), num("BETRAG_S"), j->Deleted(),
                       std::string(Trim(j->Raw("OP"))) + "/" +
                           std::string(Trim(j->Raw("BESTAND"))) + "/" +
                           std::string(Trim(j->Raw("AV")))});
    }
    session_.Close(j->number());
    return lines;
  }

  std::vector<Line> Live() {
    std::vector<Line> live;
    for (const Line& l : Journal()) {
      if (!l.deleted) live.push_back(l);
    }
    return live;
  }

  Value Nummer(std::string_view field) {
    session_.Select(session_.FreeArea());
    data::WorkArea* n = *session_.Use(YearFile("NUMMER.DBF"));
    n->Goto(1);
    Value v = *n->Get(field);
    session_.Close(n->number());
    return v;
  }

  void SetNummer(std::string_view field, std::string_view value) {
    session_.Select(session_.FreeArea());
    data::WorkArea* n = *session_.Use(YearFile("NUMMER.DBF"));
    n->Goto(1);
    n->PutRaw(field, value);
    session_.Close(n->number());
  }

  rules::AccountBalances Balances(std::string_view konto) {
    rules::AccountBalances b;
    EXPECT_TRUE(*SeekAccount(*chart_, konto)) << konto;
    EXPECT_TRUE(ReadBalances(*chart_, b).ok());
    return b;
  }

  rules::TaxStatistics Statistics(int code) {
    session_.Select(session_.FreeArea());
    data::WorkArea* st = *session_.Use(YearFile("MAND_ST.DBF"));
    st->Goto(static_cast<uint32_t>(code) + 1);
    rules::TaxStatistics s;
    EXPECT_TRUE(ReadStatistics(*st, s).ok());
    session_.Close(st->number());
    return s;
  }

  bool WarningTone() const {
    for (const auto& t : t_.tones()) {
      if (t.hertz == 400) return true;
    }
    return false;
  }

  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  expr::Registry registry_;
};

// "j" books into the empty journal; after the saved booking the next one
// starts at once, Esc leaves it, Esc the menu, Esc the list.
KeySeq FirstBookings(std::initializer_list<KeySeq> bookings) {
  KeySeq k = KeysOf("j");
  for (const KeySeq& b : bookings) k.insert(k.end(), b.begin(), b.end());
  k.insert(k.end(), {K_ESC, K_ESC, K_ESC});
  return k;
}

TEST_F(EntryTest, BusinessBookingsWithAndWithoutTaxGrossAndNet) {
  struct Row {
    const char* what;
    const char* b_buch;
    Typed typed;
    Money gross, net, tax;
    const char* tax_account;  // "" = no tax line
    const char* tax_text;
    int code;
    rules::AccountKind kind;
  } rows[] = {
      {"gross expense at 19 %",
       "J",
       {"4210", "100326", "Miete", "119", "1", "1200"},
       Money::FromInt(119),
       Money::FromInt(100),
       Money::FromInt(19),
       "161",
       "+ 19.00 % Vorsteuer",
       1,
       rules::AccountKind::expense},
      {"net income at 7 %",
       "N",
       {"8300", "100326", "Verkauf", "100", "2", "1000"},
       Money::FromInt(107),
       Money::FromInt(100),
       Money::FromInt(7),
       "171",
       "+  7.00 % Umsatzsteuer",
       2,
       rules::AccountKind::income},
      {"gross 100 at 16 % rounds to cents",
       "J",
       {"4210", "100326", "Miete", "100", "3", "1200"},
       Money::FromInt(100),
       Money::FromCents(8621),
       Money::FromCents(1379),
       "161",
       "+ 16.00 % Vorsteuer",
       3,
       rules::AccountKind::expense},
      {"tax-free code 20: no tax line",
       "J",
       {"8100", "100326", "Export", "50", "20", "1200"},
       Money::FromInt(50),
       Money::FromInt(50),
       Money(),
       "",
       "",
       20,
       rules::AccountKind::income},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_.b_buch = std::string_view(r.b_buch) == "J";
    const size_t before = Live().size();
    rules::Booking b{3,     r.kind, r.typed.konto, 0,       r.typed.gegen, "161",
                     "171", r.code, Money(),       r.gross, r.net,         r.tax};
    b.rate = r.tax.IsZero() ? Money() : Money::FromInt(1);
    rules::PostingPlan plan = rules::PlanPosting(b);
    rules::Ledger want;
    for (const auto& d : plan.accounts) want.accounts[d.account] = Balances(d.account);
    want.statistics[r.code] = Statistics(r.code);
    rules::Apply(plan, want);

    // An empty journal asks whether to book; otherwise the menu opens on
    // its first entry.
    KeySeq keys = before == 0 ? KeysOf("j") : KeySeq{K_ENTER};
    KeySeq typed = Booking(r.typed);
    keys.insert(keys.end(), typed.begin(), typed.end());
    keys.insert(keys.end(), {K_ESC, K_ESC, K_ESC});
    RunList(keys);

    std::vector<Line> live = Live();
    ASSERT_EQ(live.size(), before + (*r.tax_account ? 2 : 1));
    const Line& main = live[before];
    EXPECT_EQ(main.kontonr, r.typed.konto);
    EXPECT_EQ(main.betrag, r.gross);
    EXPECT_EQ(main.netto, r.net);
    EXPECT_EQ(main.steuer, r.tax);
    EXPECT_EQ(main.gegen, r.typed.gegen);
    EXPECT_FALSE(main.beleg.empty());
    EXPECT_EQ(main.links, "0/0/0");
    if (*r.tax_account) {
      const Line& tax = live[before + 1];
      EXPECT_EQ(tax.kontonr, r.tax_account);
      EXPECT_EQ(tax.text, r.tax_text);
      EXPECT_EQ(tax.beleg, "");
      EXPECT_EQ(tax.netto, r.tax);
      EXPECT_EQ(tax.betrag, Money());
      EXPECT_EQ(tax.gegen, r.typed.gegen);
      EXPECT_EQ(tax.links, "0/0/0");
    }
    for (const auto& [account, balances] : want.accounts) {
      EXPECT_EQ(Balances(account), balances) << account;
    }
    EXPECT_EQ(Statistics(r.code).vst, want.statistics[r.code].vst);
    EXPECT_EQ(Statistics(r.code).ust, want.statistics[r.code].ust);
    EXPECT_EQ(Statistics(r.code).eink, want.statistics[r.code].eink);
    EXPECT_EQ(Statistics(r.code).verk, want.statistics[r.code].verk);
  }
  EXPECT_EQ(Nummer("MERK_DAT").date(), Date::Ymd(2026, 3, 10));
}

TEST_F(EntryTest, EscInFirstFieldOfFirstBookingClosesTheList) {
  RunList(KeySeq{'j', K_ESC});
  EXPECT_TRUE(Live().empty());
  EXPECT_EQ(g_.nummer.allgemein, 1);
  EXPECT_EQ(Nummer("ZAEHLER").number(), Money::FromInt(1));
}

TEST_F(EntryTest, AnsweringNoOnAnEmptyJournalBooksNothing) {
  RunList(KeysOf("n"));
  EXPECT_TRUE(Journal().empty());
}

TEST_F(EntryTest, SeparateNumberingKeepsOnlyTheBookingsOwnCounterRaised) {
  SetNummer("TRENNUNG", "J");
  RunList(FirstBookings({Booking({"4210", "100326", "Miete", "119", "1", "1200"})}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].beleg, "ER000002");
  EXPECT_EQ(Nummer("ABELEG_NR").number(), Money::FromInt(2));
  EXPECT_EQ(Nummer("EBELEG_NR").number(), Money::FromInt(1));
  EXPECT_EQ(Nummer("GBELEG_NR").number(), Money::FromInt(1));
  EXPECT_EQ(g_.nummer.ebel_nr, 1);
  EXPECT_EQ(g_.nummer.abel_nr, 2);
}

// A counter at the last number its field holds: the next booking of that
// kind is refused before anything is written, the other kinds go on.
TEST_F(EntryTest, UsedUpDocumentNumbersRefuseTheBookingAndKeepTheRecord) {
  struct Row {
    const char* what;
    const char* trenn;
    const char* field;
    const char* last;
  } rows[] = {
      {"separate counter", "J", "ABELEG_NR", "999999"},
      {"common counter", "N", "ZAEHLER", "99999999"},
  };
  std::string picture;
  s_.hot_keys().BindDirect(screen::K_F12, [&] { picture = screen::DumpGrid(s_.grid()); });
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetNummer("TRENNUNG", r.trenn);
    SetNummer(r.field, r.last);
    picture.clear();
    KeySeq k = KeysOf("j4210\r100326\r");
    k.insert(k.end(), {screen::K_F12, K_ENTER});
    RunList(k);
    EXPECT_NE(picture.find("Die Belegnummern dieses Jahrgangs sind aufgebraucht."),
              std::string::npos)
        << picture;
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(Nummer(r.field).number(), *Money::Parse(r.last));
  }
  // With separate counters an income booking still has numbers left.
  SetNummer("TRENNUNG", "J");
  RunList(FirstBookings({Booking({"8400", "100326", "Rechnung 1", "119", "1", "1200"})}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].beleg, "AR000002");
  EXPECT_EQ(Nummer("ABELEG_NR").number(), Money::FromInt(999999));
  EXPECT_EQ(Nummer("EBELEG_NR").number(), Money::FromInt(2));
}

TEST_F(EntryTest, F10RepeatsTheLastBookingWithANewDocumentNumber) {
  KeySeq again{screen::K_F10, K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER};
  RunList(FirstBookings({Booking({"4210", "100326", "Miete", "119", "1", "1200"}), again}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 4u);
  EXPECT_EQ(live[2].kontonr, "4210");
  EXPECT_EQ(live[2].text, "Miete");
  EXPECT_EQ(live[2].betrag, Money::FromInt(119));
  EXPECT_EQ(live[0].beleg, "00000002");
  EXPECT_EQ(live[2].beleg, "00000003");
  EXPECT_EQ(live[3].kontonr, "161");
  EXPECT_EQ(Balances("4210").saldo[2], Money::FromInt(200));
  EXPECT_EQ(Nummer("ZAEHLER").number(), Money::FromInt(3));
}

TEST_F(EntryTest, F3ChangesTheTaxInTheCalculationWindow) {
  g_.b_bere = true;
  KeySeq k = Booking({"4210", "100326", "Miete", "116", "3", "1200"});
  k.push_back(screen::K_F3);
  for (int c : KeysOf("15\rj")) k.push_back(c);
  RunList(FirstBookings({k}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].betrag, Money::FromInt(116));
  EXPECT_EQ(live[0].steuer, Money::FromInt(15));
  EXPECT_EQ(live[0].netto, Money::FromInt(101));
  EXPECT_EQ(live[0].mwst_aend, "*");
  EXPECT_EQ(live[1].netto, Money::FromInt(15));
  EXPECT_EQ(Balances("161").saldo[2], Money::FromInt(15));
  EXPECT_EQ(Balances("1200").saldo[2], Money::FromInt(-116));
}

// Every refusal shows its warning (seen through a key bound to take a
// picture of the screen while the warning waits), abandons the booking and
// gives its number back; the journal is empty again, so the list closes.
TEST_F(EntryTest, RefusedAccountsWarnAndAbandonTheBooking) {
  struct Row {
    const char* what;
    Typed typed;
    int fields;  // fields typed before the refusal
    const char* warning;
  } rows[] = {
      {"depreciation account", {"480"}, 1, "Abschreibungsbuchungen sind nur"},
      {"asset account", {"0210"}, 1, "Buchungen des Anlageverm"},
      {"cash may not go negative",
       {"4210", "100326", "Porto", "50", "0", "1000"},
       6,
       "kein negativer Betrag verbucht werden darf."},
  };
  std::string picture;
  s_.hot_keys().BindDirect(screen::K_F12, [&] { picture = screen::DumpGrid(s_.grid()); });
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    picture.clear();
    KeySeq k = KeysOf("j");
    const char* parts[] = {r.typed.konto,  r.typed.datum, r.typed.text,
                           r.typed.betrag, r.typed.code,  r.typed.gegen};
    for (int i = 0; i < r.fields; ++i) {
      for (int c : KeysOf(parts[i])) k.push_back(c);
      k.push_back(K_ENTER);
      if (i == 1) k.push_back(K_ENTER);  // the document number offered
    }
    k.insert(k.end(), {screen::K_F12, K_ENTER});
    RunList(k);
    EXPECT_NE(picture.find(r.warning), std::string::npos) << picture;
    EXPECT_TRUE(WarningTone());
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(g_.nummer.allgemein, 1);
    EXPECT_EQ(Nummer("ZAEHLER").number(), Money::FromInt(1));
  }
}

TEST_F(EntryTest, TransferNeedsASecondMoneyAccount) {
  for (const char* konto : {"1200", "1210", "1360", "1800", "1890"}) {
    ASSERT_TRUE(*SeekAccount(*chart_, konto));
    ASSERT_TRUE(chart_->Delete().ok());
  }
  t_.Keys(KeysOf("j1000\r"));
  BookingContext ctx = Ctx();
  std::string shown;
  try {
    BListe(ctx);
  } catch (const screen::ScriptExhausted& e) {
    shown = e.what();
  }
  EXPECT_NE(shown.find("kein zweites Geldkonto"), std::string::npos) << shown;
}

TEST_F(EntryTest, DateOutsideTheYearStaysInTheField) {
  KeySeq k = KeysOf("j4210\r100325\r");
  k.push_back(K_ENTER);  // the key the message waits for
  for (int c : KeysOf("100326\r\rMiete\r119\r1\r1200\r")) k.push_back(c);
  k.insert(k.end(), {K_ESC, K_ESC, K_ESC});
  RunList(k);
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(Nummer("MERK_DAT").date(), Date::Ymd(2026, 3, 10));
}

TEST_F(EntryTest, DocumentNumberIsShownAlsoWhenTheDateIsRefused) {
  KeySeq k = KeysOf("j4210\r100325\r");
  k.push_back(K_ENTER);  // the key the message waits for; then the script ends
  t_.Keys(k);
  BookingContext ctx = Ctx();
  EXPECT_THROW(BListe(ctx), screen::ScriptExhausted);
  const std::string row = screen::RowUtf8(t_.shown(), 12);
  ASSERT_NE(row.find("Beleg-Nr .... "), std::string::npos) << screen::DumpGrid(t_.shown());
  EXPECT_FALSE(IsBlank(row.substr(row.find(".... ") + 5, 8))) << row;
  EXPECT_EQ(t_.cursor_row(), 11);  // still in the date field
}

TEST_F(EntryTest, AltNSwitchesToNetEntryInTheStatusLine) {
  t_.Keys(KeysOf("j"));
  t_.Key(K_ESC);
  BookingContext ctx = Ctx();
  NettUmsch(ctx);
  EXPECT_FALSE(g_.b_buch);
  EXPECT_NE(screen::RowUtf8(s_.grid(), 24).find("Buchungsart: Netto"), std::string::npos);
  BrutUmsch(ctx);
  EXPECT_NE(screen::RowUtf8(s_.grid(), 24).find("Buchungsart: Brutto"), std::string::npos);
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// The entry of an open item: six fields, the code ends the mask, nothing
// is posted; the item gets its number, the kind of its account and its rate.
TEST_F(EntryTest, OpenItemKeepsAmountRateKindAndNumberAndPostsNothing) {
  g_.uebergabe = app::BookingKind::obuch;
  std::unique_ptr<YearLock> lock =
      std::move(YearLock::Acquire(session_, dirs_, false, g_.nummer).value());
  BookingContext ctx = Ctx();
  ctx.lock = lock.get();
  ctx.journal = *OpenBookingArea(session_, dirs_, data::TableId::offpost, "OFFPOST", 3, false);
  const rules::AccountBalances before = Balances("8400");
  t_.Type(Dos("8400\r100326\r\rRechnung 17\r119\r1\r"));
  EntryState st;
  JlBuchen(ctx, st);
  EXPECT_EQ(t_.pending(), 0u);
  data::WorkArea& op = *ctx.journal;
  ASSERT_TRUE(op.GoTop().ok());
  ASSERT_FALSE(op.Eof());
  EXPECT_EQ(op.Get("BETRAG")->number(), Money::FromInt(119));
  EXPECT_EQ(op.Get("TEILSUMME")->number(), Money::FromInt(119));
  EXPECT_EQ(op.Get("A_SATZ")->number(), Money::FromInt(19));
  EXPECT_EQ(op.Raw("STEUERSATZ"), " 1");
  EXPECT_EQ(op.Raw("AR"), "E");
  EXPECT_EQ(op.Get("SATZNUMMER")->number(), Money::FromInt(1));
  EXPECT_EQ(op.Raw("BELEG"), "00000002");
  EXPECT_EQ(Balances("8400"), before);
  session_.Close(op.number());
  lock.reset();
  EXPECT_EQ(Nummer("ZAEHLER").number(), Money::FromInt(2));
}

TEST_F(EntryTest, OpenItemOnAMoneyAccountIsRefused) {
  g_.uebergabe = app::BookingKind::obuch;
  std::unique_ptr<YearLock> lock =
      std::move(YearLock::Acquire(session_, dirs_, false, g_.nummer).value());
  BookingContext ctx = Ctx();
  ctx.lock = lock.get();
  ctx.journal = *OpenBookingArea(session_, dirs_, data::TableId::offpost, "OFFPOST", 3, false);
  std::string picture;
  s_.hot_keys().BindDirect(screen::K_F12, [&] { picture = screen::DumpGrid(s_.grid()); });
  t_.Type("1200\r");
  t_.Keys({screen::K_F12, K_ENTER});
  EntryState st;
  JlBuchen(ctx, st);
  EXPECT_NE(picture.find("Reine Geldbewegungen sind in der offenen"), std::string::npos) << picture;
  EXPECT_FALSE(st.erlaubt);
  ASSERT_TRUE(ctx.journal->GoTop().ok());
  EXPECT_TRUE(ctx.journal->Eof());
  EXPECT_EQ(g_.nummer.allgemein, 1);
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// An asset purchase registers the asset with its number and remaining
// value and transfers it into the journal (main and tax line with AV set),
// posted like an expense; a take-over only registers it.
TEST_F(EntryTest, AssetPurchaseIsRegisteredAndTransferredTakeOverOnlyRegistered) {
  struct Row {
    const char* what;
    bool anpassung;
    size_t journal_lines;
    int loeschen;
  } rows[] = {
      {"purchase", false, 2, 0},
      {"take-over", true, 0, 1},
  };
  int64_t number = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_.uebergabe = app::BookingKind::abuch;
    g_.anpassung = r.anpassung;
    const size_t before = Live().size();
    const Money saldo_before = Balances("0210").saldo[2];
    std::unique_ptr<YearLock> lock =
        std::move(YearLock::Acquire(session_, dirs_, false, g_.nummer).value());
    BookingContext ctx = Ctx();
    ctx.lock = lock.get();
    ctx.journal = *OpenBookingArea(session_, dirs_, data::TableId::anlagen, "ANLAGE", 2, false);
    t_.Type(Dos("0210\r100326\r\rDrehbank\r1190\r1\r1200\r"));
    EntryState st;
    JlBuchen(ctx, st);
    EXPECT_EQ(t_.pending(), 0u);
    data::WorkArea& a = *ctx.journal;
    ASSERT_TRUE(a.GoBottom().ok());
    ++number;
    EXPECT_EQ(a.Get("BUCH_NR")->number(), Money::FromInt(number));
    EXPECT_EQ(a.Get("RESTWERT")->number(), Money::FromInt(1000));
    EXPECT_EQ(a.Get("BETRAG_S")->number(), Money::FromInt(190));
    EXPECT_EQ(a.Get("AN_DATUM")->date(), Date::Ymd(2026, 3, 10));
    EXPECT_EQ(a.Get("LOESCHEN")->number(), Money::FromInt(r.loeschen));
    session_.Close(a.number());
    lock.reset();
    std::vector<Line> live = Live();
    ASSERT_EQ(live.size(), before + r.journal_lines);
    if (r.journal_lines == 2) {
      EXPECT_EQ(live[before].kontonr, "0210");
      EXPECT_EQ(live[before].betrag, Money::FromInt(1190));
      EXPECT_EQ(live[before + 1].text, "+ 19.00 % Vorsteuer");
      EXPECT_EQ(Balances("0210").saldo[2], saldo_before + Money::FromInt(1000));
      EXPECT_EQ(Statistics(1).eink[2], Money::FromInt(1190));
    } else {
      EXPECT_EQ(Balances("0210").saldo[2], saldo_before);
    }
  }
}

TEST_F(EntryTest, AssetBookingOnOtherAccountsIsRefused) {
  struct Row {
    const char* konto;
    const char* warning;
  } rows[] = {
      {"161", "Steuerkonten stehen zum Buchen nicht zur"},
      {"4210", "Dieses Konto ist kein Anlagenkonto !"},
  };
  g_.uebergabe = app::BookingKind::abuch;
  std::unique_ptr<YearLock> lock =
      std::move(YearLock::Acquire(session_, dirs_, false, g_.nummer).value());
  BookingContext ctx = Ctx();
  ctx.lock = lock.get();
  ctx.journal = *OpenBookingArea(session_, dirs_, data::TableId::anlagen, "ANLAGE", 2, false);
  std::string picture;
  s_.hot_keys().BindDirect(screen::K_F12, [&] { picture = screen::DumpGrid(s_.grid()); });
  for (const Row& r : rows) {
    s_.input().Keyboard(KeySeq{});  // the Esc an emptied register queues
    t_.Type(std::string(r.konto) + "\r");
    t_.Keys({screen::K_F12, K_ENTER});
    EntryState st;
    JlBuchen(ctx, st);
    EXPECT_NE(picture.find(r.warning), std::string::npos) << r.konto << picture;
    EXPECT_FALSE(st.erlaubt) << r.konto;
    EXPECT_EQ(t_.pending(), 0u) << r.konto;
  }
  ASSERT_TRUE(ctx.journal->GoTop().ok());
  EXPECT_TRUE(ctx.journal->Eof());
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// The mask of the first booking over the empty list, and the list with two
// bookings (one with its tax line), as the user sees them.
TEST_F(EntryTest, MaskAndListGolden) {
  struct Row {
    const char* golden;
    KeySeq before;  // typed before the screen is taken
    KeySeq after;   // from there out of the list
  };
  KeySeq two = KeysOf("j");
  for (const Typed& b : {Typed{"4210", "100326", "Miete", "119", "1", "1200"},
                         Typed{"8300", "120326", "Verkauf Kasse", "53.50", "0", "1000"}}) {
    KeySeq k = Booking(b);
    two.insert(two.end(), k.begin(), k.end());
  }
  two.push_back(K_ESC);  // the third booking's mask: back to the list's menu
  two.push_back(K_ESC);  // the menu: the list waits
  const Row rows[] = {
      {"screens/booking_mask.txt", KeysOf("j"), {K_ESC}},
      {"screens/booking_list.txt", two, {K_ESC}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.golden);
    std::string dump;
    s_.hot_keys().BindDirect(screen::K_F12, [&] { dump = screen::ScreenDump(s_.grid()); });
    KeySeq keys = r.before;
    keys.push_back(screen::K_F12);
    keys.insert(keys.end(), r.after.begin(), r.after.end());
    RunList(keys);
    EXPECT_TRUE(vx::testing::MatchesGolden(r.golden, dump));
  }
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// An unknown code opens the code list; the code chosen there is typed into
// the field and checked again.
TEST_F(EntryTest, UnknownTaxCodeOffersTheCodeList) {
  // The tax-rate list's choice function is reached by its name; this one
  // keeps the contract of the chart's ST_1: Return types two deletions,
  // the code of the current record and Return ahead of the pending keys.
  int drawn = 0;
  registry_.Register("ST_1", [&](std::span<const Value> args, expr::Environment&) {
    const int mode = static_cast<int>(args[0].number().Truncated());
    if (mode == screen::kListDraw) ++drawn;
    if (mode != screen::kListKey) return Value::Int(screen::kListGoOn);
    if (s_.input().LastKey() != K_ENTER) return Value::Int(screen::kListGoOn);
    KeySeq keys{screen::K_DEL, screen::K_DEL};
    for (int c : KeysOf(Trim(session_.current()->Raw("MATCH")))) keys.push_back(c);
    keys.push_back(K_ENTER);
    const KeySeq pending = s_.input().Tpuffer();
    keys.insert(keys.end(), pending.begin(), pending.end());
    s_.input().Keyboard(keys);
    return Value::Int(screen::kListClose);
  });
  KeySeq k = Booking({"4210", "100326", "Miete", "107", "55", "1200"});
  // Before the money account: Down twice in the list (code 2) and Return.
  const KeySeq gegen = KeysOf("1200\r");
  k.resize(k.size() - gegen.size());
  k.insert(k.end(), {screen::K_DOWN, screen::K_DOWN, K_ENTER});
  k.insert(k.end(), gegen.begin(), gegen.end());
  RunList(FirstBookings({k}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].steuersatz, " 2");
  EXPECT_EQ(live[0].steuer, Money::FromInt(7));
  EXPECT_EQ(live[1].text, "+  7.00 % Vorsteuer");
  EXPECT_EQ(drawn, 1);
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// A name typed into the account field opens the account list at that name;
// Return there puts the account's number into the field and confirms it.
// For the money account the list offers only the other money accounts and
// the chosen one waits for Return.
TEST_F(EntryTest, AccountListsFillTheFields) {
  KeySeq k = KeysOf("miete\r\r");
  KeySeq rest = Booking({"", "100326", "Miete", "119", "1", "1200"});
  k.insert(k.end(), rest.begin() + 1, rest.end());  // the account came from the list
  RunList(FirstBookings({k}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].kontonr, "4210");
  EXPECT_EQ(live[0].gegen, "1200");
}

TEST_F(EntryTest, MoneyAccountListOffersOnlyOtherMoneyAccounts) {
  // "1" is no account: the list opens at the first money account, 1000.
  KeySeq k = Booking({"4210", "100326", "Miete", "119", "1", "1"});
  k.insert(k.end(), {screen::K_DOWN, K_ENTER});  // 1200
  k.push_back(K_ENTER);                          // confirms it
  RunList(FirstBookings({k}));
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].gegen, "1200");
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// F8 and F9 move the document number between leaving the date and leaving
// the number field; the saved booking keeps the number shown.
TEST_F(EntryTest, F8AndF9MoveTheDocumentNumber) {
  KeySeq k = KeysOf("j4210\r100326\r");
  k.insert(k.end(), {screen::K_F9, screen::K_F9, screen::K_F8, K_ENTER});
  for (int c : KeysOf("Miete\r119\r1\r1200\r")) k.push_back(c);
  k.insert(k.end(), {K_ESC, K_ESC, K_ESC});
  RunList(k);
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].beleg, "00000003");
  EXPECT_EQ(Nummer("ZAEHLER").number(), Money::FromInt(3));
}

// F9 on the last number a separate counter holds and F8 on 0 leave the
// number as it is; the bookings are saved with it.
TEST_F(EntryTest, F8AndF9StopAtTheEndsOfTheCounter) {
  struct Row {
    const char* konto;
    int key;  // pressed twice
    const char* beleg;
  } rows[] = {
      {"4210", screen::K_F9, "ER999999"},  // ABELEG_NR 999998, raised to the last number
      {"8400", screen::K_F8, "AR000000"},  // EBELEG_NR 0, raised to 1, down to 0 once
  };
  SetNummer("TRENNUNG", "J");
  SetNummer("ABELEG_NR", "999998");
  SetNummer("EBELEG_NR", "0");
  KeySeq k = KeysOf("j");
  for (const Row& r : rows) {
    for (int c : KeysOf(std::string(r.konto) + "\r100326\r")) k.push_back(c);
    k.insert(k.end(), {r.key, r.key, K_ENTER});
    for (int c : KeysOf("Miete\r119\r1\r1200\r")) k.push_back(c);
  }
  k.insert(k.end(), {K_ESC, K_ESC, K_ESC});
  RunList(k);
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 4u);
  EXPECT_EQ(live[0].beleg, rows[0].beleg);
  EXPECT_EQ(live[2].beleg, rows[1].beleg);
  EXPECT_EQ(Nummer("ABELEG_NR").number(), Money::FromInt(999999));
  EXPECT_EQ(Nummer("EBELEG_NR").number(), Money::FromInt(0));
}

TEST_F(EntryTest, RoundingNoticeUnlessHintsAreOff) {
  std::string picture;
  s_.hot_keys().BindDirect(screen::K_F12, [&] { picture = screen::RowUtf8(s_.grid(), 10); });
  for (const char* d_info : {"N", "J"}) {
    picture.clear();
    g_.d_info = std::string_view(d_info) == "J";
    if (!g_.d_info) t_.Keys({screen::K_F12, K_ENTER});
    Rundungsfe(g_, s_);
    EXPECT_EQ(picture.find("A C H T U N G !!!") != std::string::npos, !g_.d_info) << d_info;
    EXPECT_EQ(t_.pending(), 0u);
  }
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

TEST_F(EntryTest, ProceduresAreCalledByName) {
  BookingContext ctx = Ctx();
  RegisterEntryProcedures(registry_, ctx);
  t_.Type("n");
  registry_.Call("b_liste", {}, session_.scope());
  EXPECT_EQ(t_.pending(), 0u);
  EXPECT_EQ(session_.Find("BUCHEN"), nullptr);
  registry_.Call("nett_umsch", {}, session_.scope());
  EXPECT_FALSE(g_.b_buch);
  registry_.Call("brut_umsch", {}, session_.scope());
  EXPECT_TRUE(g_.b_buch);
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// Bookings that carry no tax skip the code field (the no-tax code is
// taken): a money transfer moves the amount from one money account to the
// other; a booking on the input-tax account itself adds its amount to the
// input tax of code 2.
TEST_F(EntryTest, BookingsWithoutTaxSkipTheCode) {
  struct Row {
    const char* what;
    const char* konto;
    Money konto_saldo, bank_saldo, vst_code2;
  } rows[] = {
      {"money transfer", "1360", Money::FromInt(50), Money::FromInt(-50), Money()},
      {"on the input-tax account", "161", Money::FromInt(50), Money::FromInt(-100),
       Money::FromInt(50)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const bool first = Live().empty();
    KeySeq k = first ? KeysOf("j") : KeySeq{K_ENTER};
    for (int c : KeysOf(std::string(r.konto) + "\r100326\r\rUmbuchung\r50\r1200\r")) {
      k.push_back(c);
    }
    k.insert(k.end(), {K_ESC, K_ESC, K_ESC});
    RunList(k);
    std::vector<Line> live = Live();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.back().kontonr, r.konto);
    EXPECT_EQ(live.back().steuersatz, " 0");
    EXPECT_EQ(live.back().steuer, Money());
    EXPECT_EQ(Balances(r.konto).saldo[2], r.konto_saldo);
    EXPECT_EQ(Balances("1200").saldo[2], r.bank_saldo);
    EXPECT_EQ(Statistics(2).vst[2], r.vst_code2);
  }
  EXPECT_EQ(Live().size(), 2u) << "no tax lines";
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// In net entry the money account pays the gross amount: a cash balance of
// 110.00 cannot pay a net 100.00 at 19 % (119.00).
TEST_F(EntryTest, NegativeCheckUsesTheAmountTheMoneyAccountPays) {
  ASSERT_TRUE(*SeekAccount(*chart_, "1000"));
  ASSERT_TRUE(chart_->Put("EB", Value::Number(Money::FromInt(110), 2)).ok());
  ASSERT_TRUE(chart_->Commit().ok());
  g_.b_buch = false;
  std::string picture;
  s_.hot_keys().BindDirect(screen::K_F12, [&] { picture = screen::DumpGrid(s_.grid()); });
  KeySeq k = KeysOf("j");
  KeySeq b = Booking({"4210", "100326", "Miete", "100", "1", "1000"});
  k.insert(k.end(), b.begin(), b.end());
  k.insert(k.end(), {screen::K_F12, K_ENTER});
  RunList(k);
  EXPECT_NE(picture.find("kein negativer Betrag verbucht werden darf."), std::string::npos)
      << picture;
  EXPECT_TRUE(Live().empty());
}

}  // namespace
}  // namespace vx::booking::ui

namespace vx::booking::ui {
namespace {

// A field left with cursor-up is not checked; a block jump can then pass
// it. Saving goes back to the first field whose value has not passed its
// check: here a date of another year, then the empty text.
TEST_F(EntryTest, UncheckedFieldsAreCheckedBeforeSaving) {
  KeySeq k = KeysOf("j4210\r100325");
  k.insert(k.end(), {screen::K_UP, screen::K_PGDN});
  for (int c : KeysOf("119\r1\r1200\r")) k.push_back(c);  // back to the date
  for (int c : KeysOf("100326\r\r")) k.push_back(c);      // date, number offered
  for (int c : KeysOf("Miete\r\r\r\r")) k.push_back(c);   // text, amount, code, money
  k.insert(k.end(), {K_ESC, K_ESC, K_ESC});
  RunList(k);
  std::vector<Line> live = Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].text, "Miete");
  EXPECT_EQ(Nummer("MERK_DAT").date(), Date::Ymd(2026, 3, 10));
  EXPECT_EQ(Balances("4210").saldo[2], Money::FromInt(100));
}

}  // namespace
}  // namespace vx::booking::ui
