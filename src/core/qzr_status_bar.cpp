/*
 * Shows a notice in an overlay window, as a strip over the status bar or, at position 1, as a
 * banner at the page's bottom edge, and scrolls its text line by line. The static show functions
 * store delegate and position on the shared bar and then call showWithStatus, which builds the
 * parts and starts the tick. Scrolling past the end, a timeout, a tap, the close button or
 * entering the background leads to qzrDismiss, which fades the text and drops the window. The
 * counter generation_ keeps a late teardown from closing a newer notice.
 */
#include "core/qzr_status_bar.h"

#include <cmath>

#include "core/image_ext.h"
#include "core/qzr_ui_support.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/queue.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/timer.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace {

sys::SharedInstance<qzrStatusBar>& sharedStatusBar() {
  // The last argument is the release hook: it dismisses the notice of the instance being freed, so
  // its timers stop and its window goes.
  static sys::SharedInstance<qzrStatusBar> bar(
      "qzrStatusBar", [] { return std::make_shared<qzrStatusBar>(qzrMainScreenBounds()); },
      [](qzrStatusBar& released) { released.qzrDismiss(); });
  return bar;
}

// Where the bar finds the current page's view; none: the key window's top page.
std::function<ui::View*()>& pageViewProvider() {
  static sys::SharedState<std::function<ui::View*()>> provider("qzrStatusBar.pageView");
  return provider.get();
}

// The window of the overlay: it takes only touches that land on one of its views, so
// touches elsewhere reach the windows below.
class OverlayWindow : public ui::Window {
public:
  using ui::Window::Window;
  ui::View* hitTest(gfx::Point point, const ui::Event* event) override {
    ui::View* hit = ui::Window::hitTest(point, event);
    return hit == this ? nullptr : hit;
  }
};

// Falls back from the root controller to the top page of its navigation stack. A page whose view
// is not loaded gives nullptr, so that placing a banner does not force it to load.
ui::View* defaultPageView() {
  auto* window = ui::Application::shared().keyWindow();
  if (!window || !window->rootViewController()) return nullptr;
  ui::ViewController* page = window->rootViewController();
  if (auto* nav = dynamic_cast<ui::NavigationController*>(page); nav && nav->topViewController())
    page = nav->topViewController();
  return page->isViewLoaded() ? page->view().get() : nullptr;
}

}  // namespace

void qzrUITextViewStatusBar::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  // The click makes the bar dismiss itself and may detach this view, so it is kept alive until the
  // base class has handled the touch.
  auto keep = sharedView();
  if (auto d = qzrDelegate_.lock()) d->qzrStatusBarClicked(nullptr);
  ui::TextView::touchesEnded(touches, event);
}

qzrStatusBar::qzrStatusBar(gfx::Rect frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  setUserInteractionEnabled(true);
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
}

qzrStatusBar::~qzrStatusBar() { stopTimers(); }

// Hides the sharedView() that views inherit: here it gives the one shared bar, not a pointer to
// this object. Code in this class that needs itself therefore uses shared_from_this().
std::shared_ptr<qzrStatusBar> qzrStatusBar::sharedView() {
  return sharedStatusBar().get();
}

void qzrStatusBar::setCurrentPageViewProvider(std::function<ui::View*()> provider) {
  pageViewProvider() = std::move(provider);
}

void qzrStatusBar::qzrShowMessageInStatus(const std::string& text) {
  auto bar = sharedView();
  bar->setNPosition(0);
  bar->showWithStatus(text, gfx::Color::black(), gfx::Color::grey(191.0 / 255));
}

void qzrStatusBar::qzrShowMessageInStatusBar(const std::string& text, const gfx::Color& bgColor,
                                             const gfx::Color& txtColor, double fTimeOut,
                                             std::weak_ptr<qzrStatusBarDelegate> delegate, int32_t nPosition) {
  auto bar = sharedView();
  bar->setQzrDelegate(std::move(delegate));
  // The position has to be set before showWithStatus, which lays out the bar, the text and the
  // close button by it.
  bar->setNPosition(nPosition);
  bar->showWithStatus(text, bgColor, txtColor);
  // Armed only after showWithStatus, whose stopTimers() would cancel it. With a timeout of 0 or
  // less the notice closes when its text has scrolled through.
  if (fTimeOut > 0 && bar->isShowing()) {
    std::weak_ptr<qzrStatusBar> weak = bar;
    bar->timeOut_ = sys::Timer::once(sys::Queue::main(), fTimeOut, [weak] {
      if (weak.lock()) dismiss();
    });
  }
}

void qzrStatusBar::qzrShowMessageInStatusBar(const std::string& text, const gfx::Color& bgColor,
                                             const gfx::Color& txtColor, double fTimeOut,
                                             std::weak_ptr<qzrStatusBarDelegate> delegate) {
  qzrShowMessageInStatusBar(text, bgColor, txtColor, fTimeOut, std::move(delegate), 0);
}

void qzrStatusBar::qzrShowPushInfoInStatusBar(const sys::Value& userInfo, const gfx::Color& bgColor,
                                              const gfx::Color& txtColor, double fTimeOut,
                                              std::weak_ptr<qzrStatusBarDelegate> delegate, int32_t nPosition) {
  auto bar = sharedView();
  bar->setQzrUserInfo(userInfo);
  std::string alert;
  // Each level is checked before it is read. {"aps": {"alert": "Hi"}} shows "Hi"; an alert that is
  // an object leaves the text empty, and showWithStatus then shows nothing new.
  if (userInfo.is_object() && userInfo.contains("aps") && userInfo["aps"].is_object()) {
    const auto& aps = userInfo["aps"];
    if (aps.contains("alert") && aps["alert"].is_string()) alert = aps["alert"].get<std::string>();
  }
  qzrShowMessageInStatusBar(alert, bgColor, txtColor, fTimeOut, std::move(delegate), nPosition);
}

void qzrStatusBar::dismiss() { sharedView()->qzrDismiss(); }

// ---- parts made on first use

ui::Window* qzrStatusBar::overlayWindow() {
  // Made again after each finished dismissal, which drops the window together with both observers.
  // The observers hold the bar weakly, so they do not prolong its life.
  if (!overlayWindow_) {
    overlayWindow_ = std::make_shared<OverlayWindow>(qzrMainScreenBounds());
    overlayWindow_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    overlayWindow_->setBackgroundColor(gfx::Color::clear());
    overlayWindow_->setUserInteractionEnabled(true);
    overlayWindow_->setWindowLevel(ui::WindowLevelStatusBar);
    std::weak_ptr<qzrStatusBar> weak = std::static_pointer_cast<qzrStatusBar>(shared_from_this());
    rotation_ = sys::NotificationCenter::shared().addObserver(
        ui::ApplicationDidChangeStatusBarOrientationNotification, [weak](const sys::Notification&) {
          if (auto self = weak.lock()) self->handleRoration();
        });
    // A notice tells of something that happened while the application was in use: once the
    // user leaves, it is stale (a push opened from outside shows its own page), so it closes.
    background_ = sys::NotificationCenter::shared().addObserver(
        ui::ApplicationDidEnterBackgroundNotification, [weak](const sys::Notification&) {
          if (auto self = weak.lock()) self->qzrDismiss();
        });
  }
  return overlayWindow_.get();
}

// The close button sits in the banner's right end, where it covers none of the page's own
// controls above the banner (a button row ending in 持仓 on the stock page).
gfx::Rect qzrStatusBar::closeButtonFrame() const {
  // Follows the bar's actual frame once there is one, so whoever moves the bar must set the
  // button's frame afterwards.
  const gfx::Rect bar = topBar_ ? topBar_->frame() : topBarFrame();
  return gfx::Rect(bar.maxX() - kBannerHeight, bar.origin.y, kBannerHeight, kBannerHeight);
}

gfx::Rect qzrStatusBar::topBarFrame() const {
  const double width = qzrMainScreenBounds().size.width;
  if (nPosition_ != 1) return gfx::Rect(0, 0, width, ui::Application::shared().statusBarHeight());
  auto& provider = pageViewProvider();
  ui::View* page = provider ? provider() : defaultPageView();
  // The banner ends where the page's view ends, which leaves whatever lies below it, such as a tab
  // bar, uncovered; without a page it ends at the screen's bottom.
  const double bottom = page ? page->frame().maxY() : qzrMainScreenBounds().size.height;
  return gfx::Rect(0, bottom - kBannerHeight, width, kBannerHeight);
}

ui::View* qzrStatusBar::topBar() {
  if (!topBar_) {
    topBar_ = std::make_shared<ui::View>(topBarFrame());
    overlayWindow()->addSubview(topBar_);
  }
  return topBar_.get();
}

qzrUITextViewStatusBar* qzrStatusBar::stringLabel() {
  if (!stringLabel_) {
    stringLabel_ = std::make_shared<qzrUITextViewStatusBar>(gfx::Rect());
    // The bar is its own label's delegate: a tap goes from the label to qzrStatusBarClicked here
    // and from there to the caller's delegate.
    stringLabel_->setQzrDelegate(std::static_pointer_cast<qzrStatusBar>(shared_from_this()));
    stringLabel_->setEditable(false);
    stringLabel_->setTextColor(gfx::Color::grey(191.0 / 255));
    stringLabel_->setBackgroundColor(gfx::Color::clear());
    stringLabel_->setTextAlignment(gfx::TextAlignment::Left);
    stringLabel_->setFont(gfx::Font::named("HelveticaNeue", nPosition_ == 1 ? 15 : 14));
  }
  // The label outlives a dismissal, which only detaches it, while the bar under it is made anew;
  // so it is attached again here.
  if (!stringLabel_->superview()) topBar()->addSubview(stringLabel_);
  return stringLabel_.get();
}

ui::Button* qzrStatusBar::pBtnClick() {
  if (!pBtnClick_) {
    pBtnClick_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pBtnClick_->setFrame(closeButtonFrame());
    pBtnClick_->setBackgroundImage(imageQzrNamed("qzrPushCloseBtn.png"), ui::ControlStateNormal);
    pBtnClick_->setShowsTouchWhenHighlighted(true);
    // The bar owns the button, so a strong pointer in its action would form a cycle and neither
    // would be freed.
    std::weak_ptr<qzrStatusBar> weak = std::static_pointer_cast<qzrStatusBar>(shared_from_this());
    pBtnClick_->addAction(
        [weak](ui::Control&) {
          if (auto self = weak.lock()) self->qzrDismiss();
        },
        ui::ControlEventTouchUpInside);
    // Added to the window and not to the bar, so its frame is in the same coordinates as the bar's
    // frame.
    overlayWindow()->addSubview(pBtnClick_);
  }
  return pBtnClick_.get();
}

// ---- showing, scrolling, closing

void qzrStatusBar::showWithStatus(const std::string& text, const gfx::Color& barColor, const gfx::Color&) {
  // An empty text leaves a notice already on screen, with its timers, as it is.
  if (text.empty()) return;
  // Disowns a fade still running: if a dismissal began at generation 4 and this show makes it 5,
  // the old finish step finds 5 instead of 4 and leaves the window alone.
  ++generation_;
  stopTimers();
  auto keep = shared_from_this();
  ui::Window* window = overlayWindow();
  if (!superview()) window->addSubview(std::static_pointer_cast<ui::View>(keep));
  window->setHidden(false);
  topBar()->setHidden(false);
  // Set on every show, since the position or the page may have changed since the bar was made. It
  // comes before the button and the label, which are laid out from it.
  topBar()->setFrame(topBarFrame());
  topBar()->setBackgroundColor(barColor);
  if (nPosition_ == 1) {
    pBtnClick()->setHidden(false);
    // Tests the member in the other branch and not pBtnClick(), which would make a button merely
    // to hide it.
    pBtnClick_->setFrame(closeButtonFrame());
  } else if (pBtnClick_) {
    pBtnClick_->setHidden(true);
  }

  qzrUITextViewStatusBar* label = stringLabel();
  const double lh = gfx::FontMetrics::current().lineHeight(label->font());
  const gfx::Rect bar = topBar()->frame();
  // Stops a fade-out left from an earlier dismissal before the label is made opaque again.
  label->layer().removeAllAnimations();
  // The banner's text stops where its close button begins.
  const double textWidth = bar.size.width - (nPosition_ == 1 ? kBannerHeight : 0);
  // The label is exactly one line high and centred: in a bar of 20 with a line height of 16 it
  // starts at y = 2. Longer text stays outside this frame until onTick scrolls to it.
  label->setFrame(gfx::Rect(0, (bar.size.height - lh) / 2, textWidth, lh));
  label->setContentOffset({0, 0});
  // The text starts at the top of the view: the platform's text view keeps its text 8
  // points down by its container inset (it does not shift drawing by a content inset), so
  // that inset goes instead of a -8 content inset.
  label->setTextContainerInset(gfx::EdgeInsets{0, 0, 0, 0});
  label->setAlpha(1);
  label->setHidden(false);
  label->setText(text);
  label->setTextColor(gfx::Color::white());
  scheduleTick();
  ui::animate(kFadeSeconds, [label] { label->setAlpha(1); });
  setNeedsDisplay();
}

void qzrStatusBar::scheduleTick() {
  std::weak_ptr<qzrStatusBar> weak = std::static_pointer_cast<qzrStatusBar>(shared_from_this());
  // A one-shot timer that onTick arms again after each scroll, so a dismissal needs to cancel just
  // the one pending.
  tick_ = sys::Timer::once(sys::Queue::main(), kTickSeconds, [weak] {
    if (auto self = weak.lock()) self->onTick();
  });
}

// Also called by the destructor, so it must not use shared_from_this().
void qzrStatusBar::stopTimers() {
  if (tick_) tick_->cancel();
  if (timeOut_) timeOut_->cancel();
  tick_.reset();
  timeOut_.reset();
}

void qzrStatusBar::onTick() {
  if (!stringLabel_) return;
  const double step = std::trunc(gfx::FontMetrics::current().lineHeight(stringLabel_->font()));
  const gfx::Point offset = stringLabel_->contentOffset();
  const double next = offset.y + step;
  const double contentHeight = stringLabel_->contentSize().height;
  // Ends when no full line would be left. With a step of 16 and a content height of 48, the ticks
  // scroll to 16 and 32 and the third, reaching 48, closes; with a height of 40 the second closes,
  // as 40 - 32 = 8 is less than 16. A single line stays for one tick.
  if (std::fabs(next) >= contentHeight || contentHeight - std::fabs(next) < step) {
    dismiss();
    return;
  }
  stringLabel_->setContentOffset({offset.x, next}, true);
  scheduleTick();
}

void qzrStatusBar::qzrDismiss() {
  // Dropped at once and not after the fade, so a tap on the fading text no longer reaches the
  // caller's delegate.
  qzrDelegate_.reset();
  stopTimers();
  if (!overlayWindow_) return;
  const unsigned generation = generation_;
  std::weak_ptr<qzrStatusBar> weak = std::static_pointer_cast<qzrStatusBar>(shared_from_this());
  auto* label = stringLabel_.get();
  auto finish = [weak, generation](bool) {
    auto self = weak.lock();
    // A show since this dismissal has raised the counter and uses the same parts again, so they
    // must stay.
    if (!self || self->generation_ != generation) return;
    // Each part is tested first because two dismissals of one show, such as a tap during the fade,
    // both run this step, and the second finds the parts gone.
    if (self->stringLabel_) self->stringLabel_->removeFromSuperview();
    if (self->topBar_) self->topBar_->removeFromSuperview();
    self->topBar_.reset();
    if (self->pBtnClick_) self->pBtnClick_->removeFromSuperview();
    self->pBtnClick_.reset();
    if (self->overlayWindow_) {
      self->removeFromSuperview();
      self->overlayWindow_->setHidden(true);
    }
    self->overlayWindow_.reset();
    // Both observers end with the window; overlayWindow() registers them again for the next one.
    self->rotation_ = {};
    self->background_ = {};
    self->qzrDelegate_.reset();
  };
  if (label)
    ui::animate(kFadeSeconds, [label] { label->setAlpha(0); }, finish);
  else
    finish(true);
}

void qzrStatusBar::qzrStatusBarClicked(qzrStatusBar*) {
  auto keep = shared_from_this();
  // Told before qzrDismiss, which clears the delegate. The pointer kept above holds the bar in
  // case the callback frees the shared instance.
  if (auto d = qzrDelegate_.lock()) d->qzrStatusBarClicked(this);
  qzrDismiss();
}

void qzrStatusBar::handleRoration() {
  if (!overlayWindow_) return;
  // Window, bar and button follow in this order, as the button's frame is computed from the bar's
  // new one.
  overlayWindow_->setFrame(qzrMainScreenBounds());
  if (topBar_) topBar_->setFrame(topBarFrame());
  if (pBtnClick_ && topBar_) pBtnClick_->setFrame(closeButtonFrame());
}

ui::View* qzrStatusBar::hitTest(gfx::Point point, const ui::Event* event) {
  // This view is made as large as the screen, so it answers nullptr when the label test fails, and
  // the touch goes on to the views behind it.
  if (stringLabel_ && stringLabel_->superview() && stringLabel_->pointInside(point, event))
    return ui::View::hitTest(point, event);
  return nullptr;
}
