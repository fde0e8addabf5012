#include "platform/sys/secret_store.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/shared_reset.h"
#include "support/home_fixture.h"

namespace fs = std::filesystem;

namespace {

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

class SecretStoreTest : public qzrtest::HomeTest {
protected:
  sys::SecretStore& store = sys::SecretStore::shared();
};

TEST_F(SecretStoreTest, LoadAnswersNothingUntilSavedThenTheLatestValue) {
  EXPECT_EQ(store.load("qzrUUID-com.qzr.mobile"), std::nullopt);
  ASSERT_TRUE(store.save("qzrUUID-com.qzr.mobile", "first"));
  EXPECT_EQ(store.load("qzrUUID-com.qzr.mobile"), "first");
  ASSERT_TRUE(store.save("qzrUUID-com.qzr.mobile", std::string("\0second", 7)));
  EXPECT_EQ(store.load("qzrUUID-com.qzr.mobile"), std::string("\0second", 7));
}

TEST_F(SecretStoreTest, FolderIs0700AndItems0600InsideTheHome) {
  ASSERT_TRUE(store.save("pid-13800000000-com.qzr.mobile", "x"));
  EXPECT_EQ(store.dir(), sys::Home::secretsDir(false));
  EXPECT_EQ(store.dir().parent_path(), home());
  EXPECT_EQ(modeOf(store.dir()), 0700u);
  auto item = store.itemPath("pid-13800000000-com.qzr.mobile");
  ASSERT_TRUE(item);
  EXPECT_EQ(modeOf(*item), 0600u);
  EXPECT_EQ(sys::listDirectory(store.dir()).size(), 1u);
}

TEST_F(SecretStoreTest, RemoveAnswersTrueOnlyForAnExistingItem) {
  EXPECT_FALSE(store.remove("a"));
  ASSERT_TRUE(store.save("a", "1"));
  EXPECT_TRUE(store.remove("a"));
  EXPECT_FALSE(store.remove("a"));
  EXPECT_EQ(store.load("a"), std::nullopt);
}

TEST_F(SecretStoreTest, EveryNameStaysInsideTheFolderAndNamesStayDistinct) {
  const char* names[] = {"../escape", "/etc/passwd", "..", ".", ".hidden", "a/b",
                         "用户-账号", "a%2Fb", "a b"};
  for (const char* name : names) {
    auto path = store.itemPath(name);
    ASSERT_TRUE(path) << name;
    EXPECT_EQ(path->parent_path(), store.dir()) << name;
    ASSERT_TRUE(store.save(name, name)) << name;
  }
  for (const char* name : names) EXPECT_EQ(store.load(name), name);
  EXPECT_EQ(sys::listDirectory(store.dir()).size(), std::size(names));
  EXPECT_FALSE(sys::exists(home() / "escape"));
  EXPECT_FALSE(store.itemPath(""));
  EXPECT_FALSE(store.save(std::string(300, 'n'), "too long a name"));
}

TEST_F(SecretStoreTest, StoreFollowsTheHome) {
  ASSERT_TRUE(store.save("k", "old home"));
  qzrtest::TempDir other;
  sys::Home::setRoot(other.path());
  EXPECT_EQ(store.load("k"), std::nullopt);
  sys::Home::setRoot(home());
  EXPECT_EQ(store.load("k"), "old home");
}

// A save into a store the process may not write to fails and leaves the old item readable.
// Root ignores permission bits, so the attempt runs in a child that gives up its rights.
TEST_F(SecretStoreTest, FailedSaveIntoReadOnlyStoreKeepsTheOldItem) {
  ASSERT_TRUE(store.save("item", "old"));
  const uid_t nobody = 65534;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(home().c_str(), 0711), 0);  // let the child reach the store
    for (const auto& p : {store.dir(), *store.itemPath("item")}) ASSERT_EQ(::chown(p.c_str(), nobody, nobody), 0);
  }
  ASSERT_EQ(::chmod(store.dir().c_str(), 0500), 0);
  auto attempt = [&] {
    if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) std::_Exit(2);
    bool saved = store.save("item", "new");
    std::_Exit(!saved && store.load("item") == "old" ? 0 : 1);
  };
  EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
  ::chmod(store.dir().c_str(), 0700);
  EXPECT_EQ(sys::readFile(*store.itemPath("item")), "old");
  EXPECT_EQ(sys::listDirectory(store.dir()), std::vector<std::string>{"item"});
}

// A write that fails half-way (file size limit reached) keeps the old item and leaves no
// partial file behind.
TEST_F(SecretStoreTest, SaveThatFailsWhileWritingKeepsTheOldItem) {
  ASSERT_TRUE(store.save("item", "old"));
  auto attempt = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool saved = store.save("item", std::string(4096, 'n'));
    std::_Exit(!saved && store.load("item") == "old" ? 0 : 1);
  };
  EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(sys::readFile(*store.itemPath("item")), "old");
  EXPECT_EQ(sys::listDirectory(store.dir()), std::vector<std::string>{"item"});
}

// An item is read from the disk once, a missing one included: a request that asks for the
// registered mobile number on every send does not look for its file each time. What the
// store saves and removes is known at once; a file put there behind its back shows only
// after a reset of the process state.
TEST_F(SecretStoreTest, ItemsAreReadFromTheDiskOnceAndFollowSavesAndRemovals) {
  EXPECT_EQ(store.load("mobile"), std::nullopt);
  const fs::path item = *store.itemPath("mobile");
  ASSERT_TRUE(sys::createDirectories(store.dir()));
  ASSERT_TRUE(sys::writeFileAtomic(item, "behind its back"));
  EXPECT_EQ(store.load("mobile"), std::nullopt);
  ASSERT_TRUE(store.save("mobile", "13800000001"));
  ASSERT_TRUE(sys::writeFileAtomic(item, "behind its back"));
  EXPECT_EQ(store.load("mobile"), "13800000001");
  EXPECT_TRUE(store.remove("mobile"));
  EXPECT_EQ(store.load("mobile"), std::nullopt);
  ASSERT_TRUE(sys::writeFileAtomic(item, "put back"));
  sys::SharedReset::resetAll();
  sys::Home::setRoot(home());
  EXPECT_EQ(store.load("mobile"), "put back");
}

}  // namespace
