// The server's web-file check (action 3010): nothing sent for an empty cache; against
// qzr-sim in-process a changed file and its key are deleted at creation and the next request
// downloads the new version; answers of other request numbers and keys that leave the cache
// delete nothing; the account-opening twin checks on its own link with number 2.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_http_private.h"
#include "core/qzr_web_stored_form.h"
#include "http_server_fixture.h"
#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "sim/engine/simulator.h"
#include "support/comm/quote_link_double.h"
#include "web/qzr_http_file.h"

namespace {

using qzrtest::pumpUntil;
using qzrtest::QuoteLinkDouble;
using qzrtest::settle;
using webtest::HttpServerTest;

// Puts a stored file into the cache and its CRC into the list, as a download leaves them.
void cacheFile(const std::string& path, const std::string& content, const char* listPath) {
  // The path alone decides whether the stored form is encoded, so a test can cache any kind of
  // file by naming it.
  const std::string stored = qzrPackWebFile(content, qzrhttpfileIsEnc(path), qzrWebDownloadKey());
  // The ".d" suffix belongs to both the name on disk and the key in the list: "/a.htm" is stored
  // as "/a.htm.d" and listed as "/a.htm.d". The two must match, or the check would list a key that
  // has no file.
  const std::string file = qzrHttpfilepath(path) + ".d";
  ASSERT_TRUE(sys::createDirectories(std::filesystem::path(file).parent_path()));
  ASSERT_TRUE(sys::writeFileAtomic(file, stored));
  ASSERT_TRUE(sys::createDirectories(std::filesystem::path(listPath).parent_path()));
  // Starts from the list already on disk, so a second call adds its entry beside the first; a
  // missing list starts empty.
  sys::Value list = sys::readPlistDictionary(listPath).value_or(sys::Value::object());
  // The CRC is read back from the packed bytes and written as signed decimal text: 0xFFFFFFFF
  // becomes "-1".
  list[path + ".d"] = std::to_string(static_cast<int32_t>(qzrUnpackWebFile(stored, false, {})->crc));
  ASSERT_TRUE(sys::writePlist(listPath, list));
}

// Fixture for the tests on a link double. It starts no server: each test first fills the cache and
// puts its double in place, because the check goes out while the server is being created.
class HttpCheckDoubleTest : public qzrtest::HomeTest {
protected:
  void TearDown() override {
    qzrlocalHTTPServer::freeShareInstance();
    qzrlocalHTTPServerKH::freeShareInstance();
    settle();
    HomeTest::TearDown();
  }
};

TEST_F(HttpCheckDoubleTest, EmptyCacheSendsNoCheck) {
  QuoteLinkDouble zx(qzrMoblieStockComm::getSharezxInstance());
  qzrlocalHTTPServer::getShareInstance();
  // Read without pumping: the check is sent before getShareInstance() returns, as the next test
  // relies on too.
  EXPECT_EQ(zx.count("3010"), 0u);
}

// Sends three answers in turn: a foreign request number, the right number with a key outside the
// cache, then the right number with a cached key. The refused ones come first, while both files
// still exist to show that nothing was deleted.
TEST_F(HttpCheckDoubleTest, OnlyItsOwnAnswerDeletesAndOnlyInsideTheCache) {
  cacheFile("/a.htm", "<p>a</p>", qzrhttpcrcPath().c_str());
  cacheFile("/b.js", "var b;", qzrhttpcrcPath().c_str());
  QuoteLinkDouble zx(qzrMoblieStockComm::getSharezxInstance());
  auto server = qzrlocalHTTPServer::getShareInstance();
  auto check = zx.last("3010");
  ASSERT_TRUE(check);
  EXPECT_EQ(zx.count("3010"), 1u);
  EXPECT_EQ(qzrReqnoNumber(check->reqno()), 1);
  // Each cached file gives a row that starts with its key and a bar. Position 0 means the grid
  // opens with "/a.htm.d|"; the other row may stand anywhere after it.
  EXPECT_EQ(check->field("grid").find("/a.htm.d|"), 0u);
  EXPECT_NE(check->field("grid").find("/b.js.d|"), std::string::npos);

  // Another requester's answer of the same action, and a key that climbs out of the cache.
  zx.answer(3010, {{"ErrorNo", "0"}, {"Grid", "/a.htm.d|\r\n"}}, qzrMakeReqno(qzrNewListenerKey(), 1));
  zx.answer(3010, {{"ErrorNo", "0"}, {"Grid", "/../../escape.d|\r\n"}}, check->reqno());
  // Deletion is not immediate, so without this wait the two checks below could pass while a wrong
  // deletion was still pending.
  settle();
  EXPECT_TRUE(sys::exists(qzrHttpfilepath("/a.htm.d")));
  EXPECT_TRUE(sys::exists(qzrHttpfilepath("/b.js.d")));

  // Reuses the number of the one check sent: the answer refused before it did not use that number
  // up.
  zx.answer(3010, {{"ErrorNo", "0"}, {"Grid", "/b.js.d|\r\n"}}, check->reqno());
  ASSERT_TRUE(pumpUntil([] { return !sys::exists(qzrHttpfilepath("/b.js.d")); }));
  settle();
  EXPECT_TRUE(sys::exists(qzrHttpfilepath("/a.htm.d")));
  const auto list = qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc();
  EXPECT_TRUE(list.contains("/a.htm.d"));
  EXPECT_FALSE(list.contains("/b.js.d"));
}

TEST_F(HttpCheckDoubleTest, AccountOpeningTwinChecksOnItsLinkWithNumberTwo) {
  QZRAppObj::setBKHOpen(true);
  cacheFile("/kh/open.htm", "<p>kh</p>", qzrhttpAccountcrcPath().c_str());
  // Both links get a double, so a check sent on the wrong one is counted instead of going
  // unnoticed.
  QuoteLinkDouble zx(qzrMoblieStockComm::getSharezxInstance());
  QuoteLinkDouble kh(qzrMoblieStockComm::getSharekhInstance());
  auto twin = qzrlocalHTTPServerKH::getShareInstance();
  EXPECT_TRUE(twin->isRunning());
  EXPECT_EQ(zx.count("3010"), 0u);
  auto check = kh.last("3010");
  ASSERT_TRUE(check);
  EXPECT_EQ(qzrReqnoNumber(check->reqno()), 2);
  EXPECT_EQ(check->field("grid").find("/kh/open.htm.d|"), 0u);
  EXPECT_TRUE(qzrMoblieStockComm::getSharekhInstance()->hasListener(twin.get()));

  kh.answer(3010, {{"ErrorNo", "0"}, {"Grid", "/kh/open.htm.d|\r\n"}}, check->reqno());
  ASSERT_TRUE(pumpUntil([] { return !sys::exists(qzrHttpfilepath("/kh/open.htm.d")); }));
  settle();
  EXPECT_FALSE(qzrHTTPFile::shareqzrHTTPFile()->qzrFileAccountCrc().contains("/kh/open.htm.d"));

  qzrlocalHTTPServerKH::freeShareInstance();
  // The local pointer still holds the twin here, so it is freeShareInstance() that takes the
  // listener off the link, not the destructor.
  EXPECT_FALSE(qzrMoblieStockComm::getSharekhInstance()->hasListener(twin.get()));
  EXPECT_FALSE(qzrMoblieStockComm::getSharezxInstance()->hasListener(twin.get()));
}

// The same against qzr-sim on the real information link.
class HttpCheckSimTest : public HttpServerTest {
protected:
  // Calls HomeTest::SetUp directly, passing over the direct base, and leaves the server to
  // startServer(). The simulator must run before its port is read, and the address and port must
  // be set before the link is opened.
  void SetUp() override {
    qzrtest::HomeTest::SetUp();
    QzrLinkTokenTable::shared().reset();
    ASSERT_TRUE(simulator.startAllRoles());
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    list->SetZXPort(simulator.port(sim::Role::Info));
    sys::createDirectories(qzrHttpfilepath(""));
    comm = qzrMoblieStockComm::getSharezxInstance();
    comm->onInitGCDDataSocket();
    // The link is fetched anew on each poll, as it may not exist yet; the server's check needs it
    // open.
    ASSERT_TRUE(pumpUntil([&] {
      auto link = comm->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
  }
  // Takes things down from the user to the used: server, link, then simulator. The fixture's own
  // reference to the link is dropped before the shared instances are freed.
  void TearDown() override {
    qzrlocalHTTPServer::freeShareInstance();
    comm.reset();
    qzrMoblieStockComm::freeAllCommInstance();
    settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    qzrtest::HomeTest::TearDown();
  }
  // Also refreshes the port, since a server created again may listen on another one.
  void startServer() {
    server = qzrlocalHTTPServer::getShareInstance();
    port = server->port();
  }
  // Counts over the simulator's whole record, so the number carries on across server restarts.
  std::size_t checksSeen() const {
    std::size_t count = 0;
    for (const auto& record : simulator.requests())
      if (record.request.action == 3010) ++count;
    return count;
  }

  sim::Simulator simulator;
  std::shared_ptr<qzrMoblieStockComm> comm;
};

TEST_F(HttpCheckSimTest, AChangedFileIsDeletedAtCreationAndDownloadedAgain) {
  simulator.webFiles().put("/check/same.htm", "<p>same</p>");
  simulator.webFiles().put("/check/changed.htm", "<p>old</p>");
  startServer();
  EXPECT_EQ(checksSeen(), 0u);
  for (const char* path : {"/check/same.htm", "/check/changed.htm"}) ASSERT_EQ(answered(get(path)).status, 200) << path;
  // Both CRCs must be listed before the server goes, or the next check would leave a file out.
  ASSERT_TRUE(pumpUntil([] { return qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc().size() == 2; }));
  settle();

  // The server goes; a new version appears on the server; a new server checks at creation.
  qzrlocalHTTPServer::freeShareInstance();
  // Drops the list held in memory as well, so the second run works from what the first left on
  // disk.
  qzrHTTPFile::freeShare();
  simulator.webFiles().put("/check/changed.htm", "<p>new</p>");
  startServer();
  // The total is exactly 1 because the first server, with an empty cache, sent none.
  ASSERT_TRUE(pumpUntil([&] { return checksSeen() == 1; }));
  ASSERT_TRUE(pumpUntil([] { return !sys::exists(qzrHttpfilepath("/check/changed.htm.d")); }));
  settle();
  EXPECT_TRUE(sys::exists(qzrHttpfilepath("/check/same.htm.d")));
  const auto list = qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc();
  EXPECT_TRUE(list.contains("/check/same.htm.d"));
  EXPECT_FALSE(list.contains("/check/changed.htm.d"));

  // With the stored copy gone, this request has to fetch from the simulator; the body arrives
  // gzipped and is unpacked before comparing.
  auto again = get("/check/changed.htm");
  ASSERT_TRUE(again);
  EXPECT_EQ(qzrGunzip(again->body), "<p>new</p>");
}

}  // namespace
