#include "booking/ui/open_items.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/text.h"
#include "booking/journal.h"
#include "booking/posting_store.h"
#include "booking/test_year.h"
#include "booking/ui/booking_list.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"

namespace vx::booking::ui {
namespace {

namespace op = data::offpost;
using expr::Value;
using screen::K_DOWN;
using screen::K_ENTER;
using screen::K_ESC;
using screen::KeySeq;
using screen::KeysOf;

constexpr int kCtrlY = 25;

KeySeq Keys(std::initializer_list<KeySeq> parts) {
  KeySeq k;
  for (const KeySeq& p : parts) k.insert(k.end(), p.begin(), p.end());
  return k;
}
KeySeq T(const char* utf8) { return KeysOf(Dos(utf8)); }
// A field cleared and typed anew.
KeySeq Retype(const char* utf8) { return Keys({{screen::K_HOME, kCtrlY}, T(utf8), {K_ENTER}}); }

// The open-item list driven as a user drives it.
class OpenItemDialogTest : public testing::YearTest {
 protected:
  OpenItemDialogTest() : s_(t_) {
    s_.colors = screen::ColorSet::Colour();
    g_.SetWorkingDate(Date::Ymd(2026, 3, 5));
    g_.kal_jahr = "2026";
    g_.mnummer = "01";
    g_.b_buch = true;
    g_.b_bere = false;
    g_.b_vst = "Vorsteuer";
    g_.b_ust = "Umsatzsteuer";
    g_.std_nr2 = "Standard";
    g_.uebergabe = app::BookingKind::obuch;
    s_.hot_keys().BindDirect(screen::K_F12,
                             [this] { shots_.push_back(screen::DumpGrid(s_.grid())); });
  }

  void RunList(const KeySeq& keys) {
    t_.Keys(keys);
    BookingContext ctx{g_, s_, session_, dirs_, &registry_};
    try {
      BListe(ctx);
    } catch (const screen::ScriptExhausted& e) {
      FAIL() << e.what() << "\n" << screen::DumpGrid(s_.grid());
    }
    EXPECT_EQ(t_.pending(), 0u) << screen::DumpGrid(s_.grid());
  }

  struct Record {
    std::string kontonr;
    Money betrag, teilsumme;
    std::string teil, verbot;
    int64_t offen;
  };
  std::vector<Record> Items() {
    session_.Select(session_.FreeArea());
    data::WorkArea* a = *session_.Use(YearFile("OFFPOST.DBF"));
    std::vector<Record> out;
    for (a->GoTop(); !a->Eof(); a->Skip(1)) {
      out.push_back({std::string(TrimRight(a->Raw(op::kKontonr))), a->Get(op::kBetrag)->number(),
                     a->Get(op::kTeilsumme)->number(), std::string(a->Raw(op::kTeil)),
                     std::string(a->Raw(op::kVerbot)), a->Get(op::kOffen)->number().Truncated()});
    }
    session_.Close(a->number());
    return out;
  }

  int LiveJournalLines() {
    session_.Select(session_.FreeArea());
    data::WorkArea* j = *session_.Use(YearFile("BUCHEN.DBF"));
    int n = 0;
    for (j->GoTop(); !j->Eof(); j->Skip(1)) ++n;
    session_.Close(j->number());
    return n;
  }

  rules::AccountBalances Balances(std::string_view konto) {
    rules::AccountBalances b;
    EXPECT_TRUE(*SeekAccount(*chart_, konto)) << konto;
    EXPECT_TRUE(ReadBalances(*chart_, b).ok());
    b.gebucht = false;
    return b;
  }

  Value Nummer(std::string_view field) {
    session_.Select(session_.FreeArea());
    data::WorkArea* n = *session_.Use(YearFile("NUMMER.DBF"));
    n->Goto(1);
    Value v = *n->Get(field);
    session_.Close(n->number());
    return v;
  }

  bool Shown(const char* utf8) const {
    for (const std::string& s : shots_) {
      if (s.find(utf8) != std::string::npos) return true;
    }
    return false;
  }

  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  expr::Registry registry_;
  std::vector<std::string> shots_;
};

// An invoice entered through the list, paid in part (a payment of 0 is not
// taken, the cursor stays in the amount), the overview, then the payment
// deleted: every figure back as before the payment.
TEST_F(OpenItemDialogTest, ItemEnteredPaidInPartShownAndPaymentDeleted) {
  const rules::AccountBalances income = Balances("8400"), bank = Balances("1200");
  RunList(Keys({T("j"), T("8400\r100226\r\rRechnung 17\r119\r1\r"), {K_ESC, K_ESC, K_ESC}}));
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0].teilsumme, Money::FromInt(119));

  // Menu "Zahlungs-Eingang": date, 0 refused, 59.50, bank.
  RunList(Keys({T("z"),
                T("040326\r"),
                Retype("0"),
                Retype("59,50"),
                T("1200\r"),
                {screen::K_F12, K_ESC, K_ESC}}));
  std::vector<Record> r = Items();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].teilsumme, *Money::Parse("59.50"));
  EXPECT_EQ(r[0].teil, "*");
  EXPECT_EQ(r[1].kontonr, "Teilz.");
  EXPECT_EQ(r[1].betrag, *Money::Parse("59.50"));
  EXPECT_EQ(r[1].verbot, "*");
  EXPECT_EQ(r[1].offen, Nummer("OPOS").number().Truncated());
  EXPECT_EQ(LiveJournalLines(), 2);
  EXPECT_EQ(Balances("8400").saldo[2] - income.saldo[2], *Money::Parse("50.00"));
  EXPECT_EQ(Balances("1200").saldo[2] - bank.saldo[2], *Money::Parse("59.50"));

  // The overview counts the item only.
  RunList(Keys({T("Ü"), {screen::K_F12, K_ENTER, K_ESC, K_ESC}}));
  EXPECT_TRUE(Shown("Offener Einnahmeüberschuss")) << shots_.back();
  EXPECT_TRUE(Shown("59.50")) << shots_.back();

  // Down to the payment record, "löschen", yes.
  RunList(Keys({{K_ESC, K_DOWN, K_ENTER}, T("ö"), T("j"), {K_ESC, K_ESC}}));
  r = Items();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].teilsumme, Money::FromInt(119));
  EXPECT_EQ(r[0].teil, " ");
  EXPECT_EQ(LiveJournalLines(), 0);
  EXPECT_EQ(Balances("8400"), income);
  EXPECT_EQ(Balances("1200"), bank);
}

// A payment above the open amount is refused after the mask: the item is
// as before, nothing is booked, the payment number is used up; the full
// amount (Return keeps the offered remainder) settles and removes the item.
TEST_F(OpenItemDialogTest, TooHighRefusedFullAmountSettles) {
  RunList(Keys({T("j"), T("4210\r100226\r\rMiete\r100\r1\r"), {K_ESC, K_ESC, K_ESC}}));
  RunList(Keys({T("z"),
                T("040326\r"),
                Retype("120"),
                T("1200\r"),
                {screen::K_F12, K_ENTER},
                {K_ESC, K_ESC}}));
  EXPECT_TRUE(Shown("Der eingegebene Teilbetrag ist zu hoch")) << shots_.back();
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0].teilsumme, Money::FromInt(100));
  EXPECT_EQ(LiveJournalLines(), 0);
  EXPECT_EQ(Nummer("OPOS").number(), Money::FromInt(1));

  // Settled, the file is empty: the list ends by itself.
  RunList(Keys({T("z"), T("040326\r\r1200\r")}));
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(LiveJournalLines(), 2);
  EXPECT_EQ(Nummer("OPOS").number(), Money::FromInt(2));
}

}  // namespace
}  // namespace vx::booking::ui
