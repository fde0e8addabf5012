/*
 * Shows one settings view under a title bar, chosen by the page's message ID. setNMsgType looks
 * the ID up in a table for a view class and title, and LoadLayoutView later creates that class by
 * name, so the ID has to be set before the view loads. The settings view is told when the page
 * appears and when it is about to disappear. For the server settings IDs the bar also carries a
 * button that sends the speed-test message to the page hub.
 */
#include "shell/qzr_base_set_view_controller.h"

#include <algorithm>
#include <memory>

#include "core/image_ext.h"
#include "core/qzr_base_exten.h"
#include "framework/qzr_base_title_view.h"
#include "platform/sys/class_registry.h"
#include "platform/gfx/font.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "shell/qzr_ui_base_set_view.h"

namespace {

constexpr int64_t kQzrSpeedTestMsg = 5815;

// Each row holds two accepted IDs, the view class and a fallback title. Rows with a single ID
// repeat it, so the lookup can compare both places without a special case.
const qzrBaseSetViewController::SettingsPage kQzrSettingsPages[] = {
    {{5802, 5802}, "qzrHQSetView", "行情设置"},
    {{5803, 5803}, "qzrKLineSetView", "K线设置"},
    {{5807, 5807}, "qzrSendToFriendView", "好友推荐"},
    {{5810, 10311}, "qzrServerSettingView", "服务器设置"},
    {{5815, 10312}, "qzrCheckServerListView", "服务器测速"},
    {{5818, 10313}, "qzrSystemSettingView", "行情设置"},
};

}  // namespace

const qzrBaseSetViewController::SettingsPage* qzrBaseSetViewController::settingsPageFor(int64_t msgType) {
  for (const SettingsPage& page : kQzrSettingsPages) {
    if (page.ids[0] == msgType || page.ids[1] == msgType) return &page;
  }
  return nullptr;
}

void qzrBaseSetViewController::setNMsgType(int64_t msgType) {
  // The ID only: the settings page keeps the show type the hub gave it.
  storeNMsgType(msgType);
  // An ID outside the table is still stored, but the view class and title stay as they were.
  const SettingsPage* page = settingsPageFor(msgType);
  if (!page) return;
  // Read when LoadLayoutView first creates the settings view. A later ID changes the title but
  // does not replace a view already built.
  qzrSetViewClass_ = page->viewClass;
  std::optional<std::string> title = qzrLocalizedFunctionName(msgType);
  setTitle(title && !title->empty() ? *title : std::string(page->title));
}

bool qzrBaseSetViewController::hasSpeedTestButton() const {
  return nMsgType() == 5810 || nMsgType() == 10311;
}

void qzrBaseSetViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  setNMsgType(nMsgType());
}

void qzrBaseSetViewController::LoadLayoutView() {
  auto base = qzrBaseView();
  if (!base) return;
  onSetQzrTitleView(nsTitle(), hasSpeedTestButton() ? kTitleTypeWithButton : kTitleType);
  const gfx::Rect bounds = qzrBounds();
  const double top = std::max(titleBarBottom(), bounds.origin.y);
  // Fills what the title bar leaves: with bounds 768 by 1024 and a bar ending at 64, the view
  // starts at 64 and is 960 high. The lower limit of 0 covers a bar taller than the page.
  const gfx::Rect frame(bounds.origin.x, top, bounds.size.width, std::max(0.0, bounds.maxY() - top));
  if (!qzrSetView_) {
    qzrSetView_ = std::dynamic_pointer_cast<qzrUIBaseSetView>(sys::ClassRegistry::shared().create(qzrSetViewClass_));
    // An unknown class name, or one that is not a settings view, still gives the page a plain base
    // view.
    if (!qzrSetView_) qzrSetView_ = std::make_shared<qzrUIBaseSetView>();
    qzrSetView_->setPDelegate(weak_from_this());
    base->addSubview(qzrSetView_);
  }
  qzrSetView_->setFrame(frame);
  if (auto bar = qzrTitleView()) base->bringSubviewToFront(bar.get());
  placeSpeedTestButton();
}

void qzrBaseSetViewController::placeSpeedTestButton() {
  auto bar = qzrTitleView();
  if (!bar || !hasSpeedTestButton()) return;
  // Finding the button by its tag lets a repeated layout move the existing one instead of adding
  // another.
  auto button = std::dynamic_pointer_cast<ui::Button>(
      bar->viewWithTag(kSpeedTestButtonTag) ? bar->viewWithTag(kSpeedTestButtonTag)->sharedView() : nullptr);
  if (!button) {
    button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTag(kSpeedTestButtonTag);
    button->setBackgroundImage(imageQzrNamed("QZRTabButtonBg.png"), ui::ControlStateNormal);
    button->setTitle(std::string("测速"), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::system(14));
    // The handler holds the page weakly; a strong pointer would let the button keep alive the page
    // that shows it.
    std::weak_ptr<qzrBaseSetViewController> weak =
        std::static_pointer_cast<qzrBaseSetViewController>(shared_from_this());
    button->addTarget(std::weak_ptr<void>(weak), "OnBtnAddStock:",
                      [weak](ui::Control& sender) {
                        if (auto page = weak.lock()) page->OnBtnAddStock(&sender);
                      },
                      ui::ControlEventTouchUpInside);
    bar->addSubview(button);
  }
  const gfx::Rect b = bar->bounds();
  const double top = ui::Device::current().statusBarHeight();
  const double h = b.size.height - top;
  // The tablet's title bar keeps its search field at the right edge.
  const double right = ui::isPad() ? b.size.width - 160 - 15 - 10 : b.size.width - 5;
  // Centred below the status bar: with a bar 64 high and a status bar of 20, h is 44 and the
  // button's top is 27. On a 320-wide phone its left edge is 267.
  button->setFrame(gfx::Rect(right - 48, top + (h - 30) / 2, 48, 30));
  bar->bringSubviewToFront(button.get());
}

void qzrBaseSetViewController::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  if (qzrSetView_) qzrSetView_->onReadWriteSettingValue(true);
}

void qzrBaseSetViewController::viewWillDisappear(bool animated) {
  QZRUIBaseViewController::viewWillDisappear(animated);
  if (qzrSetView_) qzrSetView_->onReadWriteSettingValue(false);
}

void qzrBaseSetViewController::OnBtnAddStock(ui::View*) {
  // Checked again because the ID may have changed since the button was placed.
  if (!hasSpeedTestButton()) return;
  qzrPageHub::OnMsg(kQzrSpeedTestMsg, sys::Param(), sys::Param());
}

// Keeps the answer for this operation in step with the button; other operations are left to the
// base page.
bool qzrBaseSetViewController::responds(qzrOwnerOp op) const {
  if (op == qzrOwnerOp::OnBtnAddStock) return hasSpeedTestButton();
  return QZRUIBaseViewController::responds(op);
}
