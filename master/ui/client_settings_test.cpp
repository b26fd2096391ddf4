/*
 * Drives MandVorei with a key script and then compares both places a confirmed value must reach,
 * the record in NUMMER.DBF and g_.nummer. The keys are queued before the call, and an empty queue
 * afterwards shows that the dialogue read exactly as many as were scripted.
 */
#include "master/ui/client_settings.h"

#include "master/ui/client_test_support.h"
#include "screen/keys.h"

namespace vx::master::ui {
namespace {

using namespace vx::screen;
using testing::DialogTest;
using testing::Row;

constexpr int kCtrlY = 25;

class ClientSettingsTest : public DialogTest {
 protected:
  // The dialogue works on the current directory, so the fixture moves into the year. AddYear has
  // to come first, because Cd needs the directory to exist.
  void SetUp() override {
    AddClient("01", "Muster");
    AddYear("01", "2026");
    ASSERT_TRUE(dirs_.Cd(prog_.string() + "/01/2026"));
  }
  Row Numbering() {
    std::vector<Row> rows =
        Rows(prog_ / "01" / "2026" / "NUMMER.DBF",
             {"KASSE", "AUTOMATIK", "TRENNUNG", "NULLEN", "ABELEG", "ABELEG_NR", "ZAEHLER"});
    EXPECT_EQ(rows.size(), 1u);
    // Without a record an empty row is returned, so the comparison in the test fails instead of
    // reading past the vector.
    return rows.empty() ? Row{} : rows[0];
  }
};

TEST_F(ClientSettingsTest, ConfirmedSettingsAreStoredAndKept) {
  t_.Keys({kCtrlY});
  t_.Type("1200");
  t_.Keys({K_ENTER, 'x', K_ENTER, 'y', 'n', K_ENTER, K_ENTER, K_ENTER});
  t_.Type("EK");
  t_.Keys({K_ENTER});
  t_.Type("500");
  t_.Keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
  t_.Type("42");
  t_.Keys({K_ENTER, 'j'});
  // The terminal collects tones across calls, so only the difference belongs to this dialogue.
  int brumm = Tones(200);
  MandVorei(c_);
  EXPECT_EQ(t_.pending(), 0u);
  EXPECT_EQ(Tones(200) - brumm, 1);  // the refused "X"
  EXPECT_EQ(Numbering(), (Row{{"KASSE", "1200"},
                              {"AUTOMATIK", "N"},
                              {"TRENNUNG", "N"},
                              {"NULLEN", "J"},
                              {"ABELEG", "EK"},
                              {"ABELEG_NR", "500.00"},
                              {"ZAEHLER", "42.00"}}));
  // The global keeps the blanks that pad the account to six characters, while Numbering trims them
  // away.
  EXPECT_EQ(g_.nummer.kassenkto, "1200  ");
  EXPECT_FALSE(g_.nummer.automatik);
  EXPECT_EQ(g_.nummer.abel_nr, 500);
  EXPECT_EQ(g_.nummer.allgemein, 42);
}

TEST_F(ClientSettingsTest, RefusedSettingsChangeNothing) {
  Row before = Numbering();
  t_.Keys({kCtrlY});
  t_.Type("1200");
  t_.Keys({K_ESC, 'n'});
  MandVorei(c_);
  EXPECT_EQ(t_.pending(), 0u);
  EXPECT_EQ(Numbering(), before);
  EXPECT_EQ(g_.nummer.kassenkto, "1000  ");
}

}  // namespace
}  // namespace vx::master::ui
