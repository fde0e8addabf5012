/*
 * Checks how pictures are made, decoded, refused, looked up by name and changed in part. Sizes are
 * in points, which are pixels divided by the picture's scale, while pixel() takes pixel positions.
 * Input that cannot be used gives an empty pointer, so the refusal tables mostly take a good file,
 * damage one thing in it and expect no image. Test files go into temporary folders, and the JPEG,
 * GIF and special PNG samples are read from the fixture folder.
 */
#include "platform/gfx/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/pixel_image.h"
#include "platform/sys/crypto.h"
#include "support/temp_dir.h"

namespace gfx {
namespace {

// The picture has points x scale pixels. ASSERT_TRUE returns only from this helper, so the calling
// test goes on after a failed write.
void writeImage(const std::filesystem::path& path, Size points, double scale) {
  ASSERT_TRUE(Image::solid(Color::red(), points, scale)->writePng(path));
}

TEST(ImageTest, ScaleComesFromTheFileName) {
  EXPECT_EQ(Image::scaleFromName("QZRnavbarbg@2x.png"), 2);
  EXPECT_EQ(Image::scaleFromName("icon@3x.png"), 3);
  EXPECT_EQ(Image::scaleFromName("icon.png"), 1);
  EXPECT_EQ(Image::scaleFromName("a@2x.b.png"), 1);

  qzrtest::TempDir dir;
  // The picture is written at scale 1, so the name alone makes it 2 when read back: 320 x 64
  // pixels become 160 x 32 points.
  writeImage(dir.path() / "bar@2x.png", {320, 64}, 1);  // 320 x 64 pixels
  ImagePtr bar = Image::fromPngFile(dir.path() / "bar@2x.png");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->size(), (Size{160, 32}));
  EXPECT_EQ(bar->pixelHeight(), 64);
}

TEST(ImageTest, BadInputGivesNoImage) {
  qzrtest::TempDir dir;
  EXPECT_FALSE(Image::fromPngFile(dir.path() / "missing.png"));
  EXPECT_FALSE(Image::fromPngBytes("not a png"));
  std::string png = *Image::solid(Color::red())->pngBytes();
  EXPECT_FALSE(Image::fromPngBytes(png.substr(0, png.size() / 2)));
  EXPECT_FALSE(Image::blank({0, 10}));
  EXPECT_FALSE(Image::blank({-5, 10}));
}

// A file that cannot be opened gives an empty string, which then fails as a picture that does not
// decode.
std::string imageFixtureBytes(const char* name) {
  std::ifstream in(std::filesystem::path(QZR_FIXTURE_DIR) / "images" / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sizes are compared first, because pixel() answers outside the picture too, with clear. The
// colours must match exactly, since both pictures come from the same bytes.
bool samePixels(const Image& a, const Image& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
  for (int y = 0; y < a.pixelHeight(); ++y) {
    for (int x = 0; x < a.pixelWidth(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

// A PNG file is checked when read and decoded when first drawn: it gives the pixels its bytes
// decode to at once (interlaced and palette files too), and a file that would not decode
// gives no image at all.
TEST(ImageTest, PngFilesAreCheckedWholeAndDecodeAsTheirBytesDo) {
  qzrtest::TempDir dir;
  // Each call replaces the same file. The stream is a temporary that closes at the end of its
  // statement, so the bytes are on disk before the path is returned.
  const auto write = [&](const std::string& bytes) {
    std::ofstream(dir.path() / "file.png", std::ios::binary) << bytes;
    return dir.path() / "file.png";
  };
  const std::string written = *Image::solid(Color::rgba(0.2, 0.4, 0.6, 0.8), {7, 5}, 1)->pngBytes();
  for (const std::string& bytes : {written, imageFixtureBytes("interlaced.png"), imageFixtureBytes("palette.png")}) {
    ImagePtr atOnce = Image::fromPngBytes(bytes);
    ASSERT_TRUE(atOnce);
    ImagePtr file = Image::fromPngFile(write(bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->pixelWidth(), atOnce->pixelWidth());
    EXPECT_EQ(file->pixelHeight(), atOnce->pixelHeight());
    // Reading the pixels makes the file's picture decode. The size checks above do not show that
    // it does.
    EXPECT_TRUE(samePixels(*file, *atOnce));
  }

  // Image data that does not inflate, under a check value made for it.
  const std::size_t idat = written.find("IDAT");
  // A PNG chunk is its length, type, data and check value, so the length is the four bytes before
  // "IDAT", highest byte first. The cast to uint8_t keeps a byte of 0x80 or more from being
  // sign-extended into the higher bits.
  uint32_t idatLength = 0;
  for (int i = 4; i >= 1; --i) idatLength = idatLength << 8 | static_cast<uint8_t>(written[idat - i]);
  std::string badData = written;
  badData[idat + 4 + 1] ^= 0x7F;  // the zlib header's check byte
  // The check value covers the type and the data but not the length. It is made anew so that the
  // refusal comes from inflating the data and not from a wrong check value.
  const uint32_t crc = sys::crc32(std::string_view(badData).substr(idat, 4 + idatLength));
  // The value is stored highest byte first, right after the data.
  for (int i = 0; i < 4; ++i) badData[idat + 4 + idatLength + i] = static_cast<char>(crc >> (24 - 8 * i));
  std::string badCrc = written;
  // One bit changes in the last byte of the stored check value, while the data stays good.
  badCrc[idat + 4 + idatLength + 3] ^= 0x01;
  std::string wide = written;
  // Byte 16 is the highest byte of the width: 8 bytes of signature, then 4 of length and 4 of type
  // come before it. The width goes from 7 to 0x7F000007.
  wide[16] = 0x7F;  // 2 billion pixels wide
  const std::string palette = imageFixtureBytes("palette.png");
  std::string noPalette = palette;
  // The chunk starts 4 bytes before its type. The first 12 is its length, type and check value,
  // and the second is the data, so this relies on the fixture's map having four colours of three
  // bytes.
  noPalette.erase(palette.find("PLTE") - 4, 12 + 12);  // a colour-map picture without its map
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut in half", written.substr(0, written.size() / 2)},
      {"without its end chunk", written.substr(0, written.find("IEND") - 4)},
      {"image data with a wrong check value", badCrc},
      {"image data that does not inflate", badData},
      {"a width Cairo cannot hold", wide},
      {"a colour map picture without its map", noPalette},
      {"not a PNG", "GIF89a" + std::string(40, '\x01')},
      {"empty", ""},
  };
  // Both ways in must refuse the same bytes. For the file this means at once, not when the picture
  // is first drawn.
  for (const Case& c : cases) {
    EXPECT_FALSE(Image::fromPngFile(write(c.bytes))) << c.name;
    EXPECT_FALSE(Image::fromPngBytes(c.bytes)) << c.name << " (decoded at once)";
  }
}

TEST(ImageTest, SolidAndGreyCopies) {
  ImagePtr one = Image::solid(Color::rgba(1, 0, 0, 0.5));
  EXPECT_EQ(one->size(), (Size{1, 1}));
  Color px = one->pixel(0, 0);
  EXPECT_NEAR(px.r, 1, 0.01);
  EXPECT_NEAR(px.a, 0.5, 0.01);
  // Red at half alpha over white, in grey: 0.299 x 1 + 0.587 x 0.5 + 0.114 x 0.5 = 0.65.
  Color grey = one->greyCopy()->pixel(0, 0);
  // The grey copy is laid over white, so it is opaque although the source is half transparent.
  EXPECT_EQ(grey.a, 1);
  EXPECT_NEAR(grey.r, 0.65, 0.01);
  EXPECT_EQ(grey.r, grey.b);
  // Column 1 lies outside a picture one pixel wide. Asking there is allowed and gives clear.
  EXPECT_EQ(one->pixel(1, 0), Color::clear());
}

// The arguments are the left and top caps, and one point between the caps is left to stretch: 30 -
// 10 - 1 = 19 on the right and 20 - 5 - 1 = 14 at the bottom. The pixels stay the same and only
// the insets differ.
TEST(ImageTest, StretchableCaps) {
  ImagePtr image = Image::blank({30, 20}, 2);
  ImagePtr s = image->stretchable(10, 5);
  EXPECT_EQ(s->capInsets(), (EdgeInsets{5, 10, 14, 19}));
  EXPECT_EQ(s->size(), image->size());
  EXPECT_EQ(s->pixels(), image->pixels());
  // A negative cap counts as none, and with no caps the picture is not stretchable.
  EXPECT_FALSE(image->stretchable(-44, 0)->isStretchable());
  // A cap wider than the picture is cut to its width of 30, which leaves nothing for the right
  // side.
  EXPECT_EQ(image->stretchable(44, 0)->capInsets(), (EdgeInsets{0, 30, 0, 0}));
}

std::string fixtureBytes(const char* name) {
  std::ifstream in(std::filesystem::path(QZR_FIXTURE_DIR) / "images" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Alpha has its own fixed tolerance, since only the colours suffer from lossy JPEG coding.
void expectColour(const Image& image, int x, int y, const Color& want, double tolerance, const char* name) {
  const Color got = image.pixel(x, y);
  EXPECT_NEAR(got.r, want.r, tolerance) << name << " at " << x << "," << y;
  EXPECT_NEAR(got.g, want.g, tolerance) << name << " at " << x << "," << y;
  EXPECT_NEAR(got.b, want.b, tolerance) << name << " at " << x << "," << y;
  EXPECT_NEAR(got.a, want.a, 0.01) << name << " at " << x << "," << y;
}

TEST(ImageDecodeTest, JpegAndTheFirstFrameOfAGifDecode) {
  struct Probe {
    int x, y;
    Color colour;
  };
  struct Case {
    const char* file;
    Size size;
    double tolerance;  // JPEG is lossy; GIF colours are exact
    std::vector<Probe> probes;
  } cases[] = {
      {"red-blue.jpg", {16, 8}, 0.08, {{2, 4, Color::rgb255(220, 30, 30)}, {13, 4, Color::rgb255(30, 30, 220)}}},
      {"grey.jpg", {8, 8}, 0.03, {{3, 3, Color::rgb255(200, 200, 200)}}},
      // Adobe CMYK, stored inverted as Photoshop writes it.
      {"cmyk-red.jpg", {8, 8}, 0.05, {{4, 4, Color::red()}}},
      // Frame 1: a green top row over red, its transparent index in the last corner; frame 2
      // (all blue) is not shown.
      {"two-frames.gif",
       {4, 4},
       0.001,
       {{0, 0, Color::green()}, {3, 0, Color::green()}, {1, 2, Color::red()}, {3, 3, Color::clear()}}},
      // Interlaced rows arrive in four passes (0, 4; 2, 6; 1, 3, 5, 7) and land in order.
      {"interlaced-rows.gif",
       {2, 8},
       0.001,
       {{0, 0, Color::black()},
        {1, 1, Color::red()},
        {0, 2, Color::green()},
        {1, 3, Color::blue()},
        {0, 4, Color::rgb255(255, 255, 0)},
        {1, 5, Color::rgb255(0, 255, 255)},
        {0, 6, Color::rgb255(255, 0, 255)},
        {1, 7, Color::white()}}},
  };
  // Each file is decoded at scale 1 and probed, then decoded again at scale 2, where the same
  // pixels must give half the size in points. fromPngBytes must refuse it, as only fromBytes takes
  // the other formats.
  for (const Case& c : cases) {
    const std::string bytes = fixtureBytes(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    ImagePtr image = Image::fromBytes(bytes);
    ASSERT_TRUE(image) << c.file;
    EXPECT_EQ(image->size(), c.size) << c.file;
    for (const Probe& p : c.probes) expectColour(*image, p.x, p.y, p.colour, c.tolerance, c.file);
    EXPECT_EQ(Image::fromBytes(bytes, 2)->size(), (Size{c.size.width / 2, c.size.height / 2})) << c.file;
    EXPECT_FALSE(Image::fromPngBytes(bytes)) << c.file << " is no PNG";
  }
  const std::string png = *Image::solid(Color::blue(), {3, 2})->pngBytes();
  ASSERT_TRUE(Image::fromBytes(png));
  EXPECT_EQ(Image::fromBytes(png)->pixel(2, 1), Color::blue());
}

// A JPEG whose frame header claims a size; the SOF0 marker holds height, then width.
std::string withJpegSize(std::string jpeg, int width, int height) {
  // After the two marker bytes come two of segment length and one of sample precision, so the
  // height starts at offset 5 and the width at 7, each highest byte first. For example, 28672 is
  // 0x7000 and is written as 70 00.
  const auto at = jpeg.find("\xFF\xC0");
  if (at == std::string::npos) return {};
  jpeg[at + 5] = static_cast<char>(height >> 8);
  jpeg[at + 6] = static_cast<char>(height & 0xFF);
  jpeg[at + 7] = static_cast<char>(width >> 8);
  jpeg[at + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

TEST(ImageDecodeTest, BrokenTruncatedAndOversizedFilesGiveNoImage) {
  const std::string jpeg = fixtureBytes("red-blue.jpg");
  const std::string gif = fixtureBytes("two-frames.gif");
  std::string hugeGif = gif;  // logical screen 8000 x 8000: above the pixel cap
  // A GIF holds the screen width at bytes 6 and 7 and the height at 8 and 9, lowest byte first:
  // 8000 is 0x1F40, written as 40 1F.
  hugeGif[6] = hugeGif[8] = static_cast<char>(8000 & 0xFF);
  hugeGif[7] = hugeGif[9] = static_cast<char>(8000 >> 8);
  // The header is 6 bytes of signature and 7 of screen description, and the colour map is four
  // colours of three bytes. The semicolon is the byte that ends a GIF.
  const std::string noImageGif = gif.substr(0, 13 + 12) + ";";  // header and colour map, then the end
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2)},
      {"JPEG missing the end of its scan data", jpeg.substr(0, jpeg.size() - 10)},
      {"JPEG signature then noise", std::string("\xFF\xD8\xFF\xE0") + std::string(200, '\x5A')},
      {"JPEG claiming 28672 x 28672", withJpegSize(jpeg, 28672, 28672)},
      {"GIF cut in half", gif.substr(0, gif.size() / 2)},
      {"GIF signature then noise", "GIF89a" + std::string(60, '\x01')},
      {"GIF without an image", noImageGif},
      {"GIF of 8000 x 8000", hugeGif},
      {"nothing", ""},
      {"text", "<html>not found</html>"},
  };
  for (const Case& c : cases) EXPECT_FALSE(Image::fromBytes(c.bytes)) << c.name;
}

TEST(ImageStoreTest, FindsTheScaleVariantFirstAndRefusesPathsOutside) {
  qzrtest::TempDir dir;
  auto folder = dir.path() / "skin";
  std::filesystem::create_directories(folder);
  writeImage(folder / "QZRMainPBack.png", {10, 10}, 1);
  // At scale 2 this is 20 x 20 pixels, so both variants measure 10 x 10 points.
  writeImage(folder / "QZRMainPBack@2x.png", {10, 10}, 2);
  writeImage(folder / "plain.png", {5, 5}, 1);
  writeImage(dir.path() / "outside.png", {5, 5}, 1);

  // The extension may be left out. Scale 2 prefers the "@2x" file and falls back to the plain one,
  // while scale 1 takes the plain file even though a "@2x" one lies beside it.
  EXPECT_EQ(ImageStore::findFile(folder, "QZRMainPBack.png", 2), folder / "QZRMainPBack@2x.png");
  EXPECT_EQ(ImageStore::findFile(folder, "QZRMainPBack", 2), folder / "QZRMainPBack@2x.png");
  EXPECT_EQ(ImageStore::findFile(folder, "QZRMainPBack", 1), folder / "QZRMainPBack.png");
  EXPECT_EQ(ImageStore::findFile(folder, "plain", 2), folder / "plain.png");
  EXPECT_FALSE(ImageStore::findFile(folder, "none.png", 2));
  // The file outside does exist, so it is the path that is refused here and in the absolute form
  // below, not a missing file.
  EXPECT_FALSE(ImageStore::findFile(folder, "../outside.png", 2));
  EXPECT_FALSE(ImageStore::findFile(folder, "..", 2));
  EXPECT_FALSE(ImageStore::findFile(folder, (dir.path() / "outside.png").string(), 2));

  ImageStore store;
  // The first folder does not hold the picture itself, so the search has to go on to the second.
  ImagePtr back = store.find("QZRMainPBack.png", {dir.path(), folder});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), (Size{10, 10}));
  // The same pointer comes back although the folder list differs from the first call.
  EXPECT_EQ(store.find("QZRMainPBack.png", {folder}), back);  // cached
}

TEST(ImageStoreTest, RegisteredImagesComeFirstWithOrWithoutExtension) {
  ImageStore store;
  ImagePtr test = Image::blank({20, 44});
  store.add("QZRnavbarbg.png", test);
  // No folders are given, so only the registered picture can answer, and after reset() nothing
  // does.
  EXPECT_EQ(store.find("QZRnavbarbg", {}), test);
  EXPECT_EQ(store.registered("QZRnavbarbg.png"), test);
  store.reset();
  EXPECT_FALSE(store.find("QZRnavbarbg", {}));
}

// A web page's picture changes in parts: a part is drawn into the picture itself while nobody
// else holds it, and into a copy while someone does (who keeps what they hold); a part that
// does not lie within the picture is refused and changes nothing.
TEST(ImageTest, APartIsDrawnIntoThePictureOrIntoACopyWhenTheOldOneIsHeld) {
  const uint32_t white = 0xffffffff, red = 0xffff0000, blue = 0xff0000ff;
  const std::vector<uint32_t> page(4 * 3, white);
  // The row length is in bytes, 4 pixels x 4, and the last argument is the scale. The pixel
  // positions below are not affected by it.
  ImagePtr picture = imageFromARGB32(page.data(), 4, 3, 4 * 4, 2);
  ASSERT_TRUE(picture);
  // A raw pointer does not count as a holder. A second ImagePtr here would force the copy that
  // this step must not make.
  const Image* first = picture.get();
  const uint32_t redPart[2] = {red, red};
  ASSERT_TRUE(patchARGB32(picture, redPart, 1, 1, 2, 1, 8));
  EXPECT_EQ(picture.get(), first) << "a picture nobody else holds is drawn into";
  EXPECT_EQ(picture->pixel(1, 1).r, 1);
  EXPECT_EQ(picture->pixel(1, 1).g, 0);
  EXPECT_EQ(picture->pixel(3, 1).g, 1) << "beside the part";
  EXPECT_EQ(picture->scale(), 2);

  // From here the picture has two holders, so the next part must go into a copy, with `picture`
  // moved to it and `held` left on the old one.
  const ImagePtr held = picture;
  const uint32_t bluePart[1] = {blue};
  ASSERT_TRUE(patchARGB32(picture, bluePart, 0, 2, 1, 1, 4));
  EXPECT_NE(picture.get(), held.get());
  EXPECT_EQ(picture->pixel(0, 2).b, 1);
  EXPECT_EQ(picture->pixel(0, 2).r, 0);
  EXPECT_EQ(picture->pixel(1, 1).g, 0) << "the copy keeps the earlier part";
  EXPECT_EQ(held->pixel(0, 2).r, 1) << "the picture held elsewhere changed";

  // The picture is 4 x 3. The parts reach past the right edge (3 + 2 = 5), past the bottom (2 + 2
  // = 4), start left of it, and have no width.
  for (auto [x, y, w, h] : {std::array{3, 0, 2, 1}, std::array{0, 2, 1, 2}, std::array{-1, 0, 1, 1}, std::array{0, 0, 0, 1}}) {
    const Image* before = picture.get();
    EXPECT_FALSE(patchARGB32(picture, redPart, x, y, w, h, 8)) << x << "," << y << " " << w << "x" << h;
    EXPECT_EQ(picture.get(), before);
  }
  // `picture` has a single holder again, so a part drawn by mistake would leave the pointer the
  // same. This pixel lies in the first refused part and must still be white.
  EXPECT_EQ(picture->pixel(3, 0).g, 1);
}

}  // namespace
}  // namespace gfx
