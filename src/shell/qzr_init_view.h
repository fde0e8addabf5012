// qzrInitView: the start-up screen's splash view. It shows the launch image over the usable
// screen (refreshed from the configured address) and, while a start-up step runs, the shared
// wait indicator with the step's tip; it owns the one-shot timer that bounds each step and
// reports a time-out, or the user's tap on the indicator, to its delegate.
//
// Threads: main thread only; the step timer fires on the main loop.
#pragma once
#include <memory>
#include <string>

#include "framework/qzr_wait_indicator.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/view.h"

namespace sys {
class Timer;
}
namespace ui {
class ImageView;
}

class qzrInitView;

// Told when a step's time has run out or the user cancelled the wait.
class qzrInitViewDelegate {
public:
  virtual ~qzrInitViewDelegate() = default;
  virtual void qzrInitViewTimeOut(qzrInitView& view) = 0;
};

class qzrInitView : public ui::View, public qzrUIProgressViewDelegate {
public:
  // The tip shown before any step has set one.
  static constexpr const char* kDefaultTip = "正在加载数据,请稍候...";
  // Added under every tip: the indicator takes a tap.
  static constexpr const char* kCancelLine = "\r\n点击取消";

  // initWithFrame: the view and its controls (InitAllControl).
  static std::shared_ptr<qzrInitView> create(gfx::Rect frame);
  explicit qzrInitView(gfx::Rect frame);
  ~qzrInitView() override;
  std::string className() const override { return "qzrInitView"; }

  // The launch image view (made once, with the view's bounds), the default tip and the
  // local launch image, refreshed from the configuration's start-up image address.
  void InitAllControl();
  // The view's frame; the image view covers the usable screen of the page framework (the
  // view's own size while nothing has set that).
  void setFrame(gfx::Rect frame) override;

  // tipinfo = the text followed by kCancelLine.
  void setTipText(const std::string& text);
  // Ends the running step timer, shows the wait indicator with the tip (this view takes its
  // cancel) and, for seconds >= 0, starts a one-shot timer that reports the time-out.
  void setupInitTimerWithTimeout(double seconds);
  // Hides the wait indicator and cancels the step timer.
  void endInitTimer();
  // Tells the delegate, on the main thread, that the step's time is over.
  void initTimeOut();
  // The indicator was tapped: the step ends at once, as if its time had run out.
  void qzrUIProgressViewCancel(qzrUIProgressView& indicator) override;

  // The local launch image for the device, orientation and screen mode: on a tablet
  // "Default.png" in the portrait orientations, "Default-Landscape.png" otherwise; on a
  // phone "Default-568h@2x.png" for a 640 x 1136 screen mode, else "Default.png".
  static std::string launchImageName();

  ui::ImageView* imageview() const { return imageview_.get(); }
  const std::string& tipinfo() const { return tipinfo_; }
  void setTipinfo(std::string tip) { tipinfo_ = std::move(tip); }
  std::shared_ptr<qzrInitViewDelegate> qzrdelegate() const { return qzrdelegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrInitViewDelegate> delegate) { qzrdelegate_ = std::move(delegate); }
  bool hasInitTimer() const { return initTimer_ != nullptr; }

private:
  void layoutImage();

  std::shared_ptr<ui::ImageView> imageview_;
  std::string tipinfo_;
  std::weak_ptr<qzrInitViewDelegate> qzrdelegate_;
  std::shared_ptr<sys::Timer> initTimer_;
};
