// Test fixture of the booking tests: an installed program directory with
// the year 2026 of client 01 (chart DATEV-03), the year directory current
// and its chart open as RAHMEN.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/dirs.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/session.h"
#include "data/work_area.h"
#include "tests/support/temp_dir.h"

namespace vx::booking::testing {

// Sets every document counter of a year's NUMMER.DBF (the last number
// used); the booking tests work in a year that has used number 1.
inline void SetCounters(const std::filesystem::path& nummer, int last_used) {
  data::Session session;
  Result<data::WorkArea*> a = session.Use(nummer.string());
  ASSERT_TRUE(a.ok()) << a.status().ToString();
  ASSERT_TRUE((*a)->GoTop().ok());
  for (const char* f : {"ZAEHLER", "ABELEG_NR", "EBELEG_NR", "GBELEG_NR"})
    ASSERT_TRUE((*a)->Put(f, expr::Value::Int(last_used)).ok()) << f;
  ASSERT_TRUE((*a)->Commit().ok());
  ASSERT_TRUE(session.CloseAll().ok());
}

inline std::filesystem::path InstallYear(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::path prog = root / "prog";
  Status s = data::Install(data::DefaultFileSystem(), prog.string(),
                           (vx::testing::SourceDir() / "templates").string());
  EXPECT_TRUE(s.ok()) << s.ToString();
  fs::create_directories(prog / "01" / "2026");
  for (const char* f : {"BUCHEN.DBF", "MAKRO.DBF", "MAND_ST.DBF", "OFFPOST.DBF", "ANLAGEN.DBF",
                        "NUMMER.DBF", "DATEV-03.DBF"}) {
    fs::copy_file(prog / f, prog / "01" / "2026" / f);
  }
  SetCounters(prog / "01" / "2026" / "NUMMER.DBF", 1);
  return prog;
}

// Opens the chart of the current directory as RAHMEN, order 1.
inline data::WorkArea* OpenChart(data::Session& session, const data::Dirs& dirs) {
  Result<std::string> path = dirs.Find("DATEV-03.DBF");
  EXPECT_TRUE(path.ok());
  data::UseOptions use;
  use.alias = "RAHMEN";
  for (data::IndexRef i : data::ChartIndexes("DATEV-03")) {
    i.file = *dirs.NewFile(i.file);
    use.indexes.push_back(i);
  }
  session.Select(session.FreeArea());
  Result<data::WorkArea*> a = session.Use(*path, use);
  EXPECT_TRUE(a.ok()) << a.status().ToString();
  return a.ok() ? *a : nullptr;
}

class YearTest : public ::testing::Test {
 protected:
  YearTest() : prog_(InstallYear(dir_.path())), dirs_(data::DefaultFileSystem(), prog_.string()) {
    EXPECT_TRUE(dirs_.Cd("01/2026"));
    chart_ = OpenChart(session_, dirs_);
  }

  std::string YearFile(std::string_view name) { return *dirs_.Find(name); }

  vx::testing::TempDir dir_;
  std::filesystem::path prog_;
  data::Dirs dirs_;
  data::Session session_;
  data::WorkArea* chart_ = nullptr;
};

}  // namespace vx::booking::testing
