#include "master/settings.h"

#include <gtest/gtest.h>

#include "master/password.h"

namespace vx::master {
namespace {

TEST(IsPrinterPort, OnlyTheFivePortNames) {
  struct Row {
    const char* text;
    bool ok;
  } rows[] = {
      {"LPT1", true},  {"LPT2", true},  {"COM1", true},  {"COM2", true},       {"COM3", true},
      {"LPT3", false}, {"COM4", false}, {"PT1,", false}, {"1,LP", false},      {"LPT", false},
      {"", false},     {"    ", false}, {"lpt1", false}, {"LPT1,LPT2", false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsPrinterPort(r.text), r.ok) << r.text;
}

TEST(PasswordField, PlaceholderKeepsClearedRemovesTypedHashes) {
  const std::string set = HashPassword("Geheim");
  EXPECT_EQ(PasswordPlaceholder(set), "********");
  EXPECT_EQ(PasswordPlaceholder(""), "        ");
  EXPECT_EQ(PasswordPlaceholder(PassVer("alt")), "********");

  EXPECT_EQ(*PasswordToStore(set, "********"), set);
  EXPECT_EQ(*PasswordToStore(set, "        "), "");
  EXPECT_EQ(*PasswordToStore("", "        "), "");

  Result<std::string> fresh = PasswordToStore(set, "Neu  ");
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(Classify(*fresh), StoredPassword::hash);
  EXPECT_TRUE(VerifyPassword(*fresh, "Neu"));
  EXPECT_FALSE(VerifyPassword(*fresh, "Geheim"));
  // Without a stored password eight stars are a password like any other.
  Result<std::string> stars = PasswordToStore("", "********");
  ASSERT_TRUE(stars.ok());
  EXPECT_TRUE(VerifyPassword(*stars, "********"));
}

}  // namespace
}  // namespace vx::master
