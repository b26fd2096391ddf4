/*
 * Checks TextDruck from scripted key presses to the bytes that leave it. The fixture installs a
 * real program directory in a temporary place and swaps the printer for a Recorder that appends to
 * printed_, while units_ notes the interface names asked for. A test queues its keys before the
 * call, because the headless terminal cannot wait for a user and throws ScriptExhausted when a
 * read finds no key. That exception is also how a test stops at a message and looks at the screen.
 */
#include "help/ui/documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/cp437.h"
#include "base/text.h"
#include "data/fs.h"
#include "data/installer.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "tests/support/temp_dir.h"

namespace vx::help::ui {
namespace {

namespace fs = std::filesystem;

// The printer is a sink in memory; its readiness is the test's.
class DocumentsTest : public ::testing::Test {
 protected:
  DocumentsTest()
      : prog_(tmp_ / "prog"),
        s_(t_),
        dirs_(data::DefaultFileSystem(), prog_.string()),
        print_(g_, dirs_),
        c_{g_, s_, dirs_, print_, {}} {
    // Installing puts the shipped documents into prog_, so a test can compare the printout with
    // the file itself or replace the file first.
    EXPECT_TRUE(data::Install(data::DefaultFileSystem(), prog_.string(),
                              (testing::SourceDir() / "templates").string())
                    .ok());
    print_.printer_ready = [this](std::string_view) { return ready_; };
    print_.open_printer = [this](std::string_view unit, std::string_view)
        -> Result<std::unique_ptr<print::Sink>> {
      units_.push_back(std::string(unit));
      // The sink is handed over and may be gone before the test looks, so it writes into printed_,
      // which belongs to the fixture and outlives it.
      auto sink = std::make_unique<Recorder>(&printed_);
      return std::unique_ptr<print::Sink>(std::move(sink));
    };
  }

  // Keeps what it was given in the test's string.
  class Recorder : public print::Sink {
   public:
    explicit Recorder(std::string* out) : out_(out) {}
    Status Write(std::string_view bytes) override {
      out_->append(bytes);
      return Status::Ok();
    }

   private:
    std::string* out_;
  };

  // A missing file gives an empty string just as an empty one does, so a test that needs content
  // asserts that first.
  std::string Bytes(const char* file) {
    std::ifstream in(prog_ / file, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
  }
  std::string Row1() { return cp437::ToUtf8(std::string(Trim(s_.grid().RowText(1)))); }

  testing::TempDir tmp_;
  fs::path prog_;
  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  data::Dirs dirs_;
  print::PrintContext print_;
  DocumentsContext c_;
  bool ready_ = true;
  std::string printed_;
  std::vector<std::string> units_;
};

TEST_F(DocumentsTest, ADocumentGoesToThePrinterByteForByteWithAnEject) {
  t_.Keys({screen::K_RETURN});  // destination: printer
  t_.Type(" ");                 // paper in
  t_.Type(" ");                 // printing finished
  TextDruck(c_, "info.txt");
  ASSERT_FALSE(Bytes("INFO.TXT").empty());
  EXPECT_EQ(printed_, Bytes("INFO.TXT") + "\f\r");
  EXPECT_EQ(units_, std::vector<std::string>{"LPT1"});
}

TEST_F(DocumentsTest, TheManualAsksFirstAndAnEmptyDocumentPrintsOnlyTheEject) {
  t_.Keys({screen::K_RETURN});
  t_.Type("n");  // 60-70 pages? no
  TextDruck(c_, "dok.txt");
  EXPECT_TRUE(printed_.empty());
  EXPECT_TRUE(units_.empty());

  std::ofstream(prog_ / "AENDER.TXT", std::ios::trunc).close();
  // No question about pages comes for this document: Return picks the printer and the two blanks
  // answer the paper and the finished prompts.
  t_.Keys({screen::K_RETURN});
  t_.Type("  ");
  TextDruck(c_, "aender.txt");
  EXPECT_EQ(printed_, "\f\r");
}

TEST_F(DocumentsTest, EscStopsAfterTheCurrentBlock) {
  std::string big(2000, 'x');
  std::ofstream(prog_ / "PROBLEME.TXT", std::ios::binary | std::ios::trunc) << big;
  int polls = 0;
  // The poll before block 1 counts 1 and lets it through, the poll before block 2 counts 2 and
  // stops, so 512 of the 2000 bytes arrive. The eject still follows.
  c_.escape = [&polls] { return ++polls == 2; };  // pressed during the first block
  t_.Keys({screen::K_RETURN});
  t_.Type("  ");
  TextDruck(c_, "probleme.txt");
  EXPECT_EQ(printed_, big.substr(0, 512) + "\f\r");
}

TEST_F(DocumentsTest, AMissingFileOrAPrinterNotReadyIsSaid) {
  ASSERT_TRUE(fs::remove(prog_ / "INFO.TXT"));
  try {
    TextDruck(c_, "info.txt");  // waits for a key after the message
    ADD_FAILURE();
  } catch (const screen::ScriptExhausted&) {
  }
  EXPECT_EQ(Row1(), "Text-Datei ist nicht vorhanden - VX-KBR bitte neu installieren");

  ready_ = false;
  t_.Keys({screen::K_RETURN});
  try {
    TextDruck(c_, "dok.txt");
    ADD_FAILURE();
  } catch (const screen::ScriptExhausted&) {
  }
  EXPECT_EQ(Row1(), "Drucker ist nicht bereit - Prüfen Sie bitte die Ursache!");
  EXPECT_TRUE(printed_.empty());

  // ready_ is still false here, so the printout shows that the readiness answer is not what
  // decides for COM2.
  g_.d_einheit = "COM2";  // other interfaces are taken as ready
  t_.Keys({screen::K_RETURN});
  t_.Type("j  ");
  TextDruck(c_, "dok.txt");
  EXPECT_EQ(printed_, Bytes("DOK.TXT") + "\f\r");
  EXPECT_EQ(units_, std::vector<std::string>{"COM2"});
}

TEST_F(DocumentsTest, ADocumentCanBecomeAPdfBesideIt) {
  // Down moves from the printer to the PDF entry, and the single blank answers the one prompt
  // left, as no paper is involved.
  t_.Keys({screen::K_DOWN, screen::K_RETURN});  // PDF
  t_.Type(" ");
  TextDruck(c_, "info.txt");
  std::string pdf = Bytes("INFO.PDF");
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_TRUE(printed_.empty());
}

}  // namespace
}  // namespace vx::help::ui
