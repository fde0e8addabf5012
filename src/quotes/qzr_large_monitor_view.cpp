/*
 * Shows the buy and sell volumes of a stock by order class as a table, a pie and, away from the
 * pad, a list of coloured rows. OnCommNotify() only stores the answer's parts; the layout and the
 * pie's figures are worked out during drawing. The drawing steps therefore depend on their order:
 * the background sets the areas, the table collects the slices, and the pie uses both. Requests
 * stay off until the host enables them, though the view is set to receive answers from the start.
 */
#include "quotes/qzr_large_monitor_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "charts/qzr_tech_setting.h"
#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/color_ext.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/crypto.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/device.h"

namespace {

// Buy classes 1-4, then sell classes 1-4.
constexpr int kLargeClassRGB[8][3] = {{80, 15, 42},  {129, 28, 64},  {181, 48, 104}, {216, 67, 131},
                                      {8, 53, 49},   {21, 106, 102}, {33, 168, 157}, {45, 206, 186}};
constexpr const char* kLargeBuyTitle = "主动买入(手)";
constexpr const char* kLargeSellTitle = "主动卖出(手)";
constexpr const char* kLargeMark = "■ ";

gfx::TextOptions largeText(gfx::TextAlignment alignment) {
  gfx::TextOptions options;
  options.lineBreak = gfx::LineBreakMode::CharacterWrap;
  options.alignment = alignment;
  return options;
}

}  // namespace

std::shared_ptr<qzrLargeMonitorView> qzrLargeMonitorView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrLargeMonitorView>(frame);
  view->initdata();
  return view;
}

qzrLargeMonitorView::qzrLargeMonitorView(gfx::Rect frame) : qzrHqBaseView(frame) {}

qzrLargeMonitorView::~qzrLargeMonitorView() = default;

void qzrLargeMonitorView::initdata() {
  // The base's set-up is not run: the view listens from the start but asks only once its
  // host turns requests on.
  onSetViewRequest(true);
  setBRequest(false);
  ayGridData_.clear();
  ayOtherData_.clear();
  ayPieData_.clear();
  pieClasses_.clear();
  ayBinData_.clear();
  bHave_ = false;
  ayRGB_.clear();
  // Kept as text such as "80,15,42", the form colorWithQzrRGBStr() is given. Indexes 0-3 are the
  // buy classes and 4-7 the sell classes, for the table keys and the pie slices alike.
  for (const auto& rgb : kLargeClassRGB) ayRGB_.push_back(sys::sprintf("%d,%d,%d", rgb[0], rgb[1], rgb[2]));
}

void qzrLargeMonitorView::onRequestData(bool newStock) {
  if (bRequest()) {
    const std::shared_ptr<qzrStockInfo>& stock = pStockInfo();
    const std::string code = stock && stock->stockCode() ? *stock->stockCode() : std::string();
    if (code.empty()) {
      if (qzrCommLogOn(8)) qzrCommLog(8, "大单监控请求---股票代码有误!!!");
    } else {
      sys::Value dict = sys::Value::object();
      dict["StockCode"] = code;
      dict["DeviceType"] = "0";
      dict["MaxCount"] = "8";
      dict["NewMarketNo"] = sys::sprintf("%d", stock->stockType());
      nextRequestNo();
      dict["Reqno"] = currentReqno();
      qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kLargeMonitorAction, dict);
    }
  }
  // The base gets the call even when requests are off or the code is empty and nothing was sent.
  qzrHqBaseView::onRequestData(newStock);
}

std::optional<uint64_t> qzrLargeMonitorView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !answer->IsAction(kLargeMonitorAction) || !IsMyAnswer(*answer, kLargeMonitorAction)) return 0;
  // Clearing waits until the answer is known to be this view's, so foreign answers leave the
  // display alone. From here the old data is gone even if a part of the new answer is empty.
  onClearData();
  Rows grid = answer->GetArrayByName("Grid");
  if (!grid.empty()) ayGridData_ = std::move(grid);
  Rows other = answer->GetArrayByName("Level2Bin");
  if (!other.empty()) ayOtherData_ = std::move(other);
  const std::string colours = sys::base64Decode(answer->GetByName("BinData").value_or("")).value_or(std::string());
  if (!colours.empty()) {
    // Row i takes its colour from byte 2 + i, so 8 rows need at least 10 bytes. With fewer bytes
    // ayBinData_ ends up shorter than the rows, and drawOther() then draws none of them.
    for (std::size_t i = 0; i < ayOtherData_.size() && 2 + i < colours.size(); ++i)
      ayBinData_.push_back(colorWithChar(static_cast<std::int8_t>(colours[2 + i])));
  }
  setNeedsDisplay();
  return 0;
}

// Drops what came from an answer and the slices derived from it. The class colours in ayRGB_ stay,
// since only initdata() fills them.
void qzrLargeMonitorView::onClearData() {
  qzrHqBaseView::onClearData();
  ayGridData_.clear();
  ayOtherData_.clear();
  ayBinData_.clear();
  ayPieData_.clear();
  pieClasses_.clear();
}

// ---- drawing ------------------------------------------------------------------------------

void qzrLargeMonitorView::drawRect(gfx::Context& context, gfx::Rect rect) {
  context.setAlpha(1);
  onDrawView(context, rect);
}

void qzrLargeMonitorView::onDrawView(gfx::Context& context, gfx::Rect rect) {
  drawBackGroundRect(context, rect);
  drawLargeInfo(context, rect);
  if (!ayPieData_.empty()) {
    // The largest circle that fits with a small margin: an area of 101 by 81 gives min(50, 40) - 2
    // = 38. The centre is measured from the area's top left corner, so the pie sits there and not
    // in the middle.
    const double r = std::min((rcPie_.size.width - 1) / 2, (rcPie_.size.height - 1) / 2) - 2;
    std::vector<double> values;
    std::vector<gfx::Color> colours;
    for (std::size_t i = 0; i < ayPieData_.size(); ++i) {
      const double value = sys::doubleValue(ayPieData_[i]) * 100;
      // A figure of "0.25" becomes 25; zero or a negative becomes 1, which keeps a thin slice for
      // the class and the total above zero.
      values.push_back(value > 0 ? value : 1);
      // Slice and class numbers can differ, because a class row without a third column adds no
      // slice. If the first buy class lacks one, slice 0 belongs to class 1 and must take that
      // colour.
      const std::size_t cls = i < pieClasses_.size() ? pieClasses_[i] : i;
      colours.push_back(cls < ayRGB_.size() ? colorWithQzrRGBStr(ayRGB_[cls]) : gfx::Color::white());
    }
    DrawPie(context, gfx::Point(rcPie_.origin.x + r + 2, rcPie_.origin.y + r + 2), r, values, colours);
  }
  drawOther(context, rect);
}

void qzrLargeMonitorView::drawBackGroundRect(gfx::Context& context, gfx::Rect rect) {
  const double w = rect.size.width;
  const double h = rect.size.height;
  context.save();
  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.fillRect(rect);
  context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
  context.setLineWidth(1);
  context.strokeRect(rect);
  // The areas are fields because the later steps read them. The pad has the pie in the left third
  // and the table beside it. Otherwise the pie and the list share the upper half and the table
  // takes the lower: 300 by 400 puts the table at y 200, 200 high. bHave_ is set only in that
  // second layout and lets drawOther() run.
  if (ui::isPad()) {
    rcPie_ = gfx::Rect(1, 1, w / 3, h);
    rcInfo_ = gfx::Rect(1 + w / 3, rect.origin.y, 2 * w / 3, h);
  } else {
    rcPie_ = gfx::Rect(1, 1, w / 2, h / 2);
    rcOhter_ = gfx::Rect(w / 2 + 2, 1, w / 2, h / 2);
    rcInfo_ = gfx::Rect(1, h / 2, w, h / 2);
    bHave_ = true;
  }
  const double left = rcInfo_.origin.x;
  const double top = rcInfo_.origin.y;
  // One point less than half keeps the last vertical line inside the area: from left 1 and width
  // 300 the lines fall at 1, 150 and 299.
  const double step = rcInfo_.size.width / 2 - 1;
  for (int i = 0; i < 3; ++i)
    context.strokeLine(gfx::Point(left + step * i, top), gfx::Point(left + step * i, top + rcInfo_.size.height));
  for (int i = 0; i <= 6; ++i) {
    const double y = top + rcInfo_.size.height * i / 6;
    context.strokeLine(gfx::Point(left, y), gfx::Point(left + rcInfo_.size.width, y));
  }
  context.restore();
}

void qzrLargeMonitorView::drawLargeInfo(gfx::Context& context, gfx::Rect) {
  if (ayGridData_.empty()) return;
  const gfx::Font font = qzrTechSetting::getInstance().drawTxtFont();
  const double rowHeight = rcInfo_.size.height / 6;
  const double firstTop = rcInfo_.origin.y + (ui::isPad() ? 8 : 3);
  const double halfWidth = rcInfo_.size.width / 2;
  const double columnWidth = halfWidth / 3;
  const gfx::TextOptions left = largeText(gfx::TextAlignment::Left);
  const gfx::TextOptions centre = largeText(gfx::TextAlignment::Center);
  const gfx::Color yellow = gfx::Color::yellow();
  const gfx::Color white = gfx::Color::white();

  std::vector<std::string> pie;
  std::vector<std::size_t> classes;
  context.save();
  // Only the rows and columns the answer has are drawn.
  for (std::size_t index = 0; index < ayGridData_.size() && index < 12; ++index) {
    const std::vector<std::string>& row = ayGridData_[index];
    const bool sell = index >= 6;
    const std::size_t line = index % 6;
    const double x = rcInfo_.origin.x + (sell ? halfWidth : 0);
    const double y = firstTop + rowHeight * static_cast<double>(line);
    const auto cell = [&](std::size_t column) {
      return gfx::Rect(x + columnWidth * static_cast<double>(column), y, columnWidth, rowHeight);
    };
    const auto text = [&](const std::string& value, gfx::Rect where, const gfx::Color& colour,
                          const gfx::TextOptions& options) {
      context.setFillColor(colour);
      context.drawText(value, where, font, options);
    };
    if (line == 0) {
      // The title is taken from the second column; a shorter row falls back to the built-in text.
      const std::string title = row.size() >= 2 ? row[1] : std::string(sell ? kLargeSellTitle : kLargeBuyTitle);
      text(title, gfx::Rect(x, y, halfWidth, rowHeight), yellow, centre);
    } else if (line == 1) {
      if (row.size() > 0) text(row[0], cell(0), white, left);
      if (row.size() > 1) text(row[1], cell(1), yellow, left);
      if (row.size() > 2) text(row[2], cell(2), yellow, centre);
    } else {
      const std::size_t cls = (sell ? 4 : 0) + (line - 2);
      const gfx::Color colour = cls < ayRGB_.size() ? colorWithQzrRGBStr(ayRGB_[cls]) : white;
      // The class's colour key: a square of the pie slice's colour, as wide as a mark and a
      // space of the text (a shape, no text to read).
      const gfx::Size mark = gfx::FontMetrics::current().measure(kLargeMark, font);
      const double side = std::round(font.size * 0.6);
      // Inside this block the name hides the row index `line`, so the index must be used before
      // this point. The square is centred on the glyph's height: with a 12-point font its side is
      // 7, and a height of 15 puts it 4 points down.
      const gfx::Size line = gfx::FontMetrics::current().measure("■", font);
      context.setFillColor(colour);
      context.fillRect(gfx::Rect(cell(0).origin.x + 1, y + std::max(0.0, (line.height - side) / 2), side, side));
      gfx::Rect name = cell(0);
      name.origin.x += mark.width;
      // Narrowed by as much as it was moved, so the name still ends at its column's edge.
      name.size.width = std::max(0.0, name.size.width - mark.width);
      if (row.size() > 0) text(row[0], name, white, left);
      if (row.size() > 1) text(row[1], cell(1), yellow, left);
      if (row.size() > 2) {
        text(row[2], cell(2), yellow, centre);
        // Added together so that both lists stay the same length and entry i of each describes the
        // same slice.
        pie.push_back(row[2]);
        classes.push_back(cls);
      }
    }
  }
  context.restore();
  // Replaced on each pass, not appended to, so repeated drawing does not pile up slices.
  ayPieData_ = std::move(pie);
  pieClasses_ = std::move(classes);
}

void qzrLargeMonitorView::DrawPie(gfx::Context& context, gfx::Point center, double radius,
                                  const std::vector<double>& values, const std::vector<gfx::Color>& colours) {
  double sum = 0;
  for (double v : values) sum += v;
  // A total near zero would make the divisions below meaningless, so nothing is drawn.
  if (sum <= 1e-6 || radius <= 0) {
    if (qzrCommLogOn(8)) qzrCommLog(8, "没有相关数据");
    return;
  }
  context.save();
  context.setAntialias(true);
  double running = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Both edges come from the running total, so each slice begins exactly where the last one
    // ended and the final one closes at a full turn. Values 1, 1 and 2 end at a quarter, a half
    // and the whole circle.
    const double from = running / sum * 2 * std::numbers::pi;
    running += values[i];
    const double to = running / sum * 2 * std::numbers::pi;
    context.setFillColor(i < colours.size() ? colours[i] : gfx::Color::white());
    context.beginPath();
    context.moveTo(center);
    context.arc(center, radius, from, to, true);
    context.closePath();
    context.fillPath();
  }
  context.restore();
}

void qzrLargeMonitorView::drawOther(gfx::Context& context, gfx::Rect) {
  // Every row must have its colour, since ayBinData_ is read below without a further check.
  if (!bHave_ || ayOtherData_.empty() || ayBinData_.size() < ayOtherData_.size()) return;
  const gfx::Font font = qzrTechSetting::getInstance().drawTxtFont();
  const double rowHeight = rcOhter_.size.height / 8;
  const double columnWidth = rcOhter_.size.width / 3;
  const double x = rcOhter_.origin.x + 1;
  const gfx::TextOptions left = largeText(gfx::TextAlignment::Left);
  const gfx::TextOptions centre = largeText(gfx::TextAlignment::Center);
  context.save();
  double y = rcOhter_.origin.y;
  for (std::size_t i = 0; i < ayOtherData_.size(); ++i) {
    const std::vector<std::string>& row = ayOtherData_[i];
    // A short row leaves no gap, as y moves only after drawing, while i still advances and keeps
    // rows and colours paired.
    if (row.size() < 2) continue;
    context.setFillColor(gfx::Color::white());
    context.drawText(row[0], gfx::Rect(x, y, columnWidth, rowHeight), font, left);
    context.setFillColor(ayBinData_[i]);
    // At most two values follow the name, as the area is divided into three columns.
    for (std::size_t column = 1; column < row.size() && column < 3; ++column)
      context.drawText(row[column], gfx::Rect(x + columnWidth * static_cast<double>(column), y, columnWidth, rowHeight),
                       font, centre);
    y += rowHeight;
  }
  context.restore();
}
