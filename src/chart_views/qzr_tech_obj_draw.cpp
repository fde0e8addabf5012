// How a K-line pane draws itself: frame, bars in the indicator's style, indicator lines,
// parameter row, value and time axes and the cursor. Wicks, bodies, bars, ticks and the
// cursor label boxes are drawn without anti-aliasing so one-point lines stay sharp; lines
// keep it. Only the visible slots are drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "chart_views/qzr_axis_cursor.h"
#include "chart_views/qzr_tech_obj.h"
#include "charts/qzr_tech_pane.h"
#include "charts/qzr_tech_setting.h"
#include "charts/tech_math.h"
#include "core/color_ext.h"
#include "core/qzr_utility.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font_metrics.h"

namespace {

using Theme = qzrThemeColor;

constexpr double kKLineDash = 3;             // dashed grid lines and ticks: 3 on, 3 off
constexpr double kKLineParamLeft = 50;       // the parameter row's texts start at least here
constexpr double kKLineCursorMinFont = 8;    // smallest size of the cursor value text
constexpr const char* kKLineFundTimeColor = "212,0,156";

gfx::Size klineTextSize(std::string_view text, const gfx::Font& font) {
  return gfx::FontMetrics::current().measure(text, font);
}

// The parameter row's font: "HelveticaNeue" at the chart text size, 15 when that is not positive.
gfx::Font klineParamFont() {
  const double size = qzrTechSetting::getInstance().drawTxtSize();
  return gfx::Font::named("HelveticaNeue", size > 0 ? size : 15);
}

// Slots shown: from KLineStart, at most KLineCount, within the list.
int32_t klineVisibleSlots(int32_t start, int32_t count, std::size_t total) {
  const int64_t rest = static_cast<int64_t>(total) - start;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(rest, count)));
}

// The rise rule: open below close rises; a later slot with open equal to close rises when
// its open is at least the previous bar's close.
bool klineSlotRises(const std::vector<qzrTechValue>& bars, int32_t start, int32_t slot) {
  const qzrTechValue& bar = bars[static_cast<std::size_t>(start + slot)];
  if (bar.nOpenPrice < bar.nClosePrice) return true;
  if (slot == 0 || bar.nOpenPrice != bar.nClosePrice) return false;
  return bar.nOpenPrice >= bars[static_cast<std::size_t>(start + slot - 1)].nClosePrice;
}

gfx::Color klineBarColor(bool rises) {
  return rises ? Theme::qzrThemeHQKLineUpColor() : Theme::qzrThemeHQKLineDownColor();
}

// Draws the pane's visible bars one by one with antialiasing off: `draw(bar, slot, left,
// centre)` with the slot's left edge and centre line.
template <class Draw>
void klineEachVisibleBar(gfx::Context& context, const qzrTechPane& pane, const std::vector<qzrTechValue>& all,
                         Draw&& draw) {
  const int32_t n = klineVisibleSlots(pane.KLineStart(), pane.KLineCount(), all.size());
  const int32_t half = pane.KLineWidth() / 2;
  const double minX = pane.getDrawRect().minX();
  context.save();
  context.setAntialias(false);
  for (int32_t i = 0; i < n; ++i) {
    const double left = minX + static_cast<double>(i) * pane.KLineCellWidth();
    draw(all[static_cast<std::size_t>(pane.KLineStart() + i)], i, left, left + half);
  }
  context.restore();
}

// Strokes the rectangle's outline in the stroke colour after filling it in the fill colour.
void klineFillAndOutline(gfx::Context& context, const gfx::Rect& r) {
  context.fillRect(r);
  context.strokeRect(r);
}

// Draws a text with its top-left at (x, y) in a colour; answers its width.
double klineDrawText(gfx::Context& context, std::string_view text, double x, double y, const gfx::Font& font,
                     const gfx::Color& color) {
  context.setFillColor(color);
  return context.drawText(text, gfx::Point(x, y), font).width;
}

std::string klineValueText(const qzrTechObj& pane, int64_t value) {
  // The no-value mark prints "-" in every unit (the volume texts would print the number).
  if (value == tech::kNoValue) return "-";
  return pane.getValueString(value);
}

// One text of the parameter row: a title alone, or a line's name and value.
struct KLineParamText {
  std::string label;
  std::string value;
  gfx::Color color;
};

// The room a text of the parameter row takes, the gap after a value included.
double klineParamWidth(const KLineParamText& text, const gfx::Font& font) {
  double width = klineTextSize(text.label, font).width;
  if (!text.value.empty()) width += klineTextSize(text.value, font).width + 4;
  return width;
}

// The largest size, from the font's down to 8 points, at which the row's texts fit the width.
double klineParamFitSize(const std::vector<KLineParamText>& texts, gfx::Font font, double width) {
  constexpr double kSmallest = 8;
  for (; font.size > kSmallest; font.size = std::max(kSmallest, font.size - 0.5)) {
    double total = 0;
    for (const KLineParamText& text : texts) total += klineParamWidth(text, font);
    if (total <= width) break;
  }
  return font.size;
}

// A bar box of the cursor labels: background fill, hidden-grid outline at alpha 0.8.
void klineCursorBox(gfx::Context& context, const gfx::Rect& box) {
  context.save();
  context.setAntialias(false);
  context.setFillColor(Theme::qzrThemeBackgroundColorHQ());
  context.fillRect(box);
  context.setAlpha(0.8);
  context.setStrokeColor(Theme::qzrThemeHQHideGridColor());
  context.strokeRect(box);
  context.restore();
}

}  // namespace

bool qzrTechObj::drawBackGround(const gfx::Rect& paneRect, double alpha, gfx::Context& context) {
  const bool placed = drawBackGround(paneRect, alpha);
  const gfx::Rect& r = paneRect;
  const gfx::Color grid = Theme::qzrThemeHQGridColor();
  context.save();
  context.setAlpha(alpha);
  context.setLineWidth(0.5);
  context.setLineJoin(gfx::LineJoin::Round);
  context.setFillColor(Theme::qzrThemeBackgroundColorHQ());
  context.setStrokeColor(grid);
  klineFillAndOutline(context, r);
  const gfx::Rect draw = getDrawRect();
  if (KLineAxisStyle() & 1) context.strokeLine({r.minX(), draw.maxY()}, {r.maxX(), draw.maxY()});
  if (bIsDrawParams()) {
    context.strokeLine({r.minX(), KLineParamRect().maxY()}, {KLineParamRect().maxX(), KLineParamRect().maxY()});
  }
  context.setLineWidth(0.2);
  context.strokeLine({draw.minX(), draw.minY()}, {draw.minX(), draw.maxY()});
  context.restore();
  return placed;
}

void qzrTechObj::drawKLine(double alpha, gfx::Context& context) {
  context.save();
  context.setAlpha(alpha);
  // Bars and lines stay inside the drawing rectangle: a line at the edge of the range (an
  // average that is the lowest value in view) lies on the pane's border, and half its stroke
  // would cross into the pane below.
  context.save();
  context.clipToRect(getDrawRect());
  onDrawKLineValues(context);
  if (kLineOutFund() == 0) onDrawParamLines(context);
  context.restore();
  if (kLineOutFund() == 0) {
    onDrawParams(context);
  } else {
    onDrawOutFundParams(context);
  }
  onDrawAxis(context);
  onDrawCursor(context);
  context.restore();
}

void qzrTechObj::onDrawKLineValues(gfx::Context& context) {
  switch (KLineZhibiao()) {
    case kTechKLine:
      if (kLineOutFund() != 0) {
        onDrawOutFundLineStyle(context);
      } else {
        onDrawPKLineStyle(context);
      }
      break;
    case kTechVOL:
      onDrawVolStyle(context, getDrawRect(), bars(), MaxValue());
      break;
    case kTechMACD:
      if (ayParamsValue().size() >= 3) {
        const int64_t diff = MaxValue() - MinValue();
        onDrawMACDStyle(context, getDrawRect(), ayParamsValue()[0], 0, diff < 0 ? -diff : diff);
      }
      break;
    case kTechBOLL:
      onDrawAmericaLineStyle(context);
      break;
    default:
      break;
  }
}

void qzrTechObj::onDrawPKLineStyle(gfx::Context& context) {
  const auto& all = bars();
  const gfx::Rect r = getDrawRect();
  klineEachVisibleBar(context, *this, all, [&](const qzrTechValue& bar, int32_t i, double left, double centre) {
    const double high = ValueToVertPos(r, bar.nHighPrice), low = ValueToVertPos(r, bar.nLowPrice);
    const double open = ValueToVertPos(r, bar.nOpenPrice), close = ValueToVertPos(r, bar.nClosePrice);
    const gfx::Color color = klineBarColor(klineSlotRises(all, KLineStart(), i));
    context.setStrokeColor(color);
    context.setFillColor(color);
    const bool flat = bar.nOpenPrice == bar.nClosePrice && bar.nHighPrice == bar.nLowPrice;
    if (i == 0 || !flat) context.strokeLine({centre, high}, {centre, low});
    const double top = std::min(open, close);
    klineFillAndOutline(context, gfx::Rect(left, top, KLineWidth(), std::max(open, close) - top));
  });
}

void qzrTechObj::onDrawAmericaLineStyle(gfx::Context& context) {
  const auto& all = bars();
  const gfx::Rect r = getDrawRect();
  klineEachVisibleBar(context, *this, all, [&](const qzrTechValue& bar, int32_t i, double left, double centre) {
    const double top = std::min(ValueToVertPos(r, bar.nOpenPrice), ValueToVertPos(r, bar.nClosePrice));
    context.setStrokeColor(klineBarColor(klineSlotRises(all, KLineStart(), i)));
    context.strokeLine({centre, ValueToVertPos(r, bar.nHighPrice)}, {centre, ValueToVertPos(r, bar.nLowPrice)});
    context.strokeLine({left, top}, {centre, top});
    context.strokeLine({centre, top}, {left + KLineWidth(), top});
  });
}

void qzrTechObj::onDrawVolStyle(gfx::Context& context, const gfx::Rect& rect, const std::vector<qzrTechValue>& values,
                                int64_t maxvalue) {
  if (maxvalue == 0) return;
  const int32_t n = klineVisibleSlots(KLineStart(), KLineCount(), values.size());
  context.save();
  context.setAntialias(false);
  for (int32_t i = 0; i < n; ++i) {
    const qzrTechValue& bar = values[static_cast<std::size_t>(KLineStart() + i)];
    const double left = rect.minX() + static_cast<double>(i) * KLineCellWidth();
    const double top = ValueToVertPos(rect, tech::trunc64(bar.ulTotal_h));
    const gfx::Color color = klineBarColor(klineSlotRises(values, KLineStart(), i));
    context.setFillColor(color);
    context.setStrokeColor(color);
    klineFillAndOutline(context, gfx::Rect(left, top, KLineWidth(), rect.maxY() - top));
  }
  context.restore();
}

void qzrTechObj::onDrawMACDStyle(gfx::Context& context, const gfx::Rect& rect, const Line& values, int64_t reference,
                                 int64_t maxdiff) {
  // The scale is taken in double from the 64-bit range: a flat range draws nothing, and a
  // wide one does not overflow.
  if (maxdiff == 0) return;
  const double scale = rect.height() / std::abs(static_cast<double>(maxdiff));
  const double y0 = ValueToVertPos(rect, reference);
  const int32_t n = klineVisibleSlots(KLineStart(), KLineCount(), values.size());
  const double x0 = rect.minX() + KLineWidth() / 2;
  context.save();
  context.setAntialias(false);
  for (int32_t i = 0; i < n; ++i) {
    const int64_t v = values[static_cast<std::size_t>(KLineStart() + i)];
    if (v == 0 || v == tech::kNoValue) continue;
    const double x = x0 + static_cast<double>(i) * KLineCellWidth();
    const double y = std::clamp(y0 - scale * static_cast<double>(v), rect.minY(), rect.maxY());
    context.setStrokeColor(v >= 1 ? Theme::qzrThemeHQKLineUpColor() : Theme::qzrThemeHQKLineDownColor());
    context.strokeLine({x, y0}, {x, y});
  }
  context.restore();
}

void qzrTechObj::onDrawOutFundLineStyle(gfx::Context& context) {
  const auto& all = bars();
  const gfx::Rect r = getDrawRect();
  const int32_t n = klineVisibleSlots(KLineStart(), KLineCount(), all.size());
  if (n == 0) return;
  const double x0 = r.minX() + KLineWidth() / 2;
  auto line = [&](const gfx::Color& color, auto value) {
    context.beginPath();
    for (int32_t i = 0; i < n; ++i) {
      const gfx::Point p(x0 + static_cast<double>(i) * KLineCellWidth(),
                         ValueToVertPos(r, value(all[static_cast<std::size_t>(KLineStart() + i)])));
      if (i == 0) {
        context.moveTo(p);
      } else {
        context.lineTo(p);
      }
    }
    context.setStrokeColor(color);
    context.strokePath();
  };
  context.save();
  context.setAntialias(true);
  line(Theme::qzrThemeHQBalanceColor(), [](const qzrTechValue& b) { return static_cast<int64_t>(b.nClosePrice); });
  if (kLineOutFund() == 2) {
    line(Theme::qzrThemeHQAxisTextColor(), [](const qzrTechValue& b) { return tech::trunc64(b.ulTotal_h); });
  }
  context.restore();
}

void qzrTechObj::onDrawParamLines(gfx::Context& context) {
  std::size_t count = ayParamsValue().size();
  if (KLineZhibiao() == kTechKLine || KLineZhibiao() == kTechVOL) {
    count = std::min<std::size_t>(count, static_cast<std::size_t>(
                                             std::max(0, qzrTechSetting::getInstance().getTechParamSettingMAnum())));
  }
  const std::size_t first = KLineZhibiao() == kTechMACD ? 1 : 0;
  for (std::size_t k = first; k < count; ++k) {
    onDrawLinesStyle(context, getDrawRect(), static_cast<int32_t>(k), MaxValue(), MinValue());
  }
}

void qzrTechObj::onDrawLinesStyle(gfx::Context& context, const gfx::Rect& rect, int32_t valueIndex,
                                  int64_t /*maxValue*/, int64_t /*minValue*/) {
  if (valueIndex < 0 || static_cast<std::size_t>(valueIndex) >= ayParamsValue().size()) return;
  const Line& line = ayParamsValue()[static_cast<std::size_t>(valueIndex)];
  const int32_t n = klineVisibleSlots(KLineStart(), KLineCount(), line.size());
  const std::vector<gfx::Color> colors = Theme::qzrThemeHQParamColors();
  const auto k = static_cast<std::size_t>(valueIndex);
  context.save();
  context.setAntialias(true);
  context.setStrokeColor(k < colors.size() ? colors[k] : gfx::Color::white());
  const double x0 = rect.minX() + KLineWidth() / 2;
  bool havePoint = false;
  gfx::Point last;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t v = line[static_cast<std::size_t>(KLineStart() + i)];
    if (v == tech::kNoValue) continue;
    const gfx::Point p(x0 + static_cast<double>(i) * KLineCellWidth(), ValueToVertPos(rect, v));
    if (havePoint) context.strokeLine(last, p);
    last = p;
    havePoint = true;
  }
  context.restore();
}

void qzrTechObj::drawCircle(gfx::Context& context, gfx::Point center, int32_t type) {
  const double radius = KLineCellWidth() / 2;
  context.setLineWidth(1);
  context.setStrokeColor(gfx::Color::rgba(1, 1, 0));
  context.strokeEllipse(gfx::Rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
  context.strokeEllipse(gfx::Rect(center.x - 1, center.y - 1, 2, 2));
  if (type == 0 || type == 1) {
    const double inner = radius - 0.5;
    context.setAlpha(0.5);
    context.setFillColor(type == 0 ? Theme::qzrThemeHQUpColor() : Theme::qzrThemeHQDownColor());
    context.fillEllipse(gfx::Rect(center.x - inner, center.y - inner, 2 * inner, 2 * inner));
  }
  context.setAlpha(1);
}

void qzrTechObj::onDrawParams(gfx::Context& context) {
  if (!bIsDrawParams()) return;
  const gfx::Rect row = KLineParamRect();
  gfx::Font font = klineParamFont();
  const double left = std::max(row.minX() + 4, kKLineParamLeft);
  const std::vector<int32_t> noParams;
  const std::vector<int32_t>& params = techParamSet() ? techParamSet()->ayParams() : noParams;
  const bool movingAverages = KLineZhibiao() == kTechKLine || KLineZhibiao() == kTechVOL;

  // The row's texts: the title, then each line's name and value in the line's colour.
  std::vector<KLineParamText> texts;
  if (techParamSet() && techParamSet()->kindName()) {
    const std::vector<int32_t> firstFive(params.begin(), params.begin() + std::min<std::size_t>(5, params.size()));
    const std::string title = qzrFormatParamTitle(*techParamSet()->kindName(), firstFive);
    if (!title.empty() && !movingAverages) texts.push_back({title, "", Theme::qzrThemeHQFixTextColor()});
  }
  if (techParamSet()) {
    const std::vector<gfx::Color> colors = Theme::qzrThemeHQParamColors();
    const auto& names = techParamSet()->ayNames();
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::vector<int32_t> fromK(params.begin() + std::min(k, params.size()), params.end());
      const std::string label = qzrFormatParamTitle(names[k], fromK);
      if (label.empty() || k >= ayParamsValue().size()) continue;
      const Line& line = ayParamsValue()[k];
      std::string value = "-";
      if (!line.empty()) {
        int64_t index = static_cast<int64_t>(line.size()) - 1;
        if (KLineDrawCursor()) {
          index = std::clamp<int64_t>(KLineCurIndex(), 0, static_cast<int64_t>(line.size()) - 1);
          setKLineCurIndex(static_cast<int32_t>(index));
        }
        value = klineValueText(*this, line[static_cast<std::size_t>(index)]);
      }
      texts.push_back({fmt::format("{}{}=", movingAverages ? "MA" : "", label), value,
                       k < colors.size() ? colors[k] : gfx::Color::white()});
    }
  }
  // The row keeps to the pane: the texts shrink to fit it, down to a size still read easily;
  // a text that would still pass the right edge is left out whole rather than cut.
  font.size = klineParamFitSize(texts, font, row.maxX() - 2 - left);
  const double top = row.minY() + (row.height() - klineTextSize("新", font).height) / 2;
  double x = left;
  for (const KLineParamText& text : texts) {
    if (x + klineParamWidth(text, font) > row.maxX() - 2 + 1e-9) break;
    x += klineDrawText(context, text.label, x, top, font, text.color);
    if (!text.value.empty()) x += klineDrawText(context, text.value, x, top, font, text.color) + 4;
  }
}

void qzrTechObj::onDrawOutFundParams(gfx::Context& context) {
  const auto& all = bars();
  if (all.empty()) return;
  const std::size_t index = KLineCurIndex() >= 0 && static_cast<std::size_t>(KLineCurIndex()) < all.size()
                                ? static_cast<std::size_t>(KLineCurIndex())
                                : all.size() - 1;
  const qzrTechValue& bar = all[index];
  const gfx::Rect row = KLineParamRect();
  const gfx::Font font = klineParamFont();
  const double top = row.minY() + (row.height() - klineTextSize("新", font).height) / 2;
  const gfx::Color balance = Theme::qzrThemeHQBalanceColor(), axis = Theme::qzrThemeHQAxisTextColor();
  context.setAntialias(true);
  double x = kKLineParamLeft;
  // The date's magenta, lightened as far as it must be to read on the pane.
  const gfx::Color date = gfx::readableOn(colorWithQzrRGBStr(kKLineFundTimeColor), Theme::qzrThemeBackgroundColorHQ());
  x += klineDrawText(context, getTimeString(bar.ulTime), x, top, font, date);
  if (kLineOutFund() == 2) {
    x += klineDrawText(context, "万份", x, top, font, balance) + 3;
    x += klineDrawText(context, getValueString(bar.nClosePrice), x, top, font, balance) + 5;
    x += klineDrawText(context, "七日", x, top, font, axis) + 3;
    const std::string yield =
        bar.ulTotal_h > 0 ? qzrPriceString(tech::trunc64(bar.ulTotal_h), 0, 2, 10000) + "%" : std::string("0.00%");
    klineDrawText(context, yield, x, top, font, axis);
  } else if (kLineOutFund() == 1) {
    x += klineDrawText(context, "净值", x, top, font, balance) + 3;
    klineDrawText(context, getValueString(bar.nClosePrice), x, top, font, balance);
  }
  context.setAntialias(false);
}

void qzrTechObj::onDrawOutFundParams_ipadAdd(gfx::Context& context, const TNewPriceData* record,
                                             const TNewKLineHead& head, bool isHB) {
  if (!record) return;
  const gfx::Rect row = KLineParamRect();
  const gfx::Font font = klineParamFont();
  const double top = row.minY() + (row.height() - klineTextSize("新", font).height) / 2;
  const gfx::Color value = record->nNewPrice > record->nPreClosePrice   ? Theme::qzrThemeHQUpColor()
                           : record->nNewPrice < record->nPreClosePrice ? Theme::qzrThemeHQDownColor()
                                                                        : Theme::qzrThemeHQBalanceColor();
  const gfx::Color label = gfx::Color::white();
  struct Figure {
    std::string text;
    gfx::Color color;
  };
  std::vector<Figure> figures;  // right to left
  if (isHB) {
    figures = {{qzrPriceString(head.nYield7Day, 0, 2, 10000) + "%", value},
               {"七日年化", label},
               {qzrPriceString(head.nIncomePer10K, 0, head.ucDecimal, 10000), value},
               {"万份收益", label}};
  } else {
    figures = {{qzrPriceString(head.nMonthRatio, 0, 2, 100) + "%", value},
               {"月涨幅", label},
               {qzrPriceString(head.nWeekRatio, 0, 2, 100) + "%", value},
               {"周涨幅", label},
               {qzrPriceString(record->nNewPrice, 0, record->ucDecimal, 10000), value},
               {"基金净值", label}};
  }
  context.save();
  context.setAlpha(1);
  double end = row.maxX() - 10;
  for (const Figure& f : figures) {
    const double width = klineTextSize(f.text, font).width;
    klineDrawText(context, f.text, end - width, top, font, f.color);
    end -= width + 5;
  }
  context.restore();
}

void qzrTechObj::onDrawAxis(gfx::Context& context) {
  if (KLineAxisStyle() & 2) onDrawYAxis(context, KLineZhibiao() == kTechKLine ? 3 : 0);
  if (KLineAxisStyle() & 1) onDrawXAxis(context);
}

void qzrTechObj::onDrawYAxis(gfx::Context& context, int32_t nums) {
  const gfx::Rect r = getDrawRect();
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  const gfx::Color textColor = Theme::qzrThemeHQAxisTextColor();
  const bool inside = bShowLeftInSide();
  const bool verbose = (qzrLogMask() & kQzrLogDetails) != 0;

  const std::string topText = getValueString(MaxValue());
  const double h = klineTextSize(topText, font).height;
  if (verbose) qzrWriteLog(fmt::format("onDrawYAxis drawsize={:f},{:f},{:f}", r.minY(), r.maxY(), h), 1);

  // The cursor's value box, when the cursor stands in this pane: one row high and a point more
  // above and below, kept inside the rectangle's height, over the axis column (or inside the
  // chart's left edge). A label it would partly cover is left out.
  std::optional<gfx::Rect> cursorBox;
  const double cy = KLineCursor().y;
  const double cursorTop = std::clamp(cy - h / 2, r.minY(), std::max(r.minY(), r.maxY() - h));
  if (KLineDrawCursor() && cy >= r.minY() && cy <= r.maxY()) {
    cursorBox = gfx::Rect(inside ? r.minX() : r.minX() - YAxisWidth(), cursorTop - 1, YAxisWidth(), h + 2);
  }

  // A label with its top at y: inside at the left + 2 (over a half-transparent white box
  // for the top and bottom labels), outside ending at the rectangle's left.
  auto label = [&](const std::string& text, double y, bool backed) {
    const gfx::Size size = klineTextSize(text, font);
    const double x = inside ? r.minX() + 2 : r.minX() - size.width;
    if (!qzrAxisLabelShown(cursorBox, gfx::Rect(x, y, size.width, size.height))) return;
    if (inside && backed) {
      context.save();
      context.setAlpha(0.5);
      context.setFillColor(gfx::Color::white());
      context.fillRect(gfx::Rect(x, y, size.width, size.height));
      context.restore();
    }
    klineDrawText(context, text, x, y, font, textColor);
    if (verbose) qzrWriteLog(fmt::format("onDrawYAxis {}={:f},{:f},{:f}", text, x, y, size.width), 1);
  };

  label(topText, r.minY(), true);

  for (int32_t i = 1; i <= nums; ++i) {
    const int64_t value = MinValue() + (MaxValue() - MinValue()) * i / (nums + 1);
    const double y = r.maxY() - i * r.height() / (nums + 1);
    if (!bShowMaxMin()) label(getValueString(value), y - h / 2, false);
    context.save();
    context.setLineWidth(0.5);
    context.setStrokeColor(Theme::qzrThemeHQGridColor());
    context.setLineDash(0, {kKLineDash, kKLineDash});
    context.strokeLine({r.minX(), y}, {r.maxX(), y});
    context.restore();
  }

  const std::string bottomText =
      KLineZhibiao() == kTechVOL ? qzrAmountStringU(static_cast<uint64_t>(MinValue())) : getValueString(MinValue());
  label(bottomText, r.maxY() - h, true);

  if (!cursorBox) return;
  const gfx::Rect& box = *cursorBox;
  const std::string text = getValueString(KLineCursorValue());
  klineCursorBox(context, box);
  const double width = klineTextSize(text, font).width;
  const double x = inside ? r.minX() : std::max(box.minX(), r.minX() - width);
  gfx::TextOptions options;
  options.lineBreak = gfx::LineBreakMode::TruncatingMiddle;
  options.minimumFontSize = kKLineCursorMinFont;
  context.setFillColor(textColor);
  context.drawText(text, gfx::Point(x, cursorTop), std::max(0.0, box.maxX() - x), font, options);
}

void qzrTechObj::onDrawXAxis(gfx::Context& context) {
  const auto& all = bars();
  const int32_t visible = klineVisibleSlots(KLineStart(), KLineCount(), all.size());
  const gfx::Rect r = getDrawRect();
  const qzrTechSetting& setting = qzrTechSetting::getInstance();
  const gfx::Font& font = setting.drawTxtFont();
  const gfx::Color textColor = Theme::qzrThemeHQAxisTextColor();
  if (visible == 0) return;
  const double wide = static_cast<double>(visible) * KLineCellWidth();
  const gfx::Size first = klineTextSize(getTimeString(all[static_cast<std::size_t>(KLineStart())].ulTime), font);
  const double w = first.width, h = first.height;
  const int64_t fits = w > 0 ? static_cast<int64_t>(wide / w) : 0;
  const int64_t n = std::max<int64_t>(1, 2 * (fits / 5));
  const double textTop = r.maxY() + fKLineViewChangeHeight() + (setting.chinaTxtSize().height + 2 - h) / 2;
  // The cursor's time box, when the cursor is shown: an axis label it would partly cover is
  // left out, so the box never reads as one text with the tail of the label beside it.
  std::optional<gfx::Rect> cursorBox;
  std::string cursorText;
  if (KLineDrawCursor() && !all.empty()) {
    setKLineCurIndex(std::clamp<int32_t>(KLineCurIndex(), 0, static_cast<int32_t>(all.size()) - 1));
    cursorText = getTimeString(all[static_cast<std::size_t>(KLineCurIndex())].ulTime);
    const gfx::Size size = klineTextSize(cursorText, font);
    const double left = std::clamp(KLineCursor().x - size.width / 2, r.minX(), std::max(r.minX(), r.maxX() - size.width));
    const double top = r.maxY() + fKLineViewChangeHeight() + (setting.chinaTxtSize().height + 2 - size.height) / 2;
    cursorBox = gfx::Rect(left - 1, top - 1, size.width + 2, size.height + 2);
  }
  double previousLeft = r.minX();
  for (int64_t k = 0; k <= n; ++k) {
    const std::size_t index =
        std::min<std::size_t>(static_cast<std::size_t>(KLineStart() + k * (visible - 1) / n), all.size() - 1);
    const double x = r.minX() + wide * static_cast<double>(k) / static_cast<double>(n);
    double left = x;
    if (k > 0 && k < n) left = x - w / 2;
    if (k == n) {
      const double c = std::min(std::max(x, previousLeft + 1.5 * w + 2), r.maxX() - w / 2);
      left = c - w / 2;
    }
    const std::string label = getTimeString(all[index].ulTime);
    const gfx::Rect labelRect(left, textTop, klineTextSize(label, font).width, h);
    if (qzrAxisLabelShown(cursorBox, labelRect)) klineDrawText(context, label, left, textTop, font, textColor);
    if (k > 0 && k < n) {
      context.save();
      context.setAntialias(false);
      context.setLineWidth(0.5);
      context.setStrokeColor(Theme::qzrThemeHQGridColor());
      context.setLineDash(0, {kKLineDash, kKLineDash});
      context.strokeLine({x, r.maxY() + 2}, {x, r.maxY() - 2});
      context.restore();
    }
    previousLeft = left;
  }

  if (!cursorBox) return;
  klineCursorBox(context, *cursorBox);
  klineDrawText(context, cursorText, cursorBox->x() + 1, cursorBox->y() + 1, font, textColor);
}

void qzrTechObj::onDrawCursor(gfx::Context& context) {
  if (!KLineDrawCursor()) return;
  const gfx::Rect r = getDrawRect();
  const gfx::Point c = KLineCursor();
  context.save();
  context.setStrokeColor(Theme::qzrThemeHQCursorColor());
  if (c.x >= r.minX() && c.x <= r.maxX()) context.strokeLine({c.x, r.minY()}, {c.x, r.maxY()});
  if (c.y >= r.minY() && c.y <= r.maxY()) context.strokeLine({r.minX(), c.y}, {r.maxX(), c.y});
  context.restore();
}
