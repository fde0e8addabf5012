#include "quotes/qzr_scroll_wu_kou.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_trend_points.h"
#include "core/qzr_utility.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/device.h"

namespace {

// The widest label: it sizes the label column and the text height.
constexpr const char* kWuKouWidestLabel = "卖10";

// The price column's width and the values' font scale.
struct WuKouValueColumns {
  double priceWidth;
  double scale;
};

// The price column keeps its half of the values' room while the widest price fits in it;
// otherwise it reaches right up to the widest volume (a gap of 4 between them), and when
// that is still too narrow the values shrink until both fit.
WuKouValueColumns wuKouValueColumns(double valuesX, double right, double halfWidth, double widestPrice,
                               double widestVolume, double fontSize) {
  constexpr double kGap = 4;
  if (widestPrice <= halfWidth) return {halfWidth, 1};
  const double room = right - 1 - valuesX;
  if (widestPrice + kGap + widestVolume <= room) return {room - kGap - widestVolume, 1};
  // A point to spare: the shrunk text may measure a little wider than in proportion. The
  // figures shrink no further than the smallest readable size.
  const double floor = fontSize > 0 ? std::min(1.0, gfx::kSmallestTextSize / fontSize) : 1;
  const double scale = std::max(floor, std::max(0.0, room - kGap - 1) / (widestPrice + widestVolume));
  return {std::max(widestPrice * scale, room - kGap - widestVolume * scale), scale};
}

constexpr std::array<const char*, 10> kWuKouFiveLabels = {"卖5", "卖4", "卖3", "卖2", "卖1",
                                                          "买1", "买2", "买3", "买4", "买5"};
constexpr std::array<const char*, 20> kWuKouTwentyLabels = {
    "卖10", "卖9", "卖8", "卖7", "卖6", "卖5", "卖4", "卖3", "卖2", "卖1",
    "买1",  "买2", "买3", "买4", "买5", "买6", "买7", "买8", "买9", "买10"};

// One row of the ladder: a level's price and volume, or an empty slot.
struct WuKouSlot {
  bool filled = false;
  int32_t price = 0;
  uint32_t volume = 0;
};

struct WuKouLevel {
  int32_t price;
  uint32_t volume;
};

// Level k (1..5) of each side of the quote record.
WuKouLevel wuKouSell(const TNewStockData& d, int k) {
  switch (k) {
    case 1: return {d.nSellPrice1, d.ulSellVolume1};
    case 2: return {d.nSellPrice2, d.ulSellVolume2};
    case 3: return {d.nSellPrice3, d.ulSellVolume3};
    case 4: return {d.nSellPrice4, d.ulSellVolume4};
    default: return {d.nSellPrice5, d.ulSellVolume5};
  }
}
WuKouLevel wuKouBuy(const TNewStockData& d, int k) {
  switch (k) {
    case 1: return {d.nBuyPrice1, d.ulBuyVolume1};
    case 2: return {d.nBuyPrice2, d.ulBuyVolume2};
    case 3: return {d.nBuyPrice3, d.ulBuyVolume3};
    case 4: return {d.nBuyPrice4, d.ulBuyVolume4};
    default: return {d.nBuyPrice5, d.ulBuyVolume5};
  }
}

WuKouSlot wuKouFilled(WuKouLevel level) { return {true, level.price, level.volume}; }

// Five levels: sell 5 down to sell 1, then buy 1 to buy 5.
std::vector<WuKouSlot> wuKouFiveSlots(const TNewPriceData& record) {
  std::vector<WuKouSlot> slots;
  for (int k = 5; k >= 1; --k) slots.push_back(wuKouFilled(wuKouSell(record.stockData, k)));
  for (int k = 1; k <= 5; ++k) slots.push_back(wuKouFilled(wuKouBuy(record.stockData, k)));
  return slots;
}

// Twenty slots, sell 10 to buy 10: levels 1 to 5 of each side from the quote record, levels
// 6 to 10 from the level-2 record (its pairs 0-4 are sell 10 to sell 6, 5-9 buy 6 to buy 10);
// a level-2 pair that is all zero leaves its slot empty.
std::vector<WuKouSlot> wuKouTwentySlots(const TNewPriceData& record, const TNewPriceDataEx& level2) {
  std::vector<WuKouSlot> slots;
  auto deep = [&](int pair) {
    const auto& p = level2.levels[pair];
    return (p.nPrice == 0 && p.ulVolume == 0) ? WuKouSlot{} : WuKouSlot{true, p.nPrice, p.ulVolume};
  };
  for (int pair = 0; pair < 5; ++pair) slots.push_back(deep(pair));
  for (int k = 5; k >= 1; --k) slots.push_back(wuKouFilled(wuKouSell(record.stockData, k)));
  for (int k = 1; k <= 5; ++k) slots.push_back(wuKouFilled(wuKouBuy(record.stockData, k)));
  for (int pair = 5; pair < 10; ++pair) slots.push_back(deep(pair));
  return slots;
}

}  // namespace

std::shared_ptr<qzrScrollWuKou> qzrScrollWuKou::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrScrollWuKou>(frame);
  view->initData();
  return view;
}

qzrScrollWuKou::qzrScrollWuKou(gfx::Rect frame) : ui::View(frame) {}

void qzrScrollWuKou::initData() {
  std::memset(&TrendpriceData_, 0, sizeof TrendpriceData_);
  std::memset(&TrendpriceDataEx_, 0, sizeof TrendpriceDataEx_);
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  if (tgr_) return;
  auto self = std::static_pointer_cast<qzrScrollWuKou>(sharedView());
  tgr_ = std::make_shared<ui::TapGestureRecognizer>();
  tgr_->numberOfTapsRequired = 1;
  tgr_->numberOfTouchesRequired = 1;
  tgr_->addTarget(std::weak_ptr<void>(self), [this](ui::GestureRecognizer& r) { tapped(r); });
  tgr_->setDelegate(std::shared_ptr<ui::GestureRecognizerDelegate>(self, static_cast<ui::GestureRecognizerDelegate*>(this)));
  addGestureRecognizer(tgr_);
}

void qzrScrollWuKou::tapped(ui::GestureRecognizer&) {
  if (auto owner = qzrDelegate_.lock()) owner->OnSwitch();
}

void qzrScrollWuKou::setPriceData(const void* data, std::size_t len) {
  std::memset(&TrendpriceData_, 0, sizeof TrendpriceData_);
  if (data) std::memcpy(&TrendpriceData_, data, std::min(len, sizeof TrendpriceData_));
}

void qzrScrollWuKou::setPriceDataEx(const void* data, std::size_t len) {
  std::memset(&TrendpriceDataEx_, 0, sizeof TrendpriceDataEx_);
  if (data) std::memcpy(&TrendpriceDataEx_, data, std::min(len, sizeof TrendpriceDataEx_));
}

bool qzrScrollWuKou::usesTwentySlots() const {
  return pStockInfo_ && qzrIsLevel2MarketType(pStockInfo_->stockType());
}

double qzrScrollWuKou::rowHeight(double height) const {
  return std::min(height / (usesTwentySlots() ? 20 : 10) - 0.2, kMaxRowHeight);
}

double qzrScrollWuKou::spreadY() const {
  const gfx::Rect b = bounds();
  return b.origin.y + (usesTwentySlots() ? 10 : 5) * rowHeight(b.size.height) + kHalvesGap / 2;
}

void qzrScrollWuKou::drawRect(gfx::Context& context, gfx::Rect rect) {
  context.setAlpha(1);
  onDrawPrice(context, rect);
}

void qzrScrollWuKou::onDrawPrice(gfx::Context& context, gfx::Rect rect) {
  context.save();
  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.setStrokeColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.fillRect(rect);
  context.strokeRect(rect);

  const gfx::Font font = qzrThemeFont::qzrThemeHQWudangFont();
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  const bool twenty = usesTwentySlots();
  const int rows = twenty ? 20 : 10;
  const int half = rows / 2;
  const double h = rowHeight(rect.size.height);
  const gfx::Size widest = metrics.measure(kWuKouWidestLabel, font);
  const double textTop = (h - widest.height) / 2;
  if (textTop < 0 && (qzrLogMask() & kQzrLogToFile)) {
    qzrWriteLog(qzrErrorLogHead("qzrPriceView", __func__, __LINE__) + "绘制区域不足", kQzrLogToFile);
  }

  if (nAmount_ < 1) nAmount_ = 100;
  const bool pad = ui::isPad();
  const double labelX = rect.origin.x + (pad ? 10 : 2);
  const double right = rect.maxX() - (pad ? 10 : 0);
  const double valuesX = pad ? (right - 30) / 2 : labelX + widest.width + 1;
  const double columnStep = (right - valuesX) / 2;
  const double columnWidth = columnStep - 1;

  const std::vector<WuKouSlot> slots =
      twenty ? wuKouTwentySlots(TrendpriceData_, TrendpriceDataEx_) : wuKouFiveSlots(TrendpriceData_);
  const int32_t preClose = TrendpriceData_.nPreClosePrice;
  const int32_t decimals = TrendpriceData_.ucDecimal;
  const int32_t divisor = qzrPriceDivisorOf(pStockInfo_ ? pStockInfo_->stockType() : 0);
  std::vector<std::string> prices(slots.size()), volumes(slots.size());
  double widestPrice = 0, widestVolume = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].filled) continue;
    prices[i] = qzrPriceString(slots[i].price, 0, decimals, divisor);
    volumes[i] = qzrAmountStringU(slots[i].volume / static_cast<uint32_t>(nAmount_));
    widestPrice = std::max(widestPrice, metrics.measure(prices[i], font).width);
    widestVolume = std::max(widestVolume, metrics.measure(volumes[i], font).width);
  }
  // A price is never shown short of a digit: the price column reaches as far right as the
  // volumes leave room for, and when the two do not fit side by side, both shrink.
  const WuKouValueColumns columns = wuKouValueColumns(valuesX, right, columnWidth, widestPrice, widestVolume, font.size);
  const gfx::Font valueFont = font.withSize(font.size * columns.scale);
  const double valueTop = (widest.height - metrics.lineHeight(valueFont)) / 2;
  gfx::TextOptions priceOptions;
  priceOptions.lineBreak = gfx::LineBreakMode::Clip;
  priceOptions.alignment = gfx::TextAlignment::Right;
  for (int i = 0; i < rows; ++i) {
    const WuKouSlot& slot = slots[static_cast<std::size_t>(i)];
    if (!slot.filled) continue;
    const double y = rect.origin.y + i * h + (i >= half ? kHalvesGap : 0) + textTop;
    context.setFillColor(qzrThemeColor::qzrThemeHQFixTextColor());
    context.drawText(twenty ? kWuKouTwentyLabels[static_cast<std::size_t>(i)] : kWuKouFiveLabels[static_cast<std::size_t>(i)],
                     gfx::Point(labelX, y), font);

    context.setFillColor(qzrThemeColor::qzrThemeHQPriceColor(slot.price, preClose, decimals, divisor));
    context.drawText(prices[static_cast<std::size_t>(i)],
                     gfx::Rect(valuesX, y + valueTop, columns.priceWidth, widest.height - 2 * valueTop), valueFont,
                     priceOptions);

    // Right-aligned in its column; a text wider than the column moves left by the excess.
    const std::string& volume = volumes[static_cast<std::size_t>(i)];
    const double volumeWidth = metrics.measure(volume, valueFont).width;
    context.setFillColor(qzrThemeColor::qzrThemeHQBalanceColor());
    context.drawText(volume, gfx::Point(valuesX + columnStep + columnWidth - volumeWidth, y + valueTop), valueFont);
  }

  // The line between the sell and the buy half, at the end of the sell 1 row.
  context.setStrokeColor(twenty ? qzrThemeColor::qzrThemeHQGridColor() : qzrThemeColor::qzrThemeBorderColor());
  context.setLineWidth(1);
  const double lineY = rect.origin.y + half * h;
  context.strokeLine(gfx::Point(rect.origin.x, lineY), gfx::Point(rect.maxX(), lineY));
  context.restore();
}
