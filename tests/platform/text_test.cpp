#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

TEST(Text, Cp932RoundTrip) {
  struct Case {
    std::string sjis, utf8;
  };
  const Case cases[] = {
      {"Save\\Config.dat ~", "Save\\Config.dat ~"},         // ASCII (0x5C and 0x7E stay)
      {"\xb1\xb2\xb3\xdf", "\uff71\uff72\uff73\uff9f"},     // half-width katakana
      {"\x95\x5c\x8e\xa6", "\u8868\u793a"},                  // kanji, one with a '\' trail byte
      {"\x82\xa0\x83\x5c", "\u3042\u30bd"},                  // hiragana, katakana
      {"\x81\x40\x87\x40", "\u3000\u2460"},                  // ideographic space, circled one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::Cp932ToUtf8(c.sjis), c.utf8);
    EXPECT_EQ(plat::Utf8ToCp932(c.utf8), c.sjis);
  }
}

TEST(Text, InvalidBytesAreReplacedAndConversionGoesOn) {
  const std::string fffd = "\xef\xbf\xbd";
  EXPECT_EQ(plat::Cp932ToUtf8("A\x81"), "A" + fffd);             // lead byte at the end
  EXPECT_EQ(plat::Cp932ToUtf8("\x81\x20" "B"), fffd + " B");     // lead byte without a trail byte
  EXPECT_EQ(plat::Cp932ToUtf8("\xa0" "C"), fffd + "C");          // byte with no meaning
  EXPECT_EQ(plat::Cp932ToUtf8("\x85\x40" "D"), fffd + "D");      // unassigned pair: one replacement
  EXPECT_EQ(plat::Cp932ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));

  EXPECT_EQ(plat::Utf8ToCp932("\u00e9t\u00e9"), "?t?");          // no CP932 form
  EXPECT_EQ(plat::Utf8ToCp932("x\U0001F600y"), "x?y");           // four-byte character
  EXPECT_EQ(plat::Utf8ToCp932("a\xff" "b\xe3\x81"), "a?b?");     // stray and cut-off bytes
  EXPECT_EQ(plat::Utf8ToCp932(""), "");
}

}  // namespace
