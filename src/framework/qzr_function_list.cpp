/*
 * Shows one menu list under a title bar and turns a tap on an item into a further list page, a
 * confirmation question or a message to the hub. The profile name is read when the list view is
 * first built, so it has to be set before the page loads; the title can follow later. Later
 * layouts resize and reload that same list view.
 */
#include "framework/qzr_function_list.h"

#include <algorithm>

#include "framework/qzr_menu_list_info.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"

void qzrUIFuctionListViewController::setProfileName(const std::string& name) {
  if (!name.empty()) nsProfileName_ = name;
}

void qzrUIFuctionListViewController::SetTitle(const std::optional<std::string>& title) {
  // The base page keeps the text as nsTitle and shows it on the title bar when there is one.
  if (title) setTitle(*title);
}

void qzrUIFuctionListViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIFuctionListViewController::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  // Repeated at each appearance, so a page uncovered again takes the current colours and reloads
  // its rows.
  reloadTheme();
}

void qzrUIFuctionListViewController::LoadLayoutView() {
  onSetQzrTitleView(nsTitle(), 257);
  auto base = qzrBaseView();
  ui::View* content = base ? static_cast<ui::View*>(base.get()) : view().get();
  const double top = titleBarBottom();
  const gfx::Size size = content->bounds().size;
  // With content 600 high and the title bar ending at 64, the list starts at 64 and is 536 high. A
  // bar reaching past the content gives height 0, not a negative one.
  gfx::Rect frame{0, top, size.width, std::max(0.0, size.height - top)};
  if (pMenuView_) {
    pMenuView_->setFrame(frame);
    pMenuView_->reloadData();
  } else {
    pMenuView_ = qzrUITableListView::create(frame);
    pMenuView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    if (!nsProfileName_.empty()) pMenuView_->setPlistfile(nsProfileName_, "QZRTradeGrid");
    auto self = std::static_pointer_cast<qzrUIFuctionListViewController>(shared_from_this());
    pMenuView_->setQzrdelegate(std::shared_ptr<qzrUITableListViewDelegate>(self, self.get()));
    pMenuView_->setBExpandALL(true);
    pMenuView_->setIsMarketMenu(nFixBackColor_ != 0);
    pMenuView_->setNFixBackColor(nFixBackColor_);
    content->addSubview(pMenuView_);
  }
  reloadTheme();
}

void qzrUIFuctionListViewController::reloadTheme() {
  QZRUIBaseViewController::reloadTheme();
  // The theme can be applied before the first layout has built the list.
  if (!pMenuView_) return;
  gfx::Color c = nFixBackColor_ != 0 ? qzrMenuListColors::quoteBackground() : qzrMenuListColors::background();
  pMenuView_->setBackgroundColor(c);
  auto* table = pMenuView_->tableview();
  table->setBackgroundColor(c);
  table->setFrame({{0, 0}, pMenuView_->bounds().size});
  pMenuView_->setBRound(false);
  pMenuView_->reloadData();
}

std::optional<bool> qzrUIFuctionListViewController::qzrUITableListView_withMsgType(
    qzrUITableListView& list, int64_t msgType, const std::optional<std::string>& msgValue) {
  if (&list != pMenuView_.get()) return true;
  if (msgType == 1234) {
    // "a|Funds|x|list" gives the title "Funds" and the profile "list". With fewer than four fields
    // the profile is empty, and setProfileName ignores it.
    auto pieces = sys::split(msgValue.value_or(""), "|");
    std::string title = pieces.size() >= 2 ? pieces[1] : "汇泽坊";
    std::string profile = pieces.size() >= 4 ? pieces[3] : "";
    auto page = std::make_shared<qzrUIFuctionListViewController>();
    page->setNFixBackColor(nFixBackColor_);
    page->setProfileName(profile);
    qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
    page->SetTitle(title);
    return true;
  }
  if (msgType == 5811 || msgType == 10314) {
    // The question may outlast the page, so its handler holds the page weakly; an answer arriving
    // after the page is gone does nothing.
    auto self = std::weak_ptr<qzrUIFuctionListViewController>(
        std::static_pointer_cast<qzrUIFuctionListViewController>(shared_from_this()));
    qzrmsg::showQuestion(
        "您确定要重新激活吗?",
        [self](long index) {
          if (auto page = self.lock()) page->QZRUIMessageBox_clickedButtonAtIndex(kReactivateTag, index);
        },
        "重新激活确认");
    return true;
  }
  // The item's value goes with the message: the suitability check's items name the order
  // form to open once the check passes.
  const std::string value = qzrMenuItemValue(msgValue.value_or(""));
  QZRUIBaseVCMsg::OnMsg(msgType, value.empty() ? sys::Param() : sys::Param(value));
  return true;
}

void qzrUIFuctionListViewController::QZRUIMessageBox_clickedButtonAtIndex(long tag, long index) {
  // Both 5811 and 10314 lead to the question, but index 0 sends 5811 for either; any other index
  // sends nothing.
  if (tag == kReactivateTag && index == 0) QZRUIBaseVCMsg::OnMsg(5811);
}
