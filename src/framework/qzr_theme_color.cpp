/*
 * Supplies the colours and the font that pages and charts draw with under the current skin. The
 * qzrThemeColor functions store nothing: they answer from fixed values, the chart settings or the
 * skin's pictures at the time of the call, so a colour that a view holds goes stale when the skin
 * changes. qzrSkinColour covers that case by remembering the skin and the colour it last gave, and
 * so can tell a view when to replace it.
 */
#include "framework/qzr_theme_color.h"

#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_setting.h"
#include "core/image_ext.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "platform/gfx/image.h"
#include "platform/sys/text.h"

namespace {
// Only index 1 counts as light; any other index gets the dark colours throughout.
bool light() { return qzrSkinIndex() == 1; }
gfx::Color rgb(int r, int g, int b) { return gfx::Color::rgb255(r, g, b); }
// The dark colour comes first. Both parameters have the same type, so swapped arguments would
// still compile. Both are also worked out before the choice, so the chart settings are read even
// in the light skin.
gfx::Color pick(gfx::Color dark, gfx::Color lightColor) { return light() ? lightColor : dark; }
const qzrTechSetting& chart() { return qzrTechSetting::getInstance(); }
// What the skin's picture of that name shows in its middle, opaque; nothing for a missing or
// see-through one.
std::optional<gfx::Color> pictureMiddle(const char* name) {
  const gfx::ImagePtr image = imageQzrNamed(name);
  if (!image) return std::nullopt;
  // One pixel stands for the whole picture: a 40 x 30 picture is read at (20, 15).
  const gfx::Color c = image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2);
  // An alpha of 0.6 passes and is raised to 1 below, while 0.4 counts as no picture, and the
  // caller uses its own fallback.
  if (c.a < 0.5) return std::nullopt;
  return c.withAlpha(1);
}
}  // namespace

gfx::Color qzrThemeColor::qzrThemeBackgroundColor() { return pick(chart().backgroundColor(), rgb(249, 249, 249)); }
// Follows the chart setting in both skins, unlike the page backgrounds around it, which use fixed
// colours in the light one.
gfx::Color qzrThemeColor::qzrThemeBackgroundColorHQ() { return chart().backgroundColor(); }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorJY() { return pick(chart().backgroundColor(), rgb(249, 249, 249)); }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorZX() { return pick(chart().backgroundColor(), rgb(255, 255, 255)); }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorTitle() {
  // The skin's picture wins in both skins; the plain colours below serve only when there is none.
  if (auto image = imageQzrNamed("QZRnavbarbg.png")) return gfx::Color::patternImage(image);
  return pick(rgb(34, 35, 36), rgb(35, 38, 52));
}

gfx::Color qzrThemeColor::qzrThemeBackgroundColorEditor() { return rgb(255, 255, 255); }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorTableJY() { return pick(rgb(14, 16, 20), rgb(249, 249, 249)); }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorSection() { return pick(rgb(41, 41, 41), rgb(241, 241, 241)); }
gfx::Color qzrThemeColor::qzrThemeTextColorForSection() { return pick(rgb(220, 220, 220), rgb(41, 41, 41)); }
// Always none, so a caller has to have a colour of its own ready.
std::optional<gfx::Color> qzrThemeColor::qzrThemeTextColorNormal() { return std::nullopt; }
gfx::Color qzrThemeColor::qzrThemeTextColorLabel() { return pick(gfx::Color::white(), rgb(34, 34, 34)); }
gfx::Color qzrThemeColor::qzrThemeTextColorMinor() { return pick(rgb(170, 170, 170), rgb(95, 95, 95)); }
gfx::Color qzrThemeColor::qzrThemeTextColorTabBar() { return pick(rgb(183, 183, 183), qzrThemeTextColorMinor()); }
gfx::Color qzrThemeColor::qzrThemeTextColorSelectedRow() { return gfx::Color::white(); }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorSegmentBar() { return pick(rgb(20, 20, 20), rgb(250, 250, 250)); }
gfx::Color qzrThemeColor::qzrThemeTextColorTabButton() {
  // The title colour is derived from the picture behind it, so a skin can change its tab picture
  // without a matching text colour being set here.
  const std::optional<gfx::Color> tab = pictureMiddle("QZRTabButtonBg.png");
  return tab ? gfx::titleColorOn(*tab) : qzrThemeTextColorButton();
}
gfx::Color qzrThemeColor::qzrThemeTextColorReportRow() {
  // The text is fitted to what lies behind the row: the middle of the row picture or, without a
  // usable one, the chart background.
  return gfx::readableOn(chart().fixTxtColor(),
                         pictureMiddle("QZRReportContentBG.png").value_or(qzrThemeBackgroundColorHQ()));
}
gfx::Color qzrThemeColor::qzrThemeTintColor() { return pick(rgb(64, 156, 255), gfx::Color::systemBlue()); }
gfx::Color qzrThemeColor::qzrThemeTextColorUp() {
  // In the light skin the chart's colour is fitted to the section background (241, 241, 241). That
  // is darker than the page backgrounds of 249 and 255, so dark text readable on it is readable on
  // those too. The other skins use the colour as configured.
  return light() ? gfx::readableOn(chart().upColor(), qzrThemeBackgroundColorSection()) : chart().upColor();
}
gfx::Color qzrThemeColor::qzrThemeTextColorDown() {
  return light() ? gfx::readableOn(chart().downColor(), qzrThemeBackgroundColorSection()) : chart().downColor();
}
gfx::Color qzrThemeColor::qzrThemeTextColorOnPage(const gfx::Color& configured) {
  return light() ? gfx::readableOn(configured, qzrThemeBackgroundColorSection()) : configured;
}
gfx::Color qzrThemeColor::qzrThemeTextColorAmount() {
  return light() ? gfx::readableOn(gfx::Color::orange(), qzrThemeBackgroundColorSection()) : gfx::Color::orange();
}
gfx::Color qzrThemeColor::qzrThemeTextColorReportTitle() { return gfx::Color::white(); }
gfx::Color qzrThemeColor::qzrThemeTextColorButton() { return pick(gfx::Color::white(), gfx::Color::darkGrey()); }
gfx::Color qzrThemeColor::qzrThemeTextColorButtonSel() { return pick(rgb(56, 117, 197), gfx::Color::black()); }
gfx::Color qzrThemeColor::qzrThemeTextColorEditor() { return gfx::Color::black(); }
gfx::Color qzrThemeColor::qzrThemeBorderColor() { return pick(rgb(41, 41, 41), rgb(232, 232, 232)); }
gfx::Color qzrThemeColor::qzrThemeBorderColorLabel() { return pick(rgb(48, 48, 48), rgb(242, 242, 242)); }
gfx::Color qzrThemeColor::qzrThemeBorderColorEditor() { return pick(rgb(48, 48, 48), rgb(232, 232, 232)); }
gfx::Color qzrThemeColor::qzrThemeBorderColorGrid() { return pick(rgb(43, 43, 43), rgb(204, 204, 204)); }
// In the light skin this is lighter than qzrThemeBorderColorGrid (242 against 204); in the dark
// one both are 43.
std::string qzrThemeColor::qzrThemeGridColorString() { return light() ? "242,242,242" : "43,43,43"; }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorTagView() { return pick(rgb(34, 35, 36), rgb(46, 52, 67)); }
std::vector<gfx::Color> qzrThemeColor::qzrThemeHQParamColors() { return chart().ayParamColors(); }
gfx::Color qzrThemeColor::qzrThemeHQHideGridColor() { return chart().hideGridColor(); }
gfx::Color qzrThemeColor::qzrThemeHQGridColor() { return chart().gridColor(); }
gfx::Color qzrThemeColor::qzrThemeHQBalanceColor() { return chart().balanceColor(); }
gfx::Color qzrThemeColor::qzrThemeHQUpColor() { return chart().upColor(); }
gfx::Color qzrThemeColor::qzrThemeHQDownColor() { return chart().downColor(); }
gfx::Color qzrThemeColor::qzrThemeHQPriceColor(int64_t value, int64_t base, int32_t decimals, int32_t divisor) {
  // Only the sign of the comparison picks the colour; zero gives the balance colour.
  const int side = qzrComparePrinted(value, base, decimals, divisor);
  return side > 0 ? chart().upColor() : side < 0 ? chart().downColor() : chart().balanceColor();
}
gfx::Color qzrThemeColor::qzrThemeHQKLineUpColor() { return chart().kLineUpColor(); }
gfx::Color qzrThemeColor::qzrThemeHQKLineDownColor() { return chart().kLineDownColor(); }
gfx::Color qzrThemeColor::qzrThemeHQCursorColor() { return chart().cursorColor(); }
gfx::Color qzrThemeColor::qzrThemeHQFixTextColor() { return chart().fixTxtColor(); }
gfx::Color qzrThemeColor::qzrThemeHQAxisTextColor() { return chart().axisTxtColor(); }
gfx::Color qzrThemeColor::qzrThemeHQTipBackColor() { return chart().tipBackColor(); }
gfx::Color qzrThemeColor::qzrThemeHQCursorBackColor() { return qzrThemeBackgroundColorHQ(); }
gfx::Color qzrThemeColor::qzrThemeHQCursorTextColor() { return qzrThemeHQAxisTextColor(); }
gfx::Color qzrThemeColor::qzrThemeHQReportCellColor() { return qzrThemeBackgroundColorHQ(); }
gfx::Color qzrThemeColor::qzrThemeHQReportCellColorEx() { return qzrThemeBackgroundColorHQ(); }
gfx::Color qzrThemeColor::qzrThemeHQTitleBackColor() { return rgb(41, 41, 41); }
gfx::Color qzrThemeColor::qzrThemeHQTableSelectColor() { return rgb(56, 56, 56); }
std::optional<std::string> qzrThemeColor::qzrStringWithThemeSubFix(const std::string&) { return std::nullopt; }

qzrSkinColour::qzrSkinColour(std::function<gfx::Color()> make) : make_(std::move(make)) {}

gfx::Color qzrSkinColour::colour() {
  // The skin and the colour are recorded together, since renewed() relies on both describing the
  // same call.
  skin_ = qzrSkinIndex();
  given_ = make_ ? make_() : gfx::Color();
  return given_;
}

std::optional<gfx::Color> qzrSkinColour::renewed(const gfx::Color& shown) {
  if (!make_ || skin_ == qzrSkinIndex()) return std::nullopt;
  // This has to be compared before colour() runs, because that overwrites given_.
  const bool unchanged = shown == given_;
  const gfx::Color now = colour();
  // A view that was given white and still shows white gets the new skin's colour; one since
  // painted red gets nothing and keeps its red. Either way the new skin is already recorded, so
  // further calls return early until the skin changes again.
  if (!unchanged) return std::nullopt;
  return now;
}

gfx::Font qzrThemeFont::qzrThemeHQWudangFont() {
  if (auto config = QZRCSystermConfig::existingShareClass()) {
    if (const sys::Value* size = qzrObjectForKey(config->pDict(), "fWuDangFontSize")) {
      const int points = sys::intValue(*size);
      // A missing, zero or negative size falls through to the chart's drawing font.
      if (points > 0) return gfx::Font::named("HelveticaNeue", points);
    }
  }
  return chart().drawTxtFont();
}
