/*
 * Paints the title band and fixed-row bands of a report grid and keeps a pool of labels that carry
 * their text. Each drawRect paints the backgrounds, has CreateTextView place and blank the labels,
 * then has DrawString fill and show those that have data. Labels are found by a tag worked out
 * from band and column, so the column and row counts must be set before drawing. Touches take the
 * other way: tapAt turns a point into a fixed row or a column, and the delegate hears of it if it
 * is still alive.
 */
#include "controls/qzr_grid_header.h"

#include <cmath>

#include "framework/qzr_theme_color.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "platform/gfx/context.h"
#include "platform/sys/format.h"
#include "platform/ui/touch.h"

namespace {

constexpr long kOrderIconTag = 5345280;
// How far a title or fixed cell may shrink, of the grid's font size.
constexpr double kHeaderShrink = 0.75;

// The size test comes first because the subtraction would wrap for a text shorter than tail.
bool endsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

QZRUIHQINTopView::QZRUIHQINTopView() = default;

ui::Label* QZRUIHQINTopView::findLabel(long tag) const {
  for (const auto& label : ayUILabs_) {
    if (label->tag() == tag) return label.get();
  }
  return nullptr;
}

// Tags depend on colCount_: with 5 columns, band 1 column 2 is 1069056 + 7; with 4 columns the
// same label serves band 1 column 3.
ui::Label* QZRUIHQINTopView::labelAt(std::int64_t band, std::int64_t column) {
  return findLabel(tagOf(band, column));
}

ui::Label* QZRUIHQINTopView::orderIconAt(std::int64_t column) {
  ui::Label* title = labelAt(0, column);
  return title ? title->viewWithTagAs<ui::Label>(kOrderIconTag + static_cast<long>(column)) : nullptr;
}

void QZRUIHQINTopView::CreateTextView() {
  // Labels are reused and not removed, so those left from a larger grid must be hidden here, even
  // when the counts below end the call.
  for (auto& label : ayUILabs_) {
    label->setHidden(true);
    label->setText("");
  }
  if (colCount_ < 1 || rowCount_ < 0) return;
  const double height = frame().size.height;
  const gfx::Font font = qzrReportFont(pDrawFont_);
  double top = 0;
  for (std::int64_t r = 0; r <= rowCount_; ++r) {
    // The title band takes what the fixed rows leave, and the last row stops 2 points short, where
    // drawRect puts its closing lines. Height 90 with two rows of 30 gives bands of 30, 30 and 28.
    double bandHeight = r == 0 ? height - cellHeight_ * static_cast<double>(rowCount_)
                        : r == rowCount_ ? cellHeight_ - 2
                                         : cellHeight_;
    for (std::int64_t c = 0; c < colCount_; ++c) {
      ui::Label* label = findLabel(tagOf(r, c));
      if (!label) {
        auto made = ui::View::create<ui::Label>();
        made->setTag(tagOf(r, c));
        made->setClipsToBounds(true);
        made->setTextColor(gfx::Color::white());
        made->setBackgroundColor(gfx::Color::clear());
        made->setAdjustsFontSizeToFitWidth(true);
        // A title or fixed cell wider than its column shrinks a little before it is truncated.
        made->setMinimumScaleFactor(kHeaderShrink);
        made->setFont(font);
        made->setTextAlignment(gfx::TextAlignment::Center);
        made->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
        addSubview(made);
        ayUILabs_.push_back(made);
        label = made.get();
      }
      // A left-aligned first title keeps 5 points off the edge.
      const double inset = bLeftTop_ && r == 0 && c == 0 ? 5 : 0;
      // Five points stay free at the right of each column: at width 80 a label is 75 wide, and the
      // inset first title starts at 5 and is 70 wide.
      label->setFrame({static_cast<double>(c) * cellWidth_ + inset, top, cellWidth_ - 5 - inset, bandHeight});
      label->setHidden(true);
    }
    top += bandHeight;
  }
}

void QZRUIHQINTopView::DrawString() {
  if (!ayTitle_) return;
  // The titles and their order icons read on the title band drawRect paints (its image, when
  // the skin has one, else its fill): a light skin's band is light.
  gfx::Color band = style_.tradeGrid() ? qzrThemeColor::qzrThemeBackgroundColorJY() : qzrThemeColor::qzrThemeHQTitleBackColor();
  if (gfx::ImagePtr titleImage = style_.imageBands() ? imageQzrNamed("QZRReportTitleBG.png") : nullptr) {
    // The image's middle pixel stands for the whole band; one less than half opaque is ignored and
    // the fill colour kept.
    const gfx::Color middle = titleImage->pixel(titleImage->pixelWidth() / 2, titleImage->pixelHeight() / 2);
    if (middle.a >= 0.5) band = middle.withAlpha(1);
  }
  const gfx::Color titleBase =
      style_.tradeGrid() ? qzrThemeColor::qzrThemeTextColorLabel() : qzrThemeColor::qzrThemeHQFixTextColor();
  const gfx::Color base = gfx::readableOn(titleBase, band);
  const gfx::Color orderColour = gfx::readableOn(colorWithQzrRGBStr("160,160,160"), band);
  auto config = QZRCSystermConfig::existingShareClass();
  const std::string icon = config ? config->nsOrderIconString() : std::string();
  const auto& titles = ayTitle_->titles;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const QZRGridDataTitlePtr& title = titles[i];
    ui::Label* label = labelAt(0, static_cast<std::int64_t>(i));
    if (!title || !label) continue;
    label->setTextColor(base);
    const bool topLeft = bLeftTop_ && i == 0;
    ui::Label* order = label->viewWithTagAs<ui::Label>(kOrderIconTag + static_cast<long>(i));
    if (!order) {
      auto made = ui::View::create<ui::Label>();
      made->setTag(kOrderIconTag + static_cast<long>(i));
      made->setBackgroundColor(gfx::Color::clear());
      made->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
      label->addSubview(made);
      order = made.get();
    }
    order->setTextColor(orderColour);
    const bool ordered = title->enabled && !endsWith(title->text, "↓") && !endsWith(title->text, "↑");
    order->setFont(label->font());
    order->setText(ordered ? icon : std::string());
    order->setHidden(!ordered);
    // The icon lies inside the title's label (which clips): after the text of a left-aligned
    // title, else at its right end, where the title leaves blanks as wide as the icon.
    const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
    const double iconWidth = icon.empty() ? 0 : std::ceil(metrics.measure(icon, label->font()).width);
    // Padding goes on a copy: setTagValue matches the record's whole text, which added blanks
    // would break.
    std::string padded = title->text;
    if (topLeft) {
      const gfx::Rect b = label->bounds();
      const double textWidth = metrics.measure(title->text, label->font()).width;
      // The icon follows the text by 1 point but stays inside the label: at 70 wide with an icon
      // of 10, a text of 40 puts it at 41 and one of 65 at 60.
      order->setFrame({std::max(0.0, std::min(textWidth + 1, b.size.width - iconWidth)), 0, iconWidth, b.size.height});
    } else {
      const gfx::Rect b = label->bounds();
      order->setFrame({std::max(0.0, b.size.width - iconWidth), 0, iconWidth, b.size.height});
      if (ordered) {
        const double space = std::max(1.0, metrics.measure(" ", label->font()).width);
        // Right alignment would put the text under the icon, so trailing blanks push it left: icon
        // 10 and blank 4 give ceil(11 / 4) = 3 blanks.
        padded += std::string(static_cast<std::size_t>(std::ceil((iconWidth + 1) / space)), ' ');
      }
    }
    label->setText(padded);
    label->setTextAlignment(topLeft ? gfx::TextAlignment::Left : gfx::TextAlignment::Right);
    label->setBackgroundColor(gfx::Color::clear());
    label->setHidden(false);
  }

  // count() includes the title element, so two fixed rows need a count of 3; with fewer, no fixed
  // row is filled and the index below stays in range.
  if (rowCount_ < 1 || static_cast<std::int64_t>(ayTitle_->count()) <= rowCount_) return;
  gfx::ImagePtr bandImage = style_.imageBands() ? imageQzrNamed("QZRReportContentBG.png") : nullptr;
  for (std::int64_t r = 1; r <= rowCount_; ++r) {
    const QZRGridRow& row = ayTitle_->fixedRows[static_cast<std::size_t>(r - 1)];
    const std::int64_t n = std::min(static_cast<std::int64_t>(row.size()), colCount_);
    for (std::int64_t c = 0; c < n; ++c) {
      std::size_t k = static_cast<std::size_t>(c);
      // With haveCode_ set the row's first cell is passed over, so columns 0 and 1 show cells 1
      // and 2; the bound keeps k inside the row.
      if (haveCode_ && k + 1 < row.size()) ++k;
      const QZRGridDataPtr& cell = row[k];
      ui::Label* label = labelAt(r, c);
      if (!cell || !label) continue;
      label->setText(cell->text);
      label->setTextAlignment(bLeftTop_ && c == 0 ? gfx::TextAlignment::Left : gfx::TextAlignment::Right);
      label->setTextColor(cell->textColor.value_or(titleBase));
      if (bandImage) label->setBackgroundColor(gfx::Color::patternImage(bandImage));
      label->setHidden(false);
    }
  }
}

void QZRUIHQINTopView::drawRect(gfx::Context& ctx, gfx::Rect) {
  const double w = frame().size.width;
  const double h = frame().size.height;
  const double band = h / static_cast<double>(rowCount_ + 1);
  ctx.setLineWidth(1);
  gfx::ImagePtr titleImage = style_.imageBands() ? imageQzrNamed("QZRReportTitleBG.png") : nullptr;
  if (titleImage) {
    ctx.drawImage(*titleImage, gfx::Rect{0, 0, w, band});
  } else {
    ctx.setFillColor(style_.tradeGrid() ? qzrThemeColor::qzrThemeBackgroundColorJY() : qzrThemeColor::qzrThemeHQTitleBackColor());
    ctx.fillRect({0, 0, w, band});
  }
  gfx::ImagePtr content = style_.imageBands() ? imageQzrNamed("QZRReportContentBG.png") : nullptr;
  for (std::int64_t i = 1; i <= rowCount_; ++i) {
    gfx::Rect r{0, static_cast<double>(i) * band, w, band};
    if (!style_.imageBands()) {
      ctx.setFillColor(gfx::Color::black());
      ctx.fillRect(r);
    } else if (content) {
      ctx.drawImage(*content, r);
    }
  }
  // Must run before DrawString, which only looks up the title and cell labels and would find none
  // on the first draw.
  CreateTextView();
  if (!style_.imageBands() && colCount_ >= 1) {
    const double y = std::floor(h - 1);
    const double lw = std::floor(w);
    ctx.setFillColor(style_.tradeGrid() ? colorWithQzrRGBStr(qzrThemeColor::qzrThemeGridColorString())
                                        : qzrThemeColor::qzrThemeHQGridColor());
    if (auto line = imageQzrNamed("QZRTradeGridContenLine.png")) {
      ctx.drawImage(*line, gfx::Rect{0, y, lw, 2});
    } else {
      ctx.fillRect({0, y, lw, 1});
    }
  }
  DrawString();
  if (rowCount_ >= 1 && style_.bGridLines) {
    ctx.setFillColor(gfx::Color::rgb255(43, 43, 43));
    ctx.fillRect({0, h - 2, w, 1});
    ctx.setFillColor(gfx::Color::rgb255(0, 88, 126));
    ctx.fillRect({0, h - 1, w, 1});
  }
}

void QZRUIHQINTopView::clickedAt(std::int64_t i) {
  if (i < 0 || !ayTitle_ || static_cast<std::int64_t>(ayTitle_->titles.size()) <= i) return;
  const QZRGridDataTitlePtr& title = ayTitle_->titles[static_cast<std::size_t>(i)];
  if (!title || !title->enabled) return;
  if (auto d = delegate_.lock()) d->qzrGridView_didClickTitle(nullptr, i, title);
}

void QZRUIHQINTopView::tapAt(gfx::Point p) {
  // v is the tap's depth below the top of the fixed rows. With height 90 and two rows of 30 they
  // start at 30, so y 70 gives 40 and zero-based row 1, while y 30 gives 0 and counts as a title
  // tap.
  const double v = p.y + cellHeight_ * static_cast<double>(rowCount_) - frame().size.height;
  if (v > 0 && cellHeight_ > 0 && rowCount_ >= 1) {
    auto r = static_cast<std::int64_t>(v / cellHeight_);
    if (auto d = delegate_.lock()) d->qzrGridView_didSelectRowAtIndex(nullptr, r, 3, nullptr);
    return;
  }
  // With columns 80 wide, x 170 is column 2; clickedAt drops a column past the last title.
  if (cellWidth_ > 0) clickedAt(static_cast<std::int64_t>(p.x / cellWidth_));
}

void QZRUIHQINTopView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  // Only the first touch counts, so a tap with several fingers is reported once at most.
  if (!touches.empty()) tapAt(touches.front()->locationInView(this));
}
