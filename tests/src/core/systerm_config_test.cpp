/*
 * Checks how the shared configuration object is filled from a property list, what stands in for
 * absent or empty entries, and how its fund lists judge codes and table rows. The first
 * getShareClass() loads the file and later calls return the same object, so fixture, device
 * profile and bundle name have to be in place before it. RecordsTest resets the shared instances
 * around each test, which gives every test its own load.
 */
#include "core/qzr_systerm_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/qzr_app_obj.h"
#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/resources.h"
#include "core/qzr_device_facts.h"
#include "records_fixture.h"

namespace fs = std::filesystem;

namespace {

class ConfigTest : public qzrtest::RecordsTest {
protected:
  void TearDown() override {
    // One test switches the device to the tablet profile; without this the tests after it would
    // run on that profile too.
    ui::Device::reset();
    RecordsTest::TearDown();
  }

  // Puts a fixture in place as the documents copy of the configuration (read first).
  std::shared_ptr<QZRCSystermConfig> loadFixture(const char* name) {
    // copy_file throws when the target exists, so a test can put only one fixture in place.
    fs::copy_file(fs::path(QZR_FIXTURE_DIR) / "config" / name, documents() / "qzrSystermSetting.plist");
    return QZRCSystermConfig::getShareClass();
  }
};

TEST_F(ConfigTest, NoFileKeepsEveryDefault) {
  // Without a documents copy the configuration can still come from the resources, as the sample
  // configuration test shows, so these are replaced as well.
  useTemporaryResources();
  auto c = QZRCSystermConfig::getShareClass();
  EXPECT_TRUE(c->pDict().empty());
  EXPECT_TRUE(c->bShowbottomTool());
  EXPECT_EQ(c->nToolBarHeight(), 0);
  EXPECT_EQ(c->strSysFrom(), "");
  EXPECT_EQ(c->nJYServerPort(), 0);
  EXPECT_EQ(c->nHQServerPort(), 0);
  EXPECT_EQ(c->nZXServerPort(), 0);
  EXPECT_EQ(c->nKHServerPort(), 0);
  EXPECT_TRUE(c->bRZRQHZLogin());
  EXPECT_TRUE(c->bSupportChangeFundPW());
  EXPECT_FALSE(c->bSupportChangeTXPW());
  EXPECT_EQ(c->nsOrderIconString(), "⋮");
  EXPECT_EQ(qzrGetSysFromVer(), "");
  // With no file the stock list is null, not an empty array, so callers must check the type before
  // walking it.
  EXPECT_TRUE(c->ayDefaultUserStock().is_null());
}

TEST_F(ConfigTest, MissingCFromAndPortFallbacks) {
  auto c = loadFixture("no_cfrom.plist");
  // The fallback name comes in only once a file is loaded; with no file at all the text stays
  // empty.
  EXPECT_EQ(c->strSysFrom(), "qzr.iphone");
  EXPECT_EQ(c->strMainTitle(), "测试证券");
  EXPECT_EQ(c->nJYServerPort(), 8002);
  EXPECT_EQ(c->nHQServerPort(), 8002);  // absent quote port: the trade port
  EXPECT_EQ(c->nZXServerPort(), 7778);
  EXPECT_EQ(c->nKHServerPort(), 7778);
  // When the file names no version, the application's own short version takes its place.
  EXPECT_EQ(qzrGetSysFromVer(), sys::AppInfo::value("CFBundleShortVersionString"));
}

TEST_F(ConfigTest, EmptyCFromAndEmptyOrZeroPorts) {
  auto c = loadFixture("empty_cfrom_ports.plist");
  EXPECT_EQ(c->strSysFrom(), "qzr.iphone");
  // An empty or zero port counts as absent: the results are the same 8002 and 7778 as when the
  // entries are missing.
  EXPECT_EQ(c->nHQServerPort(), 8002);
  EXPECT_EQ(c->nZXServerPort(), 7778);
  EXPECT_EQ(c->nKHServerPort(), 7778);
}

TEST_F(ConfigTest, BothPasswordKindSwitchesOff) {
  auto c = loadFixture("no_password_kinds.plist");
  // Support for changing the fund password is on by default, so this shows that a file can turn it
  // off.
  EXPECT_FALSE(c->bSupportChangeFundPW());
  EXPECT_FALSE(c->bSupportChangeTXPW());
}

TEST_F(ConfigTest, ForcedAndConditionalFlags) {
  auto c = loadFixture("forced_flags.plist");
  EXPECT_FALSE(c->bShowbottomTool());    // YES in the file, NO after every load
  EXPECT_EQ(c->nToolBarHeight(), 49);    // read and ignored
  EXPECT_TRUE(c->bSupportChangeFundPW());
  EXPECT_TRUE(c->bSupportChangeTXPW());
  EXPECT_TRUE(c->bRZRQHZLogin());        // empty text: default stays
  EXPECT_TRUE(c->biPadPureBg());
  EXPECT_TRUE(c->bNeedRegist());
  EXPECT_TRUE(c->bSBSpecialPriceType());  // -1 is not 0
  EXPECT_TRUE(c->bSupportTBF10());        // leading blank skipped
  EXPECT_FALSE(c->bNSearchFunc());
  // Despite its prefix this is a number, kept as 3 and not reduced to yes or no.
  EXPECT_EQ(c->bJHOpen(), 3);
  EXPECT_EQ(c->qzriniturl(), "phone.htm");
  EXPECT_EQ(c->strSysFrom(), "qzr.iphone");
}

TEST_F(ConfigTest, TabletReadsItsOwnStartPage) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  // The same file gives "phone.htm" on the phone profile, so the difference comes from the device
  // alone.
  EXPECT_EQ(loadFixture("forced_flags.plist")->qzriniturl(), "pad.htm");
}

TEST_F(ConfigTest, AboutTextPlaceholdersAndOrderMark) {
  // The version text lives outside the configuration object. Emptying it first proves that the
  // load is what fills it.
  qzrSetSysFromVer("");
  auto c = loadFixture("placeholders.plist");
  const std::string v = sys::AppInfo::value("CFBundleVersion");
  ASSERT_FALSE(v.empty());
  // The version and build text are expected twice, so replacing only the first placeholder would
  // fail here.
  EXPECT_EQ(c->strAboutCopyright(), v + "/20150528[001] and " + v + "/20150528[001]");
  EXPECT_EQ(c->nsOrderIconString(), "▲");
  EXPECT_EQ(qzrGetSysFromVer(), sys::AppInfo::value("CFBundleShortVersionString"));
}

TEST_F(ConfigTest, FundPrefixTests) {
  struct Case {
    const char* code;
    bool fundCode;
  };
  auto c = loadFixture("fund_prefixes.plist");
  // Codes are matched by their beginning: "500001" is accepted, while "5" alone is too short to
  // hold a listed prefix.
  for (const Case& k : {Case{"500001", true}, Case{"161725", true}, Case{"600000", false}, Case{"", false},
                        Case{"5", false}}) {
    EXPECT_EQ(c->IsFundCode(k.code), k.fundCode) << k.code;
  }
  EXPECT_FALSE(c->IsFundCompany("80000"));  // a list of "&" only matches nothing
  // An empty list and a list of separators differ: the first lets every non-empty code through,
  // the second none.
  c->setNsFundCode("");
  EXPECT_TRUE(c->IsFundCode("600000"));     // no list: every non-empty code
  EXPECT_FALSE(c->IsFundCode(""));
}

TEST_F(ConfigTest, FundRowFilter) {
  auto c = loadFixture("fund_prefixes.plist");
  // The same four cells are given in both row types, because the two overloads must decide alike.
  const sys::Value row = sys::Value::array({"x", "600000", "", "500001"});
  const std::vector<std::string> texts = {"x", "600000", "", "500001"};
  struct Case {
    // The message number decides whether rows are filtered at all, and codeCheck chooses the fund
    // code list when true or the company list when false.
    int64_t rowIndex, column, msg;
    bool codeCheck;
    int keep;
  };
  // For example, row 3 with column 1 under 50122 reads "600000", which is no fund code, so 0 drops
  // it; column 3 reads "500001" and is kept.
  const Case cases[] = {
      {3, 2, 50127, true, 1},   // not a fund list: every row kept
      {0, 2, 50122, true, 1},   // first row kept
      {3, 2, 50122, true, 0},   // empty text dropped
      {3, 1, 50122, true, 0},   // not a fund code
      {3, 3, 50137, true, 1},
      {3, 3, 50123, false, 0},  // the company list of "&" only matches nothing
      {3, -1, 50122, true, 1},  // column outside the row: kept
      {3, 4, 50122, true, 1},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c->CheckValidRow(&row, k.rowIndex, k.column, k.msg, k.codeCheck), k.keep)
        << k.rowIndex << "/" << k.column << "/" << k.msg;
    EXPECT_EQ(c->CheckValidRow(&texts, k.rowIndex, k.column, k.msg, k.codeCheck), k.keep)
        << "texts " << k.rowIndex << "/" << k.column << "/" << k.msg;
  }
  // A null row is kept. The cast is needed because a bare nullptr fits both overloads.
  EXPECT_EQ(c->CheckValidRow(static_cast<const sys::Value*>(nullptr), 3, 0, 50122, true), 1);
  EXPECT_EQ(c->CheckValidRow(static_cast<const std::vector<std::string>*>(nullptr), 3, 0, 50122, true), 1);
}

TEST_F(ConfigTest, LoadedOnceAndSettersStayInMemory) {
  auto c = loadFixture("no_cfrom.plist");
  c->setThemeColor("1");
  c->setNDefaultIndex(3);
  // A second read would put the file's values back over the two just set, so the checks below
  // would fail.
  c->InitPath("qzrSystermSetting");  // already loaded: nothing read again
  EXPECT_EQ(c->themeColor(), "1");
  EXPECT_EQ(QZRCSystermConfig::getShareClass()->nDefaultIndex(), 3);
  const auto file = sys::readFile(documents() / "qzrSystermSetting.plist");
  ASSERT_TRUE(file);
  // The setters never write to the file, so their values are lost with the object.
  EXPECT_EQ(file->find("ThemeColor"), std::string::npos);
  // After this existingShareClass() answers null, since it only looks; getShareClass() is the call
  // that creates and loads.
  QZRCSystermConfig::freeShareClass();
  EXPECT_EQ(QZRCSystermConfig::existingShareClass(), nullptr);
  EXPECT_EQ(QZRCSystermConfig::getShareClass()->nDefaultIndex(), 0);  // a new object reads the file again
}

TEST_F(ConfigTest, SampleConfigurationPointsEveryLinkAtTheSimulator) {
  // No documents copy exists in the fresh home, so the bundle named here supplies the file and
  // must be chosen before the first load.
  sys::Resources::setBrandBundleName("WKVN_iphone");
  auto c = QZRCSystermConfig::getShareClass();
  ASSERT_FALSE(c->pDict().empty());
  EXPECT_EQ(c->strDefURLSTR(), "127.0.0.1");
  // The local server group: the three loopback addresses qzr-sim listens on.
  EXPECT_EQ(c->strDefWAPURL(), "127.0.0.1&127.0.0.2&127.0.0.3");
  EXPECT_EQ(c->strKHURL(), "127.0.0.1");
  EXPECT_EQ(c->qzrJHServer(), "127.0.0.1");
  EXPECT_EQ(c->qzrJHPort(), 17700);
  // These ports all differ, so one borrowed from another by a fallback would be noticed.
  EXPECT_EQ(c->nJYServerPort(), 17701);
  EXPECT_EQ(c->nHQServerPort(), 17702);
  EXPECT_EQ(c->nZXServerPort(), 17703);
  EXPECT_EQ(c->nKHServerPort(), 17704);
  // The raw dictionary keeps this port as text, unlike the numeric getters above.
  EXPECT_EQ(c->pDict()["qzrWebDownloadPort"], "17778");
  EXPECT_EQ(c->bJHOpen(), 1);
  // Every setting is given by the file itself, none by a fallback.
  for (const char* key : {"CFrom", "SysFromVer", "HQServerPort", "ZXServerPort", "KHServerPort", "MainTitle",
                          "AboutCopyright", "Disclaimer"}) {
    const auto it = c->pDict().find(key);
    // Stops the test before the iterator is dereferenced when a key is absent.
    ASSERT_NE(it, c->pDict().end()) << key;
    EXPECT_FALSE(it->get<std::string>().empty()) << key;
  }
  EXPECT_EQ(c->strSysFrom(), "qzr.iphone");
  EXPECT_EQ(qzrGetSysFromVer(), "1.0");
  EXPECT_EQ(c->strAboutCopyright().find("[-"), std::string::npos);
  const sys::Value stocks = c->ayDefaultUserStock();
  ASSERT_TRUE(stocks.is_array());
  // Reading element 0 of a constant JSON array that is empty is undefined, so the size has to be
  // confirmed first.
  ASSERT_GE(stocks.size(), 1u);
  EXPECT_EQ(stocks[0]["Code"], "600000");
}

TEST_F(ConfigTest, AppObjectStartUpLoadsConfigurationAndRecord) {
  auto app = QZRAppObj::getShareInstance();
  EXPECT_EQ(sys::Resources::brandBundleName(), "WKVN_iphone");
  // Only looks for the object without creating it, so a non-null result proves that the
  // application object did the loading.
  auto c = QZRCSystermConfig::existingShareClass();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->themeColor(), "0");
  EXPECT_EQ(QZRAppObj::getShareInstance(), app);
}

}  // namespace
