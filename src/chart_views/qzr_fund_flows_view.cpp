/*
 * Draws a stock's fund flows through the day: a net-flow line with its axis, a cursor line, and a
 * top row with the figures of one point. onRequestData asks for points, OnCommNotify places the
 * answered rows, and drawRect paints what is held. ayFundFlowsValues_ keeps the texts and
 * fFundFlowsJinE_ the net figures as numbers; the two run in parallel and must change together.
 * DrawMap sets the value range and slot width that the later drawing steps read, and the touch
 * methods move the cursor and pass it to the owner.
 */
#include "chart_views/qzr_fund_flows_view.h"

#include <algorithm>
#include <cmath>

#include "charts/qzr_tech_setting.h"
#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/device.h"

namespace {

constexpr std::string_view kFundFlowsAction = "20118";
constexpr std::string_view kFundFlowWan = "万";  // ten thousand
constexpr std::string_view kFundFlowYi = "亿";   // a hundred million, 10,000 万
// A data row: time, net, main force, large, medium, small.
constexpr std::size_t kFundFlowColumns = 6;
// What the top row shows for a column the answer left empty.
constexpr std::string_view kFundFlowNoValue = "--";

gfx::Size fundFlowTextSize(std::string_view text, const gfx::Font& font) {
  return gfx::FontMetrics::current().measure(text, font);
}

constexpr double kFundFlowAxisFontSize = 12;
constexpr double kFundFlowSmallestAxisFontSize = 8;

}  // namespace

// Create views through here: the constructor passes only the frame to the base, and the background
// and the request flag are set by initdata.
std::shared_ptr<QZRUIFundFlowsView> QZRUIFundFlowsView::create(gfx::Rect frame) {
  auto view = std::make_shared<QZRUIFundFlowsView>(frame);
  view->initdata();
  return view;
}

QZRUIFundFlowsView::QZRUIFundFlowsView(gfx::Rect frame) : qzrHqBaseView(frame) {}

void QZRUIFundFlowsView::initdata() {
  qzrHqBaseView::initdata();
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  ayFundFlowsValues_.clear();
  onSetViewRequest(true);
  fFundFlowsJinE_.clear();
  bCursorLine_ = false;
  Move_ = false;
}

// ---- request and answer -----------------------------------------------------------------

void QZRUIFundFlowsView::onRequestData(bool newStock) {
  if (qzrCommLogOn(8)) qzrCommLog(8, "onRequestData");
  if (bRequest()) sendFundFlowsRequest();
  qzrHqBaseView::onRequestData(newStock);
}

// Both lists go together with the start position, so that rows placed next begin at index 0.
void QZRUIFundFlowsView::clearPoints() {
  ayFundFlowsValues_.clear();
  fFundFlowsJinE_.clear();
  nRequestStart_ = 0;
}

void QZRUIFundFlowsView::sendFundFlowsRequest() {
  const auto& stock = pStockInfo();
  // Without a stock code nothing is sent and the points already held stay.
  if (!stock || !stock->stockCode() || stock->stockCode()->empty()) return;
  const std::string& code = *stock->stockCode();
  if (code != pPreStockCode_) clearPoints();
  pPreStockCode_ = code;

  // After the first load only the last point held is asked again, with whatever follows.
  const std::size_t held = ayFundFlowsValues_.size();
  // With 120 points held this asks from position 119 with a count of 1; with none held, from 0
  // with kMaxPoints.
  const long startPos = held > 0 ? static_cast<long>(held) - 1 : 0;
  const long maxCount = held > 0 ? 1 : static_cast<long>(kMaxPoints);
  nextRequestNo();
  // Remembered because OnCommNotify places the answer's rows from this position on.
  nRequestStart_ = static_cast<std::size_t>(startPos);

  sys::Value dict = sys::Value::object();
  dict["StockCode"] = code;
  dict["StartPos"] = sys::sprintf("%ld", startPos);
  dict["MaxCount"] = sys::sprintf("%ld", maxCount);
  dict["Reqno"] = currentReqno();
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kFundFlowsAction, dict);
}

std::optional<uint64_t> QZRUIFundFlowsView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !IsMyAnswer(*answer, kFundFlowsAction)) return 0;
  const qzrNewMSParse::Grid rows = answer->GetArrayByName("Grid");
  if (rows.size() >= 2) {
    // The rows stand for the positions from the request's StartPos on: a refresh brings the
    // last point held again (with its latest values) before the new ones.
    std::size_t position = std::min(nRequestStart_, ayFundFlowsValues_.size());
    // Row 0 is skipped, as data starts at row 1. If 120 points are held and the request began at
    // 119, row 1 replaces index 119 and row 2 is appended as index 120. A row with too few columns
    // uses up no position, so the lists get no gap.
    for (std::size_t r = 1; r < rows.size() && position < kMaxPoints; ++r) {
      if (rows[r].size() < kFundFlowColumns) continue;
      placeRow(rows[r], position++);
    }
    setNeedsDisplay();
  }
  if (auto owner = qzrdelegate()) owner->qzrhqViewNeedsDisplay(*this);
  return 0;
}

// The row must have at least six columns, and position may be at most the current size: a smaller
// one overwrites, the size itself appends. An empty column is stored as no value, which DrawTop
// shows as "--" and the net line counts as 0.
void QZRUIFundFlowsView::placeRow(const std::vector<std::string>& columns, std::size_t position) {
  auto column = [&](std::size_t k) -> qzrFundFlowsValue::Text {
    if (columns[k].empty()) return std::nullopt;
    return columns[k];
  };
  auto value = std::make_shared<qzrFundFlowsValue>();
  value->setPTime(column(0));
  value->setPJing(column(1));
  value->setPZhuLi(column(2));
  value->setPDaHu(column(3));
  value->setPZhongHu(column(4));
  value->setPSanHu(column(5));
  const float net = NSstringChangFloat(value->pJing());
  if (position < ayFundFlowsValues_.size()) {
    ayFundFlowsValues_[position] = std::move(value);
    fFundFlowsJinE_[position] = net;
  } else {
    ayFundFlowsValues_.push_back(std::move(value));
    fFundFlowsJinE_.push_back(net);
  }
}

void QZRUIFundFlowsView::setHidden(bool hidden) {
  qzrHqBaseView::setHidden(hidden);
  // Set before onRequestData, which asks bRequest() before it sends.
  onSetViewRequest(!hidden);
  onRequestData(false);
}

// ---- texts ------------------------------------------------------------------------------

float QZRUIFundFlowsView::NSstringChangFloat(const std::optional<std::string>& text) {
  // The result is in 万: "320.5万" gives 320.5 and "1.5亿" gives 15000. A number without a unit is
  // taken as it stands, and a missing text gives 0.
  if (!text) return 0;
  std::string_view number(*text);
  bool hundredMillions = false;
  if (number.ends_with(kFundFlowWan)) {
    number.remove_suffix(kFundFlowWan.size());
  } else if (number.ends_with(kFundFlowYi)) {
    number.remove_suffix(kFundFlowYi.size());
    hundredMillions = true;
  }
  float value = static_cast<float>(sys::doubleValue(number));
  if (hundredMillions) value *= 10000.0f;
  return value;
}

// Shortens 万 amounts to whole numbers for the narrow top row, "1234.00万" to "1234万"; other texts,
// such as "1.52亿", keep their decimals.
std::string QZRUIFundFlowsView::ValueSubstring(std::string_view text) {
  if (!text.ends_with(kFundFlowWan)) return std::string(text);
  text.remove_suffix(kFundFlowWan.size());
  return sys::sprintf("%d%@", sys::intValue(text), kFundFlowWan);
}

// Takes a value in 万 and changes to 亿 only beyond 10,000 either way: 12345 reads "1.23亿", while
// exactly 10000 still reads "10000.00万".
std::string QZRUIFundFlowsView::AxisLabelText(float value) {
  const float hundredMillions = value / 10000;
  if (hundredMillions > 1 || hundredMillions < -1) return sys::sprintf("%.2f%@", hundredMillions, kFundFlowYi);
  return sys::sprintf("%@%@", sys::sprintf("%.2f", value), kFundFlowWan);
}

float QZRUIFundFlowsView::GetLeftMargin() const {
  const gfx::Font font = gfx::Font::named("HelveticaNeue", kFundFlowAxisFontSize);
  double widest = 0;
  for (float value : {fMinValue_, fMinValue_ + (fMaxValue_ - fMinValue_) * 0.5f, fMaxValue_}) {
    widest = std::max(widest, fundFlowTextSize(AxisLabelText(value), font).width);
  }
  return static_cast<float>(widest);
}

// Shrinks the font in proportion when the widest label does not fit: 60 needed with 45 of room
// gives size 9. With room for 30 the result would be 6, so the smallest size, 8, is used.
gfx::Font QZRUIFundFlowsView::axisLabelFont() const {
  const double needed = GetLeftMargin();
  const double room = fLeftWidth_;
  double size = kFundFlowAxisFontSize;
  if (needed > room) size = std::max(kFundFlowSmallestAxisFontSize, kFundFlowAxisFontSize * std::max(room, 0.0) / needed);
  return gfx::Font::named("HelveticaNeue", size);
}

// ---- scales -----------------------------------------------------------------------------

void QZRUIFundFlowsView::GetMinAndMax() {
  // The range covers the valid values only (zero is not forced into it); it starts from the
  // first valid one, so an invalid first value never widens it.
  bool any = false;
  // With no valid value both ends stay 0, so the three axis labels read "0.00万".
  fMinValue_ = fMaxValue_ = 0;
  for (float value : fFundFlowsJinE_) {
    if (value == kInvalidValue) continue;
    if (!any) {
      fMinValue_ = fMaxValue_ = value;
      any = true;
    }
    fMinValue_ = std::min(fMinValue_, value);
    fMaxValue_ = std::max(fMaxValue_, value);
  }
}

float QZRUIFundFlowsView::ValueToPoint(float value) const {
  const float top = kTopHeight + 1;
  // Kept at or below top on the screen even in a very low view, because std::clamp needs its lower
  // limit not to exceed the upper one.
  const float bottom = std::max(top, static_cast<float>(bounds().size.height) - 1);
  // A flat range would divide by zero, so its points lie in the middle. Otherwise the maximum maps
  // to top and the minimum to bottom: with top 21, bottom 121 and a range of -20 to 80, the value
  // 30 lands at 71.
  if (fMaxValue_ == fMinValue_) return (top + bottom) / 2;
  const float y = bottom - (value - fMinValue_) / (fMaxValue_ - fMinValue_) * (bottom - top);
  return std::clamp(y, top, bottom);
}

float QZRUIFundFlowsView::pointX(std::size_t index) const {
  return fLeftWidth_ + 1 + static_cast<float>(index) * fTwoPointWidth_;
}

// ---- drawing ----------------------------------------------------------------------------

void QZRUIFundFlowsView::drawRect(gfx::Context& context, gfx::Rect rect) {
  qzrHqBaseView::drawRect(context, rect);
  context.save();
  // Set only while drawing; the helpers below reach the context through it, and DrawBG,
  // DrawCurLine and DrawTop use it without a null test.
  context_ = &context;
  context.setAlpha(1);
  const gfx::Rect area = bounds();
  // Must come first, or the other steps would work with the range and slot width of the previous
  // drawing.
  DrawMap(area);
  DrawBG(area);
  DrawCurLine(area);
  DrawTop(area);
  context_ = nullptr;
  context.restore();
}

void QZRUIFundFlowsView::DrawMap(gfx::Rect rect) {
  GetMinAndMax();
  // The trend chart's slot count; until the owner has one, a trading day's minutes.
  const int32_t slots = nMaxCount_ < 2 ? kDefaultMaxCount : nMaxCount_;
  // Slots divide the width right of the axis: 530 wide with an axis at 50 and 240 slots gives 2
  // per point.
  fTwoPointWidth_ = (static_cast<float>(rect.size.width) - fLeftWidth_) / static_cast<float>(slots);
  DrawPointChangeLineMap(fFundFlowsJinE_, ayFundFlowsValues_.size());
}

void QZRUIFundFlowsView::DrawLine(gfx::Point first, gfx::Point second, const gfx::Color& color) {
  if (!context_ || first == second) return;
  context_->setStrokeColor(color);
  context_->setLineWidth(1.0);
  context_->strokeLine(first, second);
}

void QZRUIFundFlowsView::DrawPointChangeLineMap(std::span<const float> values, std::size_t count) {
  count = std::min(count, values.size());
  if (count < 2) return;
  const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
  const gfx::Color down = qzrThemeColor::qzrThemeHQDownColor();
  float x = pointX(0);
  gfx::Point previous{x, ValueToPoint(values[0])};
  for (std::size_t i = 1; i < count; ++i) {
    const float value = values[i];
    if (value == kInvalidValue) continue;
    x += fTwoPointWidth_;
    const gfx::Point point{x, ValueToPoint(value)};
    // Each segment takes its colour from the value at its right end; zero counts as down.
    DrawLine(previous, point, value > 0 ? up : down);
    previous = point;
  }
}

void QZRUIFundFlowsView::DrawBG(gfx::Rect rect) {
  gfx::Context& context = *context_;
  const double height = rect.size.height;
  context.setAlpha(0.5);
  context.setStrokeColor(gfx::Color::white());
  context.setLineWidth(1.0);
  context.strokeLine({fLeftWidth_, kTopHeight}, {fLeftWidth_, height});

  context.setAlpha(1);
  // Red figures on the quote background, lightened where pure red would not read.
  context.setFillColor(gfx::readableOn(gfx::Color::rgba(1, 0, 0), qzrThemeColor::qzrThemeBackgroundColorHQ()));
  const gfx::Font font = axisLabelFont();
  auto label = [&](float value, auto top) {
    const std::string text = AxisLabelText(value);
    const gfx::Size size = fundFlowTextSize(text, font);
    // Ending at the axis; one still too wide runs over it rather than losing its sign.
    context.drawText(text, {std::max(0.0, fLeftWidth_ - size.width), top(size)}, font);
  };
  label(fMaxValue_, [](gfx::Size) { return static_cast<double>(kTopHeight); });
  label(fMinValue_ + (fMaxValue_ - fMinValue_) * 0.5f,
        [&](gfx::Size) { return (height - kTopHeight) * 0.5 + kTopHeight - 10; });
  label(fMinValue_, [&](gfx::Size size) { return height - size.height; });
}

void QZRUIFundFlowsView::DrawCurLine(gfx::Rect rect) {
  if (!bCursorLine_) return;
  // The cursor is held within the drawn points and written back, so DrawTop, which runs
  // afterwards, reads the same place. With the axis at 50, a slot width of 2 and 100 points, a
  // touch at 300 moves to 250 and one at 40 moves to 51.
  const float span = fTwoPointWidth_ * static_cast<float>(ayFundFlowsValues_.size());
  double x = pCurPoint_.x;
  if (x <= fLeftWidth_) x = fLeftWidth_ + 1;
  if (x >= fLeftWidth_ + 1 + span) x = fLeftWidth_ + span;
  pCurPoint_.x = x;
  gfx::Context& context = *context_;
  context.setStrokeColor(gfx::Color::white());
  context.setLineWidth(1.0);
  context.strokeLine({x, kTopHeight}, {x, rect.size.height});
}

void QZRUIFundFlowsView::DrawTop(gfx::Rect) {
  gfx::Context& context = *context_;
  const gfx::Font font = gfx::Font::named("HelveticaNeue", ui::isPad() ? 15 : 10.5);
  const double top = kTopHeight - fundFlowTextSize("-", font).height;
  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  struct Field {
    std::string_view label;
    const qzrFundFlowsValue::Text* value;
    gfx::Color color;
  };
  std::vector<Field> fields = {{"净", nullptr, gfx::Color::rgba(1, 1, 0)},
                               {"主", nullptr, gfx::Color::white()},
                               {"大", nullptr, setting.kLineUpColor()},
                               {"中", nullptr, setting.kLineDownColor()},
                               {"散", nullptr, gfx::Color::white()}};
  const std::size_t count = ayFundFlowsValues_.size();
  const bool atPoint = fTwoPointWidth_ > 0 && count > 0;
  if (atPoint) {
    // The point under the cursor, whether the cursor line shows or not; off the points, the
    // last one.
    const double slot = (pCurPoint_.x - fLeftWidth_) / fTwoPointWidth_;
    // The range test comes before the cast, since a negative double cannot be turned into an
    // index. With the axis at 50 and slots of 2, x 51 gives point 0; with 100 points, x 250 gives
    // slot 100, which is past the end, so point 99 is shown.
    const std::size_t index = slot > -1 && slot < static_cast<double>(count) ? static_cast<std::size_t>(std::max(slot, 0.0))
                                                                             : count - 1;
    const qzrFundFlowsValue& point = *ayFundFlowsValues_[index];
    fields[0].value = &point.pJing();
    fields[1].value = &point.pZhuLi();
    fields[2].value = &point.pDaHu();
    fields[3].value = &point.pZhongHu();
    fields[4].value = &point.pSanHu();
  }
  double x = fLeftWidth_;
  for (const Field& field : fields) {
    std::string text;
    // The three texts are "-净" with no points held, "净1234万" with a value, and "净--" where the
    // column came empty.
    if (!atPoint) {
      text = sys::sprintf("-%@", field.label);
    } else if (*field.value) {
      text = sys::sprintf("%@%@", field.label, ValueSubstring(**field.value));
    } else {
      text = sys::sprintf("%@%@", field.label, kFundFlowNoValue);
    }
    context.setFillColor(gfx::readableOn(field.color, qzrThemeColor::qzrThemeBackgroundColorHQ()));
    context.drawText(text, {x, top}, font);
    x += fundFlowTextSize(text, font).width + 2;
  }
}

// ---- touch ------------------------------------------------------------------------------

void QZRUIFundFlowsView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  const gfx::Point point = touches.front()->locationInView(this);
  // Positions left of or above the view are ignored, so the cursor stays at its last place inside.
  if (!(point.x > 0 && point.y > 0)) return;
  pCurPoint_ = point;
  if (auto owner = qzrdelegate()) owner->MoveFenshiCurLine(point);
  Move_ = true;
  setNeedsDisplay();
}

void QZRUIFundFlowsView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  pCurPoint_ = touches.front()->locationInView(this);
  // A tap toggles the cursor line, while the end of a drag leaves it on whatever it was before.
  // Move_ tells the two apart and is cleared on both ways out, or the next tap would count as a
  // drag.
  bCursorLine_ = !bCursorLine_;
  if (Move_) bCursorLine_ = true;
  if (auto owner = qzrdelegate()) {
    if (ui::isPad() || !Move_) {
      owner->ShowFenshiCurLine(bCursorLine_, pCurPoint_);
    } else {
      // On a phone the end of a drag keeps the trend chart's cursor where the drag left it.
      Move_ = false;
      setNeedsDisplay();
      return;
    }
  }
  Move_ = false;
  setNeedsDisplay();
}
