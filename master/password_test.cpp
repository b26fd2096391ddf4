/*
 * Checks that hashes and old substituted values are recognised, accept exactly their own password
 * and ask for a rehash only in the old case.
 */
#include "master/password.h"

#include <gtest/gtest.h>

namespace vx::master {
namespace {

TEST(PasswordTest, HashRoundTripIsExactAndRevealsNothing) {
  std::string h = HashPassword("Geheim1 ");
  ASSERT_EQ(Classify(h), StoredPassword::hash);
  // A hash wider than its field could not be stored whole.
  EXPECT_LE(h.size(), kStoredPasswordWidth);
  EXPECT_EQ(h.find("Geheim1"), std::string::npos);
  EXPECT_NE(h, HashPassword("Geheim1"));  // salted
  struct Row {
    const char* typed;
    bool ok;
  } rows[] = {
      {"Geheim1", true}, {"Geheim1   ", true}, {"geheim1", false}, {"Geheim", false}, {"", false}};
  for (const Row& r : rows) EXPECT_EQ(VerifyPassword(h, r.typed), r.ok) << r.typed;
  // The hash was just made with the current cost settings, so nothing calls for a new one.
  EXPECT_FALSE(NeedsRehash(h));
}

TEST(PasswordTest, EmptyAndLegacyValues) {
  EXPECT_EQ(HashPassword("   "), "");
  EXPECT_EQ(Classify("        "), StoredPassword::none);
  EXPECT_TRUE(VerifyPassword("", ""));
  EXPECT_FALSE(VerifyPassword("", "x"));

  std::string legacy = PassVer("Kasse42");
  EXPECT_EQ(PassVer(legacy), "Kasse42");  // self-inverse
  EXPECT_EQ(legacy.size(), 7u);
  EXPECT_EQ(PassVer(""), "");
  EXPECT_EQ(Classify(legacy), StoredPassword::legacy);
  EXPECT_TRUE(VerifyPassword(legacy, "Kasse42"));
  // Old values are as strict about case as hashes.
  EXPECT_FALSE(VerifyPassword(legacy, "kasse42"));
  EXPECT_TRUE(NeedsRehash(legacy));
}

}  // namespace
}  // namespace vx::master
