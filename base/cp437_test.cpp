/*
 * Checks the conversion from UTF-8 to cp437: the substitutes for characters without a code, and
 * that text already converted passes through Dos unchanged.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Cp437, CharactersWithoutACodeGetTheirSubstituteNotDropped) {
  struct Row {
    const char* utf8;
    std::string cp437;
  };
  // The literal for "Łódź" is split after \xA2 because the following d would be read as another
  // hex digit.
  const Row rows[] = {
      {"Miete 100 €", "Miete 100 EUR"},
      {"Bürobedarf – Papier", "B\x81robedarf - Papier"},
      {"„Zitat“ ‚x‘ it’s", "\"Zitat\" 'x' it's"},
      {"usw…", "usw..."},
      {"Škoda Łódź", "Skoda L\xA2" "dz"},
      {"Trenn\u00ADstrich", "Trennstrich"},
      {"Emoji 😀", "Emoji ?"},
      {"3 × 4", "3 x 4"},
  };
  for (const Row& r : rows) EXPECT_EQ(cp437::FromUtf8(r.utf8), r.cp437) << r.utf8;
}

TEST(Cp437, TextConvertedTwiceOrJoinedWithCp437KeepsItsUmlauts) {
  for (const char* text :
       {"wirklich löschen", "Überschuß ╔═╗", "├──┤ ═╗ ─┤ ╞═╡", "Straße", "Müller Büro", "€ – „“"}) {
    SCOPED_TRACE(text);
    const std::string once = Dos(text);
    // "═╗" becomes CD BB, which is also a valid two-byte UTF-8 character; it survives the second
    // pass because CD is not a lead byte of program texts.
    EXPECT_EQ(Dos(once), once);
    EXPECT_EQ(Dos("Kontenrahmen - " + once + " - wirklich löschen"),
              Dos("Kontenrahmen - ") + once + Dos(" - wirklich löschen"));
  }
}

}  // namespace
}  // namespace vx
