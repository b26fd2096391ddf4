// The installed tables as GDAL reads them: every .DBF of a fresh program
// directory opens with ogrinfo, with the field names, types and widths of
// the data model and the shipped record counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "data/files.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "data/table.h"
#include "data/work_area.h"
#include "tests/support/temp_dir.h"

namespace vx::data {
namespace {

// The field line ogrinfo prints for a field of the data model.
std::string GdalField(const FieldSpec& f) {
  std::string w = std::to_string(f.length);
  switch (f.type) {
    case FieldType::character:
    case FieldType::memo:
    case FieldType::logical:
      return std::string(f.name) + ": String (" + w + ".0)";
    case FieldType::date:
      return std::string(f.name) + ": Date (10.0)";
    case FieldType::numeric:
      if (f.decimals > 0 || f.length > 18)
        return std::string(f.name) + ": Real (" + w + "." + std::to_string(f.decimals) + ")";
      return std::string(f.name) + (f.length < 10 ? ": Integer (" : ": Integer64 (") + w + ".0)";
  }
  return "";
}

std::string OgrSummary(const std::string& file, const std::string& out) {
  std::string cmd = "ogrinfo -ro -al -so '" + file + "' > '" + out + "' 2>&1";
  if (std::system(cmd.c_str()) != 0) return "ogrinfo failed";
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(InstallerGdal, EveryTableOpensWithTheFieldsOfTheDataModel) {
  if (std::system("ogrinfo --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gdal-bin (ogrinfo) is not installed; the GDAL check is skipped";
  testing::TempDir tmp;
  PosixFileSystem fs;
  std::string prog = (tmp / "vxkbr").string();
  Status s = Install(fs, prog, (testing::SourceDir() / "templates").string());
  ASSERT_TRUE(s.ok()) << s.ToString();

  std::vector<std::pair<std::string, const TableSpec*>> files;
  for (const TableSpec& spec : AllTables()) {
    if (!spec.shipped) continue;
    files.emplace_back(std::string(spec.file), &spec);
  }
  files.emplace_back("DATEV-03.DBF", &Spec(TableId::konten));

  for (const auto& [file, spec] : files) {
    std::string path = JoinPath(prog, file);
    std::string summary = OgrSummary(path, (tmp / "ogr.txt").string());
    Result<std::unique_ptr<Table>> t = Table::Open(fs, path);
    ASSERT_TRUE(t.ok()) << file;
    EXPECT_NE(summary.find("Feature Count: " + std::to_string((*t)->record_count()) + "\n"),
              std::string::npos)
        << file << "\n"
        << summary;
    for (const FieldSpec& f : spec->fields)
      EXPECT_NE(summary.find("\n" + GdalField(f) + "\n"), std::string::npos)
          << file << ": " << GdalField(f) << "\n"
          << summary;
    EXPECT_EQ(summary.find("ERROR"), std::string::npos) << file << "\n" << summary;
  }
}

// Reads every record of the current area in natural order as its bytes.
std::vector<std::string> Records(WorkArea& wa) {
  std::vector<std::string> r;
  for (Status s = wa.GoTop(); s.ok() && !wa.Eof(); s = wa.Skip()) r.emplace_back(wa.RecordBytes());
  return r;
}

// A table of ours, with its index, gets a record appended by GDAL's dBASE
// writer; reopened here, the stale index is rebuilt and finds the new
// record, and every old record is unchanged.
TEST(InstallerGdal, TableChangedByGdalReopensWithItsIndexRebuilt) {
  if (std::system("ogr2ogr --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gdal-bin (ogr2ogr) is not installed; the check is skipped";
  testing::TempDir tmp;
  PosixFileSystem fs;
  std::string prog = (tmp / "vxkbr").string();
  ASSERT_TRUE(Install(fs, prog, (testing::SourceDir() / "templates").string()).ok());
  std::string table = JoinPath(prog, "STEUER.DBF");
  UseOptions opt;
  opt.indexes = {{JoinPath(prog, "MATCH.NTX"), "match"}};
  std::vector<std::string> before;
  {
    Session session(fs);
    Result<WorkArea*> wa = session.Use(table, opt);
    ASSERT_TRUE(wa.ok()) << wa.status().ToString();
    ASSERT_TRUE((*wa)->SetOrder(0).ok());
    before = Records(**wa);
    ASSERT_TRUE(session.CloseAll().ok());
  }
  std::ofstream(tmp / "new.csv") << "MATCH,A_SATZ,BEMERKUNG\n99,5.5,Fremd angefuegt\n";
  std::string cmd = "ogr2ogr -update -append '" + table + "' '" + (tmp / "new.csv").string() +
                    "' -nln STEUER >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  Session session(fs);
  Result<WorkArea*> wa = session.Use(table, opt);
  ASSERT_TRUE(wa.ok()) << wa.status().ToString();
  EXPECT_EQ((*wa)->RecCount(), before.size() + 1);
  ASSERT_TRUE((*wa)->Seek(expr::Value::Char("99")).ok());
  ASSERT_TRUE((*wa)->Found());
  EXPECT_EQ((*wa)->RecNo(), before.size() + 1);
  ASSERT_TRUE((*wa)->Seek(expr::Value::Char(" 7")).ok());
  EXPECT_TRUE((*wa)->Found());
  ASSERT_TRUE((*wa)->SetOrder(0).ok());
  std::vector<std::string> after = Records(**wa);
  ASSERT_EQ(after.size(), before.size() + 1);
  after.pop_back();
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace vx::data
