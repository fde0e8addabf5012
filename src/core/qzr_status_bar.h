// qzrStatusBar: a short notice that does not interrupt the user: a coloured strip over the
// status bar (position 0) or a 35-point banner at the bottom of the current page with a
// close button in its right end (position 1), in a window of its own above the
// application's. Text longer than one line moves up one line every 5 seconds; with no line
// left the notice closes, as it does when the application enters the background.
// A tap on the text is reported to the delegate and closes the notice.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/color.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace sys {
class Timer;
}
namespace ui {
class Button;
class Window;
}  // namespace ui

class qzrStatusBar;

class qzrStatusBarDelegate {
public:
  virtual ~qzrStatusBarDelegate() = default;
  // The overlay that was tapped (nullptr when the text view reports to the overlay).
  virtual void qzrStatusBarClicked(qzrStatusBar* bar) {}
};

// The notice's text: a tap that ends on it is reported to its delegate first.
class qzrUITextViewStatusBar : public ui::TextView {
public:
  using ui::TextView::TextView;
  std::string className() const override { return "qzrUITextViewStatusBar"; }
  std::shared_ptr<qzrStatusBarDelegate> qzrDelegate() const { return qzrDelegate_.lock(); }
  void setQzrDelegate(std::weak_ptr<qzrStatusBarDelegate> d) { qzrDelegate_ = std::move(d); }
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

private:
  std::weak_ptr<qzrStatusBarDelegate> qzrDelegate_;
};

class qzrStatusBar : public ui::View, public qzrStatusBarDelegate {
public:
  static constexpr double kTickSeconds = 5;
  static constexpr double kFadeSeconds = 0.4;
  static constexpr double kBannerHeight = 35;

  explicit qzrStatusBar(gfx::Rect frame);
  ~qzrStatusBar() override;
  std::string className() const override { return "qzrStatusBar"; }

  // The shared overlay, made on first use over the main screen's bounds.
  static std::shared_ptr<qzrStatusBar> sharedView();
  // Position 0, black bar, grey text colour passed along, no time-out, delegate unchanged.
  static void qzrShowMessageInStatus(const std::string& text);
  // A time-out above 0 closes the notice after that many seconds.
  static void qzrShowMessageInStatusBar(const std::string& text, const gfx::Color& bgColor,
                                        const gfx::Color& txtColor, double fTimeOut,
                                        std::weak_ptr<qzrStatusBarDelegate> delegate, int32_t nPosition);
  static void qzrShowMessageInStatusBar(const std::string& text, const gfx::Color& bgColor,
                                        const gfx::Color& txtColor, double fTimeOut,
                                        std::weak_ptr<qzrStatusBarDelegate> delegate);
  // Keeps the payload and shows its "aps" -> "alert" text.
  static void qzrShowPushInfoInStatusBar(const sys::Value& userInfo, const gfx::Color& bgColor,
                                         const gfx::Color& txtColor, double fTimeOut,
                                         std::weak_ptr<qzrStatusBarDelegate> delegate, int32_t nPosition);
  static void dismiss();

  // The view of the page on screen, for the banner's position. The application shell sets
  // this to its current navigation controller's top page; by default the key window's root
  // page (a navigation controller's top page when the root is one).
  static void setCurrentPageViewProvider(std::function<ui::View*()> provider);

  // ---- instance operations
  // An empty text shows nothing. The text is drawn white whatever textColor says.
  void showWithStatus(const std::string& text, const gfx::Color& barColor, const gfx::Color& textColor);
  void onTick();
  void qzrDismiss();
  void qzrStatusBarClicked(qzrStatusBar* bar) override;
  void handleRoration();

  ui::Window* overlayWindow();
  ui::View* topBar();
  qzrUITextViewStatusBar* stringLabel();
  ui::Button* pBtnClick();
  // Without making them.
  ui::Window* existingOverlayWindow() const { return overlayWindow_.get(); }
  ui::View* existingTopBar() const { return topBar_.get(); }
  ui::Button* existingCloseButton() const { return pBtnClick_.get(); }

  int32_t nPosition() const { return nPosition_; }
  void setNPosition(int32_t p) { nPosition_ = p; }
  std::shared_ptr<qzrStatusBarDelegate> qzrDelegate() const { return qzrDelegate_.lock(); }
  void setQzrDelegate(std::weak_ptr<qzrStatusBarDelegate> d) { qzrDelegate_ = std::move(d); }
  const sys::Value& qzrUserInfo() const { return qzrUserInfo_; }
  void setQzrUserInfo(sys::Value v) { qzrUserInfo_ = std::move(v); }
  bool isShowing() const { return overlayWindow_ != nullptr; }

  ui::View* hitTest(gfx::Point point, const ui::Event* event) override;
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override {}

private:
  gfx::Rect topBarFrame() const;
  gfx::Rect closeButtonFrame() const;
  void scheduleTick();
  void stopTimers();

  int32_t nPosition_ = 0;
  std::shared_ptr<ui::Window> overlayWindow_;
  std::shared_ptr<ui::View> topBar_;
  std::shared_ptr<qzrUITextViewStatusBar> stringLabel_;
  std::weak_ptr<qzrStatusBarDelegate> qzrDelegate_;
  std::shared_ptr<ui::Button> pBtnClick_;
  sys::Value qzrUserInfo_;
  std::shared_ptr<sys::Timer> tick_;
  std::shared_ptr<sys::Timer> timeOut_;
  sys::ObserverToken rotation_;
  sys::ObserverToken background_;
  // Raised by every show, so a fade-out that ends after a new show leaves it alone.
  unsigned generation_ = 0;
};
