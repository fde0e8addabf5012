/*
 * Checks the first-start copying of web folders and databases out of the shipped bundle. Each test
 * runs on a small temporary bundle made by the fixture and compares three things: the copied
 * files, the check list kept as a property list, and the source, which must stay intact. A copy's
 * effect is judged by reading the files back, because the return value alone does not say what was
 * written. Several tests put a recognisable old value in place first, so that an unwanted
 * overwrite shows.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/qzr_app_obj.h"
#include "core/qzr_http_file_path.h"
#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "support/home_fixture.h"
#include "support/captured_output.h"

namespace fs = std::filesystem;

namespace {

class FirstCopyTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    resources = useTemporaryResources();
    bundle = resources / "WKVN_iphone.bundle";
    // A file's check value is its last four bytes, read as a signed little-endian number: 01 00 00
    // 00 gives 1 and ff ff ff ff gives -1. The length is passed explicitly because the zero bytes
    // would otherwise end the string early.
    writeFile(bundle, "service/index.html", std::string("<html>") + std::string("\x01\x00\x00\x00", 4));
    writeFile(bundle, "service/js/app.js", std::string("var a;\xff\xff\xff\xff", 10));
    writeFile(bundle, "service/tiny.txt", "abc");
  }
  // Reads the list from disk on each call, so it shows what was saved; with no list yet it gives
  // an empty dictionary.
  static sys::Value checkList() { return sys::readPlistDictionaryOrEmpty(qzrhttpcrcPath()); }

  fs::path resources, bundle;
};

TEST_F(FirstCopyTest, WebFolderIsCopiedOnceWithItsCheckValues) {
  ASSERT_TRUE(QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", "service"));
  EXPECT_EQ(sys::readFile(qzrHttpfilepath("service/js/app.js")), std::string("var a;\xff\xff\xff\xff", 10));
  // Keys are paths from the cache root with a leading slash, and the values are decimal text, not
  // numbers.
  const sys::Value expected = {{"/service/index.html", "1"}, {"/service/js/app.js", "-1"}};
  EXPECT_EQ(checkList(), expected) << "a file shorter than four bytes has no entry";
  EXPECT_TRUE(FileExists(qzrHttpfilepath("service/tiny.txt")));

  // The shipped files stay where they are.
  EXPECT_TRUE(sys::exists(bundle / "service" / "js" / "app.js"));

  // A second start copies nothing and leaves the list alone.
  ASSERT_TRUE(sys::writePlist(qzrhttpcrcPath(), sys::Value{{"/service/index.html", "7"}}));
  writeFile(bundle, "service/new.html", "<html></html>");
  // False here means that nothing was copied, not that something went wrong. The 7 put into the
  // list and the new file in the bundle would both betray a second copy.
  EXPECT_FALSE(QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", "service"));
  EXPECT_FALSE(FileExists(qzrHttpfilepath("service/new.html")));
  EXPECT_EQ(checkList(), (sys::Value{{"/service/index.html", "7"}}));
}

TEST_F(FirstCopyTest, ACopyThatFailsHalfWayLeavesNothingAndIsTriedAgain) {
  // A pipe cannot be copied: the copy stops after the files listed before it.
  const fs::path pipe = bundle / "service" / "zz.pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Keeps the message about the expected failure out of the test's own output.
  qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
  EXPECT_FALSE(QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", "service"));
  captured.take();
  EXPECT_FALSE(FileExists(qzrHttpfilepath("service")));
  EXPECT_EQ(sys::listDirectory(qzrHttpfilepath("")), std::vector<std::string>{}) << "no staging folder left";
  EXPECT_EQ(checkList(), sys::Value::object());
  EXPECT_EQ(sys::listDirectory(bundle / "service"),
            (std::vector<std::string>{"index.html", "js", "tiny.txt", "zz.pipe"}));

  fs::remove(pipe);
  // With the pipe gone the same call succeeds, so the failed try left nothing behind that counts
  // as a finished copy. The two entries are index.html and app.js; tiny.txt is too short for one.
  EXPECT_TRUE(QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", "service"));
  EXPECT_EQ(checkList().size(), 2u);
}

TEST_F(FirstCopyTest, SeveralFoldersInTheBackgroundEnterOneCheckList) {
  // The last four bytes, 02 00 00 00, make this entry 2. The two-byte script below is copied but
  // gets no entry.
  writeFile(bundle, "pub/skin/qzr.css", std::string("body{}\x02\x00\x00\x00", 10));
  writeFile(bundle, "pub/tiny.js", "ab");
  // A folder already in the cache is left as it is, and so are its entries.
  writeFile(fs::path(qzrHttpfilepath("")), "sjkh/index.htm", "kept");
  ASSERT_TRUE(sys::createDirectories(fs::path(qzrhttpcrcPath()).parent_path()));
  ASSERT_TRUE(sys::writePlist(qzrhttpcrcPath(), sys::Value{{"/sjkh/index.htm", "9"}}));

  // Two folders are new, one does not exist in the bundle and one is already in the cache. The new
  // entries must join the existing list instead of replacing it. The 9 is not what the file "kept"
  // would give (1953523051), so it also shows that the old entry was not worked out again.
  QZRAppObj::qzrCopyWebFoldersInBackground("WKVN_iphone", {"service", "pub", "missing", "sjkh"});
  QZRAppObj::qzrCopyWebFoldersInBackground("WKVN_iphone", {"other"});  // one copy per process
  // The copy runs in the background, so the files and the list may be read only after this wait.
  QZRAppObj::qzrWaitForWebFolders();
  EXPECT_TRUE(QZRAppObj::qzrWebFoldersCopied());
  EXPECT_EQ(sys::readFile(qzrHttpfilepath("pub/tiny.js")), "ab");
  EXPECT_EQ(sys::readFile(qzrHttpfilepath("sjkh/index.htm")), "kept");
  const sys::Value expected = {{"/service/index.html", "1"},
                               {"/service/js/app.js", "-1"},
                               {"/pub/skin/qzr.css", "2"},
                               {"/sjkh/index.htm", "9"}};
  EXPECT_EQ(checkList(), expected);
  EXPECT_FALSE(FileExists(qzrHttpfilepath("other")));
}

TEST_F(FirstCopyTest, MissingBundleOrFolderAndUnsafeNamesCopyNothing) {
  EXPECT_FALSE(QZRAppObj::qzrCopyAjaxDataFromBundle("nobundle", "service"));
  EXPECT_FALSE(QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", "pub"));
  // This path leads back to the real service folder, so it is refused for its form and not because
  // nothing is there.
  EXPECT_FALSE(QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", "../WKVN_iphone.bundle/service"));
  EXPECT_FALSE(QZRAppObj::qzrCopyAjaxDataFromBundle("WKVN_iphone", ""));
  EXPECT_FALSE(FileExists(qzrhttpcrcPath()));
  sys::Value list = sys::Value::object();
  // The function adds its entries to the list passed in; for an empty name or one that climbs out
  // of the cache it must leave that list as it was.
  QZRAppObj::qzrGetAjaxFileCrc("", list);
  QZRAppObj::qzrGetAjaxFileCrc("../..", list);
  EXPECT_EQ(list, sys::Value::object());
}

TEST_F(FirstCopyTest, OneFileCopiesWholeAndTheStockDatabaseKeepsItsOwnPath) {
  writeFile(bundle, "other.db", "data");
  EXPECT_TRUE(QZRAppObj::qzrCopyDataBaseFromBundle("WKVN_iphone", "other.db"));
  EXPECT_EQ(sys::readFile(documents() / "other.db"), "data");
  EXPECT_TRUE(sys::exists(bundle / "other.db")) << "the source is not deleted";
  writeFile(bundle, "other.db", "newer");
  // True means that the file is in place, whether or not this call copied it; the unchanged
  // content shows that it did not.
  EXPECT_TRUE(QZRAppObj::qzrCopyDataBaseFromBundle("WKVN_iphone", "other.db"));
  EXPECT_EQ(sys::readFile(documents() / "other.db"), "data") << "an existing file is kept";
  EXPECT_FALSE(QZRAppObj::qzrCopyDataBaseFromBundle("WKVN_iphone", "../escape.db"));

  // The stock database goes through qzrPrepareStockDataBase: an existing one is kept, even
  // when it is not a database the copy would accept.
  writeFile(documents(), "qzrstock.db", "kept");
  writeFile(bundle, "qzrstock.db", "not a database");
  EXPECT_TRUE(QZRAppObj::qzrCopyDataBaseFromBundle("WKVN_iphone", "qzrstock.db"));
  EXPECT_EQ(sys::readFile(documents() / "qzrstock.db"), "kept");
  // Without one, a shipped file that holds no stocks is not copied: the database is built
  // from the CSV, which this bundle does not have.
  fs::remove(documents() / "qzrstock.db");
  // The removal above is needed to get this far, since an existing stock database ends the work
  // early. The capture hides the messages of the failure that follows.
  qzrtest::CapturedOutput captured(qzrtest::CapturedOutput::Stderr);
  EXPECT_FALSE(QZRAppObj::qzrCopyDataBaseFromBundle("WKVN_iphone", "qzrstock.db"));
  captured.take();
  EXPECT_FALSE(sys::exists(documents() / "qzrstock.db"));
}

}  // namespace
