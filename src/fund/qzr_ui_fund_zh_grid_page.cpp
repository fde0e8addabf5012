/*
 * Lays out a page with a title bar, a narrow form and a grid, then has the grid ask for its data.
 * LoadLayoutView does all of this and may run several times: on loading, and again when a pop-over
 * helper returns true as the page appears. It therefore keeps the existing grid and makes the form
 * again only for a new width. FormTop, FormTableConfig, MakeGridView and ToolBarItems supply what
 * differs between pages.
 */
#include "fund/qzr_ui_fund_zh_grid_page.h"

#include <algorithm>

#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "fund/qzr_ui_fund_base_view_controller.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "platform/ui/control.h"

namespace {

gfx::Size zhGridPagePopoverSize() {
  return gfx::Size(qzrUIFundZHGridPage::kPopoverWidth, qzrUIFundZHGridPage::kPopoverHeight);
}

}  // namespace

void qzrUIFundZHGridPage::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIFundZHGridPage::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  // The test matters because LoadLayoutView ends in a data request: without it, every appearance
  // would ask again.
  if (qzrFundPopoverWillAppear(*this, zhGridPagePopoverSize())) LoadLayoutView();
}

void qzrUIFundZHGridPage::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  if (qzrFundPopoverDidAppear(*this, zhGridPagePopoverSize())) LoadLayoutView();
}

void qzrUIFundZHGridPage::LoadLayoutView() {
  qzrFundPopoverFill(*this);
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or("");
  if (title.empty()) title = FixedTitle();
  setNsTitle(title);
  recordContentRect();
  onSetQzrTitleView(TitleBarText(title), qzrFundTitleType(*this, kTitleType));
  if (auto bar = qzrTitleView(); bar && qzrFundInTabletPopover(*this) && !bar->bHasCloseBtn()) {
    bar->setBHasCloseBtn(true);
    // Set again so the bar lays itself out with the close button.
    bar->setFrame(bar->frame());
  }
  auto base = qzrBaseView();
  if (!base) return;
  const gfx::Rect b = qzrBounds();
  auto bar = qzrTitleView();
  const double t = bar ? bar->frame().size.height : 0;
  // With a bar height t of 44 the grid starts 94 below the top and the form is 50 high, so a
  // FormTop of 44 makes the form end where the grid begins. A page too short for this gives height
  // 0, not a negative one.
  const gfx::Rect gridFrame(b.origin.x, b.origin.y + 2 * t + 6, b.size.width,
                            std::max(0.0, b.size.height - (2 * t + 6 + kBottomHeight)));
  const gfx::Rect formFrame(b.origin.x, b.origin.y + FormTop(t), b.size.width, t + 6);
  if (!gridView_) {
    gridView_ = MakeGridView();
    gridView_->setNMsgType(nMsgType());
    gridView_->setDelegate(weak_from_this());
    gridView_->setFrame(gridFrame);
    base->addSubview(gridView_);
  } else {
    gridView_->setFrame(gridFrame);
  }
  // A page definition lays its controls out for the width it is built at: a new width (the
  // tablet's pop-over sizing the page) makes the form again.
  if (pView_ && pView_->frame().size.width != formFrame.size.width) {
    pView_->removeFromSuperview();
    pView_.reset();
  }
  if (!pView_) {
    pView_ = qzrUIVCBaseView::create(formFrame);
    pView_->setQzrDelegate(weak_from_this());
    pView_->setTableConfig(FormTableConfig());
    base->addSubview(pView_);
    // Runs for each newly made form, so its setup is repeated after a change of width, while
    // LaidOut runs on every pass.
    FormMade(*pView_);
  } else {
    pView_->setFrame(formFrame);
  }
  LaidOut();
  if (bar) {
    // Views added after the bar would otherwise be drawn over it.
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
  CreateToolBar();
  gridView_->OnRequestData();
  if (auto config = QZRCSystermConfig::existingShareClass(); bar && config && config->bNSearchFuncJY()) {
    if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
  }
}

void qzrUIFundZHGridPage::CreateToolBar() {
  const std::vector<std::string> items = ToolBarItems();
  auto base = qzrBaseView();
  if (items.empty() || !base) return;
  // The action holds the page weakly, so a button does not keep it alive and a late tap does
  // nothing. shared_from_this needs the page to be owned by a shared_ptr already.
  std::weak_ptr<qzrUIFundZHGridPage> weak = std::static_pointer_cast<qzrUIFundZHGridPage>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  qzrUIBarButtonItem::getTradeBottomItemByArray(items, weak, action, *base);
}
