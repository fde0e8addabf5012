/*
 * Gives each grid colour for the skin in use, either from the framework theme or from a dark and
 * light pair held here. The skin is looked up on every call, so nothing has to be refreshed after
 * a change except the painting itself.
 */
#include "controls/qzr_grid_theme.h"

#include "core/qzr_skin.h"
#include "framework/qzr_theme_color.h"

namespace qzrgridtheme {
namespace {
bool light() { return qzrSkinIndex() == 1; }
// The first three numbers are for dark skins, the last three for the light one: gridColor() gives
// 43, 43, 43 or 232, 232, 232.
gfx::Color pick(int dr, int dg, int db, int lr, int lg, int lb) {
  return light() ? gfx::Color::rgb255(lr, lg, lb) : gfx::Color::rgb255(dr, dg, db);
}
}  // namespace

gfx::Color backgroundColor() { return pick(32, 32, 32, 249, 249, 249); }
gfx::Color backgroundColorHQ() { return pick(14, 16, 20, 249, 249, 249); }
gfx::Color backgroundColorJY() { return qzrThemeColor::qzrThemeBackgroundColorTableJY(); }
gfx::Color reportCellColor() { return pick(24, 26, 31, 255, 255, 255); }
gfx::Color reportCellColorEx() { return pick(18, 20, 24, 246, 246, 246); }
gfx::Color tableSelectColor() { return qzrThemeColor::qzrThemeHQTableSelectColor(); }
gfx::Color gridColor() { return pick(43, 43, 43, 232, 232, 232); }
std::string gridColorString() { return qzrThemeColor::qzrThemeGridColorString(); }
gfx::Color fixTextColor() { return pick(210, 210, 210, 34, 34, 34); }
gfx::Color titleBackColor() { return qzrThemeColor::qzrThemeHQTitleBackColor(); }
gfx::Color textColorLabel() { return qzrThemeColor::qzrThemeTextColorLabel(); }
gfx::Color borderColor() { return qzrThemeColor::qzrThemeBorderColor(); }

}  // namespace qzrgridtheme
