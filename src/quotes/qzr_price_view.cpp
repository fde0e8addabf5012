/*
 * Requests one security's price record, keeps the answer and draws it as labelled rows, a buy/sell
 * ladder or both, with the layout picked from the security's type. After create, a host hands over
 * a stock with a request; onRequestData sends the query, and OnCommNotify stores the records and
 * asks for a redraw. onDrawPrice first works out the drawing rectangles, which the layout methods
 * then read from shared fields along with the stored record, so those methods depend on being
 * called from it. Where figures and ladder share one area, bPrice_ says which shows; buttons,
 * touches and the drawing code itself change it.
 */
#include "quotes/qzr_price_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_setting.h"
#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/device.h"

namespace {

// One row of a labelled layout: the value's text and colour.
struct PriceViewCell {
  // An empty text leaves the value side of the row blank; priceViewDrawRows then draws just the
  // label.
  std::string text;
  gfx::Color colour;
};

// Futures readings of the ladder slots (offsets 60, 84, 92, 100, 108 of the record).
struct PriceViewFutures {
  // Kept signed, as in the record: openInterestChange can be below zero, while the volumes are
  // cast to unsigned where they are printed.
  int32_t openInterest, innerVolume, outerVolume, openInterestChange, preSettle;
};
// Reads five ladder price slots under other meanings, nBuyPrice2 as open interest for instance. A
// record of this kind therefore must not go through onDrawStockWuKou, which would print the same
// slots as prices.
PriceViewFutures priceViewFutures(const TNewPriceData& d) {
  const TNewStockData& s = d.stockData;
  return {s.nBuyPrice2, s.nSellPrice2, s.nSellPrice3, s.nBuyPrice4, s.nBuyPrice5};
}

// Up colour above the base, down colour below it, balance colour when equal. Callers pass 0 as the
// base for signed figures such as the order ratio, so the sign picks the colour.
gfx::Color priceViewColourOf(int64_t value, int64_t base) {
  if (value > base) return qzrThemeColor::qzrThemeHQUpColor();
  if (value < base) return qzrThemeColor::qzrThemeHQDownColor();
  return qzrThemeColor::qzrThemeHQBalanceColor();
}

// A price of the record on the security's scale, coloured as it prints against the printed
// previous close.
PriceViewCell priceViewPrice(int32_t value, const TNewPriceData& d, int32_t divisor) {
  return {qzrPriceString(value, 0, d.ucDecimal, divisor),
          qzrThemeColor::qzrThemeHQPriceColor(value, d.nPreClosePrice, d.ucDecimal, divisor)};
}

// The day's prices a layout opens with: 昨收 (level), 开盘, 最高, 最低.
std::vector<PriceViewCell> priceViewDayPrices(const TNewPriceData& d, int32_t divisor) {
  // The previous close takes the balance colour because it is the base the three prices after it
  // are coloured against.
  return {{qzrPriceString(d.nPreClosePrice, 0, d.ucDecimal, divisor), qzrThemeColor::qzrThemeHQBalanceColor()},
          priceViewPrice(d.nOpenPrice, d, divisor), priceViewPrice(d.nHighPrice, d, divisor),
          priceViewPrice(d.nLowPrice, d, divisor)};
}

// Takes hundredths of a percent: 1234 gives "12.34%" and -50 gives "-0.50%".
std::string priceViewPercent(int64_t value) { return sys::sprintf("%.2f%%", static_cast<double>(value) / 100.0); }

// Hong Kong types whose third hex digit is 3 are left out: 0x0F00 masks that digit, and 0x300
// means no level 2. onDrawPrice repeats this mask for its noLevel2, so change both together.
bool priceViewLevel2Type(uint32_t t) {
  return qzrPriceFamilyOf(static_cast<int32_t>(t)) == qzrPriceFamily::HongKong && (t & 0x0F00u) != 0x300u;
}

// Splits at "|", an empty last piece included.
std::vector<std::string> priceViewLabels(std::string_view text) {
  // "a|b|" gives "a", "b" and an empty piece. Empty text still gives one empty piece, so callers
  // can take labels.front() without a check.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    // Without a further bar the piece runs to the end of the text, and the loop stops after
    // storing it; that is how the last piece gets in.
    out.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

// The fund layout's rows: the day's prices, then its trading.
constexpr std::string_view kFundLabels = "昨收|开盘|最高|最低|均价|振幅|现手|总手|成交额|量比|委比|外盘|内盘";

// The futures layout's rows (the last one empty).
constexpr std::string_view kFuturesLabels = "前结|开盘|最高|最低|委比|委差|卖价|买价|总手|现手|日增|持仓|内盘|外盘|";

// Whether the rows of a labelled layout stand apart in a height: each row at least as high
// as its text and a 2-point gap, so no label or value runs into the next.
bool priceViewRowsFit(std::string_view labelText, double height) {
  // Measures with the same font and the same first label as priceViewDrawRows, so the answer holds
  // for what is drawn later. With kFuturesLabels, fifteen rows in a height of 270 get 18 points
  // each, which fits text up to 16 points high.
  const std::vector<std::string> labels = priceViewLabels(labelText);
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  const double textH = gfx::FontMetrics::current().measure(labels.front(), font).height;
  return height / static_cast<double>(labels.size()) >= textH + 2;
}

// Draws labels at the left and right-aligned values ending `rightInset` inside the area.
void priceViewDrawRows(gfx::Context& context, gfx::Rect area, std::string_view labelText,
                       const std::vector<PriceViewCell>& cells, double rightInset) {
  // Labels and cells are paired by index alone, so a layout's cell list has to follow the order of
  // its label string. Adding a row means changing both at the same position.
  const std::vector<std::string> labels = priceViewLabels(labelText);
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  const double n = static_cast<double>(labels.size());
  // Rows share the height equally up to kMaxRowHeight. In a tall area they stay packed at the top
  // instead of spreading out.
  const double h = std::min(area.size.height / n, qzrPriceView::kMaxRowHeight);
  const double textH = metrics.measure(labels.front(), font).height;
  // Centres the text in its row. In a row lower than the text this turns negative and neighbouring
  // rows overlap, which is why onDrawPrice asks priceViewRowsFit before it halves the height.
  const double offset = (h - textH) / 2;
  const double labelX = area.origin.x + (ui::isPad() ? 10 : 0);
  const double right = area.maxX() - rightInset;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double y = area.origin.y + static_cast<double>(i) * h + offset;
    context.setFillColor(qzrThemeColor::qzrThemeHQFixTextColor());
    // An empty label still takes up its row, so the blank last entry of kFuturesLabels keeps a
    // free row at the bottom.
    if (!labels[i].empty()) context.drawText(labels[i], gfx::Point(labelX, y), font);
    // A label with no cell, or with an empty one, is drawn without a value, so a cell list shorter
    // than the labels is allowed.
    if (i >= cells.size() || cells[i].text.empty()) continue;
    // Right alignment by measured width: with right at 199 and a text 30 points wide, drawing
    // starts at 169.
    const double width = metrics.measure(cells[i].text, font).width;
    context.setFillColor(cells[i].colour);
    context.drawText(cells[i].text, gfx::Point(right - width, y), font);
  }
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

std::shared_ptr<qzrPriceView> qzrPriceView::create(gfx::Rect frame) {
  // initdata is a separate step because it takes a shared pointer to this view for the button
  // handlers and the ladder's delegate, and no shared owner exists yet while the constructor runs.
  auto view = std::make_shared<qzrPriceView>(frame);
  view->initdata();
  // Joined to the quote link for answers and ticks, but silent until the host asks.
  view->qzrHqBaseView::onSetViewRequest(true);
  // Has to follow the join above so that the flag ends up off. setStockInfo with a non-zero
  // request turns it on, and onRequestData sends nothing before that.
  view->setBRequest(false);
  return view;
}

// Leaves the records and child controls untouched; they are set up by initdata, so build the view
// through create.
qzrPriceView::qzrPriceView(gfx::Rect frame) : qzrHqBaseView(frame) { setBRequest(false); }

void qzrPriceView::initdata() {
  // The three records are cleared and filled bytewise here and in the setters, so their types must
  // stay plain data without constructors or owning members.
  std::memset(&priceData_, 0, sizeof priceData_);
  std::memset(&priceDataEx_, 0, sizeof priceDataEx_);
  std::memset(&techData_, 0, sizeof techData_);
  // Style 2, on tablets, shows ladder and figures together; style 1, on phones, shows one of them
  // and lets the customer switch.
  qzrPriceStyle_ = ui::isPad() ? 2 : 1;
  bPrice_ = false;
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  auto self = std::static_pointer_cast<qzrPriceView>(sharedView());
  // The handlers hold the panel weakly. The panel owns the buttons and the buttons own their
  // handlers, so a shared pointer here would form a cycle and keep the panel alive for good.
  std::weak_ptr<qzrPriceView> weak = self;
  auto makeSwitch = [&](const char* title, bool checked) {
    auto button = qzrUISwitch::create();
    button->yesImage = imageQzrNamed("QZRBtnYesSelect.png");
    button->noImage = imageQzrNamed("QZRBtnNoSelect.png");
    button->switched = false;
    button->yestitle = std::string(title);
    button->notitle = std::string(title);
    button->fontSize = 14;
    if (auto* label = button->titleLabel()) label->setFont(gfx::Font::named("HelveticaNeue", 14));
    button->setQzrTitleColor(qzrThemeColor::qzrThemeHQFixTextColor());
    button->setHidden(true);
    button->setChecked(checked);
    // A raw pointer is enough: it belongs to the button whose own action carries it, and
    // onClickPrice merely compares it with btnPrice_.
    ui::View* sender = button.get();
    button->addAction([weak, sender](ui::Control&) {
      if (auto panel = weak.lock()) panel->onClickPrice(sender);
    }, ui::ControlEventTouchUpInside);
    addSubview(button);
    return button;
  };
  // The two switches start with opposite checks, and applyChoice keeps them so. The null checks
  // here and below stop a second initdata from adding the controls twice.
  if (!btnPrice_) btnPrice_ = makeSwitch("盘口", bPrice_);
  if (!btnWuKou_) btnWuKou_ = makeSwitch("五档", !bPrice_);
  if (!pScrollView_) {
    pScrollView_ = std::make_shared<ui::ScrollView>();
    pScrollView_->setHidden(bPrice_);
    pScrollView_->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    pScrollViewIn_ = qzrScrollWuKou::create();
    // The aliasing shared_ptr points at the delegate base of this view but shares the view's own
    // reference count, so no second owner is created.
    pScrollViewIn_->setQzrDelegate(
        std::shared_ptr<qzrHqBaseViewDelegate>(self, static_cast<qzrHqBaseViewDelegate*>(this)));
    pScrollView_->addSubview(pScrollViewIn_);
    addSubview(pScrollView_);
  }
}

// Clears first, then copies at most one record: a short block leaves the tail at zero, a long one
// is cut off, and null just clears. The two setters below work the same way.
void qzrPriceView::setPriceData(const void* data, std::size_t len) {
  std::memset(&priceData_, 0, sizeof priceData_);
  if (data) std::memcpy(&priceData_, data, std::min(len, sizeof priceData_));
}

void qzrPriceView::setPriceDataEx(const void* data, std::size_t len) {
  std::memset(&priceDataEx_, 0, sizeof priceDataEx_);
  if (data) std::memcpy(&priceDataEx_, data, std::min(len, sizeof priceDataEx_));
}

void qzrPriceView::setTechHeadData(const void* data, std::size_t len) {
  std::memset(&techData_, 0, sizeof techData_);
  if (data) std::memcpy(&techData_, data, std::min(len, sizeof techData_));
}

// The flag is kept as well as passed on, because the tick view may not exist yet; setPStockInfo
// applies it once it does.
void qzrPriceView::setBHoriShow(bool flag) {
  bHoriShow_ = flag;
  if (pDetailView_) pDetailView_->setBShowSeconds(flag);
}

// 0 stands for no stock; the drawing code passes it to qzrPriceFamilyOf and qzrPriceDivisorOf like
// any other type.
int32_t qzrPriceView::stockType() const { return pStockInfo() ? pStockInfo()->stockType() : 0; }

// Besides storing the stock, this keeps the tick view in step. The view is built the first time a
// security of the tick group arrives, then kept and merely hidden for other securities.
void qzrPriceView::setPStockInfo(std::shared_ptr<qzrStockInfo> stock) {
  qzrHqBaseView::setPStockInfo(stock);
  const auto t = static_cast<uint32_t>(stockType());
  // The mask drops the last hex digit, so 0x5F40 to 0x5F4F count as one group; 0x5F43, for
  // example, becomes 0x5F40. onDrawPrice tests the same group.
  const bool ticks = (t & 0xFFF0u) == 0x5F40u;
  if (ticks && !pDetailView_) {
    pDetailView_ = qzrDetailView::create(gfx::Rect());
    pDetailView_->setBGridLines(false);
    pDetailView_->setPDrawFont(gfx::Font::named("HelveticaNeue", 9));
    pDetailView_->setFCellHeight(10);
    pDetailView_->setFTopCellHeight(18);
    pDetailView_->setHidden(true);
    addSubview(pDetailView_);
  }
  // No security of the tick group has been shown so far, so there is nothing to hide, clear or
  // stop.
  if (!pDetailView_) return;
  pDetailView_->setHidden(!ticks);
  pDetailView_->setBShowSeconds(bHoriShow_);
  const std::string code = stock && stock->stockCode() ? *stock->stockCode() : std::string();
  const auto& shown = pDetailView_->pStockInfo();
  const std::string shownCode = shown && shown->stockCode() ? *shown->stockCode() : std::string();
  // Compare before the new stock is handed over below, while the tick view still holds the old
  // one. The rows go when the code changes; a difference in letter case alone keeps them.
  if (sys::toLower(shownCode) != sys::toLower(code)) pDetailView_->ClearGridData();
  if (stock) pDetailView_->setStockInfo(stock, ticks ? 1 : 0);
  // Comes after setStockInfo so that the hidden tick view ends up with its requests off.
  if (!ticks) pDetailView_->onSetViewRequest(false);
}

// A non-zero request also lifts the silence set in create. Zero leaves the flag as the base class
// has it.
void qzrPriceView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) {
  qzrHqBaseView::setStockInfo(stock, request);
  if (request) setBRequest(true);
}

// Forwarded so that the tick view starts and stops together with the panel.
void qzrPriceView::onSetViewRequest(bool request) {
  qzrHqBaseView::onSetViewRequest(request);
  if (pDetailView_) pDetailView_->onSetViewRequest(request);
}

// Stops the tick view's requests before the panel leaves its parent, so they do not run on for a
// panel no longer shown.
void qzrPriceView::removeFromSuperview() {
  if (pDetailView_) pDetailView_->onSetViewRequest(false);
  qzrHqBaseView::removeFromSuperview();
}

void qzrPriceView::onClearData() {
  qzrHqBaseView::onClearData();
  // With the record at zero, the tablet's top row reads "-" for the change until an answer
  // arrives.
  std::memset(&priceData_, 0, sizeof priceData_);
}

// ---- request and answer --------------------------------------------------------------------

void qzrPriceView::onRequestData(bool newStock) {
  // With requests off no query goes out, but the base class is still called at the end, as it is
  // when the code is empty.
  if (bRequest()) {
    const std::shared_ptr<qzrStockInfo>& stock = pStockInfo();
    const std::string code = stock && stock->stockCode() ? *stock->stockCode() : std::string();
    if (code.empty()) {
      if (qzrCommLogOn(kQzrLogDetails)) qzrCommLog(kQzrLogDetails, "报价请求－－－股票代码有误！！！");
    } else {
      // Reaching this branch means the code is not empty, which also proves that stock is not
      // null; the calls on it below rely on that.
      sys::Value dict = sys::Value::object();
      dict["StockCode"] = code;
      dict["AccountIndex"] = "2";
      // Must come before currentReqno is read, so that the query carries its own number and not
      // that of the previous one.
      nextRequestNo();
      dict["Reqno"] = currentReqno();
      dict["NewMarketNo"] = sys::sprintf("%d", stock->stockType());
      // Added just for the Hong Kong types that have level 2; other queries go out without the
      // field.
      if (priceViewLevel2Type(static_cast<uint32_t>(stock->stockType()))) dict["level"] = "2";
      qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kPriceAction, dict);
    }
  }
  qzrHqBaseView::onRequestData(newStock);
}

// Returns 0 whether or not the answer was for this view. Null answers and those IsMyAnswer turns
// down change nothing and cause no redraw.
std::optional<uint64_t> qzrPriceView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !IsMyAnswer(*answer, kPriceAction)) return 0;
  std::string type = answer->GetByName("NewMarketNo").value_or("");
  if (type.empty()) type = answer->GetByName("stocktype").value_or("");
  // The server's type replaces the one the stock came with, before the redraw, because layout,
  // price divisor and family all derive from it. An answer naming no type keeps the present one.
  if (!type.empty() && pStockInfo()) pStockInfo()->setStockType(sys::intValue(type));

  const std::string bin = answer->GetByName("BinData").value_or("");
  // An answer without a record keeps the last one on screen; a fresh record starts from zeros, so
  // nothing of the old one mixes in.
  if (!bin.empty()) {
    TNewPriceData record{};
    qzrParsePriceData(record, bin);
    setPriceData(&record, sizeof record);
  }
  // Unlike the main record, this one is stored for every accepted answer, starting from zeros,
  // whether or not the answer carried level 2 data.
  TNewPriceDataEx level2{};
  qzrParsePriceDataEx(level2, answer->GetByName("Level2Bin").value_or(""));
  setPriceDataEx(&level2, sizeof level2);
  setNeedsDisplay();
  return 0;
}

// ---- switch --------------------------------------------------------------------------------

void qzrPriceView::applyChoice() {
  if (btnPrice_) btnPrice_->setChecked(bPrice_);
  if (btnWuKou_) btnWuKou_->setChecked(!bPrice_);
  if (pScrollView_) pScrollView_->setHidden(bPrice_);
  setNeedsDisplay();
}

void qzrPriceView::onClickPrice(ui::View* sender) {
  // A click from anything but the 盘口 button, null included, chooses the ladder.
  bPrice_ = sender && sender == btnPrice_.get();
  applyChoice();
}

// Tells the caller whether the switch was handled. Styles 0, 2 and 4 refuse it; otherwise the
// owner is asked first, and the panel flips its own choice if there is no owner or the owner does
// not take it.
std::optional<bool> qzrPriceView::OnSwitch() {
  if (qzrPriceStyle_ == 0 || qzrPriceStyle_ == 2 || qzrPriceStyle_ == 4) return false;
  if (auto owner = qzrdelegate()) {
    if (owner->OnSwitch().value_or(false)) return true;
  }
  bPrice_ = !bPrice_;
  applyChoice();
  return true;
}

// A touch on the panel flips the view like a click on the other switch; the result is not needed
// here.
void qzrPriceView::touchesEnded(const ui::TouchSet&, const ui::Event&) { OnSwitch(); }

void qzrPriceView::showSwitches(bool show) {
  if (btnPrice_) btnPrice_->setHidden(!show);
  if (btnWuKou_) btnWuKou_->setHidden(!show);
}

// ---- drawing -------------------------------------------------------------------------------

void qzrPriceView::drawRect(gfx::Context& context, gfx::Rect rect) {
  context.setAlpha(1);
  onDrawPrice(context, rect);
}

// Shares per lot, used as a divisor. A value below 1 is replaced by 100 and stored, which keeps
// out a division by zero and a negative number turning huge in the unsigned casts: 12350 shares at
// 100 print as 123 lots.
int32_t qzrPriceView::usedAmount() {
  if (nAmount_ < 1) nAmount_ = 100;
  return nAmount_;
}

void qzrPriceView::drawBackGroundRect(gfx::Context& context, gfx::Rect rect) {
  // Starts again from the full rectangle on each draw. onDrawPrice later shrinks PriceDrawRect_ in
  // place, so without this reset the area would get smaller with every redraw.
  PriceDrawRect_ = rect;
  if (ui::isPad()) {
    // The tablet gives up a strip of kTabletTopRowHeight at the top for onDrawNewPrice. A view
    // lower than the strip leaves a height of 0 below it, not a negative one.
    NewPriceDrawRect_ = gfx::Rect(rect.origin.x, rect.origin.y, rect.size.width, kTabletTopRowHeight);
    PriceDrawRect_ = gfx::Rect(rect.origin.x, rect.origin.y + kTabletTopRowHeight, rect.size.width,
                               std::max(0.0, rect.size.height - kTabletTopRowHeight));
  }
  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.setStrokeColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.fillRect(rect);
  context.strokeRect(rect);
  const double w = PriceDrawRect_.size.width;
  // The two switches share the width: at 200 points they span 1 to 99 and 100 to 198.
  if (btnPrice_) btnPrice_->setFrame(gfx::Rect(1, 0, w / 2 - 2, kSwitchHeight));
  if (btnWuKou_) btnWuKou_->setFrame(gfx::Rect(w / 2, 0, w / 2 - 2, kSwitchHeight));
}

void qzrPriceView::onDrawPrice(gfx::Context& context, gfx::Rect rect) {
  // Both child views start hidden, and the branches that use them show them again. This way a
  // change of type leaves no ladder or ticks from the previous security on screen.
  if (pScrollView_) pScrollView_->setHidden(true);
  if (pDetailView_) pDetailView_->setHidden(true);
  context.save();
  // Goes first because it sets the rectangles that the rest of this method cuts up and the top row
  // draws in.
  drawBackGroundRect(context, rect);
  if (ui::isPad()) onDrawNewPrice(context);

  const auto t = static_cast<uint32_t>(stockType());
  // A missing configuration counts as not restricted to the ladder.
  const bool wudangOnly = [] {
    auto config = QZRCSystermConfig::getShareClass();
    return config && config->bWudangOnly();
  }();
  // Style 2: the ladder over the top part, the price information below it, outlined.
  auto splitArea = [&](double ladderHeight, double gap, double priceHeight) {
    // A copy is needed: PriceDrawRect_ is overwritten two lines on, and the ladder's rectangle and
    // the lower part both derive from the old value.
    const gfx::Rect all = PriceDrawRect_;
    WuKouDrawRect_ = gfx::Rect(all.origin.x, all.origin.y, all.size.width, ladderHeight);
    PriceDrawRect_ = gfx::Rect(all.origin.x, all.origin.y + ladderHeight + gap, all.size.width, priceHeight);
    context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    context.fillRect(PriceDrawRect_);
    context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
    context.strokeRect(PriceDrawRect_);
  };
  auto belowSwitches = [&] {
    // Moves the top down and takes the same amount off the height, so the bottom edge stays put.
    // Run it before WuKouDrawRect_ is copied, or the ladder would lie under the switches.
    PriceDrawRect_.origin.y += kSwitchHeight;
    PriceDrawRect_.size.height = std::max(0.0, PriceDrawRect_.size.height - kSwitchHeight);
  };

  const qzrPriceFamily family = qzrPriceFamilyOf(static_cast<int32_t>(t));
  switch (family) {
    case qzrPriceFamily::Index:
      showSwitches(false);
      onDrawIndexPrice(context, false);
      break;
    case qzrPriceFamily::Stock:
    case qzrPriceFamily::Fund: {
      // A fund trades as a share does: its ladder and, for its figures, the fund layout.
      const auto drawFigures = [&] {
        if (family == qzrPriceFamily::Fund) onDrawFundPrice(context);
        else onDrawStockPrice(context);
      };
      if (qzrPriceStyle_ == 2) {
        showSwitches(false);
        // A height of 500 gives the ladder 200 and the figures the remaining 300.
        const double ladder = PriceDrawRect_.size.height * 2 / 5;
        splitArea(ladder, 0, PriceDrawRect_.size.height - ladder);
        onDrawStockWuKou(context);
        drawFigures();
      } else {
        if (wudangOnly) {
          showSwitches(false);
          // With no switch to return by, an earlier choice of the figures must not stick, so the
          // ladder is forced.
          bPrice_ = false;
        } else {
          showSwitches(true);
          belowSwitches();
        }
        // Ladder and figures take the same area here, since one of them is drawn at a time.
        WuKouDrawRect_ = PriceDrawRect_;
        if (bPrice_) drawFigures();
        else onDrawStockWuKou(context);
      }
      break;
    }
    case qzrPriceFamily::HongKong: {
      const bool noLevel2 = (t & 0x0F00u) == 0x300u;
      if (qzrPriceStyle_ == 2) {
        showSwitches(false);
        // The parts end 3 points above the bottom: a height of 500 gives a ladder of 198, a gap of
        // 2 and figures of 297, together 497.
        const double ladder = PriceDrawRect_.size.height * 2 / 5 - 2;
        splitArea(ladder, 2, ladder * 1.5);
        if (!noLevel2) onDrawStockWuKou(context);
        onDrawHKPrice(context);
      } else {
        if (!noLevel2 && !wudangOnly) {
          showSwitches(true);
          belowSwitches();
        } else {
          showSwitches(false);
          bPrice_ = false;
        }
        WuKouDrawRect_ = PriceDrawRect_;
        if (bPrice_) onDrawHKPrice(context);
        else onDrawStockWuKou(context);
      }
      break;
    }
    case qzrPriceFamily::Futures:
      showSwitches(false);
      // Types 0x4660 to 0x466F are in the futures family but use the stock layout, where company
      // figures at zero read "-".
      if ((t & 0xFFF0u) == 0x4660u) onDrawStockPrice(context);
      else onDrawQHPrice(context);
      break;
    case qzrPriceFamily::OuterMarket:
      showSwitches(false);
      // The pointer is checked because OnCommNotify can change the stock's type after
      // setPStockInfo has run, so a type of this group may arrive with no tick view built.
      if ((t & 0xFFF0u) == 0x5F40u && pDetailView_) {
        // Securities of this group show their ticks under the labelled values where the
        // upper half holds every row whole; a panel too low for that (a phone's, and the
        // tablet's column at the chart font's size) gives the rows its whole height and
        // leaves the ticks to the tick tab.
        const gfx::Rect all = PriceDrawRect_;
        // Rounded down so the dividing edge falls on a whole point; the ticks get the remainder,
        // so 301 splits into 150 and 151.
        const double top = std::floor(all.size.height / 2);
        if (priceViewRowsFit(kFuturesLabels, top)) {
          PriceDrawRect_ = gfx::Rect(all.origin.x, all.origin.y, all.size.width, top);
          pDetailView_->setFrame(gfx::Rect(all.origin.x, all.origin.y + top, all.size.width, all.size.height - top));
          pDetailView_->setHidden(false);
        }
      }
      // Types of the tick group have F as their third hex digit, so they fall to onDrawQHPrice,
      // whose labels are the ones measured above.
      if (t == 90 || (t & 0x0F00u) == 0x100u) onDrawIndexPrice(context, true);
      else onDrawQHPrice(context);
      break;
    case qzrPriceFamily::Forex:
      showSwitches(false);
      onDrawWHPrice(context);
      break;
    case qzrPriceFamily::None:
      // An unknown family gets the background and, on a tablet, the top row, but no figures.
      showSwitches(false);
      break;
  }
  context.restore();
}

// Lays out a share's trading and company figures. Company values are scaled on the way: a PE field
// of 15230 prints as 15.23, net assets of 52300 as 5.23.
void qzrPriceView::onDrawStockPrice(gfx::Context& context) {
  const TNewPriceData& d = priceData_;
  // A company figure the record does not carry (a contract drawn with this layout has no
  // company) reads "-", as a missing price does, not a PE or share count of 0.
  const auto companyFigure = [](int32_t value, std::string text) { return value == 0 ? std::string("-") : text; };
  // Taken through usedAmount so that the divisions below get at least 1.
  const int32_t amount = usedAmount();
  const int32_t divisor = qzrPriceDivisorOf(stockType());
  const gfx::Color neutral = qzrThemeColor::qzrThemeHQAxisTextColor();
  const gfx::Color ratioColour = priceViewColourOf(d.nOrderRatio, 0);
  // Share counts are in units of ten thousand and are widened to 64 bits before the
  // multiplication: 500000 becomes 5000000000, which 32 bits cannot hold. Volumes are read as
  // unsigned, so a value past the signed range does not print as negative.
  const std::vector<PriceViewCell> cells = {
      priceViewPrice(d.nAvgPrice, d, divisor),
      {qzrAmountStringU(static_cast<uint32_t>(d.stockData.nCurVolume) / static_cast<uint32_t>(amount)), neutral},
      {qzrAmountStringU(d.ulTotalVolume / static_cast<uint32_t>(amount)), neutral},
      {priceViewPercent(d.nTurnoverRate), neutral},
      {companyFigure(d.nPERatio, sys::sprintf("%.2f", d.nPERatio / 1000.0)), neutral},
      {companyFigure(d.nNetAssets, sys::sprintf("%.2f", d.nNetAssets / 10000.0)), neutral},
      {companyFigure(d.nTotalShares,
                     qzrAmountStringULL(static_cast<uint64_t>(static_cast<uint32_t>(d.nTotalShares)) * 10000)),
       neutral},
      {companyFigure(d.nFloatShares,
                     qzrAmountStringULL(static_cast<uint64_t>(static_cast<uint32_t>(d.nFloatShares)) * 10000)),
       neutral},
      {qzrPriceString(d.nVolumeRatio, 0, 2, 100), neutral},
      {priceViewPercent(d.nOrderRatio), ratioColour},
      {sys::sprintf("%ld", static_cast<long>(d.nOrderDiff)), ratioColour},
      {qzrAmountString(d.nOuterVolume / 100), qzrThemeColor::qzrThemeHQUpColor()},
      {qzrAmountString(d.nInnerVolume / 100), qzrThemeColor::qzrThemeHQDownColor()},
  };
  priceViewDrawRows(context, PriceDrawRect_, "均价|现手|总手|换手|PE|净资产|总股本|流通盘|量比|委比|委差|外盘|内盘", cells,
                    ui::isPad() ? 11 : 1);
}

// Leaves out the company figures of the stock layout and opens with the day's prices instead;
// onDrawPrice uses it for the fund family in both styles.
void qzrPriceView::onDrawFundPrice(gfx::Context& context) {
  const TNewPriceData& d = priceData_;
  const int32_t amount = usedAmount();
  const int32_t divisor = qzrPriceDivisorOf(stockType());
  const gfx::Color neutral = qzrThemeColor::qzrThemeHQAxisTextColor();
  std::vector<PriceViewCell> cells = priceViewDayPrices(d, divisor);
  // Appended behind the four day prices, so these cells answer to kFundLabels from 均价 onwards.
  cells.insert(cells.end(), {
      priceViewPrice(d.nAvgPrice, d, divisor),
      {priceViewPercent(d.nAmplitude), neutral},
      {qzrAmountStringU(static_cast<uint32_t>(d.stockData.nCurVolume) / static_cast<uint32_t>(amount)), neutral},
      {qzrAmountStringU(d.ulTotalVolume / static_cast<uint32_t>(amount)), neutral},
      {qzrAmountStringF(d.fTotalAmount), neutral},
      {qzrPriceString(d.nVolumeRatio, 0, 2, 100), neutral},
      {priceViewPercent(d.nOrderRatio), priceViewColourOf(d.nOrderRatio, 0)},
      {qzrAmountString(d.nOuterVolume / 100), qzrThemeColor::qzrThemeHQUpColor()},
      {qzrAmountString(d.nInnerVolume / 100), qzrThemeColor::qzrThemeHQDownColor()},
  });
  priceViewDrawRows(context, PriceDrawRect_, kFundLabels, cells, ui::isPad() ? 11 : 1);
}

// outerMarket changes the fourth row and its label: the total volume in ten thousands in place of
// the turnover amount.
void qzrPriceView::onDrawIndexPrice(gfx::Context& context, bool outerMarket) {
  const TNewPriceData& d = priceData_;
  const TNewIndexData& x = d.indexData;
  const int32_t divisor = qzrPriceDivisorOf(stockType());
  const gfx::Color neutral = qzrThemeColor::qzrThemeHQAxisTextColor();
  const gfx::Color ratioColour = priceViewColourOf(d.nOrderRatio, 0);
  // Worked out in signed 64 bits: 1500 in total with 800 up and 600 down leaves 100. Counts that
  // do not add up give a negative number instead of wrapping round, and results below 1 are drawn
  // as "-".
  const int64_t flat = static_cast<int64_t>(x.usTotalCount) - x.usUpCount - x.usDownCount;
  const std::vector<PriceViewCell> cells = {
      {qzrPriceString(d.nPreClosePrice, 0, d.ucDecimal, divisor), qzrThemeColor::qzrThemeHQBalanceColor()},
      priceViewPrice(d.nOpenPrice, d, divisor),
      {priceViewPercent(d.nAmplitude), neutral},
      {outerMarket ? qzrAmountStringU(d.ulTotalVolume / 10000) : qzrAmountStringF(d.fTotalAmount * 100), neutral},
      {priceViewPercent(d.nOrderRatio), ratioColour},
      {sys::sprintf("%ld", static_cast<long>(d.nOrderDiff)), ratioColour},
      {qzrAmountStringU(static_cast<uint32_t>(x.nBuyHands)), qzrThemeColor::qzrThemeHQUpColor()},
      {qzrAmountStringU(static_cast<uint32_t>(x.nSellHands)), qzrThemeColor::qzrThemeHQDownColor()},
      {qzrAmountStringU(x.usUpCount), qzrThemeColor::qzrThemeHQUpColor()},
      {flat < 1 ? std::string("-") : qzrAmountStringU(static_cast<uint64_t>(flat)), qzrThemeColor::qzrThemeHQBalanceColor()},
      {qzrAmountStringU(x.usDownCount), qzrThemeColor::qzrThemeHQDownColor()},
  };
  priceViewDrawRows(context, PriceDrawRect_,
                    outerMarket ? "昨收|开盘|振幅|成交|委比|委差|委买手数|委卖手数|上涨家数|平盘家数|下跌家数"
                                : "昨收|开盘|振幅|成交额|委比|委差|委买手数|委卖手数|上涨家数|平盘家数|下跌家数",
                    cells, ui::isPad() ? 11 : 1);
}

// Volumes are printed as they stand in the record here, without the division by usedAmount that
// the stock layout applies.
void qzrPriceView::onDrawHKPrice(gfx::Context& context) {
  if (!pStockInfo()) return;
  const TNewPriceData& d = priceData_;
  const int32_t divisor = qzrPriceDivisorOf(stockType());
  const gfx::Color neutral = qzrThemeColor::qzrThemeHQAxisTextColor();
  const gfx::Color ratioColour = priceViewColourOf(d.nOrderRatio, 0);
  const std::vector<PriceViewCell> cells = {
      priceViewPrice(d.nAvgPrice, d, divisor),
      {qzrAmountStringU(static_cast<uint32_t>(d.stockData.nCurVolume)), neutral},
      {qzrAmountStringU(d.ulTotalVolume), neutral},
      {qzrPriceString(d.nVolumeRatio, 0, 2, 100), neutral},
      {priceViewPercent(d.nOrderRatio), ratioColour},
      {sys::sprintf("%ld", static_cast<long>(d.nOrderDiff)), ratioColour},
      {qzrAmountStringU(static_cast<uint32_t>(d.nOuterVolume)), qzrThemeColor::qzrThemeHQUpColor()},
      {qzrAmountStringU(static_cast<uint32_t>(d.nInnerVolume)), qzrThemeColor::qzrThemeHQDownColor()},
  };
  priceViewDrawRows(context, PriceDrawRect_, "均价|现量|总量|量比|委比|委差|IEP|IEV", cells, ui::isPad() ? 11 : 1);
}

void qzrPriceView::onDrawQHPrice(gfx::Context& context) {
  const TNewPriceData& d = priceData_;
  const PriceViewFutures f = priceViewFutures(d);
  const auto t = static_cast<uint32_t>(stockType());
  // Volumes in the outer market are divided by 10000 and those of other types by 100, so a field
  // of 2500000 prints as 250 or as 25000.
  const uint32_t div = qzrPriceFamilyOf(static_cast<int32_t>(t)) == qzrPriceFamily::OuterMarket ? 10000 : 100;
  const int32_t divisor = qzrPriceDivisorOf(static_cast<int32_t>(t));
  const gfx::Color neutral = qzrThemeColor::qzrThemeHQAxisTextColor();
  const gfx::Color ratioColour = priceViewColourOf(d.nOrderRatio, 0);
  auto price = [&](int32_t v) { return priceViewPrice(v, d, divisor); };
  // div is cast to signed for the open interest change, because dividing by an unsigned number
  // would turn a fall into a huge positive one; -300 by 100 has to give -3. Its colour comes from
  // the undivided change, so -50 prints as zero yet keeps the down colour.
  const std::vector<PriceViewCell> cells = {
      price(f.preSettle),
      price(d.nOpenPrice),
      price(d.nHighPrice),
      price(d.nLowPrice),
      {priceViewPercent(d.nOrderRatio), ratioColour},
      {sys::sprintf("%ld", static_cast<long>(d.nOrderDiff)), ratioColour},
      price(d.stockData.nSellPrice1),
      price(d.stockData.nBuyPrice1),
      {qzrAmountStringU(d.ulTotalVolume / div), neutral},
      {qzrAmountStringU(static_cast<uint32_t>(d.stockData.nCurVolume) / div), neutral},
      {qzrAmountString(f.openInterestChange / static_cast<int32_t>(div)), priceViewColourOf(f.openInterestChange, 0)},
      {qzrAmountStringU(static_cast<uint32_t>(f.openInterest) / div), neutral},
      {qzrAmountStringU(static_cast<uint32_t>(f.innerVolume) / div), qzrThemeColor::qzrThemeHQDownColor()},
      {qzrAmountStringU(static_cast<uint32_t>(f.outerVolume) / div), qzrThemeColor::qzrThemeHQUpColor()},
  };
  priceViewDrawRows(context, PriceDrawRect_, kFuturesLabels, cells, 1);
}

// A short layout with no volume rows: the day's prices, the amplitude and the best sell and buy
// price.
void qzrPriceView::onDrawWHPrice(gfx::Context& context) {
  const TNewPriceData& d = priceData_;
  const int32_t divisor = qzrPriceDivisorOf(stockType());
  std::vector<PriceViewCell> cells = priceViewDayPrices(d, divisor);
  cells.insert(cells.end(), {
      {priceViewPercent(d.nAmplitude), qzrThemeColor::qzrThemeHQAxisTextColor()},
      priceViewPrice(d.stockData.nSellPrice1, d, divisor),
      priceViewPrice(d.stockData.nBuyPrice1, d, divisor),
  });
  priceViewDrawRows(context, PriceDrawRect_, "昨收|开盘|最高|最低|振幅|卖价|买价", cells, ui::isPad() ? 11 : 1);
}

// Fills the scrolling ladder view and also draws ten rows on the panel itself, in the same area.
// It reads WuKouDrawRect_, which onDrawPrice has to set beforehand.
void qzrPriceView::onDrawStockWuKou(gfx::Context& context) {
  const gfx::Rect area = WuKouDrawRect_;
  const int32_t amount = usedAmount();
  if (pScrollView_) {
    // onDrawPrice hid the scroll view at its start; this shows it again unless the figures are
    // chosen.
    pScrollView_->setHidden(bPrice_);
    pScrollView_->setFrame(area);
    // The ladder view fills the scroll view; twenty slots get twice the height and scroll.
    pScrollViewIn_->setPStockInfo(pStockInfo());
    pScrollViewIn_->setNAmount(amount);
    pScrollViewIn_->setPriceData(&priceData_, sizeof priceData_);
    pScrollViewIn_->setPriceDataEx(&priceDataEx_, sizeof priceDataEx_);
    // Asked after the stock and both records are handed over, so that the answer belongs to the
    // security now being drawn. It decides the content height: an area of 300 scrolls over 600
    // with twenty slots and stays at 300 with ten.
    const bool twenty = pScrollViewIn_->usesTwentySlots();
    const double height = area.size.height * (twenty ? 2 : 1);
    pScrollViewIn_->setFrame(gfx::Rect(0, 0, area.size.width, height));
    pScrollView_->setContentSize(gfx::Size(area.size.width, height));
    // The twenty slots open on the five levels either side of the spread (卖5 to 买5, as the
    // switch's 五档 says), once for each security and ladder height; the customer scrolls
    // from there to the deeper levels.
    const std::string code = pStockInfo() && pStockInfo()->stockCode() ? *pStockInfo()->stockCode() : std::string();
    // The key joins code, slot count and area height, "00700|20|300.0" for example. Without it
    // each redraw, and so each new answer, would pull the customer's scrolling back to the spread.
    const std::string opening = sys::sprintf("%@|%d|%.1f", code, twenty ? 20 : 10, area.size.height);
    if (opening != ladderOpenedFor_) {
      ladderOpenedFor_ = opening;
      // Puts the spread in the middle of the visible part: a spread at 300 in an area of 300 gives
      // an offset of 150. With ten slots the upper limit is 0, so the ladder does not move.
      const double spread = pScrollViewIn_->spreadY() - area.size.height / 2;
      pScrollView_->setContentOffset(gfx::Point(0, std::clamp(spread, 0.0, height - area.size.height)));
    }
    pScrollViewIn_->setNeedsDisplay();
  }

  const gfx::Font font = qzrThemeFont::qzrThemeHQWudangFont();
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  const double h = std::min(area.size.height / 10 - 0.2, kMaxRowHeight);
  const gfx::Size first = metrics.measure("卖5", font);
  const double offset = (h - first.height) / 2;
  // The rows are still drawn, overlapping; the shortage is just noted, and that only while logging
  // to a file is on.
  if (offset < 0 && (qzrLogMask() & kQzrLogToFile)) {
    qzrWriteLog(qzrErrorLogHead("qzrPriceView", __func__, __LINE__) + "绘制区域不足", kQzrLogToFile);
  }
  const bool pad = ui::isPad();
  const double labelX = pad ? 10 : area.origin.x + 2;
  const double priceX = pad ? (area.maxX() - 30) / 2 : area.origin.x + first.width + 15;
  const double right = area.maxX() - (pad ? 11 : 1);
  const TNewStockData& s = priceData_.stockData;
  struct Row { const char* label; int32_t price; uint32_t volume; };
  // Sell levels run from 5 down to 1 and buy levels from 1 up to 5, so the best prices meet in the
  // middle. The loop and the dividing line rely on index 5 being the first buy row.
  const Row rows[10] = {{"卖5", s.nSellPrice5, s.ulSellVolume5}, {"卖4", s.nSellPrice4, s.ulSellVolume4},
                        {"卖3", s.nSellPrice3, s.ulSellVolume3}, {"卖2", s.nSellPrice2, s.ulSellVolume2},
                        {"卖1", s.nSellPrice1, s.ulSellVolume1}, {"买1", s.nBuyPrice1, s.ulBuyVolume1},
                        {"买2", s.nBuyPrice2, s.ulBuyVolume2},   {"买3", s.nBuyPrice3, s.ulBuyVolume3},
                        {"买4", s.nBuyPrice4, s.ulBuyVolume4},   {"买5", s.nBuyPrice5, s.ulBuyVolume5}};
  const int32_t divisor = qzrPriceDivisorOf(stockType());
  for (int i = 0; i < 10; ++i) {
    // The buy half is pushed down by 4 points, which leaves room for the dividing line drawn at
    // five row heights.
    const double y = area.origin.y + i * h + (i >= 5 ? 4 : 0) + offset;
    context.setFillColor(qzrThemeColor::qzrThemeHQFixTextColor());
    context.drawText(rows[i].label, gfx::Point(labelX, y), font);
    const PriceViewCell price = priceViewPrice(rows[i].price, priceData_, divisor);
    context.setFillColor(price.colour);
    context.drawText(price.text, gfx::Point(priceX, y), font);
    const std::string volume = qzrAmountStringU(rows[i].volume / static_cast<uint32_t>(amount));
    context.setFillColor(qzrThemeColor::qzrThemeHQBalanceColor());
    // Right-aligned by measured width, so volumes of different lengths end at the same edge.
    context.drawText(volume, gfx::Point(right - metrics.measure(volume, font).width, y), font);
  }
  context.setStrokeColor(qzrThemeColor::qzrThemeBorderColor());
  context.setLineWidth(1);
  const double lineY = area.origin.y + 5 * h;
  context.strokeLine(gfx::Point(area.origin.x, lineY), gfx::Point(area.maxX(), lineY));
}

// Draws in NewPriceDrawRect_, which drawBackGroundRect sets on tablets alone; hence onDrawPrice
// calls it after that method and under the same device check.
void qzrPriceView::onDrawNewPrice(gfx::Context& context) {
  const TNewPriceData& d = priceData_;
  const int32_t divisor = qzrPriceDivisorOf(stockType());
  const gfx::Point origin = NewPriceDrawRect_.origin;
  const PriceViewCell last = priceViewPrice(d.nNewPrice, d, divisor);
  // This fill colour is not set again below, so the change and the rate appear in the colour of
  // the last price.
  context.setFillColor(last.colour);
  context.drawText(last.text, origin, gfx::Font::named("HelveticaNeue", 40));
  // With a last price, no change reads 0.00 as in the lists; without one, "-". The change is
  // the printed last less the printed base. The rate is a percentage in hundredths, two
  // decimals whatever the price's decimals.
  const bool priced = d.nNewPrice != 0;
  const std::string change =
      priced ? qzrChangeString(qzrPrintedRecordChange(d.nNewPrice, d.nChange, d.ucDecimal, divisor), d.ucDecimal, divisor)
             : std::string("-");
  const std::string rate = priced ? qzrChangeString(d.nChangeRatio, 2, 100) : std::string("-");
  context.drawText(change, gfx::Point(origin.x + 185, origin.y), gfx::Font::named("HelveticaNeue", 15));
  context.drawText(rate + "%", gfx::Point(origin.x + 175, origin.y + 20), gfx::Font::named("HelveticaNeue", 18));
  context.setStrokeColor(qzrThemeColor::qzrThemeHQGridColor());
  context.setLineWidth(1);
  // Drawn on the strip's lower edge, so it separates the top row from the layouts below it.
  const double y = NewPriceDrawRect_.maxY();
  context.strokeLine(gfx::Point(NewPriceDrawRect_.origin.x, y), gfx::Point(NewPriceDrawRect_.maxX() - 1, y));
}
