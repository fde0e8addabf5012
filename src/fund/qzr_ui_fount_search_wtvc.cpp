#include "fund/qzr_ui_fount_search_wtvc.h"

#include <algorithm>

#include "core/qzr_base_exten.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_ui_date_view_controller.h"

void qzrUIFountSearchWTVC::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIFountSearchWTVC::LoadLayoutView() {
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or("");
  if (title.empty()) title = QZRUIDateViewController::TitleForPage(nMsgType());
  setNsTitle(title);
  onSetQzrTitleView(title, kTitleType);
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
  if (!pSearchView_) {
    pSearchView_ = std::make_shared<qzrTradeSearchView>();
    pSearchView_->setDelegate(weak_from_this());
    pSearchView_->setNsBeginDate(nsBeginDate_);
    pSearchView_->setNsEndDate(nsEndDate_);
    if (auto base = qzrBaseView()) base->addSubview(pSearchView_);
    else view()->addSubview(pSearchView_);
  }
  pSearchView_->setNMsgType(nMsgType());
  pSearchView_->setFrame(frame);
}

bool qzrUIFountSearchWTVC::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrUIFountSearchWTVC::registerHooks() {
  using Page = qzrUIFountSearchWTVC;
  sys::Hooks::addBuiltin<Page>("qzrUIFountSearchWTVC", "setNsBeginDate:",
                               [](Page& page, const sys::Param& date) { page.setNsBeginDate(date.asText()); });
  sys::Hooks::addBuiltin<Page>("qzrUIFountSearchWTVC", "setNsEndDate:",
                               [](Page& page, const sys::Param& date) { page.setNsEndDate(date.asText()); });
}
