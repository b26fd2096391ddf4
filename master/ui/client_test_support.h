// The fixture of the client and year dialog tests: a program directory
// made by the installer, a headless screen in the colour set, the globals
// at 05.03.2026, and helpers that fill and read the tables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "data/installer.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "globals/globals.h"
#include "master/client_fields.h"
#include "master/ui/client_context.h"
#include "master/year.h"
#include "screen/headless_terminal.h"
#include "screen/screen.h"
#include "tests/support/temp_dir.h"

namespace vx::master::ui::testing {

namespace fs = std::filesystem;

using Row = std::map<std::string, std::string>;

// Each test builds its own directory, session, screen and globals, so changes to tables or
// settings do not carry over to the next one. The table helpers close what they open, which leaves
// the work areas free for the dialogue under test.
class DialogTest : public ::testing::Test {
 protected:
  // Sound is on because Tones counts what the terminal has recorded. The colour string names the
  // normal pair before the comma and the enhanced pair after it.
  DialogTest() : s_(t_) {
    s_.colors = screen::ColorSet::Colour();
    s_.sound = true;
    s_.SetColor(s_.colors.f_menuhell + "," + s_.colors.f_menubalk);
    g_.ResetWorkingState(Date::Ymd(2026, 3, 5));
  }

  // Runs as the initializer of installed_, before the session and the screen exist, hence static.
  // It returns a value, so it reports with EXPECT; the ASSERT macros work only in functions
  // returning void.
  static bool Installed(data::FileSystem& fs, const fs::path& dir) {
    Status s = data::Install(fs, dir.string(), (vx::testing::SourceDir() / "templates").string());
    EXPECT_TRUE(s.ok()) << s.ToString();
    return s.ok();
  }

  // Opens a table in a free area and selects it; the caller closes it. The area number goes into
  // the alias, for example T3 in area 3, so that tables open side by side have different names.
  data::WorkArea& Use(const fs::path& path) {
    data::UseOptions use;
    use.alias = "T" + std::to_string(session_.FreeArea());
    session_.Select(session_.FreeArea());
    Result<data::WorkArea*> a = session_.Use(path.string(), use);
    EXPECT_TRUE(a.ok()) << path << a.status().ToString();
    return **a;
  }
  // An ASSERT that fails in this helper ends the helper and marks the test as failed, but the
  // calling test runs on.
  void Append(const fs::path& table, const std::map<std::string, expr::Value>& fields) {
    data::WorkArea& a = Use(table);
    ASSERT_TRUE(a.AppendBlank().ok());
    for (const auto& [name, v] : fields) Put(a, name, v);
    ASSERT_TRUE(session_.Close(a.number()).ok());
  }
  // Overwrites only the named fields of an existing record. Record numbers start at 1.
  void Change(const fs::path& table, uint32_t recno,
              const std::map<std::string, expr::Value>& fields) {
    data::WorkArea& a = Use(table);
    ASSERT_TRUE(a.Goto(recno).ok());
    for (const auto& [name, v] : fields) Put(a, name, v);
    ASSERT_TRUE(session_.Close(a.number()).ok());
  }
  // The visible records of a table, each field as trimmed text (numbers
  // with two decimals, dates as YYYYMMDD).
  std::vector<Row> Rows(const fs::path& table, const std::vector<std::string>& names) {
    std::vector<Row> rows;
    data::WorkArea& a = Use(table);
    EXPECT_TRUE(a.GoTop().ok());
    for (; !a.Eof(); a.Skip(1)) {
      Row row;
      for (const std::string& n : names) {
        expr::Value v = Field(a, n);
        // The type is asked first, since each kind of value has its own accessor: 500 becomes
        // "500.00", and 5 March 2026 becomes "20260305".
        row[n] = v.is_numeric() ? v.number().ToString(2)
                 : v.is_date()  ? v.date().Dtos()
                                : std::string(Trim(v.str()));
      }
      rows.push_back(row);
    }
    EXPECT_TRUE(session_.Close(a.number()).ok());
    return rows;
  }

  // A client needs both its record and its directory, under which the years are created; call this
  // before AddYear.
  void AddClient(const char* nummer, const char* name) {
    Append(prog_ / "MANDANT.DBF",
           {{"NUMMER", expr::Value::Char(nummer)}, {"NAME", expr::Value::Char(name)}});
    fs::create_directories(prog_ / nummer);
  }
  // CreateFreshYear makes the year itself, and the record in JAHRGANG.DBF makes it known to the
  // lookup by client and year.
  void AddYear(const char* nummer, const char* jahr) {
    ASSERT_TRUE(CreateFreshYear(dirs_, nummer, jahr, "DATEV-03").ok());
    Append(prog_ / "JAHRGANG.DBF", {{"NUMMER", expr::Value::Char(nummer)},
                                    {"JAHR", expr::Value::Char(jahr)},
                                    {"RAHMEN", expr::Value::Char("DATEV-03")}});
  }
  // The screen row as UTF-8.
  std::string ShownRow(int row) { return screen::RowUtf8(t_.shown(), row); }
  // Counts since the terminal was made, so a test takes the number before and after a call and
  // compares the two.
  int Tones(int hertz) const {
    int n = 0;
    for (const auto& tone : t_.tones()) n += tone.hertz == hertz;
    return n;
  }

  // Members are initialized in this order, and the order matters: prog_ lies in tmp_, the
  // installer must have filled prog_ before dirs_ and session_ are used, s_ draws on t_, and c_
  // refers to four of the members above it.
  vx::testing::TempDir tmp_;
  data::PosixFileSystem fs_;
  fs::path prog_ = tmp_ / "prog";
  bool installed_ = Installed(fs_, prog_);
  data::Dirs dirs_{fs_, prog_.string()};
  data::Session session_{fs_};
  screen::HeadlessTerminal t_;
  screen::Screen s_;
  app::Globals g_;
  Context c_{g_, s_, dirs_, session_, {}, false};
};

}  // namespace vx::master::ui::testing
