// The installed tables as LibreOffice Calc reads them: converted to CSV by
// a headless soffice, with the data model's field descriptions, the
// shipped records, the cp437 umlauts and the memo texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/installer.h"
#include "data/posix_fs.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(InstallerCalc, TablesOpenInLibreOfficeCalc) {
  if (std::system("soffice --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "LibreOffice (soffice) is not installed; the Calc check is skipped";
  testing::TempDir tmp;
  PosixFileSystem fs;
  std::string prog = (tmp / "vxkbr").string();
  ASSERT_TRUE(Install(fs, prog, (testing::SourceDir() / "templates").string()).ok());
  std::filesystem::path out = tmp / "csv";
  // Calc looks for a table's memo file under the lower-case extension
  // only; the program names its files in upper case (and finds them in any
  // case), so the memo is shown to Calc under that name as well.
  std::filesystem::create_symlink("HILFE.DBT", std::filesystem::path(prog) / "HILFE.dbt");
  // A profile of its own, so parallel runs and the user's LibreOffice do
  // not meet.
  std::string cmd = "cd '" + prog + "' && timeout 180 soffice -env:UserInstallation=file://" +
                    (tmp / "profile").string() +
                    " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76'"
                    " --outdir '" +
                    out.string() + "' STEUER.DBF HILFE.DBF KR.DBF >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  std::string steuer = ReadFile(out / "STEUER.csv");
  EXPECT_EQ(steuer.substr(0, steuer.find('\n')),
            "\"MATCH,C,2\",\"A_SATZ,N,5,2\",\"BEMERKUNG,C,25\",\"DATUM,D\",\"N_SATZ,N,5,2\"");
  EXPECT_NE(steuer.find(" 2,7.00,ermäßigter Steuersatz,,7.00\n"), std::string::npos) << steuer;
  EXPECT_NE(steuer.find("21,0.00,Steuerfrei ohne VSt-Abzug"), std::string::npos) << steuer;

  std::string hilfe = ReadFile(out / "HILFE.csv");
  EXPECT_NE(hilfe.find("\"HILFSNAME,C,40\",\"HILFE,M\""), std::string::npos) << hilfe;
  EXPECT_NE(hilfe.find("[Geschäftsbuchungen]"), std::string::npos) << hilfe.substr(0, 400);

  std::string kr = ReadFile(out / "KR.csv");
  EXPECT_NE(kr.find("DATEV-03"), std::string::npos) << kr;
}

}  // namespace
}  // namespace vx::data
