#include "platform/gfx/cairo_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "support/temp_dir.h"

namespace gfx {
namespace {

// Pixels are read back from the PNG bytes, so the encoding is covered too.
class CairoRender {
 public:
  explicit CairoRender(const CairoContext& ctx) {
    auto bytes = ctx.pngBytes();
    if (bytes) image = Image::fromPngBytes(*bytes, ctx.pixelScale());
  }
  // The colour at a point in points.
  Color at(double x, double y) const {
    double s = image->scale();
    return image->pixel(static_cast<int>(x * s), static_cast<int>(y * s));
  }
  ImagePtr image;
};

void expectColor(const Color& got, const Color& want, double tolerance = 0.02) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
  EXPECT_NEAR(got.a, want.a, tolerance);
}

bool anyDark(const CairoRender& r, const Rect& area) {
  double s = r.image->scale();
  for (int y = static_cast<int>(area.minY() * s); y < static_cast<int>(area.maxY() * s); ++y) {
    for (int x = static_cast<int>(area.minX() * s); x < static_cast<int>(area.maxX() * s); ++x) {
      Color c = r.image->pixel(x, y);
      if (c.a > 0.5 && c.r < 0.5) return true;
    }
  }
  return false;
}

TEST(CairoContextTest, FillsStrokesAndClipsLandWhereDrawn) {
  CairoContext ctx({40, 40}, 2);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 40, 40));
  ctx.setFillColor(Color::red());
  ctx.fillRect(Rect(0, 0, 10, 10));
  ctx.save();
  ctx.translate(20, 0);
  ctx.clipToRect(Rect(0, 0, 5, 10));
  ctx.setFillColor(Color::blue());
  ctx.fillRect(Rect(0, 0, 20, 10));  // only the 5 x 10 clip shows
  ctx.restore();
  ctx.setStrokeColor(Color::green());
  ctx.setLineWidth(2);
  ctx.strokeLine({0, 30}, {40, 30});

  CairoRender r(ctx);
  ASSERT_TRUE(r.image);
  EXPECT_EQ(r.image->pixelWidth(), 80);
  expectColor(r.at(5, 5), Color::red());
  expectColor(r.at(15, 5), Color::white());
  expectColor(r.at(22, 5), Color::blue());
  expectColor(r.at(30, 5), Color::white());
  expectColor(r.at(20, 30), Color::green());
  expectColor(r.at(20, 32.5), Color::white());
}

TEST(CairoContextTest, AlphaGreyAndClearAreasBlend) {
  CairoContext ctx({10, 10}, 1);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 10, 10));
  ctx.setFillColor(Color::grey(0.2, 0.8));
  ctx.fillRect(Rect(0, 0, 5, 10));
  ctx.setAlpha(0.5);
  ctx.setFillColor(Color::black());
  ctx.fillRect(Rect(5, 0, 5, 5));
  ctx.clearRect(Rect(5, 5, 5, 5));

  CairoRender r(ctx);
  expectColor(r.at(2, 2), Color::grey(0.2 * 0.8 + 0.2));
  expectColor(r.at(7, 2), Color::grey(0.5));
  EXPECT_EQ(r.at(7, 7).a, 0);
}

// A shape in a plain colour under an alpha is painted once with the alpha folded into its
// colour: where a stroke crosses itself it is no darker than elsewhere, as when drawn into a
// group; a colour's own alpha and the context alpha multiply; a pattern keeps the group.
TEST(CairoContextTest, ContextAlphaPaintsEachShapeOnce) {
  CairoContext ctx({40, 20}, 1);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 40, 20));
  ctx.setAlpha(0.5);
  ctx.setAntialias(false);
  ctx.setLineWidth(4);
  ctx.setStrokeColor(Color::black());
  ctx.beginPath();
  ctx.moveTo({2, 10});
  ctx.lineTo({18, 10});
  ctx.moveTo({10, 2});
  ctx.lineTo({10, 18});
  ctx.strokePath();
  ctx.setFillColor(Color::grey(0, 0.5));
  ctx.fillRect(Rect(22, 0, 8, 20));
  ctx.setFillColor(Color::patternImage(Image::solid(Color::black(), {1, 1})));
  ctx.fillRect(Rect(32, 0, 8, 20));

  CairoRender r(ctx);
  expectColor(r.at(5, 10), Color::grey(0.5));
  expectColor(r.at(10, 10), Color::grey(0.5));  // the crossing
  expectColor(r.at(25, 10), Color::grey(0.75));
  expectColor(r.at(35, 10), Color::grey(0.5));
}

TEST(CairoContextTest, DashLeavesGapsAndGradientRunsBetweenStops) {
  CairoContext ctx({60, 20}, 1);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 60, 20));
  ctx.setAntialias(false);
  ctx.setLineWidth(2);
  ctx.setLineDash(0, {3, 3});
  ctx.strokeLine({0, 3}, {60, 3});
  ctx.save();
  ctx.clipToRect(Rect(0, 10, 60, 10));
  ctx.drawLinearGradient({{0, Color::black()}, {1, Color::white()}}, {0, 0}, {60, 0});
  ctx.restore();

  CairoRender r(ctx);
  expectColor(r.at(1, 3), Color::black());
  expectColor(r.at(4, 3), Color::white());
  expectColor(r.at(7, 3), Color::black());
  expectColor(r.at(0, 15), Color::black(), 0.05);
  expectColor(r.at(30, 15), Color::grey(0.5), 0.05);
  expectColor(r.at(59, 15), Color::white(), 0.05);
  expectColor(r.at(30, 5), Color::white());  // above the clip
}

TEST(CairoContextTest, StretchableImageKeepsItsCaps) {
  // A 3 x 1 image: red, green, blue. Caps of 1 on each side keep red and blue one point wide.
  CairoContext source({3, 1}, 1);
  source.setFillColor(Color::red());
  source.fillRect(Rect(0, 0, 1, 1));
  source.setFillColor(Color::green());
  source.fillRect(Rect(1, 0, 1, 1));
  source.setFillColor(Color::blue());
  source.fillRect(Rect(2, 0, 1, 1));
  ImagePtr stretchy = source.image()->stretchable(1, 0);

  CairoContext ctx({30, 4}, 1);
  ctx.drawImage(*stretchy, Rect(0, 0, 30, 4));
  CairoRender r(ctx);
  expectColor(r.at(0, 2), Color::red());
  expectColor(r.at(15, 2), Color::green());
  expectColor(r.at(29, 2), Color::blue());
}

TEST(CairoContextTest, ImagesAtTheirSizeAndTiledPatterns) {
  ImagePtr dot = Image::solid(Color::red(), {4, 4}, 2);
  CairoContext ctx({20, 20}, 2);
  ctx.drawImage(*dot, Point{2, 2});
  ctx.setFillColor(Color::patternImage(Image::solid(Color::blue(), {2, 2})));
  ctx.fillRect(Rect(10, 10, 10, 10));

  CairoRender r(ctx);
  expectColor(r.at(3, 3), Color::red());
  EXPECT_EQ(r.at(7, 7).a, 0);  // the image is 4 points, not 8
  expectColor(r.at(15, 15), Color::blue());
}

TEST(CairoContextTest, HardLightImageKeepsTheBackdropUnderMidGrey) {
  // Hard light with a 0.5 grey source leaves the backdrop as it is; normal covers it.
  ImagePtr grey = Image::solid(Color::grey(0.5), {10, 10});
  CairoContext ctx({20, 10}, 1);
  ctx.setFillColor(Color::red());
  ctx.fillRect(Rect(0, 0, 20, 10));
  ctx.drawImage(*grey, Rect(0, 0, 10, 10), BlendMode::HardLight);
  ctx.drawImage(*grey, Rect(10, 0, 10, 10));
  CairoRender r(ctx);
  expectColor(r.at(5, 5), Color::red());
  expectColor(r.at(15, 5), Color::grey(0.5));
}

TEST(CairoContextTest, TextStaysInItsRectAndTruncates) {
  ScopedFontMetrics metrics(std::make_shared<PangoMetrics>());
  CairoContext ctx({200, 60}, 2);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 200, 60));
  ctx.setFillColor(Color::black());
  Font f = Font::named("HelveticaNeue", 14);
  // 上证指数 followed by a long tail, truncated at 80 points.
  ctx.drawText("\xe4\xb8\x8a\xe8\xaf\x81\xe6\x8c\x87\xe6\x95\xb0 stock index rises", Rect(0, 0, 80, 20), f,
               TextOptions{LineBreakMode::TruncatingTail, TextAlignment::Left, 0});
  Size right = ctx.drawText("8", Point{100, 30}, 100, f,
                            TextOptions{LineBreakMode::Clip, TextAlignment::Right, 0});

  CairoRender r(ctx);
  EXPECT_TRUE(anyDark(r, Rect(0, 0, 80, 20)));
  EXPECT_FALSE(anyDark(r, Rect(81, 0, 119, 25)));
  EXPECT_TRUE(anyDark(r, Rect(190, 30, 10, 20)));  // right-aligned
  EXPECT_FALSE(anyDark(r, Rect(100, 30, 80, 20)));
  EXPECT_LT(right.width, 12);
}

// Counts pixels of a colour family in an area: red (r high, g and b low) or blue.
int countTinted(const CairoRender& r, const Rect& area, bool red) {
  int n = 0;
  double s = r.image->scale();
  for (int y = static_cast<int>(area.minY() * s); y < static_cast<int>(area.maxY() * s); ++y) {
    for (int x = static_cast<int>(area.minX() * s); x < static_cast<int>(area.maxX() * s); ++x) {
      Color c = r.image->pixel(x, y);
      double tint = red ? c.r : c.b;
      double others = red ? std::max(c.g, c.b) : std::max(c.r, c.g);
      if (c.a > 0.5 && tint > 0.6 && others < 0.35) ++n;
    }
  }
  return n;
}

TEST(CairoContextTest, AttributeRunsColourTheirTextOnly) {
  ScopedFontMetrics metrics(std::make_shared<PangoMetrics>());
  CairoContext ctx({240, 40}, 2);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 240, 40));
  ctx.setFillColor(Color::black());
  // "MMMM" plain, "WWWW" red, "MMMM" on a blue background; 4 bytes each.
  TextOptions options;
  options.runs = {{4, 4, TextAttributes{Color::red(), std::nullopt, std::nullopt}},
                  {8, 4, TextAttributes{std::nullopt, Color::blue(), std::nullopt}}};
  const Font f = Font::named("HelveticaNeue", 20);
  ctx.drawText("MMMMWWWWMMMM", Rect(0, 0, 240, 40), f, options);
  const double plainEnd = PangoMetrics().measure("MMMM", f).width;
  const double redEnd = PangoMetrics().measure("MMMMWWWW", f).width;
  const double allEnd = PangoMetrics().measure("MMMMWWWWMMMM", f).width;

  CairoRender r(ctx);
  EXPECT_TRUE(anyDark(r, Rect(0, 0, plainEnd - 1, 30))) << "plain text in the fill colour";
  EXPECT_EQ(countTinted(r, Rect(0, 0, plainEnd - 1, 30), true), 0);
  EXPECT_GT(countTinted(r, Rect(plainEnd + 1, 0, redEnd - plainEnd - 2, 30), true), 20) << "the red run";
  EXPECT_GT(countTinted(r, Rect(redEnd + 1, 0, allEnd - redEnd - 2, 20), false), 100) << "the blue background";
  EXPECT_EQ(countTinted(r, Rect(allEnd + 2, 0, 240 - allEnd - 2, 40), false), 0);

  // A text that had to be repaired (not UTF-8) is drawn plain: its runs no longer fit it.
  CairoContext repaired({240, 40}, 2);
  repaired.setFillColor(Color::black());
  repaired.drawText("MMMM\xffWWW", Rect(0, 0, 240, 40), f, options);
  EXPECT_EQ(countTinted(CairoRender(repaired), Rect(0, 0, 240, 40), true), 0);
}

void drawScene(Context& ctx) {
  ctx.setFillColor(Color::fromHex(0x1E1E28));
  ctx.fillRect(Rect(0, 0, 120, 80));
  ctx.setStrokeColor(Color::yellow());
  ctx.setLineWidth(1.5);
  ctx.addRoundedRect(Rect(5, 5, 110, 70), 10);
  ctx.strokePath();
  ctx.setFillColor(Color::white());
  ctx.drawText("\xe6\xb7\xb1\xe8\x8a\xb1 +1.25%", Point{12, 12}, Font::named("HelveticaNeue-Bold", 13));
}

// Texts are laid out once per font, box, options and scale and kept: the same texts drawn
// at other scales and in other boxes in between come out as they did the first time, and a
// box of another width places the text for that width.
TEST(CairoContextTest, KeptTextLayoutsDrawAsTheFirstTime) {
  ScopedFontMetrics metrics(std::make_shared<PangoMetrics>());
  const Font f = Font::named("HelveticaNeue", 14);
  auto scene = [&](CairoContext& ctx, double rightBoxWidth) {
    ctx.setFillColor(Color::white());
    ctx.fillRect(Rect(0, 0, 200, 60));
    ctx.setFillColor(Color::black());
    ctx.drawText("8", Point{100, 30}, rightBoxWidth, f, TextOptions{LineBreakMode::Clip, TextAlignment::Right, 0});
    ctx.drawText("\xe4\xb8\x8a\xe8\xaf\x81 stock index rises", Rect(0, 0, 80, 20), f,
                 TextOptions{LineBreakMode::TruncatingTail, TextAlignment::Left, 0});
    ctx.drawText("wrapped over two lines here", Rect(0, 20, 90, 40), f,
                 TextOptions{LineBreakMode::WordWrap, TextAlignment::Center, 0});
  };
  CairoContext first({200, 60}, 2);
  scene(first, 100);
  CairoContext other({200, 60}, 1);
  scene(other, 100);
  CairoContext narrow({200, 60}, 2);
  scene(narrow, 50);
  CairoContext again({200, 60}, 2);
  scene(again, 100);
  EXPECT_EQ(*first.pngBytes(), *again.pngBytes());

  CairoRender wide(first), half(narrow), one(other);
  EXPECT_TRUE(anyDark(wide, Rect(190, 30, 10, 20)));
  EXPECT_FALSE(anyDark(half, Rect(160, 30, 40, 20)));
  EXPECT_TRUE(anyDark(half, Rect(140, 30, 10, 20)));  // right-aligned in 50 points
  EXPECT_EQ(one.image->pixelWidth(), 200);
  EXPECT_TRUE(anyDark(one, Rect(190, 30, 10, 20)));
}

TEST(CairoContextTest, SameDrawingGivesIdenticalBytesAndAFileThatDecodes) {
  CairoContext a({120, 80}, 2), b({120, 80}, 2);
  drawScene(a);
  drawScene(b);
  auto bytesA = a.pngBytes();
  auto bytesB = b.pngBytes();
  ASSERT_TRUE(bytesA && bytesB);
  EXPECT_EQ(*bytesA, *bytesB);

  qzrtest::TempDir dir;
  auto file = dir.path() / "scene@2x.png";
  ASSERT_TRUE(a.writePng(file));
  ImagePtr loaded = Image::fromPngFile(file);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), (Size{120, 80}));
  EXPECT_EQ(loaded->pngBytes(), bytesA);
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

// The rows a window host uploads as a texture hold the same pixels the PNG of the context
// carries (opaque drawing, so premultiplying changes nothing).
TEST(CairoContextTest, PixelRowsEqualThePngsPixels) {
  CairoContext ctx({30, 20}, 2);
  ctx.setFillColor(Color::white());
  ctx.fillRect(Rect(0, 0, 30, 20));
  ctx.drawLinearGradient({{0, Color::red()}, {1, Color::blue()}}, {0, 0}, {30, 0});
  ctx.setFillColor(Color::rgba(0, 0.5, 0, 0.5));
  ctx.fillRect(Rect(4, 4, 12, 8));
  ctx.setFillColor(Color::black());
  ctx.drawText("Ag", Point{16, 2}, Font::system(12));

  CairoContext::PixelRows rows = ctx.pixelRows();
  ASSERT_NE(rows.data, nullptr);
  EXPECT_EQ(rows.width, 60);
  EXPECT_EQ(rows.height, 40);
  EXPECT_GE(rows.stride, rows.width * 4);
  CairoRender png(ctx);
  ASSERT_NE(png.image, nullptr);
  ASSERT_EQ(png.image->pixelWidth(), rows.width);
  ASSERT_EQ(png.image->pixelHeight(), rows.height);
  int differing = 0;
  for (int y = 0; y < rows.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(rows.row(y));
    for (int x = 0; x < rows.width; ++x) {
      const std::uint32_t argb = row[x];
      Color c = png.image->pixel(x, y);
      auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
      const std::uint32_t fromPng = byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
      if (argb != fromPng) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace gfx
