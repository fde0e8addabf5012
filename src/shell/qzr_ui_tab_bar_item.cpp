/*
 * Paints one tab item from the images, colours and fonts it holds, at positions ruled by the
 * shared profile. The constructor takes the title colours and the draw-name switch from the
 * profile once, while DrawInRect reads the middle line and the placement styles anew at each call.
 * DrawInRect paints from back to front, with styledTop placing the highlight and the icon, and
 * hands the title to DrawTitle. CreateTabBarItem builds an item from a page item and adds the
 * images that the constructor does not take.
 */
#include "shell/qzr_ui_tab_bar_item.h"

#include <cmath>

#include "core/color_ext.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "shell/qzr_tab_bar_profile.h"

namespace {

// The caller names the colour field by member pointer; a field of 0 or below counts as unset and
// gives white.
gfx::Color profileNameColor(int32_t QZRTabBarProfile::*field) {
  auto profile = QZRTabBarProfile::existingShareInstance();
  if (profile && (*profile).*field >= 1) return colorWithRGBULong(static_cast<uint32_t>((*profile).*field));
  return gfx::Color::white();
}

// Top of an image of height h in the rect by a drawing style: 3 the middle line (less the
// height when `aboveLine`), 2 bottom-aligned, 1 the top, other centred.
double styledTop(int32_t style, const gfx::Rect& rect, double h, int32_t middleLine, bool aboveLine) {
  // For a rect at y 0 of height 49 and an image 30 high, style 2 gives 19 and the default 9.5.
  // With the middle line at 40, style 3 gives 10 when the image stands on the line and 40 when it
  // hangs from it.
  switch (style) {
    case 3: return rect.origin.y + middleLine - (aboveLine ? h : 0);
    case 2: return rect.origin.y + rect.size.height - h;
    case 1: return rect.origin.y;
    default: return rect.origin.y + (rect.size.height - h) / 2;
  }
}

}  // namespace

QZRUITabBarItem::QZRUITabBarItem(std::string title_, gfx::ImagePtr image_, std::weak_ptr<sys::Object> target_,
                                 std::string action_)
    : action(std::move(action_)), target(std::move(target_)) {
  title = std::move(title_);
  // This must copy, because the same parameter is moved into unselectedImage below.
  image = image_;
  tag = 0;
  unselectedImage = std::move(image_);
  selectedColor = profileNameColor(&QZRTabBarProfile::nDrawNameColorSel);
  unselectedColor = profileNameColor(&QZRTabBarProfile::nDrawNameColor);
  auto profile = QZRTabBarProfile::existingShareInstance();
  drawText = profile && profile->nDrawName != 0;
}

QZRUITabBarItem::~QZRUITabBarItem() {
  selectedImage.reset();
  hightImage.reset();
  unselectedImage.reset();
  selectedColor.reset();
  unselectedColor.reset();
  backgroundImage.reset();
}

int32_t QZRUITabBarItem::GetWidth() const {
  auto profile = QZRTabBarProfile::existingShareInstance();
  if (profile && profile->nFixedIconWidth >= 11) return profile->nFixedIconWidth;
  // A fresh item has defaultWidth 0 and so answers 64, also when the profile's width is 10, which
  // is one short of counting.
  return defaultWidth < 10 ? 64 : defaultWidth;
}

void QZRUITabBarItem::DrawInRect(gfx::Context& context, double shift, gfx::Rect rect, bool selected) const {
  auto profile = QZRTabBarProfile::existingShareInstance();
  const int32_t middleLine = profile ? profile->nDrawMiddleLine : 0;
  const int32_t selectedStyle = profile ? profile->nDrawSelectedStyle : 0;
  const int32_t iconStyle = profile ? profile->nDrawIconStyle : 0;
  const double W = std::trunc(rect.size.width), H = rect.size.height;
  auto centredX = [&](const gfx::Image& img) { return rect.origin.x + (W - img.size().width) / 2; };

  if (backgroundImage) {
    // The shift is subtracted here but added for the icon: at -6 the icon rises by 6 while the
    // background sinks by 6. The highlight stays still.
    context.drawImage(*backgroundImage, gfx::Point{centredX(*backgroundImage), rect.origin.y + middleLine - shift});
  }
  if (selected && hightImage) {
    const double top = styledTop(selectedStyle, rect, hightImage->size().height, middleLine, false);
    context.drawImage(*hightImage, gfx::Point{centredX(*hightImage), top});
  }
  // There is no fallback between the two states: a selected item without a selectedImage draws no
  // icon.
  if (const gfx::ImagePtr& icon = selected ? selectedImage : unselectedImage) {
    const double top = styledTop(iconStyle, rect, icon->size().height, middleLine, true) + shift;
    context.drawImage(*icon, gfx::Point{centredX(*icon), top});
  }
  if (drawText) {
    const double size = selected ? selectFont : unselectFont;
    // The band is as high as the font size and sits on the rect's bottom edge: height 49 and size
    // 14 put its top at 35.
    DrawTitle(context, gfx::Rect(rect.origin.x, rect.origin.y + H - size, rect.size.width, size),
              selected ? selectedColor : unselectedColor, size);
  }
}

void QZRUITabBarItem::DrawTitle(gfx::Context& context, gfx::Rect band, std::optional<gfx::Color> color,
                                double fontSize) const {
  if (!drawText) return;
  const gfx::Color paint = color.value_or(gfx::Color::white());
  context.save();
  context.setLineWidth(3);
  context.setStrokeColor(paint);
  context.setFillColor(paint);
  const gfx::Font font = gfx::Font::named("HelveticaNeue", fontSize < 1 ? 15 : fontSize);
  const gfx::Size text =
      gfx::FontMetrics::current().measureIn(title, font, band.size, gfx::LineBreakMode::CharacterWrap);
  // A text taller than the band moves up: band 14 and text 17 give trunc(-1.5 - 0.5) = -2.
  const double down = std::trunc((band.size.height - text.height) / 2 - 0.5);
  gfx::TextOptions options;
  options.lineBreak = gfx::LineBreakMode::CharacterWrap;
  options.alignment = gfx::TextAlignment::Center;
  context.drawText(title, gfx::Rect(band.origin.x, band.origin.y + down, band.size.width, band.size.height), font,
                   options);
  context.restore();
}

std::shared_ptr<QZRUITabBarItem> CreateTabBarItem(const QZRPageInfoItem& item) {
  // The null image leaves unselectedImage empty as well, so the item has no unselected icon until
  // a caller sets one.
  auto made = std::make_shared<QZRUITabBarItem>("", nullptr, std::weak_ptr<sys::Object>(), "");
  made->selectedImage = item.ImgSelected;
  made->backgroundImage = item.ImgBackground;
  if (auto profile = QZRTabBarProfile::existingShareInstance()) made->hightImage = profile->imgHight;
  return made;
}
