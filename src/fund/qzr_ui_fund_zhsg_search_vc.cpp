#include "fund/qzr_ui_fund_zhsg_search_vc.h"

#include <algorithm>
#include <vector>

#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "fund/qzr_fund_portfolio.h"
#include "fund/qzr_ui_fund_base_view_controller.h"
#include "fund/qzr_ui_fund_zhsg_search_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/value_text.h"
#include "platform/ui/control.h"

namespace {

constexpr int64_t kZHSGPageGroupTag = 1000;

gfx::Size zhsgPagePopoverSize() {
  return gfx::Size(qzrUIFundZHSGSearchViewController::kPopoverWidth, qzrUIFundZHSGSearchViewController::kPopoverHeight);
}

}  // namespace

void qzrUIFundZHSGSearchViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIFundZHSGSearchViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  if (qzrFundPopoverWillAppear(*this, zhsgPagePopoverSize())) LoadLayoutView();
}

void qzrUIFundZHSGSearchViewController::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  if (qzrFundPopoverDidAppear(*this, zhsgPagePopoverSize())) LoadLayoutView();
}

void qzrUIFundZHSGSearchViewController::LoadLayoutView() {
  qzrFundPopoverFill(*this);
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or("");
  if (title.empty()) title = kTitle;
  setNsTitle(title);
  recordContentRect();
  onSetQzrTitleView(title, kTitleType);
  auto base = qzrBaseView();
  if (!base) return;
  const gfx::Rect b = qzrBounds();
  auto bar = qzrTitleView();
  const double t = bar ? bar->frame().size.height : 0;
  const gfx::Rect formFrame(b.origin.x, b.origin.y + t + 5, b.size.width, t + 6);
  const gfx::Rect gridFrame(b.origin.x, b.origin.y + 2 * t + 6, b.size.width,
                            std::max(0.0, b.size.height - (2 * t + 6 + kBottomHeight)));
  // A page definition lays its controls out for the width it is built at: a new width (the
  // tablet's pop-over sizing the page) makes the form again.
  if (pView_ && pView_->frame().size.width != formFrame.size.width) {
    pView_->removeFromSuperview();
    pView_.reset();
  }
  if (!pView_) {
    pView_ = qzrUIVCBaseView::create(formFrame);
    pView_->setQzrDelegate(weak_from_this());
    pView_->setTableConfig(kTableConfig);
    base->addSubview(pView_);
  } else {
    pView_->setFrame(formFrame);
  }
  if (!pSearchView_) {
    pSearchView_ = std::make_shared<qzrUIFundZHSGSearchView>();
    pSearchView_->setNMsgType(nMsgType());
    pSearchView_->setDelegate(weak_from_this());
    if (ayFundCode_) pSearchView_->setAyFundCode(ayFundCode_);
    pSearchView_->setFrame(gridFrame);
    base->addSubview(pSearchView_);
  } else {
    pSearchView_->setFrame(gridFrame);
  }
  const std::string name = ayFundCode_ ? sys::dictText(*ayFundCode_, kFundZHGroupName) : std::string();
  pView_->setEditorText(name, std::nullopt, kZHSGPageGroupTag, false);
  pView_->setEditorEnable(false, kZHSGPageGroupTag);
  if (bar) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
  CreateToolBar();
  pSearchView_->OnRequestData();
  if (auto config = QZRCSystermConfig::existingShareClass(); bar && config && config->bNSearchFuncJY()) {
    if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
  }
}

void qzrUIFundZHSGSearchViewController::CreateToolBar() {
  std::vector<std::string> items;
  if (nMsgType() == qzrUIFundZHSGSearchView::kBuyID)
    items = {"详细|6808", "刷新|6802", nOpenAccountFlag_ == 1 ? "下单|6801" : "开户|6801"};
  else if (nMsgType() == 4040)
    items = {"详细|6808", "刷新|6802"};
  auto base = qzrBaseView();
  if (items.empty() || !base) return;
  std::weak_ptr<qzrUIFundZHSGSearchViewController> weak =
      std::static_pointer_cast<qzrUIFundZHSGSearchViewController>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  qzrUIBarButtonItem::getTradeBottomItemByArray(items, weak, action, *base);
}

bool qzrUIFundZHSGSearchViewController::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  const bool handled = pSearchView_ && pSearchView_->OnToolbarMenuClick(sender);
  if (sender->tag() == 6801 && pSearchView_) {
    if (nOpenAccountFlag_ == 1) pSearchView_->OnZHSG();
    else pSearchView_->OnOpenAccount();
  }
  return handled || QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrUIFundZHSGSearchViewController::setOpenAccountFlag(int32_t flag) {
  nOpenAccountFlag_ = flag;
  CreateToolBar();
}

void qzrUIFundZHSGSearchViewController::registerHooks() {
  using Page = qzrUIFundZHSGSearchViewController;
  sys::Hooks::addBuiltin<Page>("qzrUIFundZHSGSearchViewController", "setAyFundCode:", [](Page& page, const sys::Param& order) {
    if (const sys::Value* value = order.asValue()) page.setAyFundCode(*value);
  });
}
