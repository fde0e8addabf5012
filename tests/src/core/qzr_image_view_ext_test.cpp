/*
 * Checks how a picture is fetched over HTTP, shown in an image view and cached, against a local
 * server whose answers each test sets. A request first shows a local picture (the cached file,
 * else an ImageStore resource) and runs the completion; a successful download runs it a second
 * time, so the number of completions tells whether one arrived. The cached file lies in the
 * documents folder, with a record under the same name in UserDefaults. Downloads and records
 * finish off the main thread, so tests pump the main loop until a condition holds before they
 * look.
 */
#include "core/qzr_image_view_ext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/local_http_server.h"
#include "platform/gfx/image.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/user_defaults.h"
#include "platform/ui/image_view.h"
#include "ui_core_fixture.h"

namespace {

// Binary mode keeps the bytes exactly as stored, since they are served, cached and then compared
// byte for byte. A file that can't be opened gives an empty string.
std::string fixturePicture(const char* name) {
  std::ifstream in(std::filesystem::path(QZR_FIXTURE_DIR) / "images" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Encoding the same colour must give the same bytes each time: tests compare the cached file with
// a second call of this.
std::string png(const gfx::Color& c, gfx::Size size = {4, 4}) {
  return gfx::Image::solid(c, size)->pngBytes().value();
}

class ImageCacheTest : public qzrtest::CoreUiTest {
protected:
  // Two resources in different colours, green under the bare name and yellow under the name with
  // its folder, show which of the two a fallback for "ad/top.png" found.
  void SetUp() override {
    CoreUiTest::SetUp();
    gfx::ImageStore::shared().add("top.png", resource);
    gfx::ImageStore::shared().add("ad/top.png", versionedResource);
  }
  // Pumps the main loop until the completion ran `count` times in all (real waiting: the
  // download runs on a worker thread).
  bool waitForCompletions(int count) {
    // At least `count`, because two completions can fall into one turn of the loop. False means
    // the time ran out, so callers wrap this in ASSERT_TRUE.
    return sys::MainLoop::shared().runUntil([&] { return completions >= count; }, 10);
  }
  // The record is written on its own queue after the picture is shown.
  static bool waitForRecord(const std::string& key) {
    // Waits only for the key to exist, so it can't tell an updated record from an older one under
    // the same name.
    return sys::MainLoop::shared().runUntil([&] { return sys::UserDefaults::shared().object(key).has_value(); },
                                            10);
  }
  // Counts completions and keeps what the view showed at each one: the main loop may run
  // the cached show and the download's show in one turn, so the view alone can't tell.
  QzrImageCompletion count() {
    // Reads `view` when the completion runs, not when it is made: a test that wants its own view
    // recorded must put it in the fixture's `view` before then.
    return [this] {
      ++completions;
      shown.push_back(view->image());
    };
  }
  // One corner pixel is enough, as the pictures made here have a single colour. The view must
  // already have an image.
  static gfx::Color colourOf(const ui::ImageView& view) { return view.image()->pixel(0, 0); }

  qzrtest::LocalHttpServer server;
  std::shared_ptr<ui::ImageView> view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 40, 40));
  gfx::ImagePtr resource = gfx::Image::solid(gfx::Color::green(), {8, 8});
  gfx::ImagePtr versionedResource = gfx::Image::solid(gfx::Color::yellow(), {8, 8});
  int completions = 0;
  std::vector<gfx::ImagePtr> shown;
};

TEST_F(ImageCacheTest, DirectFetchShowsTheResourceThenTheDownloadAndCachesIt) {
  server.set("/img/top.png", png(gfx::Color::red()));
  setImageFromUrlEx(view, server.url("/img/top.png"), "ad/top.png", count());
  ASSERT_TRUE(waitForCompletions(1));
  // Pointers are compared: it must be the very image object that SetUp put in the store.
  EXPECT_EQ(shown.front(), resource) << "the last part of the name for the resource fallback";
  ASSERT_TRUE(waitForCompletions(2));
  EXPECT_EQ(colourOf(*view), gfx::Color::red());
  ASSERT_TRUE(waitForRecord("ad/top.png"));
  const auto path = (documents() / "ad" / "top.png").string();
  EXPECT_EQ(*sys::UserDefaults::shared().object("ad/top.png"), sys::Value::array({path}));
  EXPECT_EQ(sys::readFile(path), png(gfx::Color::red()));

  // Next time the cached copy shows first; a failed download leaves it and calls once.
  auto second = std::make_shared<ui::ImageView>();
  // The count starts again for each request, as waitForCompletions compares the total.
  completions = 0;
  setImageFromUrlEx(second, server.url("/missing.png"), "ad/top.png", count());
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(colourOf(*second), gfx::Color::red());
  // A completion that should not come can't be waited for. So wait until the request has reached
  // the server, then give a late completion 0.2 s to appear before counting.
  sys::MainLoop::shared().runUntil([&] { return server.hits("/missing.png") > 0; }, 10);
  sys::MainLoop::shared().runFor(0.2);
  EXPECT_EQ(completions, 1);
  // A direct fetch stores one element: the stored version counts as 0.
  EXPECT_EQ(qzrCachedImageVersion("ad/top.png"), 0);
}

TEST_F(ImageCacheTest, VersionedAnswersAndWhenTheyDownload) {
  struct Case {
    const char* name;
    std::string answer;  // of the query with the stored version 0
    bool downloads;
    long long version;
  } cases[] = {
      {"tags", "<img_url>IMG</img_url><img_version>3</img_version>", true, 3},
      {"bare url and version", "IMG|4", true, 4},
      {"url tags without version tags: version 0, as stored", "<img_url>IMG</img_url>", false, 0},
      {"one part only", "IMG", false, 0},
      {"not a web url", "file:///etc/passwd|5", false, 0},
  };
  // The number gives each case its own cache name, query and picture, so no case starts from
  // another's stored version or hit count.
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = "v" + std::to_string(++n) + ".png";
    const std::string image = "/pic" + std::to_string(n) + ".png";
    std::string answer = c.answer;
    // IMG stands for the picture's address. The search is case-sensitive and passes over the
    // lower-case img in the tags; in the last case there is no IMG and the answer stays as it is.
    if (auto at = answer.find("IMG"); at != std::string::npos) answer.replace(at, 3, server.url(image));
    // The query sent is the given URL with the stored version at its end: "/query1?v=" becomes
    // "/query1?v=0" for a name that has no record.
    server.set("/query" + std::to_string(n) + "?v=0", answer);
    server.set(image, png(gfx::Color::blue()));
    completions = 0;
    auto v = std::make_shared<ui::ImageView>();
    setImageFromUrl(v, server.url("/query" + std::to_string(n) + "?v="), file, count());
    if (c.downloads) {
      ASSERT_TRUE(waitForCompletions(2)) << c.name;
      EXPECT_EQ(colourOf(*v), gfx::Color::blue()) << c.name;
      ASSERT_TRUE(waitForRecord(file)) << c.name;
      EXPECT_EQ(qzrCachedImageVersion(file), c.version) << c.name;
    } else {
      sys::MainLoop::shared().runUntil([&] { return server.hits("/query" + std::to_string(n) + "?v=0") > 0; }, 10);
      sys::MainLoop::shared().runFor(0.2);
      // The one completion belongs to the local show, which runs it even though neither the cache
      // nor the store has a picture of this name.
      EXPECT_EQ(completions, 1) << c.name;
      EXPECT_EQ(server.hits(image), 0) << c.name;
      EXPECT_FALSE(sys::UserDefaults::shared().object(file)) << c.name;
    }
  }
}

TEST_F(ImageCacheTest, SameVersionDownloadsNothingANewOneReplacesTheCache) {
  // Nothing is stored yet, so the query asks with version 0, and the 7 in the answer is newer.
  server.set("/q?v=0", "<img_url>" + server.url("/a.png") + "</img_url><img_version>7</img_version>");
  server.set("/a.png", png(gfx::Color::blue()));
  setImageFromUrl(view, server.url("/q?v="), "ad/top.png", count());
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(shown.front(), versionedResource) << "the whole name for the versioned resource fallback";
  ASSERT_TRUE(waitForCompletions(2));
  ASSERT_TRUE(waitForRecord("ad/top.png"));

  // The query now carries version 7 and the answer says 7: nothing is downloaded.
  server.set("/q?v=7", "<img_url>" + server.url("/a.png") + "</img_url><img_version>7</img_version>");
  completions = 0;
  setImageFromUrl(view, server.url("/q?v="), "ad/top.png", count());
  sys::MainLoop::shared().runUntil([&] { return server.hits("/q?v=7") > 0; }, 10);
  sys::MainLoop::shared().runFor(0.2);
  EXPECT_EQ(completions, 1);
  // One hit in the whole test, from the first request.
  EXPECT_EQ(server.hits("/a.png"), 1);

  // Version 8: downloaded and stored, but the store-only form does not show it.
  server.set("/q?v=7", "<img_url>" + server.url("/b.png") + "</img_url><img_version>8</img_version>");
  server.set("/b.png", png(gfx::Color::red()));
  completions = 0;
  // The second completion still comes once the download is done, though the view keeps the picture
  // of version 7.
  setImageFromUrlForHT(view, server.url("/q?v="), "ad/top.png", count());
  ASSERT_TRUE(waitForCompletions(2));
  EXPECT_EQ(colourOf(*view), gfx::Color::blue()) << "the cached picture, not the new one";
  // waitForRecord would return at once on the record of version 7, so the wait is for the version
  // itself.
  sys::MainLoop::shared().runUntil([] { return qzrCachedImageVersion("ad/top.png") == 8; }, 10);
  EXPECT_EQ(qzrCachedImageVersion("ad/top.png"), 8);
  EXPECT_EQ(sys::readFile(documents() / "ad" / "top.png"), png(gfx::Color::red()));
}

TEST_F(ImageCacheTest, JpegAndGifDownloadsAreShownAndCachedBrokenOnesAreNot) {
  const std::string jpeg = fixturePicture("red-blue.jpg");
  const std::string gif = fixturePicture("two-frames.gif");
  struct Case {
    const char* name;
    std::string bytes;
    bool picture;
  } cases[] = {
      {"jpeg", jpeg, true},
      {"gif", gif, true},
      {"truncated jpeg", jpeg.substr(0, jpeg.size() / 2), false},
      {"truncated gif", gif.substr(0, gif.size() / 2), false},
      {"an error page", "<html>500</html>", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = "pic" + std::to_string(++n);
    const std::string path = "/direct" + std::to_string(n);
    server.set(path, c.bytes);
    // A versioned picture too: a JPEG or GIF must update it like a PNG does.
    server.set("/query" + std::to_string(n) + "?v=0", server.url(path) + "|2");
    for (bool versioned : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (versioned ? ", versioned" : ", direct"));
      // Each form has its own name; otherwise the direct pass would leave a cached copy for the
      // versioned pass to show first.
      const std::string name = file + (versioned ? "v" : "d");
      completions = 0;
      shown.clear();
      // Both forms fetch the same path, so the second pass has to wait for a hit beyond those
      // already counted.
      const int hitsBefore = server.hits(path);
      view = std::make_shared<ui::ImageView>();  // what count() records
      if (versioned) setImageFromUrl(view, server.url("/query" + std::to_string(n) + "?v="), name, count());
      else setImageFromUrlEx(view, server.url(path), name, count());
      if (c.picture) {
        ASSERT_TRUE(waitForCompletions(2));
        ASSERT_TRUE(shown.back());
        EXPECT_EQ(shown.back()->size(), gfx::Image::fromBytes(c.bytes)->size());
        ASSERT_TRUE(waitForRecord(name));
        // The bytes are cached as received, not encoded again: a JPEG stays a JPEG, even under a
        // name without an extension.
        EXPECT_EQ(sys::readFile(documents() / name), c.bytes);
        EXPECT_EQ(qzrCachedImageVersion(name), versioned ? 2 : 0);
      } else {
        sys::MainLoop::shared().runUntil([&] { return server.hits(path) > hitsBefore; }, 10);
        sys::MainLoop::shared().runFor(0.2);
        EXPECT_EQ(completions, 1) << "only the first picture";
        EXPECT_FALSE(sys::UserDefaults::shared().object(name));
        EXPECT_FALSE(sys::exists(documents() / name)) << "a broken picture is not cached";
      }
    }
  }
}

TEST_F(ImageCacheTest, ACachedFileThatDoesNotDecodeCountsAsNoCopy) {
  // The empty URL in the next call rules out a download, so the one completion shows what the
  // local lookup chose.
  ASSERT_TRUE(sys::writeFileAtomic(documents() / "top.png", "broken"));
  setImageFromUrlEx(view, "", "top.png", count());
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(shown.front(), resource) << "the resource picture, not an empty view";
}

TEST_F(ImageCacheTest, FileNamesStayInsideDocuments) {
  server.set("/x.png", png(gfx::Color::red()));
  // Three ways out of the folder: up at once, an absolute path, and down then up twice, where
  // Documents/a/../../up.png comes to up.png beside Documents.
  for (const char* name : {"../escape.png", "/tmp/abs.png", "a/../../up.png"}) {
    completions = 0;
    setImageFromUrlEx(view, server.url("/x.png"), name, count());
    ASSERT_TRUE(waitForCompletions(2)) << name;  // shown, but not cached
    // Leaves time for a record that should not come, since it would be written after the picture
    // is shown.
    sys::MainLoop::shared().runFor(0.2);
    EXPECT_FALSE(sys::UserDefaults::shared().object(name)) << name;
  }
  EXPECT_FALSE(sys::exists(home() / "Documents" / ".." / "escape.png"));
  EXPECT_FALSE(sys::exists(home() / "up.png"));
}

TEST_F(ImageCacheTest, EmptyUrlShowsTheLocalPictureAndStops) {
  setImageFromUrlEx(view, "", "top.png", count());
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(shown.front(), resource);
  sys::MainLoop::shared().runFor(0.2);
  EXPECT_EQ(completions, 1);
  // URLs with the file or ftp scheme give no bytes at all.
  EXPECT_FALSE(qzrLoadURLBytes("file:///etc/hostname"));
  EXPECT_FALSE(qzrLoadURLBytes("ftp://127.0.0.1/x"));
}

}  // namespace
