/*
 * Runs the write-back against small tables in a file system held in memory and reads the result
 * back from the files. The fixture makes only an empty directory "vx"; a test that needs tables
 * writes them first. Read and Saldo open a session of their own for each call, so they see what
 * the peer has flushed and not its open work areas. The tests cover a settled single invoice, part
 * payments of a collective invoice with their deletion, and files that are missing or damaged.
 */
#include "interface/writeback.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "data/mem_fs.h"
#include "interface/vx_auftrag_test_support.h"

namespace vx::interface {
namespace {

using testing::Customer;
using testing::Document;
using testing::Order;

// The result is taken without a check, so the text must be a valid amount.
Money M(const char* s) { return *Money::Parse(s); }

class WritebackTest : public ::testing::Test {
 protected:
  WritebackTest() : peer_(fs_, [] { return std::string("vx"); }) {
    EXPECT_TRUE(fs_.MakeDir("vx").ok());
  }

  // The fields compared after a write-back. The defaulted comparison lets a test check a whole
  // document against an earlier state in one step.
  struct Doc {
    Money endpreis, bezsumme;
    std::string aufstat, ok, okdat;
    bool operator==(const Doc&) const = default;
  };
  Doc Read(const char* aufnr) {
    data::Session s(fs_);
    data::WorkArea* a = *s.Use("vx/SCHRIFT.DBF");
    // Walks the records without an index, so the check does not depend on the seek that the peer
    // itself uses.
    for (a->GoTop(); !a->Eof(); a->Skip(1)) {
      if (Trim(a->Raw("AUFNR")) == aufnr) {
        Doc d{a->Get("ENDPREIS")->number(), a->Get("BEZSUMME")->number(),
              std::string(Trim(a->Raw("AUFSTAT"))), std::string(Trim(a->Raw("OK"))),
              std::string(Trim(a->Raw("OKDAT")))};
        s.CloseAll();
        return d;
      }
    }
    // A document that is not there fails the test here; the empty Doc only lets the function
    // return.
    ADD_FAILURE() << aufnr;
    return {};
  }
  Money Saldo(const char* kundnr) {
    data::Session s(fs_);
    data::WorkArea* a = *s.Use("vx/KUNDEN1.DBF");
    for (a->GoTop(); !a->Eof(); a->Skip(1)) {
      if (Trim(a->Raw("KUNDNR")) == kundnr) return a->Get("KUSALDO")->number();
    }
    // An amount no test expects, so an unknown customer fails the comparison that follows.
    return Money::FromInt(-999);
  }

  // `betrag` is the full amount and `open` what is left of it. The item date is fixed; the payment
  // date is handed to Paid separately.
  booking::OpenItem Item(const char* aufnr, const char* stat, const char* surec, const char* betrag,
                         const char* open) {
    booking::OpenItem i;
    i.aufnr = aufnr;
    i.stat = stat;
    i.surec_nr = surec;
    i.betrag = M(betrag);
    i.teilsumme = M(open);
    i.datum = Date::Ymd(2026, 3, 2);
    return i;
  }

  // Must stand before peer_, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  data::MemFileSystem fs_;
  VxAuftragPeer peer_;
};

// A settled invoice gets its amount paid, dates and status; the customer
// balance the invoice amount; VX-Auftrag's index files stay byte for byte.
TEST_F(WritebackTest, SettledInvoiceAndForeignIndexesKept) {
  testing::WriteVxAuftrag(fs_, "vx", {{"A-1", "K-7", M("119.00"), M("0")}}, {},
                          {{"K-7", M("10.00"), M("500.00")}});
  ASSERT_TRUE(peer_
                  .Paid(Item("A-1", "RE", "", "119.00", "119.00"), M("119.00"), Money(),
                        Date::Ymd(2026, 4, 3))
                  .ok());
  EXPECT_EQ(Read("A-1"), (Doc{M("119.00"), M("119.00"), "OK", "1", "03.04.26"}));
  // The old balance of 10.00 plus the invoice amount of 119.00.
  EXPECT_EQ(Saldo("K-7"), M("129.00"));
  for (const char* f : {"SCHAUNR.NTX", "KU1KUNR.NTX", "SCHSTAT.NTX"}) {
    auto file = fs_.Open(std::string("vx/") + f, data::OpenMode::read_only);
    ASSERT_TRUE(file.ok());
    std::string bytes(1024, '\0');
    ASSERT_TRUE((*file)->ReadAt(0, bytes.data(), bytes.size()).ok());
    EXPECT_EQ(bytes, testing::ForeignIndex(f)) << f;
  }
}

// Part payments of a collective invoice fill its invoices in order; their
// deletion in reverse order gives every invoice and the customer balance
// back exactly.
TEST_F(WritebackTest, CollectivePartPaymentsAndTheirDeletionMirror) {
  testing::WriteVxAuftrag(fs_, "vx",
                          {{"A-1", "K-7", M("30.00"), M("0")}, {"A-2", "K-7", M("40.00"), M("0")}},
                          {{"S-1", "A-1"}, {"S-1", "A-2"}}, {{"K-7", M("0"), M("0")}});
  // The item can stay the same through all calls, because Paid goes by the remainder it is given
  // and not by the open amount in the item.
  const booking::OpenItem item = Item("A-1", "SR", "S-1", "70.00", "70.00");
  const Doc a0 = Read("A-1"), b0 = Read("A-2");
  ASSERT_TRUE(peer_.Paid(item, M("20.00"), M("50.00"), Date::Ymd(2026, 3, 5)).ok());
  const Doc a1 = Read("A-1"), b1 = Read("A-2");
  ASSERT_TRUE(peer_.Paid(item, M("25.00"), M("25.00"), Date::Ymd(2026, 4, 5)).ok());
  // The two payments make 45.00: 20.00 and then 10.00 fill A-1 up to its 30.00 and settle it, and
  // the other 15.00 go to A-2.
  EXPECT_EQ(Read("A-1").bezsumme, M("30.00"));
  EXPECT_EQ(Read("A-1").aufstat, "OK");
  EXPECT_EQ(Read("A-2").bezsumme, M("15.00"));
  EXPECT_EQ(Saldo("K-7"), M("45.00"));
  // The 25.00 come off from the back: 15.00 from A-2 and 10.00 from A-1, which falls to 20.00 and
  // is open again with its date cleared.
  ASSERT_TRUE(peer_.PaymentDeleted(item, M("25.00")).ok());
  EXPECT_EQ(Read("A-1"), a1);
  EXPECT_EQ(Read("A-2"), b1);
  ASSERT_TRUE(peer_.PaymentDeleted(item, M("20.00")).ok());
  EXPECT_EQ(Read("A-1"), a0);
  EXPECT_EQ(Read("A-2"), b0);
  EXPECT_EQ(Saldo("K-7"), M("0"));
}

// Missing or damaged files of VX-Auftrag are a status, never a crash.
TEST_F(WritebackTest, MissingOrDamagedFilesAreReported) {
  const booking::OpenItem item = Item("A-1", "RE", "", "10", "10");
  // The directory exists but is empty, so the message must name the table and not the directory.
  Status missing = peer_.Paid(item, M("10"), Money(), Date::Ymd(2026, 3, 2));
  EXPECT_EQ(missing.code(), Code::not_found);
  EXPECT_NE(missing.message().find("SCHRIFT.DBF"), std::string::npos) << missing.message();
  auto f = fs_.Create("vx/SCHRIFT.DBF");
  ASSERT_TRUE(f.ok());
  // Six bytes are too short for the header of a dBASE table. The test asks only for an error, not
  // for a certain code.
  ASSERT_TRUE((*f)->WriteAt(0, "kaputt", 6).ok());
  Status damaged = peer_.Paid(item, M("10"), Money(), Date::Ymd(2026, 3, 2));
  EXPECT_FALSE(damaged.ok());
  VxAuftragPeer nowhere(fs_, [] { return std::string("gibtesnicht"); });
  EXPECT_EQ(nowhere.Paid(item, M("10"), Money(), Date()).code(), Code::not_found);
}

}  // namespace
}  // namespace vx::interface
