/*
 * Checks how colours are built from channels, hex numbers, hex texts and images, then how a text
 * colour is adapted to the background it is drawn on. The adapting checks take a text and
 * background pair, pass it to readableOn or dimmedOn, and measure the result with contrastRatio
 * against a floor of 4.5. The tests share no state, so they can run in any order.
 */
#include "platform/gfx/color.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/gfx/image.h"

namespace gfx {
namespace {

TEST(ColorTest, HexComponentsReadBackTruncated) {
  Color c = Color::fromHex(0x12AB7F);
  EXPECT_EQ(c.toRGB(), 0x12AB7Fu);
  EXPECT_DOUBLE_EQ(c.a, 1);
  // 0.999 of 255 is 254.7: truncated, not rounded.
  EXPECT_EQ(Color::rgba(0.999, 0, 0).toRGB(), 0xFE0000u);
  // Channels outside 0 to 1 are clamped before conversion: 2 gives FF and -1 gives 00. The 0.5
  // becomes 127.5, cut to 127, which is 7F.
  EXPECT_EQ(Color::rgba(2, -1, 0.5).toRGB(), 0xFF007Fu);
}

TEST(ColorTest, HexTexts) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> rgb;
    // Compared only when the text parses, so the 0 in the rejected rows is a filler.
    double alpha;
  } cases[] = {
      {"#FF8000", 0xFF8000, 1},  {"0x00ff00", 0x00FF00, 1}, {"123456", 0x123456, 1},
      {"#11223380", 0x112233, 128 / 255.0}, {"#FFF", std::nullopt, 0}, {"#GG0000", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto color = Color::fromHexText(c.text);
    // Has to be an ASSERT: it leaves the test on a mismatch, so c.rgb is never dereferenced below
    // while empty.
    ASSERT_EQ(color.has_value(), c.rgb.has_value());
    if (color) {
      EXPECT_EQ(color->toRGB(), *c.rgb);
      // In an eight-digit text the last pair is the alpha: 80 is 128, so 128 / 255, about 0.502.
      EXPECT_DOUBLE_EQ(color->a, c.alpha);
    }
  }
}

TEST(ColorTest, NamedAndGrey) {
  EXPECT_EQ(Color::darkGrey(), Color::grey(1.0 / 3));
  EXPECT_TRUE(Color::clear().isClear());
  EXPECT_EQ(Color::grey(0.8, 0.8).a, 0.8);
  EXPECT_EQ(Color::systemGrey().toRGB(), 0x8E8E93u);
}

TEST(ColorTest, PatternColourKeepsTheImage) {
  ImagePtr image = Image::solid(Color::red(), {4, 4});
  Color c = Color::patternImage(image);
  EXPECT_TRUE(c.isPattern());
  EXPECT_FALSE(c.isClear());
  EXPECT_EQ(c.pattern, image);
  // Pattern colours compare by image object, not by pixels: a second image of the same colour and
  // size makes a different colour.
  EXPECT_NE(c, Color::patternImage(Image::solid(Color::red(), {4, 4})));
}

TEST(ColorTest, ReadableOnKeepsAReadableColourAndMendsAnUnreadableOneInItsHue) {
  struct Case {
    const char* what;
    Color text, background;
    // False demands the very same colour back. True leads to the red-hue checks, so such a row
    // needs a red text.
    bool changes;
  };
  const Case cases[] = {
      {"a server's red on a dark grid row", Color::fromHex(0xEC0000), Color::fromHex(0x15171C), true},
      {"the same red on the selected navy row", Color::fromHex(0xEC0000), Color::fromHex(0x293B5C), true},
      {"the same red on a light strip", Color::fromHex(0xEC0000), Color::fromHex(0xE9E9E9), true},
      {"green already readable on dark", Color::fromHex(0x00BB33), Color::fromHex(0x1B1B1B), false},
      {"black on white", Color::black(), Color::white(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Color mended = readableOn(c.text, c.background);
    EXPECT_GE(contrastRatio(mended, c.background), 4.5);
    if (!c.changes) {
      EXPECT_EQ(mended, c.text);
      continue;
    }
    // Still red: its red channel leads the other two.
    EXPECT_GT(mended.r, mended.g + 0.1);
    // The 0.1 margin keeps a grey or white result from passing, however readable it is.
    EXPECT_GT(mended.r, mended.b + 0.1);
  }
}

TEST(ColorTest, DisabledTextIsDimmedYetReadable) {
  struct Case {
    const char* what;
    Color text, background;
  };
  const Case cases[] = {
      {"a form's orange figures on a white field", Color::rgb255(255, 180, 60), Color::white()},
      {"black on white", Color::black(), Color::white()},
      {"light grey on a dark row", Color::rgb255(200, 203, 210), Color::fromHex(0x15171C)},
      {"white on the dark skin's field", Color::white(), Color::rgb255(40, 42, 48)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Color dimmed = dimmedOn(c.text, c.background);
    EXPECT_GE(contrastRatio(dimmed, c.background), 4.5);
    // Dimming must go into the channels and not into the alpha, so the result stays opaque.
    EXPECT_DOUBLE_EQ(dimmed.a, 1);
    // Visibly not the enabled colour.
    EXPECT_GT(std::fabs(dimmed.r - c.text.r) + std::fabs(dimmed.g - c.text.g) + std::fabs(dimmed.b - c.text.b), 0.1);
  }
  // A text that reads well moves towards its background, not away from it.
  EXPECT_LT(contrastRatio(dimmedOn(Color::black(), Color::white()), Color::white()),
            contrastRatio(Color::black(), Color::white()));
}

TEST(ColorTest, TitleOnAFillIsWhiteOrBlackWhicheverReads) {
  EXPECT_EQ(titleColorOn(Color::systemBlue()), Color::white());
  EXPECT_EQ(titleColorOn(Color::rgb255(150, 150, 150)), Color::black());
  // These last three pin the palette itself: systemBlue has to work both under white text and as
  // text on a light grey, so a lighter or darker shade can break either one.
  EXPECT_GE(contrastRatio(Color::white(), Color::systemBlue()), 4.5);
  EXPECT_GE(contrastRatio(Color::systemBlue(), Color::rgb255(235, 235, 235)), 4.5);
  EXPECT_GE(contrastRatio(Color::placeholderGrey(), Color::white()), 4.5);
}

}  // namespace
}  // namespace gfx
