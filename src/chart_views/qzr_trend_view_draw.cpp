// qzrTrendView, drawing and touch: the layout of the price area, volume pane, price panel
// and fund-flow pane; background and grid; lead bars, the gradient-filled price area, price
// and average lines; the time and price axes; the cursor with its time and price boxes; the
// tip box; the volume pane with open interest; and the touches that show, hide and move the
// cursor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart_views/qzr_axis_cursor.h"
#include "chart_views/qzr_fund_flows_view.h"
#include "chart_views/qzr_trend_view.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_setting.h"
#include "charts/qzr_trend_layout.h"
#include "core/color_ext.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/path.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"

namespace {

// Dashed chart lines: 3 on, 3 off.
const std::vector<double> kTrendDrawDash = {3, 3};
// The largest division power of a trend head whose prices can be printed (10^9 still fits
// the divisor).
constexpr int kTrendDrawMaxDivPower = 9;
// Half the side of the square that onDrawCursor fills as an ellipse, so the cursor dot is 6 by 6
// around the snapped cursor point.
constexpr double kTrendDrawDotRadius = 3;
// The tip box: the widest value text it is sized for, its row count.
constexpr const char* kTrendDrawTipWidthText = "新 99999.999";
// onDrawTips divides the chart height by this count, sizes its row array with it and loops up to
// it. Change it together with that array's entries: a row without an entry would be drawn from a
// null label.
constexpr int kTrendDrawTipRows = 9;

// Layout, axis labels, cursor boxes and tip box all measure through here. The sizes agree with the
// drawn text as long as the caller draws with the same font it measured with.
gfx::Size trendDrawMeasure(std::string_view text, const gfx::Font& font) {
  return gfx::FontMetrics::current().measure(text, font);
}

void trendDrawVertical(gfx::Context& context, double x, double top, double bottom) {
  context.strokeLine({x, top}, {x, bottom});
}

void trendDrawHorizontal(gfx::Context& context, double y, double left, double right) {
  context.strokeLine({left, y}, {right, y});
}

// A single line of text inside a box, centred and cut at the tail.
void trendDrawBoxText(gfx::Context& context, const std::string& text, const gfx::Rect& box, const gfx::Font& font) {
  // The box gives the origin and the width; its height is not passed on, so the caller has to make
  // the box as high as the text.
  gfx::TextOptions options;
  options.lineBreak = gfx::LineBreakMode::TruncatingTail;
  options.alignment = gfx::TextAlignment::Center;
  context.drawText(text, box.origin, box.width(), font, options);
}

// One stroked path through the points that have a price and a place from pointOf (index,
// point) -> optional point, bridging the gaps between them.
template <class PointOf>
void trendStrokeThroughValidPoints(gfx::Context& context, const std::vector<qzrTrendValue>& values,
                                   const PointOf& pointOf) {
  context.beginPath();
  // Stays false until a point has both a price and a place, so a gap at the start of the day draws
  // nothing instead of a line from some default position.
  bool started = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const qzrTrendValue& p = values[i];
    // Tested before pointOf is called, so the callbacks can use the close price without checking
    // for the no-price mark themselves.
    if (!p.isVaild()) continue;
    const std::optional<gfx::Point> at = pointOf(i, p);
    if (!at) continue;
    if (started) {
      context.lineTo(*at);
    } else {
      context.moveTo(*at);
      started = true;
    }
  }
  // Without a single usable point the path is empty and is not stroked. One lone point gives a
  // move without a line.
  if (started) context.strokePath();
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------------

int32_t qzrTrendView::drawSlots() const { return qzrTrendSlots(nMaxCount_); }

// In the light variant onDrawTrend leaves out the lead bars and changes the line colour, and the
// axis and cursor steps take darker colours.
bool qzrTrendView::lightVariant() const { return sys::intValue(nsBackColor()) != 0; }

gfx::Font qzrTrendView::axisFont() const {
  // Axis labels stand 2.5 points below the set text size: a setting of 12 gives 9.5. A setting of
  // 2.5 or less would give no usable size, so 15 is taken instead.
  const double size = qzrTechSetting::getInstance().drawTxtSize() - 2.5;
  return gfx::Font::named("HelveticaNeue", size > 0 ? size : 15);
}

gfx::Font qzrTrendView::layoutFont() const {
  // With the volume pane hidden, the label column and the time axis are measured in the smaller
  // axis font. The cursor boxes and the tip box keep the full text font in both cases.
  return bHideVolume_ ? axisFont() : qzrTechSetting::getInstance().drawTxtFont();
}

// The grid, price labels, price line, filled area and cursor all take their scale from this one
// value. If one of them used a span of its own, the line and the labels would no longer agree.
int64_t qzrTrendView::halfSpan() const {
  const int64_t c = trendHead_.nPreClosePrice, h = trendHead_.nHighPrice, l = trendHead_.nLowPrice;
  const int64_t span = qzrGetMaxDiff(c, h, l);
  // Without a positive previous close there is nothing to take one percent of. The zero is passed
  // on, and ValueToVertPos_diff then puts prices at mid-height.
  if (span != 0 || c <= 0) return span;
  // A day that never left the previous close (a money fund at its unit value, a suspended
  // share) spans one percent either side, at least two units of the last printed decimal,
  // so the five price labels read apart instead of repeating the close.
  const qzrPriceScale scale = headScale();
  // Raw units in one step of the last printed decimal. With power 4 and 2 decimals the loop runs
  // twice and gives 100. A close of 10000 (1.00) then has c / 100 = 100 against 2 * unit = 200, so
  // the span is 200 and the labels run 1.02, 1.01, 1.00, 0.99, 0.98. The cap on the power keeps
  // the product within 10^9.
  int64_t unit = 1;
  for (int32_t k = std::max(scale.decimals, 0); k < std::min(scale.power, kTrendDrawMaxDivPower); ++k) unit *= 10;
  return std::max(c / 100, 2 * unit);
}

qzrPriceScale qzrTrendView::headScale() const {
  // Without a stock the scale is asked for type 0, so labels can be measured and drawn before a
  // stock is set.
  const auto& stock = pStockInfo();
  return qzrHeadPriceScale(stock ? stock->stockType() : 0, {trendHead_.ucDivPower, trendHead_.ucDecimal},
                           PriceData_.ucDecimal);
}

double qzrTrendView::priceY(int64_t price) const {
  // The half span is doubled because ValueToVertPos_diff spreads its maximum over the full height.
  // With a close of 1000, a half span of 50 and a chart 200 high starting at 0, a price of 1050
  // gives 100 - 50 * 200 / 100 = 0, the top edge.
  return ValueToVertPos_diff(TrendDrawRect_, static_cast<double>(price - trendHead_.nPreClosePrice),
                             2.0 * static_cast<double>(halfSpan()));
}

double qzrTrendView::pointX(int64_t index) const {
  // N slots have N - 1 gaps, so the last slot falls exactly on the right edge: 241 slots on a
  // width of 480 stand 2 apart, and index 240 lands at 480. The division needs drawSlots() to be
  // at least 2.
  return TrendDrawRect_.x() + static_cast<double>(index) * TrendDrawRect_.width() / (drawSlots() - 1);
}

int64_t qzrTrendView::clampedIndex(int64_t index) const {
  const auto count = static_cast<int64_t>(ayTrendValues_.size());
  // The inner max keeps the upper bound from becoming -1 on an empty list, which std::clamp does
  // not allow. The result is then 0, which is still no valid index, so callers must rule out an
  // empty list before they use it.
  return std::clamp<int64_t>(index, 0, std::max<int64_t>(count - 1, 0));
}

gfx::Color qzrTrendView::priceColor(int64_t value) const {
  const int64_t c = trendHead_.nPreClosePrice;
  if (value > c) return qzrThemeColor::qzrThemeHQUpColor();
  if (value < c) return qzrThemeColor::qzrThemeHQDownColor();
  return qzrThemeColor::qzrThemeHQBalanceColor();
}

double qzrTrendView::ValueToVertPos_diff(gfx::Rect rect, double diff, double maxdiff) {
  const double mid = rect.y() + rect.height() / 2;
  // A zero span would divide by zero; mid-height is the place of the previous close, so everything
  // falls on a flat middle line.
  if (maxdiff == 0) return mid;
  return mid - diff * rect.height() / maxdiff;
}

double qzrTrendView::ValueToVertPos_lValue(gfx::Rect rect, double value, double max) {
  if (max == 0) return rect.y();
  // A value of 50 with a maximum of 200, in a rect at y 100 and 50 high, gives 150 - 12.5 = 137.5.
  // Nothing is clamped here: a value above the maximum ends above the rect.
  return rect.y() + rect.height() - value * rect.height() / max;
}

std::string qzrTrendView::getValueString(int64_t value) const {
  const qzrPriceScale scale = headScale();
  // Checked before divisor() is asked for, because a larger power of ten is outside the range this
  // chart prints.
  if (scale.power > kTrendDrawMaxDivPower) return "-";
  return qzrPriceString(value, 0, scale.decimals, scale.divisor());
}

std::string qzrTrendView::getDiffPercent(float numerator, int64_t denominator) {
  if (denominator == 0) return "-";
  // The numerator must already be multiplied by 100: a move of 50 on a close of 1000 comes in as
  // 5000 and prints as 5.00%.
  return sys::sprintf("%.2f%%", static_cast<double>(numerator / static_cast<float>(denominator)));
}

int qzrTrendView::getTimeData(std::string_view text) { return qzrTrendTimeData(text); }

std::string qzrTrendView::getstrTimeofPos(int64_t index) const {
  // Uses drawSlots() rather than nMaxCount_, so that the clock text belongs to the same slot
  // division pointX places the points with.
  return qzrTrendTimeOfPos(trendTimes_, index, drawSlots());
}

void qzrTrendView::_drawGradientColor(gfx::Context& context, gfx::Rect rect, uint32_t,
                                      const std::vector<gfx::Color>& colors) {
  // With no colours there are no stops to paint from, and the context is left untouched.
  if (colors.empty()) return;
  std::vector<gfx::GradientStop> stops;
  for (std::size_t k = 0; k < colors.size(); ++k) {
    // Three colours get the places 0, 0.5 and 1. A single colour is put at 0, since the division
    // would otherwise be by zero.
    const double at = colors.size() == 1 ? 0 : static_cast<double>(k) / static_cast<double>(colors.size() - 1);
    stops.push_back({at, colors[k]});
  }
  // The clip set below lasts until the restore; without this pair it would also cut what the
  // caller draws afterwards.
  context.save();
  context.clipToRect(rect);
  context.drawLinearGradient(stops, rect.origin, {rect.x(), rect.y() + rect.height()});
  context.restore();
}

// ---- drawing pass ---------------------------------------------------------------------------

void qzrTrendView::drawRect(gfx::Context& context, gfx::Rect rect) {
  // The flag is handed over on each pass, before drawBackGround places the panel and marks it for
  // drawing.
  if (pricePanel_) pricePanel_->setBHoriShow(bHoriShow_);
  context.save();
  context.setAlpha(1);
  // Has to come first: it computes the rectangles and the label column width that the later steps
  // read, and its background fill would cover whatever was drawn before it.
  drawBackGround(context, rect);
  onDrawTrend(context);
  onDrawXAxis(context);
  onDrawYAxis(context);
  if (bSupportTrendCursor_ && bTrendDrawCursor_) {
    // onDrawCursor snaps the cursor and stores its index, and onDrawTips reads both, so the two
    // must stay in this order.
    onDrawCursor(context);
    onDrawTips(context, rect);
  }
  // Comes after the cursor step because the pane's header row prints the volume at the index that
  // step has just stored.
  if (!bHideVolume_) onDrawVol(context);
  context.restore();
}

bool qzrTrendView::drawBackGround(gfx::Context& context, gfx::Rect rect) {
  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  const int64_t c = trendHead_.nPreClosePrice;
  const int64_t d = halfSpan();

  // The label column: as wide as the widest price (or percentage) and volume label; it only
  // grows, unless the labels are drawn inside the chart.
  const gfx::Font font = layoutFont();
  // The lower percentage is measured because its minus sign makes it the wider one. For prices the
  // top label, close plus half span, stands for the column.
  const std::string label = bPercent_ ? getDiffPercent(-100.0f * static_cast<float>(d), c) : getValueString(c + d);
  fYAxisWidth_ = std::max(fYAxisWidth_, trendDrawMeasure(label, font).width + 1);
  fYAxisWidth_ = std::max(fYAxisWidth_, trendDrawMeasure(qzrAmountStringU(static_cast<uint64_t>(extremes_.nMaxVol)), font).width + 1);
  // Set after the two growing steps so that it overrides them. With a zero width the layout
  // reserves no column and cursorPlace starts its price box at the chart's left edge.
  if (bShowLeftPriceInSide_) fYAxisWidth_ = 0;

  QzrTrendLayoutInput in;
  in.rect = rect;
  in.yAxisWidth = fYAxisWidth_;
  in.textHeight = setting.chinaTxtSize().height;
  in.panelShown = !bHide_;
  in.priceViewWidth = nPriceViewWidth_;
  in.pad = ui::isPad();
  in.hideVolume = bHideVolume_;
  in.hiddenTime = bHiddenTime_;
  in.fundFlowsUsed = !bHideFundFlows_;
  // The rectangles stored from this result outlive the pass: touchesBegan and touchesEnded test
  // against them, so touches follow the chart as it was last drawn.
  const QzrTrendLayout layout = qzrTrendLayout(in);
  TrendDrawRect_ = layout.trend;
  VolDrawRect_ = layout.volume;
  VolParamRect_ = layout.volParam;
  // With the fund-flow pane switched off the rectangle keeps its earlier value instead of taking
  // the layout's.
  if (!bHideFundFlows_) FundFlowsRect_ = layout.fundFlows;

  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.fillRect(rect);
  context.setStrokeColor(qzrThemeColor::qzrThemeHQGridColor());
  context.setLineWidth(0.5);
  context.setLineJoin(gfx::LineJoin::Round);

  // A hidden pane gets no frame here. touchesEnded sets the frame itself just before it shows the
  // pane again.
  if (fundFlows_ && !bHideFundFlows_ && !fundFlows_->isHidden()) {
    fundFlows_->setFrame(FundFlowsRect_);
    fundFlows_->setNeedsDisplay();
  }

  // Cleared first so that a hidden panel leaves an empty rectangle instead of the place it had
  // when last shown.
  PriceDrawRect_ = gfx::Rect::zero();
  // Shown or hidden as bHide says (told only on a change: showing a quote view may request).
  if (priceView_ && priceView_->isHidden() != bHide_) priceView_->setHidden(bHide_);
  if (!bHide_) {
    PriceDrawRect_ = layout.price;
    if (priceView_) {
      priceView_->setFrame(PriceDrawRect_);
      priceView_->setNeedsDisplay();
    }
    // Both buttons get this same place, starting 3 points below the panel and as wide as the
    // panel.
    const gfx::Rect under(PriceDrawRect_.x(), PriceDrawRect_.y() + PriceDrawRect_.height() + 3, PriceDrawRect_.width(),
                          bounds().height() - PriceDrawRect_.height());
    if (pBtnDetail_) pBtnDetail_->setFrame(under);
    if (pBtnNoRights_) pBtnNoRights_->setFrame(under);
  }

  // Grid: the left edge, the time grid, the price grid, the volume grid.
  const gfx::Rect& t = TrendDrawRect_;
  const gfx::Rect& v = VolDrawRect_;
  trendDrawVertical(context, t.x(), t.y(), t.y() + t.height());
  trendDrawVertical(context, t.x(), v.y(), v.y() + v.height());

  const int32_t slots = drawSlots();
  // The width of one slot, the same division as in pointX, so a grid line for minute 60 stands at
  // the x of the point with index 60.
  const double step = t.width() / (slots - 1);
  const QzrTrendTimeGrid grid = qzrTrendTimeGridLines(trendTimes_, slots);
  context.setLineDash(0, kTrendDrawDash);
  for (int minutes : grid.dashed) {
    // Both panes use the volume pane's left edge as origin, so a time line runs straight down from
    // the price area into the volume pane.
    const double x = v.x() + step * minutes;
    trendDrawVertical(context, x, t.y(), t.y() + t.height());
    trendDrawVertical(context, x, v.y(), v.y() + v.height());
  }
  // The dash pattern stays in the context until it is changed; without this reset the solid time
  // lines and the price grid would come out dashed.
  context.setLineDash(0, {});
  for (int minutes : grid.solid) {
    const double x = v.x() + step * minutes;
    trendDrawVertical(context, x, t.y(), t.y() + t.height());
    trendDrawVertical(context, x, v.y(), v.y() + v.height());
  }

  // Five lines at the quarters of the height: a chart 200 high has them at 0, 50, 100, 150 and
  // 200. They are the heights onDrawYAxis sets its labels to, so the two must change together.
  for (int k = 0; k <= 4; ++k) {
    const double y = t.y() + t.height() * k / 4;
    // The middle line is the previous close, as the scale is symmetric around it. The save and
    // restore keep its grey and its dashes away from the lines that follow.
    if (k == 2) {
      context.save();
      context.setStrokeColor(gfx::Color::systemGrey());
      context.setLineDash(0, kTrendDrawDash);
      trendDrawHorizontal(context, y, t.x(), t.x() + t.width());
      context.restore();
    }
    trendDrawHorizontal(context, y, t.x(), t.x() + t.width());
  }
  for (int k = 0; k <= 2; ++k) trendDrawHorizontal(context, v.y() + v.height() * k / 2, v.x(), v.x() + v.width());
  return true;
}

void qzrTrendView::onDrawTrend(gfx::Context& context) {
  const gfx::Rect& t = TrendDrawRect_;
  const int64_t d = halfSpan();
  const bool light = lightVariant();

  // Lead bars up to the first point without a lead value.
  if (!light && bShowLeadLine_) {
    context.setLineWidth(1);
    for (std::size_t i = 0; i < ayTrendValues_.size(); ++i) {
      // The bar starts at mid-height and uses a fixed scale of 100 over the full height, apart
      // from the price scale. In a chart 200 high from y 0, a lead of 25 runs from 100 up to 50,
      // and a negative lead runs down.
      const int32_t lead = ayTrendValues_[i].nLead;
      if (lead == qzrTrendValue::kNoValue) break;
      const double x = pointX(static_cast<int64_t>(i));
      context.setStrokeColor(lead >= 0 ? qzrThemeColor::qzrThemeHQUpColor() : qzrThemeColor::qzrThemeHQDownColor());
      // A value beyond ±50 ends at the edge of the price area.
      const double end = std::clamp(ValueToVertPos_diff(t, lead, 100), t.y(), t.y() + t.height());
      trendDrawVertical(context, x, t.y() + t.height() / 2, end);
    }
  }

  gfx::Color lineColor = qzrThemeColor::qzrThemeHQBalanceColor();
  if (light) lineColor = gfx::Color::rgb255(57, 137, 203);
  // Tested last, so the grey for a hidden volume pane wins over the light variant's blue.
  if (bHideVolume_) lineColor = colorWithRGBULong(0xC5C5C5);

  // The fill is laid down before the price line so the line stays visible on top. It gets twice
  // the half span, as priceY uses, so its upper edge follows the line.
  drawTrendPrice(context, static_cast<float>(t.width() / (drawSlots() - 1)), static_cast<float>(2 * d), true);

  // Price line through the valid points (gaps bridged).
  context.setLineWidth(1);
  // Width and colour are set after the fill, which restores the context on its way out and would
  // not leave a setting of its own behind.
  context.setStrokeColor(lineColor);
  trendStrokeThroughValidPoints(context, ayTrendValues_, [&](std::size_t i, const qzrTrendValue& p) {
    return std::optional<gfx::Point>(
        gfx::Point{pointX(static_cast<int64_t>(i)), priceY(static_cast<int64_t>(p.ulClosePrice))});
  });

  // Average line, for the types and codes that have one.
  const auto& stock = pStockInfo();
  // Without a stock the test for an average line runs with type 0 and an empty code.
  const int32_t type = stock ? stock->stockType() : 0;
  const std::string code = stock ? stock->stockCode().value_or("") : std::string();
  // The average line is the last step here, so this early return skips nothing else. A step added
  // below it would be skipped for types without an average.
  if (!bShowAvgPriceLine_ || !qzrTrendShowsAverage(type, code)) return;
  context.setStrokeColor(colorWithQzrRGBStr("255,180,21"));
  trendStrokeThroughValidPoints(context, ayTrendValues_, [&](std::size_t i, const qzrTrendValue& p) {
    // Both 0 and the no-price mark count as no average. Such a point is not skipped: the line goes
    // through mid-height, the level of the previous close, as long as the point has a close price.
    const bool noAverage = p.ulAvgPrice == 0 || p.ulAvgPrice == qzrTrendValue::kNoPrice;
    return std::optional<gfx::Point>(gfx::Point{
        pointX(static_cast<int64_t>(i)), noAverage ? t.y() + t.height() / 2 : priceY(static_cast<int64_t>(p.ulAvgPrice))});
  });
}

void qzrTrendView::drawTrendPrice(gfx::Context& context, float fDiffWidth, float nMaxDiff, bool) {
  if (ayTrendValues_.empty()) return;
  const gfx::Rect& t = TrendDrawRect_;
  const double bottom = t.y() + t.height();
  const double c = trendHead_.nPreClosePrice;
  // The same formula as priceY, but with the span passed in; the caller has to pass the full span,
  // not the half.
  auto y = [&](uint64_t price) { return ValueToVertPos_diff(t, static_cast<double>(price) - c, nMaxDiff); };

  context.save();
  context.setLineWidth(1);
  context.beginPath();
  const qzrTrendValue& first = ayTrendValues_.front();
  // The outline starts on the left edge. When the first minute has no price it starts at the
  // bottom and rises from there to the first priced point.
  context.moveTo({t.x(), first.isVaild() ? y(first.ulClosePrice) : bottom});
  // A negative value marks that no priced point was found. This holds as long as the chart's left
  // edge is not left of 0.
  double lastX = -1;
  for (std::size_t i = 0; i < ayTrendValues_.size(); ++i) {
    const qzrTrendValue& p = ayTrendValues_[i];
    if (!p.isVaild()) continue;
    lastX = t.x() + static_cast<double>(i) * fDiffWidth;
    context.lineTo({lastX, y(p.ulClosePrice)});
  }
  if (lastX < 0) {
    // No price to fill under.
    context.beginPath();
    context.restore();
    return;
  }
  // Down at the last point with a price, back along the bottom, closed.
  context.lineTo({lastX, bottom});
  context.lineTo({t.x(), bottom});
  context.closePath();
  // The closed outline becomes a mask and the gradient is painted through it. The restore at the
  // end removes the mask; otherwise the lines drawn next would be cut to this area.
  context.clip();
  // The gradient runs over the full chart height and not from the price line down, so the shade at
  // a given height is the same wherever the price stands.
  context.drawLinearGradient({{0, gfx::Color::rgba(0.1, 0.1, 0.1, 0.8)}, {1, gfx::Color::rgba(0.15, 0.15, 0.15, 0.8)}},
                             t.origin, {t.x(), bottom});
  context.restore();
}

void qzrTrendView::onDrawXAxis(gfx::Context& context) {
  if (bHiddenTime_) return;
  const gfx::Font font = layoutFont();
  const gfx::Rect& t = TrendDrawRect_;
  const gfx::Rect& v = VolDrawRect_;
  const int32_t slots = drawSlots();
  // The callback measures in the font the labels are drawn with below, so positions derived from
  // these widths fit the drawn text.
  const auto labels = qzrTrendTimeLabels(trendTimes_, slots, v.x(), v.x() + v.width(), t.width() / (slots - 1),
                                         [&](std::string_view text) { return trendDrawMeasure(text, font).width; });
  // The cursor's time box, when the cursor is drawn: a label it would partly cover is left
  // out, so the box never reads as one text with a piece of the label beside it.
  const std::optional<gfx::Rect> cursorBox = cursorDrawn() ? cursorPlace().timeBox : std::nullopt;
  context.setFillColor(lightVariant() ? gfx::Color::black() : colorWithQzrRGBStr("150,150,150"));
  for (const QzrTrendTimeLabel& label : labels) {
    const gfx::Point at{label.x, v.y() + v.height()};
    // The labels begin at the volume pane's bottom edge, which is also the top of the cursor's
    // time box, so the two can meet.
    if (!qzrAxisLabelShown(cursorBox, gfx::Rect(at, trendDrawMeasure(label.text, font)))) continue;
    context.drawText(label.text, at, font);
  }
}

void qzrTrendView::onDrawYAxis(gfx::Context& context) {
  const gfx::Font font = axisFont();
  const gfx::Rect& t = TrendDrawRect_;
  const int64_t c = trendHead_.nPreClosePrice;
  const int64_t d = halfSpan();
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  const gfx::Color level = lightVariant() ? gfx::Color::black() : qzrThemeColor::qzrThemeHQBalanceColor();
  // Takes 100 times the price difference, because getDiffPercent does not multiply: 100 * d gives
  // the full half span, 50 * d half of it.
  auto percent = [&](int64_t hundredTimesDiff) { return getDiffPercent(static_cast<float>(hundredTimesDiff), c); };

  // The expected widest label. Its size sets the start of the column, the height used to centre
  // the middle labels and the size of the backdrops inside the chart.
  const std::string boxText = bPercent_ ? percent(-100 * d) : getValueString(c + d);
  const gfx::Size box = trendDrawMeasure(boxText, font);
  // All labels of the column start at this x. Outside the chart the widest one ends at the chart's
  // left edge and shorter ones leave a gap before it.
  const double x = bShowLeftPriceInSide_ ? t.x() : t.x() - box.width;
  // The cursor's price box, when the cursor is drawn: a label it would partly cover (its
  // backdrop inside the chart) is left out, so no piece of it shows above or below the box.
  const std::optional<gfx::Rect> cursorBox = cursorDrawn() ? std::optional(cursorPlace().priceBox) : std::nullopt;
  auto draw = [&](const std::string& text, gfx::Point at, const gfx::Color& color) {
    gfx::Rect area(at, trendDrawMeasure(text, font));
    // Inside the chart the backdrop has the common box size, which can be larger than the text, so
    // the overlap test has to cover both.
    if (bShowLeftPriceInSide_) area = area.unionWith(gfx::Rect(at, box));
    if (!qzrAxisLabelShown(cursorBox, area)) return;
    if (bShowLeftPriceInSide_) {
      context.save();
      context.setFillColor(gfx::Color::grey(1, 0.5));
      context.fillRect(gfx::Rect(at.x, at.y, box.width, box.height));
      context.restore();
    }
    context.setFillColor(color);
    context.drawText(text, at, font);
  };

  const double top = t.y();
  const double bottom = t.y() + t.height();
  // Half of the half span, rounded up for odd values: d = 5 gives 3. Using the same number above
  // and below keeps the two labels equally far from the close.
  const int64_t quarter = (d + 1) / 2;
  draw(bPercent_ ? percent(100 * d) : getValueString(c + d), {x, top}, up);
  // With this flag set the labels at the quarter lines are left out, here and below, while the top
  // and bottom labels stay.
  if (!bShowMaxMinPrice_) {
    draw(bPercent_ ? percent(50 * d) : getValueString(c + quarter), {x, top + t.height() / 4 - box.height / 2}, up);
  }
  if (!bShowLeftPriceInSide_) {
    draw(bPercent_ ? percent(0) : getValueString(c), {x, t.y() + t.height() / 2 - box.height / 2}, level);
  }
  if (!bShowMaxMinPrice_) {
    draw(bPercent_ ? percent(-50 * d) : getValueString(c - quarter), {x, bottom - t.height() / 4 - box.height / 2},
         down);
  }
  draw(bPercent_ ? percent(-100 * d) : getValueString(c - d), {x, bottom - box.height}, down);

  if (bShowRightRatio_) {
    // Inside the chart's corners, where the price line passes at the day's high or low (at the
    // right edge when the day ends there): each on an opaque patch of the chart's background
    // that reaches over the edge by the lines' width, so no line runs through the figures.
    const double right = t.x() + t.width();
    constexpr double kCornerMargin = 1.5;
    auto corner = [&](const std::string& text, double y, const gfx::Color& color) {
      const gfx::Size size = trendDrawMeasure(text, font);
      const double x = right - size.width - kCornerMargin;
      context.save();
      context.setAlpha(1);
      context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
      // The patch starts 1 point before the text and ends kCornerMargin beyond the chart: x - 1
      // plus the text width plus 4 comes to right + 1.5.
      context.fillRect(gfx::Rect(x - 1, y, size.width + 1 + 2 * kCornerMargin, size.height));
      context.restore();
      draw(text, {x, y}, color);
    };
    // The corners show percentages even when the column shows prices, since they go past the
    // bPercent_ choice.
    corner(percent(100 * d), top, up);
    corner(percent(-100 * d), bottom - box.height, down);
  }
}

bool qzrTrendView::cursorDrawn() const {
  // The width test protects the division by the chart width in cursorPlace. The axis steps ask
  // this before they call it, and onDrawCursor makes the same tests itself.
  return bSupportTrendCursor_ && bTrendDrawCursor_ && !ayTrendValues_.empty() && TrendDrawRect_.width() > 0;
}

// Changes no field, so the axis steps can ask for the boxes before the cursor is drawn.
// onDrawCursor calls it again with the same cursor and stores the result, so the labels left out
// match the boxes drawn.
qzrTrendView::CursorPlace qzrTrendView::cursorPlace() const {
  const gfx::Rect& t = TrendDrawRect_;
  const gfx::Rect& v = VolDrawRect_;
  const int32_t slots = drawSlots();
  const auto count = static_cast<int64_t>(ayTrendValues_.size());
  CursorPlace place;
  place.x = TrendCursor_.x;
  if (count == 0) return place;
  // The point under the cursor (N slots across the width here), snapped into the points.
  place.index = static_cast<int64_t>(std::trunc((TrendCursor_.x - t.x()) * slots / t.width()));
  if (place.index <= 0) {
    place.index = 0;
    place.x = t.x();
  } else if (place.index >= count) {
    // Happens while the day is still running: with 60 points held, a touch at slot 100 gives index
    // 59, and the cursor stands at the latest minute.
    place.index = count - 1;
    place.x = t.x() + static_cast<double>(place.index) * t.width() / (slots - 1);
  }
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();

  // The price (or percentage) at the cursor's height, the point's price when it has one, in a
  // box over the label column, kept inside the chart's height; as wide as the column, or as
  // the text and 5 points when the labels stand inside the chart.
  place.y = TrendCursor_.y;
  const qzrTrendValue& point = ayTrendValues_[static_cast<std::size_t>(place.index)];
  if (point.isVaild()) place.y = priceY(static_cast<int64_t>(point.ulClosePrice));
  const int64_t c = trendHead_.nPreClosePrice;
  const double fromMiddle = place.y - (t.y() + t.height() / 2);
  // The reverse of priceY. With a close of 1000, a half span of 50 and a height of 200, a cursor
  // 50 points above the middle gives -100 * -50 / 200 = 25, so 1025.
  place.value = c + static_cast<int64_t>(std::trunc(-2.0 * static_cast<double>(halfSpan()) * fromMiddle / t.height()));
  place.priceText =
      bPercent_ ? getDiffPercent(100.0f * static_cast<float>(place.value - c), c) : getValueString(place.value);
  const gfx::Size price = trendDrawMeasure(place.priceText, font);
  double top = place.y - price.height / 2;
  if (top < t.y()) top = t.y();
  // Runs after the top limit, so if the text were higher than the chart the box would end at the
  // bottom edge and stick out above.
  if (top + price.height > t.y() + t.height()) top = t.y() + t.height() - price.height;
  const double width = fYAxisWidth_ > 0 ? fYAxisWidth_ : price.width + 5;
  place.priceBox = gfx::Rect(t.x() - fYAxisWidth_, top, width, price.height);

  // The price box is complete by now. This return leaves out the time and its box, which also
  // tells onDrawCursor to draw no vertical line.
  if (place.x < t.x() || place.x > t.x() + t.width()) return place;
  // The time of the point in a box under the volume pane, kept inside its width.
  place.time = getstrTimeofPos(place.index);
  const gfx::Size size = trendDrawMeasure(place.time, font);
  // The box is centred on the slot's x, by the same N - 1 division as pointX, and then pushed back
  // inside at either end.
  double left = v.x() + static_cast<double>(place.index) * v.width() / (slots - 1) - size.width / 2;
  if (left < v.x()) left = v.x();
  if (left + size.width >= v.x() + v.width()) left = v.x() + v.width() - size.width;
  place.timeBox = gfx::Rect(left, v.y() + v.height(), size.width, size.height);
  return place;
}

void qzrTrendView::onDrawCursor(gfx::Context& context) {
  if (ayTrendValues_.empty()) return;
  const gfx::Rect& t = TrendDrawRect_;
  const gfx::Rect& v = VolDrawRect_;
  // Written as a negation so that a width that is not a number also stops here, before cursorPlace
  // divides by it.
  if (!(t.width() > 0)) return;
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();

  const CursorPlace place = cursorPlace();
  const int64_t index = place.index;
  // The snapped x replaces the finger's position. onDrawTips uses it to choose the side of its
  // box, and the next pass starts from it.
  TrendCursor_.x = place.x;
  TrendCurIndex_ = index;

  context.save();
  context.setLineWidth(1);
  context.setStrokeColor(lightVariant() ? gfx::Color::systemGrey() : qzrThemeColor::qzrThemeHQCursorColor());
  const double x = TrendCursor_.x;
  if (place.timeBox) {
    trendDrawVertical(context, x, t.y(), t.y() + t.height());
    trendDrawVertical(context, x, v.y(), v.y() + v.height());
    const gfx::Rect& box = *place.timeBox;
    // An inner save, because the box changes the stroke colour and the horizontal line below still
    // needs the cursor colour.
    context.save();
    context.setFillColor(qzrThemeColor::qzrThemeHQCursorBackColor());
    context.fillRect(box);
    context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
    context.strokeRect(box);
    context.setFillColor(qzrThemeColor::qzrThemeHQCursorTextColor());
    trendDrawBoxText(context, place.time, box, font);
    context.restore();
  }

  TrendCursor_.y = place.y;
  trendDrawHorizontal(context, TrendCursor_.y, t.x(), t.x() + t.width());

  context.setFillColor(gfx::Color::rgb255(44, 155, 218));
  context.fillEllipse(gfx::Rect(TrendCursor_.x - kTrendDrawDotRadius, TrendCursor_.y - kTrendDrawDotRadius,
                                2 * kTrendDrawDotRadius, 2 * kTrendDrawDotRadius));

  TrendCursorValue_ = place.value;
  const gfx::Rect& box = place.priceBox;
  // With labels inside the chart the width is 0 here. Storing the box's width gives touchesBegan a
  // column to test against until the next drawBackGround sets it to 0 again.
  if (fYAxisWidth_ <= 0) fYAxisWidth_ = box.width();
  context.setFillColor(qzrThemeColor::qzrThemeHQCursorBackColor());
  context.fillRect(box);
  context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
  context.strokeRect(box);
  context.setFillColor(qzrThemeColor::qzrThemeHQCursorTextColor());
  trendDrawBoxText(context, place.priceText, box, font);
  context.restore();
}

void qzrTrendView::onDrawTips(gfx::Context& context, gfx::Rect rect) {
  const int64_t c = trendHead_.nPreClosePrice;
  // The close is a divisor in the percentage row, so a zero close means no box. The empty test
  // must stand before the index is used.
  if (!bShowTips_ || ayTrendValues_.empty() || c == 0) return;
  const int64_t index = clampedIndex(TrendCurIndex_);
  TrendCurIndex_ = index;
  const qzrTrendValue& point = ayTrendValues_[static_cast<std::size_t>(index)];
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  const gfx::Rect& t = TrendDrawRect_;

  // A chart 200 high gives r = 20, a step of 22 and a box of 22 * 9 + 2 = 200. Higher charts stop
  // at these same values, so the box never grows beyond 200, and lower ones shrink the rows.
  const double r = (t.height() - 20) / kTrendDrawTipRows;
  const double boxHeight = r > 20 ? 200 : (r + 2) * kTrendDrawTipRows + 2;
  const double boxWidth = std::min(trendDrawMeasure(kTrendDrawTipWidthText, font).width + 2, t.width() / 2);
  // The box goes to the side away from the cursor: with the cursor in the right half it starts at
  // the left edge of the drawn rect, which takes in the label column, otherwise it ends at the
  // chart's right edge.
  const double boxX = TrendCursor_.x > t.x() + t.width() / 2 ? rect.x() : t.x() + t.width() - boxWidth;
  const gfx::Rect box(boxX, t.y(), boxWidth, boxHeight);
  const double rowStep = r > 20 ? 22 : r + 2;

  context.save();
  // The lower alpha is for the backdrop and its frame; it goes back to 1 before the text is drawn.
  context.setAlpha(0.9);
  context.setFillColor(qzrThemeColor::qzrThemeHQTipBackColor());
  context.fillRect(box);
  context.setLineWidth(1);
  context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
  context.strokeRect(box);
  context.setAlpha(1);

  const gfx::Color level = qzrThemeColor::qzrThemeHQBalanceColor();
  // These flags must be checked before the casted prices below are used, since the no-price mark
  // would otherwise be printed as a number.
  const bool hasPrice = point.ulClosePrice != qzrTrendValue::kNoPrice;
  const bool hasAverage = point.ulAvgPrice != qzrTrendValue::kNoPrice;
  const auto price = static_cast<int64_t>(point.ulClosePrice);
  const auto average = static_cast<int64_t>(point.ulAvgPrice);
  const int64_t high = trendHead_.nHighPrice, low = trendHead_.nLowPrice;
  // 涨 is 新 less 昨 as the two print; 幅 is the prices' own.
  const qzrPriceScale scale = headScale();
  struct Row {
    const char* label;
    std::string value;
    gfx::Color color;
  };
  const Row rows[kTrendDrawTipRows] = {
      {"时", getstrTimeofPos(index), qzrThemeColor::qzrThemeHQAxisTextColor()},
      {"新", hasPrice ? getValueString(price) : "-", hasPrice ? priceColor(price) : level},
      {"均", hasAverage ? getValueString(average) : "-", hasAverage ? priceColor(average) : level},
      {"昨", getValueString(c), level},
      {"涨", hasPrice ? getValueString(qzrPrintedChange(price, c, scale.decimals, scale.divisor())) : "-",
       hasPrice ? priceColor(price) : level},
      {"幅",
       hasPrice ? sys::sprintf("%.2f%%", static_cast<double>(price - c) * 100.0 / static_cast<double>(c)) : "-",
       hasPrice ? priceColor(price) : level},
      {"高", getValueString(high), priceColor(high)},
      {"低", getValueString(low), priceColor(low)},
      {"现", point.nTotal_h != qzrTrendValue::kNoValue ? qzrAmountStringU(static_cast<uint32_t>(point.nTotal_h)) : "-",
       level},
  };
  for (int k = 0; k < kTrendDrawTipRows; ++k) {
    const Row& row = rows[k];
    // With a step of 22 the second row stands 24 below the box's top and the ninth 178, which
    // leaves 22 for it in a box of 200.
    const double labelY = k == 0 ? box.y() : box.y() + 2 + k * rowStep;
    const double valueY = k == 0 ? box.y() + 2 : labelY;
    context.setFillColor(qzrThemeColor::qzrThemeHQFixTextColor());
    context.drawText(row.label, {box.x() + 1, labelY}, font);
    context.setFillColor(row.color);
    const double w = trendDrawMeasure(row.value, font).width;
    // Values are set flush right, 1 point inside the frame, so figures of different length end on
    // one line.
    context.drawText(row.value, {box.x() + box.width() - 1 - w, valueY}, font);
  }
  context.restore();
}

void qzrTrendView::onDrawVol(gfx::Context& context) {
  // No volume means no scale for the bars. The return also skips the open-interest line and the
  // volume text in the header row.
  if (extremes_.nMaxVol == 0) return;
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  const gfx::Rect& v = VolDrawRect_;
  const double step = v.width() / (drawSlots() - 1);
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();

  const std::string most = qzrAmountStringU(static_cast<uint64_t>(extremes_.nMaxVol));
  context.setFillColor(up);
  context.drawText(most, {v.x() - trendDrawMeasure(most, font).width, v.y()}, font);

  // Bars: down-coloured where the price fell from the point before, else up-coloured; one
  // path per colour, drawn without anti-aliasing (crisp, and a 1,440-point day's bars take
  // a sixth of the time).
  const double bottom = v.y() + v.height();
  gfx::Path upBars, downBars;
  for (std::size_t i = 0; i < ayTrendValues_.size(); ++i) {
    const qzrTrendValue& p = ayTrendValues_[i];
    if (!p.isVaild()) continue;
    // The first point and a point after an unpriced minute have nothing to be compared with and
    // count as not fallen, so their bars take the up colour.
    const bool fell = i > 0 && ayTrendValues_[i - 1].isVaild() && ayTrendValues_[i - 1].ulClosePrice > p.ulClosePrice;
    const double x = v.x() + static_cast<double>(i) * step;
    gfx::Path& bars = fell ? downBars : upBars;
    bars.moveTo({x, bottom});
    // The day's largest volume reaches the top of the pane, and half of it ends at mid-height.
    bars.lineTo({x, ValueToVertPos_lValue(v, p.nTotal_h, extremes_.nMaxVol)});
  }
  context.save();
  context.setLineWidth(1);
  // Turned off between the save and restore so that the open-interest line and the text after it
  // keep the former setting.
  context.setAntialias(false);
  for (auto [bars, color] : {std::pair{&upBars, up}, std::pair{&downBars, down}}) {
    if (bars->isEmpty()) continue;
    context.beginPath();
    context.addPath(*bars);
    context.setStrokeColor(color);
    context.strokePath();
  }
  context.restore();

  // Open interest through the points that carry it.
  if (extremes_.nMaxChiCangL != 0) {
    // One side is converted first, so the subtraction is done in double and cannot overflow. With
    // a low of 1000 and a high of 1400, a value of 1100 stands at a quarter of the pane; if all
    // are equal the range is 0 and the line runs along the top.
    const double range = static_cast<double>(extremes_.nMaxChiCangL) - extremes_.nMinChiCangL;
    context.setStrokeColor(qzrThemeColor::qzrThemeHQBalanceColor());
    trendStrokeThroughValidPoints(
        context, ayTrendValues_, [&](std::size_t i, const qzrTrendValue& p) -> std::optional<gfx::Point> {
          if (p.nChiCangL == qzrTrendValue::kNoValue) return std::nullopt;
          return gfx::Point{v.x() + static_cast<double>(i) * step,
                            ValueToVertPos_lValue(v, static_cast<double>(p.nChiCangL) - extremes_.nMinChiCangL, range)};
        });
  }

  // The cursor point's volume in the pane's header row.
  if (!bSupportTrendCursor_ || !bTrendDrawCursor_ || ayTrendValues_.empty() || trendHead_.nPreClosePrice == 0) return;
  // Clamped again because the index is kept between passes and the number of points can change
  // through setAyTrendValues.
  const int64_t index = clampedIndex(TrendCurIndex_);
  TrendCurIndex_ = index;
  const qzrTrendValue& point = ayTrendValues_[static_cast<std::size_t>(index)];
  const gfx::Rect& t = TrendDrawRect_;
  const double rowHeight = qzrTechSetting::getInstance().chinaTxtSize().height + 2;
  gfx::TextOptions options;
  options.lineBreak = gfx::LineBreakMode::TruncatingTail;
  const std::string label = "量:";
  const double labelWidth = trendDrawMeasure(label, font).width;
  const gfx::Color level = qzrThemeColor::qzrThemeHQBalanceColor();
  context.setFillColor(level);
  context.drawText(label, gfx::Rect(t.x(), t.y() + t.height(), labelWidth, rowHeight), font, options);
  gfx::Color color = level;
  // Follows the colour rule of the bars, except that the first point and a point without a price
  // keep the level colour.
  if (index > 0 && point.isVaild()) {
    const qzrTrendValue& before = ayTrendValues_[static_cast<std::size_t>(index - 1)];
    color = before.isVaild() && before.ulClosePrice > point.ulClosePrice ? down : up;
  }
  const std::string volume =
      point.nTotal_h != qzrTrendValue::kNoValue ? qzrAmountStringU(static_cast<uint32_t>(point.nTotal_h)) : "-";
  context.setFillColor(color);
  const double valueX = t.x() + labelWidth + 2;
  // On a very narrow chart the space after the label would be negative; it is held at 0.
  context.drawText(volume, gfx::Rect(valueX, t.y() + t.height(), std::max(0.0, t.x() + t.width() - valueX), rowHeight), font,
                   options);
}

// ---- touches --------------------------------------------------------------------------------

void qzrTrendView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  const ui::Touch& touch = *touches.front();
  const gfx::Point at = touch.locationInView(this);
  doubleTapped_ = false;
  // The second tap has to lie less than 5 points above or below the last ordinary touch; the
  // sideways distance is not looked at. Without an owner it is handled as an ordinary touch.
  if (touch.tapCount() > 1 && std::abs(static_cast<int>(at.y - preClickPoint_.y)) < 5) {
    if (auto owner = qzrdelegate()) {
      // The second tap of a double tap is the owner's alone, to its end.
      doubleTapped_ = true;
      owner->qzrHqView_clickAction(*this, touch.tapCount());
      return;
    }
  }
  // Not updated by a double tap, so a third quick tap is still compared with the first.
  preClickPoint_ = at;
  TrendCursor_ = at;
  // The column as last drawn, left of the price area and of the same height. It is empty before
  // the first drawing pass, so no touch switches the labels then.
  const gfx::Rect column(TrendDrawRect_.x() - fYAxisWidth_, TrendDrawRect_.y(), fYAxisWidth_, TrendDrawRect_.height());
  if (column.contains(at)) bPercent_ = !bPercent_;
  setNeedsDisplay();
}

void qzrTrendView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty() || doubleTapped_) return;
  const gfx::Point at = touches.front()->locationInView(this);
  // The raw position is kept here; the next pass snaps it to a point in onDrawCursor.
  TrendCursor_ = at;
  if (auto owner = qzrdelegate()) owner->MoveZJLXCurLine(at);
  if (!bHideFundFlows_ && fundFlows_) {
    // Just the x is carried over: the pane keeps its own height for the cursor.
    gfx::Point cursor = fundFlows_->pCurPoint();
    cursor.x = at.x;
    fundFlows_->setPCurPoint(cursor);
    fundFlows_->setNeedsDisplay();
  }
  // Tells touchesEnded that this was a drag. A hidden cursor is not shown while the drag lasts,
  // but when it ends.
  Move_ = true;
  setNeedsDisplay();
}

void qzrTrendView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  // The flag is used up here, so the end of a double tap neither toggles the cursor nor reaches
  // the owner a second time.
  if (doubleTapped_) {
    doubleTapped_ = false;
    return;
  }
  const gfx::Point at = touches.front()->locationInView(this);
  TrendCursor_ = at;
  bTrendDrawCursor_ = !bTrendDrawCursor_;
  // Overrides the toggle above, so a drag that began with a shown cursor does not hide it on
  // release.
  if (Move_) bTrendDrawCursor_ = true;
  if (auto owner = qzrdelegate()) {
    // Called after the toggle and the drag rule, so the owner gets the final state.
    owner->ShowZJLXCurLine(bTrendDrawCursor_, at);
    owner->showHorizenView(*this);
  }
  if (!bHideFundFlows_ && fundFlows_) {
    fundFlows_->setBCursorLine(bTrendDrawCursor_);
    gfx::Point cursor = fundFlows_->pCurPoint();
    cursor.x = at.x;
    fundFlows_->setPCurPoint(cursor);
    fundFlows_->setNeedsDisplay();
    // A tap below the top of the volume pane also shows or hides the fund-flow pane. The frame is
    // set first because drawBackGround does not place a hidden pane.
    if (at.y > VolDrawRect_.y() && !Move_) {
      fundFlows_->setFrame(FundFlowsRect_);
      fundFlows_->setHidden(!fundFlows_->isHidden());
    }
  }
  // Cleared last, since the cursor rule and the pane test above both still read it.
  Move_ = false;
  setNeedsDisplay();
}

void qzrTrendView::touchesCancelled(const ui::TouchSet&, const ui::Event&) {
  // The cursor's visibility and place stay as they were. A leftover flag would make the next plain
  // tap count as a drag and show the cursor instead of toggling it.
  Move_ = false;
  doubleTapped_ = false;
}

void qzrTrendView::ShowFenshiCurLine(bool show, gfx::Point point) {
  bTrendDrawCursor_ = show;
  // The point is in this view's coordinates and is snapped on the next pass. The owner is not
  // called back from here, so a cursor it relays does not return to it.
  TrendCursor_ = point;
  if (fundFlows_) fundFlows_->setHidden(!fundFlows_->isHidden());
  setNeedsDisplay();
}
