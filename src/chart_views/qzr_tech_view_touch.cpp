// qzrTechView, interactive side: the drawing pass over the panes, the button layout, the tip
// box and history button, touches (cursor, double tap, drag paging, two-finger zoom), the
// zoom buttons, the cycle and indicator picker and the value editor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart_views/qzr_tech_view.h"
#include "charts/qzr_kline_bars.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_setting.h"
#include "core/qzr_ui_ext.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/sys/value_text.h"
#include "platform/ui/device.h"

namespace {

// The widest zoom level.
constexpr int16_t kTechTouchTopZoom = 5;

// One picker row's height when the picker's height is computed.
constexpr double kTechTouchPickerRow = 30;
// The popup pickers and the docked one share this width. It has the same value as
// kQzrTechDockedPickerWidth in the header, so a change to one has to be made to the other as well.
constexpr double kTechTouchPickerWidth = 70;
// Indicator and cycle button size.
constexpr double kTechTouchButtonWidth = 49;
// setBtnFrame and drawRect use this size to frame the cycle and indicator buttons, and the popup
// pickers open 2 points to the right of whichever button was tapped.
constexpr double kTechTouchButtonHeight = 19;
// The least room between a tip-box label and its value.
constexpr double kTechTipGap = 4;

// Custom cycle lengths and indicator parameters the editor accepts.
constexpr long kTechTouchMinValue = 1;
// The length test in techTouchAccepted lets four characters through, so this limit is what refuses
// "1000", while "0999" still counts as 999.
constexpr long kTechTouchMaxValue = 999;
// The text spells out the two limits above, so it has to change together with them.
constexpr const char* kTechTouchBadValue = "请输入1到999之间的整数";

bool techTouchVerbose() { return (qzrLogMask() & kQzrLogDetails) != 0; }

// An editor value as a whole number in the accepted range; nothing otherwise.
std::optional<long> techTouchAccepted(const std::string& text) {
  // Blanks around the number are forgiven; anything else that is not a digit refuses the whole
  // text.
  const std::string trimmed = sys::trimWhitespace(text);
  // The length cap keeps the sum below at 9999 or less, so the multiplication cannot overflow
  // however long the typed text is.
  if (trimmed.empty() || trimmed.size() > 4) return std::nullopt;
  long value = 0;
  for (char c : trimmed) {
    // Signs and decimal points end here too, so "-5" and "1.5" are refused instead of being read
    // in part.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // The range is tested on the number, not on the text: "0020" passes as 20, while "0" fails.
  if (value < kTechTouchMinValue || value > kTechTouchMaxValue) return std::nullopt;
  return value;
}

// Rise, fall or level colour of a price against a reference.
gfx::Color techTouchPriceColor(int64_t price, int64_t reference) {
  // Both arguments must be raw prices on the same scale, because they are compared as integers
  // with no rounding.
  if (price > reference) return qzrThemeColor::qzrThemeHQUpColor();
  if (price < reference) return qzrThemeColor::qzrThemeHQDownColor();
  return qzrThemeColor::qzrThemeHQBalanceColor();
}

double techTouchDistance(gfx::Point a, gfx::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// ---- helpers ------------------------------------------------------------------------------

bool qzrTechView::isFund() const {
  // Without a security the chart counts as not a fund, so the cycle button stays available.
  const auto& stock = pStockInfo();
  return stock && qzrIsFundMarketType(stock->stockType());
}

qzrPriceScale qzrTechView::priceScale() const {
  // Before a security is set the type passed is 0, and the power and decimals come from whatever
  // head and quote record are held at that moment.
  const auto& stock = pStockInfo();
  return qzrHeadPriceScale(stock ? stock->stockType() : 0, {techHead_.ucDivPower, techHead_.ucDecimal},
                           PriceData_.ucDecimal);
}

void qzrTechView::hidePicker() {
  // The picker is hidden, not destroyed: ensurePicker hands the same object out again, and its
  // last frame still places the custom-cycle editor.
  if (pickerView_) pickerView_->setHidden(true);
}

void qzrTechView::hideEditor() {
  if (editView_) editView_->setHidden(true);
}

// The frame counts only when the picker is first made. An existing picker keeps its old frame, so
// the callers set tag and frame themselves after this call.
qzrUIPickerView& qzrTechView::ensurePicker(gfx::Rect frame) {
  if (!pickerView_) {
    pickerView_ = std::make_shared<qzrUIPickerView>(frame);
    // This needs the shared object that create() makes, so the picker cannot be made from the
    // constructor.
    auto self = std::static_pointer_cast<qzrTechView>(sharedView());
    // The pointer shares ownership with the chart but points at its delegate base, which is why it
    // is built from both self and this.
    pickerView_->setPickerDelegate(std::shared_ptr<qzrPickerViewDelegate>(self, static_cast<qzrPickerViewDelegate*>(this)));
    addSubview(pickerView_);
  }
  return *pickerView_;
}

// ---- drawing pass ---------------------------------------------------------------------------

bool qzrTechView::drawPane(qzrTechObj& pane, const gfx::Rect& rect, gfx::Context& context) {
  // The background goes first because the bars are painted over it. The pane then takes the cursor
  // and the visible range, and only a YES from that step lets drawKLine run, so a pane without
  // drawable bars still shows its frame.
  pane.drawBackGround(rect, 1.0, context);
  const bool drawn = pane.setDrawcursor(range_.TechCursorDraw, TechCursorPoint(), static_cast<int32_t>(range_.TechCurIndex),
                                        static_cast<int32_t>(range_.TechStartIndex), static_cast<int32_t>(range_.TechEndIndex));
  if (drawn) pane.drawKLine(1.0, context);
  return drawn;
}

void qzrTechView::drawRect(gfx::Context& context, gfx::Rect rect) {
  qzrHqBaseView::drawRect(context, rect);
  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  // The stored rectangle is reused outside the pass: the tip box, both popup pickers and the
  // editor are placed by it, so it must be set before any of them.
  KLineDrawRect_ = rect;
  KLineDrawRect_.origin.y += setting.chinaTxtSize().height + 2;

  gfx::Rect paneArea = rect;
  if (needPickerView_) {
    // One row more than the list is reckoned, capped by the chart height and then cut by 20. Ten
    // indicators give 11 * 30 - 20 = 310 points when the chart is tall enough.
    const double height = std::min((static_cast<double>(ayZhiBiao_.size()) + 1) * kTechTouchPickerRow,
                                   KLineDrawRect_.height()) - 20;
    qzrUIPickerView& picker = ensurePicker({});
    // The tag must be set before the reload, since the picker callbacks choose between the cycle
    // and indicator lists by it.
    picker.setTag(kQzrTechPickerIndicatorTag);
    picker.setFrame(gfx::Rect(KLineDrawRect_.width() - kTechTouchPickerWidth, 0, kTechTouchPickerWidth, height));
    picker.reloadAllComponents();
    picker.setHidden(false);
    picker.setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    // The picker was placed by the full width just above, so the chart may only be narrowed now.
    // Both rectangles lose the same strip, and the floor of 0 keeps a very narrow view from
    // getting a negative width.
    KLineDrawRect_.size.width = std::max(0.0, KLineDrawRect_.width() - kTechTouchPickerWidth);
    paneArea.size.width = std::max(0.0, paneArea.width() - kTechTouchPickerWidth);
  }

  // The range has to be current before a pane is drawn, because drawPane passes its start, end and
  // cursor indexes on to the pane.
  CalculateDrawIndex(kQzrKLineRangeKeep);
  // The panes are cut from paneArea, which still holds the parameter row, and not from
  // KLineDrawRect_. A pane that has no rectangle here is skipped below.
  const QzrKLinePaneRects rects = qzrKLinePaneRects(KLineMapNum_, paneArea, true);
  const bool fund = isFund();

  // Every pane draws with the chart's display options; axis labels inside the chart take the
  // given axis style.
  const auto prepare = [this](qzrTechObj& pane, int32_t insideAxisStyle) {
    pane.setBIsDrawParams(bShowTechParams_);
    pane.setBShowLeftInSide(bShowLeftInSide_);
    pane.setBShowMaxMin(bShowMaxMin_);
    // With outside labels the style is left alone, so the pane keeps the one it already has.
    if (bShowLeftInSide_) pane.setKLineAxisStyle(insideAxisStyle);
  };

  // The indicator button stands on the indicator pane, or on the volume pane without one;
  // funds never show it.
  bool buttonPlaced = false;
  if (TechObjMACD_ && !TechObjMACD_->isHidden() && rects.indicator) {
    qzrTechObj& pane = *TechObjMACD_;
    prepare(pane, 0);
    drawPane(pane, *rects.indicator, context);
    setQzrTitle(*btnZhiBiao_, pane.techName());
    btnZhiBiao_->setFrame(gfx::Rect(rects.indicator->minX(), rects.indicator->minY(), kTechTouchButtonWidth,
                                    kTechTouchButtonHeight));
    btnZhiBiao_->setHidden(false);
    buttonPlaced = true;
  } else {
    // Without an indicator pane the button is shown again for everything but funds, and the volume
    // branch below then gives it its title and place.
    btnZhiBiao_->setHidden(fund);
  }

  if (TechObjVol_ && !TechObjVol_->isHidden() && rects.volume) {
    qzrTechObj& pane = *TechObjVol_;
    prepare(pane, 0);
    drawPane(pane, *rects.volume, context);
    // The volume pane takes the button only when the indicator pane has not, so the button is
    // framed once in a pass.
    if (!buttonPlaced) {
      setQzrTitle(*btnZhiBiao_, pane.techName());
      btnZhiBiao_->setFrame(
          gfx::Rect(rects.volume->minX(), rects.volume->minY(), kTechTouchButtonWidth, kTechTouchButtonHeight));
      btnZhiBiao_->setHidden(fund);
    }
  }

  // This stays empty when the price pane is not drawn; onDrawHisBtn receives it in either case.
  gfx::Rect priceRect;
  if (TechObjPKLine_ && !TechObjPKLine_->isHidden() && rects.price) {
    qzrTechObj& pane = *TechObjPKLine_;
    priceRect = *rects.price;
    prepare(pane, 3);
    // drawPane must stay first in this condition. Behind the fund or iPad test it would be skipped
    // for ordinary securities and their price pane would stay blank.
    if (drawPane(pane, priceRect, context) && fund && ui::isPad()) {
      const int32_t type = pStockInfo() ? pStockInfo()->stockType() : 0;
      pane.onDrawOutFundParams_ipadAdd(context, &PriceData_, techHead_, qzrIsMoneyFundMarketType(type));
    }
    // The buttons follow the price rectangle even when the pane had no bars to draw, so the cycle
    // can still be changed on an empty chart.
    setBtnFrame(priceRect);
  }

  // The buttons were framed during the pass: their titles follow now, not a frame later.
  for (const auto& button : {btnZoomIn_, btnZoomOut_, btnCycle_, btnZhiBiao_}) button->layoutIfNeeded();

  // Both boxes are forgotten before the cursor test. Otherwise the boxes of an earlier pass would
  // keep hiding zoom buttons, and the history box would still take taps after the cursor is
  // switched off.
  tipBox_ = gfx::Rect::null();
  rcHisTrend_ = gfx::Rect::null();
  if (range_.TechCursorDraw) {
    onDrawTips(context, rect);
    if (bShowHisBtn_) onDrawHisBtn(priceRect, context);
  }
  // A zoom button under the tip box or the red 分时 box steps aside while the box is shown:
  // the box's figures stay whole, the 分时 box is seen and taken by a tap, and a tap there does
  // not zoom what the customer is reading.
  for (const auto& button : {btnZoomIn_, btnZoomOut_}) {
    const bool underTips = !tipBox_.isNull() && tipBox_.intersects(button->frame());
    const bool underHistory = !rcHisTrend_.isNull() && rcHisTrend_.intersects(button->frame());
    // This runs in each pass, so a button comes back as soon as neither box covers it.
    button->setHidden(underTips || underHistory);
  }
}

void qzrTechView::setBtnFrame(gfx::Rect rect) {
  // The zoom buttons hang on the lower right corner of the pane: with a right edge of 320 and a
  // bottom of 200 they take x 200 to 230 and x 240 to 270, both at y 160 to 190.
  btnZoomIn_->setFrame(gfx::Rect(rect.maxX() - 120, rect.maxY() - 40, 30, 30));
  btnZoomOut_->setFrame(gfx::Rect(rect.maxX() - 80, rect.maxY() - 40, 30, 30));
  btnCycle_->setFrame(gfx::Rect(0, 0, kTechTouchButtonWidth, kTechTouchButtonHeight));
  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  // The two custom cycles replace the table name by their stored length, so a stored count of 3
  // days reads "3日线".
  std::string title = qzrKLineCycleName(KLineCycleStyle_);
  if (KLineCycleStyle_ == kQzrCycleCustomDays) {
    title = sys::sprintf("%ld日线", static_cast<long>(setting.nTechCustomDay()));
  } else if (KLineCycleStyle_ == kQzrCycleCustomMinutes) {
    title = sys::sprintf("%ld分钟", static_cast<long>(setting.nTechCustomMin()));
  }
  setQzrTitle(*btnCycle_, title);
  btnCycle_->setHidden(isFund());
}

void qzrTechView::onDrawTips(gfx::Context& context, gfx::Rect) {
  const int64_t count = static_cast<int64_t>(ayTechValue_.size());
  const int64_t cur = range_.TechCurIndex;
  // Every early return leaves tipBox_ null, as drawRect has just reset it. The index test matters
  // because paging and GetHisDate may park the cursor one past the last bar.
  if (isFund() || !bShowTips_ || count < 1 || !TechObjPKLine_ || cur < 0 || cur >= count) return;
  const qzrTechValue& bar = ayTechValue_[static_cast<std::size_t>(cur)];
  // The oldest bar has none before it and is compared with itself, so its change and rate are
  // measured from its own close.
  const qzrTechValue& ref = ayTechValue_[static_cast<std::size_t>(cur > 0 ? cur - 1 : 0)];
  const int64_t refClose = ref.nClosePrice;
  // The rate divides by this close, so a reference of zero gives no box at all.
  if (refClose == 0) return;

  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  const gfx::Font& font = setting.drawTxtFont();
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  // The pane height is shared among the eight rows, with an upper limit on the step. A height of
  // 98 gives r = 10, a step of 12 and a box of 99; a height of 258 gives r = 30, so the step stays
  // at 22 and the box at 8 * 22 + 3 = 179.
  const double r = (TechObjPKLine_->getDrawRect().height() - 18) / 8;
  const double rowStep = r > 20 ? 22 : r + 2;
  const double boxHeight = r > 20 ? 179 : (r + 2) * 8 + 3;

  const qzrTechObj& price = *TechObjPKLine_;
  // The change as the two closes print, so 涨 is 收 less the reference close shown; the rate
  // is the closes' own.
  const int64_t change = qzrPrintedChange(bar.nClosePrice, refClose, price.lDecimal(), price.lDiv());
  const gfx::Color closeColor = techTouchPriceColor(bar.nClosePrice, refClose);
  struct Row {
    const char* label;
    std::string value;
    gfx::Color color;
  };
  // A minute cycle's bar time (MMDDHHMM) reads as the time axis prints it, "12/11 11:05"; a
  // day, week or month as its date number.
  const auto timeText = [&price](uint32_t time) {
    return price.cycleHasClock() ? price.getTimeString(time) : sys::sprintf("%u", static_cast<unsigned>(time));
  };
  const Row rows[] = {
      {"时 ", timeText(bar.ulTime), qzrThemeColor::qzrThemeHQAxisTextColor()},
      {"开", price.getValueString(bar.nOpenPrice), techTouchPriceColor(bar.nOpenPrice, refClose)},
      {"高", price.getValueString(bar.nHighPrice), techTouchPriceColor(bar.nHighPrice, refClose)},
      {"低", price.getValueString(bar.nLowPrice), techTouchPriceColor(bar.nLowPrice, refClose)},
      {"收", price.getValueString(bar.nClosePrice), closeColor},
      {"涨", price.getValueString(change), closeColor},
      {"幅", sys::sprintf("%.2f%%", static_cast<double>(bar.nClosePrice - refClose) * 100.0 / static_cast<double>(refClose)),
       closeColor},
      {"量", qzrAmountStringULL(bar.ulTotal_h), closeColor},
  };
  // The box is as wide as "时" and the reference bar's time, and wider when a row's label and
  // value need it (a volume of "9744.86万"), so a value never runs into its label.
  double textWidth = metrics.measure("时 " + timeText(ref.ulTime), font).width;
  // The first row is left out because its label and time were measured together as one text above.
  for (const Row& row : std::span(rows).subspan(1)) {
    textWidth = std::max(textWidth, metrics.measure(row.label, font).width + kTechTipGap + metrics.measure(row.value, font).width);
  }
  const double boxWidth = textWidth + 2;
  const gfx::Rect area = KLineDrawRect_;
  // The box goes to the side away from the finger. In an area from 0 to 320 with a text width of
  // 78, a cursor at 100 puts the box at 240 to 320, and a cursor at 200 puts it at 0 to 80.
  const double x = range_.cursorX <= area.midX() ? area.maxX() - textWidth - 2 : area.minX();
  const gfx::Rect box(x, area.minY() - 1, boxWidth, boxHeight);
  // drawRect reads this after the call to decide which zoom buttons have to step aside.
  tipBox_ = box;

  context.save();
  context.setFillColor(qzrThemeColor::qzrThemeHQTipBackColor());
  context.fillRect(box);
  // Only the border is drawn translucent; the alpha is back at 1 before the text, so the figures
  // print at full strength.
  context.setAlpha(0.8);
  context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
  context.setLineWidth(1);
  context.strokeRect(box);
  context.setAlpha(1);

  double y = box.minY() + 2;
  bool first = true;
  for (const Row& row : rows) {
    context.setFillColor(qzrThemeColor::qzrThemeHQFixTextColor());
    const double labelWidth = context.drawText(row.label, gfx::Point(box.minX() + 1, y), font).width;
    context.setFillColor(row.color);
    // The time follows its label directly, while the other values are set against the right edge
    // so that their figures line up.
    if (first) {
      context.drawText(row.value, gfx::Point(box.minX() + 1 + labelWidth, y), font);
    } else {
      const double w = metrics.measure(row.value, font).width;
      context.drawText(row.value, gfx::Point(box.maxX() - 1 - w, y), font);
    }
    first = false;
    y += rowStep;
  }
  context.restore();
}

void qzrTechView::onDrawHisBtn(gfx::Rect rect, gfx::Context& context) {
  // The history page is opened for one day, so other cycles and funds get no box; rcHisTrend_ is
  // then already null from drawRect.
  if (KLineCycleStyle_ != kQzrCycleDay || isFund()) return;
  rcHisTrend_ = gfx::Rect::null();
  // The box appears only while the cursor is inside the price pane, not when the finger is on the
  // volume or indicator pane.
  if (!TechObjPKLine_ || !TechObjPKLine_->getDrawRect().contains(TechObjPKLine_->KLineCursor())) return;
  const double cx = TechObjPKLine_->KLineCursor().x;
  // The box is centred on the cursor bar: a cursor at x 100 gives 85 to 115. touchesEnded tests
  // the finger against this same rectangle.
  rcHisTrend_ = gfx::Rect(cx - 15, rect.height() - 15, 30, 15);
  context.save();
  context.setAlpha(0.8);
  context.setFillColor(gfx::Color::red());
  context.setStrokeColor(gfx::Color::red());
  context.fillRect(rcHisTrend_);
  context.strokeRect(rcHisTrend_);
  context.setAlpha(1);
  context.setFillColor(gfx::Color::white());
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  const gfx::Size size = gfx::FontMetrics::current().measure("分时", font);
  context.drawText("分时", gfx::Point(rcHisTrend_.midX() - size.width / 2, rcHisTrend_.midY() - size.height / 2), font);
  context.restore();
}

// ---- touches ----------------------------------------------------------------------------------

void qzrTechView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  if (touches.empty()) return;
  const ui::Touch& touch = *touches.front();
  const gfx::Point at = touch.locationInView(this);
  // A repeated tap counts only when it lands at nearly the same height. The difference is cut to a
  // whole number, so 4.9 points pass and 5 do not; the horizontal distance is not looked at.
  if (touch.tapCount() > 1 && static_cast<int>(std::fabs(at.y - preClickPoint_.y)) < 5) {
    // The owner handles the repeated tap, and the return leaves cursor, picker and editor as they
    // were.
    if (auto owner = qzrdelegate()) owner->qzrHqView_clickAction(*this, touch.tapCount());
    return;
  }
  preClickPoint_ = at;
  bTwoTouchBegin_ = false;
  beginPoint_ = at;
  // With two fingers the begin points come from the whole event, since touches may hold only the
  // finger that has just landed. touchesMoved measures the pinch against these two points.
  if (event.allTouches.size() == 2) {
    beginPoint_ = event.allTouches[0]->locationInView(this);
    beginPointEx_ = event.allTouches[1]->locationInView(this);
    bTwoTouchBegin_ = true;
  }
  lastPoint_ = beginPoint_;

  setTechCursorPoint(at);
  // A docked picker is part of the layout and stays; only a popup is closed by touching the chart.
  if (!needPickerView_) hidePicker();
  // A touch closes the editor unless it falls on the parameter row of the volume pane.
  if (TechObjPKLine_ && !(TechObjVol_ && TechObjVol_->ParamRectContainsPoint(at))) hideEditor();

  // The first drag move takes its elapsed time from here; with an old value its speed would come
  // out far too low.
  nPrevious_ = event.timestamp;
  CalculateDrawIndex(kQzrKLineRangeKeep);
  setNeedsDisplay();
}

// The return value tells touchesMoved whether to move its reference points on: NO leaves them
// where they were, because the move ended at one end of the bars.
bool qzrTechView::dragPage(const ui::Touch& touch, double dt) {
  const int64_t count = static_cast<int64_t>(ayTechValue_.size());
  // A move without time passing has no speed: it pages nothing.
  if (!(dt > 0)) return true;
  const gfx::Point location = touch.locationInView(this);
  const gfx::Point previous = touch.previousLocationInView(this);
  // The step is the finger's speed in points per second over 100, taken as a number of bars: 20
  // points in 0.02 seconds is 1000 per second, so 10 bars in this move.
  const float step = static_cast<float>(techTouchDistance(previous, location) / dt / 100.0);
  // A tiny time can push the quotient beyond what a float holds, and casting an infinite value to
  // an integer index is undefined.
  if (!std::isfinite(step)) return true;

  if (currentPoint_.x > lastPoint_.x) {
    // Towards older bars; past the oldest one held, the older page is asked for.
    range_.TechStartIndex = static_cast<int64_t>(static_cast<float>(range_.TechStartIndex) - step);
    if (range_.TechStartIndex <= 0) {
      // Start and cursor are parked one past the last bar, or at -1 with no bars, while the older
      // page is asked for. That is no valid index, so readers of the cursor bar must check the
      // range as GetCurIndexTechValue does.
      range_.TechStartIndex = count > 0 ? count : -1;
      range_.TechCurIndex = range_.TechStartIndex;
      OnMovess(count);
      return false;
    }
    // The order matters: the bars are sorted and made unique first, then the pane values are
    // computed from them, and last the range that picks what to show.
    onCacluteTechArray();
    CalculateValue();
    CalculateDrawIndex(kQzrKLineRangeKeep);
  } else if (currentPoint_.x < beginPoint_.x) {
    // Towards newer bars.
    range_.TechStartIndex = static_cast<int64_t>(static_cast<float>(range_.TechStartIndex) + step);
    if (range_.TechStartIndex >= count) {
      // Past the newest bar the start is held on the last one; the move ends without recomputing
      // or redrawing.
      range_.TechStartIndex = count - 1;
      return false;
    }
    onCacluteTechArray();
    CalculateValue();
    CalculateDrawIndex(range_.TechStartIndex > 0 ? kQzrKLineRangeDragNewer : kQzrKLineRangeNewest);
  }
  setNeedsDisplay();
  return true;
}

void qzrTechView::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
  if (touches.empty()) return;
  const ui::Touch& touch = *touches.front();
  // This is set for every move, whichever branch follows, so that touchesEnded does not take the
  // end of a drag for a tap and toggle the cursor.
  range_.bMoved = true;
  auto finish = [&] {
    beginPoint_ = touch.locationInView(this);
    if (event.allTouches.size() == 2) beginPoint_ = event.allTouches[0]->locationInView(this);
    lastPoint_ = currentPoint_;
  };

  // A shown cursor has priority over paging: the finger then moves the cursor even when
  // bTechMoved_ is on.
  if (range_.TechCursorDraw && bSupportTechCursor_) {
    setTechCursorPoint(touch.locationInView(this));
    CalculateDrawIndex(kQzrKLineRangeKeep);
    setNeedsDisplay();
    currentPoint_ = touch.locationInView(this);
    finish();
    return;
  }
  if (!bTechMoved_) return;

  const double dt = event.timestamp - nPrevious_;
  // The time is stored on each move, so the speed is that of the latest stretch and not the
  // average since the touch began.
  nPrevious_ = event.timestamp;
  currentPoint_ = touch.locationInView(this);

  if (event.allTouches.size() == 2) {
    // Fingers apart or together: one zoom step per move, the begin points kept.
    currentPoint_ = event.allTouches[0]->locationInView(this);
    currentPointEx_ = event.allTouches[1]->locationInView(this);
    const double d = techTouchDistance(currentPoint_, currentPointEx_);
    // When the gesture did not begin with two fingers there is no starting distance; using the
    // current one makes both equal, so nothing zooms.
    const double d0 = bTwoTouchBegin_ ? techTouchDistance(beginPoint_, beginPointEx_) : d;
    // Fingers that began 100 points apart and are now 130 apart widen the bars by one level. As
    // the start is kept, each further move beyond 100 widens them again until OnZoom reaches its
    // top level.
    if (d > d0) {
      OnZoom(false);
    } else if (d < d0) {
      OnZoom(true);
    }
    return;
  }
  if (dragPage(touch, dt)) finish();
}

void qzrTechView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  const ui::Touch& touch = *touches.front();
  // This is the point the last touch or move stored. It is read before the cursor is overwritten
  // further down, and both the history box and the parameter rows are tested with it.
  const gfx::Point cursor = TechCursorPoint();

  if (range_.TechCursorDraw && TechObjPKLine_ && rcHisTrend_.contains(cursor)) {
    const int64_t cur = range_.TechCurIndex;
    // The list may have changed since the box was drawn, so the index is tested again. The tap is
    // used up even when no bar is found.
    if (cur >= 0 && cur < static_cast<int64_t>(ayTechValue_.size())) {
      if (auto owner = qzrdelegate()) {
        owner->qzrhqView_RequestHisTrend(*this, pStockInfo(),
                                         sys::sprintf("%u", static_cast<unsigned>(ayTechValue_[cur].ulTime)));
      }
    }
    // Each early return has to clear the flag itself, or the next plain tap would still count as a
    // drag.
    range_.bMoved = false;
    return;
  }

  if (bTouchParams_ && !isFund()) {
    // The first pane whose parameter row holds the point wins, in the order price, volume,
    // indicator, and the tap then does not toggle the cursor.
    for (auto* pane : {TechObjPKLine_.get(), TechObjVol_.get(), TechObjMACD_.get()}) {
      if (!pane || !pane->ParamRectContainsPoint(cursor)) continue;
      if (techTouchVerbose()) std::clog << "点击参数列\n";
      onDbClickParam(*pane);
      range_.bMoved = false;
      return;
    }
  }

  // Only a touch without movement switches the cursor, so lifting the finger after moving the
  // cursor leaves it shown.
  if (!range_.bMoved && bSupportTechCursor_) range_.TechCursorDraw = !range_.TechCursorDraw;
  if (auto owner = qzrdelegate()) owner->showHorizenView(*this);
  setTechCursorPoint(touch.locationInView(this));
  CalculateDrawIndex(kQzrKLineRangeKeep);
  setNeedsDisplay();
  range_.bMoved = false;
}

// ---- zoom -------------------------------------------------------------------------------------

void qzrTechView::onClickZoom(ui::Button* sender) {
  // btnZoomIn_ is the button that narrows the bars, so more of them fit, and btnZoomOut_ widens
  // them.
  if (sender == btnZoomIn_.get()) {
    OnZoom(true);
  } else if (sender == btnZoomOut_.get()) {
    OnZoom(false);
  }
}

void qzrTechView::OnZoom(bool narrower) {
  int16_t level = zoomLevel();
  if (narrower) {
    // Levels run from 0 to 5. From the starting level 1 one narrower step reaches 0, where
    // btnZoomIn_ is dimmed and disabled; a further pinch stays at 0.
    level = static_cast<int16_t>(level - 1);
    if (level < 1) {
      level = 0;
      btnZoomIn_->setAlpha(0.5);
      btnZoomIn_->setEnabled(false);
    }
    // A step away from one end always frees the opposite button, which may have been disabled at
    // its own limit.
    btnZoomOut_->setAlpha(1);
    btnZoomOut_->setEnabled(true);
  } else {
    level = static_cast<int16_t>(level + 1);
    if (level >= kTechTouchTopZoom) {
      level = kTechTouchTopZoom;
      btnZoomOut_->setAlpha(0.5);
      btnZoomOut_->setEnabled(false);
    }
    btnZoomIn_->setEnabled(true);
    btnZoomIn_->setAlpha(1);
  }
  // The level is shared by the K-line charts of the process, so it is stored first and then
  // applied to this chart's panes. At a limit nothing changes and no redraw is asked for.
  setZoomLevel(level);
  if (onSetTechZoom(level)) setNeedsDisplay();
}

// ---- pickers ----------------------------------------------------------------------------------

void qzrTechView::onClickCycle(ui::Button*) {
  hidePicker();
  const gfx::Rect button = btnCycle_->frame();
  // The list opens beside the button, one row taller than its content: seven cycles give 8 * 30 =
  // 240 points unless the chart is lower.
  const gfx::Rect frame(button.minX() + button.width() + 2, button.minY(), kTechTouchPickerWidth,
                        std::min((static_cast<double>(ayCycle_.size()) + 1) * kTechTouchPickerRow,
                                 KLineDrawRect_.height()));
  qzrUIPickerView& picker = ensurePicker(frame);
  picker.setTag(kQzrTechPickerCycleTag);
  // One picker serves both lists, so a scroll position left by the other list has to be cleared.
  picker.setContentOffset({0, 0});
  picker.setFrame(frame);
  picker.reloadAllComponents();
  picker.setHidden(false);
}

void qzrTechView::onClickZhiBiao(ui::Button*) {
  if (techTouchVerbose()) std::clog << "onClickZhiBiao\n";
  qzrUIPickerView& picker = ensurePicker({});
  const gfx::Rect button = btnZhiBiao_->frame();
  const gfx::Rect area = KLineDrawRect_;
  const double height = std::min((static_cast<double>(ayZhiBiao_.size()) + 1) * kTechTouchPickerRow, area.height());
  const double x = button.minX() + button.width() + 2;
  // The list is centred on the button's top edge, or set on the chart's bottom when it would reach
  // below. With a bottom of 300 and a height of 200, a button at 150 gives y = 50, and a button at
  // 250 gives y = 100.
  const double y = button.minY() + height / 2 > area.maxY() ? area.maxY() - height : button.minY() - height / 2;
  picker.setTag(kQzrTechPickerIndicatorTag);
  picker.setContentOffset({0, 0});
  picker.setFrame(gfx::Rect(x, y, kTechTouchPickerWidth, height));
  picker.reloadAllComponents();
  picker.setHidden(false);
}

std::optional<int64_t> qzrTechView::numberOfComponentsInqzrPickerView(qzrUIPickerView& picker) {
  // A picker with neither tag has no components, and the row count below is 0 for it as well.
  return picker.tag() == kQzrTechPickerCycleTag || picker.tag() == kQzrTechPickerIndicatorTag ? 1 : 0;
}

std::optional<int64_t> qzrTechView::qzrPickerView_numberOfRowsInComponent(qzrUIPickerView& picker, int64_t) {
  if (picker.tag() == kQzrTechPickerCycleTag) return static_cast<int64_t>(ayCycle_.size());
  if (picker.tag() == kQzrTechPickerIndicatorTag) return static_cast<int64_t>(ayZhiBiao_.size());
  return 0;
}

std::optional<std::string> qzrTechView::qzrPickerView_titleForRow(qzrUIPickerView& picker, int64_t row, int64_t) {
  if (row < 0) return std::string();
  const auto r = static_cast<std::size_t>(row);
  if (picker.tag() == kQzrTechPickerCycleTag && r < ayCycle_.size()) {
    if (ayCycle_[r] == kQzrCycleChuQuan) {
      // The title depends on the ex-rights mode at the time of asking; it is right after a toggle
      // because the picker reloads each time it is opened.
      return std::string(qzrTechSetting::getInstance().nKLineChuQuan() != 0 ? "复权" : "除权");
    }
    return qzrKLineCycleName(ayCycle_[r]);
  }
  if (picker.tag() == kQzrTechPickerIndicatorTag && r < ayZhiBiao_.size()) return qzrTechIndexName(ayZhiBiao_[r]);
  return std::string();
}

std::optional<bool> qzrTechView::qzrPickerView_isSelectForRow(qzrUIPickerView& picker, int64_t row, int64_t) {
  if (row < 0) return false;
  const auto r = static_cast<std::size_t>(row);
  if (picker.tag() == kQzrTechPickerCycleTag && r < ayCycle_.size()) {
    // The ex-rights row is a switch and not a cycle, so it is marked whatever cycle is current.
    return ayCycle_[r] == KLineCycleStyle_ || ayCycle_[r] == kQzrCycleChuQuan;
  }
  if (picker.tag() == kQzrTechPickerIndicatorTag && r < ayZhiBiao_.size()) return ayZhiBiao_[r] == KLineZhibiao_;
  return false;
}

void qzrTechView::qzrPickerView_didSelectRow(qzrUIPickerView& picker, int64_t row, int64_t) {
  // The editor is closed before the choice is handled, because choosing a custom cycle opens it
  // again.
  hideEditor();
  if (row < 0) return;
  const auto r = static_cast<std::size_t>(row);
  if (picker.tag() == kQzrTechPickerCycleTag && r < ayCycle_.size()) {
    picker.setHidden(true);
    if (techTouchVerbose()) std::clog << "cycle " << ayCycle_[r] << "\n";
    qzrChangeCycle(ayCycle_[r], &picker);
  } else if (picker.tag() == kQzrTechPickerIndicatorTag && r < ayZhiBiao_.size()) {
    picker.setHidden(true);
    // The button gets its new name at once; the next drawing pass sets it again from the pane that
    // carries the button.
    setQzrTitle(*btnZhiBiao_, qzrTechIndexName(ayZhiBiao_[r]));
    qzrChangeZhiBiao(ayZhiBiao_[r]);
  }
}

void qzrTechView::qzrChangeCycle(int32_t code, qzrUIPickerView*) {
  // The custom cycles do not switch yet: the editor opens with the stored length, and the chart
  // changes only when qzrEditView_didEditValue accepts a number.
  if (code == kQzrCycleCustomDays || code == kQzrCycleCustomMinutes) {
    const qzrTechSetting& setting = qzrTechSetting::getInstance();
    const uint64_t count = code == kQzrCycleCustomDays ? setting.nTechCustomDay() : setting.nTechCustomMin();
    sys::Value row = sys::Value::object();
    row["title"] = qzrKLineCycleName(code);
    row["value"] = sys::sprintf("%ld", static_cast<long>(count));
    // The key carries the cycle code through the editor, and the confirmed row is told apart as
    // days or minutes by it.
    row["key"] = static_cast<int64_t>(code);
    sys::Value rows = sys::Value::array();
    rows.push_back(std::move(row));
    onClickEditView(rows, "", kQzrTechEditCycleTag, nullptr);
    return;
  }
  qzrChangeCycle(code);
}

void qzrTechView::qzrChangeZhiBiao(int32_t id) {
  // The pane must have its new indicator before the values are computed, and the values must be
  // there before the redraw.
  setKLineZhibiao(id);
  CalculateValue();
  setNeedsDisplay();
}

// ---- parameter editor ---------------------------------------------------------------------------

void qzrTechView::onDbClickParam(qzrTechObj& pane) {
  // In drag mode a tap on the parameter row opens nothing, and an indicator without a parameter
  // set has nothing to edit.
  if (bTechMoved_ || !pane.techParamSet()) return;
  const int32_t id = pane.KLineZhibiao();
  // The price and volume panes show the same moving-average title, as they edit one common set of
  // parameters.
  const std::string name = id == kTechKLine || id == kTechVOL ? "均线(MA)" : qzrTechIndexName(id);
  sys::Value rows = sys::Value::array();
  const auto& params = pane.techParamSet()->ayParams();
  for (std::size_t i = 0; i < params.size(); ++i) {
    sys::Value row = sys::Value::object();
    row["title"] = sys::sprintf("参数%d:", static_cast<int>(i));
    row["value"] = sys::sprintf("%d", params[i]);
    row["key"] = static_cast<int64_t>(i);
    rows.push_back(std::move(row));
  }
  // Tag 0 sends the confirmed rows to the parameter branch of qzrEditView_didEditValue, which
  // needs the pane passed here.
  onClickEditView(rows, sys::sprintf("设置%@参数", name), 0, &pane);
}

void qzrTechView::onClickEditView(const sys::Value& rows, const std::string& titleTip, long tag, qzrTechObj* pane) {
  hideEditor();
  const double width = ui::isPad() ? 250 : 150;
  gfx::Rect frame;
  // The cycle editor stands beside the picker, whose frame is still valid though it is hidden by
  // now: a picker at x 51 and 70 wide puts the editor at x 123. When no picker was ever made, the
  // editor is centred in the chart.
  if (tag == kQzrTechEditCycleTag && pickerView_) {
    const gfx::Rect picker = pickerView_->frame();
    frame = gfx::Rect(picker.minX() + picker.width() + 2, picker.minY() + (picker.height() - 32) / 2, width,
                      picker.height());
  } else {
    const gfx::Rect area = KLineDrawRect_;
    frame = gfx::Rect(area.minX() + (area.width() - width) / 2, area.minY(), width, area.height());
  }
  if (!editView_) {
    editView_ = std::make_shared<qzrUIEditValueView>(frame);
    auto self = std::static_pointer_cast<qzrTechView>(sharedView());
    editView_->setDelegate(std::shared_ptr<qzrEditViewDelegate>(self, static_cast<qzrEditViewDelegate*>(this)));
    addSubview(editView_);
  }
  editView_->setTag(tag);
  // An earlier binding is dropped first, so a cycle edit never keeps the pane of a former
  // parameter edit.
  editPane_.reset();
  if (pane) {
    editPane_ = std::static_pointer_cast<qzrTechObj>(pane->sharedView());
  }
  editView_->setTitleTip(titleTip);
  editView_->setArrayData(rows);
  editView_->setFrame(frame);
  editView_->reloadAllComponents();
  editView_->setHidden(false);
}

void qzrTechView::qzrEditView_didEditValue(qzrUIEditValueView& editor, sys::Value& rows) {
  hidePicker();
  hideEditor();
  if (!rows.is_array() || rows.empty()) return;

  if (editor.tag() == kQzrTechEditCycleTag) {
    const sys::Value& row = rows[0];
    const std::string text = sys::dictTextOrInteger(row, "value");
    // An empty field counts as giving up: nothing changes and no message appears.
    if (sys::trimWhitespace(text).empty()) return;
    auto keyAt = row.is_object() ? row.find("key") : row.end();
    // A missing or non-integer key becomes 0, which the next test refuses because it is neither
    // custom cycle.
    const int64_t key = keyAt != row.end() && keyAt->is_number_integer() ? keyAt->get<int64_t>() : 0;
    if (key != kQzrCycleCustomDays && key != kQzrCycleCustomMinutes) return;
    const auto value = techTouchAccepted(text);
    if (!value) {
      qzrShowMessage(kTechTouchBadValue);
      return;
    }
    qzrChangeCustomCycle(static_cast<int32_t>(key), static_cast<uint64_t>(*value));
    return;
  }

  // The editor holds its pane weakly, so a pane that went away while it was open ends the edit
  // without a change.
  auto pane = editPane_.lock();
  if (!pane) return;
  int32_t id = pane->KLineZhibiao();
  // Price and volume panes share the moving-average parameters.
  if (id == kTechVOL) id = kTechKLine;
  qzrTechSetting& setting = qzrTechSetting::getInstance();
  // The parameter sets are looked up by the indicator id written as decimal text.
  auto found = setting.techParamSetting().find(sys::sprintf("%ld", static_cast<long>(id)));
  if (found == setting.techParamSetting().end()) return;
  auto& params = found->second.ayParams();
  // Rows and parameters are matched by position, and surplus ones on either side are left out.
  const std::size_t n = std::min<std::size_t>(rows.size(), params.size());
  // All values are checked before one is stored: with "5", "10" and "abc" the message appears and
  // the old three parameters stay.
  std::vector<int32_t> accepted;
  for (std::size_t i = 0; i < n; ++i) {
    const auto value = techTouchAccepted(sys::dictTextOrInteger(rows[i], "value"));
    if (!value) {
      qzrShowMessage(kTechTouchBadValue);
      return;
    }
    accepted.push_back(static_cast<int32_t>(*value));
  }
  for (std::size_t i = 0; i < n; ++i) params[i] = accepted[i];
  // The new numbers are saved first, then the pane values are computed from them again.
  setting.SaveData();
  CalculateValue();
  setNeedsDisplay();
}

void qzrTechView::qzrEditView_shouldBeginEdit(qzrUIEditValueView& editor, ui::TextField&) {
  const ui::Device& device = ui::Device::current();
  const bool landscape = ui::isLandscape(device.orientation());
  const double allowance = !device.isPad() && landscape ? 160 : 220;
  const double wy = std::trunc(getqzrwindowy(editor, nullptr));
  const double limit = device.screenBounds().height() - allowance;
  gfx::Rect frame = editor.frame();
  // The editor moves only if its lower edge would reach the limit. On a screen 568 high with an
  // allowance of 220 the limit is 348; an editor 100 high at y 300 passes 248 and is raised by 52.
  if (wy >= limit - frame.height()) {
    nKeybordOffset_ = wy - (limit - frame.height());
    frame.origin.y -= nKeybordOffset_;
    // An editor raised beyond the chart's top is cut instead: y 30 raised by 52 would be -22, so
    // it starts at 0 and loses 22 of its height.
    if (frame.origin.y < 0) {
      frame.size.height += frame.origin.y;
      frame.origin.y = 0;
    }
    editor.setFrame(frame);
  }
}

void qzrTechView::qzrEditView_shouldEndEdit(qzrUIEditValueView& editor, ui::TextField&) {
  if (nKeybordOffset_ >= 1) {
    gfx::Rect frame = editor.frame();
    frame.origin.y += nKeybordOffset_;
    editor.setFrame(frame);
  }
  // The offset is cleared so that a second end of editing does not push the editor down again.
  nKeybordOffset_ = 0;
}

// ---- history day ------------------------------------------------------------------------------

std::string qzrTechView::GetHisDate(qzrHqBaseView& view, uint16_t direction) {
  if (&view != this) return {};
  const int64_t count = static_cast<int64_t>(ayTechValue_.size());
  // This is a reference, so stepping through the history days also moves the chart's own cursor
  // bar.
  int64_t& cur = range_.TechCurIndex;
  if (direction == 0) {
    // Stepping back stops at the oldest bar and goes on returning its time.
    cur = std::max<int64_t>(cur - 1, 0);
  } else if (direction == 1) {
    if (cur >= count - 1) {
      // Stepping beyond the newest bar parks the cursor one past the end and returns an empty
      // text. With 50 bars it goes from 49 to 50, and the next step back returns to 49.
      cur = count;
      return {};
    }
    ++cur;
  }
  // A direction other than 0 and 1 moves nothing and only reads the current bar; an empty list
  // ends here as well.
  if (cur < 0 || cur >= count) return {};
  return sys::sprintf("%u", static_cast<unsigned>(ayTechValue_[static_cast<std::size_t>(cur)].ulTime));
}

const qzrTechValue* qzrTechView::GetCurIndexTechValue() const {
  const int64_t cur = range_.TechCurIndex;
  if (cur < 0 || cur >= static_cast<int64_t>(ayTechValue_.size())) return nullptr;
  // The pointer refers into the bar list, so it must not be kept across a merge, a clear or a new
  // list.
  return &ayTechValue_[static_cast<std::size_t>(cur)];
}
