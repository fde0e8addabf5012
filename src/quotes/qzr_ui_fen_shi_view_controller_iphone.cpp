/*
 * Runs the upright phone page of one stock. A stock enters through setStockInfo, from outside or
 * from a step through list_, and goes on to the title bar and the pager; one the pager reports
 * goes to the title bar alone. Requests from the pager, the menu and a turn of the phone leave as
 * hub messages. LoadLayoutView makes the pager on its first run and resizes it later, so the other
 * methods check pStockView_ before use. A shared_ptr must own the page before it is laid out.
 */
#include "quotes/qzr_ui_fen_shi_view_controller_iphone.h"

#include <algorithm>
#include <utility>

#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "quotes/qzr_device_turn.h"
#include "quotes/qzr_ui_stock_view.h"
#include "quotes/qzr_user_stock.h"

namespace {

constexpr double kFenShiToolBarHeight = 44;

bool fenShiHasCode(const std::shared_ptr<qzrStockInfo>& stock) {
  return stock && stock->stockCode() && !stock->stockCode()->empty();
}

// "KMKMNormal" of the user setting "KMKM" as a truth value: the credit account.
bool fenShiCreditAccount() {
  auto dict = qzrLoadDictionaryPlist("KMKM");
  // A missing setting, one that is not an object and one without the key all count as the ordinary
  // account.
  if (!dict || !dict->is_object() || !dict->contains("KMKMNormal")) return false;
  return sys::intValue((*dict)["KMKMNormal"]) != 0;
}

bool fenShiUpright(ui::InterfaceOrientation o) {
  return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
}

}  // namespace

std::optional<qzrUIFenShiViewController_iphone::QuickTrade> qzrUIFenShiViewController_iphone::QuickTradeOf(
    int32_t kind, bool credit) {
  switch (kind) {
    // Kind 16384 gives 3803 with the stock and lParam 1 for the ordinary account, but 3922 without
    // the stock, still with lParam 1, for the credit account.
    case 16384: return credit ? QuickTrade{3922, false, true} : QuickTrade{3803, true, true};
    case 16385: return credit ? QuickTrade{3923, false, true} : QuickTrade{3804, true, true};
    case 16386: return credit ? QuickTrade{3972, false, true} : QuickTrade{3805, true, true};
    // This kind ignores the account: 3701 goes out with the stock and an empty lParam either way.
    case 16387: return QuickTrade{3701, true, false};
    case 16388: return credit ? QuickTrade{3933, false, true} : QuickTrade{3822, true, true};
    default: return std::nullopt;
  }
}

qzrUIFenShiViewController_iphone::qzrUIFenShiViewController_iphone() {
  // Both indexes start at -1, the value the registered setters also hand to asInt.
  list_.setCodeIndex(-1);
  list_.setNameIndex(-1);
}

qzrUIFenShiViewController_iphone::~qzrUIFenShiViewController_iphone() {
  // The page may be destroyed without viewDidDisappear having run, so the pager's requests are
  // switched off here too.
  if (pStockView_) pStockView_->onSetViewRequest(false);
}

void qzrUIFenShiViewController_iphone::showTitleStock() {
  const auto& stock = pStockInfo();
  if (!fenShiHasCode(stock)) return;
  if (auto bar = qzrTitleView()) bar->setCurrentStockInfo(*stock->stockCode(), stock->stockName().value_or(""));
}

void qzrUIFenShiViewController_iphone::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t) {
  setPStockInfo(stock);
  // The stock is stored before this check, so a null stock or one without a code replaces the held
  // one while the title bar and the pager keep what they had.
  if (!fenShiHasCode(stock)) return;
  showTitleStock();
  if (pStockView_) pStockView_->setStockInfo(stock, 1);
}

void qzrUIFenShiViewController_iphone::setPListView(const sys::Param& list) { list_.set(list); }

// ---- stepping through the list

void qzrUIFenShiViewController_iphone::stepStock(bool next) {
  auto stock = list_.step(next);
  if (!stock) return;
  // The list decides whether a step is recorded; a stock that reaches setStockInfo directly is not
  // recorded here.
  if (list_.recordsRecent()) qzrUserStock::AddRecentStock(stock.get());
  setStockInfo(stock, 1);
}

void qzrUIFenShiViewController_iphone::OnBtnPreStock(ui::View*) { stepStock(false); }
void qzrUIFenShiViewController_iphone::OnBtnNextStock(ui::View*) { stepStock(true); }

bool qzrUIFenShiViewController_iphone::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnPreStock || op == qzrOwnerOp::OnBtnNextStock || QZRUIBaseViewController::responds(op);
}

// ---- the pager's requests

void qzrUIFenShiViewController_iphone::qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) {
  // The stock comes from the pager, so it goes to the page and the title bar. Calling setStockInfo
  // instead would send it straight back to the pager.
  setPStockInfo(stock);
  if (fenShiHasCode(stock) && qzrTitleView()) showTitleStock();
}

void qzrUIFenShiViewController_iphone::qzrhqView_RequestHisTrend(qzrHqBaseView& view,
                                                                 const std::shared_ptr<qzrStockInfo>& stock,
                                                                 const std::string& nsHisDate) {
  // A null stock leaves out "qzrStock", so with an empty date as well the message carries an empty
  // dictionary.
  sys::Value dict = sys::Value::object();
  if (stock) dict["qzrStock"] = stock->GetStockDict();
  if (!nsHisDate.empty()) dict["qzrHisDate"] = nsHisDate;
  // The chart travels as lParam: a dictionary word holds values only.
  qzrPageHub::OnMsg(kMsgHisTrend, sys::Param::dictionary(dict), sys::Param(view.sharedView()));
}

void qzrUIFenShiViewController_iphone::qzrQuickBuySell(qzrHqBaseView& view, int32_t kind) {
  const auto trade = QuickTradeOf(kind, fenShiCreditAccount());
  if (!trade) return;
  // The stock is taken from the view whose button was pressed, not from the page's own held stock.
  const sys::Param stock = trade->withStock ? sys::Param(view.pStockInfo()) : sys::Param();
  qzrPageHub::OnMsg(trade->msg, stock, trade->lParamOne ? sys::Param(1) : sys::Param());
}

// ---- "more" menu and tool bar

void qzrUIFenShiViewController_iphone::qzrNineGridView_clickCellData(ui::View*, int64_t cmdid) {
  if (!pStockView_) return;
  // The menu's command number is itself the hub message, sent with the pager's current stock.
  qzrPageHub::OnMsg(cmdid, sys::Param(pStockView_->GetCurrentStock()), sys::Param());
}

void qzrUIFenShiViewController_iphone::OnMore() { toggleMorePanel(kMoreMenuKey); }

bool qzrUIFenShiViewController_iphone::showsToolBar() const {
  auto config = QZRCSystermConfig::existingShareClass();
  // Without a configuration object the tool bar is shown.
  return !config || config->bShowbottomTool();
}

void qzrUIFenShiViewController_iphone::CreateToolBar() {
  // LoadLayoutView asks the same question when it works out the pager's height, so space is kept
  // free just when a bar is made. Change both together.
  if (!showsToolBar()) return;
  QZRUIBaseViewController::CreateToolBar();
  // The button action holds the page weakly: the tool bar does not keep the page alive, and a tap
  // after it is gone does nothing.
  std::weak_ptr<QZRUIBaseViewController> weak = std::static_pointer_cast<QZRUIBaseViewController>(shared_from_this());
  qzrUIBarButtonItem::GetToolBarItemByKey(std::nullopt, weak, [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  }, toolBar().get());
}

// ---- page protocol

void qzrUIFenShiViewController_iphone::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIFenShiViewController_iphone::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  if (pStockView_) pStockView_->onSetViewRequest(true);
  // This page is the upright one, so if it appears while the interface is still sideways, the
  // device is asked to turn back.
  if (ui::isLandscape(interfaceOrientation())) qzrAskDeviceOrientation(ui::InterfaceOrientation::Portrait);
}

void qzrUIFenShiViewController_iphone::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  // Laid out again once on screen, since the bounds and the bottom of the title bar can differ
  // from those at viewDidLoad. The pager made earlier is kept and resized.
  LoadLayoutView();
}

void qzrUIFenShiViewController_iphone::viewDidDisappear(bool animated) {
  QZRUIBaseViewController::viewDidDisappear(animated);
  if (pStockView_) pStockView_->onSetViewRequest(false);
}

void qzrUIFenShiViewController_iphone::LoadLayoutView() {
  auto base = qzrBaseView();
  if (!base) return;
  onSetQzrTitleView(std::string(), hasNoSearch_ ? kTitleTypeNoSearch : kTitleType);
  const auto& stock = pStockInfo();
  if (fenShiHasCode(stock)) {
    if (auto bar = qzrTitleView()) bar->setCurrentStockInfo(*stock->stockCode(), stock->stockName().value_or(""));
  }
  gfx::Rect B = base->bounds();
  // With bounds at 0 and 548 high, the tool bar leaves 504. A title bar ending at 64 then gives T
  // = 64 and a pager at y 64, 440 high. The max calls keep a very small page from giving a
  // negative height.
  if (showsToolBar()) B.size.height = std::max(0.0, B.size.height - kFenShiToolBarHeight);
  const double T = titleBarBottom() > B.origin.y ? titleBarBottom() - B.origin.y : 0;
  const gfx::Rect frame(B.origin.x, B.origin.y + T, B.size.width, std::max(0.0, B.size.height - T));
  if (!pStockView_) {
    pStockView_ = qzrUIStockView::create(frame);
    auto self = std::static_pointer_cast<qzrUIFenShiViewController_iphone>(shared_from_this());
    // The pointer shares ownership with self but points at the delegate base of the page.
    // shared_from_this needs an owning shared_ptr, so the layout can't run from the constructor.
    pStockView_->setQzrdelegate(std::shared_ptr<qzrHqBaseViewDelegate>(self, static_cast<qzrHqBaseViewDelegate*>(this)));
    base->addSubview(pStockView_);
  } else {
    pStockView_->setFrame(frame);
  }
  // Passed on at each layout, because setHasNoAddBtn just stores the flag; a later change reaches
  // the pager with the next layout.
  pStockView_->setHasNoAddBtn(hasNoAddBtn_);
  if (fenShiHasCode(stock)) pStockView_->setStockInfo(stock, 0);
  // A newly added pager would lie over the title bar where they share a parent, so the bar is
  // brought forward again.
  if (auto bar = qzrTitleView(); bar && bar->superview()) bar->superview()->bringSubviewToFront(bar.get());
  CreateToolBar();
}

unsigned qzrUIFenShiViewController_iphone::supportedInterfaceOrientations() const {
  return ui::InterfaceOrientationMaskAll;
}

void qzrUIFenShiViewController_iphone::openLandscapePage() const {
  // The list travels as lParam so that the landscape page can step through the same stocks.
  qzrPageHub::OnMsg(kMsgLandscape, sys::Param(pStockInfo()), list_.param());
}

bool qzrUIFenShiViewController_iphone::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  // This query has side effects: a turn to landscape is answered by another page, not by rotating
  // this one. The upright check keeps a page that is already sideways from sending the message
  // here.
  if (ui::isLandscape(o) && fenShiUpright(interfaceOrientation())) {
    openLandscapePage();
    qzrAskDeviceOrientation(o);
  }
  // Upside down is refused as well, although fenShiUpright counts it as upright.
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrUIFenShiViewController_iphone::willRotateToInterfaceOrientation(ui::InterfaceOrientation o, double duration) {
  QZRUIBaseViewController::willRotateToInterfaceOrientation(o, duration);
  const ui::InterfaceOrientation now = interfaceOrientation();
  if (ui::isLandscape(o) && fenShiUpright(now)) {
    openLandscapePage();
    return;
  }
  if (fenShiUpright(o) && ui::isLandscape(now)) {
    auto v = view();
    const gfx::Rect f = v->frame();
    // A view still wider than it is high gets its axes swapped: a frame at 0, 0 of 568 by 300
    // becomes 320 by 548. One that is already upright is left alone.
    if (f.size.width > f.size.height) {
      v->setFrame(gfx::Rect(f.origin.y, f.origin.x, f.size.height + 20, f.size.width - 20));
    }
    // Must follow the frame change, because the layout measures the base view's bounds.
    LoadLayoutView();
  }
}

// ---- registration

void qzrRegisterFenShiPageClass() {
  using Page = qzrUIFenShiViewController_iphone;
  // The page is created with make_shared because its layout and tool bar call shared_from_this.
  sys::ClassRegistry::shared().addBuiltin(
      Page::kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Page>()); },
      "QZRUIBaseViewController");
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setPListView:",
                               [](Page& page, const sys::Param& list) { page.setPListView(list); });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setNStockCodeIndex:",
                               [](Page& page, const sys::Param& v) { page.setNStockCodeIndex(v.asInt(-1)); });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setNStockNameIndex:",
                               [](Page& page, const sys::Param& v) { page.setNStockNameIndex(v.asInt(-1)); });
  sys::Hooks::addBuiltin<Page>(Page::kClassName, "setStockInfo:nRequest_:",
                               [](Page& page, const sys::Param& stock, const sys::Param& flag) {
                                 page.setStockInfo(stock.asObject<qzrStockInfo>(), static_cast<int32_t>(flag.asInt()));
                               });
}
