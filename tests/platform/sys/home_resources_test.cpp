/*
 * Checks where the client keeps its own files, how it closes them to other users and how it finds
 * its shipped resources. The home tests move sys::Home to temporary roots, call it, and then look
 * at the modes, files and problem texts on disk. The resource tests build small bundle trees and
 * look names up in them, and the last tests read application values from Info.plist under the
 * resources root. The home root, resources root and brand are shared by the whole process, so what
 * a test sets holds for later calls until it is changed again.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace fs = std::filesystem;

namespace {

class HomeFolders : public qzrtest::HomeTest {};

TEST_F(HomeFolders, FoldersLieUnderTheRootAndAreCreatedOnDemand) {
  // The order matters: each folder must still be absent when its turn comes. Library stands before
  // its subfolders because creating one of those would create Library too.
  struct Case {
    // A default argument does not carry over to a function pointer, so the flag is passed
    // explicitly in the loop.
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
  // Called without an argument, documentsDir() creates the folder, including the missing "deeper"
  // and "home" above it.
  EXPECT_EQ(sys::Home::documentsDir(), other.path() / "deeper" / "home" / "Documents");
  EXPECT_TRUE(sys::isDirectory(other.path() / "deeper" / "home" / "Documents"));
  sys::Home::setRoot({});
  // false keeps this check from creating the default home of whoever runs the tests.
  EXPECT_EQ(sys::Home::root(false), sys::Home::defaultRoot());
  EXPECT_EQ(sys::Home::defaultRoot().filename(), "qzr-mobile");
}

unsigned homeModeOf(const fs::path& path) {
  struct stat st {};
  // lstat describes a link itself, not its target. A path that cannot be read gives 0, which
  // matches none of the modes expected in these tests.
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(HomeFolders, ANewHomeIsMadePrivate) {
  qzrtest::TempDir other;
  ::chmod(other.path().c_str(), 0755);
  sys::Home::setRoot(other.path() / "made" / "home");
  sys::Home::documentsDir();
  sys::Home::preferencesDir();
  // "made" lies above the root, but it was created on the way to it and so must be private as
  // well. The temporary folder holding it existed before and is not checked.
  for (const char* folder : {"made", "made/home", "made/home/Documents", "made/home/Library",
                             "made/home/Library/Preferences"}) {
    EXPECT_EQ(homeModeOf(other.path() / folder), 0700u) << folder;
  }
  // A home that is private already counts as success.
  EXPECT_TRUE(sys::Home::makePrivate());
}

// A home an older build made open to others (0755 folders, 0644 files) is closed at the
// start of a run: the root and everything in the client's own folders, and nothing else of
// what the root holds or links point to.
TEST_F(HomeFolders, AnOpenHomeIsClosedToOthersOnce) {
  qzrtest::TempDir outside;
  const fs::path target = outside.path() / "elsewhere.txt";
  // The umask belongs to the whole process, so the old one is kept and put back at the end.
  const mode_t oldMask = ::umask(022);
  struct Entry {
    const char* path;  // below the root; a trailing "/" makes a folder
    // Inside the client's folders the expected mode is the old one with the group and other bits
    // cleared: 0664 gives 0600, 0755 gives 0700, 0555 gives 0500. The last two entries lie outside
    // those folders and keep their modes.
    unsigned before, after;
  } entries[] = {
      {"Documents/", 0755, 0700},
      {"Documents/qzrUserStock.plist", 0644, 0600},
      {"Library/Documents/Trend/", 0755, 0700},
      {"Library/Documents/Trend/600000.data", 0664, 0600},
      {"Library/Preferences/qzr.plist", 0640, 0600},
      {"Secrets/", 0755, 0700},
      {"tmp/report.pdf", 0644, 0600},
      {"tmp/run.sh", 0755, 0700},
      // The user's own bits stay what they were: a folder or file the user made read-only
      // stays read-only.
      {"Library/", 0555, 0500},
      {"Documents/kept.plist", 0444, 0400},
      {"someone-elses.txt", 0644, 0644},
      {"someone-elses/", 0755, 0755},
  };
  for (const auto& e : entries) {
    const fs::path path = home() / e.path;
    // A path ending in "/" has an empty filename, which is how folder entries are told from files.
    if (path.filename().empty()) {
      fs::create_directories(path);
    } else {
      fs::create_directories(path.parent_path());
      writeFile(home(), e.path, "x");
    }
  }
  // Modes are set in a second pass, once everything exists: with Library already at 0555, a user
  // other than root could not create the entries inside it.
  for (const auto& e : entries) ::chmod((home() / e.path).c_str(), e.before);
  writeFile(outside.path(), "elsewhere.txt", "x");
  ::chmod(target.c_str(), 0644);
  // The link lies in a folder that gets closed while its target lies outside the home, so
  // following it would show as a changed mode on the target.
  fs::create_symlink(target, home() / "Documents/link");
  ::chmod(home().c_str(), 0755);

  EXPECT_TRUE(sys::Home::makePrivate());
  EXPECT_EQ(homeModeOf(home()), 0700u);
  for (const auto& e : entries) EXPECT_EQ(homeModeOf(home() / e.path), e.after) << e.path;
  EXPECT_EQ(homeModeOf(target), 0644u) << "a link is not followed";

  // Once closed, a later start leaves what the user opened again alone.
  ::chmod((home() / "tmp/report.pdf").c_str(), 0644);
  EXPECT_TRUE(sys::Home::makePrivate());
  EXPECT_EQ(homeModeOf(home() / "tmp/report.pdf"), 0644u);
  ::chmod((home() / "Library").c_str(), 0700);
  ::umask(oldMask);
}

// The start of a run removes the files of saves killed in an earlier one, in the client's
// own folders only, and keeps those of the last moments (a save of this run may own them).
TEST_F(HomeFolders, PreparingARunRemovesStaleSaveTempsOfTheOwnFolders) {
  struct Case {
    const char* path;
    bool old;
    bool removed;
  } cases[] = {
      {"Documents/qzrUserSysternInfo.plist.tmp-Ab12Cd", true, true},
      {"Library/Documents/Tech/600000.data.tmp-000000", true, true},
      {"Secrets/qzrUserInfoData-com.wkvn.qzr.tmp-zzzzzz", true, true},
      {"tmp/a.pdf.tmp-ABCDEF", true, true},
      {"Documents/qzrUserStock.plist.tmp-Ab12Cd", false, false},
      {"elsewhere/b.plist.tmp-Ab12Cd", true, false},
      {"c.plist.tmp-Ab12Cd", true, false},
  };
  for (const auto& c : cases) {
    writeFile(home(), c.path, "x");
    // Files not marked old keep the modification time of their writing a moment ago.
    if (!c.old) continue;
    // The first entry is the access time and the second the modification time; both are set to a
    // moment in 2020.
    struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (home() / c.path).c_str(), times, 0), 0);
  }
  sys::Home::prepareForRun();
  // Nothing is checked until settle() returns, so the test does not rely on the removal being
  // finished when prepareForRun() comes back.
  qzrtest::settle();
  for (const auto& c : cases) EXPECT_EQ(sys::exists(home() / c.path), !c.removed) << c.path;
}

// A home that cannot keep the client's files is found before the run, with its path named:
// a file in the root's place or in a folder's place, a folder that refuses new files (one on
// a file system no one may add files to, root included; and, for a user other than root,
// one whose mode bits refuse them).
TEST_F(HomeFolders, AHomeThatCannotBeWrittenIsFoundAndNamed) {
  // The healthy home comes first: no problem is reported, and the call itself creates the folders
  // that the next checks look at.
  EXPECT_EQ(sys::Home::writeProblem(), std::nullopt);
  EXPECT_TRUE(sys::isDirectory(home() / "Library/Preferences")) << "the folders are made on the way";
  EXPECT_TRUE(sys::listDirectory(home() / "Documents").empty()) << "the probe leaves nothing behind";

  struct Case {
    const char* file;      // made as a file, relative to the root ("" : the root itself)
    const char* problem;   // what the answer says
  } cases[] = {
      {"", "/home is not a folder"},
      {"Documents", "/home/Documents is not a folder"},
      {"Library", "/home/Library is not a folder"},
      {"Secrets", "/home/Secrets is not a folder"},
  };
  for (const auto& c : cases) {
    qzrtest::TempDir other;
    const fs::path root = other.path() / "home";
    sys::Home::setRoot(root);
    // An empty name stands for the root itself, so a file called "home" is written in the parent,
    // exactly where the root should be. Otherwise the file takes the place of a folder below the
    // root.
    writeFile(std::string(c.file).empty() ? other.path() : root, std::string(c.file).empty() ? "home" : c.file, "x");
    const auto problem = sys::Home::writeProblem();
    ASSERT_TRUE(problem.has_value()) << c.file;
    // Only a part of the text is compared, so the wording around it may change; the next check
    // makes sure that the full root path is named too.
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    EXPECT_NE(problem->find(root.string()), std::string::npos) << *problem;
  }
  {
    // Making a read-only home private keeps it read-only: only the others' bits go.
    qzrtest::TempDir other;
    sys::Home::setRoot(other.path());
    ::chmod(other.path().c_str(), 0555);
    EXPECT_TRUE(sys::Home::makePrivate());
    EXPECT_EQ(homeModeOf(other.path()), 0500u);
    // Root is normally not held back by mode bits, so the refusal can be expected only for other
    // users. The folder gets its write bit back after this check so that its contents can be
    // removed.
    if (::geteuid() != 0) {
      const auto problem = sys::Home::writeProblem();
      ASSERT_TRUE(problem.has_value());
      EXPECT_NE(problem->find("cannot create files in " + other.path().string()), std::string::npos) << *problem;
    }
    ::chmod(other.path().c_str(), 0700);
  }
  for (const char* folder : {"Documents", "Library/Documents", "Library/Preferences", "Secrets"}) {
    SCOPED_TRACE(folder);
    qzrtest::TempDir other;
    sys::Home::setRoot(other.path());
    // Only the parent is made, since the link must take the folder's own place; for
    // "Library/Documents" that means creating Library first.
    fs::create_directories((other.path() / folder).parent_path());
    // The target is a real directory, so the path passes as a folder, but procfs lets nobody
    // create files there. This reaches the refusal even when the tests run as root.
    fs::create_symlink("/proc/self/fdinfo", other.path() / folder);
    const auto problem = sys::Home::writeProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("cannot create files in " + (other.path() / folder).string()), std::string::npos)
        << *problem;
  }
  if (::geteuid() != 0) {
    qzrtest::TempDir other;
    sys::Home::setRoot(other.path());
    // This first call creates Library/Preferences, which has to exist before its mode can be
    // changed.
    ASSERT_EQ(sys::Home::writeProblem(), std::nullopt);
    ::chmod((other.path() / "Library/Preferences").c_str(), 0500);
    // The answer is taken while the folder is read-only, and the mode is restored before the
    // assertions, so a failing one cannot leave the folder locked.
    const auto problem = sys::Home::writeProblem();
    ::chmod((other.path() / "Library/Preferences").c_str(), 0700);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("cannot create files in " + (other.path() / "Library/Preferences").string()),
              std::string::npos)
        << *problem;
  }
  // The roots set above lay in temporary folders that are gone by now, so the fixture's own home
  // is put back.
  sys::Home::setRoot(home());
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
  // The picture exists, but in the bundle of a brand that is not selected, and the search does not
  // look there.
  EXPECT_EQ(sys::Resources::find("logo", "png", "image"), std::nullopt);

  sys::Resources::setBrandBundleName("WKVN_iphone");
  EXPECT_EQ(sys::Resources::find("logo", "png", "image"), root / "WKVN_iphone.bundle/image/logo.png");
  // With the other brand selected, the copy in qzr_iphone.bundle no longer counts; the new brand
  // has no such file, so the generic one is found.
  EXPECT_EQ(sys::Resources::find("both", "plist", "plist"), root / "qzr.bundle/plist/both.plist");
  EXPECT_EQ(sys::Resources::bundlePath("qzr"), root / "qzr.bundle");
}

TEST_F(ResourceLookup, NamesCannotLeaveTheBundle) {
  const fs::path& root = useTemporaryResources();
  // This file exists exactly where "../../secret" would lead from the plist folder, so nullopt
  // below means that the name was refused and not that the file was missing.
  writeFile(root, "secret.plist", "outside");
  writeFile(root, "qzr.bundle/plist/ok.plist", "inside");
  EXPECT_EQ(sys::Resources::find("../../secret", "plist", "plist"), std::nullopt);
  EXPECT_EQ(sys::Resources::find("/etc/passwd", "", ""), std::nullopt);
  // This subfolder would lead back to an existing file inside the same bundle; the ".." alone is
  // enough for a refusal.
  EXPECT_EQ(sys::Resources::find("ok", "plist", "../qzr.bundle/plist"), std::nullopt);
  EXPECT_EQ(sys::Resources::findInBundle("../qzr", "ok", "plist", "plist"), std::nullopt);
  // The same file is found under its plain names, which shows that the refusals above come from
  // the paths.
  EXPECT_TRUE(sys::Resources::findInBundle("qzr", "ok", "plist", "plist"));
}

TEST_F(ResourceLookup, ResetRestoresTheBuildFolderAndTheFirstBrand) {
  useTemporaryResources();
  sys::Resources::setBrandBundleName("WKVN_iphone");
  sys::Resources::reset();
  // QZR_RESOURCE_DIR is fixed when the tests are compiled.
  EXPECT_EQ(sys::Resources::root(), fs::path(QZR_RESOURCE_DIR));
  EXPECT_EQ(sys::Resources::brandBundleName(), "qzr_iphone");
}

class AppInfoTest : public qzrtest::HomeTest {};

TEST_F(AppInfoTest, ShippedInfoPlistNamesTheApplication) {
  for (const char* key : {"CFBundleVersion", "CFBundleShortVersionString", "CFBundleDisplayName",
                          "CFBundleIdentifier"}) {
    // No temporary resources are set here, so the values come from the Info.plist of the default
    // resources folder. Only their presence is checked, so a new version number does not break the
    // test.
    EXPECT_FALSE(sys::AppInfo::value(key).empty()) << key;
  }
  EXPECT_EQ(sys::AppInfo::value("NoSuchKey"), "");
}

TEST_F(AppInfoTest, FollowsTheResourcesRoot) {
  const fs::path& root = useTemporaryResources();
  // The temporary root has no Info.plist yet, and a missing file reads as empty text, like a
  // missing key.
  EXPECT_EQ(sys::AppInfo::value("CFBundleVersion"), "");
  ASSERT_TRUE(sys::writePlist(root / "Info.plist",
                              sys::Value{{"CFBundleVersion", "7.1.2"}, {"CFBundleIdentifier", "com.test.app"}, {"Build", 42}}));
  // The lookup above ran before the file existed, so reset() has to stand between writing it and
  // reading the values again.
  sys::AppInfo::reset();
  EXPECT_EQ(sys::AppInfo::value("CFBundleVersion"), "7.1.2");
  EXPECT_EQ(sys::AppInfo::value("CFBundleIdentifier"), "com.test.app");
  // Build is stored as a number and comes back as text.
  EXPECT_EQ(sys::AppInfo::value("Build"), "42");
}

}  // namespace
