/*
 * Feeds each text to both readerEvents and libraryEvents, which render what a reader reports as
 * one string, and compares the strings. A refused text gives "refused", so one comparison covers
 * both the verdict and the values. The last test instead drives bw::readJson directly with a
 * handler that ends the read early.
 */
#include "document/json_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/file_format.h"
#include "json_event_log.h"
#include "project_generator.h"

namespace {

using bwtest::libraryEvents;
using bwtest::readerEvents;

// Every input must get the JSON library's verdict and, when taken, its events.
TEST(JsonReader, TakesExactlyWhatTheJsonLibraryTakesWithTheSameValues) {
  // The two headings only sort the list: the expected result comes from libraryEvents. Texts with
  // a NUL byte need the length argument, because a string built from a plain literal ends at the
  // first NUL: std::string("{}\0{", 4) would shrink to "{}". Several numbers sit on a limit:
  // 18446744073709551615 is the largest unsigned 64-bit value and the next entry is one more,
  // while 9007199254740993 is 2^53 + 1, which a double cannot hold.
  const std::vector<std::string> inputs = {
      // taken
      "{}", "[]", " \t\r\n{ \"a\" : [ 1 , 2 ] }\n", "null", "true", "false", "0", "-0", "7",
      "-12", "\"\"", "[[[]],{}]", R"({"a":{"b":{"c":[null,true,false]}}})",
      R"({"a":1,"a":2})", "123456789012345", "1234567890123456", "9007199254740993",
      "18446744073709551615", "18446744073709551616", "-9223372036854775808",
      "-9223372036854775809", "123456789012345678901234567890", "0.1", "-0.0", "1e5", "1E+5",
      "2.5e-3", "1.7976931348623157e308", "4.9e-324", "2.4e-324", "1e-400", "-1e-400",
      "0.30000000000000004441", "100000000000000000000000e-10",
      R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0041\u00e9\u20ac\ud83d\ude00")", R"("\u0000x")",
      "\"h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", std::string("17440 \0\0\x0e]", 10),
      std::string("{}\0{", 4), "\"\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\"",
      // refused
      "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{,}", "[,1]", "{\"a\"}", "{\"a\" 1}", "{1:2}",
      "{} x", "{}{}", "nul", "tru", "True", "nullx", "01", "-", "+1", ".5", "1.", "1e", "1e+",
      "--1", "0x10", "1e999", "-1e999", "1e400000000000", "18446744073709551616e300",
      "\"abc", "\"a\nb\"", "\"\t\"", "\"\\x\"", "\"\\u12\"", "\"\\u12G4\"", R"("\ud800")",
      R"("\ud800\u0041")", R"("\udc00")", R"("\ud800x")", "\"\xC0\xAF\"", "\"\xC1\x81\"",
      "\"\xE0\x80\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"",
      "\"\x80\"", "\"\xC3\"", "\"\xE2\x82\"", "\xEF\xBB\xBF{}", std::string("[1,\0]", 5),
      std::string("\"a\0\"", 4), "[1 2]", "{\"a\":1 \"b\":2}", "[\"a\":1]", "'a'",
  };
  for (const std::string& input : inputs) {
    const std::string expected = libraryEvents(input);
    EXPECT_EQ(readerEvents(input), expected) << "input: " << input;
  }
}

TEST(JsonReader, AProjectTextAndDeepNestingReadAsTheLibraryReadsThem) {
  const std::string text = bw::serializeProject(bwtest::generateProject({300, 2, 7}));
  const std::string events = readerEvents(text);
  // Without this check, two refusals would compare equal below and the test would pass without
  // reading a project.
  EXPECT_NE(events, "refused");
  EXPECT_EQ(events, libraryEvents(text));
  // Nesting is counted on the heap, not on the call stack.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_EQ(readerEvents(deep), libraryEvents(deep));
  // One bracket more than was opened, met only after all 200000 levels have closed.
  EXPECT_EQ(readerEvents(deep + "]"), "refused");
}

// A handler that says stop ends the read there, as the parser's does.
TEST(JsonReader, AHandlerThatStopsEndsTheRead) {
  struct StopAtSecond : bwtest::JsonEventLog {
    int strings = 0;
    // The first string gives 1 < 2 and is logged by the base. The second gives 2 < 2, so && skips
    // the base call and returns false: "b" never reaches the log.
    bool string(std::string& s) { return ++strings < 2 && JsonEventLog::string(s); }
  } log;
  EXPECT_FALSE(bw::readJson(R"(["a","b","c"])", log));
  EXPECT_EQ(log.text, "[ s1:a ");
}

}  // namespace
