/*
 * Checks the choice of a form table by year and the refusal of one that does not parse, on a file
 * system held in memory. The first test looks only at the path found; the second goes through
 * LoadYearTable with the parsers of two forms, since the file name in the message comes from that
 * shared template and not from a parser.
 */
#include "reports/form_tables.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "data/mem_fs.h"
#include "rules/aveuer.h"
#include "rules/euer_form.h"

namespace vx::reports {
namespace {

// The table found for a fiscal year among the tables of a forms directory.
TEST(FormTables, AYearTakesItsOwnTableElseTheNewestOfTheTenYearsBefore) {
  // The rows for 2036 and 2037 mark the edge of the ten years, with 2026 just inside and then just
  // outside. The row for 2023 shows that a later table is not taken.
  const struct {
    std::vector<int> tables;  // the years of the directory's EUERyyyy.txt
    int year;
    const char* found;  // "" none
  } cases[] = {
      {{2024, 2026}, 2026, "EUER2026.txt"},
      {{2024, 2026}, 2025, "EUER2024.txt"},
      {{2024, 2026}, 2036, "EUER2026.txt"},
      {{2024, 2026}, 2037, ""},
      {{2024, 2026}, 2023, ""},
      {{}, 2026, ""},
  };
  for (const auto& c : cases) {
    data::MemFileSystem fs;
    ASSERT_TRUE(fs.MakeDir("forms").ok());
    // The search only asks whether the file exists, so its contents play no part here.
    for (int y : c.tables) fs.SetContents("forms/EUER" + std::to_string(y) + ".txt", "jahr 1\n");
    Result<std::string> path = FindYearTable(fs, "forms", "EUER", Dos("Anlage EÜR"), c.year);
    if (*c.found == '\0') {
      ASSERT_FALSE(path.ok()) << c.year;
      EXPECT_EQ(path.status().code(), Code::not_found);
      EXPECT_EQ(cp437::ToUtf8(path.status().message()),
                "Für das Jahr " + std::to_string(c.year) + " gibt es keinen Vordruck der Anlage EÜR");
    } else {
      ASSERT_TRUE(path.ok()) << c.year << ": " << path.status().ToString();
      EXPECT_EQ(data::BaseName(*path), c.found) << c.year;
    }
  }
}

// A damaged table is refused naming its file, whichever form it belongs to;
// an earlier year's sound table does not stand in for it.
TEST(FormTables, ADamagedTableIsRefusedNamingItsFile) {
  data::MemFileSystem fs;
  ASSERT_TRUE(fs.MakeDir("forms").ok());
  const std::string sound = "jahr 2024\n1 | 20.112 | + | Einnahmen |\n";
  fs.SetContents("forms/EUER2024.txt", sound);
  fs.SetContents("forms/EUER2025.txt", "jahr 2025\n1 | 20.112 | ? | Einnahmen |\n");
  fs.SetContents("forms/AVEUR2024.txt", sound);
  fs.SetContents("forms/AVEUR2025.txt", sound + "gruppe | 40.1 | Kfz\n");

  // There is no table for 2026, so the search stops at 2025, and the failed parse ends the call
  // without trying 2024.
  Result<rules::FormTable> euer = LoadYearTable<rules::FormTable>(
      fs, "forms", "EUER", Dos("Anlage EÜR"), 2026, rules::ParseFormTable);
  ASSERT_FALSE(euer.ok());
  EXPECT_EQ(euer.status().code(), Code::invalid);
  EXPECT_TRUE(euer.status().message().starts_with("EUER2025.txt: ")) << euer.status().message();

  Result<rules::AveurTable> aveur = LoadYearTable<rules::AveurTable>(
      fs, "forms", "AVEUR", Dos("Anlage AVEÜR"), 2025, rules::ParseAveurTable);
  ASSERT_FALSE(aveur.ok());
  EXPECT_TRUE(aveur.status().message().starts_with("AVEUR2025.txt: ")) << aveur.status().message();

  // Asking for 2024 starts the search below the damaged file, and it proves that the sound text
  // does parse.
  Result<rules::FormTable> earlier = LoadYearTable<rules::FormTable>(
      fs, "forms", "EUER", Dos("Anlage EÜR"), 2024, rules::ParseFormTable);
  ASSERT_TRUE(earlier.ok()) << earlier.status().ToString();
  EXPECT_EQ(earlier->year, 2024);
}

}  // namespace
}  // namespace vx::reports
