// qzrInfoTableViewCell: one row of an information list: a bullet, the title and, in the
// multi-line style (nCellRow 2 or more), the time under the title at the right. The three
// labels are found by tag and laid out again each time the content is set.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class qzrInfoTableViewCell : public ui::TableViewCell {
public:
  static constexpr long kTagBullet = 0x110000;
  static constexpr long kTagTitle = 0x110001;
  static constexpr long kTagTime = 0x110002;
  static constexpr double kIndentationWidth = 20;

  qzrInfoTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "qzrInfoTableViewCell"; }

  // Stores the texts and lays the labels out for the cell's size, indentation and style.
  void SetContent(const std::optional<std::string>& title, const std::optional<std::string>& time);
  // Each value given goes to its label (when made) and is kept for later layouts.
  void SetContentColor(const std::optional<gfx::Color>& title, const std::optional<gfx::Color>& time);
  void SetContentFont(const std::optional<gfx::Font>& title, const std::optional<gfx::Font>& time);
  void SetBackgroundColor(const gfx::Color& color);

  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

  // The labels, nullptr before the first SetContent (the time label before a multi-line one).
  ui::Label* bulletLabel() const;
  ui::Label* titleLabel() const;
  ui::Label* timeLabel() const;

  const std::string& nsTitle() const { return nsTitle_; }
  const std::string& nsTime() const { return nsTime_; }
  int64_t nCellRow() const { return nCellRow_; }
  void setNCellRow(int64_t v) { nCellRow_ = v; }
  const gfx::Font& pTitleFont() const { return pTitleFont_; }
  void setPTitleFont(gfx::Font f) { pTitleFont_ = std::move(f); }
  const gfx::Font& pTimeFont() const { return pTimeFont_; }
  const gfx::Color& pTitleColor() const { return pTitleColor_; }
  const gfx::Color& pTimeColor() const { return pTimeColor_; }
  const gfx::Color& pBackColor() const { return pBackColor_; }
  bool bNewStyle() const { return bNewStyle_; }
  void setBNewStyle(bool v) { bNewStyle_ = v; }

private:
  ui::Label* labelWithTag(long tag) const;
  ui::Label& makeLabel(long tag);

  std::string nsTitle_;
  std::string nsTime_;
  int64_t nCellRow_ = 0;
  gfx::Font pTitleFont_;
  gfx::Font pTimeFont_;
  gfx::Color pTitleColor_;
  gfx::Color pTimeColor_;
  gfx::Color pBackColor_;
  bool bNewStyle_ = false;
};
