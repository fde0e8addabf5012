/*
 * Hosts the member grid view and carries two things between it and the page. The portfolio order
 * comes in through the hook and reaches the view only in MakeGridView, so it has to be set before
 * the grid is made. The open-account flag comes back from the view and decides what button 6801
 * reads and does.
 */
#include "fund/qzr_ui_fund_zhsg_search_vc.h"

#include "controls/qzr_ui_vc_base_view.h"
#include "fund/qzr_fund_portfolio.h"
#include "fund/qzr_ui_fund_zhsg_search_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/value_text.h"

std::shared_ptr<qzrUIFundSearchView> qzrUIFundZHSGSearchViewController::MakeGridView() {
  auto view = std::make_shared<qzrUIFundZHSGSearchView>();
  if (ayFundCode_) view->setAyFundCode(ayFundCode_);
  return view;
}

std::shared_ptr<qzrUIFundZHSGSearchView> qzrUIFundZHSGSearchViewController::pSearchView() const {
  return std::dynamic_pointer_cast<qzrUIFundZHSGSearchView>(gridView_);
}

void qzrUIFundZHSGSearchViewController::LaidOut() {
  // Without an order the name is blank; the field is locked because it only displays.
  const std::string name = ayFundCode_ ? sys::dictText(*ayFundCode_, kFundZHGroupName) : std::string();
  pView_->setEditorText(name, std::nullopt, kGroupTag, false);
  pView_->setEditorEnable(false, kGroupTag);
}

std::vector<std::string> qzrUIFundZHSGSearchViewController::ToolBarItems() const {
  if (nMsgType() == qzrUIFundZHSGSearchView::kBuyID)
    return {"详细|6808", "刷新|6802", nOpenAccountFlag_ == 1 ? "下单|6801" : "开户|6801"};
  if (nMsgType() == 4040) return {"详细|6808", "刷新|6802"};
  return {};
}

bool qzrUIFundZHSGSearchViewController::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  auto view = pSearchView();
  const bool handled = view && view->OnToolbarMenuClick(sender);
  if (sender->tag() == 6801 && view) {
    if (nOpenAccountFlag_ == 1) view->OnZHSG();
    else view->OnOpenAccount();
  }
  return handled || QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrUIFundZHSGSearchViewController::setOpenAccountFlag(int32_t flag) {
  // The flag is stored first because ToolBarItems reads it: on 4041, 1 turns "开户|6801" into
  // "下单|6801".
  nOpenAccountFlag_ = flag;
  CreateToolBar();
}

void qzrUIFundZHSGSearchViewController::registerHooks() {
  using Page = qzrUIFundZHSGSearchViewController;
  sys::Hooks::addBuiltin<Page>("qzrUIFundZHSGSearchViewController", "setAyFundCode:", [](Page& page, const sys::Param& order) {
    if (const sys::Value* value = order.asValue()) page.setAyFundCode(*value);
  });
}
