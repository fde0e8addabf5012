#include "platform/sys/user_defaults.h"

#include <sys/stat.h>

#include <future>

#include <gtest/gtest.h>

#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "support/home_fixture.h"

namespace fs = std::filesystem;
using sys::Value;

namespace {

class UserDefaultsTest : public qzrtest::HomeTest {
protected:
  sys::UserDefaults& defaults = sys::UserDefaults::shared();
};

TEST_F(UserDefaultsTest, EveryChangeIsOnDiskAtOnceInLibraryPreferences) {
  fs::path file = home() / "Library/Preferences" / (sys::AppInfo::value("CFBundleIdentifier") + ".plist");
  EXPECT_EQ(defaults.file(), file);
  ASSERT_TRUE(defaults.set("qzrJHSysDate", 20261214));
  EXPECT_EQ(sys::readPlist(file), (Value{{"qzrJHSysDate", 20261214}}));
  ASSERT_TRUE(defaults.set("logo.png", Value::array({1700000000, "http://h/logo.png"})));
  ASSERT_TRUE(defaults.remove("qzrJHSysDate"));
  EXPECT_EQ(sys::readPlist(file), (Value{{"logo.png", Value::array({1700000000, "http://h/logo.png"})}}));
}

static ino_t userDefaultsFileInode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each save replaces the file (a new inode); a change to the value a key already has, or
// the removal of an absent key, leaves it alone.
TEST_F(UserDefaultsTest, UnchangedValuesAreNotWrittenAgain) {
  ASSERT_TRUE(defaults.set("qzrJHSysDate", 20261214));
  const ino_t first = userDefaultsFileInode(defaults.file());
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(defaults.set("qzrJHSysDate", 20261214));
  EXPECT_TRUE(defaults.remove("absent"));
  EXPECT_EQ(userDefaultsFileInode(defaults.file()), first);
  EXPECT_TRUE(defaults.set("qzrJHSysDate", 20261215));
  EXPECT_NE(userDefaultsFileInode(defaults.file()), first);
  EXPECT_EQ(sys::readPlist(defaults.file()), (Value{{"qzrJHSysDate", 20261215}}));

  // A store whose file cannot be written keeps trying: the same value is not "saved" by
  // being set again.
  ASSERT_TRUE(sys::writeFileAtomic(home() / "plain", "x"));
  sys::UserDefaults blocked(home() / "plain" / "prefs.plist");
  EXPECT_FALSE(blocked.set("k", 1));
  EXPECT_FALSE(blocked.set("k", 1));
  EXPECT_FALSE(blocked.remove("absent"));
}

// The client's mode: a change is readable at once and reaches the file on the background
// queue; reading the file again waits for it; a failed write is reported by a later change.
TEST_F(UserDefaultsTest, SavingInTheBackground) {
  sys::setSavesInBackground(true);
  struct Restore {
    ~Restore() {
      sys::waitForLaterWrites();
      sys::setSavesInBackground(false);
    }
  } restore;
  EXPECT_TRUE(defaults.set("qzrJHSysDate", 20261214));
  EXPECT_TRUE(defaults.set("qzrDeviceIdentifier", "0F"));
  EXPECT_EQ(defaults.integer("qzrJHSysDate"), 20261214);
  defaults.reload();
  EXPECT_EQ(defaults.text("qzrDeviceIdentifier"), "0F");
  EXPECT_EQ(sys::readPlist(defaults.file()), (Value{{"qzrJHSysDate", 20261214}, {"qzrDeviceIdentifier", "0F"}}));

  // The file's name is taken by a folder: the rename fails on the queue. The queue is held
  // busy until the change has answered, which cannot know the outcome yet.
  ASSERT_TRUE(sys::createDirectories(home() / "taken" / "prefs.plist" / "inside"));
  sys::UserDefaults blocked(home() / "taken" / "prefs.plist");
  EXPECT_EQ(blocked.integer("k"), 0);  // read before the queue is held: reading waits for it
  std::promise<void> started;
  std::promise<void> release;
  sys::writeFileAtomicLater(home() / "busy.txt", "busy", 0600, [&started, &release](bool) {
    started.set_value();
    release.get_future().wait();
  });
  started.get_future().wait();
  EXPECT_TRUE(blocked.set("k", 1));
  release.set_value();
  sys::waitForLaterWrites();
  EXPECT_FALSE(blocked.set("k", 1));  // saved again, still failing
  EXPECT_EQ(blocked.integer("k"), 1);
}

TEST_F(UserDefaultsTest, ValuesSurviveIntoANewStoreOnTheSameFile) {
  ASSERT_TRUE(defaults.set("name", "用户"));
  sys::UserDefaults again(defaults.file());
  EXPECT_EQ(again.text("name"), "用户");
  EXPECT_EQ(again.object("missing"), std::nullopt);
}

TEST_F(UserDefaultsTest, IntegerReadings) {
  struct Case {
    Value stored;
    long long expected;
  } cases[] = {{42, 42}, {-3, -3}, {2.9, 2}, {true, 1}, {" 12abc", 12}, {"x", 0},
               {Value::array({1}), 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(defaults.set("k", c.stored));
    EXPECT_EQ(defaults.integer("k"), c.expected) << c.stored.dump();
  }
  EXPECT_EQ(defaults.integer("absent"), 0);
  EXPECT_EQ(defaults.text("k"), "");
}

TEST_F(UserDefaultsTest, SharedStoreFollowsTheHome) {
  ASSERT_TRUE(defaults.set("where", "first"));
  qzrtest::TempDir other;
  sys::Home::setRoot(other.path());
  EXPECT_EQ(defaults.object("where"), std::nullopt);
  ASSERT_TRUE(defaults.set("where", "second"));
  sys::Home::setRoot(home());
  EXPECT_EQ(defaults.text("where"), "first");
}

}  // namespace
