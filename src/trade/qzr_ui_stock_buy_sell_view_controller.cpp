/*
 * Keeps one order form for the current side and asks it for data each time the page has appeared.
 * LoadLayoutView makes, replaces or resizes the form; it runs on load on a phone and before each
 * appearance on a tablet, in both cases ahead of viewDidAppear, whose OnRequestData needs the
 * form. setBBuyFlag only notes a changed side, and the next layout acts on it. Taps go to the form
 * first, then 6804 opens the other side through the hub, and the rest goes to the base page.
 */
#include "trade/qzr_ui_stock_buy_sell_view_controller.h"

#include <algorithm>
#include <vector>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"

namespace {

constexpr double kBuySellBottomTool = 44;

// A non-empty localized name wins. Otherwise 3803 and 12310 share the buy title, 3804 and 12311
// the sell title, 12319 has its own, and any other id gets the plain "委托".
std::string buySellTitle(int64_t pageId) {
  if (auto name = qzrLocalizedFunctionName(pageId); name && !name->empty()) return *name;
  if (pageId == 3803 || pageId == 12310) return "委托买入";
  if (pageId == 3804 || pageId == 12311) return "委托卖出";
  if (pageId == 12319) return "逆向回购";
  return "委托";
}

}  // namespace

void qzrUIStockBuySellViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  if (!ui::isPad()) LoadLayoutView();
}

void qzrUIStockBuySellViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  if (ui::isPad()) LoadLayoutView();
}

void qzrUIStockBuySellViewController::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  // This runs on every appearance, so coming back from another page clears the form and asks again
  // for CurStockCode_.
  OnRequestData();
}

void qzrUIStockBuySellViewController::setBBuyFlag(bool v) {
  // The mark is not taken back when the side returns to its old value: with a buying form, setting
  // false and then true still makes the next layout build a new form.
  if (v != bBuyFlag_) rebuild_ = true;
  bBuyFlag_ = v;
}

void qzrUIStockBuySellViewController::LoadLayoutView() {
  const bool pad = ui::isPad();
  const std::string title = buySellTitle(nMsgType());
  setNsTitle(title);
  onSetQzrTitleView(title, pad ? 4096 : 257);
  if (auto bar = qzrTitleView(); bar && pad) {
    bar->setBShowSearchBar(false);
    bar->setBHasCloseBtn(true);
    bar->setNType(4096);
    // Assigning the same frame makes setFrame run again now that the type and close button are
    // set.
    bar->setFrame(bar->frame());
  }
  auto config = QZRCSystermConfig::existingShareClass();
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  // A tablet gives nothing up at the bottom. On a phone with the setting on, a view 700 high and a
  // title bar ending at 64 leave 700 - 64 - 44 = 592 for the form.
  const double bottom = !pad && config && config->bShowbottomTool() ? kBuySellBottomTool : 0;
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top - bottom));
  // A different side builds a new form.
  if (pStockBuySell_ && (rebuild_ || pStockBuySell_->bBuyFlag() != bBuyFlag_)) {
    // The old form has to leave the view tree as well; dropping the pointer alone would leave it
    // on screen under the new one.
    pStockBuySell_->removeFromSuperview();
    pStockBuySell_.reset();
  }
  // Cleared even when there was no form yet. Otherwise setting the side before the first layout
  // would make the second layout throw away a form that is already right.
  rebuild_ = false;
  if (!pStockBuySell_) {
    pStockBuySell_ = std::make_shared<qzrStockBuySellView>();
    pStockBuySell_->setBBuyFlag(bBuyFlag_);
    pStockBuySell_->setDelegate(weak_from_this());
    pStockBuySell_->setQzrStockDelegate(
        std::dynamic_pointer_cast<qzrStockBuySellViewDelegate>(weak_from_this().lock()));
    pStockBuySell_->setNMsgType(nMsgType());
    pStockBuySell_->setFrame(frame);
    if (auto base = qzrBaseView()) base->addSubview(pStockBuySell_);
    else view()->addSubview(pStockBuySell_);
  } else {
    pStockBuySell_->setFrame(frame);
  }
  if (auto bar = qzrTitleView()) {
    // The form is added later than the title bar, so the bar is raised again after each layout.
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
    if (config && config->bNSearchFuncJY()) {
      if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
    }
  }
}

void qzrUIStockBuySellViewController::OnRequestData() {
  // Before the first layout there is nothing to fill. ClearData comes ahead of the code check, so
  // an empty code leaves a cleared form and sends no request.
  if (!pStockBuySell_) return;
  pStockBuySell_->ClearData();
  if (CurStockCode_.empty()) return;
  pStockBuySell_->setStockCode(CurStockCode_);
  pStockBuySell_->OnRefresh();
}

bool qzrUIStockBuySellViewController::OnToolbarMenuClick(ui::View* sender) {
  // The page sees 6804 only when the form declines it.
  if (pStockBuySell_ && pStockBuySell_->OnToolbarMenuClick(sender)) return true;
  if (sender && sender->tag() == 6804) {
    pushQHView();
    return true;
  }
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrUIStockBuySellViewController::pushQHView() {
  auto stock = qzrStockInfo::create();
  // Takes the form's current code rather than the one the page was opened with. Without a form the
  // record carries an empty code, and the message is still sent.
  stock->setStockCode(pStockBuySell_ ? pStockBuySell_->CurStockCode() : std::string());
  qzrPageHub::OnMsg(bBuyFlag_ ? 3804 : 3803, sys::Param(stock), sys::Param(int64_t{1}));
}

void qzrUIStockBuySellViewController::qzrRefreshData() {
  // The check comes first so that a form without such a hook is passed over.
  if (pStockBuySell_ && sys::Hooks::responds(*pStockBuySell_, "qzrRefreshData"))
    sys::perform(*pStockBuySell_, "qzrRefreshData");
}

bool qzrUIStockBuySellViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

void qzrUIStockBuySellViewController::registerHooks() {
  using Page = qzrUIStockBuySellViewController;
  // The setters only store values, so a caller sets the code before it calls OnRequestData, which
  // reads it. A non-zero flag means buying, and a changed one also marks the form for rebuilding.
  sys::Hooks::addBuiltin<Page>("qzrUIStockBuySellViewController", "setCurStockCode:",
                               [](Page& page, const sys::Param& code) { page.setCurStockCode(code.asText()); });
  sys::Hooks::addBuiltin<Page>("qzrUIStockBuySellViewController", "setBBuyFlag:",
                               [](Page& page, const sys::Param& flag) { page.setBBuyFlag(flag.asInt() != 0); });
  sys::Hooks::addBuiltin<Page>("qzrUIStockBuySellViewController", "OnRequestData",
                               [](Page& page) { page.OnRequestData(); });
  sys::Hooks::addBuiltin<Page>("qzrUIStockBuySellViewController", "qzrRefreshData",
                               [](Page& page) { page.qzrRefreshData(); });
}
