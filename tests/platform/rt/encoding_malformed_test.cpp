// Byte sequences that look like UTF-8 but are not (overlong forms, surrogates, numbers
// beyond Unicode) are kept as the Windows-1252 bytes they are: an overlong line feed must
// not become a line break, nor an overlong quote a quote.
#include <gtest/gtest.h>

#include "platform/rt/encoding.hpp"

namespace {

TEST(EncodingMalformed, NotUtf8IsKeptByteForByte) {
  for (const char* bytes : {
           "\xC0\x8A",              // a line feed, overlong
           "\xC0\xA2",              // a double quote, overlong
           "\xE0\x80\xAF",          // '/', overlong in three bytes
           "\xF0\x80\x80\xAF",      // '/', overlong in four bytes
           "\xED\xA0\x80",          // a surrogate
           "\xF4\x90\x80\x80",      // beyond U+10FFFF
       }) {
    EXPECT_EQ(klv::rt::utf8_to_cp1252(bytes), bytes);
  }
  // Sound sequences still decode: the shortest forms of the same characters.
  EXPECT_EQ(klv::rt::utf8_to_cp1252("\xC2\xA0\xC3\xA9\xE2\x82\xAC"), "\xA0\xE9\x80");
}

}  // namespace
