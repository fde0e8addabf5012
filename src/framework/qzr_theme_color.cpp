#include "framework/qzr_theme_color.h"

#include "core/qzr_skin.h"

namespace {
bool light() { return qzrSkinIndex() == 1; }
gfx::Color rgb(int r, int g, int b) { return gfx::Color::rgb255(r, g, b); }
gfx::Color pick(gfx::Color dark, gfx::Color lightColor) { return light() ? lightColor : dark; }
}  // namespace

gfx::Color qzrThemeColor::qzrThemeBackgroundColorEditor() { return rgb(255, 255, 255); }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorTableJY() { return pick(rgb(14, 16, 20), rgb(249, 249, 249)); }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorSection() { return pick(rgb(41, 41, 41), rgb(241, 241, 241)); }
gfx::Color qzrThemeColor::qzrThemeTextColorForSection() { return pick(rgb(220, 220, 220), rgb(41, 41, 41)); }
std::optional<gfx::Color> qzrThemeColor::qzrThemeTextColorNormal() { return std::nullopt; }
gfx::Color qzrThemeColor::qzrThemeTextColorLabel() { return pick(gfx::Color::white(), rgb(34, 34, 34)); }
gfx::Color qzrThemeColor::qzrThemeTextColorReportTitle() { return gfx::Color::white(); }
gfx::Color qzrThemeColor::qzrThemeTextColorButton() { return pick(gfx::Color::white(), gfx::Color::darkGrey()); }
gfx::Color qzrThemeColor::qzrThemeTextColorButtonSel() { return pick(rgb(56, 117, 197), gfx::Color::black()); }
gfx::Color qzrThemeColor::qzrThemeTextColorEditor() { return gfx::Color::black(); }
gfx::Color qzrThemeColor::qzrThemeBorderColor() { return pick(rgb(41, 41, 41), rgb(232, 232, 232)); }
gfx::Color qzrThemeColor::qzrThemeBorderColorLabel() { return pick(rgb(48, 48, 48), rgb(242, 242, 242)); }
gfx::Color qzrThemeColor::qzrThemeBorderColorEditor() { return pick(rgb(48, 48, 48), rgb(232, 232, 232)); }
gfx::Color qzrThemeColor::qzrThemeBorderColorGrid() { return pick(rgb(43, 43, 43), rgb(204, 204, 204)); }
std::string qzrThemeColor::qzrThemeGridColorString() { return light() ? "242,242,242" : "43,43,43"; }
gfx::Color qzrThemeColor::qzrThemeBackgroundColorTagView() { return pick(rgb(34, 35, 36), rgb(46, 52, 67)); }
gfx::Color qzrThemeColor::qzrThemeHQTitleBackColor() { return rgb(41, 41, 41); }
gfx::Color qzrThemeColor::qzrThemeHQTableSelectColor() { return rgb(56, 56, 56); }
std::optional<std::string> qzrThemeColor::qzrStringWithThemeSubFix(const std::string&) { return std::nullopt; }
