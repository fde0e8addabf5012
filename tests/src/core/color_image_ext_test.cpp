/*
 * Checks the conversions between colours and text, integers or palette entries, and the search
 * that turns a picture name into a file. The picture tests write small PNG files into a temporary
 * resources root and give competing files different pixel widths, so the width that comes back
 * tells which one was found. Brand name, skin index, resources root and the image store are shared
 * state that steers the search, so tests that change the skin, root or store put them back at the
 * end.
 */
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_skin.h"
#include "platform/sys/resources.h"
#include "support/home_fixture.h"
#include "support/temp_dir.h"

namespace {

// Rounds to the nearest channel value, so a small floating-point error does not fail a comparison.
// The text conversion under test truncates instead.
std::array<int, 3> rgb255(const gfx::Color& c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

TEST(ColorExt, RGBTextTable) {
  // A component that is absent counts as 255, one that is not a number as 0. A fourth value is
  // ignored and the colour stays opaque.
  struct Case { const char* text; std::array<int, 3> rgb; } cases[] = {
      {"", {255, 255, 255}},     {"10", {10, 255, 255}},     {"1,2,3", {1, 2, 3}},
      {"1,2,3,0.5", {1, 2, 3}},  {"x,20,y", {0, 20, 0}},     {" 7,8", {7, 8, 255}},
      {"212,212,212", {212, 212, 212}}};
  for (const auto& c : cases) {
    gfx::Color col = colorWithQzrRGBStr(c.text);
    EXPECT_EQ(rgb255(col), c.rgb) << c.text;
    EXPECT_EQ(col.a, 1) << c.text;
  }
  EXPECT_EQ(rgb255(colorXORWithQzrRGBStr("255,255,255")), (std::array<int, 3>{0, 0, 0}));
  // The absent components count as 255 before the inversion and so become 0, while 10 becomes 255
  // - 10 = 245.
  EXPECT_EQ(rgb255(colorXORWithQzrRGBStr("10")), (std::array<int, 3>{245, 0, 0}));
}

TEST(ColorExt, PaletteAndIntegers) {
  EXPECT_EQ(rgb255(colorWithChar(static_cast<std::int8_t>(0xFF))), (std::array<int, 3>{236, 236, 212}));
  EXPECT_EQ(rgb255(colorWithChar(0)), (std::array<int, 3>{0, 0, 0}));  // negatives clamp to 0
  EXPECT_EQ(rgb255(colorWithRGBULong(0x1B2C3D)), (std::array<int, 3>{0x1B, 0x2C, 0x3D}));
  // Converting to a colour and back must not lose a step in any channel, so the values include
  // both ends of the range.
  for (std::uint32_t v : {0x000000u, 0xFFFFFFu, 0x1B1B1Bu, 0xF9F9F9u, 0x123456u})
    EXPECT_EQ(colorToRGBULong(colorWithRGBULong(v)), v) << std::hex << v;
  EXPECT_EQ(colorToRGBStr(colorWithQzrRGBStr("35,38,52")), "35,38,52");
  // A component just under a whole channel comes back one lower (truncation).
  EXPECT_EQ(colorToRGBStr(gfx::Color::rgba(0.999 * 10 / 255, 0, 0)), "9,0,0");
}

// The inversion leaves alpha alone. A pattern colour has no components to read, so it is returned
// unchanged, and its integer and text forms fall back to white and to an empty string.
TEST(ColorExt, InverseAndUnreadableColours) {
  gfx::Color inv = colorXORUIColor(gfx::Color::rgba(0.25, 0.5, 1, 0.3));
  EXPECT_DOUBLE_EQ(inv.r, 0.75);
  EXPECT_DOUBLE_EQ(inv.b, 0);
  EXPECT_DOUBLE_EQ(inv.a, 0.3);
  gfx::Color pattern = gfx::Color::patternImage(gfx::Image::solid(gfx::Color::red()));
  EXPECT_EQ(colorXORUIColor(pattern), pattern);
  EXPECT_EQ(colorToRGBULong(pattern), 0xFFFFFFu);
  EXPECT_EQ(colorToRGBStr(pattern), "");
  // The odd starting values show that the outputs are written even though the call returns false.
  double r = 5, g = 5, b = 5, a = 5;
  EXPECT_FALSE(getQzrRed(pattern, &r, &g, &b, &a));
  EXPECT_EQ((std::array<double, 4>{r, g, b, a}), (std::array<double, 4>{0, 0, 0, 1}));
}

class ImageNamedTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    // The base class must set up first, since the temporary root replaces the resources it has
    // prepared.
    HomeTest::SetUp();
    root = useTemporaryResources();
  }
  // A PNG of `w` x `h` pixels at root/<bundle>.bundle/image/<file>.
  void put(const std::string& bundle, const std::string& file, int w, int h = 1) {
    auto bytes = gfx::Image::solid(gfx::Color::red(), {double(w), double(h)})->pngBytes();
    writeFile(root, bundle + ".bundle/image/" + file, *bytes);
  }
  // Returns -1 for no picture, which no real width can equal. Pixels are compared and not points,
  // so an @2x file yields the width it was written with.
  int width(std::string_view name) {
    auto image = imageQzrNamed(name);
    return image ? image->pixelWidth() : -1;
  }
  // Tests that change the resources root must change this as well, because put() writes below it.
  std::filesystem::path root;
};

TEST_F(ImageNamedTest, LookupOrderAcrossVariantsAndBundles) {
  const std::string brand = sys::Resources::brandBundleName();
  put(brand, "arrow.png", 1);
  put(brand, "arrow_1.png", 2);
  put(brand, "x.9@2x.png", 3);
  put("qzr", "generic.png", 4);
  put("qzr", "generic@2x.png", 5);
  put(brand, "logo.big.png", 6);
  put("qzr", "only.9.png", 7);  // the generic bundle has no ".9" names
  put(brand, "pic@2x.jpg", 8);

  EXPECT_EQ(width("arrow"), 1);
  qzrSetSkinIndex(1);
  EXPECT_EQ(width("arrow"), 2);       // skin variant first
  EXPECT_EQ(width("arrow.png"), 2);
  qzrSetSkinIndex(0);
  EXPECT_EQ(width("x"), 3);           // only x.9@2x.png exists
  EXPECT_EQ(width("generic"), 4);     // N1 (the plain name under the dark skin) first
  EXPECT_EQ(width("logo.big.png"), 6);
  EXPECT_EQ(width("logo.big"), -1);   // base "logo", extension "big"
  EXPECT_EQ(width("only"), -1);
  // The @2x variant is also tried when the name brings its own extension, and that extension is
  // kept.
  EXPECT_EQ(width("pic.jpg"), 8);
  EXPECT_EQ(width(""), -1);
  EXPECT_EQ(width("missing"), -1);
}

// Neither picture has a "_1" variant, so skin 1 has to settle for the plain file or its @2x form.
TEST_F(ImageNamedTest, LightSkinFallsBackToPlainNames) {
  const std::string brand = sys::Resources::brandBundleName();
  put(brand, "tab@2x.png", 9);
  put(brand, "bar.png", 10);
  qzrSetSkinIndex(1);
  EXPECT_EQ(width("tab"), 9);
  EXPECT_EQ(width("bar"), 10);
  qzrSetSkinIndex(0);
}

TEST_F(ImageNamedTest, RegisteredImagesAreTheLastResort) {
  gfx::ImageStore::shared().add("qzrButtonRed.png", gfx::Image::solid(gfx::Color::red(), {11, 35}));
  gfx::ImageStore::shared().add("btn@2x.png", gfx::Image::solid(gfx::Color::red(), {12, 35}));
  gfx::ImageStore::shared().add("qzrButtonBlue.png", gfx::Image::solid(gfx::Color::blue(), {14, 35}));
  put(sys::Resources::brandBundleName(), "qzrButtonBlue.png", 13);
  EXPECT_EQ(width("qzrButtonRed.png"), 11);
  // The store, like the bundles, finds an @2x entry under the bare name.
  EXPECT_EQ(width("btn"), 12);
  EXPECT_EQ(width("qzrButtonBlue.png"), 13);  // a bundle file wins
  // The store is shared by the whole process, so entries left behind could satisfy look-ups in
  // other tests.
  gfx::ImageStore::shared().reset();
}

// Names are looked up on the file system once (the shipped pictures do not change while the
// client runs), but a look-up under another brand, skin or resources root finds that one's file.
TEST_F(ImageNamedTest, AnotherBrandSkinOrRootFindsItsOwnFile) {
  // Each step changes one of brand, skin and root while the name stays the same. A remembered
  // result that ignored one of them would return the width of the previous file.
  const std::string brand = sys::Resources::brandBundleName();
  put(brand, "mark.png", 1);
  put("other", "mark.png", 2);
  put(brand, "mark_1.png", 3);
  EXPECT_EQ(width("mark"), 1);
  sys::Resources::setBrandBundleName("other");
  EXPECT_EQ(width("mark"), 2);
  sys::Resources::setBrandBundleName(brand);
  qzrSetSkinIndex(1);
  EXPECT_EQ(width("mark"), 3);
  qzrSetSkinIndex(0);
  EXPECT_EQ(width("mark"), 1);

  const auto first = root;
  qzrtest::TempDir second;
  // Points put() at the second folder; the resources root itself is switched only after the file
  // exists.
  root = second.path();
  put(brand, "mark.png", 4);
  sys::Resources::setRoot(second.path());
  EXPECT_EQ(width("mark"), 4);
  // The second folder goes away with its TempDir at the end of the test, so the first root has to
  // be back in place by then.
  sys::Resources::setRoot(first);
  root = first;
  EXPECT_EQ(width("mark"), 1);
}

TEST(ImageExt, ColourImageIsOnePoint) {
  auto image = qzrCreateImageWithColor(gfx::Color::blue());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size().width, 1);
  EXPECT_EQ(image->size().height, 1);
  EXPECT_EQ(image->pixel(0, 0).b, 1);
}

}  // namespace
