// ui::PopoverController: shows a controller's view in a floating panel pointing at a rect
// (tablet only; refused on the phone with a warning). A tap outside asks the delegate
// whether to dismiss and tells it after.
#pragma once
#include <memory>
#include <optional>

#include "platform/gfx/geometry.h"
#include "platform/sys/object.h"

namespace ui {

class BarButtonItem;
class PopoverController;
class View;
class ViewController;
class Window;

enum PopoverArrowDirection : unsigned {
  PopoverArrowDirectionNone = 0,
  PopoverArrowDirectionUp = 1,
  PopoverArrowDirectionDown = 2,
  PopoverArrowDirectionLeft = 4,
  PopoverArrowDirectionRight = 8,
  PopoverArrowDirectionAny = 15,
};

class PopoverControllerDelegate {
public:
  virtual ~PopoverControllerDelegate() = default;
  virtual std::optional<bool> popoverControllerShouldDismissPopover(PopoverController&) { return {}; }
  virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

class PopoverController : public sys::Object {
public:
  explicit PopoverController(std::shared_ptr<ViewController> content);
  ~PopoverController() override;
  std::string className() const override { return "UIPopoverController"; }

  ViewController* contentViewController() const { return content_.get(); }
  gfx::Size popoverContentSize() const { return size_; }
  void setPopoverContentSize(gfx::Size size, bool animated = false);
  void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { delegate_ = std::move(d); }

  // False (and nothing shown) on the phone, with no key window, or when already shown.
  bool presentPopoverFromRect(gfx::Rect rect, View* inView, unsigned arrowDirections, bool animated);
  bool presentPopoverFromBarButtonItem(const BarButtonItem* item, unsigned arrowDirections, bool animated);
  void dismissPopoverAnimated(bool animated);
  bool isPopoverVisible() const { return visible_; }
  // The direction the arrow was drawn in (None when presented without one).
  PopoverArrowDirection arrowDirection() const { return arrow_; }
  // The panel in window coordinates. It lies inside keptArea(): a content size larger than
  // that area is cut to it.
  gfx::Rect panelFrame() const;
  // Where a panel may lie in a window: its bounds less the status bar and less a tab bar
  // shown along its foot, which stay in sight and within reach.
  static gfx::Rect keptArea(const Window& window);
  View* panel() const { return panel_.get(); }

  // A tap outside the panel, as the user makes it.
  void tapOutside();

private:
  bool present(gfx::Rect anchorInWindow, unsigned arrows);
  // The panel's frame moved and cut into keptArea(), its origin as near `origin` as it goes.
  gfx::Rect keptFrame(gfx::Point origin, gfx::Size size) const;
  class Backdrop;

  std::shared_ptr<ViewController> content_;
  gfx::Size size_{320, 480};
  std::weak_ptr<PopoverControllerDelegate> delegate_;
  bool visible_ = false;
  PopoverArrowDirection arrow_ = PopoverArrowDirectionNone;
  std::shared_ptr<View> backdrop_;
  std::shared_ptr<View> panel_;
};

}  // namespace ui
