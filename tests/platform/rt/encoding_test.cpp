// Windows-1252 and UTF-8: every byte through the round trip, foreign characters and broken
// UTF-8, and characters outside the code page handed back.
#include "platform/rt/encoding.hpp"

#include <gtest/gtest.h>

using namespace klv::rt;

TEST(Encoding, BulletRoundTrips) {
  std::string bullet(1, BULLET);
  EXPECT_EQ(cp1252_to_utf8(bullet), "\xE2\x80\xA2");
  EXPECT_EQ(utf8_to_cp1252("\xE2\x80\xA2"), bullet);
}

TEST(Encoding, EveryByteRoundTrips) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
}

TEST(Encoding, ForeignCharactersAndBrokenUtf8) {
  EXPECT_EQ(utf8_to_cp1252("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");  // é and the euro sign
  EXPECT_EQ(utf8_to_cp1252("\xE4\xB8\xAD"), "?");                         // no such character
  EXPECT_EQ(utf8_to_cp1252("a\xE9z"), "a\xE9z");                          // already 1252
}

// Typed text: what the code page cannot keep is left out and handed back, not made "?".
TEST(Encoding, CharactersOutsideTheCodePageAreHandedBack) {
  std::string unkept;
  // "Cohen" with the Hebrew letters shin and lamed, the euro sign kept.
  EXPECT_EQ(utf8_to_cp1252("Cohen \xD7\xA9\xD7\x9C \xE2\x82\xAC", unkept), "Cohen  \x80");
  EXPECT_EQ(unkept, "\xD7\xA9\xD7\x9C");
  unkept.clear();
  EXPECT_EQ(utf8_to_cp1252("caf\xC3\xA9?", unkept), "caf\xE9?");
  EXPECT_EQ(unkept, "");
}
