/*
 * Turns project names into usable file names, writes and reads the session record as JSON, and
 * recognises recovery files by name alone. The tests work on literal text and share no state, so
 * their order does not matter and the paths need not exist. Reading a record forgives wrong or
 * unknown fields, but text that is not an object, or is too long, gives no record at all.
 */
#include "app/file_names.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(FileNames, SafeFileNameAndBaseName) {
  // A run of spaces and forbidden characters becomes one hyphen, so " / " and ": " each leave a
  // single "-".
  EXPECT_EQ(safeFileName("Dak / Gevel: fase 2", "bwproj"), "Dak-Gevel-fase-2.bwproj");
  EXPECT_EQ(safeFileName("", "bwproj"), "Project.bwproj");
  EXPECT_EQ(safeFileName("  \t ", "csv"), "Project.csv");
  // The literal is split because "\x01b" would be read as one longer hex escape.
  EXPECT_EQ(safeFileName("a\x01" "b", "pdf"), "a-b.pdf");
  EXPECT_EQ(safeFileName("Café\xe2\x80\x83Noord\xef\xbb\xbf", "csv"), "Café-Noord.csv");
  EXPECT_EQ(safeFileName("x<>y", "csv"), "x-y.csv");
  EXPECT_EQ(baseName("/a/b/Dak.bwproj"), "Dak.bwproj");
  EXPECT_EQ(baseName("C:\\plannen\\Dak.bwproj"), "Dak.bwproj");
  // Nothing follows the last separator, so the whole path comes back instead of an empty name.
  EXPECT_EQ(baseName("/a/b/"), "/a/b/");
  EXPECT_EQ(baseName(""), "");
  EXPECT_EQ(bytesToBase64("%PDF"), "JVBERg==");
}

TEST(SessionRecord, CompactAndLenient) {
  EXPECT_EQ(serializeSessionRecord({std::string("C:\\a \"b\".bwproj"), false}),
            R"({"filePath":"C:\\a \"b\".bwproj","useAutosave":false})");
  EXPECT_EQ(serializeSessionRecord({std::nullopt, true}), R"({"filePath":null,"useAutosave":true})");
  EXPECT_EQ(parseSessionRecord(R"({"filePath":"/x","useAutosave":false})"),
            (SessionRecord{std::string("/x"), false}));
  // A field of the wrong type counts as absent: the number gives no path, and the text "true"
  // gives false.
  EXPECT_EQ(parseSessionRecord(R"({"filePath":5,"useAutosave":"true","x":1})"),
            (SessionRecord{std::nullopt, false}));
  EXPECT_EQ(parseSessionRecord(R"({"useAutosave":true})"), (SessionRecord{std::nullopt, true}));
  for (const char* none : {"", "[]", "null", "{", "\"x\"", "42"}) {
    EXPECT_FALSE(parseSessionRecord(none)) << none;
  }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(SessionRecord, AHugeRecordIsNoRecord) {
  // The path alone fills the limit, so the JSON around it takes the record over.
  const std::string path(kMaxSessionRecordBytes, 'a');
  EXPECT_FALSE(parseSessionRecord(R"({"filePath":")" + path + R"("})"));
  const std::string fits(1000, 'a');
  EXPECT_EQ(parseSessionRecord(R"({"filePath":")" + fits + R"("})")->filePath, fits);
}

TEST(RecoveryFiles, NamesAndRecognition) {
  EXPECT_EQ(recoveryFileName(2026, 3, 7, 9, 5, 1), "herstel-20260307-090501.bwproj");
  const std::pair<const char*, bool> cases[] = {
      {"/data/herstel-20260307-090501.bwproj", true}, {"herstel-20260307-090501.bwproj", true},
      {"C:\\x\\herstel-20261231-235959.bwproj", true}, {"/data/herstel-2026037-090501.bwproj", false},
      {"/data/herstel-20260307_090501.bwproj", false}, {"/data/plan.bwproj", false},
      {"/data/herstel-20260307-090501.bwproj.tmp", false}, {"/data/Herstel-20260307-090501.bwproj", false},
  };
  for (const auto& [path, recovery] : cases) EXPECT_EQ(isRecoveryFile(path), recovery) << path;
}

}  // namespace
}  // namespace bw
