/*
 * Pins down what the strict Base64 decoder accepts and the exact error text it gives for
 * everything else. Decoding yields either bytes or an error, so the good table compares bytes and
 * the bad table compares whole messages with symbol code and offset. Trimming is a separate
 * function with its own test, since the decoder itself refuses white space such as a trailing line
 * feed.
 */
#include "host/base64_strict.h"

#include <gtest/gtest.h>

namespace bw::host {
namespace {

TEST(StrictBase64, DecodesCanonicalText) {
  const std::pair<const char*, std::string> ok[] = {
      {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYg==", "foob"},
      {"Zm9vYmFy", "foobar"}, {"//4A", std::string("\xff\xfe\x00", 3)}, {"4oKs", "\xe2\x82\xac"}};
  for (const auto& [text, bytes] : ok) {
    const Base64Result r = decodeBase64Strict(text);
    ASSERT_TRUE(r.bytes) << text << ": " << r.error;
    EXPECT_EQ(*r.bytes, bytes) << text;
  }
}

TEST(StrictBase64, RefusesWithExactTexts) {
  // Length mod 4 decides some of these: 5 and 9 leave one symbol over, while 2, 3 or 11 give a
  // padding error. A bad symbol outranks both, as the six-byte "Zm9vY\n" shows.
  const std::pair<const char*, const char*> bad[] = {
      {"Zm9v-mFy", "Invalid symbol 45, offset 4."},
      {"Zm9vYmF\n", "Invalid symbol 10, offset 7."},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zm9vYmFyZ", "Invalid input length: 9"},
      {"Zm9vY\n", "Invalid symbol 10, offset 5."},
      {"Zg", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Zg===", "Invalid symbol 61, offset 2."},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"=Zg=", "Invalid symbol 61, offset 0."},
      {"Zg==Zg==", "Invalid symbol 61, offset 2."},
      {"Z=g=", "Invalid symbol 61, offset 1."},
      {"Zm=v", "Invalid symbol 61, offset 2."},
      {"Zm9v\xc3\xa9mFy", "Invalid symbol 195, offset 4."},
      {"Zm9vZm9vZg=", "Invalid padding"},
  };
  for (const auto& [text, error] : bad) {
    const Base64Result r = decodeBase64Strict(text);
    EXPECT_FALSE(r.bytes) << text;
    EXPECT_EQ(r.error, error) << text;
  }
}

TEST(StrictBase64, TrimsUnicodeWhiteSpaceAtTheEndsOnly) {
  EXPECT_EQ(trimUnicodeWhiteSpace(" \t\nZg==\r\n\xe2\x80\x83\xc2\xa0"), "Zg==");
  EXPECT_EQ(trimUnicodeWhiteSpace("\xe3\x80\x80Zm 9v\xc2\x85"), "Zm 9v");
  EXPECT_EQ(trimUnicodeWhiteSpace("\xe2\x80\x8bZg=="), "\xe2\x80\x8bZg==");  // zero width: no
  EXPECT_EQ(trimUnicodeWhiteSpace("   "), "");
}

}  // namespace
}  // namespace bw::host
