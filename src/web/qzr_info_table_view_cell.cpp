/*
 * Shows one list row through tagged labels in the cell's content view, with their texts, fonts and
 * colours kept in members. SetContent reads the row count, the indentation level and the bounds,
 * so these must be set before it; it then makes the labels still missing and places them. Fonts
 * are taken from the members at each SetContent, while colours are read from the theme again at
 * each layout pass. On a phone the cell paints the theme background itself; on a tablet it leaves
 * the background alone.
 */
#include "web/qzr_info_table_view_cell.h"

#include <memory>

#include "core/color_ext.h"
#include "core/qzr_ui_ext.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/context.h"
#include "platform/ui/device.h"

qzrInfoTableViewCell::qzrInfoTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      pTitleFont_(gfx::Font::named("HelveticaNeue", 15)),
      pTimeFont_(gfx::Font::named("HelveticaNeue", 12)),
      pTitleColor_(qzrThemeColor::qzrThemeTextColorLabel()),
      pTimeColor_(qzrThemeColor::qzrThemeTextColorMinor()),
      pBackColor_(gfx::Color::clear()) {
  setIndentationWidth(kIndentationWidth);
}

ui::Label* qzrInfoTableViewCell::labelWithTag(long tag) const {
  return dynamic_cast<ui::Label*>(contentView()->viewWithTag(tag));
}

ui::Label& qzrInfoTableViewCell::makeLabel(long tag) {
  // A reused cell finds its label here, so repeated SetContent calls refill one label and stack no
  // copies. The returned reference outlives the local pointer because the content view holds the
  // subview.
  if (auto* label = labelWithTag(tag)) return *label;
  auto label = std::make_shared<ui::Label>();
  label->setTag(tag);
  contentView()->addSubview(label);
  return *label;
}

ui::Label* qzrInfoTableViewCell::bulletLabel() const { return labelWithTag(kTagBullet); }
ui::Label* qzrInfoTableViewCell::titleLabel() const { return labelWithTag(kTagTitle); }
ui::Label* qzrInfoTableViewCell::timeLabel() const { return labelWithTag(kTagTime); }

void qzrInfoTableViewCell::SetContent(const std::optional<std::string>& title, const std::optional<std::string>& time) {
  nsTitle_ = title.value_or("");
  // rfind from position 0 tests only the start of the text, so "ABC" becomes "• ABC" while "• ABC"
  // stays as it is. An empty title gets no mark, here or in the bullet label.
  if (!nsTitle_.empty() && !bNewStyle_ && nsTitle_.rfind("•", 0) != 0) nsTitle_ = "• " + nsTitle_;
  nsTime_ = time.value_or("");

  const gfx::Size size = bounds().size;
  const double W = size.width, H = size.height;
  const double I = kIndentationWidth * static_cast<double>(indentationLevel());
  const bool multiLine = nCellRow_ >= 2;

  ui::Label& bullet = makeLabel(kTagBullet);
  bullet.setFrame({I, 0, 20, (multiLine || !nsTime_.empty()) ? H / 2 : H});
  bullet.setFont(gfx::Font::named("HelveticaNeue-Bold", 20));
  bullet.setTextColor(qzrThemeColor::qzrThemeTextColorMinor());
  bullet.setTextAlignment(gfx::TextAlignment::Center);
  bullet.setBackgroundColor(gfx::Color::clear());
  bullet.setAdjustsFontSizeToFitWidth(true);
  bullet.setText(nsTitle_.empty() ? "" : "•");

  ui::Label& titleLabel = makeLabel(kTagTitle);
  titleLabel.setFrame({I + 20, 0, W - I - 20, H});
  titleLabel.setTextAlignment(gfx::TextAlignment::Left);
  titleLabel.setFont(pTitleFont_);
  titleLabel.setTextColor(qzrThemeColor::qzrThemeTextColorLabel());
  titleLabel.setAdjustsFontSizeToFitWidth(true);
  titleLabel.setNumberOfLines(multiLine ? static_cast<int>(nCellRow_) : 0);
  titleLabel.setText(nsTitle_);

  if (multiLine) {
    alignTop(titleLabel);
    // The time takes the lowest of nCellRow_ equal strips: with H 66 and three rows it is 22 high
    // and starts at 44.
    const double timeHeight = H / static_cast<double>(nCellRow_);
    ui::Label& timeLabel = makeLabel(kTagTime);
    timeLabel.setHidden(false);
    timeLabel.setFrame({W - I - 100, H - timeHeight, 100, timeHeight});
    timeLabel.setTextAlignment(gfx::TextAlignment::Right);
    timeLabel.setFont(pTimeFont_);
    timeLabel.setTextColor(pTimeColor_);
    timeLabel.setText(nsTime_);
  } else if (auto* stale = timeLabel()) {
    // A reused cell of the multi-line style keeps no time of its last row.
    stale->setHidden(true);
    stale->setText("");
  }
  setNeedsDisplay();
}

void qzrInfoTableViewCell::SetContentColor(const std::optional<gfx::Color>& title,
                                           const std::optional<gfx::Color>& time) {
  if (title) {
    pTitleColor_ = *title;
    if (auto* label = titleLabel()) label->setTextColor(*title);
  }
  if (time) {
    pTimeColor_ = *time;
    if (auto* label = timeLabel()) label->setTextColor(*time);
  }
}

// A font given before the labels exist is not lost: SetContent hands the kept one to each label it
// makes.
void qzrInfoTableViewCell::SetContentFont(const std::optional<gfx::Font>& title, const std::optional<gfx::Font>& time) {
  if (title) {
    pTitleFont_ = *title;
    if (auto* label = titleLabel()) label->setFont(*title);
  }
  if (time) {
    pTimeFont_ = *time;
    if (auto* label = timeLabel()) label->setFont(*time);
  }
}

void qzrInfoTableViewCell::SetBackgroundColor(const gfx::Color& color) {
  pBackColor_ = color;
  setBackgroundColor(color);
}

void qzrInfoTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (!ui::isPad()) setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorZX());
  // Both kept colours are overwritten before the labels get them, so a theme change reaches the
  // cell at its next layout.
  pTitleColor_ = qzrThemeColor::qzrThemeTextColorLabel();
  pTimeColor_ = qzrThemeColor::qzrThemeTextColorMinor();
  for (long tag : {kTagBullet, kTagTitle, kTagTime}) {
    if (auto* label = labelWithTag(tag)) label->setBackgroundColor(gfx::Color::clear());
  }
  if (auto* label = titleLabel()) label->setTextColor(pTitleColor_);
  if (auto* label = timeLabel()) label->setTextColor(pTimeColor_);
}

void qzrInfoTableViewCell::drawRect(gfx::Context& context, gfx::Rect rect) {
  if (ui::isPad()) return;
  pBackColor_ = qzrThemeColor::qzrThemeBackgroundColorZX();
  context.setFillColor(pBackColor_);
  context.fillRect(rect);
}
