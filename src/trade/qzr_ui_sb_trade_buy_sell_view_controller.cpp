/*
 * Hosts a third-board order form between the title bar and an optional bottom tool bar, and routes
 * the taps on that bar. The side, code, trade unit and serial number are kept in the page and
 * reach the form only when LoadLayoutView makes it, so they have to be set before the view loads.
 * A tap goes to the form, then to the page's own tags, then to the base page. The other side is
 * reached in two ways: 6804 sends the kind's switchTo id through the hub, while pushQHView pushes
 * a page of the kind's opposite id directly.
 */
#include "trade/qzr_ui_sb_trade_buy_sell_view_controller.h"

#include <algorithm>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"

namespace {

constexpr double kSBOrderBottomTool = 44;
constexpr int32_t kSBOrderTitleType = 257;
constexpr const char* kSBOrderPageClass = "qzrUISBTradeBuySellViewController";

// Without a configuration there is no bar. The layout and CreateToolBar both ask this, so the room
// left for the bar and the bar itself agree.
bool sbOrderBottomTool() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bShowbottomTool();
}

}  // namespace

std::string qzrUISBTradeBuySellViewController::TitleFor(int64_t pageId) {
  // An empty localized name counts as none. An id with neither a localized name nor a kind gets an
  // empty title.
  if (auto name = qzrLocalizedFunctionName(pageId); name && !name->empty()) return *name;
  const qzrSBOrderKind* kind = qzrSBOrderKindFor(pageId);
  return kind ? kind->title : "";
}

std::vector<std::string> qzrUISBTradeBuySellViewController::ToolBarEntries() {
  // Each entry is a label and a tag parted by a bar; OnToolbarMenuClick tells the buttons apart by
  // that tag.
  return {"确定|6801", "刷新|6802", "清空|6803", "切换|6804", "撤单|6807"};
}

void qzrUISBTradeBuySellViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUISBTradeBuySellViewController::LoadLayoutView() {
  const std::string title = TitleFor(nMsgType());
  setNsTitle(title);
  onSetQzrTitleView(title, kSBOrderTitleType);
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  const double bottom = sbOrderBottomTool() ? kSBOrderBottomTool : 0;
  // With a view 800 high, a title bar ending at 64 and the tool bar shown, the form gets 800 - 64
  // - 44 = 692. A view too low for both gives height 0.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top - bottom));
  // A form that already exists only gets the new frame; values set on the page later do not reach
  // it from here.
  if (!pView_) {
    pView_ = std::make_shared<qzrSBTradeBuySellView>();
    pView_->setDelegate(weak_from_this());
    // The page is the delegate through its second base class, which weak_from_this does not give,
    // hence the lock and the cast. The page must already be owned by a shared_ptr, or the result
    // is null.
    pView_->setQzrStockDelegate(std::dynamic_pointer_cast<qzrStockBuySellViewDelegate>(weak_from_this().lock()));
    pView_->setNMsgType(nMsgType());
    pView_->setBBuyFlag(bBuyFlag_);
    pView_->setFrame(frame);
    // The trade unit and serial number go along only with a code. OnRefresh comes last so that it
    // runs with all three in place.
    if (!CurStockCode_.empty()) {
      pView_->setStockCode(CurStockCode_);
      pView_->setAppointmentSerial(CurAppointmentSerial_);
      pView_->setTradeUnit(CurtradeUnit_);
      pView_->OnRefresh();
    }
    if (auto base = qzrBaseView()) base->addSubview(pView_);
    else view()->addSubview(pView_);
  } else {
    pView_->setFrame(frame);
  }
  // The form was added after the title bar and would lie over it where they overlap.
  if (auto bar = qzrTitleView())
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  CreateToolBar();
}

void qzrUISBTradeBuySellViewController::CreateToolBar() {
  if (!sbOrderBottomTool()) return;
  QZRUIBaseViewController::CreateToolBar();
  // The action holds the page weakly, so the page's own tool bar cannot keep it alive; a tap after
  // the page is gone does nothing.
  std::weak_ptr<qzrUISBTradeBuySellViewController> weak =
      std::static_pointer_cast<qzrUISBTradeBuySellViewController>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  qzrUIBarButtonItem::GetToolBarItemByArray(ToolBarEntries(), weak, action, toolBar().get());
}

bool qzrUISBTradeBuySellViewController::OnToolbarMenuClick(ui::View* sender) {
  // 6804 and 6807 get past this line only when the form does not take them.
  if (pView_ && pView_->OnToolbarMenuClick(sender)) return true;
  const long tag = sender ? sender->tag() : 0;
  if (tag == 6804) {
    const qzrSBOrderKind* kind = qzrSBOrderKindFor(nMsgType());
    if (!kind) return true;
    auto stock = qzrStockInfo::create();
    // The code comes from the form, not from CurStockCode_, so a stock chosen after the page
    // opened is the one carried over. With no code the record goes out without one.
    if (pView_ && !pView_->CurStockCode().empty()) stock->setStockCode(pView_->CurStockCode());
    qzrPageHub::OnMsg(kind->switchTo, sys::Param(stock), sys::Param());
    return true;
  }
  if (tag == 6807) {
    qzrPageHub::OnMsg(3907, sys::Param(), sys::Param());
    return true;
  }
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrUISBTradeBuySellViewController::pushQHView() {
  const qzrSBOrderKind* kind = qzrSBOrderKindFor(nMsgType());
  // The other side is known only for a kind opened on its own side; mutual reports have none.
  if (!kind || kind->opposite == 0 || kind->buy != bBuyFlag_) return;
  const std::string code = pView_ ? pView_->CurStockCode() : std::string();
  bool isNew = true;
  auto made = qzrFindOrCreateViewController(kSBOrderPageClass, kQzrShowKindTrade, "-2", &isNew, false);
  auto page = std::dynamic_pointer_cast<qzrUISBTradeBuySellViewController>(made);
  if (!page) return;
  // Code, side and id are set before the push, because loading the page makes the form and title
  // from them.
  page->setCurStockCode(code);
  page->setBBuyFlag(!bBuyFlag_);
  page->setNMsgType(kind->opposite);
  qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
}

bool qzrUISBTradeBuySellViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  // A tablet turns freely; a phone stays upright, with upside down excluded too.
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

void qzrUISBTradeBuySellViewController::registerHooks() {
  using Page = qzrUISBTradeBuySellViewController;
  // These hooks let a caller that knows only the class name and a selector fill in the page. They
  // convert the parameter and store it, nothing more, so they belong before the view loads. Any
  // non-zero flag means buying.
  sys::Hooks::addBuiltin<Page>(kSBOrderPageClass, "setCurStockCode:",
                               [](Page& page, const sys::Param& code) { page.setCurStockCode(code.asText()); });
  sys::Hooks::addBuiltin<Page>(kSBOrderPageClass, "setBBuyFlag:",
                               [](Page& page, const sys::Param& flag) { page.setBBuyFlag(flag.asInt() != 0); });
  sys::Hooks::addBuiltin<Page>(kSBOrderPageClass, "setCurtradeUnit:",
                               [](Page& page, const sys::Param& unit) { page.setCurtradeUnit(unit.asText()); });
  sys::Hooks::addBuiltin<Page>(kSBOrderPageClass, "setCurAppointmentSerial:", [](Page& page, const sys::Param& serial) {
    page.setCurAppointmentSerial(serial.asText());
  });
}
