// The file operations on real temporary folders, including crashes in the middle of a write,
// a full file system and a folder the process may not write to.

#include "host/file_ops.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace bw::host {
namespace {

class FileOps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bw-host-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static void put(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string get(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // This program's temporary files left in the folder.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (isTempFileName(entry.path().filename().string())) found.push_back(entry.path());
    }
    return found;
  }
  fs::path dir_;
};

TEST_F(FileOps, ReadsUtf8AndDropsLeadingByteOrderMarks) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xEF\xBB\xBF{}", "{}"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFx\xEF\xBB\xBFy", "x\xEF\xBB\xBFy"},
      {"", ""},
      {"a\r\nb  ", "a\r\nb  "},
  };
  for (const auto& [bytes, text] : cases) {
    put(path("f.txt"), bytes);
    const auto r = readTextFileNow(path("f.txt"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(*r.value, text);
  }
  const std::string ascii(1001, 'a');  // read eight bytes at a time
  const std::string mixed = ascii + "\xC3\xA9" + ascii + "\xF0\x9F\x98\x80";
  put(path("long.txt"), mixed);
  EXPECT_EQ(*readTextFileNow(path("long.txt")).value, mixed);
  for (const std::string bad : {"\xff", "ab\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xe0\x80\xaf",
                                "\xf0\x80\x80\xaf", "\xf4\x90\x80\x80"}) {
    for (const std::string& before : {std::string(), ascii, std::string("abcdefgh")}) {
      put(path("bad.txt"), before + bad + "abcdefgh");
      EXPECT_EQ(readTextFileNow(path("bad.txt")).error, "stream did not contain valid UTF-8");
    }
  }
  // A file that says it is empty but is not (the kernel's files do) is read to its end.
  const auto status = readTextFileNow("/proc/self/status");
  ASSERT_TRUE(status.ok()) << status.error;
  EXPECT_NE(status.value->find("VmRSS:"), std::string::npos);
  const auto missing = readTextFileNow(path("missing.txt"));
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error, "No such file or directory (os error 2)");
  EXPECT_EQ(readTextFileNow(dir_.string()).error, "Is a directory (os error 21)");
}

// Reading refuses what is not a regular file, and anything above the size bound, before it
// reads it: /dev/zero would otherwise fill memory, and a named pipe would hang the worker.
TEST_F(FileOps, ReadsOnlyRegularFilesOfBoundedSize) {
  EXPECT_EQ(readTextFileNow("/dev/zero").error, "not a regular file");
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(readTextFileNow(path("pipe")).error, "not a regular file");
  {
    std::ofstream(path("big.bwproj")) << "";
  }
  fs::resize_file(path("big.bwproj"), kMaxReadBytes + 1);  // sparse: costs no disk
  EXPECT_EQ(readTextFileNow(path("big.bwproj")).error, "File too large (os error 27)");
  fs::resize_file(path("big.bwproj"), 3);
  EXPECT_TRUE(readTextFileNow(path("big.bwproj")).ok());
}

TEST_F(FileOps, FileExists) {
  put(path("f"), "x");
  fs::create_directory(path("d"));
  fs::create_symlink(path("f"), path("link"));
  fs::create_symlink(path("gone"), path("dangling"));
  EXPECT_TRUE(fileExistsNow(path("f")));
  EXPECT_TRUE(fileExistsNow(path("link")));
  EXPECT_FALSE(fileExistsNow(path("d")));
  EXPECT_FALSE(fileExistsNow(path("missing")));
  EXPECT_FALSE(fileExistsNow(path("dangling")));
  EXPECT_FALSE(fileExistsNow(""));
}

TEST_F(FileOps, WritesReplaceWholeFiles) {
  const std::string target = path("a/b/plan.bwproj");
  ASSERT_TRUE(writeTextFileNow(target, "\xe2\x82\xac").ok());  // folders are created
  EXPECT_EQ(get(target), "\xe2\x82\xac");
  EXPECT_FALSE(fs::exists(target + ".tmp"));

  put(target, std::string(5000, 'x'));
  ASSERT_TRUE(writeTextFileNow(target, "kort").ok());
  EXPECT_EQ(get(target), "kort");  // no tail of the longer old file

  // A user's own file named like a temporary file is not ours: it stays as it is.
  put(target + ".tmp", "eigen reservekopie");
  ASSERT_TRUE(writeTextFileNow(target, "nieuw").ok());
  EXPECT_EQ(get(target), "nieuw");
  EXPECT_EQ(get(target + ".tmp"), "eigen reservekopie");

  // A read-only target is replaced and keeps its permission bits.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  ASSERT_TRUE(writeTextFileNow(target, "weer nieuw").ok());
  EXPECT_EQ(get(target), "weer nieuw");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read);

  // Through a symbolic link: the file it points to is replaced, the link stays a link.
  put(path("real.bwproj"), "oud");
  fs::create_symlink("real.bwproj", path("link.bwproj"));
  ASSERT_TRUE(writeTextFileNow(path("link.bwproj"), "via link").ok());
  EXPECT_TRUE(fs::is_symlink(path("link.bwproj")));
  EXPECT_EQ(get(path("real.bwproj")), "via link");

  // A folder standing at the target is not emptied: the write fails and keeps it.
  fs::create_directories(path("folder/inside"));
  const auto r = writeTextFileNow(path("folder"), "x");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("(os error "), std::string::npos);
  EXPECT_TRUE(fs::exists(path("folder/inside")));
}

// Only this program's own marked temporary files are ever removed: another program's file of any
// name ("plan.bwproj.tmp", a link, a file of another writer named like ours) stays untouched, and
// a leftover of ours that a killed write left is cleared by the next write of the same target.
TEST_F(FileOps, OnlyOurOwnStaleTemporaryFilesAreRemoved) {
  const std::string target = path("plan.bwproj");
  put(path("unrelated.txt"), "niet aankomen");
  fs::create_symlink(path("unrelated.txt"), target + ".tmp");
  put(path("taken.csv.tmp"), "van een ander programma");
  put(path(".plan.bwproj.balkwerk-0123456789.tmp"), "half geschreven");  // ours, killed
  put(path(".ander.bwproj.balkwerk-abcdefghij.tmp"), "van een ander doel");
  put(path(".plan.bwproj.balkwerk-ABCDEFGHIJ.tmp"), "niet ons teken");
  ASSERT_TRUE(writeTextFileNow(target, "nieuw").ok());
  EXPECT_EQ(get(target), "nieuw");
  EXPECT_TRUE(fs::is_symlink(target + ".tmp"));
  EXPECT_EQ(get(path("unrelated.txt")), "niet aankomen");
  EXPECT_EQ(get(path("taken.csv.tmp")), "van een ander programma");
  EXPECT_FALSE(fs::exists(path(".plan.bwproj.balkwerk-0123456789.tmp")));
  EXPECT_TRUE(fs::exists(path(".ander.bwproj.balkwerk-abcdefghij.tmp")));
  EXPECT_TRUE(fs::exists(path(".plan.bwproj.balkwerk-ABCDEFGHIJ.tmp")));

  // A read-only target, written twice, leaves nothing behind.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(writeTextFileNow(target, "weer").ok());
  ASSERT_TRUE(writeTextFileNow(target, "en weer").ok());
  EXPECT_EQ(get(target), "en weer");

  // A failed write takes its temporary file away.
  const auto refused = writeBase64FileNow(target, "!!!!");
  EXPECT_FALSE(refused.ok());
  fs::create_directories(path("folder/inside"));
  EXPECT_FALSE(writeTextFileNow(path("folder"), "x").ok());
  EXPECT_EQ(leftovers(), std::vector<std::string>{path(".ander.bwproj.balkwerk-abcdefghij.tmp")});

  // A target whose name leaves no room for the mark still gets a temporary file of its own.
  std::string name = std::string(120, 'x');
  for (int i = 0; i < 60; ++i) name += "\xC3\xA9";  // é, two bytes each
  name += ".bwproj";
  ASSERT_TRUE(writeTextFileNow(path(name), "lang").ok()) << name.size();
  EXPECT_EQ(get(path(name)), "lang");
}

// Writers in separate processes replace one target over and over, started at staggered moments:
// the target always exists and always holds one writer's whole text.
TEST_F(FileOps, ConcurrentWritersAlwaysLeaveOneWholeFile) {
  const std::string target = path("plan.bwproj");
  const std::string texts[] = {std::string(150000, 'a'), std::string(90000, 'b') + "einde"};
  std::mt19937 random(4242);
  for (int round = 0; round < 200; ++round) {
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
      if (w == 1) ::usleep(static_cast<useconds_t>(random() % 3000));
      children[w] = ::fork();
      ASSERT_GE(children[w], 0);
      if (children[w] == 0) _exit(writeTextFileNow(target, texts[w]).ok() ? 0 : 1);
    }
    for (pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    const std::string now = get(target);
    ASSERT_TRUE(now == texts[0] || now == texts[1]) << "round " << round << ": " << now.size();
  }
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileOps, WritesBase64) {
  ASSERT_TRUE(writeBase64FileNow(path("a.pdf"), "JVBERi0=\n").ok());
  EXPECT_EQ(get(path("a.pdf")), "%PDF-");
  put(path("b.pdf"), "old");
  EXPECT_EQ(writeBase64FileNow(path("b.pdf"), "JVBE\nRi0=").error, "Invalid symbol 10, offset 4.");
  EXPECT_EQ(writeBase64FileNow(path("b.pdf"), "JVBERi0").error, "Invalid padding");
  EXPECT_EQ(get(path("b.pdf")), "old");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileOps, AppPathsLiveInTheDataFolder) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("XDG_DATA_HOME", path("data").c_str(), 1);
  const auto first = appPathsNow();
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.value->autosave, path("data/nl.balkwerk.planner/autosave.bwproj"));
  EXPECT_EQ(first.value->session, path("data/nl.balkwerk.planner/session.json"));
  EXPECT_TRUE(fs::is_directory(path("data/nl.balkwerk.planner")));
  EXPECT_EQ(appPathsNow().value, first.value);

  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", path("home").c_str(), 1);
  EXPECT_EQ(appPathsNow().value->session,
            path("home/.local/share/nl.balkwerk.planner/session.json"));
  ::unsetenv("HOME");
  EXPECT_EQ(appPathsNow().error, "unknown path");

  put(path("blocker"), "a file where the data folder should go");
  ::setenv("XDG_DATA_HOME", path("blocker").c_str(), 1);
  EXPECT_EQ(appPathsNow().error, "Not a directory (os error 20)");

  if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1); else ::unsetenv("HOME");
}

// A child process writes two large versions in turn and is killed at arbitrary moments: the
// file left behind is always one whole version.
TEST_F(FileOps, KilledWriterLeavesOneWholeVersion) {
  const std::string target = path("plan.bwproj");
  const std::string a(300000, 'a');
  const std::string b = std::string(200000, 'b') + "einde";
  ASSERT_TRUE(writeTextFileNow(target, a).ok());
  std::mt19937 random(12345);
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) writeTextFileNow(target, i % 2 ? a : b);
    }
    ::usleep(static_cast<useconds_t>(1000 + random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string now = get(target);
    EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
  ASSERT_TRUE(writeTextFileNow(target, "klaar").ok());  // the killed writes' leftovers go
  EXPECT_EQ(get(target), "klaar");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(FileOps, AWriterHoldsALockOnItsTemporaryFile) {
  // Another writer tells a live temporary file from a stale one by its lock alone.
  const std::string target = path("groot.bwproj");
  const std::string big(40u << 20, 'x');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) writeTextFileNow(target, big);
  }
  bool sawLocked = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!sawLocked && std::chrono::steady_clock::now() < until) {
    for (const std::string& temp : leftovers()) {
      const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) sawLocked = true;
      ::close(fd);
    }
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(sawLocked) << "the temporary file of a running write was never locked";
}

TEST_F(FileOps, StaleTemporaryFilesAreRemovedAtStart) {
  const std::string stale = path(".autosave.bwproj.balkwerk-k1lledwr1t.tmp");  // killed write
  const std::string held = path(".session.json.balkwerk-wr1t1ngn0w.tmp");      // being written
  put(stale, "half");
  put(held, "held");
  put(path("autosave.bwproj"), "whole");
  put(path("notities.tmp"), "eigen");  // the user's own file
  fs::create_symlink(path("autosave.bwproj"), path(".x.balkwerk-l1nkl1nkl1.tmp"));
  const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_EQ(removeStaleTempFiles(dir_.string()), 1u);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::is_symlink(path(".x.balkwerk-l1nkl1nkl1.tmp")));  // never followed or removed
  EXPECT_EQ(get(path("autosave.bwproj")), "whole");
  EXPECT_EQ(get(path("notities.tmp")), "eigen");
  ::close(fd);
  EXPECT_EQ(removeStaleTempFiles((dir_ / "ontbreekt").string()), 0u);
}

TEST_F(FileOps, StampsTellAnotherProgramsChange) {
  const std::string file = path("plan.bwproj");
  EXPECT_FALSE(*fileStampNow(file).value);  // no file: no stamp
  ASSERT_TRUE(writeTextFileNow(file, "versie een").ok());
  const FileStamp first = **fileStampNow(file).value;
  EXPECT_EQ(first.size, 10u);
  EXPECT_EQ(first.contentHash, contentHash("versie een"));
  EXPECT_TRUE((**fileStampNow(file).value).sameContent(first));
  // The same bytes written anew (another file, another time): the same content.
  ASSERT_TRUE(writeTextFileNow(file, "versie een").ok());
  EXPECT_TRUE((**fileStampNow(file).value).sameContent(first));
  // Other bytes of the same length: changed, also when the change keeps the file's time.
  put(file, "versie twe");
  EXPECT_FALSE((**fileStampNow(file).value).sameContent(first));
  const timespec times[2] = {{0, UTIME_OMIT}, {first.modifiedNs / 1000000000,
                                               first.modifiedNs % 1000000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const FileStamp sameTime = **fileStampNow(file).value;
  ASSERT_EQ(sameTime.modifiedNs, first.modifiedNs);
  ASSERT_EQ(sameTime.size, first.size);
  EXPECT_FALSE(sameTime.sameContent(first));
  // A large file, read in pieces, hashes as its bytes do whole; fed in pieces of any size, the
  // hash is the same; one byte changed anywhere changes it.
  std::string large(200'003, 'x');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i * 7 % 26);
  put(file, large);
  EXPECT_EQ((**fileStampNow(file).value).contentHash, contentHash(large));
  for (const std::size_t piece : {1u, 5u, 31u, 32u, 33u, 4097u}) {
    ContentHasher pieces;
    for (std::size_t at = 0; at < large.size(); at += piece) {
      pieces.add(std::string_view(large).substr(at, piece));
    }
    EXPECT_EQ(pieces.value(), contentHash(large)) << piece;
  }
  for (const std::size_t at : {0u, 7u, 31u, 32u, 100'000u, 199'999u, 200'002u}) {
    std::string changed = large;
    changed[at] ^= 1;
    EXPECT_NE(contentHash(changed), contentHash(large)) << at;
  }
  EXPECT_NE(contentHash(std::string(5, '\0')), contentHash(std::string(6, '\0')));
  fs::create_directories(path("map"));
  EXPECT_FALSE(*fileStampNow(path("map")).value);
}

TEST_F(FileOps, FullFileSystemFailsAndKeepsTheOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string mountPoint = path("small");
  fs::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount tmpfs here";
  }
  const std::string target = mountPoint + "/plan.bwproj";
  ASSERT_TRUE(writeTextFileNow(target, "oud").ok());
  const auto r = writeTextFileNow(target, std::string(200000, 'x'));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, "No space left on device (os error 28)");
  EXPECT_EQ(get(target), "oud");
  // The failed write freed its space again: a smaller text fits.
  EXPECT_FALSE(fs::exists(target + ".tmp"));
  EXPECT_TRUE(writeTextFileNow(target, std::string(40000, 'y')).ok());
  ::umount(mountPoint.c_str());
}

TEST_F(FileOps, UnwritableFolderFailsAndKeepsTheOldFile) {
  const std::string folder = path("locked");
  fs::create_directory(folder);
  const std::string target = folder + "/plan.bwproj";
  put(target, "oud");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  fs::permissions(dir_, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root ignores permission bits: write as an unprivileged user instead.
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) _exit(3);
    }
    const auto r = writeTextFileNow(target, "nieuw");
    const std::string report = r.ok() ? "ok" : r.error;
    (void)!::write(pipeFds[1], report.data(), report.size());
    _exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) report.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(report, "Permission denied (os error 13)");
  EXPECT_EQ(get(target), "oud");
}

}  // namespace
}  // namespace bw::host
