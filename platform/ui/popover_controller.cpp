/*
 * Shows a controller's view in a panel laid over the key window, with a backdrop beneath it that
 * catches touches outside. Presenting picks a side of the anchor, fits the panel into the
 * permitted area, then installs the content between the begin and end of its appearance
 * transition. Dismissing undoes this in turn and cuts the links from backdrop and content back to
 * this object. A tap outside goes through the delegate first, while a dismissal from code does not
 * consult or notify it.
 */
#include "platform/ui/popover_controller.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/bars.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {

// Covers the window behind the panel; a touch ending on it is a tap outside.
class PopoverController::Backdrop : public View {
public:
  Backdrop(gfx::Rect frame, PopoverController* owner) : View(frame), owner_(owner) {}
  void touchesEnded(const TouchSet&, const Event&) override {
    if (owner_) owner_->tapOutside();
  }
  void touchesBegan(const TouchSet&, const Event&) override {}
  void touchesMoved(const TouchSet&, const Event&) override {}
  void touchesCancelled(const TouchSet&, const Event&) override {}
  // Not owning. It is set to null on dismissal and destruction, because the backdrop may be kept
  // alive by others after the popover is gone.
  PopoverController* owner_;
};

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {
  if (content_) {
    // The content's preferred size replaces the default 320 by 480 only when both sides are
    // positive.
    gfx::Size s = content_->preferredContentSize();
    if (s.width > 0 && s.height > 0) size_ = s;
  }
}

PopoverController::~PopoverController() {
  if (backdrop_) {
    static_cast<Backdrop*>(backdrop_.get())->owner_ = nullptr;
    backdrop_->removeFromSuperview();
  }
  if (panel_) panel_->removeFromSuperview();
  // The content is shared and may by now belong to another popover, so its back pointer is cleared
  // only if it still points here.
  if (content_ && content_->popoverController() == this) content_->setPopoverController(nullptr);
}

void PopoverController::setPopoverContentSize(gfx::Size size, bool) {
  size_ = size;
  // The panel keeps its present origin and moves only as far as the new size requires. The anchor
  // is not consulted again.
  if (visible_ && panel_) panel_->setFrame(keptFrame(panel_->frame().origin, size));
}

gfx::Rect PopoverController::keptArea(const Window& window) {
  const gfx::Rect b = window.bounds();
  double top = b.minY(), bottom = b.maxY();
  if (!Application::shared().isStatusBarHidden()) top += Application::shared().statusBarHeight();
  // A tab bar counts only if its top lies below the status bar. With a height of 1024, a status
  // bar of 20 and a tab bar starting at 975, the area runs from 20 to 975.
  if (const double bar = TabBarController::tabBarTopIn(window); bar > top) bottom = std::min(bottom, bar);
  return gfx::Rect(b.minX(), top, b.width(), std::max(0.0, bottom - top));
}

gfx::Rect PopoverController::keptFrame(gfx::Point origin, gfx::Size size) const {
  auto window = Application::shared().keyWindowShared();
  if (!window) return gfx::Rect(origin, size);
  const gfx::Rect area = keptArea(*window);
  // The size is cut before the origin is clamped. Otherwise a panel larger than the area would
  // give the clamps below an upper bound under their lower one.
  const gfx::Size s{std::min(size.width, area.width()), std::min(size.height, area.height())};
  return gfx::Rect(std::clamp(origin.x, area.minX(), area.maxX() - s.width),
                   std::clamp(origin.y, area.minY(), area.maxY() - s.height), s.width, s.height);
}

gfx::Rect PopoverController::panelFrame() const { return panel_ ? panel_->frame() : gfx::Rect(); }

bool PopoverController::presentPopoverFromRect(gfx::Rect rect, View* inView, unsigned arrows, bool) {
  gfx::Rect anchor = inView ? inView->convertRectTo(rect, nullptr) : rect;
  return present(anchor, arrows);
}

bool PopoverController::presentPopoverFromBarButtonItem(const BarButtonItem*, unsigned arrows, bool) {
  Window* w = Application::shared().keyWindow();
  gfx::Rect b = w ? w->bounds() : Device::current().screenBounds();
  // The anchor is a 44-point square at the window's right edge, 20 points down: in a window 768
  // wide it spans x 724 to 768 and y 20 to 64.
  return present(gfx::Rect(b.size.width - 44, 20, 44, 44), arrows);
}

bool PopoverController::present(gfx::Rect anchor, unsigned arrows) {
  if (!Device::current().isPad()) {
    uiWarn("-[UIPopoverController initWithContentViewController:] called when not running under "
           "UIUserInterfaceIdiomPad.");
    return false;
  }
  // Refusing null content here is what lets dismissal use the content without a check: visible
  // implies that it exists.
  if (visible_ || !content_) return false;
  auto window = Application::shared().keyWindowShared();
  if (!window) {
    uiWarn("Popover cannot be presented without a key window");
    return false;
  }
  gfx::Rect wb = window->bounds();
  gfx::Size s = size_;
  const double gap = 13;  // the arrow's length
  // The starting position is centred below the anchor. The branches try up, down, left and right
  // in that order and take the first that is allowed and, for the first three, fits the window. An
  // anchor at (100, 200) sized 44 by 44 with 320 by 480 content gives x = -38, y = 257, and in a
  // 768 by 1024 window the bottom, 737, fits, so the arrow is up. The later fit into the kept area
  // moves x to 0.
  double x = anchor.midX() - s.width / 2, y = anchor.maxY() + gap;
  arrow_ = PopoverArrowDirectionNone;
  if (arrows == PopoverArrowDirectionNone) {
    y = anchor.midY() - s.height / 2;
  } else if ((arrows & PopoverArrowDirectionUp) && anchor.maxY() + gap + s.height <= wb.size.height) {
    arrow_ = PopoverArrowDirectionUp;
  } else if ((arrows & PopoverArrowDirectionDown) && anchor.minY() - gap - s.height >= 0) {
    arrow_ = PopoverArrowDirectionDown;
    y = anchor.minY() - gap - s.height;
  } else if ((arrows & PopoverArrowDirectionLeft) && anchor.maxX() + gap + s.width <= wb.size.width) {
    arrow_ = PopoverArrowDirectionLeft;
    x = anchor.maxX() + gap;
    y = anchor.midY() - s.height / 2;
  } else if (arrows & PopoverArrowDirectionRight) {
    arrow_ = PopoverArrowDirectionRight;
    x = anchor.minX() - gap - s.width;
    y = anchor.midY() - s.height / 2;
  } else {
    arrow_ = arrows & PopoverArrowDirectionUp ? PopoverArrowDirectionUp : PopoverArrowDirectionDown;
  }
  backdrop_ = std::make_shared<Backdrop>(wb, this);
  panel_ = std::make_shared<View>(keptFrame(gfx::Point(x, y), s));
  panel_->layer().cornerRadius = 8;
  panel_->layer().shadowOpacity = 0.3;
  // A drawn edge: a pop-over whose page is the colour of the page behind it had no visible
  // bottom edge, so what lay under it seemed to show through its lower band.
  panel_->layer().borderWidth = 1;
  panel_->layer().borderColor = gfx::Color::grey(0.45);
  panel_->setClipsToBounds(true);
  panel_->setBackgroundColor(gfx::Color::white());
  content_->setPopoverController(this);
  auto v = content_->view();
  v->setFrame(panel_->bounds());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // The transition begins before the view enters the window and ends after it is there and the
  // popover counts as visible, so code run by the end of the transition sees the finished state.
  content_->beginAppearanceTransition(true);
  panel_->addSubview(v);
  // The backdrop goes in first so that the panel lies above it and receives its own touches.
  window->addSubview(backdrop_);
  window->addSubview(panel_);
  visible_ = true;
  content_->endAppearanceTransition();
  return true;
}

void PopoverController::dismissPopoverAnimated(bool) {
  if (!visible_) return;
  // The calls below can release the last outside reference to this popover, so a strong one is
  // held until the end.
  auto keep = weak_from_this().lock();
  content_->beginAppearanceTransition(false);
  if (content_->isViewLoaded()) content_->viewIfLoaded()->removeFromSuperview();
  if (panel_) panel_->removeFromSuperview();
  if (backdrop_) {
    static_cast<Backdrop*>(backdrop_.get())->owner_ = nullptr;
    backdrop_->removeFromSuperview();
  }
  panel_.reset();
  backdrop_.reset();
  // The state is cleared before the transition ends, so code run from that last call finds the
  // popover closed and may present it again.
  visible_ = false;
  content_->setPopoverController(nullptr);
  content_->endAppearanceTransition();
}

void PopoverController::tapOutside() {
  if (!visible_) return;
  auto keep = weak_from_this().lock();
  auto d = delegate_.lock();
  if (d) {
    // Only an explicit false keeps the popover open. No delegate, or one that gives no answer,
    // means dismiss.
    if (auto answer = d->popoverControllerShouldDismissPopover(*this); answer && !*answer) return;
  }
  dismissPopoverAnimated(true);
  if (d) d->popoverControllerDidDismissPopover(*this);
}

}  // namespace ui
