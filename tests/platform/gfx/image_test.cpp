#include "platform/gfx/image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace gfx {
namespace {

void writeImage(const std::filesystem::path& path, Size points, double scale) {
  ASSERT_TRUE(Image::solid(Color::red(), points, scale)->writePng(path));
}

TEST(ImageTest, ScaleComesFromTheFileName) {
  EXPECT_EQ(Image::scaleFromName("QZRnavbarbg@2x.png"), 2);
  EXPECT_EQ(Image::scaleFromName("icon@3x.png"), 3);
  EXPECT_EQ(Image::scaleFromName("icon.png"), 1);
  EXPECT_EQ(Image::scaleFromName("a@2x.b.png"), 1);

  qzrtest::TempDir dir;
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

TEST(ImageTest, SolidAndGreyCopies) {
  ImagePtr one = Image::solid(Color::rgba(1, 0, 0, 0.5));
  EXPECT_EQ(one->size(), (Size{1, 1}));
  Color px = one->pixel(0, 0);
  EXPECT_NEAR(px.r, 1, 0.01);
  EXPECT_NEAR(px.a, 0.5, 0.01);
  // Red at half alpha over white, in grey: 0.299 x 1 + 0.587 x 0.5 + 0.114 x 0.5 = 0.65.
  Color grey = one->greyCopy()->pixel(0, 0);
  EXPECT_EQ(grey.a, 1);
  EXPECT_NEAR(grey.r, 0.65, 0.01);
  EXPECT_EQ(grey.r, grey.b);
  EXPECT_EQ(one->pixel(1, 0), Color::clear());
}

TEST(ImageTest, StretchableCaps) {
  ImagePtr image = Image::blank({30, 20}, 2);
  ImagePtr s = image->stretchable(10, 5);
  EXPECT_EQ(s->capInsets(), (EdgeInsets{5, 10, 14, 19}));
  EXPECT_EQ(s->size(), image->size());
  EXPECT_EQ(s->pixels(), image->pixels());
  EXPECT_FALSE(image->stretchable(-44, 0)->isStretchable());
  EXPECT_EQ(image->stretchable(44, 0)->capInsets(), (EdgeInsets{0, 30, 0, 0}));
}

TEST(ImageStoreTest, FindsTheScaleVariantFirstAndRefusesPathsOutside) {
  qzrtest::TempDir dir;
  auto folder = dir.path() / "skin";
  std::filesystem::create_directories(folder);
  writeImage(folder / "QZRMainPBack.png", {10, 10}, 1);
  writeImage(folder / "QZRMainPBack@2x.png", {10, 10}, 2);
  writeImage(folder / "plain.png", {5, 5}, 1);
  writeImage(dir.path() / "outside.png", {5, 5}, 1);

  EXPECT_EQ(ImageStore::findFile(folder, "QZRMainPBack.png", 2), folder / "QZRMainPBack@2x.png");
  EXPECT_EQ(ImageStore::findFile(folder, "QZRMainPBack", 2), folder / "QZRMainPBack@2x.png");
  EXPECT_EQ(ImageStore::findFile(folder, "QZRMainPBack", 1), folder / "QZRMainPBack.png");
  EXPECT_EQ(ImageStore::findFile(folder, "plain", 2), folder / "plain.png");
  EXPECT_FALSE(ImageStore::findFile(folder, "none.png", 2));
  EXPECT_FALSE(ImageStore::findFile(folder, "../outside.png", 2));
  EXPECT_FALSE(ImageStore::findFile(folder, "..", 2));
  EXPECT_FALSE(ImageStore::findFile(folder, (dir.path() / "outside.png").string(), 2));

  ImageStore store;
  ImagePtr back = store.find("QZRMainPBack.png", {dir.path(), folder});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), (Size{10, 10}));
  EXPECT_EQ(store.find("QZRMainPBack.png", {folder}), back);  // cached
}

TEST(ImageStoreTest, RegisteredImagesComeFirstWithOrWithoutExtension) {
  ImageStore store;
  ImagePtr test = Image::blank({20, 44});
  store.add("QZRnavbarbg.png", test);
  EXPECT_EQ(store.find("QZRnavbarbg", {}), test);
  EXPECT_EQ(store.registered("QZRnavbarbg.png"), test);
  store.reset();
  EXPECT_FALSE(store.find("QZRnavbarbg", {}));
}

}  // namespace
}  // namespace gfx
