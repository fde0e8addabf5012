// The web-file cache against qzr-sim in-process on the real loopback: downloads come back
// byte for byte and are recorded once, cached files are served with their dates, short,
// slow and cut answers give what the rules say and store nothing, the CRC lists are written,
// reported, pruned and reloaded as the rules say, and paths never leave the cache folder.
#include "web/qzr_http_file.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/printf.h>
#include <gtest/gtest.h>

#include "core/qzr_http_private.h"
#include "core/qzr_web_stored_form.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/plist.h"
#include "sim/engine/simulator.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

namespace fs = std::filesystem;
using qzrtest::pumpUntil;
using sys::Value;

// What a download callback was given. An unset data means that no data came, which is different
// from an empty string, and an unset date means that the answer carried none.
struct Loaded {
  bool done = false;
  bool onMain = false;
  std::optional<double> date;
  std::optional<std::string> data;
  std::string mime;
  int64_t flags = 0;
};

// A page as a browser should finally see it, before it is packed for the server.
struct WebFixtureFile {
  const char* path;
  std::string content;
};

const std::vector<WebFixtureFile>& webFixtureFiles() {
  // The list is static, so the references that fixture() returns stay valid. The PNG entry gives
  // its length, 16, because the text holds zero bytes that would otherwise end it early: 8
  // signature bytes, 4 length bytes and the 4 letters of IHDR.
  static const std::vector<WebFixtureFile> files = {
      {"/news/index.htm", "<html><body>\xE8\xB5\x84\xE8\xAE\xAF news</body></html>"},
      {"/a/page.html", "<html>page</html>"},
      {"/a/style.css", "body { color: red; }"},
      {"/a/app.js", "function f() { return 1; }"},
      {"/img/p.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
      {"/t/readme.txt", "plain text"},
      {"/a/UP.HTM", "<html>upper</html>"},
  };
  return files;
}

class HttpFileTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    packed_ = home() / "sim-web";
    for (const auto& file : webFixtureFiles()) {
      // The leading slash is dropped because joining an absolute path to a folder replaces the
      // folder. "/a/app.js" becomes "a/app.js.d" under packed_; with its slash it would point at
      // the root of the disk.
      const fs::path target = packed_ / (std::string(file.path).substr(1) + ".d");
      ASSERT_TRUE(sys::createDirectories(target.parent_path()));
      // The server's copies are written in the stored form, and qzrhttpfileIsEnc decides for each
      // path how the content is packed.
      ASSERT_TRUE(sys::writeFileAtomic(
          target, qzrPackWebFile(file.content, qzrhttpfileIsEnc(file.path), qzrDefaultWebDownloadKey())));
    }
    simulator_ = std::make_unique<sim::Simulator>();
    simulator_->webFiles().setFolder(packed_);
    std::string error;
    // Port 0 leaves the choice of a free port to the system, so tests ask simulator_->port() for
    // the real one.
    ASSERT_TRUE(simulator_->start({{sim::Role::Info, 0}, {sim::Role::WebDownload, 0}}, &error)) << error;
  }
  void TearDown() override {
    // The simulator goes first, since the folder it serves lies inside the test home.
    simulator_.reset();
    HomeTest::TearDown();
  }

  // Turns the callback into a return value by pumping the main loop until the callback has run.
  // The port defaults to the information role's, also for full URLs, which name their own port in
  // the text.
  Loaded load(const std::string& path, int64_t type, std::optional<int> port = std::nullopt) {
    Loaded out;
    qzrhttpfiledownload(path, "127.0.0.1", port.value_or(simulator_->port(sim::Role::Info)), type,
                        [&out](std::optional<double> date, std::optional<std::string> data, const std::string& mime,
                               int64_t flags) {
                          out.done = true;
                          out.onMain = sys::MainLoop::isMainThread();
                          out.date = date;
                          out.data = std::move(data);
                          out.mime = mime;
                          out.flags = flags;
                        });
    EXPECT_TRUE(pumpUntil([&] { return out.done; }, 20)) << path;
    return out;
  }

  // Waits until the list holds (or lacks) the key.
  bool listed(const std::string& key, bool wanted = true) {
    // The first read waits for the wanted state; the second, after settling, also sees what late
    // work did to the list. The result says whether the key is listed, not whether the wish was
    // met, so a successful wait with wanted set to false returns false.
    pumpUntil([&] { return qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc().contains(key) == wanted; }, 10);
    qzrtest::settle();
    return qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc().contains(key);
  }

  // Counts only requests whose HTTP head begins with GET, so other traffic recorded by the
  // simulator does not disturb the "no new request" checks.
  std::size_t getCount() const {
    std::size_t n = 0;
    for (const auto& record : simulator_->requests()) n += record.httpHead.starts_with("GET ");
    return n;
  }

  const WebFixtureFile& fixture(std::string_view path) {
    for (const auto& file : webFixtureFiles())
      if (file.path == path) return file;
    // An unknown path throws, so a mistyped name ends the test instead of comparing against the
    // wrong content.
    throw std::runtime_error("no fixture file");
  }

  fs::path packed_;
  std::unique_ptr<sim::Simulator> simulator_;
};

TEST_F(HttpFileTest, DownloadsComeBackByteForByteAndAreRecorded) {
  struct Case {
    const char* path;
    const char* mime;
    bool gzip;
  };
  // The gzip column follows the exact spelling of the extension: "/a/UP.HTM" gets the HTML type
  // like its lower-case relatives, but its payload is not gzip.
  const Case cases[] = {
      {"/news/index.htm", "text/html", true},   {"/a/page.html", "text/html", true},
      {"/a/style.css", "text/css", true},       {"/a/app.js", "text/javascript", true},
      {"/img/p.png", "image/png", false},       {"/t/readme.txt", "text/plain", false},
      {"/a/UP.HTM", "text/html", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const double before = sys::Clock::now();
    Loaded got = load(c.path, kQzrHttpFileUnpack);
    ASSERT_TRUE(got.data);
    EXPECT_TRUE(got.onMain);
    EXPECT_EQ(got.mime, c.mime);
    EXPECT_EQ((got.flags & kQzrHttpFileGzip) != 0, c.gzip);
    // A payload that fails to unpack turns into the text "<not gzip>", so it shows up as an
    // ordinary mismatch instead of a read from an empty optional.
    EXPECT_EQ(c.gzip ? qzrGunzip(*got.data).value_or("<not gzip>") : *got.data, fixture(c.path).content);
    ASSERT_TRUE(got.date);
    EXPECT_GE(*got.date, before);  // downloaded: the current time
    // The callback can run before the file is in the cache, because storing happens on a queue of
    // its own. Waiting for the list entry makes the file comparison below meaningful.
    EXPECT_TRUE(listed(std::string(c.path) + ".d"));
    // The cache holds the stored form as the server sent it.
    auto stored = sys::readFile(packed_ / (std::string(c.path).substr(1) + ".d"));
    EXPECT_EQ(sys::readFile(qzrHttpfilepath(c.path) + ".d"), stored);
  }
  // A cached file is served from the cache with its modification date (to the microsecond,
  // so that the ETag made from it reads back as the same value); no new request.
  const std::size_t gets = getCount();
  Loaded again = load("/a/app.js", kQzrHttpFileUnpack);
  EXPECT_EQ(qzrGunzip(*again.data), fixture("/a/app.js").content);
  const double modified = *sys::modificationTime(qzrHttpfilepath("/a/app.js.d"));
  ASSERT_TRUE(again.date);
  EXPECT_EQ(*again.date, qzrHttpFileDate(qzrHttpfilepath("/a/app.js.d")));
  // The served date may lag the file's real time by a microsecond at most.
  EXPECT_LE(modified - *again.date, 1e-6);
  // Six decimals must carry the whole value. A date of 1700000000.1234567 would print as
  // 1700000000.123457 and read back as a different double; one already cut to microseconds
  // survives the round trip.
  EXPECT_EQ(std::strtod(fmt::sprintf("%f", *again.date).c_str(), nullptr), *again.date);
  EXPECT_EQ(getCount(), gets);
}

TEST_F(HttpFileTest, AFolderPathIsItsIndexPage) {
  Loaded got = load("/news/", kQzrHttpFileUnpack);
  ASSERT_TRUE(got.data);
  EXPECT_EQ(qzrGunzip(*got.data), fixture("/news/index.htm").content);
  EXPECT_EQ(got.mime, "text/html");
  // The entry and the file carry the index page's name, not the folder's, so both spellings lead
  // to one cached copy.
  EXPECT_TRUE(listed("/news/index.htm.d"));
  EXPECT_TRUE(sys::exists(qzrHttpfilepath("/news/index.htm.d")));
}

TEST_F(HttpFileTest, TwoDownloadsOfOneMissingFileLeaveOneEntry) {
  // The vector has its final size before the downloads start, because each callback keeps a
  // reference to its element and growth would move the elements.
  std::vector<Loaded> results(2);
  for (auto& out : results)
    qzrhttpfiledownload("/a/app.js", "127.0.0.1", simulator_->port(sim::Role::Info), kQzrHttpFileUnpack,
                        [&out](std::optional<double> date, std::optional<std::string> data, const std::string&,
                               int64_t) {
                          out.done = true;
                          out.onMain = sys::MainLoop::isMainThread();
                          out.date = date;
                          out.data = std::move(data);
                        });
  ASSERT_TRUE(pumpUntil([&] { return results[0].done && results[1].done; }, 20));
  // Both writes have to be over before the list is counted, or a second entry could still appear
  // after the check.
  qzrtest::settle();
  ASSERT_TRUE(results[0].data && results[1].data);
  EXPECT_EQ(*results[0].data, *results[1].data);
  EXPECT_TRUE(results[0].onMain && results[1].onMain);
  const Value list = qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc();
  // Both downloads record under the same key, "/a/app.js.d", so the later write replaces the entry
  // instead of adding one.
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.contains("/a/app.js.d"));
}

TEST_F(HttpFileTest, ShortSlowCutAndMissingAnswersStoreNothing) {
  // A 5-byte stored form gives a 1-byte payload (and is stored).
  simulator_->webFiles().setControls({.fiveByteBody = true});
  Loaded five = load("/img/p.png", kQzrHttpFileUnpack);
  ASSERT_TRUE(five.data);
  // The remaining 4 of the 5 bytes belong to the stored form, which leaves the first byte of the
  // PNG signature as the payload.
  EXPECT_EQ(*five.data, "\x89");
  EXPECT_TRUE(listed("/img/p.png.d"));
  simulator_->webFiles().setControls({});

  // A body shorter than 5 bytes is handed on as it is, with no date, and not stored.
  simulator_->webFiles().put("/t/empty.txt", "");
  // Empty content still takes 4 bytes in the stored form, one below the limit of 5, so those 4
  // bytes themselves are what the caller receives.
  Loaded shorter = load("/t/empty.txt", kQzrHttpFileUnpack);
  ASSERT_TRUE(shorter.data);
  EXPECT_EQ(shorter.data->size(), 4u);
  EXPECT_FALSE(shorter.date);

  // The answer is held back for 1.2 seconds, four times the limit set here, so the load gives up
  // first. The limit is not put back in this test and also applies to the cut and missing loads
  // below.
  qzrSetHttpFileLoadTimeout(0.3);
  simulator_->webFiles().setControls({.delaySeconds = 1.2});
  Loaded slow = load("/a/style.css", kQzrHttpFileUnpack);
  EXPECT_FALSE(slow.data);
  // A fresh set of controls is passed each time, so the delay is gone once the cut is asked for.
  simulator_->webFiles().setControls({.cutShort = true});
  Loaded cut = load("/a/page.html", kQzrHttpFileUnpack);
  EXPECT_FALSE(cut.data);
  simulator_->webFiles().setControls({});
  Loaded missing = load("/nothing/here.htm", kQzrHttpFileUnpack);
  EXPECT_FALSE(missing.data);
  // The MIME type comes from the requested path, so it is given even when there is no data.
  EXPECT_EQ(missing.mime, "text/html");
  // Absence is only worth checking once pending work has run, since a wrong store could otherwise
  // come later.
  qzrtest::settle();
  for (const char* path : {"/t/empty.txt", "/a/style.css", "/a/page.html", "/nothing/here.htm"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(sys::exists(qzrHttpfilepath(path) + ".d"));
    EXPECT_FALSE(qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc().contains(std::string(path) + ".d"));
  }
}

TEST_F(HttpFileTest, StoredOnlyAndUrlLoads) {
  // Without bit 1 a missing file gives no data and nothing is asked of the server.
  Loaded none = load("/a/app.js", kQzrHttpFileStoredOnly);
  EXPECT_FALSE(none.data);
  EXPECT_EQ(getCount(), 0u);
  ASSERT_TRUE(load("/a/app.js", kQzrHttpFileUnpack).data);
  // The next load looks only in the cache, so it has to wait until the download has really been
  // stored.
  ASSERT_TRUE(listed("/a/app.js.d"));
  // A bit-2 load of a cached file hands on the stored form, CRC included.
  Loaded stored = load("/a/app.js", kQzrHttpFileStoredOnly);
  EXPECT_EQ(stored.data, sys::readFile(packed_ / "a/app.js.d"));
  // The flags come back as they were passed, with no gzip bit added, because the bytes are still
  // packed.
  EXPECT_EQ(stored.flags, kQzrHttpFileStoredOnly);
  EXPECT_FALSE(stored.date);
  Loaded complete;
  qzrhttpfilecomplete("/a/app.js", [&complete](std::optional<double>, std::optional<std::string> data,
                                               const std::string& mime, int64_t flags) {
    complete.done = true;
    complete.data = std::move(data);
    complete.mime = mime;
    complete.flags = flags;
  });
  ASSERT_TRUE(pumpUntil([&] { return complete.done; }));
  EXPECT_EQ(complete.data, stored.data);
  // The completion call hands on the same stored bytes as the load above, but its flags carry the
  // gzip bit and not the stored-only bit.
  EXPECT_EQ(complete.flags, kQzrHttpFileGzip);

  // A full URL on the web-download port: the plain page, unpacked, with its MIME type.
  const std::string base = "http://127.0.0.1:" + std::to_string(simulator_->port(sim::Role::WebDownload));
  Loaded page = load(base + "/news/index.htm", kQzrHttpFileUrl);
  EXPECT_EQ(page.data, fixture("/news/index.htm").content);
  EXPECT_EQ(page.mime, "text/html");
  Loaded folder = load(base + "/news/", kQzrHttpFileUrl);
  EXPECT_EQ(folder.data, fixture("/news/index.htm").content);
  Loaded binary = load(base + "/download/img/p.png.d", kQzrHttpFileUrl);
  // Under /download/ the server gives out the packed file, and a URL load passes those bytes on
  // without unpacking them.
  EXPECT_EQ(binary.data, sys::readFile(packed_ / "img/p.png.d"));
  EXPECT_EQ(binary.mime, "text/html");  // "application/binary" of a URL load becomes text/html
  // Other schemes and failed statuses give no data.
  EXPECT_FALSE(load("file://" + (packed_ / "t/readme.txt.d").string(), kQzrHttpFileUrl).data);
  EXPECT_FALSE(load(base + "/nothing.htm", kQzrHttpFileUrl).data);
}

TEST_F(HttpFileTest, PathsOutsideTheCacheTouchNothing) {
  // Gives the climbing paths something to find: a load that followed ".." out to HttpServer would
  // return "outside" instead of no data.
  writeFile(libraryDocuments(), "HttpServer/secret.htm.d", "outside");
  // Two paths climb out, directly and through a folder. The third stays inside and names a real
  // file, yet its "." part is enough to refuse it. The last two hold a zero byte, kept by the
  // explicit length of 8, and a line break.
  const std::vector<std::string> paths = {"/../secret.htm", "/a/../../secret.htm", "/a/./app.js",
                                         std::string("/a\0b.htm", 8), "/a\nb.htm"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    Loaded got = load(path, kQzrHttpFileUnpack);
    EXPECT_FALSE(got.data);
  }
  // The refusal comes before any request, so the server never sees these paths.
  EXPECT_EQ(getCount(), 0u);
  EXPECT_EQ(sys::readFile(libraryDocuments() / "HttpServer/secret.htm.d"), "outside");
}

TEST_F(HttpFileTest, ANewVersionReplacesTheDeletedOne) {
  ASSERT_TRUE(load("/a/app.js", kQzrHttpFileUnpack).data);
  ASSERT_TRUE(listed("/a/app.js.d"));
  // Kept to show at the end that the new content was recorded with its own CRC.
  const Value oldCrc = qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc()["/a/app.js.d"];
  // Changing the server's copy alone is not enough, since a cached file is served without asking
  // the server; the old copy has to be deleted first.
  simulator_->webFiles().put("/a/app.js", "function g() { return 2; }");
  std::atomic<bool> deleted = false;  // set on the deletion queue
  // Each row starts with the list key, ".d" included. The second element is not needed for a
  // deletion: the runs further down pass the key alone.
  qzrHTTPFile::shareqzrHTTPFile()->deleteFileList(Value::array({Value::array({"/a/app.js.d", "x"})}),
                                                  [&] { deleted = true; });
  ASSERT_TRUE(pumpUntil([&] { return deleted.load(); }));
  EXPECT_FALSE(sys::exists(qzrHttpfilepath("/a/app.js.d")));
  Loaded fresh = load("/a/app.js", kQzrHttpFileUnpack);
  EXPECT_EQ(qzrGunzip(*fresh.data), "function g() { return 2; }");
  // Deletion also took the old entry off the list, so this waits for the one written by the new
  // download.
  ASSERT_TRUE(listed("/a/app.js.d"));
  qzrtest::settle();
  EXPECT_NE(qzrHTTPFile::shareqzrHTTPFile()->qzrFileCrc()["/a/app.js.d"], oldCrc);
}

// These tests need no server: they drive the lists directly through writeFile, deleteFileList and
// the list files on disk.
class HttpFileListTest : public qzrtest::HomeTest {};

TEST_F(HttpFileListTest, CrcListsAreWrittenReportedAndReloaded) {
  auto file = qzrHTTPFile::shareqzrHTTPFile();
  EXPECT_EQ(file->getInitCrclist(), "");
  EXPECT_TRUE(sys::isDirectory(fs::path(qzrhttpcrcPath()).parent_path()));
  std::atomic<bool> written = false;  // set on the write queue
  ASSERT_TRUE(sys::createDirectories(fs::path(qzrHttpfilepath("/a"))));
  // The CRC is chosen above 2147483647, the largest signed 32-bit value, to show how the two forms
  // of the list treat such numbers.
  file->writeFile("stored", qzrHttpfilepath("/a/b.htm") + ".d", "/a/b.htm", 0x80000001u, [&](bool ok) { written = ok; });
  ASSERT_TRUE(pumpUntil([&] { return written.load(); }));
  file->writeFile("x", qzrHttpfilepath("/c.png") + ".d", "/c.png", 7u);
  qzrtest::settle();
  // The file keeps each CRC as signed 32-bit text: 0x80000001 is 2147483649, and less 4294967296
  // that is -2147483647. Small values such as 7 look the same either way.
  EXPECT_EQ(sys::readPlist(qzrhttpcrcPath()), (Value{{"/a/b.htm.d", "-2147483647"}, {"/c.png.d", "7"}}));
  // The report turns the number back to unsigned and writes key, bar, CRC, bar and a line end for
  // each entry.
  EXPECT_EQ(file->getInitCrclist(), "/a/b.htm.d|2147483649|\r\n/c.png.d|7|\r\n");
  EXPECT_EQ(file->getInitAccountCrclist(), "");
  // A write to a file that is not the key's cache file records nothing.
  file->writeFile("x", (home() / "elsewhere.d").string(), "/d.png", 9u);
  qzrtest::settle();
  EXPECT_FALSE(sys::exists(home() / "elsewhere.d"));
  EXPECT_FALSE(file->qzrFileCrc().contains("/d.png.d"));

  // Python's plistlib reads the list file.
  if (std::system((std::string(QZR_PYTHON) + " -c 'import plistlib' > /dev/null 2>&1").c_str()) == 0) {
    // The script exits with 0 only when it reads the signed text back, and that exit status is
    // what the next line checks. The list's path is passed as an argument, not pasted into the
    // script.
    const std::string command = std::string(QZR_PYTHON) + " -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                "sys.exit(0 if d['/a/b.htm.d']=='-2147483647' else 1)\" '" + qzrhttpcrcPath() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // freeShare: the holder keeps its instance; the next use reads the lists from disk.
  ASSERT_TRUE(sys::writePlist(qzrhttpAccountcrcPath(), Value{{"/sjkh/index.htm.d", "5"}}));
  // The account list was written straight to disk, past the instance still held in file, so
  // finding its entry in the next instance shows that the lists were read again.
  qzrHTTPFile::freeShare();
  auto next = qzrHTTPFile::shareqzrHTTPFile();
  EXPECT_NE(next, file);
  EXPECT_EQ(next->getInitCrclist(), file->getInitCrclist());
  EXPECT_EQ(next->getInitAccountCrclist(), "/sjkh/index.htm.d|5|\r\n");
}

TEST_F(HttpFileListTest, DeletionRunsKeepWhatTheyMustNotDelete) {
  writeFile(qzrHttpfilepath(""), "a/one.htm.d", "1");
  writeFile(qzrHttpfilepath(""), "a/unlisted.htm.d", "2");
  writeFile(libraryDocuments(), "HttpServer/outside.htm.d", "keep");
  ASSERT_TRUE(sys::createDirectories(fs::path(qzrhttpcrcPath()).parent_path()));
  // The list is on disk before the instance is first used here, because an instance reads its
  // lists from there. It holds one entry with a file, one without, and one whose key climbs out of
  // the cache.
  ASSERT_TRUE(sys::writePlist(qzrhttpcrcPath(), Value{{"/a/one.htm.d", "1"},
                                                      {"/a/missing.htm.d", "2"},
                                                      {"/../outside.htm.d", "3"}}));
  auto file = qzrHTTPFile::shareqzrHTTPFile();
  std::atomic<bool> done = false;  // set on the deletion queue
  // Only the first row is both listed and present, so only it loses file and entry. The missing
  // file keeps its entry, the unlisted file stays, and the climbing key touches nothing. The empty
  // key and the empty row are passed over, and the run still reports its end.
  file->deleteFileList(Value::array({Value::array({"/a/one.htm.d"}), Value::array({"/a/missing.htm.d"}),
                                     Value::array({"/a/unlisted.htm.d"}), Value::array({"/../outside.htm.d"}),
                                     Value::array({""}), Value::array()}),
                       [&] { done = true; });
  ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
  EXPECT_FALSE(sys::exists(qzrHttpfilepath("/a/one.htm.d")));
  EXPECT_TRUE(sys::exists(qzrHttpfilepath("/a/unlisted.htm.d")));
  EXPECT_EQ(sys::readFile(libraryDocuments() / "HttpServer/outside.htm.d"), "keep");
  const Value expected{{"/a/missing.htm.d", "2"}, {"/../outside.htm.d", "3"}};
  // The list in memory and the one on disk must agree after the run.
  EXPECT_EQ(file->qzrFileCrc(), expected);
  EXPECT_EQ(sys::readPlist(qzrhttpcrcPath()), expected);

  // The account list is pruned the same way, in its own file.
  ASSERT_TRUE(sys::writePlist(qzrhttpAccountcrcPath(), Value{{"/sjkh/k.htm.d", "4"}}));
  writeFile(qzrHttpfilepath(""), "sjkh/k.htm.d", "k");
  // The current instance was made before the account list was written, so it is let go and the
  // next one reads the new file.
  qzrHTTPFile::freeShare();
  // The flag is used a second time; left at true, it would end the wait below before the deletion
  // had run.
  done = false;
  qzrHTTPFile::shareqzrHTTPFile()->deleteFileListAccount(Value::array({Value::array({"/sjkh/k.htm.d"})}),
                                                         [&] { done = true; });
  ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
  EXPECT_FALSE(sys::exists(qzrHttpfilepath("/sjkh/k.htm.d")));
  // Removing the last entry leaves an empty dictionary in the file, not a missing file.
  EXPECT_EQ(sys::readPlist(qzrhttpAccountcrcPath()), Value::object());
}

}  // namespace
