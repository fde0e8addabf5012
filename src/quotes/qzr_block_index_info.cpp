/*
 * Turns one sector index row into display texts and colours, and paints them in one of two
 * layouts. An update resets the fields to placeholders, matches column titles to fields by prefix,
 * copies the cells over and marks the view for redraw. Drawing then reads those fields and keeps
 * no state of its own; the block type picks between the price form and the counts form. The code
 * and market type outlive the reset, so a tap can pass them with the name to the owner as a new
 * stock object.
 */
#include "quotes/qzr_block_index_info.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/text.h"

namespace {

// Which field a column's title fills, by the title's first characters (first match wins; a
// sort arrow after the title does not matter).
enum class BlockField { NewPrice, Ratio, Range, ChangeValue, Open, Max, Min, Close, Name };
struct BlockTitlePrefix {
  std::string_view prefix;
  BlockField field;
};
// The prefixes all differ and have the same length, so at most one can match a title and the order
// of the table does not matter. A title of "最新" followed by a sort arrow still gives NewPrice. A
// new prefix that is the start of another one would make the order count.
constexpr BlockTitlePrefix kBlockTitlePrefixes[] = {
    {"最新", BlockField::NewPrice}, {"涨跌", BlockField::Ratio},      {"幅度", BlockField::Range},
    {"换手", BlockField::ChangeValue}, {"开盘", BlockField::Open},    {"最高", BlockField::Max},
    {"最低", BlockField::Min},      {"昨收", BlockField::Close},      {"名称", BlockField::Name},
};

const BlockTitlePrefix* blockTitleMatch(const std::string& title) {
  for (const auto& entry : kBlockTitlePrefixes)
    if (title.starts_with(entry.prefix)) return &entry;
  return nullptr;
}

gfx::TextOptions blockCentred() {
  gfx::TextOptions options;
  options.lineBreak = gfx::LineBreakMode::WordWrap;
  options.alignment = gfx::TextAlignment::Center;
  return options;
}

gfx::TextOptions blockRight() {
  gfx::TextOptions options = blockCentred();
  options.alignment = gfx::TextAlignment::Right;
  return options;
}

// Empty text draws nothing, which lets callers pass unfilled fields without a check. The fill
// colour stays changed in the context afterwards, so a caller that fills shapes between texts must
// set its own colour again.
void blockText(gfx::Context& context, const std::string& text, gfx::Rect rect, const gfx::Font& font,
               const gfx::Color& colour, const gfx::TextOptions& options) {
  if (text.empty()) return;
  context.setFillColor(colour);
  context.drawText(text, rect, font, options);
}

}  // namespace

qzrBlockIndexInfo::qzrBlockIndexInfo(gfx::Rect frame) : qzrPriceView(frame) {
  const gfx::Color balance = qzrThemeColor::qzrThemeHQBalanceColor();
  clNewPriceColor_ = clOpenColor_ = clMaxColor_ = clMinColor_ = balance;
}

std::shared_ptr<qzrBlockIndexInfo> qzrBlockIndexInfo::create(gfx::Rect frame) {
  auto header = std::make_shared<qzrBlockIndexInfo>(frame);
  // The price panel's set-up: its parts and the quote link, silent (it never asks).
  header->initdata();
  // The qualified name calls the base class's version directly and passes by any override in the
  // price panel. Requests are switched off after it, so the header ends its set-up silent.
  header->qzrHqBaseView::onSetViewRequest(true);
  header->setBRequest(false);
  return header;
}

// Open, close and name become empty and so draw as blanks, while the other texts show dashes. The
// colours go back to neutral as well, or a placeholder would keep the red or green of the previous
// row.
void qzrBlockIndexInfo::intdata() {
  nsNewPrice_ = nsRatio_ = nsRange_ = nsMaxPrice_ = nsMinPrice_ = kNoPrice;
  nsChangeValue_ = kNoTurnover;
  nsOpenPrice_.clear();
  nsClosePrice_.clear();
  nsStockName_.clear();
  nsUpStocks_ = nsDownStocks_ = nsDrawStocks_ = kNoCount;
  const gfx::Color balance = qzrThemeColor::qzrThemeHQBalanceColor();
  clNewPriceColor_ = clOpenColor_ = clMaxColor_ = clMinColor_ = balance;
}

// The type decides which layout drawRect uses, so a change needs a repaint even when no data has
// changed.
void qzrBlockIndexInfo::setQzrBlockType(int32_t v) {
  qzrBlockType_ = v;
  setNeedsDisplay();
}

void qzrBlockIndexInfo::qzrBlockIndexInfo_updateInfo(qzrHqBaseView*, const qzrBlockIndexInfoArray& info) {
  pArrayValue_.clear();
  // The reset comes before the checks on the answer, so an answer that fails them leaves
  // placeholders on screen rather than the previous sector's numbers.
  intdata();
  // The list's array: titles, cells, the row's market type, then the rise, fall and flat
  // counts the answer gave; the texts after the cells keep their places in that array.
  std::vector<std::string> after;
  if (info.stockType) after.push_back(*info.stockType);
  for (const std::string& count : info.counts) after.push_back(count);
  const std::size_t entries = 2 + after.size();
  // The 2 stands for the titles and the cells, so more than 2 entries means that after[0] exists
  // for the market type read below. Titles and cells must be equal in number because they are
  // paired by index.
  if (entries > 2 && !info.titles.empty() && !info.cells.empty() && info.titles.size() == info.cells.size()) {
    for (std::size_t i = 0; i < info.titles.size(); ++i) {
      const QZRGridDataTitlePtr& title = info.titles[i];
      if (!title || title->text.empty()) continue;
      const BlockTitlePrefix* match = blockTitleMatch(title->text);
      if (!match) continue;
      const QZRGridDataPtr& cell = info.cells[i];
      const std::string text = cell ? cell->text : std::string();
      const bool hasColour = cell && cell->textColor.has_value();
      // Colour and text are taken independently: an empty cell keeps the placeholder but still
      // passes on its colour. Fields called with a null colour have none of their own; change and
      // percentage are painted in the last price's colour.
      auto fill = [&](std::string& field, gfx::Color* colour) {
        if (colour && hasColour) *colour = *cell->textColor;
        if (!text.empty()) field = text;
      };
      switch (match->field) {
        case BlockField::NewPrice: fill(nsNewPrice_, &clNewPriceColor_); break;
        case BlockField::Ratio: fill(nsRatio_, nullptr); break;
        case BlockField::Range: fill(nsRange_, nullptr); break;
        case BlockField::ChangeValue: fill(nsChangeValue_, nullptr); break;
        case BlockField::Open: fill(nsOpenPrice_, &clOpenColor_); break;
        case BlockField::Max: fill(nsMaxPrice_, &clMaxColor_); break;
        case BlockField::Min: fill(nsMinPrice_, &clMinColor_); break;
        case BlockField::Close: fill(nsClosePrice_, nullptr); break;
        case BlockField::Name:
          if (!text.empty()) {
            // A name with a dot is cut to the part after it, so "1.ABC" is shown as "ABC"; a name
            // without one is kept whole.
            const std::size_t dot = text.find('.');
            nsStockName_ = dot == std::string::npos ? text : sys::split(text, ".")[1];
          }
          break;
      }
    }
    // The code is taken from the last column by position, whatever its title says. If that title
    // or cell is missing or empty, the earlier code stays.
    const QZRGridDataTitlePtr& last = info.titles.back();
    const QZRGridDataPtr& lastCell = info.cells.back();
    if (last && !last->text.empty() && lastCell && !lastCell->text.empty()) nsStockCode_ = lastCell->text;
    nStockType_ = static_cast<uint32_t>(sys::intValue(after[0]));
    std::string* counts[] = {&nsUpStocks_, &nsDownStocks_, &nsDrawStocks_};
    // The counts follow the market type, so after = {type, "30", "12", "5"} gives 30 rising, 12
    // falling and 5 unchanged. With two counts the loop stops early and the unchanged number keeps
    // its "--".
    for (std::size_t k = 0; k < 3 && k + 1 < after.size(); ++k) *counts[k] = after[k + 1];
  }
  setNeedsDisplay();
}

// Goes straight to ui::View, so nothing the price panel does on a frame change runs here.
void qzrBlockIndexInfo::setFrame(gfx::Rect frame) {
  if (frame.isEmpty()) return;
  ui::View::setFrame(frame);
}

void qzrBlockIndexInfo::drawRect(gfx::Context& context, gfx::Rect rect) {
  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.fillRect(rect);
  if (qzrBlockType_ != 0) drawDataEx(context, rect);
  else drawDataNormal(context, rect);
}

// The counts form, inside a 10-point margin cut into four quarter rows. In a 320 by 60 rectangle
// at the origin, w is 300 and q is 10: the name gets 120 by 20 points, the price 90 by 20 and the
// percentage 90 by 10. The counts take the third quarter, from y = 30 to 40.
void qzrBlockIndexInfo::drawDataEx(gfx::Context& context, gfx::Rect rect) {
  const double x = rect.origin.x + 10, y = rect.origin.y + 10;
  const double w = rect.size.width - 20, h = rect.size.height - 20;
  const double q = h / 4;
  const gfx::Color balance = qzrThemeColor::qzrThemeHQBalanceColor();
  const gfx::TextOptions centred = blockCentred();
  blockText(context, nsStockName_, gfx::Rect(x, y, 0.4 * w, 2 * q), gfx::Font::named("HelveticaNeue-Bold", 16), balance,
            centred);
  const gfx::Font price = gfx::Font::named("HelveticaNeue", 16);
  blockText(context, nsNewPrice_, gfx::Rect(x + 0.4 * w, y, 0.3 * w, 2 * q), price, clNewPriceColor_, centred);
  blockText(context, nsRange_, gfx::Rect(x + 0.7 * w, y, 0.3 * w, q), price, clNewPriceColor_, centred);

  const gfx::Font small = gfx::Font::named("HelveticaNeue", 12);
  // The 120 is three value boxes of 40 points each; the labels share the rest. With w = 300 each
  // label gets 60, and the three pairs fill exactly 300.
  const double labelWidth = (w - 120) / 3;
  const double valueWidth = 40;
  const double rowY = y + 2 * q;
  const gfx::TextOptions right = blockRight();
  struct CountColumn {
    const char* label;
    const std::string* value;
    gfx::Color colour;
  };
  const CountColumn columns[] = {
      {"上涨家数", &nsUpStocks_, qzrThemeColor::qzrThemeHQUpColor()},
      {"下跌家数", &nsDownStocks_, qzrThemeColor::qzrThemeHQDownColor()},
      {"平盘家数", &nsDrawStocks_, balance},
  };
  double at = x;
  for (const CountColumn& column : columns) {
    blockText(context, column.label, gfx::Rect(at, rowY, labelWidth, q), small, balance, right);
    at += labelWidth;
    blockText(context, *column.value, gfx::Rect(at, rowY, valueWidth, q), small, column.colour, centred);
    at += valueWidth;
  }
}

void qzrBlockIndexInfo::drawDataNormal(gfx::Context& context, gfx::Rect rect) {
  const double x = rect.origin.x + 10, y = rect.origin.y + 10;
  const double w = rect.size.width - 20, h = rect.size.height - 20;
  const double t = h / 3;
  const double L = 0.4 * w + 10;
  const gfx::TextOptions centred = blockCentred();
  // The left block is placed from 0, not from the rectangle's origin, so it relies on being drawn
  // with a rectangle that starts at the view's corner.
  blockText(context, nsNewPrice_, gfx::Rect(0, 0, L, 2 * t), gfx::Font::named("HelveticaNeue-Bold", 30),
            clNewPriceColor_, centred);
  const gfx::Font font = gfx::Font::named("HelveticaNeue", 13);
  blockText(context, nsRatio_ + "    " + nsRange_, gfx::Rect(0, 2 * t + 10, L, t), font, clNewPriceColor_, centred);

  const gfx::Color grid = qzrThemeColor::qzrThemeHQGridColor();
  context.setStrokeColor(grid);
  context.setLineWidth(1);
  const double bottom = bounds().size.height;
  // Two one-point strokes side by side make the divider, which runs the full height of the view
  // and not just the inset area.
  for (double lineX : {0.4 * w + 5, 0.4 * w + 6}) context.strokeLine(gfx::Point(lineX, 0), gfx::Point(lineX, bottom));

  const gfx::Color balance = qzrThemeColor::qzrThemeHQBalanceColor();
  const double boxHeight = gfx::FontMetrics::current().lineHeight(font);
  const double rowHeight = h / 2;
  // The cast makes this an integer division, so box widths are whole points. With w = 300 it is
  // 150 / 2 = 75; x1 is 140, x2 is 140 + 15 + 75 = 230, and the second column ends at 320.
  const double valueWidth = static_cast<double>(static_cast<int64_t>(0.6 * w - 30) / 2);
  const double x1 = x + L;
  const double x2 = x1 + 15 + valueWidth;
  struct PriceCell {
    double x, y;
    const char* label;
    const std::string* value;
    gfx::Color colour;
  };
  const PriceCell cells[] = {
      {x1, y, "换", &nsChangeValue_, balance},
      {x1, y + rowHeight, "开", &nsOpenPrice_, clOpenColor_},
      {x2, y, "高", &nsMaxPrice_, clMaxColor_},
      {x2, y + rowHeight, "低", &nsMinPrice_, clMinColor_},
  };
  for (const PriceCell& cell : cells) {
    // Has to be set again for each cell, because blockText leaves the text's colour as the fill
    // colour.
    context.setFillColor(grid);
    context.fillRect(gfx::Rect(cell.x, cell.y, 15, boxHeight));
    blockText(context, cell.label, gfx::Rect(cell.x, cell.y, 15, boxHeight), font, balance, centred);
    blockText(context, *cell.value, gfx::Rect(cell.x + 15, cell.y, valueWidth, rowHeight), font, cell.colour, centred);
  }
}

void qzrBlockIndexInfo::touchesEnded(const ui::TouchSet&, const ui::Event&) {
  // An owner that does not implement the header's delegate makes the tap do nothing.
  auto owner = std::dynamic_pointer_cast<qzrBlockIndexInfoDelegate>(qzrdelegate());
  if (!owner) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(nsStockCode_);
  stock->setStockName(nsStockName_);
  stock->setStockType(static_cast<int32_t>(nStockType_));
  owner->qzrhqView_setStockCode(nullptr, stock);
}
