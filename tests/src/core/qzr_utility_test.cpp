/*
 * Checks the helpers that find, read and write property lists and other files by short name, along
 * with a few text helpers and the process-wide log mask and bundle name. Saving goes to the
 * Documents folder, while loading tries Documents first, then the brand bundle, then the generic
 * one, and at last the name as a path. The bundle name decides which brand bundle is searched, so
 * changing it changes what later loads return. Tests that need bundles build them in a temporary
 * resource folder, so the results do not depend on installed files.
 */
#include "core/qzr_utility.h"

#include <gtest/gtest.h>

#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_reset.h"
#include "support/home_fixture.h"

namespace fs = std::filesystem;
using sys::Value;

namespace {

class UtilityTest : public qzrtest::HomeTest {
protected:
  // ASSERT_TRUE needs a function returning void. A failure here leaves only this helper, and the
  // calling test runs on.
  void writePlistAt(const fs::path& path, const Value& v) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(sys::writePlist(path, v)) << path;
  }
};

TEST_F(UtilityTest, ProcessWideValuesStartAtTheirLoadValues) {
  EXPECT_EQ(qzrLogMask(), 3);
  EXPECT_EQ(qzrBundleName(), "qzr_iphone");
  qzrSetLogMask(1);
  qzrSetBundleName("WKVN_iphone");
  EXPECT_EQ(qzrLogMask(), 1);
  // The resource lookup sees the same name, so one call switches both.
  EXPECT_EQ(sys::Resources::brandBundleName(), "WKVN_iphone");
  sys::SharedReset::resetAll();
  EXPECT_EQ(qzrLogMask(), 3);
  EXPECT_EQ(qzrBundleName(), "qzr_iphone");
}

TEST_F(UtilityTest, DocumentPathExistsOrIsCreatedOnlyWhenAsked) {
  // Asking without the create flag must leave the disk untouched, which the next line checks.
  EXPECT_EQ(qzrDocumentPath("qzrMobileCodeFile", false), std::nullopt);
  EXPECT_FALSE(sys::exists(documents() / "qzrMobileCodeFile"));
  auto made = qzrDocumentPath("qzrMobileCodeFile", true);
  ASSERT_TRUE(made);
  EXPECT_EQ(fs::path(*made), home() / "Documents" / "qzrMobileCodeFile");
  EXPECT_EQ(sys::fileSize(*made), 0u);
  // Now that the file exists, the flag no longer matters and the same path comes back.
  EXPECT_EQ(qzrDocumentPath("qzrMobileCodeFile", false), made);
  // The empty file reads as no dictionary; its callers start from a new one.
  EXPECT_EQ(qzrReadDocumentDictionary("qzrMobileCodeFile"), std::nullopt);
  EXPECT_EQ(sys::readPlistDictionaryOrEmpty(*made), Value::object());
}

TEST_F(UtilityTest, DocumentNamesCannotLeaveTheDocumentsFolder) {
  // The names step out directly, start at the root, step in and then out again, or are empty.
  // Creation is asked for, so a refusal can only be due to the name.
  for (const char* name : {"../outside", "/tmp/abs", "a/../../b", ""}) {
    EXPECT_EQ(qzrDocumentPath(name, true), std::nullopt) << name;
    EXPECT_FALSE(qzrWriteDocumentFile(Value{{"a", 1}}, name)) << name;
    EXPECT_EQ(qzrReadDocumentDictionary(name), std::nullopt) << name;
  }
  // A false result is not enough: this is where "../outside" would have landed from Documents, so
  // nothing may be there either.
  EXPECT_FALSE(sys::exists(home() / "outside"));
  EXPECT_FALSE(qzrSaveDictionaryPlist(Value{{"a", 1}}, "../outside"));
  EXPECT_FALSE(sys::exists(home() / "outside.plist"));
}

TEST_F(UtilityTest, DocumentPlistPathAddsTheExtensionAndRefusesEmptyNames) {
  EXPECT_EQ(qzrDocumentPlistPath("", true), std::nullopt);
  auto p = qzrDocumentPlistPath("qzrlog", true);
  ASSERT_TRUE(p);
  EXPECT_EQ(fs::path(*p), documents() / "qzrlog.plist");
  // The extension is added without looking at the name, so a name that already carries it ends up
  // with two. Callers must pass the bare name.
  auto doubled = qzrDocumentPlistPath("qzrUIHelperRcord.plist", true);
  ASSERT_TRUE(doubled);
  EXPECT_EQ(fs::path(*doubled).filename(), "qzrUIHelperRcord.plist.plist");
}

TEST_F(UtilityTest, SaveAndWriteKeepKindsApart) {
  Value dict{{"Code", "600000"}, {"Name", "浦发银行"}};
  Value array = Value::array({"a", "b"});
  EXPECT_TRUE(qzrSaveDictionaryPlist(dict, "dict"));
  // Each save function takes only its own kind: an array is no dictionary, and a null value is
  // refused as well.
  EXPECT_FALSE(qzrSaveDictionaryPlist(array, "dict2"));
  EXPECT_FALSE(qzrSaveDictionaryPlist(Value(), "dict3"));
  EXPECT_TRUE(qzrSaveArrayPlist(array, "array"));
  EXPECT_FALSE(qzrSaveArrayPlist(dict, "array2"));
  EXPECT_FALSE(qzrSaveDictionaryPlist(dict, ""));
  EXPECT_EQ(sys::readPlist(documents() / "dict.plist"), dict);
  EXPECT_EQ(sys::readPlist(documents() / "array.plist"), array);

  // Unlike the save functions, this one takes either kind and uses the name as given, with no
  // extension added. Reading back still checks the kind, so the array file gives no dictionary,
  // and a bare text value is not written at all.
  EXPECT_TRUE(qzrWriteDocumentFile(dict, "qzrLoginUserList"));
  EXPECT_EQ(qzrReadDocumentDictionary("qzrLoginUserList"), dict);
  EXPECT_TRUE(qzrWriteDocumentFile(array, "list.plist"));
  EXPECT_EQ(qzrReadDocumentDictionary("list.plist"), std::nullopt);
  EXPECT_FALSE(qzrWriteDocumentFile(Value("text"), "text.plist"));
}

// Lookup order: Documents/name.plist when it reads as the right kind, then the brand bundle,
// then the generic bundle, then the name taken as a path.
TEST_F(UtilityTest, LoadPlistFallsBackFromDocumentsToBundlesToThePath) {
  const fs::path& res = useTemporaryResources();
  const Value docs{{"from", "documents"}}, brand{{"from", "brand"}}, generic{{"from", "generic"}};
  // "cfg" lies in both bundles and "onlyGeneric" in one, so the first shows which bundle wins and
  // the second that the search goes on.
  writePlistAt(res / "qzr_iphone.bundle/plist/cfg.plist", brand);
  writePlistAt(res / "qzr.bundle/plist/cfg.plist", generic);
  writePlistAt(res / "qzr.bundle/plist/onlyGeneric.plist", generic);
  qzrtest::TempDir elsewhere;
  writePlistAt(elsewhere.path() / "direct.plist", Value{{"from", "path"}});

  EXPECT_EQ(qzrLoadDictionaryPlist("cfg"), brand);
  EXPECT_EQ(qzrLoadDictionaryPlist("onlyGeneric"), generic);
  // As a path the name must be complete, with its extension; nothing named like this is in
  // Documents or the bundles.
  EXPECT_EQ(qzrLoadDictionaryPlist((elsewhere.path() / "direct.plist").string()),
            (Value{{"from", "path"}}));
  EXPECT_EQ(qzrLoadDictionaryPlist("absent"), std::nullopt);
  EXPECT_EQ(qzrLoadDictionaryPlist(""), std::nullopt);

  // A Documents copy that is empty, not a plist, or an array is passed over.
  for (std::string bytes : {std::string(), std::string("garbage"), *sys::plistBytes(Value::array({1}))}) {
    ASSERT_TRUE(sys::createDirectories(documents()));
    ASSERT_TRUE(sys::writeFileAtomic(documents() / "cfg.plist", bytes));
    EXPECT_EQ(qzrLoadDictionaryPlist("cfg"), brand);
  }
  ASSERT_TRUE(qzrSaveDictionaryPlist(docs, "cfg"));
  EXPECT_EQ(qzrLoadDictionaryPlist("cfg"), docs);

  qzrSetBundleName("WKVN_iphone");  // no such bundle here: the generic one serves
  // The Documents copy would win over both bundles, so it has to go before the fallback can be
  // seen.
  sys::removePath(documents() / "cfg.plist");
  EXPECT_EQ(qzrLoadDictionaryPlist("cfg"), generic);
}

TEST_F(UtilityTest, LoadArrayPlistUsesTheSameOrderForArrays) {
  const fs::path& res = useTemporaryResources();
  writePlistAt(res / "qzr.bundle/plist/tabs.plist", Value::array({"bundle"}));
  writePlistAt(res / "qzr.bundle/plist/dict.plist", Value{{"a", 1}});
  EXPECT_EQ(qzrLoadArrayPlist("tabs"), Value::array({"bundle"}));
  // The file is found but holds a dictionary; the wrong kind counts as no result and is not
  // returned as it is.
  EXPECT_EQ(qzrLoadArrayPlist("dict"), std::nullopt);
  ASSERT_TRUE(qzrSaveArrayPlist(Value::array({"documents"}), "tabs"));
  // The bundle copy is still there, but the saved one now comes first.
  EXPECT_EQ(qzrLoadArrayPlist("tabs"), Value::array({"documents"}));
}

TEST_F(UtilityTest, BundleResourcePathTriesBrandThenGeneric) {
  const fs::path& res = useTemporaryResources();
  writeFile(res, "qzr_iphone.bundle/image/a.png", "x");
  writeFile(res, "qzr.bundle/image/a.png", "x");
  writeFile(res, "qzr.bundle/image/b.png", "x");
  EXPECT_EQ(qzrBundleResourcePath("a", "png", "image"), (res / "qzr_iphone.bundle/image/a.png").string());
  EXPECT_EQ(qzrBundleResourcePath("b", "png", "image"), (res / "qzr.bundle/image/b.png").string());
  EXPECT_EQ(qzrBundleResourcePath("c", "png", "image"), std::nullopt);
  // An image called "b" exists, but this lookup wants a plist, so it finds nothing.
  EXPECT_EQ(qzrBundlePlistPath("b"), std::nullopt);
}

TEST(IndexOfString, FirstExactMatchOrMinusOne) {
  // The number 1 takes up a place but is not matched by the text "1", so the first "b" is at index
  // 3. Letter case counts too: "B" at index 2 is passed over.
  Value array = Value::array({"a", 1, "B", "b", "b"});
  EXPECT_EQ(qzrIndexOfString(array, "b"), 3);
  EXPECT_EQ(qzrIndexOfString(array, "a"), 0);
  EXPECT_EQ(qzrIndexOfString(array, "A"), -1);
  EXPECT_EQ(qzrIndexOfString(array, "1"), -1);
  EXPECT_EQ(qzrIndexOfString(Value::array(), "a"), -1);
  EXPECT_EQ(qzrIndexOfString(Value(), "a"), -1);
  // A dictionary gives -1 even though "a" is both its key and its value; only array elements are
  // searched.
  EXPECT_EQ(qzrIndexOfString(Value{{"a", "a"}}, "a"), -1);
  EXPECT_EQ(qzrIndexOfString(std::vector<std::string>{"x", "y", "y"}, "y"), 1);
  EXPECT_EQ(qzrIndexOfString(std::vector<std::string>{}, "y"), -1);
}

// Only a dot after the last slash ends the stem. In "/a/.hidden" that dot is the first character,
// so nothing is left, while "archive.tar.gz" loses only ".gz".
TEST(FileStem, PartAfterLastSlashBeforeLastDot) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"/src/comm/qzrNewMSParse.mm", "qzrNewMSParse"},
      {"qzrNewMSParse.mm", "qzrNewMSParse"},
      {"archive.tar.gz", "archive.tar"},
      {"/dir.d/file", "file"},  // the only dot lies before the last slash
      {"plain", "plain"},
      {"/trailing/", ""},
      {"/a/.hidden", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qzrFileStem(c.in), c.out) << c.in;
  // A null pointer gives no value at all, which keeps it apart from an empty path, whose stem is
  // the empty string.
  EXPECT_EQ(qzrFileStem(nullptr), std::nullopt);
  EXPECT_EQ(qzrFileStem("/x/y.cpp", false), "y");
}

// The file is given by its stem, without folders or extension. The last field ends with a line
// break too, so a message can be appended directly.
TEST(ErrorLogHead, NamesFileFunctionAndLine) {
  EXPECT_EQ(qzrErrorLogHead("/src/charts/qzrKLineView.mm", "OnCommNotify", 120),
            "File=qzrKLineView\r\nFunction=OnCommNotify\r\nLine=120\r\n");
}

}  // namespace
