/*
 * Models one chart pane: it finds the value range of the visible bars and indicator lines and
 * converts between values, vertical positions and text. drawBackGround has to run before the
 * calculations, because the stroke room, the cursor value and the number of bars to request are
 * measured from the rectangle it stores. setDrawcursor then sets the window and calls
 * CalculateValue, which resets the range, widens it and pads it, and only after that is the cursor
 * turned into a value. MaxValue_ and MinValue_ are the state these steps share. Bars are fetched
 * from the owner at each use, not kept here.
 */
#include "charts/qzr_tech_pane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_setting.h"
#include "charts/tech_math.h"

namespace {

// Fits int32_t only up to power 9, so setDiv checks its argument before storing it. A power of 0
// or less gives 1.
int32_t powerOfTen(int32_t power) {
  int32_t v = 1;
  for (int32_t i = 0; i < power; ++i) v *= 10;
  return v;
}

constexpr int32_t kMaxDivPower = 9;  // 10^9 is the largest power of ten in 32 bits

}  // namespace

qzrTechPane::qzrTechPane() { initdata(); }

// The owner and the price scale stored by setDiv survive this reset; lDiv_ stays 1 until
// applyValueScale runs again.
void qzrTechPane::initdata() {
  KLineCellWidth_ = 0;
  KLineWidth_ = 0;
  YAxisWidth_ = 0;
  KLineCursor_ = {};
  KLineDrawCursor_ = false;
  KLineStart_ = 0;
  KLineCount_ = 2147483647;
  techName_.clear();
  techParamSet_.reset();
  recycleLines();
  MaxValue_ = 0;
  MinValue_ = 2147483647;
  KLineAxisStyle_ = 3;
  KLineZhibiao_ = kTechKLine;
  bIsShowCheDan_ = true;
  lDiv_ = 1;
  lDecimal_ = 0;
  KLineDrawRect_ = {};
  KLineParamRect_ = {};
  KLineCycleStyle_ = 0;
  bIsDrawParams_ = true;
  fKLineViewChangeHeight_ = 0;
  kLineOutFund_ = 0;
}

// Drops lines, range and text scale but keeps the indicator, the window and the layout.
void qzrTechPane::onClearData() {
  recycleLines();
  MaxValue_ = 0;
  MinValue_ = 2147483647;
  lDiv_ = 1;
  lDecimal_ = 0;
}

// The fallback is static because a reference is returned. The lock ends with the call, so the
// owner must stay alive while the caller uses the list.
const std::vector<qzrTechValue>& qzrTechPane::bars() const {
  static const std::vector<qzrTechValue> kNone;
  auto owner = techView_.lock();
  return owner ? owner->qzrTechObjAyValue(*this) : kNone;
}

void qzrTechPane::setKLineZhibiao(int32_t id) {
  KLineZhibiao_ = id;
  initZhibiaoData();
}

void qzrTechPane::setKLineCellWidth(int32_t points) {
  if (points >= 1 && points != KLineCellWidth_) KLineCellWidth_ = points;
}

// An out-of-range power leaves both old values in place. The price scale is stored even while an
// indicator with its own scale is shown, ready for when the pane returns to price units.
void qzrTechPane::setDiv(int32_t power, int32_t decimals) {
  if (power < 0 || power > kMaxDivPower) return;
  priceDivPower_ = power;
  priceDecimal_ = decimals;
  applyValueScale();
}

void qzrTechPane::applyValueScale() {
  const qzrTechIndicator* row = qzrFindTechIndicator(KLineZhibiao_);
  // An indicator without a table row is treated as being in price units.
  const qzrTechValueScale scale = row ? row->scale : qzrTechValueScale{true, 0, 0};
  if (scale.priceUnits) {
    lDiv_ = powerOfTen(priceDivPower_);
    lDecimal_ = priceDecimal_;
  } else {
    lDiv_ = powerOfTen(scale.power);
    lDecimal_ = scale.decimals;
  }
}

void qzrTechPane::initZhibiaoData() {
  // The range starts inverted, maximum below minimum, so that the first value met sets both ends.
  MaxValue_ = -2147483648LL;
  MinValue_ = 2147483647;
  techName_ = qzrTechIndexName(KLineZhibiao_);
  const qzrTechIndicator* row = qzrFindTechIndicator(KLineZhibiao_);
  // With the minimum preset to 0, the axis includes 0 even if the values drawn are far above it.
  if (row && row->volumeRange) MinValue_ = 0;
  if (row && row->percentRange) {
    MaxValue_ = 10000;
    MinValue_ = 0;
  }
  applyValueScale();
  // An indicator may borrow another's parameter set through paramSetId. As CalculateValue comes
  // through here, a set given to setTechParamSet lasts only until the next calculation.
  initParams(row && row->paramSetId ? row->paramSetId : KLineZhibiao_);
}

void qzrTechPane::initParams(int32_t id) {
  techParamSet_ = qzrTechSetting::getInstance().paramSet(id);
}

// Counts the entries from KLineStart_ that exist: 100 entries, start 80 and count 50 give 20, and
// a start past the end gives 0. Callers index from KLineStart_, so it must not be negative.
int32_t qzrTechPane::visibleCount(std::size_t total) const {
  const int64_t rest = static_cast<int64_t>(total) - KLineStart_;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(rest, KLineCount_)));
}

void qzrTechPane::CalculateValue() {
  initZhibiaoData();
  if (KLineZhibiao_ == kTechVOL) CalculateVolMaxMinValue();
  if (KLineZhibiao_ == kTechKLine) {
    CalculateKLineValues();
    CalculatePriceMaxMinValue();
  }
  if (kLineOutFund_ == 0) {
    CalculateParamValues();
    CalculateParamMaxMinValue();
  }
  // Padding comes last, since it is a share of the final range and later widening would change the
  // scale it was worked out for.
  if (KLineZhibiao_ == kTechKLine) LeaveStrokeRoom();
}

void qzrTechPane::LeaveStrokeRoom() {
  const double height = KLineDrawRect_.height();
  if (MaxValue_ <= MinValue_ || !(height > 4 * kQzrKLineStrokeRoom)) return;
  // The range that maps the values drawn to the rectangle less the room at either end.
  const double range = static_cast<double>(MaxValue_ - MinValue_);
  // A range of 1000 on a height of 104 gives 1000 * 2 / 100 = 20. The padded range of 1040 then
  // maps 10 units to a point, so 20 units are the 2 points wanted.
  const auto pad = static_cast<int64_t>(std::ceil(range * kQzrKLineStrokeRoom / (height - 2 * kQzrKLineStrokeRoom)));
  MaxValue_ += pad;
  // Prices are not below 0: an axis reading less than nothing would say nothing true.
  MinValue_ = MinValue_ >= 0 ? std::max<int64_t>(MinValue_ - pad, 0) : MinValue_ - pad;
}

void qzrTechPane::CalculateVolMaxMinValue() {
  MaxValue_ = 0;
  MinValue_ = 0;
  const auto& all = bars();
  const int32_t n = visibleCount(all.size());
  for (int32_t k = 0; k < n; ++k) {
    const uint64_t u = tech::truncSat<uint64_t>(all[KLineStart_ + k].ulTotal_h);
    // The total is capped at INT64_MAX because the range is signed.
    MaxValue_ = std::max(MaxValue_, static_cast<int64_t>(std::min<uint64_t>(u, INT64_MAX)));
  }
}

void qzrTechPane::CalculateKLineValues() {
  MaxValue_ = -2147483648LL;
  MinValue_ = 2147483647;
  const auto& all = bars();
  const int32_t n = visibleCount(all.size());
  for (int32_t k = 0; k < n; ++k) {
    const auto& bar = all[KLineStart_ + k];
    MaxValue_ = std::max<int64_t>(MaxValue_, bar.nHighPrice);
    MinValue_ = std::min<int64_t>(MinValue_, bar.nLowPrice);
  }
}

void qzrTechPane::CalculatePriceMaxMinValue() {
  CalculateKLineValues();
  if (kLineOutFund_ != 2) return;
  const auto& all = bars();
  const int32_t n = visibleCount(all.size());
  for (int32_t k = 0; k < n; ++k) {
    // In this mode ulTotal_h shares the price axis, so it has to widen the range as well.
    const int64_t y = tech::trunc64(all[KLineStart_ + k].ulTotal_h);
    MaxValue_ = std::max(MaxValue_, y);
    MinValue_ = std::min(MinValue_, y);
  }
}

void qzrTechPane::CalculateParamMaxMinValue() {
  for (const Line& line : ayParamsValue_) {
    const int32_t n = visibleCount(line.size());
    for (int32_t k = 0; k < n; ++k) {
      const int64_t v = line[KLineStart_ + k];
      // The no-value marker is not a reading; counting it would stretch the range to the marker.
      if (v == tech::kNoValue) continue;
      MaxValue_ = std::max(MaxValue_, v);
      MinValue_ = std::min(MinValue_, v);
    }
  }
  // BOLL is drawn on the scale of the bars too. CalculateKLineValues overwrites the range, so the
  // range of the lines is saved first and merged back afterwards.
  if (KLineZhibiao_ == kTechBOLL) {
    const int64_t top = MaxValue_, bottom = MinValue_;
    CalculateKLineValues();
    MaxValue_ = std::max(MaxValue_, top);
    MinValue_ = std::min(MinValue_, bottom);
  }
}

// The end index is exclusive: 40 to 100 shows 60 bars. A refused call changes nothing.
bool qzrTechPane::setDrawcursor(bool show, gfx::Point point, int32_t curIndex, int32_t start, int32_t end) {
  if (KLineCellWidth_ < 1 || end - start < 1 || bars().empty()) return false;
  KLineCount_ = end - start;
  KLineStart_ = start;
  KLineCurIndex_ = curIndex;
  KLineDrawCursor_ = show;
  KLineCursor_ = point;
  CalculateValue();
  onGetCursorValue();
  return true;
}

// Adds the longest warm-up to the bars that fill the width. Cells wider than 4 points count as 4,
// so more bars are requested than fit: width 300, cell width 6 and a longest parameter of 26 give
// 75 + 26 = 101.
int32_t qzrTechPane::getNeedNumber() const {
  int64_t p = 0;
  int64_t m = 0;
  if (techParamSet_) {
    const auto& ps = techParamSet_->ayParams();
    const std::size_t n = std::min<std::size_t>(std::max(0, techParamSet_->valueNums()), ps.size());
    for (std::size_t i = 0; i < n; ++i) p = std::max<int64_t>(p, ps[i]);
    if (KLineZhibiao_ == kTechMACD && ps.size() >= 3) m = static_cast<int64_t>(ps[2]) + ps[0] - 2;
  }
  double width = KLineDrawRect_.width();
  if (!bShowLeftInSide_) width += YAxisWidth_;
  const int64_t w = static_cast<int64_t>(width);
  const int64_t c = std::clamp(KLineCellWidth_, 1, 4);
  return static_cast<int32_t>(w / c + std::max(p, m));
}

// The maximum lies at the top: with a range of 100 to 200, top 10 and height 50, the value 150
// lands at 35. Values outside the range are held at the nearer edge, and an empty range gives the
// top instead of dividing by 0.
double qzrTechPane::ValueToVertPos(const gfx::Rect& rect, int64_t value) const {
  const double top = rect.y();
  if (MaxValue_ == MinValue_) return top;
  const double y = top + rect.height() * static_cast<double>(MaxValue_ - value) /
                             static_cast<double>(MaxValue_ - MinValue_);
  return std::clamp(y, top, top + rect.height());
}

// Inverse of ValueToVertPos. A cursor outside the drawing rectangle leaves the last value
// unchanged.
void qzrTechPane::onGetCursorValue() {
  const double top = KLineDrawRect_.y();
  const double height = KLineDrawRect_.height();
  const double y = KLineCursor_.y;
  if (y < top || y > top + height || height <= 0) return;
  const double v = static_cast<double>(MaxValue_) -
                   (y - top) * static_cast<double>(MaxValue_ - MinValue_) / height;
  // The range is still inverted if no value was found, and std::clamp needs its lower bound first,
  // hence the min and max.
  KLineCursorValue_ = std::clamp(tech::trunc64(v), std::min(MinValue_, MaxValue_), std::max(MinValue_, MaxValue_));
}

std::string qzrTechPane::getValueString(int64_t value) const {
  // Volumes are handled before the no-value test, so that marker is not recognised in a volume
  // pane.
  if (KLineZhibiao_ == kTechVOL) return qzrAmountStringU(static_cast<uint64_t>(value));
  if (value == tech::kNoValue) return "-";
  const qzrTechIndicator* row = qzrFindTechIndicator(KLineZhibiao_);
  if (row && row->scale.volumeText) return qzrAmountString(value);
  // An indicator's 0 is a value (a flat RSI, a MACD crossing); only a price of 0 is none.
  if (value == 0 && KLineZhibiao_ != kTechKLine) return lDecimal_ < 1 ? "0" : fmt::format("{:.{}f}", 0.0, lDecimal_);
  return qzrPriceString(value, 0, lDecimal_, lDiv_);
}

bool qzrTechPane::cycleHasClock() const {
  switch (KLineCycleStyle_) {
    case 1: case 2: case 3: case 4: case 8: case 90:
      return true;
    default:
      return false;
  }
}

std::string qzrTechPane::getTimeString(uint32_t t) const {
  if (cycleHasClock()) {
    // A month below 10 arrives as seven digits; the two-digit format restores its zero.
    return fmt::format("{:02d}/{:02d} {:02d}:{:02d}", t / 1000000, (t % 1000000) / 10000, (t % 10000) / 100, t % 100);
  }
  return fmt::format("{:4d}/{:02d}/{:02d}", t / 10000, (t % 10000) / 100, t % 100);
}

// Takes the parameter strip off the top, then optionally a strip of equal height off the bottom.
// With h 12, a pane 200 high keeps 186 and, when the lowest bit of KLineAxisStyle_ is set, 172.
bool qzrTechPane::drawBackGround(const gfx::Rect& paneRect, double /*alpha*/) {
  const double h = qzrTechSetting::getInstance().chinaTxtSize().height;
  gfx::Rect draw = paneRect;
  if (!bShowLeftInSide_) draw = gfx::Rect(draw.x() + YAxisWidth_, draw.y(), draw.width() - YAxisWidth_, draw.height());
  KLineParamRect_ = gfx::Rect(draw.x(), draw.y(), draw.width(), h + 2).inset(1, 1);
  draw = gfx::Rect(draw.x(), draw.y() + h + 2, draw.width(), draw.height() - (h + 2));
  if (KLineAxisStyle_ & 1) draw.size.height -= h + 2;
  // Stored before the size test, so the rectangles are replaced even when the result is false.
  KLineDrawRect_ = draw;
  if (draw.width() <= 0 || draw.height() <= 0) return false;
  if (!bIsDrawParams_) {
    KLineDrawRect_.origin.y = KLineParamRect_.y();
    KLineDrawRect_.size.height += KLineParamRect_.height();
  }
  if (fKLineViewChangeHeight_ > 0) {
    KLineDrawRect_.origin.y += fKLineViewChangeHeight_;
    KLineDrawRect_.size.height -= 2 * fKLineViewChangeHeight_;
  }
  return true;
}

