/*
 * Builds the splash view and runs the clock of a start-up step. A caller sets the tip first and
 * then starts the timer, because starting it shows the tip as it stands at that moment. The
 * timer's end and a tap on the indicator both arrive at initTimeOut, which passes the news to the
 * delegate. The view holds its delegate weakly and the timer callback holds the view weakly, so
 * neither keeps the other alive.
 */
#include "shell/qzr_init_view.h"

#include "core/qzr_image_view_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/timer.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"

namespace {

void initViewLog(const std::string& line) {
  if (qzrLogMask() & kQzrLogTraffic) qzrWriteLog(line, 1);
}

}  // namespace

std::shared_ptr<qzrInitView> qzrInitView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrInitView>(frame);
  view->InitAllControl();
  return view;
}

qzrInitView::qzrInitView(gfx::Rect frame) : ui::View(frame) {}

qzrInitView::~qzrInitView() {
  qzrdelegate_.reset();
  // The indicator is shared, so it would stay on screen after this view is gone.
  qzrUIProgressView::hidden();
  if (initTimer_) initTimer_->cancel();
}

std::string qzrInitView::launchImageName() {
  const ui::Device& device = ui::Device::current();
  if (device.isPad()) {
    const ui::InterfaceOrientation o = device.orientation();
    const bool portrait = o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
    return portrait ? "Default.png" : "Default-Landscape.png";
  }
  const gfx::Size mode = device.screenModeSize();
  return mode.width == 640 && mode.height == 1136 ? "Default-568h@2x.png" : "Default.png";
}

void qzrInitView::InitAllControl() {
  auto config = QZRCSystermConfig::existingShareClass();
  const std::string url = config ? config->qzriniturl() : std::string();
  if (!imageview_) {
    imageview_ = std::make_shared<ui::ImageView>(bounds());
    addSubview(imageview_);
  }
  layoutImage();
  tipinfo_ = kDefaultTip;
  setImageFromUrl(imageview_, url, launchImageName());
}

void qzrInitView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  layoutImage();
}

void qzrInitView::layoutImage() {
  if (!imageview_) return;
  double width = qzrPageAreaWidth();
  double height = qzrPageAreaHeight();
  if (width <= 0 || height <= 0) {
    width = bounds().width();
    height = bounds().height();
  }
  imageview_->setFrame(gfx::Rect(0, 0, width, height));
}

void qzrInitView::setTipText(const std::string& text) {
  tipinfo_ = text + kCancelLine;
  initViewLog(text);
}

void qzrInitView::setupInitTimerWithTimeout(double seconds) {
  // Ending the earlier timer first leaves at most one pending. A negative wait shows the tip
  // without a time limit.
  endInitTimer();
  std::weak_ptr<qzrInitView> weak = std::static_pointer_cast<qzrInitView>(shared_from_this());
  qzrUIProgressView::showWithMsg(tipinfo_, weak);
  if (seconds < 0) return;
  initTimer_ = sys::Timer::once(nullptr, seconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Dropped before the report: the delegate may start the next step from within it, and a later
    // reset would throw away that step's timer.
    self->initTimer_.reset();
    initViewLog("超时:" + self->tipinfo_);
    self->initTimeOut();
  });
}

void qzrInitView::endInitTimer() {
  qzrUIProgressView::hidden();
  if (!initTimer_) return;
  initTimer_->cancel();
  initTimer_.reset();
}

void qzrInitView::initTimeOut() {
  std::weak_ptr<qzrInitView> weak = std::static_pointer_cast<qzrInitView>(shared_from_this());
  auto report = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->qzrdelegate()) delegate->qzrInitViewTimeOut(*self);
  };
  // On the main thread the delegate is told before this returns; from another thread the call is
  // posted and lapses if the view has gone by then.
  if (sys::MainLoop::isMainThread()) {
    report();
  } else {
    sys::MainLoop::shared().post(report);
  }
}

void qzrInitView::qzrUIProgressViewCancel(qzrUIProgressView&) {
  // With the timer cancelled first, the same step cannot end a second time by the clock.
  endInitTimer();
  initTimeOut();
}
