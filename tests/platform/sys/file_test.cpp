#include "platform/sys/file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

// The program's own fsync takes the place of the C library's, so the tests can count the
// syncs a write makes.
namespace {
std::atomic<int> g_fsyncCalls{0};
}
extern "C" int fsync(int fd) {
  g_fsyncCalls.fetch_add(1);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

class FileTest : public ::testing::Test {
protected:
  qzrtest::TempDir dir;
  fs::path at(const char* name) const { return dir.path() / name; }
};

TEST_F(FileTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaryBehind) {
  ASSERT_TRUE(sys::writeFileAtomic(at("a.txt"), "first"));
  ASSERT_TRUE(sys::writeFileAtomic(at("a.txt"), "second, longer"));
  EXPECT_EQ(sys::readFile(at("a.txt")), "second, longer");
  EXPECT_EQ(sys::listDirectory(dir.path()), std::vector<std::string>{"a.txt"});
}

unsigned createdModeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What the client writes is its user's own: every way of making a file or folder gives it
// to the owner alone unless the caller asks for other bits; a folder already there keeps
// its mode.
TEST_F(FileTest, NewFilesAndFoldersArePrivateUnlessAskedOtherwise) {
  const mode_t oldMask = ::umask(022);
  ASSERT_TRUE(sys::createDirectories(at("kept")));
  ::chmod(at("kept").c_str(), 0755);
  struct Case {
    const char* name;
    bool (*make)(const fs::path&);
    unsigned mode;
  } cases[] = {
      {"atomic", [](const fs::path& p) { return sys::writeFileAtomic(p, "x"); }, 0600},
      {"atomic-shared", [](const fs::path& p) { return sys::writeFileAtomic(p, "x", 0644); }, 0644},
      {"later", [](const fs::path& p) { sys::writeFileAtomicLater(p, "x"); sys::waitForLaterWrites(); return true; }, 0600},
      {"append", [](const fs::path& p) { return sys::appendFile(p, "x"); }, 0600},
      {"empty", [](const fs::path& p) { return sys::createEmptyFile(p); }, 0600},
      {"folders/a/b", [](const fs::path& p) { return sys::createDirectories(p); }, 0700},
      {"folders/a", nullptr, 0700},
      {"kept/new", [](const fs::path& p) { return sys::createDirectories(p); }, 0700},
      {"kept", nullptr, 0755},
      {"shared/a", [](const fs::path& p) { return sys::createDirectories(p, 0755); }, 0755},
  };
  for (const auto& c : cases) {
    if (c.make) ASSERT_TRUE(c.make(at(c.name))) << c.name;
  }
  for (const auto& c : cases) EXPECT_EQ(createdModeOf(at(c.name)), c.mode) << c.name;
  ::umask(oldMask);
}

// A save killed between writing its new file and the rename leaves "<name>.tmp-XXXXXX"
// behind; only such files, and only old enough not to belong to a save still running, go.
TEST_F(FileTest, StaleSaveTempsAreRemovedAndNothingElse) {
  const double now = 1700000000;
  struct Case {
    const char* name;
    double age;  // seconds before `now` of its last change
    bool removed;
  } cases[] = {
      {"qzrUserStock.plist.tmp-a1B2c3", 3600, true},
      {"Trend/600000.data.tmp-000000", 60, true},
      {"deep/er/x.tmp-ZZZZZZ", 5, true},
      {"fresh.plist.tmp-a1B2c3", 0.5, false},
      {"notes.tmp-12345", 3600, false},
      {"notes.tmp-1234567", 3600, false},
      {"notes.tmp-ab_def", 3600, false},
      {"notes.tmp-abcdef.bak", 3600, false},
      {".tmp-abcdef", 3600, false},
      {"notes.tmp", 3600, false},
      {"qzrUserStock.plist", 3600, false},
  };
  const fs::path root = at("home");
  for (const auto& c : cases) {
    const fs::path file = root / c.name;
    ASSERT_TRUE(sys::createDirectories(file.parent_path()));
    ASSERT_TRUE(sys::writeFileAtomic(file, "x"));
    const auto changed = static_cast<time_t>(now - c.age);
    struct timespec times[2] = {{changed, 0}, {changed, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
  // A folder and a link of the pattern are not saves' files; the link's target stays too.
  ASSERT_TRUE(sys::createDirectories(root / "folder.tmp-abcdef"));
  ASSERT_TRUE(sys::writeFileAtomic(at("outside.tmp-abcdef"), "x"));
  struct timespec old[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, at("outside.tmp-abcdef").c_str(), old, 0), 0);
  fs::create_symlink(at("outside.tmp-abcdef"), root / "link.tmp-abcdef");

  EXPECT_EQ(sys::removeStaleSaveTemps(root, now - 2), 3u);
  for (const auto& c : cases) EXPECT_EQ(sys::exists(root / c.name), !c.removed) << c.name;
  EXPECT_TRUE(sys::isDirectory(root / "folder.tmp-abcdef"));
  EXPECT_TRUE(fs::is_symlink(root / "link.tmp-abcdef"));
  EXPECT_TRUE(sys::exists(at("outside.tmp-abcdef")));
  EXPECT_EQ(sys::removeStaleSaveTemps(at("absent"), now), 0u);
}

// Writes asked for while the background queue is busy: in order, the newest bytes of a file
// written once (the file already holds "3" when the request for "2" is reported), and each
// request's result reported, a failure included. The queue is held inside the first write's
// report, so the later requests are all asked for while it is busy, however late the queue
// starts.
TEST_F(FileTest, LaterWritesKeepTheirOrderAndWriteTheNewestBytesOnce) {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::string> reported;  // touched on the writing queue only, read after the wait
  sys::writeFileAtomicLater(at("a.txt"), "1", 0644, [&started, released](bool) {
    started.set_value();
    released.wait();
  });
  started.get_future().wait();
  const auto report = [&](const char* name) {
    return [&reported, this, name](bool ok) {
      reported.push_back(std::string(name) + (ok ? " " + sys::readFile(at("a.txt")).value_or("?") : " failed"));
    };
  };
  sys::writeFileAtomicLater(at("a.txt"), "2", 0644, report("two"));
  sys::writeFileAtomicLater(at("missing/b.txt"), "x", 0644, report("missing"));
  sys::writeFileAtomicLater(at("a.txt"), "3", 0600, report("three"));
  release.set_value();
  sys::waitForLaterWrites();
  EXPECT_EQ(reported, (std::vector<std::string>{"two 3", "three 3", "missing failed"}));
  struct stat st {};
  ASSERT_EQ(::stat(at("a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(sys::listDirectory(dir.path()), std::vector<std::string>{"a.txt"});
}

ino_t inodeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A kept file is synced before it replaces the old one; a cache is never synced, and is not
// written at all when it already holds the bytes with the asked mode (the same inode stays).
TEST_F(FileTest, CacheWritesSkipUnchangedBytesAndNeverSync) {
  int syncs = g_fsyncCalls.load();
  ASSERT_TRUE(sys::writeFileAtomic(at("kept.txt"), "kept"));
  EXPECT_EQ(g_fsyncCalls.load() - syncs, 1);

  struct Case {
    const char* what;
    const char* bytes;
    unsigned mode;
    bool replaced;
  };
  const Case cases[] = {
      {"a new cache", "answer 1", 0600, true},
      {"the same bytes", "answer 1", 0600, false},
      {"other bytes of the same size", "answer 2", 0600, true},
      {"the same bytes again", "answer 2", 0600, false},
      {"longer bytes", "answer 2, longer", 0600, true},
      {"the same bytes with other permission bits", "answer 2, longer", 0640, true},
      {"nothing", "", 0640, true},
      {"nothing again", "", 0640, false},
  };
  const fs::path cache = at("ReportPage/1.data");
  ASSERT_TRUE(sys::createDirectories(cache.parent_path()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ino_t before = inodeOf(cache);
    syncs = g_fsyncCalls.load();
    ASSERT_TRUE(sys::writeCacheFile(cache, c.bytes, c.mode));
    EXPECT_EQ(g_fsyncCalls.load(), syncs);
    EXPECT_EQ(sys::readFile(cache), c.bytes);
    EXPECT_EQ(createdModeOf(cache), c.mode);
    EXPECT_EQ(inodeOf(cache) != before, c.replaced);
    EXPECT_EQ(sys::listDirectory(cache.parent_path()), std::vector<std::string>{"1.data"});
  }
  EXPECT_FALSE(sys::writeCacheFile(at("missing/1.data"), "x"));
  EXPECT_FALSE(sys::exists(at("missing")));
  ASSERT_TRUE(sys::createDirectories(at("folder.data")));
  EXPECT_FALSE(sys::writeCacheFile(at("folder.data"), "x"));
}

TEST_F(FileTest, AtomicWriteIntoAMissingFolderFailsWithoutCreatingIt) {
  EXPECT_FALSE(sys::writeFileAtomic(at("missing/a.txt"), "x"));
  EXPECT_FALSE(sys::exists(at("missing")));
}

TEST_F(FileTest, ReadAnswersNothingForMissingFilesAndFolders) {
  EXPECT_EQ(sys::readFile(at("none")), std::nullopt);
  EXPECT_EQ(sys::readFile(dir.path()), std::nullopt);
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  EXPECT_EQ(sys::readFile(at("fifo")), std::nullopt);  // answers at once, without a writer
  ASSERT_TRUE(sys::writeFileAtomic(at("bin"), std::string("\0\x01\xff\r\n", 5)));
  EXPECT_EQ(sys::readFile(at("bin")), std::string("\0\x01\xff\r\n", 5));
}

TEST_F(FileTest, RemoveAnswersTrueOnlyWhenSomethingExisted) {
  ASSERT_TRUE(sys::writeFileAtomic(at("f"), "x"));
  ASSERT_TRUE(sys::createDirectories(at("d/e/f")));
  ASSERT_TRUE(sys::writeFileAtomic(at("d/e/f/g"), "x"));
  EXPECT_TRUE(sys::removePath(at("f")));
  EXPECT_FALSE(sys::removePath(at("f")));
  EXPECT_TRUE(sys::removePath(at("d")));
  EXPECT_FALSE(sys::exists(at("d")));
  EXPECT_FALSE(sys::removePath(at("never")));
}

TEST_F(FileTest, CreateEmptyFileMakesParentsAndKeepsExistingContents) {
  ASSERT_TRUE(sys::createEmptyFile(at("x/y/z.plist")));
  EXPECT_EQ(sys::fileSize(at("x/y/z.plist")), 0u);
  ASSERT_TRUE(sys::writeFileAtomic(at("x/y/z.plist"), "kept"));
  ASSERT_TRUE(sys::createEmptyFile(at("x/y/z.plist")));
  EXPECT_EQ(sys::readFile(at("x/y/z.plist")), "kept");
  EXPECT_FALSE(sys::createEmptyFile(at("x")));
}

TEST_F(FileTest, RecursiveCopyAndSortedListingWithCjkNames) {
  ASSERT_TRUE(sys::createDirectories(at("src/sub")));
  ASSERT_TRUE(sys::writeFileAtomic(at("src/查看资讯.html"), "页"));
  ASSERT_TRUE(sys::writeFileAtomic(at("src/b.plist.plist"), "b"));
  ASSERT_TRUE(sys::writeFileAtomic(at("src/sub/c"), "c"));
  ASSERT_TRUE(sys::copyRecursive(at("src"), at("dst")));
  EXPECT_EQ(sys::listDirectory(at("dst")),
            (std::vector<std::string>{"b.plist.plist", "sub", "查看资讯.html"}));
  EXPECT_EQ(sys::readFile(at("dst/查看资讯.html")), "页");
  EXPECT_EQ(sys::readFile(at("dst/sub/c")), "c");
  ASSERT_TRUE(sys::writeFileAtomic(at("src/sub/c"), "changed"));
  ASSERT_TRUE(sys::copyRecursive(at("src"), at("dst")));
  EXPECT_EQ(sys::readFile(at("dst/sub/c")), "changed");
  EXPECT_TRUE(sys::copyRecursive(at("src/sub/c"), at("one/file")));
  EXPECT_EQ(sys::readFile(at("one/file")), "changed");
  EXPECT_FALSE(sys::copyRecursive(at("absent"), at("x")));
  EXPECT_TRUE(sys::listDirectory(at("absent")).empty());
}

TEST_F(FileTest, ModificationTimeKeepsTheSubSecondPart) {
  ASSERT_TRUE(sys::writeFileAtomic(at("m"), "x"));
  struct timespec times[2] = {{1700000000, 250000000}, {1700000123, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, at("m").c_str(), times, 0), 0);
  EXPECT_EQ(sys::modificationTime(at("m")), 1700000123.5);
  EXPECT_EQ(sys::modificationTime(at("none")), std::nullopt);
}

TEST_F(FileTest, AppendAndTruncate) {
  ASSERT_TRUE(sys::appendFile(at("log"), "ab"));
  ASSERT_TRUE(sys::appendFile(at("log"), "cd"));
  EXPECT_EQ(sys::readFile(at("log")), "abcd");
  ASSERT_TRUE(sys::truncateFile(at("log")));
  EXPECT_EQ(sys::fileSize(at("log")), 0u);
  EXPECT_FALSE(sys::truncateFile(at("none")));
}

TEST(ConfinedPath, AcceptsRelativeNamesAndRefusesEscapes) {
  const fs::path base = "/base";
  struct Case {
    const char* name;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"a.plist", "/base/a.plist"},
      {"HttpServer/qzrSite/index.html", "/base/HttpServer/qzrSite/index.html"},
      {"./a//b/", "/base/a/b"},
      {"查看资讯.pdf", "/base/查看资讯.pdf"},
      {"..a", "/base/..a"},
      {"", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"../etc/passwd", nullptr},
      {"a/../../b", nullptr},
      {"a/..", nullptr},
      {"/etc/passwd", nullptr},
  };
  for (const auto& c : cases) {
    auto got = sys::confinedPath(base, c.name);
    if (c.expected) {
      ASSERT_TRUE(got) << c.name;
      EXPECT_EQ(*got, fs::path(c.expected)) << c.name;
    } else {
      EXPECT_FALSE(got) << c.name;
    }
  }
  EXPECT_FALSE(sys::confinedPath(base, std::string_view("a\0b", 3)));
}

}  // namespace
