#include <gtest/gtest.h>

#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "support/home_fixture.h"

namespace fs = std::filesystem;

namespace {

class HomeFolders : public qzrtest::HomeTest {};

TEST_F(HomeFolders, FoldersLieUnderTheRootAndAreCreatedOnDemand) {
  struct Case {
    fs::path (*get)(bool);
    const char* relative;
  } cases[] = {
      {&sys::Home::documentsDir, "Documents"},
      {&sys::Home::libraryDir, "Library"},
      {&sys::Home::libraryDocumentsDir, "Library/Documents"},
      {&sys::Home::preferencesDir, "Library/Preferences"},
      {&sys::Home::secretsDir, "Secrets"},
  };
  for (const auto& c : cases) {
    fs::path expected = home() / c.relative;
    EXPECT_EQ(c.get(false), expected);
    EXPECT_FALSE(sys::exists(expected)) << "asked not to create " << c.relative;
    EXPECT_EQ(c.get(true), expected);
    EXPECT_TRUE(sys::isDirectory(expected)) << c.relative;
  }
}

TEST_F(HomeFolders, RootCanBeMovedAndEmptyMeansTheDefault) {
  qzrtest::TempDir other;
  sys::Home::setRoot(other.path() / "deeper" / "home");
  EXPECT_EQ(sys::Home::documentsDir(), other.path() / "deeper" / "home" / "Documents");
  EXPECT_TRUE(sys::isDirectory(other.path() / "deeper" / "home" / "Documents"));
  sys::Home::setRoot({});
  EXPECT_EQ(sys::Home::root(false), sys::Home::defaultRoot());
  EXPECT_EQ(sys::Home::defaultRoot().filename(), "qzr-mobile");
}

class ResourceLookup : public qzrtest::HomeTest {};

TEST_F(ResourceLookup, BrandBundleFirstThenGenericBundle) {
  const fs::path& root = useTemporaryResources();
  writeFile(root, "qzr_iphone.bundle/plist/both.plist", "brand");
  writeFile(root, "qzr.bundle/plist/both.plist", "generic");
  writeFile(root, "qzr.bundle/plist/genericOnly.plist", "generic");
  writeFile(root, "WKVN_iphone.bundle/image/logo.png", "png");

  EXPECT_EQ(sys::Resources::find("both", "plist", "plist"),
            root / "qzr_iphone.bundle/plist/both.plist");
  EXPECT_EQ(sys::Resources::find("genericOnly", "plist", "plist"),
            root / "qzr.bundle/plist/genericOnly.plist");
  EXPECT_EQ(sys::Resources::find("absent", "plist", "plist"), std::nullopt);
  EXPECT_EQ(sys::Resources::find("logo", "png", "image"), std::nullopt);

  sys::Resources::setBrandBundleName("WKVN_iphone");
  EXPECT_EQ(sys::Resources::find("logo", "png", "image"), root / "WKVN_iphone.bundle/image/logo.png");
  EXPECT_EQ(sys::Resources::find("both", "plist", "plist"), root / "qzr.bundle/plist/both.plist");
  EXPECT_EQ(sys::Resources::bundlePath("qzr"), root / "qzr.bundle");
}

TEST_F(ResourceLookup, NamesCannotLeaveTheBundle) {
  const fs::path& root = useTemporaryResources();
  writeFile(root, "secret.plist", "outside");
  writeFile(root, "qzr.bundle/plist/ok.plist", "inside");
  EXPECT_EQ(sys::Resources::find("../../secret", "plist", "plist"), std::nullopt);
  EXPECT_EQ(sys::Resources::find("/etc/passwd", "", ""), std::nullopt);
  EXPECT_EQ(sys::Resources::find("ok", "plist", "../qzr.bundle/plist"), std::nullopt);
  EXPECT_EQ(sys::Resources::findInBundle("../qzr", "ok", "plist", "plist"), std::nullopt);
  EXPECT_TRUE(sys::Resources::findInBundle("qzr", "ok", "plist", "plist"));
}

TEST_F(ResourceLookup, ResetRestoresTheBuildFolderAndTheFirstBrand) {
  useTemporaryResources();
  sys::Resources::setBrandBundleName("WKVN_iphone");
  sys::Resources::reset();
  EXPECT_EQ(sys::Resources::root(), fs::path(QZR_RESOURCE_DIR));
  EXPECT_EQ(sys::Resources::brandBundleName(), "qzr_iphone");
}

class AppInfoTest : public qzrtest::HomeTest {};

TEST_F(AppInfoTest, ShippedInfoPlistNamesTheApplication) {
  for (const char* key : {"CFBundleVersion", "CFBundleShortVersionString", "CFBundleDisplayName",
                          "CFBundleIdentifier"}) {
    EXPECT_FALSE(sys::AppInfo::value(key).empty()) << key;
  }
  EXPECT_EQ(sys::AppInfo::value("NoSuchKey"), "");
}

TEST_F(AppInfoTest, FollowsTheResourcesRoot) {
  const fs::path& root = useTemporaryResources();
  EXPECT_EQ(sys::AppInfo::value("CFBundleVersion"), "");
  ASSERT_TRUE(sys::writePlist(root / "Info.plist",
                              sys::Value{{"CFBundleVersion", "7.1.2"}, {"CFBundleIdentifier", "com.test.app"}, {"Build", 42}}));
  sys::AppInfo::reset();
  EXPECT_EQ(sys::AppInfo::value("CFBundleVersion"), "7.1.2");
  EXPECT_EQ(sys::AppInfo::value("CFBundleIdentifier"), "com.test.app");
  EXPECT_EQ(sys::AppInfo::value("Build"), "42");
}

}  // namespace
