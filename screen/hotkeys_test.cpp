#include "screen/hotkeys.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "screen/keys.h"

namespace vx::screen {
namespace {

// A resolver that knows the given names and logs which ran.
struct Procedures {
  std::vector<std::string> ran;
  HotKeys::Resolver Resolver(std::vector<std::string> known) {
    return [this, known](std::string_view name) -> HotKeys::Action {
      for (const std::string& k : known)
        if (k == name) return [this, k] { ran.push_back(k); };
      return {};
    };
  }
};

TEST(HotKeys, SameKeyTwiceReplacesAndBlankFreesSlot) {
  HotKeys h;
  Procedures p;
  h.SetResolver(p.Resolver({"eins", "zwei", "drei"}));
  ASSERT_TRUE(h.SetKey(K_ALT_S, "eins").ok());
  ASSERT_TRUE(h.SetKey(K_ALT_S, "zwei").ok());
  EXPECT_EQ(h.slots()[0].key, K_ALT_S);
  EXPECT_EQ(h.slots()[1].key, 0);
  h.Find(K_ALT_S)();
  EXPECT_EQ(p.ran, std::vector<std::string>{"zwei"});

  ASSERT_TRUE(h.SetKey(K_ALT_S, "  ").ok());
  EXPECT_FALSE(h.IsBound(K_ALT_S));
  EXPECT_FALSE(h.Find(K_ALT_S));
  ASSERT_TRUE(h.SetKey(K_ALT_M, "drei").ok());
  EXPECT_EQ(h.slots()[0].key, K_ALT_M);  // the freed slot is used again
}

TEST(HotKeys, FullTableIsRefusedWithoutChange) {
  HotKeys h;
  for (int i = 1; i <= HotKeys::kSlots; ++i) ASSERT_TRUE(h.SetKey(1000 + i, "p").ok());
  Status s = h.SetKey(5000, "p");
  EXPECT_EQ(s.code(), Code::invalid);
  EXPECT_FALSE(h.IsBound(5000));
  EXPECT_TRUE(h.SetKey(1001, "q").ok());  // a recorded key can still be changed
  EXPECT_TRUE(h.SetKey(5000, "").ok());   // unbinding an unknown key is harmless
}

TEST(HotKeys, FtausFteinSwitchEveryRecordedKey) {
  HotKeys h;
  h.SetKey(K_ALT_S, "a");
  h.SetKey(K_ALT_M, "b");
  h.SetKey(K_F2, "c");
  h.SetKey(K_ALT_M, "");  // leaves a free slot between Alt+S and F2
  h.BindDirect(K_F5, [] {});
  h.Ftaus();
  EXPECT_FALSE(h.IsBound(K_ALT_S));
  EXPECT_FALSE(h.IsBound(K_F2));
  EXPECT_TRUE(h.IsBound(K_F5));  // not recorded in the table
  h.Ftein();
  EXPECT_TRUE(h.IsBound(K_ALT_S));
  EXPECT_TRUE(h.IsBound(K_F2));
  EXPECT_FALSE(h.IsBound(K_ALT_M));
}

TEST(HotKeys, FtausOnFreshTableCreatesIt) {
  HotKeys h;
  h.Ftaus();
  EXPECT_EQ(h.slots().size(), static_cast<size_t>(HotKeys::kSlots));
}

TEST(HotKeys, UnknownProcedureIsAFatalErrorWhenPressed) {
  HotKeys h;
  Procedures p;
  h.SetResolver(p.Resolver({"bekannt"}));
  h.SetKey(K_F3, "unbekannt");  // names resolve only when the key is pressed
  try {
    h.Find(K_F3);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::undefined);
    EXPECT_EQ(e.name(), "unbekannt");
  }
}

}  // namespace
}  // namespace vx::screen
