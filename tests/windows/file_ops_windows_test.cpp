// The file operations on Windows semantics: files other programs hold open, the read-only
// mark, long paths, names outside the code page, and the lock that tells a writer's temporary
// file from a leftover.

#include "host/file_ops.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace bw::host {
namespace {

namespace fs = std::filesystem;

std::wstring wide(const std::string& text) {
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

fs::path pathOf(const std::string& text) {
  return fs::path(wide(text));
}

std::string text(const fs::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

// The long form, as the program opens files: a test handle reaches every path the program does.
std::wstring longForm(const std::string& path) {
  std::wstring w = wide(path);
  for (wchar_t& c : w) {
    if (c == L'/') c = L'\\';
  }
  return LR"(\\?\)" + w;
}

HANDLE openHeld(const std::string& path, DWORD share) {
  return ::CreateFileW(longForm(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = text((fs::temp_directory_path() / ("bw-win-" + std::string(info->name()) + "-" +
                                             std::to_string(::GetCurrentProcessId())))
                   .lexically_normal());
    removeAll();
    fs::create_directories(pathOf(dir));
  }
  void TearDown() override { removeAll(); }
  // Through the long form, which reaches the deep folders too; read-only files are made
  // writable first, as removing them fails otherwise.
  void removeAll() const {
    std::error_code ignored;
    const fs::path root(longForm(dir));
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root, ignored);
  }
  std::string at(const std::string& name) const { return dir + "\\" + name; }
  std::string read(const std::string& path) const {
    const auto answer = readTextFileNow(path);
    EXPECT_TRUE(answer.ok()) << answer.error;
    return answer.value.value_or("");
  }
  // Every name in the folder, so that a left temporary file or a mangled name shows.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(pathOf(dir))) {
      found.push_back(text(entry.path().filename()));
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string dir;
};

TEST_F(WindowsFiles, ReplacesATargetAnotherProgramReadsWithDeleteSharing) {
  const std::string plan = at("plan.bwproj");
  ASSERT_TRUE(replaceFile(plan, "oud").ok());
  // A sync client or a viewer that opens files the friendly way and keeps them open.
  HANDLE reader = openHeld(plan, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const auto written = replaceFile(plan, "nieuw");
  char seen[8] = {};
  DWORD got = 0;
  ASSERT_TRUE(::ReadFile(reader, seen, sizeof seen, &got, nullptr));
  ::CloseHandle(reader);
  // The reader goes on reading the text it opened, whatever happened to the name.
  EXPECT_EQ(std::string(seen, got), "oud");
  if (written.ok()) {
    // NTFS on Windows 10 and later: the rename frees the name at once.
    EXPECT_EQ(read(plan), "nieuw");
  } else {
    // File systems without that rename (and Wine) keep the name taken while the file is open:
    // after the retries the write fails with the system's words, the old text intact.
    EXPECT_TRUE(written.error.ends_with("(os error 5)") || written.error.ends_with("(os error 32)"))
        << written.error;
    EXPECT_EQ(read(plan), "oud");
  }
  EXPECT_EQ(names(), std::vector<std::string>{"plan.bwproj"});
}

TEST_F(WindowsFiles, WaitsForAProgramThatHoldsTheTargetForAMoment) {
  const std::string plan = at("plan.bwproj");
  ASSERT_TRUE(replaceFile(plan, "oud").ok());
  // A virus scanner: no delete sharing, let go after a short look.
  HANDLE scanner = openHeld(plan, FILE_SHARE_READ);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  std::thread release([scanner] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::CloseHandle(scanner);
  });
  const auto written = replaceFile(plan, "nieuw");
  release.join();
  ASSERT_TRUE(written.ok()) << written.error;
  EXPECT_EQ(read(plan), "nieuw");
  EXPECT_EQ(names(), std::vector<std::string>{"plan.bwproj"});
}

TEST_F(WindowsFiles, ATargetHeldWithoutDeleteSharingFailsAndKeepsTheOldText) {
  const std::string plan = at("plan.bwproj");
  ASSERT_TRUE(replaceFile(plan, "oud").ok());
  HANDLE holder = openHeld(plan, FILE_SHARE_READ);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const auto written = replaceFile(plan, "nieuw");
  ::CloseHandle(holder);
  ASSERT_FALSE(written.ok());
  // The system's own words and the code, as on every system.
  EXPECT_NE(written.error.find("(os error "), std::string::npos) << written.error;
  EXPECT_GT(written.error.find("(os error "), 0u) << written.error;
  EXPECT_EQ(read(plan), "oud");
  EXPECT_EQ(names(), std::vector<std::string>{"plan.bwproj"});  // no temporary file left
}

TEST_F(WindowsFiles, AReadOnlyTargetIsReplacedAndStaysReadOnly) {
  const std::string plan = at("plan.bwproj");
  ASSERT_TRUE(replaceFile(plan, "oud").ok());
  ASSERT_TRUE(::SetFileAttributesW(longForm(plan).c_str(), FILE_ATTRIBUTE_READONLY));
  const auto written = replaceFile(plan, "nieuw");
  ASSERT_TRUE(written.ok()) << written.error;
  EXPECT_EQ(read(plan), "nieuw");
  const DWORD attributes = ::GetFileAttributesW(longForm(plan).c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(names(), std::vector<std::string>{"plan.bwproj"});
}

TEST_F(WindowsFiles, NamesOutsideTheCodePageAndLongPathsReadWriteAndList) {
  // é, ë, the Dutch ĳ and an emoji (outside the basic plane: a surrogate pair in UTF-16).
  const std::string folder = "Projecten \xC3\xA9\xC3\xAB \xC4\xB3 \xF0\x9F\x8F\x97";
  std::string deep = at(folder);
  while (deep.size() < 300) deep += "\\submap-met-een-lange-naam";
  const std::string plan = deep + "\\Bouwplan \xC3\xA9\xC3\xAB\xC4\xB3 \xF0\x9F\x98\x80.bwproj";
  ASSERT_GT(plan.size(), 260u);
  const auto written = replaceFile(plan, "{\"naam\":\"\xC3\xA9\"}");
  ASSERT_TRUE(written.ok()) << written.error;
  EXPECT_TRUE(fileExistsNow(plan));
  EXPECT_EQ(read(plan), "{\"naam\":\"\xC3\xA9\"}");
  EXPECT_EQ(listFilesNow(deep, "Bouwplan", ".bwproj"), std::vector<std::string>{plan});
  const auto stamp = fileStampNow(plan);
  ASSERT_TRUE(stamp.ok() && stamp.value->has_value()) << stamp.error;
  EXPECT_EQ((*stamp.value)->size, 13u);
  EXPECT_TRUE((*stamp.value)->folder.exists);
  EXPECT_EQ((*stamp.value)->folder, folderOfNow(plan));
  EXPECT_EQ(names(), std::vector<std::string>{folder});
}

TEST_F(WindowsFiles, ANameWindowsForbidsIsRefusedNotMangled) {
  for (const std::string bad : {"plan<1>.bwproj", "plan?.bwproj", "a:b.bwproj", "plan|x.bwproj"}) {
    const auto written = replaceFile(at(bad), "tekst");
    EXPECT_FALSE(written.ok()) << bad;
    EXPECT_NE(written.error.find("(os error "), std::string::npos) << written.error;
  }
  EXPECT_TRUE(names().empty());
}

TEST_F(WindowsFiles, AFolderWhereTheFileShouldBe) {
  // An empty folder gives way, as it does elsewhere; one with something in it does not.
  const std::string empty = at("leeg.bwproj");
  fs::create_directory(pathOf(empty));
  const auto replaced = replaceFile(empty, "plan");
  ASSERT_TRUE(replaced.ok()) << replaced.error;
  EXPECT_EQ(read(empty), "plan");

  const std::string full = at("vol.bwproj");
  fs::create_directory(pathOf(full));
  ASSERT_TRUE(replaceFile(full + "\\binnen.txt", "x").ok());
  const auto refused = replaceFile(full, "plan");
  EXPECT_FALSE(refused.ok());
  EXPECT_TRUE(fs::is_directory(pathOf(full)));
  EXPECT_EQ(read(full + "\\binnen.txt"), "x");
  EXPECT_FALSE(readBytesFileNow(full).ok());  // a folder is never read as a file
  const auto stamp = fileStampNow(full);
  ASSERT_TRUE(stamp.ok()) << stamp.error;
  EXPECT_FALSE(stamp.value->has_value());  // nor stamped as one
  EXPECT_EQ(names(), (std::vector<std::string>{"leeg.bwproj", "vol.bwproj"}));
}

TEST_F(WindowsFiles, AWritersLockKeepsItsTemporaryFileFromTheSweep) {
  const std::string marked = at(".plan.bwproj.balkwerk-abcdefghij.tmp");
  ASSERT_TRUE(isTempFileName(".plan.bwproj.balkwerk-abcdefghij.tmp"));
  ASSERT_TRUE(replaceFile(marked, "half").ok());
  ASSERT_TRUE(replaceFile(at("plan.bwproj.tmp"), "van de gebruiker").ok());
  // A second writer, still busy: its file is open and locked.
  HANDLE writer = ::CreateFileW(longForm(marked).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  OVERLAPPED at0{};
  ASSERT_TRUE(::LockFileEx(writer, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at0));
  EXPECT_EQ(removeStaleTempFiles(dir), 0u);
  EXPECT_TRUE(fileExistsNow(marked));
  ::CloseHandle(writer);
  // Killed half-way: nobody holds it now, so it goes; the user's own file stays.
  EXPECT_EQ(removeStaleTempFiles(dir), 1u);
  EXPECT_EQ(names(), std::vector<std::string>{"plan.bwproj.tmp"});
}

TEST_F(WindowsFiles, SystemTextsAndTheDataFolder) {
  const std::string missing = systemError(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(missing.ends_with(" (os error 2)")) << missing;
  EXPECT_GT(missing.size(), std::string(" (os error 2)").size());
  EXPECT_EQ(missing.find('\r'), std::string::npos);

  const auto read = readTextFileNow(at("er-niet.bwproj"));
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(read.error.ends_with(" (os error 2)")) << read.error;

  // The roaming application data, as the system names it.
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  ASSERT_NE(appData, nullptr);
  EXPECT_EQ(pathOf(roamingDataFolder()), fs::path(appData));
  const auto paths = appPathsNow();
  ASSERT_TRUE(paths.ok()) << paths.error;
  EXPECT_EQ(pathOf(paths.value->autosave).parent_path(), fs::path(appData) / "nl.balkwerk.planner");
  EXPECT_TRUE(fs::is_directory(pathOf(paths.value->autosave).parent_path()));
}

}  // namespace
}  // namespace bw::host
