/*
 * Shows a market menu as a list below the title bar and reports a chosen row to the page hub.
 * Layout runs on load and on each appearance: the first pass with a content view creates the list
 * and fills it through qzrRefreshData, later ones adjust and redraw it. The submenu is taken on
 * the first refresh and reused while currentTaken_ stays set, so the menu ID should be set before
 * that.
 */
#include "shell/qzr_menu_view_controller.h"

#include <string>
#include <vector>

#include "charts/qzr_tech_setting.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "shell/qzr_init_report_market_menu.h"

void qzrRegisterMenuViewControllerHooks() {
  using Page = qzrMenuViewController_iphone;
  sys::Hooks::addBuiltin<Page>("qzrMenuViewController_iphone", "setNsMenuID:", [](Page& p, const sys::Param& id) {
    // An integer ID becomes decimal text, 12 giving "12". An absent ID differs from an empty one:
    // without an ID, qzrRefreshData does not take the title from the menu data.
    if (id.isNone()) p.setNsMenuID(std::nullopt);
    else p.setNsMenuID(id.isInt() ? std::to_string(id.asInt()) : id.asText());
  });
}

qzrMenuViewController_iphone::qzrMenuViewController_iphone() = default;

void qzrMenuViewController_iphone::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrMenuViewController_iphone::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
}

bool qzrMenuViewController_iphone::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrMenuViewController_iphone::LoadLayoutView() {
  auto content = qzrBaseView();
  if (!content) return;
  // The old-style title bar's default label is not wanted over the list.
  if (ui::View* label = view()->viewWithTag(kQzrTagPageBackground); label && label != view().get())
    label->removeFromSuperview();
  onSetQzrTitleView(nsTitle(), nQzrTitleType_);
  const gfx::Rect bounds = qzrBounds();
  // T is how far the title bar reaches into the bounds, never below 0. With bounds starting at 20
  // and a bar ending at 64 it is 44: the list starts at 64 and is 44 shorter.
  const double T = titleBarBottom() > bounds.origin.y ? titleBarBottom() - bounds.origin.y : 0;
  const gfx::Rect frame(bounds.origin.x, bounds.origin.y + T, bounds.size.width, bounds.size.height - T);
  if (!pMenuView_) {
    pMenuView_ = qzrUITableListView::create(frame);
    auto self = std::static_pointer_cast<qzrMenuViewController_iphone>(shared_from_this());
    pMenuView_->setQzrdelegate(std::static_pointer_cast<qzrUITableListViewDelegate>(self));
    pMenuView_->setBLocalTitle(false);
    pMenuView_->setIsMarketMenu(nFixBackColor_ != 0);
    pMenuView_->setNFixBackColor(nFixBackColor_);
    // The light skin shows square sections (set again on each layout: a skin change runs it).
    pMenuView_->setBRound(qzrSkinIndex() != 1);
    content->addSubview(pMenuView_);
    // Must come after pMenuView_ is assigned, because the refresh returns without filling anything
    // while that is null.
    qzrRefreshData();
  } else {
    pMenuView_->setBRound(qzrSkinIndex() != 1);
    pMenuView_->setFrame(frame);
    pMenuView_->reloadData();
  }
  if (auto bar = qzrTitleView(); bar && bar->superview()) bar->superview()->bringSubviewToFront(bar.get());
  pMenuView_->setBackgroundColor(nFixBackColor_ != 0 ? qzrTechSetting::getInstance().backgroundColor()
                                                     : qzrThemeColor::qzrThemeBackgroundColor());
}

void qzrMenuViewController_iphone::qzrRefreshData() {
  auto menu = QZRInitReportMarketMenu::getShareInstance();
  // The submenu is stored even before the list exists. A missing or non-object result becomes an
  // empty object, so the dereference below holds and the list is empty.
  if (!currentTaken_) {
    currentTaken_ = true;
    auto sub = menu->GetSubMenuById(std::nullopt, nsMenuID_.value_or(std::string()));
    pCurrentDict_ = sub && sub->is_object() ? *sub : sys::Value::object();
  }
  if (!pMenuView_) return;
  if (!nsHiddenMenuID_.empty()) pMenuView_->setNsHiddenMenuID(nsHiddenMenuID_);
  const sys::Value& dict = *pCurrentDict_;
  auto list = dict.find("tradelist");
  pMenuView_->setAyListInfo(list != dict.end() ? *list : sys::Value::array());
  if (nsMenuID_) {
    auto data = dict.find("MenuData");
    if (data != dict.end() && data->is_string() && !data->get<std::string>().empty()) {
      auto fields = sys::split(data->get<std::string>(), "|");
      // The title is the second of at least three fields: "7|Funds|x" gives "Funds", while
      // "7|Funds" leaves the title alone.
      if (fields.size() >= 3) setTitle(fields[1]);
    }
  }
}

void qzrMenuViewController_iphone::setTitle(std::string title) {
  if (title.empty()) return;
  QZRUIBaseViewController::setTitle(std::move(title));
}

void qzrMenuViewController_iphone::CreateToolBar() {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config || !config->bShowbottomTool()) return;
  QZRUIBaseViewController::CreateToolBar();
  if (toolBarItemForContainService()) return;
  // The handler holds the page weakly, so it does not keep it alive, and a tap after the page is
  // gone does nothing.
  std::weak_ptr<QZRUIBaseViewController> weak = std::static_pointer_cast<QZRUIBaseViewController>(shared_from_this());
  qzrUIBarButtonItem::GetToolBarItemByKey(std::nullopt, weak, [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  }, toolBar().get());
}

std::optional<bool> qzrMenuViewController_iphone::qzrUITableListView_withMsgType(
    qzrUITableListView&, int64_t, const std::optional<std::string>& msgValue) {
  const std::string value = msgValue.value_or(std::string());
  auto fields = sys::split(value, "|");
  // The first field counts as the menu ID only with four or more fields: "31|a|b|c" sends "31",
  // while "31|a" or no text sends "0". The full text goes along either way.
  const std::string menuId = fields.size() >= 4 ? fields[0] : std::string("0");
  qzrPageHub::OnMsg(12002, sys::Param(menuId), sys::Param(value));
  return true;
}

void qzrMenuViewController_iphone::OnContactUS(ui::View*) {
  if (auto root = qzrRootTabBarController()) root->ShowLeftVC();
}

bool qzrMenuViewController_iphone::responds(qzrOwnerOp op) const {
  // OnContactUS is claimed here because this class overrides it; other operations keep the base
  // class's answer.
  return op == qzrOwnerOp::OnContactUS || QZRUIBaseViewController::responds(op);
}
