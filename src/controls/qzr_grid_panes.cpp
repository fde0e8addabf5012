/*
 * Paints the rows of a report grid in two panes and turns taps into row selections. Shared helpers
 * choose backgrounds, current-row band and line colours, so the text contrast is worked out
 * against the same colour that was painted behind it. The centre pane draws its texts directly,
 * limited to the rows on screen, while the fixed-column pane lays out labels and fills them again
 * on each draw. A tap on the fixed columns runs through the centre pane, whose delegate gets the
 * report. Row height, row count and column count have to be set before a draw or a tap can use
 * them.
 */
#include "controls/qzr_grid_panes.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <nlohmann/json.hpp>

#include "charts/qzr_tech_setting.h"
#include "framework/qzr_theme_color.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "platform/gfx/context.h"
#include "platform/gfx/image.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/ui/touch.h"

// The default "0" gives true, so a pane paints with pictures until its style is changed.
bool QZRGridPaneStyle::imageBands() const { return sys::intValue(nsBackBg) == 0; }

gfx::Font qzrReportFont(const std::optional<gfx::Font>& font, double delta) {
  if (font) return *font;
  double size = qzrTechSetting::getInstance().reportTxtSize();
  // The offset applies to a positive configured size alone: 14 with a delta of -4.5 gives 9.5,
  // while the fallback stays exactly 15 whatever the delta. A font passed in is returned before
  // this, also without the delta.
  return gfx::Font::named("HelveticaNeue", size > 0 ? size + delta : 15);
}

namespace {

// How far a cell's text may shrink before it is truncated, of the grid's font size.
constexpr double kCellShrink = 0.75;

// The contrast a cell's colour is brought to against its row: a little over WCAG's 4.5:1,
// as the row pictures' shades vary around the middle pixel taken for them.
constexpr double kCellContrast = 4.8;

// Row backgrounds: the content image once per row (and one more below the last) in the
// image style, else fills of the theme's row colours.
void drawRowBackgrounds(gfx::Context& ctx, const QZRGridPaneStyle& style, double width,
                        double rowHeight, std::int64_t rowCount, bool imageHeightFirst,
                        std::int64_t first = 0, std::int64_t last = INT64_MAX) {
  // A null image stands for both the fill style and a missing picture, so a grid without the
  // picture still gets its row colours from the fills below.
  gfx::ImagePtr image = style.imageBands() ? imageQzrNamed("QZRReportContentBG.png") : nullptr;
  if (image) {
    // The fixed-column pane passes imageHeightFirst as true. With no row height set, it takes the
    // picture's own height before falling back to 40.
    if (rowHeight <= 0 && imageHeightFirst) rowHeight = image->size().height;
    if (rowHeight <= 0) rowHeight = 40;
    // The bound is inclusive for the extra picture below the last row: 20 rows with no narrower
    // range draw pictures 0 to 20, which is 21 of them.
    for (std::int64_t i = std::max<std::int64_t>(first, 0); i <= std::min(rowCount, last); ++i) {
      ctx.drawImage(*image, gfx::Rect{0, static_cast<double>(i) * rowHeight, width, rowHeight});
    }
    return;
  }
  if (rowHeight <= 0) rowHeight = 40;
  ctx.setLineWidth(1);
  // Here the bound is exclusive, so 20 rows give fills 0 to 19 and nothing below the last row.
  for (std::int64_t i = std::max<std::int64_t>(first, 0); i < std::min(rowCount, last); ++i) {
    // The stripes go by the row's index in the window and not by its place on screen, so a row
    // keeps its shade when scrolling changes `first`. Trade grids have one colour for all rows.
    gfx::Color c = style.tradeGrid()  ? qzrThemeColor::qzrThemeBackgroundColorJY()
                   : i % 2 == 0      ? qzrThemeColor::qzrThemeHQReportCellColor()
                                     : qzrThemeColor::qzrThemeHQReportCellColorEx();
    ctx.setFillColor(c);
    ctx.fillRect({0, static_cast<double>(i) * rowHeight, width, rowHeight});
  }
}

// What an image shows in its middle, opaque; nothing for a missing or see-through one.
std::optional<gfx::Color> middleColour(const gfx::ImagePtr& image) {
  if (!image) return std::nullopt;
  const gfx::Color c = image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2);
  // A middle pixel less than half opaque would show mostly what lies under it, so the caller falls
  // back to a fill colour instead.
  if (c.a < 0.5) return std::nullopt;
  return c.withAlpha(1);
}

// The colour behind a row's texts: the band image's or the fill drawRowBackgrounds and
// drawBand give it.
gfx::Color rowBackground(const QZRGridPaneStyle& style, std::int64_t row, bool current) {
  // The choices here follow drawBand for the current row and drawRowBackgrounds for the others.
  // Change them together, or texts will be adjusted for a background that is not there.
  if (current) {
    if (auto c = middleColour(imageQzrNamed("QZRReportContentSelect.png"))) return *c;
    return style.tradeGrid() ? gfx::Color::systemGrey() : qzrThemeColor::qzrThemeHQTableSelectColor();
  }
  // In the image style a missing picture falls through to the fill colours, as it does when the
  // rows are painted.
  if (style.imageBands()) {
    if (auto c = middleColour(imageQzrNamed("QZRReportContentBG.png"))) return *c;
  }
  return style.tradeGrid() ? qzrThemeColor::qzrThemeBackgroundColorJY()
         : row % 2 == 0    ? qzrThemeColor::qzrThemeHQReportCellColor()
                           : qzrThemeColor::qzrThemeHQReportCellColorEx();
}

// The current-row band: the selection image, else a fill.
void drawBand(gfx::Context& ctx, const QZRGridPaneStyle& style, double y, double width,
              double rowHeight) {
  if (auto image = imageQzrNamed("QZRReportContentSelect.png")) {
    // The picture stops one point short of the row's bottom, which is the point where drawRowLines
    // puts the row's line. The fill below covers the whole height instead.
    ctx.drawImage(*image, gfx::Rect{0, y, width, rowHeight - 1});
    return;
  }
  ctx.setFillColor(style.tradeGrid() ? gfx::Color::systemGrey() : qzrThemeColor::qzrThemeHQTableSelectColor());
  ctx.setLineWidth(1);
  ctx.fillRect({0, y, width, rowHeight});
}

gfx::Color lineColor(const QZRGridPaneStyle& style) {
  // For trade grids the theme gives the line colour as text, which is turned into a colour here.
  return style.tradeGrid() ? colorWithQzrRGBStr(qzrThemeColor::qzrThemeGridColorString())
                           : qzrThemeColor::qzrThemeHQGridColor();
}

// One-point row lines at the top and under every row.
void drawRowLines(gfx::Context& ctx, const QZRGridPaneStyle& style, double width,
                  double rowHeight, std::int64_t rowCount, std::int64_t first = 0,
                  std::int64_t last = INT64_MAX) {
  ctx.setFillColor(lineColor(style));
  ctx.setLineWidth(1);
  ctx.fillRect({0, -1, width, 1});
  for (std::int64_t i = std::max<std::int64_t>(first, 1); i <= std::min(rowCount, last); ++i) {
    ctx.fillRect({0, static_cast<double>(i) * rowHeight - 1, width, 1});
  }
}

// The rows [first, last) of height `rowHeight` that can show: those meeting the part of the
// view left visible by its clipping ancestors and the window.
std::pair<std::int64_t, std::int64_t> visibleRows(const ui::View& view, double rowHeight) {
  // Without a usable height the division below has no meaning, so every row counts as visible and
  // the callers' own row counts limit the loops.
  if (rowHeight <= 0) return {0, INT64_MAX};
  gfx::Rect visible = view.bounds();
  // Each clipping ancestor's bounds are brought into this view's coordinates and cut from the
  // visible part. The topmost ancestor counts even when it does not clip, as nothing shows outside
  // it.
  for (const ui::View* v = view.superview(); v; v = v->superview()) {
    if (v->clipsToBounds() || !v->superview()) visible = visible.intersection(v->convertRectTo(v->bounds(), &view));
    if (visible.isEmpty()) return {0, 0};
  }
  // Rows cut by an edge are included on both sides. With 40-point rows and a visible part from y
  // 90 to 330, floor(2.25) is 2 and ceil(8.25) is 9, so rows 2 to 8 are drawn. The end is not
  // limited to the rows that exist; callers take the smaller of the two.
  const auto first = static_cast<std::int64_t>(std::floor(visible.minY() / rowHeight));
  const auto last = static_cast<std::int64_t>(std::ceil(visible.maxY() / rowHeight));
  return {std::max<std::int64_t>(first, 0), last};
}

// The pointer is borrowed from the touch set and must not be kept beyond the event. An empty set
// gives null, and the callers then ignore the event.
const ui::Touch* firstTouch(const ui::TouchSet& touches) {
  return touches.empty() ? nullptr : touches.front().get();
}

}  // namespace

// ---------------------------------------------------------------- centre pane

QZRUIHQINCenterView::QZRUIHQINCenterView() : btnImage_(imageQzrNamed("QZRReportSort.png")) {}

// The new row is stored before the delegate is told, so a delegate reading curIndexRow() sees it.
// Tapping the current row again still reports it but needs no redraw. If the grid behind the weak
// delegate is gone, the selection still changes without a report.
void QZRUIHQINCenterView::doSelectAtRow(std::int64_t row, bool doubleTap) {
  preIndexRow_ = curIndexRow_;
  curIndexRow_ = row;
  if (auto d = delegate_.lock()) d->qzrGridView_didSelectRowAtIndex(nullptr, row, doubleTap ? 2 : 1, nullptr);
  if (curIndexRow_ != preIndexRow_) setNeedsDisplay();
}

void QZRUIHQINCenterView::tapAt(gfx::Point point, int tapCount) {
  if (cellHeight_ <= 0) return;
  auto row = static_cast<std::int64_t>(point.y / cellHeight_);
  if (row >= 0 && row < static_cast<std::int64_t>(ayGridData_.size())) {
    // A double tap also needs both taps at about the same height, so quick taps on different rows
    // remain single ones. The difference is cut to whole points: 4.9 becomes 4 and passes, 5.0
    // does not.
    bool near = std::llabs(static_cast<long long>(point.y - preClickPoint_.y)) <= 4;
    doSelectAtRow(row, tapCount >= 2 && near);
  }
  // The point is kept even when the tap hit no row, so the next tap is compared with the latest
  // one.
  preClickPoint_ = point;
}

void QZRUIHQINCenterView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (const ui::Touch* t = firstTouch(touches)) tapAt(t->locationInView(this), t->tapCount());
}

// The painting order matters: row backgrounds, then the current-row band, then the lines, and the
// texts on top. An earlier step moved later would cover what was drawn before it.
void QZRUIHQINCenterView::drawRect(gfx::Context& ctx, gfx::Rect) {
  const double width = frame().size.width;
  // Only the rows the scrolling leaves on screen are drawn.
  const auto [firstRow, endRow] = visibleRows(*this, cellHeight_);
  if (colCount_ >= 1) drawRowBackgrounds(ctx, style_, width, cellHeight_, rowCount_, false, firstRow, endRow);

  const auto rows = static_cast<std::int64_t>(ayGridData_.size());
  if (rows > 0 && curIndexRow_ >= 0 && curIndexRow_ < rows && colCount_ >= 1) {
    // The band is as wide as all columns or the pane, whichever is more: 6 columns of 80 give 480
    // in a pane of 300, while 2 columns still fill the 300.
    double w = std::floor(std::max(static_cast<double>(colCount_) * cellWidth_, width));
    drawBand(ctx, style_, cellHeight_ * static_cast<double>(curIndexRow_), w, cellHeight_);
  }
  if (!style_.imageBands() && style_.bGridLines && colCount_ >= 1) {
    drawRowLines(ctx, style_, std::floor(static_cast<double>(colCount_) * cellWidth_), cellHeight_,
                 rowCount_, firstRow, endRow);
  }
  // The return comes after the backgrounds and lines, so a grid without data still shows its empty
  // rows.
  if (rows == 0) return;

  const gfx::Font font = qzrReportFont(pDrawFont_);
  // This centres one line in the row: a 40-point row and an 18-point line leave 11 points above. A
  // font taller than the row starts at the row's top instead of above it.
  const double pad = std::max((cellHeight_ - gfx::FontMetrics::current().lineHeight(font)) / 2, 0.0);
  // Data and row count are set separately and may differ, so the smaller one limits the texts.
  const std::int64_t n = std::min(rows, rowCount_);
  // One line a cell: a text wider than its cell shrinks a little first, and what still does
  // not fit ends in "…" rather than being cut off.
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  const double fullLine = metrics.lineHeight(font);
  auto drawCell = [&](const std::string& text, gfx::Point at, gfx::TextAlignment alignment) {
    gfx::Font used = font;
    // Two points of the cell's width are kept free, so neighbouring columns do not touch. The
    // lower limit follows the font in use: a 16-point font may go down to 12.
    used.size = metrics.fittingFontSize(text, font, cellWidth_ - 2, font.size * kCellShrink);
    // A shrunk text stays centred on the row's line.
    at.y += (fullLine - metrics.lineHeight(used)) / 2;
    ctx.drawText(text, at, cellWidth_ - 2, used, gfx::TextOptions{gfx::LineBreakMode::TruncatingTail, alignment, 0});
  };
  for (std::int64_t i = firstRow; i < std::min(n, endRow); ++i) {
    const QZRGridRow& row = ayGridData_[static_cast<std::size_t>(i)];
    const double y = static_cast<double>(i) * cellHeight_;
    // One background serves the whole row, so its colour is looked up once here and not for each
    // cell.
    const gfx::Color behind = rowBackground(style_, i, i == curIndexRow_);
    for (std::int64_t j = 0; j < colCount_; ++j) {
      const double x = static_cast<double>(j) * cellWidth_;
      // The button picture belongs to the third column and is painted before that cell's text. It
      // also comes before the test for a short row, so a row with exactly two cells still gets its
      // button.
      if (haveButton_ && btnImage_ && j == 2) {
        ctx.drawImage(*btnImage_, gfx::Rect{x, y, cellWidth_, cellHeight_}, gfx::BlendMode::HardLight);
      }
      if (j >= static_cast<std::int64_t>(row.size())) break;
      const QZRGridDataPtr& cell = row[static_cast<std::size_t>(j)];
      // A null cell leaves a gap and the row goes on, whereas the break above ends a row that has
      // fewer cells than the grid has columns.
      if (!cell) continue;
      ctx.setFillColor(gfx::readableOn(cell->textColor.value_or(gfx::Color::black()), behind, kCellContrast));
      const gfx::Point at{x, y + pad};
      // The leading space serves as a small left margin for the first column.
      if (bFirstColLeft_ && j == 0) drawCell(" " + cell->text, at, gfx::TextAlignment::Left);
      else drawCell(cell->text, at, gfx::TextAlignment::Right);
    }
  }
}

// ---------------------------------------------------------------- fixed-column pane

QZRUIHQINLeftView::QZRUIHQINLeftView() = default;

// The cell width is worked out here and not in setColCount, so set the column count first and the
// frame after it. At least one column is forced, which keeps the division valid.
void QZRUIHQINLeftView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  if (colCount_ < 1) colCount_ = 1;
  cellWidth_ = frame.size.width / static_cast<double>(colCount_);
}

void QZRUIHQINLeftView::setHaveCode(std::int64_t v) {
  // Every draw places the labels again before filling them; an unchanged value needs no
  // placing now. (A list answer sets it each time: placing every row's labels was about a
  // fifth of taking the answer.)
  if (v == haveCode_ && !rows_.empty()) return;
  // An unchanged value also gets here while there are no row views yet, so the first call still
  // places labels for the current row count.
  haveCode_ = v;
  CreateTextView();
}

// The centre pane does the reporting, so without one the row becomes current here and nobody is
// told.
void QZRUIHQINLeftView::doSelectAtRow(std::int64_t row, bool doubleTap) {
  preIndexRow_ = curIndexRow_;
  curIndexRow_ = row;
  if (inScrollView_) inScrollView_->doSelectAtRow(row, doubleTap);
  setNeedsDisplay();
}

// The centre pane is not touched here; drawRect hands it the row on the next draw.
void QZRUIHQINLeftView::doSelectAtRow(std::int64_t row) {
  preIndexRow_ = curIndexRow_;
  curIndexRow_ = row;
  if (curIndexRow_ != preIndexRow_) setNeedsDisplay();
}

// Here the tap count alone makes a double tap, without the centre pane's test on the distance
// between taps.
void QZRUIHQINLeftView::tapAt(gfx::Point point, int tapCount) {
  if (cellHeight_ <= 0) return;
  auto row = static_cast<std::int64_t>(point.y / cellHeight_);
  if (row >= 0 && row < static_cast<std::int64_t>(ayFixGridData_.size())) {
    doSelectAtRow(row, tapCount >= 2);
  }
}

void QZRUIHQINLeftView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (const ui::Touch* t = firstTouch(touches)) tapAt(t->locationInView(this), t->tapCount());
}

namespace {

std::shared_ptr<ui::Label> makeLabel(ui::View& parent) {
  auto label = ui::View::create<ui::Label>();
  parent.addSubview(label);
  return label;
}

void styleLabel(ui::Label& label, gfx::Rect frame, const gfx::Font& font,
                gfx::TextAlignment alignment, bool shrink) {
  label.setFrame(frame);
  label.setTextColor(gfx::Color::white());
  label.setBackgroundColor(gfx::Color::clear());
  label.setAdjustsFontSizeToFitWidth(shrink);
  label.setFont(font);
  label.setTextAlignment(alignment);
  label.setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
  // Labels start hidden, so a row without data shows nothing. The fill step unhides those that get
  // a text, and showCell then also replaces the white.
  label.setHidden(true);
}

}  // namespace

void QZRUIHQINLeftView::CreateTextView() {
  // This covers all row views ever made, including those beyond the present row count. The list
  // grows but does not shrink, so after a change from 50 rows to 20 the last 30 must be blanked
  // here.
  for (RowViews& row : rows_) {
    for (ui::Label* l : {row.index.get(), row.code.get(), row.name.get()}) {
      if (l) {
        l->setHidden(true);
        l->setText("");
      }
    }
    for (auto& l : row.columns) {
      l->setHidden(true);
      l->setText("");
    }
    if (row.icon) row.icon->setHidden(true);
  }
  // With a code line the row is split in thirds. For a 40-point row ch is floor(36 / 3) = 12: the
  // name label spans 2 to 28 points from the row's top and the code label 26 to 38. Without codes
  // ch is 0 and the name gets 38 points.
  const double ch = haveCode_ ? std::floor((cellHeight_ - 4) / 3) : 0;
  const double iw = haveIndex_ ? 17 : 5;
  const double tx = haveIndex_ ? 19 : 7;
  // In a cell of 80 points the text is 61 wide beside row numbers (80 - 17 - 2) and 73 wide beside
  // the icon strip (80 - 5 - 2).
  const double tw = cellWidth_ - iw - 2;
  const gfx::Font indexFont = qzrReportFont(std::nullopt, 3);
  const gfx::Font codeFont = qzrReportFont(std::nullopt, -4.5);
  const gfx::Font textFont = qzrReportFont(std::nullopt);
  // Each row uses one tag for the number, one for the code, one for the name and one for each
  // further column. Two columns need offsets 0 to 3, so the next row starts 4 higher.
  const std::int64_t per = colCount_ + 2;
  for (std::int64_t r = 0; r < rowCount_; ++r) {
    // Rows are visited in ascending order, so adding one at a time is enough to make the index
    // below valid. The column labels further down rely on the same.
    if (static_cast<std::int64_t>(rows_.size()) <= r) rows_.emplace_back();
    RowViews& row = rows_[static_cast<std::size_t>(r)];
    const double y = static_cast<double>(r) * cellHeight_;
    const long tag = 1077248 + static_cast<long>(r * per);
    if (haveIndex_) {
      if (!row.index) row.index = makeLabel(*this);
      styleLabel(*row.index, {0, y, 17, cellHeight_}, indexFont, gfx::TextAlignment::Left, true);
      row.index->setTag(tag);
    } else {
      // The icon starts left of the pane; the scroll pane clips it to its right 5 points.
      gfx::Rect f{iw - 12, y + (cellHeight_ - ch - 2 - 9) / 2 + 2, 12, 9};
      if (!row.icon) {
        row.icon = ui::View::create<ui::ImageView>(f);
        addSubview(row.icon);
      }
      row.icon->setFrame(f);
      row.icon->setHidden(true);
    }
    // The code label is made even when codes are off and its height is 0. DrawGridData uses the
    // code and name labels without a null check, so every row has to own both.
    if (!row.code) row.code = makeLabel(*this);
    styleLabel(*row.code, {tx, y + 2 * ch + 2, tw, ch}, codeFont, gfx::TextAlignment::Left, true);
    row.code->setTag(tag + 1);
    if (!row.name) row.name = makeLabel(*this);
    styleLabel(*row.name, {tx, y + 2, tw, cellHeight_ - ch - 2}, textFont, gfx::TextAlignment::Left,
               true);
    row.name->setTag(tag + 2);
    for (std::int64_t c = 1; c < colCount_; ++c) {
      if (static_cast<std::int64_t>(row.columns.size()) < c) row.columns.push_back(makeLabel(*this));
      auto& label = row.columns[static_cast<std::size_t>(c - 1)];
      styleLabel(*label, {static_cast<double>(c) * cellWidth_, y, cellWidth_, cellHeight_}, textFont,
                 gfx::TextAlignment::Center, false);
      label->setTag(tag + 2 + static_cast<long>(c));
    }
  }
}

namespace {

// Icons are off unless the configuration already exists, holds an object and has a true value
// under the key; each missing piece counts as off.
bool marketIconsOn() {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config || !config->pDict().is_object()) return false;
  auto it = config->pDict().find("MarketIcon");
  return it != config->pDict().end() && sys::boolValue(*it);
}

// The icon of a market type: US, Hong Kong, or none.
const char* marketIconName(int m) {
  // The masks select ranges: this one accepts 0x5F40 to 0x5F4F, and the next line accepts 0x2000
  // to 0x2FFF besides the three single values.
  if ((m & 0xFFF0) == 0x5F40) return "QZRUSIcon@2x.png";
  if (m == 110 || m == 111 || m == 112 || (m & 0xF000) == 0x2000) return "QZRHKIcon@2x.png";
  return nullptr;
}

// A cell's text in its colour, made readable on the row behind it (a light skin's rows are
// light; the colours of the data are chosen for dark ones).
void showCell(ui::Label& label, const QZRGridData& cell, const gfx::Color& behind) {
  label.setText(cell.text);
  label.setTextColor(
      gfx::readableOn(cell.textColor.value_or(qzrThemeColor::qzrThemeHQFixTextColor()), behind, kCellContrast));
  label.setHidden(false);
}

}  // namespace

// Relies on CreateTextView having just hidden and emptied the labels. It shows what has data and
// hides no text label, so calling it alone after the data shrank would leave old texts standing.
void QZRUIHQINLeftView::DrawGridData() {
  if (ayFixGridData_.empty() || rowCount_ < 1) return;
  const bool icons = !haveIndex_ && marketIconsOn();
  // The row count, the data and the row views can each be shorter than the others, so all three
  // limit the loop.
  for (std::int64_t r = 0; r < rowCount_ && r < static_cast<std::int64_t>(ayFixGridData_.size()) &&
                           r < static_cast<std::int64_t>(rows_.size());
       ++r) {
    const QZRGridRow& cells = ayFixGridData_[static_cast<std::size_t>(r)];
    // A row without cells stays blank altogether, its row number included.
    if (cells.empty()) continue;
    RowViews& row = rows_[static_cast<std::size_t>(r)];
    if (haveIndex_ && row.index) {
      // Numbers continue from the window's start in the whole list: with indexStarPos_ 21 the row
      // at r = 4 shows 25, padded on the left to three places.
      row.index->setText(sys::sprintf("%3ld", static_cast<long>(indexStarPos_ + r)));
      row.index->setHidden(false);
    } else if (icons && row.icon && r < static_cast<std::int64_t>(ayStockType_.size())) {
      const char* name = marketIconName(sys::intValue(ayStockType_[static_cast<std::size_t>(r)]));
      gfx::ImagePtr image = name ? imageQzrNamed(name) : nullptr;
      row.icon->setImage(image);
      row.icon->setHidden(name == nullptr);
    }
    const gfx::Color behind = rowBackground(style_, r, r == curIndexRow_);
    if (haveCode_ && cells[0]) showCell(*row.code, *cells[0], behind);
    for (std::int64_t c = 0; c < colCount_; ++c) {
      // With codes on, cell 0 is the code and the columns move up by one: cell 1 is the name and
      // cell 2 goes into columns[0]. With codes off, cell 0 is the name.
      const std::size_t k = static_cast<std::size_t>(haveCode_ ? c + 1 : c);
      if (k >= cells.size() || !cells[k]) continue;
      // The columns list has no entry for column 0. A column count raised since the labels were
      // placed finds no label here, and its cells are skipped.
      ui::Label* label = c == 0 ? row.name.get()
                         : static_cast<std::size_t>(c) <= row.columns.size()
                             ? row.columns[static_cast<std::size_t>(c - 1)].get()
                             : nullptr;
      if (label) showCell(*label, *cells[k], behind);
    }
  }
}

void QZRUIHQINLeftView::drawRect(gfx::Context& ctx, gfx::Rect) {
  const double width = frame().size.width;
  if (colCount_ >= 1) drawRowBackgrounds(ctx, style_, width, cellHeight_, rowCount_, true);
  // This has to run before DrawGridData, since it hides every label. Placing the labels on each
  // draw also picks up changes of row height, row count and column flags, whose setters just store
  // the value.
  CreateTextView();
  const auto rows = static_cast<std::int64_t>(ayFixGridData_.size());
  if (rows > 0 && curIndexRow_ >= 0 && curIndexRow_ < rows) {
    // Brings over a row set by the one-argument doSelectAtRow or by setCurIndexRow. The centre
    // pane's setter just stores it, so no second report goes out.
    if (inScrollView_ && inScrollView_->curIndexRow() != curIndexRow_) {
      inScrollView_->setCurIndexRow(curIndexRow_);
    }
    drawBand(ctx, style_, static_cast<double>(curIndexRow_) * cellHeight_, width, cellHeight_);
  }
  if (!style_.imageBands() && style_.bGridLines) {
    const double w = std::floor(width);
    if (auto line = imageQzrNamed("QZRTradeGridContenLine.png")) {
      // The picture is 2 points high and straddles the row boundary: with 40-point rows the second
      // one covers 39 to 41. Including both ends gives one more line than there are rows.
      for (std::int64_t i = 0; i <= rowCount_; ++i) {
        ctx.drawImage(*line, gfx::Rect{0, static_cast<double>(i) * cellHeight_ - 1, w, 2});
      }
    } else {
      drawRowLines(ctx, style_, w, cellHeight_, rowCount_);
    }
  }
  DrawGridData();
}
