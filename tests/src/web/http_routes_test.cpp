// The loopback server's routes over real sockets: private files (enciphered on disk, in a
// folder of their own that no name leaves, so no name reaches a file of the client),
// /reqloadfile by path and by
// url, the bridge's error reply, web files downloaded from qzr-sim once and then served
// from the cache, the 304 rule, and the local-file key kept in the secret store.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <fmt/printf.h>
#include <gtest/gtest.h>

#include "comm/qzr_server_list_deal.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_web_stored_form.h"
#include "http_server_fixture.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/random.h"
#include "platform/sys/secret_store.h"
#include "sim/engine/simulator.h"
#include "support/local_http_server.h"
#include "web/qzr_http_file.h"
#include "web/qzr_http_settings.h"

namespace {

namespace fs = std::filesystem;
using webtest::HttpServerTest;
using webtest::RawRequest;

std::string errorNo(const webtest::RawResponse& response) {
  const auto value = sys::Value::parse(response.body, nullptr, false);
  if (!value.is_object() || !value.contains("ERRORNO")) return "(none)";
  return value["ERRORNO"].get<std::string>();
}

TEST_F(HttpServerTest, PrivateFilesRoundTripEnciphered) {
  const std::string bytes = std::string("line one\r\n\0\xFF end", 15);
  auto saved = post("/reqsavefile?name=notes.txt", bytes);
  ASSERT_TRUE(saved);
  EXPECT_EQ(errorNo(*saved), "1");
  EXPECT_EQ(saved->field("Content-Type"), "application/json;charset=utf-8");

  const auto onDisk = sys::readFile(qzrHttpPrivateFilepath("notes.txt"));
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->size(), bytes.size());
  EXPECT_NE(*onDisk, bytes);

  auto read = get("/reqreadfile?name=notes.txt");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 200);
  EXPECT_EQ(read->body, bytes);
  EXPECT_EQ(read->field("Content-Type"), "*/*;charset=utf-8");

  // HEAD gets the body too: the route writes as for POST.
  webtest::RawClient client(port);
  ASSERT_TRUE(client.send(text(RawRequest{.method = "HEAD", .target = "/reqreadfile?name=notes.txt"})));
  auto headed = client.read();
  ASSERT_TRUE(headed);
  EXPECT_EQ(headed->body, bytes);

  auto missing = get("/reqreadfile?name=nothing.txt");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 200);
  EXPECT_EQ(missing->field("Content-Length"), "0");
}

TEST_F(HttpServerTest, PrivateFileNamesReachNoFileOfTheClient) {
  // The client's own files beside the pages: the tab-bar status, the text-size script the
  // web info page runs, a document, a cached web file.
  const char* own[] = {"qzrTabbarStatusFile", "qzrFontSize", "查看资讯report.pdf", "pub/page.htm.d"};
  for (const char* file : own) {
    sys::createDirectories(fs::path(qzrHttpfilepath(file)).parent_path());
    ASSERT_TRUE(sys::writeFileAtomic(qzrHttpfilepath(file), "the client's")) << file;
  }
  const char* names[] = {"qzrTabbarStatusFile", "/qzrFontSize", "%E6%9F%A5%E7%9C%8B%E8%B5%84%E8%AE%AFreport.pdf",
                         "pub%2Fpage.htm.d", "../qzrSite/qzrFontSize"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // A name nothing saved reads nothing, whatever the client keeps under it.
    auto before = get(std::string("/reqreadfile?name=") + name);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->body, "");
    auto saved = post(std::string("/reqsavefile?name=") + name, "the page's");
    ASSERT_TRUE(saved);
    auto read = get(std::string("/reqreadfile?name=") + name);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->body, errorNo(*saved) == "1" ? "the page's" : "");
  }
  for (const char* file : own) EXPECT_EQ(sys::readFile(qzrHttpfilepath(file)), "the client's") << file;
}

TEST_F(HttpServerTest, PrivateFileNamesStayInsideTheirFolder) {
  const char* names[] = {"..%2Fescape.txt", "a%2F..%2F..%2Fescape.txt", "x%00y", "bell%07", "%2E%2E"};
  for (const char* name : names) {
    auto saved = post(std::string("/reqsavefile?name=") + name, "payload");
    ASSERT_TRUE(saved) << name;
    EXPECT_EQ(errorNo(*saved), "-1") << name;
    auto read = get(std::string("/reqreadfile?name=") + name);
    ASSERT_TRUE(read) << name;
    EXPECT_EQ(read->status, 200) << name;
    EXPECT_EQ(read->body, "") << name;
  }
  EXPECT_FALSE(fs::exists(fs::path(qzrHttpPrivateFilepath("")).parent_path() / "escape.txt"));

  auto noName = post("/reqsavefile", "payload");
  ASSERT_TRUE(noName);
  EXPECT_EQ(errorNo(*noName), "-1");
}

TEST_F(HttpServerTest, TheCheckParameterIsPartOfTheFileQuery) {
  // The whole decoded query names the file: with the check parameter the name is the text
  // between the first and second "=".
  auto saved = post("/reqsavefile?name=a&QZRREQUESTCRC=ABC", "with crc");
  ASSERT_TRUE(saved);
  EXPECT_EQ(errorNo(*saved), "1");
  EXPECT_EQ(answered(get("/reqreadfile?name=a")).body, "");
  EXPECT_EQ(answered(get("/reqreadfile?name=a&QZRREQUESTCRC=XYZ")).body, "with crc");
}

TEST_F(HttpServerTest, LocalFileKeyIsMadeOnceAndKeptInTheSecretStore) {
  const std::string key = qzrHttpLocalFileKey();
  ASSERT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(sys::SecretStore::shared().load("qzrLocalFileKey"), key);
  EXPECT_EQ(qzrHttpLocalFileKey(), key);

  auto config = QZRCSystermConfig::getShareClass();
  config->setPDict(sys::Value{{"qzrLocalFileKey", "00112233445566778899AABBCCDDEEFF"}});
  EXPECT_EQ(qzrHttpLocalFileKey(), "00112233445566778899AABBCCDDEEFF");
  config->setPDict(sys::Value{{"qzrLocalFileKey", "short"}});
  EXPECT_EQ(qzrHttpLocalFileKey(), key);
}

TEST_F(HttpServerTest, LoadFileByPathAndByUrl) {
  const std::string stored = qzrPackWebFile("<html>stored</html>", true, qzrWebDownloadKey());
  ASSERT_TRUE(sys::createDirectories(fs::path(qzrHttpfilepath("/doc"))));
  ASSERT_TRUE(sys::writeFileAtomic(qzrHttpfilepath("/doc/a.htm.d"), stored));
  auto byPath = get("/reqloadfile?path=/doc/a.htm");
  ASSERT_TRUE(byPath);
  EXPECT_EQ(byPath->status, 200);
  EXPECT_EQ(byPath->body, stored);

  qzrtest::LocalHttpServer outside;
  outside.set("/page.htm", "<p>outside</p>");
  auto byUrl = get("/reqloadfile?url=" + outside.url("/page.htm"));
  ASSERT_TRUE(byUrl);
  EXPECT_EQ(byUrl->status, 200);
  EXPECT_EQ(byUrl->body, "<p>outside</p>");
  EXPECT_EQ(byUrl->field("Content-Type"), "text/html");

  const std::string notFound = qzrHTTP404Page();
  const std::string refused[] = {"/reqloadfile?url=file:///etc/passwd", "/reqloadfile?url=ftp://127.0.0.1/x",
                                 "/reqloadfile?path=/doc/../../x.htm", "/reqloadfile?path=/doc/none.htm",
                                 "/reqloadfile"};
  for (const std::string& target : refused) {
    auto response = get(target);
    ASSERT_TRUE(response) << target;
    EXPECT_EQ(response->status, 404) << target;
    EXPECT_EQ(response->body, notFound) << target;
  }
}

// Stored files need no main thread: a page's files (and /reqloadfile by path) are answered
// while it is busy; a file too large to read on the connection queue is read on a queue of
// its own and answered once the main thread runs, with the same bytes.
TEST_F(HttpServerTest, StoredFilesAreAnsweredWhileTheMainThreadIsBusy) {
  sys::SeededRandom random(3);
  std::string large;
  while (large.size() < kQzrHttpInlineFileBytes + 4096) large += fmt::format("<p>{:08X}</p>", random.next());
  struct Case {
    std::string path;     // the stored file's
    std::string content;  // before packing
    std::string target;
    bool withoutMainThread;
  };
  const Case cases[] = {
      {"/busy/page.htm", "<html>busy</html>", "/busy/page.htm", true},
      {"/busy/index.htm", "<html>index</html>", "/busy/", true},
      {"/busy/doc.htm", "<html>doc</html>", "/reqloadfile?path=/busy/doc.htm", true},
      {"/busy/large.htm", large, "/busy/large.htm", false},
  };
  ASSERT_TRUE(sys::createDirectories(fs::path(qzrHttpfilepath("/busy"))));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string stored = qzrPackWebFile(c.content, true, qzrWebDownloadKey());
    ASSERT_TRUE(sys::writeFileAtomic(qzrHttpfilepath(c.path) + ".d", stored));
    const bool loadFile = c.target.rfind("/reqloadfile", 0) == 0;
    webtest::RawClient client(port);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(text(RawRequest{.target = c.target})));
    if (c.withoutMainThread) {
      // The main loop is not run meanwhile.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (client.pending().find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const std::string head = client.pending().substr(0, client.pending().find("\r\n"));
      EXPECT_EQ(head.substr(head.find(' ') + 1), "200 OK");
    }
    auto response = client.read();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    if (loadFile) {
      EXPECT_EQ(response->body, stored);
    } else {
      EXPECT_EQ(response->field("Content-Encoding"), "gzip");
      EXPECT_TRUE(qzrGunzip(response->body) == c.content);
      EXPECT_EQ(response->field("ETag"), fmt::sprintf("%f", *qzrHttpFileDate(qzrHttpfilepath(c.path) + ".d")));
    }
  }
}

// The payload of a stored page as the stored-file loader answers it ("(none)" for nothing),
// the stored form of a page's content and the payload that form carries.
std::string loadStored(const std::string& path) {
  auto loaded = qzrhttpfileLoadStored(path, kQzrHttpFileUnpack, kQzrHttpInlineFileBytes);
  return loaded && loaded->data ? *loaded->data : std::string("(none)");
}
std::string storedPage(const std::string& content) { return qzrPackWebFile(content, true, qzrWebDownloadKey()); }
std::string payloadOf(const std::string& stored) { return qzrUnpackWebFile(stored, true, qzrWebDownloadKey())->payload; }

// Writes bytes over the start of a file, in place (the same inode).
::testing::AssertionResult rewriteInPlace(const std::string& file, const std::string& bytes) {
  std::FILE* out = std::fopen(file.c_str(), "r+b");
  if (!out) return ::testing::AssertionFailure() << file << " does not open";
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  std::fclose(out);
  return written ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << file << " not written";
}

// A stored file is answered from memory only while it is the file that was read: one
// replaced, rewritten in place with the same size and modification time, or emptied is read
// again.
TEST_F(HttpServerTest, AStoredFileChangedOnDiskIsReadAgain) {
  const std::string path = "/memo/page.htm";
  const std::string file = qzrHttpfilepath(path) + ".d";
  ASSERT_TRUE(sys::createDirectories(fs::path(file).parent_path()));
  ASSERT_TRUE(sys::writeFileAtomic(file, storedPage("<html>first page</html>")));
  const std::string first = loadStored(path);
  EXPECT_EQ(payloadOf(storedPage("<html>first page</html>")), first);
  EXPECT_EQ(loadStored(path), first);

  // Replaced by a new file.
  ASSERT_TRUE(sys::writeFileAtomic(file, storedPage("<html>other page</html>")));
  const std::string second = loadStored(path);
  EXPECT_NE(second, first);
  EXPECT_EQ(payloadOf(storedPage("<html>other page</html>")), second);

  // Rewritten in place, same size, its modification time put back.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const std::string third = storedPage("<html>third page</html>");
  ASSERT_EQ(third.size(), static_cast<std::size_t>(before.st_size));
  ASSERT_TRUE(rewriteInPlace(file, third));
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(loadStored(path), payloadOf(third));

  // Emptied, then gone.
  ASSERT_TRUE(sys::writeFileAtomic(file, ""));
  EXPECT_EQ(loadStored(path), "(none)");
  ASSERT_TRUE(sys::removePath(file));
  EXPECT_EQ(loadStored(path), "(none)");
}

// Waits (bounded) until the file system's clock has moved past the change time of a file
// just written: a file touched now is stamped later, as it is a tick after the write.
bool fileSystemClockPassed(const std::string& file) {
  const auto written = sys::regularFileIdentity(file);
  const fs::path probe = sys::Home::root() / "clock-probe";
  std::optional<sys::FileIdentity> now;
  const bool passed = written && qzrtest::pumpUntil(
                                     [&] {
                                       now = sys::touchFile(probe);
                                       return now && now->changedNanos > written->changedNanos;
                                     },
                                     10);
  sys::removePath(probe);
  EXPECT_TRUE(passed) << "the file system's clock did not pass " << file << "'s change time "
                      << (written ? written->changedNanos : -1) << " (now " << (now ? now->changedNanos : -1) << ")";
  return passed;
}

// A stored file is answered from memory only while no change of it can keep the identity it
// was read with: a file read well after its last change is answered from memory; where the
// file system's clock does not move between two changes (a same-size rewrite within one
// tick), the rewritten file is read again, never the bytes kept.
TEST_F(HttpServerTest, AStoredFileIsAnsweredFromMemoryOnlyWhenNoChangeCanKeepItsStamp) {
  const std::string path = "/memo/tick.htm";
  const std::string file = qzrHttpfilepath(path) + ".d";
  ASSERT_TRUE(sys::createDirectories(fs::path(file).parent_path()));

  // Read a tick after it was written: the second load is answered from memory.
  const std::string first = storedPage("<html>first page</html>");
  ASSERT_TRUE(sys::writeFileAtomic(file, first));
  ASSERT_TRUE(fileSystemClockPassed(file));
  EXPECT_EQ(loadStored(path), payloadOf(first));
  const uint64_t hits = qzrhttpfileMemoStats().hits;
  EXPECT_EQ(loadStored(path), payloadOf(first));
  EXPECT_EQ(qzrhttpfileMemoStats().hits, hits + 1) << "an unchanged file read again";

  // A clock that never moves on: a rewrite in place of the same size keeps every stamp.
  qzrSetHttpFileClockTick(std::numeric_limits<double>::infinity());
  struct ClockBack {
    ~ClockBack() { qzrSetHttpFileClockTick(0); }
  } clockBack;
  EXPECT_EQ(loadStored(path), payloadOf(first));
  EXPECT_EQ(loadStored(path), payloadOf(first));
  const std::string second = storedPage("<html>other page</html>");
  ASSERT_EQ(second.size(), first.size());
  ASSERT_TRUE(rewriteInPlace(file, second));
  EXPECT_EQ(loadStored(path), payloadOf(second)) << "the bytes kept from before the rewrite";
}

// The memo keeps at most its bytes of payloads, however many files are read (40 of 256 KiB
// here), and goes on keeping the latest.
TEST_F(HttpServerTest, TheStoredFileMemoStaysWithinItsBytes) {
  sys::SeededRandom random(5);
  std::string content;
  while (content.size() < kQzrHttpInlineFileBytes - 4) content += static_cast<char>(random.next());
  content.resize(kQzrHttpInlineFileBytes - 4);  // the stored form adds its CRC
  ASSERT_TRUE(sys::createDirectories(fs::path(qzrHttpfilepath("/memo"))));
  std::string last;
  for (int i = 0; i < 40; ++i) {
    content[0] = static_cast<char>(i);
    last = qzrHttpfilepath(fmt::format("/memo/big{}.png", i)) + ".d";
    ASSERT_TRUE(sys::writeFileAtomic(last, qzrPackWebFile(content, false, qzrWebDownloadKey())));
  }
  ASSERT_TRUE(fileSystemClockPassed(last));  // every file is one the memo keeps
  for (int i = 0; i < 40; ++i) {
    auto loaded = qzrhttpfileLoadStored(fmt::format("/memo/big{}.png", i), kQzrHttpFileUnpack, kQzrHttpInlineFileBytes);
    ASSERT_TRUE(loaded && loaded->data) << i;
    ASSERT_EQ(loaded->data->size(), content.size()) << i;
    const auto memo = qzrhttpfileMemoStats();
    EXPECT_LE(memo.bytes, kQzrStoredFileMemoBytes) << "after file " << i << ", " << memo.files << " files kept";
    EXPECT_GE(memo.bytes, content.size()) << "the latest file is kept, after file " << i;
  }
}

TEST_F(HttpServerTest, BridgePathsGiveTheBridgeError) {
  for (const char* target : {"/reqxml?Action=100", "/ReqBinary?Action=1"}) {
    auto response = post(target, "a=1");
    ASSERT_TRUE(response) << target;
    EXPECT_EQ(errorNo(*response), "-100") << target;
  }
}

TEST_F(HttpServerTest, NoncesAreForgottenAfterFiveMinutes) {
  const std::string nonce = qzrHTTPConnection::generateNonce();
  EXPECT_EQ(nonce.size(), 36u);
  EXPECT_EQ(qzrHTTPConnection::recentNonces(), std::vector<std::string>{nonce});
  sys::Clock::advance(299);
  qzrtest::settle();
  EXPECT_EQ(qzrHTTPConnection::recentNonces().size(), 1u);
  sys::Clock::advance(2);
  EXPECT_TRUE(qzrtest::pumpUntil([] { return qzrHTTPConnection::recentNonces().empty(); }));
}

// Web files against qzr-sim's download service.
class HttpWebFileTest : public HttpServerTest {
protected:
  void SetUp() override {
    HttpServerTest::SetUp();
    ASSERT_TRUE(simulator.startAllRoles());
    auto list = QZRServerListDeal::getShareClass();
    list->SetZXPort(simulator.port(sim::Role::Info));
  }
  void TearDown() override {
    HttpServerTest::TearDown();
    simulator.stop();
  }
  sim::Simulator simulator;
};

TEST_F(HttpWebFileTest, DownloadedOnceThenServedFromTheCacheWithThe304Rule) {
  simulator.webFiles().put("/news/today.htm", "<html><title>今日</title></html>");
  auto first = get("/news/today.htm");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->field("Content-Encoding"), "gzip");
  EXPECT_EQ(qzrGunzip(first->body), "<html><title>今日</title></html>");
  ASSERT_TRUE(qzrtest::pumpUntil([] { return sys::exists(qzrHttpfilepath("/news/today.htm.d")); }));
  qzrtest::settle();

  const std::size_t requests = simulator.requestCount();
  auto second = get("/news/today.htm");
  ASSERT_TRUE(second);
  EXPECT_EQ(qzrGunzip(second->body), "<html><title>今日</title></html>");
  const auto etag = second->field("ETag");
  ASSERT_TRUE(etag);
  EXPECT_EQ(second->field("Cache-Control"), "max-age=1800");
  EXPECT_EQ(simulator.requestCount(), requests);

  struct Case {
    std::string match;
    int status;
  };
  const std::string aMillisecondLater = fmt::sprintf("%f", std::strtod(etag->c_str(), nullptr) + 0.001);
  const Case cases[] = {{*etag, 304}, {"1.5", 200}, {aMillisecondLater, 200}};
  for (const Case& c : cases) {
    auto response = exchange(RawRequest{.target = "/news/today.htm", .fields = {{"If-None-Match", c.match}}});
    ASSERT_TRUE(response) << c.match;
    EXPECT_EQ(response->status, c.status) << c.match;
    if (c.status == 304) {
      EXPECT_EQ(response->names(), (std::vector<std::string>{"Content-Length", "Connection", "Referrer-Policy"}));
    }
  }

  auto missing = get("/news/none.htm");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  auto escaping = get("/news/%2E%2E/%2E%2E/x.htm");
  ASSERT_TRUE(escaping);
  EXPECT_EQ(escaping->status, 404);
}

// A skin file asked for again with the tag of the file the browser holds: 304 while the
// current skin's file has that date and the other skin's file another, so the tag tells the
// skins apart; sent whole after a change to the other skin, and whenever both skins' files
// carry one date (written within one tick of the file system's clock), where a 304 would keep
// one skin's file on a page after a change to the other. Other web files keep the 304 rule.
TEST_F(HttpServerTest, ASkinFileIsAnswered304OnlyWhenItsTagNamesTheCurrentSkinsFile) {
  const char* kDark = "body{background:#15181d}";
  const char* kLight = "body{background:#f4f5f7}";
  const auto date = fs::file_time_type::clock::now() - std::chrono::hours(1);
  auto store = [](const std::string& path, const std::string& content, fs::file_time_type when) {
    const std::string stored = qzrHttpfilepath(path) + ".d";
    ASSERT_TRUE(sys::createDirectories(fs::path(stored).parent_path()));
    ASSERT_TRUE(sys::writeFileAtomic(stored, qzrPackWebFile(content, true, qzrWebDownloadKey())));
    fs::last_write_time(stored, when);
  };
  auto fetch = [&](const std::string& target, const std::string& tag) {
    RawRequest request{.target = target};
    if (!tag.empty()) request.fields = {{"If-None-Match", tag}};
    return exchange(request);
  };
  const struct {
    const char* name;
    bool oneDate;    // both skins' files carry one date
    int askedIn;     // the skin when the browser asks again with the dark file's tag
    int status;      // the answer
    const char* body;
  } cases[] = {
      {"unchanged, same skin", false, 0, 304, ""},
      {"after a change", false, 1, 200, kLight},
      {"one date, same skin", true, 0, 200, kDark},
      {"one date, after a change", true, 1, 200, kLight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(store("/pub/skin/qzr.css", kDark, date));
    ASSERT_NO_FATAL_FAILURE(store("/pub/skin01/qzr.css", kLight, c.oneDate ? date : date - std::chrono::minutes(5)));
    qzrSetSkinIndex(0);
    auto dark = fetch("/pub/skin/qzr.css", "");
    ASSERT_TRUE(dark);
    ASSERT_EQ(dark->status, 200);
    EXPECT_EQ(qzrGunzip(dark->body), kDark);
    const auto tag = dark->field("ETag");
    ASSERT_TRUE(tag);
    qzrSetSkinIndex(c.askedIn);
    auto again = fetch("/pub/skin/qzr.css", *tag);
    qzrSetSkinIndex(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, c.status);
    if (c.status == 200) EXPECT_EQ(qzrGunzip(again->body), c.body);
  }

  ASSERT_NO_FATAL_FAILURE(store("/pub/plain.css", "p{margin:0}", date));
  auto plain = fetch("/pub/plain.css", "");
  ASSERT_TRUE(plain && plain->field("ETag"));
  auto unchanged = fetch("/pub/plain.css", *plain->field("ETag"));
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->status, 304);
}

// The cache and the download server name files case-sensitively: a web file keeps the case
// the page wrote ("/Investment_ajax/Inbox.htm", which the hub opens), while the routes still
// match their prefixes in any case and the skin folder is recognised in any case.
TEST_F(HttpWebFileTest, AWebFileKeepsTheCaseOfItsPath) {
  simulator.webFiles().put("/Investment_ajax/Inbox.htm", "<html><title>收件箱</title></html>");
  simulator.webFiles().put("/pub/skin01/Mixed.css", "body{}");
  qzrSetSkinIndex(1);
  struct Case {
    std::string target;
    int status;
    std::string cached;  // the file the cache keeps afterwards ("" for none)
  };
  const Case cases[] = {
      {"/Investment_ajax/Inbox.htm", 200, "/Investment_ajax/Inbox.htm.d"},
      {"/investment_ajax/inbox.htm", 404, ""},
      {"/pub/SKIN/Mixed.css", 200, "/pub/skin01/Mixed.css.d"},
  };
  for (const Case& c : cases) {
    auto response = get(c.target);
    ASSERT_TRUE(response) << c.target;
    EXPECT_EQ(response->status, c.status) << c.target;
    if (!c.cached.empty()) {
      EXPECT_TRUE(qzrtest::pumpUntil([&] { return sys::exists(qzrHttpfilepath(c.cached)); })) << c.cached;
    }
  }
  qzrtest::settle();
  EXPECT_FALSE(sys::exists(qzrHttpfilepath("/investment_ajax/inbox.htm.d")));
  qzrSetSkinIndex(0);
}

}  // namespace
