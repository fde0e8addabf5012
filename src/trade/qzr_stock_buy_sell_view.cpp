/*
 * Runs the stock order form for both sides, buy or sell according to bBuyFlag_. A six-character
 * code, typed, picked or set from outside, lands in CurStockCode_ and OnRefresh asks for it with
 * action 150 or 151; the answer fills accounts, price types, decimals, funds, ladder and price.
 * Sending goes through goBuySell and CheckInput to a confirm box, and the box's first button leads
 * to OnSendBuySell, which posts action 110. bCanChange_ is false while that box is open, so that
 * no stock answer alters the form between what was confirmed and what is sent.
 */
#include "trade/qzr_stock_buy_sell_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_zj_account_info.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/utf8.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "trade/qzr_trade_input_rules.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

constexpr double kOrderFormTrendHeight = 170;
constexpr double kOrderPagerInset = 5;
constexpr int64_t kOrderPageReverseRepo = 12319;
constexpr const char* kOrderRowSend = "QZRXD";  // the definitions' order-button row

// Points a ladder figure keeps clear of the column before it.
constexpr double kOrderQuoteGap = 4;

// Quote record items and their buttons; shortened items show volumes.
struct OrderQuoteSlot {
  int64_t tag;
  bool shortened;
};
// Position in this table is position in the "|" separated "buysell" record, so entries must not be
// reordered. Item 5 has tag 0 because it has no button: DealWithBuySell uses it as the reference
// price for the colours. The unshortened tags are exactly 5002 to 5013, the range OnButton accepts
// as tappable prices.
constexpr OrderQuoteSlot kOrderQuoteSlots[24] = {
    {4999, true},  {5004, false}, {5017, true},  {5009, false}, {5022, true},  {0, false},
    {5002, false}, {5003, false}, {5005, false}, {5018, true},  {5006, false}, {5019, true},
    {5007, false}, {5020, true},  {5008, false}, {5021, true},  {5010, false}, {5023, true},
    {5011, false}, {5024, true},  {5012, false}, {5025, true},  {5013, false}, {5026, true},
};

// Pages whose orders CheckInput refuses until both the serial and the seat field are filled.
bool orderIsThirdBoardSerialPage(int64_t id) { return id == 3903 || id == 3904 || id == 13012 || id == 13013; }

bool orderPageIn(int64_t id, std::initializer_list<int64_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Counts decoded characters, not bytes, so multi-byte text is not mistaken for a longer code in
// the six-character tests.
std::size_t orderLength(const std::string& text) { return sys::decodeUtf8(text).size(); }

// Text that does not start with a number gives 0, so an empty field and "市价委托" both read as no
// price; the callers rely on this when they test for a price above zero or of at least one step.
double orderValue(const std::string& text) { return std::atof(text.c_str()); }

bool orderStartsWith(const std::string& text, const char* prefix) {
  return sys::startsWithIgnoringAsciiCase(text, 0, prefix);
}

// The normal-state title of a form button (its value button's) or of a plain button.
std::string buttonTitle(ui::View& button) {
  if (auto* form = dynamic_cast<qzrUIButton*>(&button)) return form->titleForState(ui::ControlStateNormal);
  if (auto* plain = dynamic_cast<ui::Button*>(&button)) return plain->titleForState(ui::ControlStateNormal).value_or("");
  return {};
}

// May be null, so each caller tests the pointer before reading a setting and otherwise behaves as
// if the setting were off.
std::shared_ptr<QZRCSystermConfig> orderConfig() { return QZRCSystermConfig::existingShareClass(); }

}  // namespace

qzrStockBuySellView::~qzrStockBuySellView() = default;

// ---- tables

std::string qzrStockBuySellView::TableConfigFor(int64_t id, bool buy, bool pad) {
  // The side is decided before the page id, so an id listed under one side falls through to the
  // general table when asked for with the other. The tablet flag matters for 12310 and 12311
  // alone.
  if (buy) {
    if (orderPageIn(id, {3901, 3905, 13010, 13014})) return "qzrUITradeSBBuyStock";
    if (orderPageIn(id, {3903, 13012, 13212, 50086})) return "qzrUISBQRTradeBuyStock";
    if (id == 13016) return "qzrUISBHBQRTradeBuyStock";
    if (orderPageIn(id, {13210, 13214, 50082, 50084})) return "qzrUITradeDZJYBuyStock";
    if (id == 12310 && pad) return "qzrUITradeBuyStock_NewVersion_ipad";
    return "qzrUITradeBuyStock_NewVersion";
  }
  if (orderPageIn(id, {3902, 3906, 13011, 13015})) return "qzrUITradeSBSaleStock";
  if (orderPageIn(id, {3904, 13013, 13213, 50087})) return "qzrUISBQRTradeSaleStock";
  if (id == 13017) return "qzrUISBHBQRTradeSaleStock";
  if (orderPageIn(id, {13211, 13215, 50083, 50085})) return "qzrUITradeDZJYSaleStock";
  if (id == 12311 && pad) return "qzrUITradeSaleStock_NewVersion_ipad";
  // Reached only when buy is false, although the table's name says Buy: this page counts as a sale
  // here, while its stock requests go out as the buy action 150.
  if (id == kOrderPageReverseRepo) return "qzrUITradeBuyStock_NHG";
  return "qzrUITradeSaleStock_NewVersion";
}

std::string qzrStockBuySellView::transType2Content(const std::string& type) {
  static const std::pair<const char*, const char*> names[] = {
      {"SHACCOUNT", "上海市场A股"}, {"SZACCOUNT", "深圳市场A股"}, {"SHBACCOUNT", "上海市场B股"},
      {"SZBACCOUNT", "深圳市场B股"}, {"SBACCOUNT", "三板市场"},     {"SBBACCOUNT", "三板市场B股"},
  };
  // The type is compared in upper case. An unknown type comes back as it was given, so its account
  // row still has something to show.
  const std::string upper = sys::toUpper(type);
  for (const auto& [code, name] : names)
    if (upper == code) return name;
  return type;
}

// The row picked in the price type box indexes this list, while the box shows TransTypeNames, so
// both must keep the same length and order: 3 entries for SH, 6 for SZ, 1 for the rest. For an SZ
// account row 3 is "U", for an SH account the same type is row 1. "0", the limit order, must stay
// first, because the form treats row 0 as limit and higher rows as market orders.
std::vector<std::string> qzrStockBuySellView::TransTypeCodes(const std::string& type) {
  if (orderStartsWith(type, "SH")) return {"0", "U", "R"};
  if (orderStartsWith(type, "SZ")) return {"0", "Q", "S", "U", "T", "V"};
  return {"0"};
}

std::vector<std::string> qzrStockBuySellView::TransTypeNames(const std::string& type) {
  if (orderStartsWith(type, "SH")) return {"限价委托", "最优五档即时成交剩余撤销", "五档成交剩余转限"};
  if (orderStartsWith(type, "SZ"))
    return {"限价委托", "对手方最优价格", "本方最优价格", "最优五档即时成交剩余撤销", "即时成交剩余撤销", "全额成交或撤销"};
  // Types starting with SB, the third board's, match neither prefix and end here, with limit
  // orders alone.
  return {"限价委托"};
}

// ---- layout

void qzrStockBuySellView::setFrame(gfx::Rect frame) {
  // A frame without size is ignored, so the form is not built until there is room for it.
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  setBRequest(true);
  const bool toolBar = pTradeToolBar() && !pTradeToolBar()->isHidden();
  auto config = orderConfig();
  // With the trend setting on, the form has a fixed height and the tool bar's height is taken from
  // the pager below instead of from the form.
  const bool withTrend = config && config->bBuySellWithTrend();
  double height = frame.size.height - (toolBar ? kTradeToolBarHeight : 0);
  if (withTrend) height = kOrderFormTrendHeight;
  const gfx::Rect formFrame(0, 0, frame.size.width, std::max(0.0, height));
  // The table is chosen here once, from the page id and bBuyFlag_ at the first usable frame; later
  // layouts just move the view. Both values therefore have to be set before that first layout.
  if (!qzrTradeView_) {
    qzrTradeView_ = qzrUIVCBaseView::create(formFrame);
    qzrTradeView_->setQzrDelegate(weak_from_this());
    qzrTradeView_->setTableConfig(TableConfigFor(nMsgType(), bBuyFlag_, ui::isPad()));
    // On a tablet the trade tool bar's OK places the order; the definition's own order row
    // would repeat it, and in the tablet trade page's left pane it would not fit.
    if (ToolBarConfirms()) {
      qzrTradeView_->SetImageHidenFlag(kOrderRowSend, false);
      qzrTradeView_->OnRefreshTableView();
    }
    addSubview(qzrTradeView_);
  } else {
    qzrTradeView_->setFrame(formFrame);
  }
  if (withTrend) layoutTrendPager(frame, toolBar);
  // The form and the pager are added as subviews after the tool bar may already exist, so the bar
  // is raised again to stay above them.
  if (pTradeToolBar()) bringSubviewToFront(pTradeToolBar().get());
}

// Under the 170-point form: a pager of the five-level panel and the intraday chart, opening
// on the chart. Made on the first layout only; later ones move the pager.
void qzrStockBuySellView::layoutTrendPager(gfx::Rect frame, bool toolBar) {
  // For a frame 320 wide and 600 high without a tool bar, the pager starts at 170 and is 315 by
  // 430. The lower bound of 0 covers frames shorter than the form itself.
  const double height =
      std::max(0.0, frame.size.height - kOrderFormTrendHeight - (toolBar ? kTradeToolBarHeight : 0));
  const gfx::Rect pagerFrame(0, kOrderFormTrendHeight, std::max(0.0, frame.size.width - kOrderPagerInset), height);
  if (qzrPageView_) {
    qzrPageView_->setFrame(pagerFrame);
    return;
  }
  // From here on quoteButtonsView returns this panel, so the ladder's figures are written to it
  // and no longer to the form.
  qzrWudangView_ = qzrUIVCBaseView::create(gfx::Rect(0, 0, frame.size.width, height));
  qzrWudangView_->setQzrDelegate(weak_from_this());
  qzrWudangView_->setTableConfig(bBuyFlag_ ? "qzrUIWudangSetting" : "qzrUIWudangSellSetting");
  std::vector<std::shared_ptr<ui::View>> pages{qzrWudangView_};
  // The chart library registers the chart by name; without it the pager holds the panel alone.
  if (auto chart = std::dynamic_pointer_cast<qzrHqBaseView>(sys::ClassRegistry::shared().create(kQzrOrderTrendClass))) {
    qzrTrend_ = chart;
    qzrTrend_->setFrame(gfx::Rect(0, 0, std::max(0.0, frame.size.width - kOrderPagerInset), height));
    sys::perform(*qzrTrend_, kQzrOrderTrendPriceStyleHook, {sys::Param(int64_t{0})});
    qzrTrend_->setQzrdelegate(std::dynamic_pointer_cast<qzrHqBaseViewDelegate>(shared_from_this()));
    pages.push_back(qzrTrend_);
  }
  qzrPageView_ = std::make_shared<qzrMutilScrollView>();
  qzrPageView_->setBSupportLoop(false);
  qzrPageView_->setBackgroundColor(gfx::Color::clear());
  qzrPageView_->setQzrdelegate(std::dynamic_pointer_cast<qzrMutilScrollViewDelegate>(shared_from_this()));
  qzrPageView_->setPageViews(std::move(pages));
  qzrPageView_->setFrame(pagerFrame);
  addSubview(qzrPageView_);
  // Index 1 is the chart, which exists just when its class could be created; a pager holding the
  // panel alone stays on page 0.
  if (qzrTrend_) {
    qzrPageView_->scrollToIndex(1, false);
    qzrPageView_->handleSwipeEnd();
  }
}

// Null before the first layout, which setQuoteButton checks. With the trend setting the ladder
// lives in the panel, otherwise in the form's own table.
qzrUIVCBaseView* qzrStockBuySellView::quoteButtonsView() const {
  return qzrWudangView_ ? qzrWudangView_.get() : qzrTradeView_.get();
}

// Sends CurStockCode_ and CurStockName_ to the chart, so both must be up to date before the call:
// fillFromStockAnswer stores the name first, and ClearData empties the code first to reach the
// branch without a stock.
void qzrStockBuySellView::requestTrend() {
  if (!qzrTrend_) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(CurStockCode_);
  stock->setStockName(CurStockName_);
  if (CurStockCode_.empty()) {
    // No stock: the chart drops what it showed and asks nothing.
    qzrTrend_->onClearData();
    qzrTrend_->setStockInfo(stock, 0);
  } else {
    qzrTrend_->setStockInfo(stock, 1);
  }
  qzrTrend_->onSetViewRequest(true);
}

// ---- clearing

void qzrStockBuySellView::ClearDataWithOutCode() {
  // Empties what belongs to the stock but leaves the code fields and CurStockCode_ alone, because
  // it also runs while the customer is still typing a code. The texts are set with the
  // notification off, so the clearing does not report itself as input.
  if (!qzrTradeView_) return;
  qzrTradeView_->setComBoxData(std::nullopt, std::nullopt, -1, kQzrOrderAccount);
  qzrTradeView_->setComBoxData(std::nullopt, std::nullopt, -1, kQzrOrderPriceType);
  qzrTradeView_->setEditorText("", std::nullopt, kQzrOrderPrice, false);
  qzrTradeView_->setEditorText("", std::nullopt, kQzrOrderVolume, false);
  qzrTradeView_->setEditorEnable(true, kQzrOrderPrice);
  qzrTradeView_->setLabelText("", kQzrOrderName);
  // Both go together with the price field: an old nsNewPrice_ would be put back by SetTransType as
  // the next stock's price, and an old pricedFor_ could make a newly entered equal price look
  // already asked for.
  nsNewPrice_.clear();
  pricedFor_.clear();
  // Both views are blanked over the whole tag range, whichever of them holds the ladder.
  for (int64_t tag = kQzrOrderLastPrice; tag <= 5026; ++tag) {
    qzrTradeView_->setButtonTitle("", gfx::Color::white(), ui::ControlStateNormal, tag);
    if (qzrWudangView_) qzrWudangView_->setButtonTitle("", gfx::Color::white(), ui::ControlStateNormal, tag);
  }
}

void qzrStockBuySellView::ClearData() {
  if (qzrTradeView_) {
    // The notification is off here because an emptied code field reported to
    // qzrUIBaseView_textchange would call ClearData again.
    qzrTradeView_->setEditorText("", std::nullopt, kQzrOrderCode, false);
    qzrTradeView_->setComBoxData(std::nullopt, std::nullopt, -1, kQzrOrderCodeList);
  }
  ClearDataWithOutCode();
  // The code has to be gone before requestTrend, which would otherwise ask the chart for the old
  // stock again.
  CurStockCode_.clear();
  requestTrend();
}

// Dropping the price makes the next stock answer fill in a fresh one, since fillFromStockAnswer
// leaves a usable price in the field untouched. The form's 6802 button does this before
// refreshing; the tool bar's 6802 refreshes and keeps the price.
void qzrStockBuySellView::clearUnusedData() {
  if (qzrTradeView_) qzrTradeView_->setEditorText("", std::nullopt, kQzrOrderPrice, false);
  nsNewPrice_.clear();
}

// ---- helpers

std::string qzrStockBuySellView::editorText(int64_t tag) const {
  return qzrTradeView_ ? qzrTradeView_->GetEidtorText(tag).value_or("") : std::string();
}

std::string qzrStockBuySellView::formatPrice(double value) const {
  // Pads to the stock's decimals: 3.5 becomes "3.50" with nDotValid_ 2 and "3.500" with 3.
  return fmt::format("{:.{}f}", value, nDotValid_);
}

void qzrStockBuySellView::setPriceField(const std::string& text, bool notify) {
  if (qzrTradeView_) qzrTradeView_->setEditorText(text, std::nullopt, kQzrOrderPrice, notify);
}

// A table with a code field is read from that field; a table without one, which takes the code
// through the list, falls back to CurStockCode_.
std::string qzrStockBuySellView::orderCode() const {
  if (qzrTradeView_ && qzrTradeView_->getViewWithTag(kQzrOrderCode)) return editorText(kQzrOrderCode);
  return CurStockCode_;
}

// Checks the row against both lists, so a result of 0 or more may index ayAccount_ and ayType_
// without another test. -1 stands for no usable account.
int64_t qzrStockBuySellView::selectedAccountRow() const {
  if (!qzrTradeView_) return -1;
  const int64_t row = qzrTradeView_->getComBoxSelctedIndex(kQzrOrderAccount);
  if (row < 0 || row >= static_cast<int64_t>(ayAccount_.size()) || row >= static_cast<int64_t>(ayType_.size()))
    return -1;
  return row;
}

gfx::Color qzrStockBuySellView::defaultQuoteColor() const {
  return qzrSkinIndex() == 1 ? gfx::Color::darkText() : gfx::Color::white();
}

gfx::Color qzrStockBuySellView::quoteColor(double value, double reference) const {
  auto& tech = qzrTechSetting::getInstance();
  // A 0 means there is no price to compare, as for an empty ladder level, and takes the neutral
  // colour. With a reference of 10.00, 10.05 gets the up colour, 9.98 the down colour and 10.00
  // the neutral one. The exact comparison works because both sides are parsed from text by the
  // same function.
  if (reference == 0 || value == 0 || value == reference)
    return qzrSkinIndex() == 1 ? gfx::Color::darkText() : tech.balanceColor();
  return value > reference ? qzrThemeColor::qzrThemeTextColorUp() : qzrThemeColor::qzrThemeTextColorDown();
}

// ---- code entry

void qzrStockBuySellView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  auto* tagged = dynamic_cast<qzrUIBaseViewDelegate*>(&control);
  // The string tag is preferred where the control has one; the numeric tag is the fallback.
  const int64_t tag = tagged ? sys::intValue(tagged->qzrtagcode()) : control.tag();
  if (tag != kQzrOrderCode && tag != kQzrOrderCodeList) return;
  // CurStockCode_ is emptied before ClearData on purpose: should the code list report its own
  // emptying, this condition then fails for it and the next test ends the call instead of clearing
  // again.
  if (text.empty() && (tag == kQzrOrderCode || !CurStockCode_.empty())) {
    CurStockCode_.clear();
    ClearData();
    return;
  }
  if (text.empty()) return;
  // Any length but six drops the current stock. Typing 600000 clears at each of the first five
  // digits, and the sixth stores the code and asks for it; a seventh would drop it again.
  if (orderLength(text) != 6) {
    CurStockCode_.clear();
    ClearDataWithOutCode();
  } else if (text != CurStockCode_) {
    CurStockCode_ = text;
    ClearDataWithOutCode();
  }
  // Also reached when the text equals the current code: nothing is cleared then, but the figures
  // are asked for anew.
  if (orderLength(CurStockCode_) == 6) OnRefresh();
}

void qzrStockBuySellView::qzrUIBaseView_focuseChanged(ui::View& control, const std::string&) {
  auto* tagged = dynamic_cast<qzrUIBaseViewDelegate*>(&control);
  // Only the buy side goes on, because there the largest quantity depends on the price.
  if (!tagged || sys::intValue(tagged->qzrtagcode()) != kQzrOrderPrice || !bBuyFlag_ || !qzrTradeView_) return;
  // The field reports its focus going at every round of closing the form's keyboards, held or
  // not (a tap beside the fields runs several): only a price other than the one the figures
  // stand for asks again.
  const std::string price = editorText(kQzrOrderPrice);
  if (price == pricedFor_) return;
  // The tolerance is needed because fMoveStep_ is a float: 0.001 stored as a float is slightly
  // above 0.001, so without it a price of exactly one step would count as too small.
  if (orderValue(price) >= fMoveStep_ - 1e-9) {
    OnRefresh();
  } else {
    // With no usable price there is no largest quantity, so the button is blanked. Recording the
    // price here lets the repeated focus reports stop at the comparison above.
    pricedFor_ = price;
    qzrTradeView_->setButtonTitle("", qzrThemeColor::qzrThemeTextColorUp(), ui::ControlStateNormal,
                                  kQzrOrderLargest);
  }
}

// Has no effect on a table without the serial field, or before the first layout, so callers need
// not know which table is in use.
void qzrStockBuySellView::setAppointmentSerial(const std::string& text) {
  if (qzrTradeView_ && qzrTradeView_->getViewWithTag(kQzrOrderSerial))
    qzrTradeView_->setEditorText(text, std::nullopt, kQzrOrderSerial, false);
}

void qzrStockBuySellView::setTradeUnit(const std::string& text) {
  if (qzrTradeView_ && qzrTradeView_->getViewWithTag(kQzrOrderSeat))
    qzrTradeView_->setEditorText(text, std::nullopt, kQzrOrderSeat, false);
}

void qzrStockBuySellView::setStockCode(const std::string& code) {
  // A code shorter than six characters is ignored and the form stays as it is.
  if (orderLength(code) < 6) return;
  if (qzrTradeView_ && qzrTradeView_->getViewWithTag(kQzrOrderCode)) {
    CurStockCode_ = code;
    // The field's change notification starts the lookup.
    qzrTradeView_->setEditorText(code, std::nullopt, kQzrOrderCode);
    return;
  }
  CurStockCode_ = code;
  // Tables without a code field show the code in the list box, and the lookup is started directly
  // by the OnRefresh below.
  if (qzrTradeView_) qzrTradeView_->setComBoxText(code, kQzrOrderCodeList);
  OnRefresh();
}

// ---- requests

std::string qzrStockBuySellView::priceTypeForRequest() const {
  // The order of the tests is the order of precedence: the repo page's fixed code, then the row
  // picked in the box, then the third-board code by page id when that setting is on, then "0" for
  // a limit order. With the setting on, a page id outside the lists yields an empty code. Before a
  // stock's first answer no row is picked, so the later cases apply.
  if (nMsgType() == kOrderPageReverseRepo) return "4";
  const int64_t index = qzrTradeView_ ? qzrTradeView_->getComBoxSelctedIndex(kQzrOrderPriceType) : -1;
  if (index >= 0 && index < static_cast<int64_t>(ayTransType_.size())) return ayTransType_[index];
  auto config = orderConfig();
  if (config && config->bSBSpecialPriceType()) {
    const int64_t id = nMsgType();
    if (orderPageIn(id, {3901, 3902, 13010, 13011})) return "a";
    if (orderPageIn(id, {3903, 3904, 13012, 13013})) return "c";
    if (orderPageIn(id, {3905, 3906, 13014, 13015})) return "b";
    if (orderPageIn(id, {13016, 13017})) return "d";
    return "";
  }
  return "0";
}

void qzrStockBuySellView::OnRefresh() {
  if (orderLength(CurStockCode_) < 6) return;
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = CurStockCode_;
  fields["CommBatchEntrustInfo"] = "1";
  fields["StartPos"] = "1";
  fields["NeedCheck"] = "1";
  fields["Maxcount"] = "100";
  const std::string price = editorText(kQzrOrderPrice);
  // Noted when asking, not when the answer comes, so a price field losing its focus in the
  // meantime does not send the same question twice.
  pricedFor_ = price;
  // A market order's field holds "市价委托", which reads as 0, so its request goes out without a
  // price.
  if (orderValue(price) > 0) fields["PRICE"] = price;
  if (qzrTradeView_ || nMsgType() == kOrderPageReverseRepo) fields["PriceType"] = priceTypeForRequest();
  const bool buySide = bBuyFlag_ || nMsgType() == kOrderPageReverseRepo;
  // This request's numbers run up to 65535 (the others of the form wrap after 65534). Its
  // answer is taken also after the customer's next order took a newer number: asked after an
  // unknown outcome, it is what shows the cash that order left.
  fields["Reqno"] = nextReqnoKept(buySide ? 150 : 151, 65535);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(buySide ? "150" : "151", fields);
}

// The periodic request. It returns 1 when something was sent and 0 when not. Unlike OnRefresh it
// sends no PriceType, adds StockIndex and leaves pricedFor_ alone.
std::optional<uint64_t> qzrStockBuySellView::OnRequestData(uint64_t, uint64_t) {
  // Nothing is asked while the login the page trades under is off (it ended): every tick
  // would only be refused again.
  if (!bRequest() || orderLength(CurStockCode_) < 6 || !qzrTradeLoginIsOn(nMsgType())) return 0;
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = CurStockCode_;
  fields["CommBatchEntrustInfo"] = "1";
  fields["StartPos"] = "1";
  fields["NeedCheck"] = "1";
  fields["Maxcount"] = "100";
  fields["StockIndex"] = "1";
  const std::string price = editorText(kQzrOrderPrice);
  if (orderValue(price) > 0) fields["PRICE"] = price;
  fields["Reqno"] = refreshReqno();
  const bool buySide = bBuyFlag_ || nMsgType() == kOrderPageReverseRepo;
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(buySide ? "150" : "151", fields);
  return 1;
}

// Asks for the held stocks when the code list wants its data; fillHeldStocks turns the answer into
// the list's entries.
void qzrStockBuySellView::OnRequestStockData() {
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  fields["StartPos"] = "0";
  fields["MaxCount"] = "1000";
  fields["tokentype"] = "0";
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("117", fields);
}

void qzrStockBuySellView::OnFenXiang(const std::string& remark, const sys::Value& record) {
  // Looks a key up without regard to case. A record that is not an object, a missing key and a
  // value that is not a string all give an empty text, so the request is still complete.
  auto text = [&record](const char* key) -> std::string {
    if (!record.is_object()) return {};
    for (const auto& [name, value] : record.items())
      if (sys::toUpper(name) == sys::toUpper(key) && value.is_string()) return value.get<std::string>();
    return {};
  };
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = nextReqno();
  fields["gdaccount"] = text("Account");
  fields["price"] = text("Price");
  fields["consign"] = text("Amount");
  fields["stockcode"] = text("Code");
  fields["stockname"] = CurStockName_;
  // Without a current login the branch and fund account fields are left out of the request
  // altogether.
  if (auto info = qzrJYLoginInfo::GetCurJYLoginInfo(0)) {
    fields["yybcode"] = info->ZjAccountInfo() ? info->ZjAccountInfo()->nsCellIndex() : std::string();
    fields["zjaccount"] = info->nsAccount();
  }
  fields["direction"] = bBuyFlag_ ? "1" : "2";
  fields["remark"] = remark;
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("41139", fields);
}

// ---- answers

std::optional<uint64_t> qzrStockBuySellView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // Nothing below runs for a missing answer or for one that TakeAnswer does not hand to this form.
  if (!answer || TakeAnswer(*answer) != qzrTradeAnswer::Take) return 0;
  auto showServerMessage = [this, answer] {
    const std::string message = answer->GetErrorMessage().value_or("");
    if (!message.empty()) showMessageBox(*this, message, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
  };
  if (answer->IsAction("41139") || answer->IsAction("178")) {
    showServerMessage();
    ClearData();
    return 0;
  }
  // Tested before bCanChange_, so an order's result is shown and the form emptied even while a
  // confirm box is open.
  if (answer->IsAction("110")) {
    showServerMessage();
    ClearData();
    // No account row equals -1, so the next account picked counts as a change and starts with the
    // limit order type.
    nAccountIndex_ = -1;
    return 0;
  }
  // While the confirm box is open, stock answers and the held list are dropped, not kept for
  // later. OnSendBuySell reads the fields again, so an update here could send something other than
  // what the customer confirmed.
  if (!bCanChange_) return 0;
  const bool stockInfo = answer->IsAction("150") || answer->IsAction("151");
  // An answer with request number 0 refreshes just the ladder and the last price; accounts, funds
  // and the price field stay as they are.
  if (stockInfo && answer->GetReqno() == 0) {
    if (answer->GetByName("StockCode").value_or("") != CurStockCode_) return 0;
    DealWithBuySell(*answer);
    return 1;
  }
  if (stockInfo) {
    const std::string code = answer->GetByName("StockCode").value_or("");
    // An answer for a stock the customer has since left is dropped, as is one that does not name
    // its stock.
    if (code.empty() || code != CurStockCode_) return 0;
    fillFromStockAnswer(*answer);
    return 0;
  }
  if (answer->IsAction("117")) {
    fillHeldStocks(*answer);
    return 0;
  }
  return 1;
}

void qzrStockBuySellView::ShowMoneyFiguresNotKnown() {
  // With the list empty, a tap on the largest quantity falls back to the button's title, where
  // OnButton recognises the not-known mark and puts nothing into the quantity.
  ayStockNum_.clear();
  ShowNotKnown(qzrTradeView_.get(), {kQzrOrderFunds, kQzrOrderLargest});
}

void qzrStockBuySellView::fillFromStockAnswer(qzrNewMSParse& answer) {
  const std::string title = answer.GetByNameUnicode("Title").value_or("");
  if (!title.empty()) {
    CurStockName_ = title;
    if (qzrTradeView_) qzrTradeView_->setLabelText(title, kQzrOrderName);
  } else if (qzrTradeView_) {
    qzrTradeView_->setLabelText("", kQzrOrderName);
  }
  const std::string flag = answer.GetByName("CommBatchEntrustInfo").value_or("");
  // -1 makes goBuySell refuse the order and 0 adds nsTSInfo_ to the confirm text. A missing flag
  // becomes 1, which does neither.
  nLeadTSFlag_ = flag.empty() ? 1 : sys::intValue(flag);
  nsTSInfo_ = answer.GetByNameUnicode("BankMoney").value_or("");

  ayAccount_.clear();
  ayType_.clear();
  ayTypeContent_.clear();
  ayStockNum_.clear();
  // The four lists are filled in step, so one row number fits them all. Rows with fewer than three
  // columns or without an account are skipped as a whole to keep that true.
  for (const auto& row : answer.GetArrayByName("Grid")) {
    if (row.size() < 3 || row[0].empty()) continue;
    ayAccount_.push_back(row[0]);
    ayType_.push_back(row[1]);
    ayTypeContent_.push_back(transType2Content(row[1]));
    ayStockNum_.push_back(row[2]);
  }
  auto config = orderConfig();
  if (qzrTradeView_) {
    // A refresh keeps the account the customer picked as long as that row still exists; otherwise
    // the first is taken, or none when the answer has no accounts.
    int64_t keep = qzrTradeView_->getComBoxSelctedIndex(kQzrOrderAccount);
    if (keep < 0 || keep >= static_cast<int64_t>(ayAccount_.size())) keep = 0;
    const bool names = config && config->bTransType2Content();
    qzrTradeView_->setComBoxData(ayType_, names ? ayTypeContent_ : ayAccount_, ayAccount_.empty() ? -1 : keep,
                                 kQzrOrderAccount);
    if (!ayStockNum_.empty()) {
      qzrTradeView_->setButtonTitle(qzrFormatLargeNumber(ayStockNum_.front(), 2),
                                    qzrThemeColor::qzrThemeTextColorUp(), ui::ControlStateNormal,
                                    kQzrOrderLargest);
    }
  }
  if (const std::string volume = answer.GetByName("Volume").value_or(""); !volume.empty()) {
    // "Volume" carries the number of price decimals here. 2 gives a step of 0.01 and 3 a step of
    // 0.001; the value is limited to 0 to 6. It must be handled before the price code below, which
    // compares against fMoveStep_. Without the item the previous decimals stay.
    nDotValid_ = std::clamp(sys::intValue(volume), 0, 6);
    fMoveStep_ = static_cast<float>(1.0 / std::pow(10.0, nDotValid_));
    if (qzrTradeView_) qzrTradeView_->setEditorDotValue(nDotValid_, kQzrOrderPrice);
  }
  std::string funds;
  // The first of the three items that is not empty is shown as the available funds.
  for (const char* name : {"Banklsh", "Usable", "BankVolume"}) {
    funds = answer.GetByName(name).value_or("");
    if (!funds.empty()) break;
  }
  if (qzrTradeView_)
    qzrTradeView_->setButtonTitle(qzrFormatLargeNumber(funds, 2), qzrThemeColor::qzrThemeTextColorAmount(), ui::ControlStateNormal,
                                  kQzrOrderFunds);
  DealWithBuySell(answer);

  if (qzrTradeView_) {
    std::string priceText = answer.GetByName("ContactID").value_or("");
    if (priceText.empty()) priceText = answer.GetByName("Price").value_or("");
    const int64_t typeIndex = qzrTradeView_->getComBoxSelctedIndex(kQzrOrderPriceType);
    // Read before SetTransType, which replaces ayTransType_ and may reset the row, so it tells
    // what was selected when the answer came in.
    const std::string selectedCode =
        typeIndex >= 0 && typeIndex < static_cast<int64_t>(ayTransType_.size()) ? ayTransType_[typeIndex] : "0";
    const int64_t row = selectedAccountRow();
    if (!ayAccount_.empty() && row >= 0) SetTransType(ayType_[row], typeIndex);
    // Has to follow SetTransType, because that call enables the price field for all types; a
    // market order needs it locked again.
    if (selectedCode != "0") {
      setPriceField("市价委托");
      qzrTradeView_->setEditorEnable(false, kQzrOrderPrice);
    } else {
      const std::string current = editorText(kQzrOrderPrice);
      // Only a field without a usable price is filled, so a price the customer typed survives each
      // refresh.
      if (current.empty() || orderValue(current) < fMoveStep_ - 1e-9) {
        setPriceField(priceText);
        nsNewPrice_ = priceText;
        // The figures just taken stand for the price the answer gave: the field giving up its
        // focus (a tap beside the fields puts every keyboard of the form away) asks nothing
        // more for it.
        pricedFor_ = editorText(kQzrOrderPrice);
      }
    }
  }
  transferType();
  requestTrend();
}

void qzrStockBuySellView::setQuoteButton(int64_t tag, const std::string& title, const gfx::Color& color) {
  auto* view = quoteButtonsView();
  if (!view) return;
  view->setButtonTitle(title, color, ui::ControlStateNormal, tag);
  // A shortened volume (6010.23万) can be wider than its column of the ladder beside a tablet
  // form: it shrinks to fit, a few points clear of the price before it, instead of being cut
  // short right against it.
  if (auto button = std::dynamic_pointer_cast<qzrUIButton>(view->getViewWithTag(tag));
      button && button->valuebtn() && button->valuebtn()->titleLabel()) {
    button->valuebtn()->setContentEdgeInsets({0, kOrderQuoteGap, 0, 0});
    button->valuebtn()->titleLabel()->setMinimumScaleFactor(0.5);
  }
}

void qzrStockBuySellView::DealWithBuySell(qzrNewMSParse& answer) {
  const std::string record = answer.GetByName("buysell").value_or("");
  if (record.empty()) return;
  const std::vector<std::string> items = sys::split(record, "|");
  // Item 5 is the reference price. A record with fewer than six items gives 0, which quoteColor
  // shows in the neutral colour.
  const double reference = items.size() >= 6 ? orderValue(items[5]) : 0;
  const std::string last = answer.GetByName("Price").value_or("");
  if (last.empty()) setQuoteButton(kQzrOrderLastPrice, "-", defaultQuoteColor());
  else setQuoteButton(kQzrOrderLastPrice, last, quoteColor(orderValue(last), reference));
  // Stops at the end of the record or the table, whichever comes first; buttons beyond a short
  // record keep their previous figures.
  for (std::size_t i = 0; i < items.size() && i < 24; ++i) {
    const OrderQuoteSlot& slot = kOrderQuoteSlots[i];
    if (slot.tag == 0) continue;
    if (slot.shortened) setQuoteButton(slot.tag, qzrFormatLargeNumber(items[i], 2), qzrThemeColor::qzrThemeTextColorAmount());
    else setQuoteButton(slot.tag, items[i], quoteColor(orderValue(items[i]), reference));
  }
}

void qzrStockBuySellView::fillHeldStocks(qzrNewMSParse& answer) {
  auto column = [&answer](const char* first, const char* second) -> std::optional<int> {
    // A column number under the first name counts only if it is not negative; otherwise the second
    // name is tried. That one may still be negative, so the loop below checks the range again for
    // each row.
    if (auto v = answer.GetByName(first); v && !v->empty() && sys::intValue(*v) >= 0) return sys::intValue(*v);
    if (auto v = answer.GetByName(second); v && !v->empty()) return sys::intValue(*v);
    return std::nullopt;
  };
  const auto nameColumn = column("StockName", "StockNameIndex");
  const auto codeColumn = column("StockCodeIndex", "StockIndex");
  std::vector<std::string> items;
  const auto rows = answer.GetArrayByName("Grid");
  // Row 0 is passed over, so a grid with a single row counts as having no stocks and leads to the
  // message.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (!codeColumn || *codeColumn < 0 || *codeColumn >= static_cast<int>(row.size())) continue;
    const std::string& code = row[*codeColumn];
    if (code.empty()) continue;
    std::string name;
    if (nameColumn && *nameColumn >= 0 && *nameColumn < static_cast<int>(row.size())) name = row[*nameColumn];
    // The form "600000(ABC)" is taken apart again at the bracket by
    // qzrDroplistView_didSelectIndex, so the code must stay in front of it.
    items.push_back(name.empty() ? code : code + "(" + name + ")");
  }
  if (!items.empty() && qzrTradeView_) {
    qzrTradeView_->setComBoxData(items, items, -1, kQzrOrderCodeList, true);
    return;
  }
  const std::string message = answer.GetErrorMessage().value_or("");
  qzrShowMessage(message.empty() ? "查无相关记录!" : message);
}

// ---- price types

void qzrStockBuySellView::SetTransType(const std::string& type, int64_t index) {
  // Stored before the view is tested, because priceTypeForRequest and OnSendBuySell translate the
  // box's row through this list.
  ayTransType_ = TransTypeCodes(type);
  const std::vector<std::string> names = TransTypeNames(type);
  // A row kept from another account type may not exist here: row 4 of an SZ account is beyond the
  // three SH types and becomes 0, the limit order.
  if (index < 0 || index >= static_cast<int64_t>(names.size())) index = 0;
  if (!qzrTradeView_) return;
  qzrTradeView_->setComBoxData(names, names, index, kQzrOrderPriceType);
  qzrTradeView_->setEditorEnable(true, kQzrOrderPrice);
  if (index == 0) {
    // A price of less than one step, including the "市价委托" left by a market type, gives way to the
    // last known price; a usable one stays.
    if (orderValue(editorText(kQzrOrderPrice)) < fMoveStep_ - 1e-9) setPriceField(nsNewPrice_);
  } else {
    setPriceField("市价委托");
  }
}

void qzrStockBuySellView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  if (sys::intValue(list.qzrtagcode()) == kQzrOrderCodeList) OnRequestStockData();
}

void qzrStockBuySellView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  const int64_t tag = sys::intValue(list.qzrtagcode());
  if (tag == kQzrOrderCodeList) {
    const auto* items = list.dataList();
    if (!items || index < 0 || index >= static_cast<int64_t>(items->size())) return;
    std::string code = (*items)[static_cast<std::size_t>(index)];
    const std::size_t paren = code.find('(');
    // An entry such as "600000(ABC)" is cut to "600000". Text without a bracket is accepted only
    // if it is six characters long, and text starting with a bracket has no code before it to cut
    // out.
    if (paren != std::string::npos && paren >= 1) {
      code = code.substr(0, paren);
    } else if (orderLength(code) != 6) {
      return;
    }
    list.setText(code);
    ClearDataWithOutCode();
    CurStockCode_ = code;
    if (orderLength(code) == 6) OnRefresh();
    return;
  }
  if (tag == kQzrOrderAccount) {
    if (index < 0 || index >= static_cast<int64_t>(ayType_.size())) return;
    int64_t typeIndex = qzrTradeView_ ? qzrTradeView_->getComBoxSelctedIndex(kQzrOrderPriceType) : 0;
    // Another account may belong to another market with other price types, so the type goes back
    // to limit. Picking the same account again keeps the type.
    if (index != nAccountIndex_) {
      typeIndex = 0;
      nAccountIndex_ = index;
    }
    SetTransType(ayType_[static_cast<std::size_t>(index)], typeIndex);
    return;
  }
  if (tag == kQzrOrderPriceType && qzrTradeView_) {
    if (index == 0) {
      qzrTradeView_->setEditorEnable(true, kQzrOrderPrice);
      // Puts back the price last taken from an answer or a tapped quote, which the market type's
      // text had replaced.
      setPriceField(nsNewPrice_);
    } else {
      qzrTradeView_->setEditorEnable(false, kQzrOrderPrice);
      setPriceField("市价委托");
    }
    OnRefresh();
  }
}

// ---- buttons

bool qzrStockBuySellView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  switch (sender->tag()) {
    case 6801:
      // The true returned here means the order was started, not that it was accepted: goBuySell
      // may still stop with a message.
      if (qzrTradeView_ && qzrTradeView_->CheckInput()) {
        goBuySell();
        return true;
      }
      return false;
    case 6802: OnRefresh(); return true;
    case 6803: ClearData(); return true;
    default: return qzrBaseTradeView::OnToolbarMenuClick(sender);
  }
}

void qzrStockBuySellView::OnButtonClick(qzrUIButton& button) { OnButton(button); }

// Works on the price rounded to the stock's decimals, and rounds again after the step because the
// float step is not exact. With two decimals, 10.00 and direction -1 give 9.99. Anything under one
// step becomes 0, so stepping down from 0.01 or from an empty field shows "0.00", and then no new
// largest quantity is asked for.
void qzrStockBuySellView::stepPrice(int direction) {
  if (marketPriceSelected()) return;
  const double step = fMoveStep_;
  const double scale = std::pow(10.0, nDotValid_);
  double value = std::round(orderValue(editorText(kQzrOrderPrice)) * scale) / scale + direction * step;
  value = std::round(value * scale) / scale;
  if (value < step - 1e-9) value = 0;
  setPriceField(formatPrice(value));
  if (bBuyFlag_ && value >= step - 1e-9) OnRefresh();
}

void qzrStockBuySellView::OnButton(ui::View& button) {
  auto* tagged = dynamic_cast<qzrUIBaseViewDelegate*>(&button);
  const int64_t tag = tagged && !tagged->qzrtagcode().empty() ? sys::intValue(tagged->qzrtagcode()) : button.tag();
  if (tag == kQzrOrderLastPrice || (tag >= 5002 && tag <= 5013)) {
    const int64_t typeIndex = qzrTradeView_ ? qzrTradeView_->getComBoxSelctedIndex(kQzrOrderPriceType) : -1;
    // Row 1 and above are market types, whose price field holds a fixed text, so a tapped quote
    // must not overwrite it.
    if (typeIndex >= 1) return;
    const std::string title = buttonTitle(button);
    setPriceField(title);
    // Remembered so that the price comes back after switching to a market type and back to limit.
    nsNewPrice_ = title;
    if (bBuyFlag_) OnRefresh();
    return;
  }
  switch (tag) {
    case kQzrOrderLargest: {
      // The full quantity comes from the list, since the button's title may have been shortened by
      // qzrFormatLargeNumber and could not serve as an order quantity.
      std::string text = ayStockNum_.empty() ? std::string() : ayStockNum_.front();
      if (ayStockNum_.empty()) text = buttonTitle(button);
      // Not known (an order's outcome is): nothing to put into the quantity.
      if (text == kQzrFigureNotKnown) return;
      if (qzrTradeView_) qzrTradeView_->setEditorText(text, std::nullopt, kQzrOrderVolume, false);
      return;
    }
    case 8000: stepPrice(-1); return;
    case 8001: stepPrice(1); return;
    case 9000:
    case 9001: {
      const int64_t current = sys::intValue(editorText(kQzrOrderVolume));
      // Moves by 100 without rounding to full hundreds: 150 goes to 250 or 50, and 50 goes down to
      // 0, not below.
      const int64_t next = tag == 9000 ? std::max<int64_t>(0, current - 100) : current + 100;
      if (qzrTradeView_) qzrTradeView_->setEditorText(std::to_string(next), std::nullopt, kQzrOrderVolume, false);
      return;
    }
    case kQzrOrderSend:
      if (qzrTradeView_ && qzrTradeView_->CheckInput()) goBuySell();
      return;
    case 6801: goBuySell(); return;
    case 6802:
      clearUnusedData();
      OnRefresh();
      return;
    case 6803: ClearData(); return;
    case 6804:
      if (auto page = qzrStockDelegate()) page->pushQHView();
      return;
    default: return;
  }
}

// ---- ordering

bool qzrStockBuySellView::marketPriceSelected() const {
  const int64_t index = qzrTradeView_ ? qzrTradeView_->getComBoxSelctedIndex(kQzrOrderPriceType) : -1;
  return index >= 1 && index < static_cast<int64_t>(ayTransType_.size()) && !ayTransType_[index].empty();
}

std::optional<std::string> qzrStockBuySellView::orderInputMessage(const std::string& price,
                                                                  const std::string& volume) const {
  // A market order's price field says "市价委托"; the order carries price "1".
  if (!marketPriceSelected()) {
    if (auto message = qzrInputMessage(qzrInputKind::Price, price, "委托价格", "委托价格输入有误!", nDotValid_))
      return message;
  }
  return qzrInputMessage(qzrInputKind::Quantity, volume, "委托数量", "委托数量输入有误!");
}

bool qzrStockBuySellView::CheckInput() {
  // A money request still under way stops a second order before any box is shown.
  if (MoneyRequestBusy()) return false;
  if (!qzrTradeView_ || !qzrTradeView_->CheckInput()) return false;
  // A send with no code or no shareholder account says which is missing.
  const std::string code = orderCode();
  const int64_t row = selectedAccountRow();
  // Must come before ayAccount_ is indexed below, because row can be -1.
  if (!HasCodeAndAccount(qzrTradeView_.get(), code, kQzrOrderCode, row, kQzrOrderAccount)) return false;
  const std::string account = ayAccount_[static_cast<std::size_t>(row)];
  auto fail = [this](const std::string& message, std::string_view title = {}) {
    showMessageBox(*this, message, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), title);
    return false;
  };
  if (qzrTradeView_->getViewWithTag(kQzrOrderPriceType) && qzrTradeView_->getComBoxText(kQzrOrderPriceType).empty())
    return fail("委托方式选择有误!");
  // Market orders pass this test as well, since their price field holds "市价委托".
  const std::string price = editorText(kQzrOrderPrice);
  if (price.empty()) return fail("委托价格输入有误!");
  const std::string volume = editorText(kQzrOrderVolume);
  if (volume.empty() || sys::intValue(volume) <= 0) return fail("委托数量输入有误!");
  if (auto message = orderInputMessage(price, volume)) return fail(*message);
  if (orderIsThirdBoardSerialPage(nMsgType())) {
    if (editorText(kQzrOrderSerial).empty()) return fail("约定序号输入有误!", "股转系统");
    if (editorText(kQzrOrderSeat).empty()) return fail("对方席位号输入有误!", "股转系统");
  }
  const std::string name = qzrTradeView_->GetLabelText(kQzrOrderName).value_or("");
  std::string text = fmt::format("委托账号:{}\r\n股票代码:{}\r\n股票名称:{}\r\n委托价格:{}\r\n委托数量:{}\r\n\r\n确认{}该股票？",
                                 account, code, name, price, volume, bBuyFlag_ ? "买入" : "卖出");
  if (nLeadTSFlag_ == 0 && !nsTSInfo_.empty()) text += "\r\n" + nsTSInfo_;

  std::string title = "系统提示", ok = "确定";
  const int64_t id = nMsgType();
  if (orderPageIn(id, {3803, 12310, 13614})) {
    title = "委托买入";
    auto config = orderConfig();
    if (config && config->strMainTitle() == "澄岭宝利通") title = qzrTradeView_->getComBoxText(kQzrOrderPriceType);
    ok = "买入";
  } else if (orderPageIn(id, {3804, 12311, 13615})) {
    title = "委托卖出", ok = "卖出";
  } else if (id == 3922) {
    title = "普通买入", ok = "买入";
  } else if (id == 3923) {
    title = "普通卖出", ok = "卖出";
  } else if (id == 3924) {
    title = "融资买入", ok = "买入";
  } else if (id == 3925) {
    title = "融券卖出", ok = "卖出";
  } else if (id == 3926) {
    title = "买券还券", ok = "买入";
  } else if (id == 3927) {
    title = "卖券还款", ok = "卖出";
  } else if (id == kOrderPageReverseRepo) {
    title = "逆向回购", ok = "卖出";
  }
  // Set before the box appears, so that no answer can slip in and change the form behind it. Both
  // box callbacks set it back, whichever button was pressed.
  bCanChange_ = false;
  ShowMoneyConfirm(qzrMoneyKind::Order, text, static_cast<int32_t>(kQzrOrderConfirmTag), title, ok, "取消");
  return true;
}

void qzrStockBuySellView::goBuySell() {
  // A blocked stock ends here even when there is no text to explain it; the order form is not
  // checked at all then.
  if (nLeadTSFlag_ == -1) {
    if (!nsTSInfo_.empty())
      showMessageBox(*this, nsTSInfo_, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), "退市提醒");
    return;
  }
  CheckInput();
}

void qzrStockBuySellView::OnSendBuySell() {
  if (!qzrTradeView_) return;
  // The form is read and checked again after the confirmation instead of carrying the values
  // through the box; with stock answers held off meanwhile, they are the ones the customer saw.
  const std::string code = orderCode();
  const int64_t row = selectedAccountRow();
  if (!HasCodeAndAccount(qzrTradeView_.get(), code, kQzrOrderCode, row, kQzrOrderAccount)) return;
  std::string price = editorText(kQzrOrderPrice);
  if (price.empty()) {
    showMessageBox(*this, "委托价格输入有误！", 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return;
  }
  const std::string volume = editorText(kQzrOrderVolume);
  if (volume.empty() || sys::intValue(volume) <= 0) {
    showMessageBox(*this, "委托数量输入有误！", 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["WTAccount"] = ayAccount_[static_cast<std::size_t>(row)];
  fields["WTAccountType"] = ayType_[static_cast<std::size_t>(row)];
  fields["Price"] = price;
  fields["Volume"] = volume;
  fields["StockCode"] = code;
  const int64_t index = qzrTradeView_->getComBoxSelctedIndex(kQzrOrderPriceType);
  const std::string typeCode =
      index >= 0 && index < static_cast<int64_t>(ayTransType_.size()) ? ayTransType_[index] : "0";
  // Row 0 sends the typed price with its type code. A market row replaces the price, because the
  // field's text is no number. With no row picked, the order goes out without a PriceType.
  if (index == 0) {
    fields["PriceType"] = typeCode;
  } else if (index >= 1 && !typeCode.empty()) {
    // A market order carries price "1".
    fields["Price"] = "1";
    fields["PriceType"] = typeCode;
  }
  fields["Direction"] = bBuyFlag_ ? "B" : "S";
  fields["CommBatchEntrustInfo"] = "1";
  SendMoneyRequest(qzrMoneyKind::Order, "110", std::move(fields));
  bCanChange_ = true;
}

// ---- boxes

void qzrStockBuySellView::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  // Index 0 is the confirming button. Other buttons and other boxes just let stock answers update
  // the form again.
  if (box.tag() == kQzrOrderConfirmTag && index == 0) OnSendBuySell();
  bCanChange_ = true;
}

void qzrStockBuySellView::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  // The same handling for a confirmation shown as an alert view; the tag keeps other alerts from
  // sending an order.
  if (alert.tag() == kQzrOrderConfirmTag && index == 0) OnSendBuySell();
  bCanChange_ = true;
}
