// QZRUITabBarItem: the tab-bar item of a tab's navigation controller, made from a profile
// page item (CreateTabBarItem). It carries the item's selected and background images and the
// profile's highlight image, title colours and width rule, and can draw itself into a
// rectangle as a self-drawn tab strip would.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/image.h"
#include "platform/sys/object.h"
#include "platform/ui/bar_items.h"

class QZRPageInfoItem;

class QZRUITabBarItem : public ui::TabBarItem, public sys::Object {
public:
  // initWithTitle:image:target:action: the title and image of the platform item (tag 0); the
  // image is also the unselected one; title colours from the profile's DrawNameColorSel and
  // DrawNameColor (below 1, or no profile: white); titles drawn when the profile draws names;
  // font sizes 14.
  QZRUITabBarItem(std::string title, gfx::ImagePtr image, std::weak_ptr<sys::Object> target, std::string action);
  ~QZRUITabBarItem() override;
  std::string className() const override { return "QZRUITabBarItem"; }

  // The profile's FixedIconWidth when it is at least 11; otherwise defaultWidth, 64 when that
  // is below 10.
  int32_t GetWidth() const;
  // Draws background, highlight (selected), icon and title into the rect, the icon and
  // background moved by the vertical shift.
  void DrawInRect(gfx::Context& context, double shift, gfx::Rect rect, bool selected) const;
  // The title centred in the band, in the colour (white for none) at the size (15 below 1);
  // nothing unless drawText is set.
  void DrawTitle(gfx::Context& context, gfx::Rect band, std::optional<gfx::Color> color, double fontSize) const;

  std::string action;
  std::weak_ptr<sys::Object> target;
  int32_t defaultWidth = 0;
  gfx::ImagePtr selectedImage;
  gfx::ImagePtr hightImage;
  gfx::ImagePtr unselectedImage;
  std::optional<gfx::Color> selectedColor;
  std::optional<gfx::Color> unselectedColor;
  gfx::ImagePtr backgroundImage;
  bool drawText = false;
  int32_t selectFont = 14;
  int32_t unselectFont = 14;
  gfx::Rect drawRect;
};

// CreateTabBarItem (QZRPageInfoItem(TabBarItem)): an item with an empty title and no image,
// no target and no action; selected image = the page item's selected icon, background = its
// background image, highlight = the profile's highlight image.
std::shared_ptr<QZRUITabBarItem> CreateTabBarItem(const QZRPageInfoItem& item);
