// QZRBaseTableCellView: a row (or a section header) of the outline table: an icon, a title,
// the row's controls and an arrow, laid out from the cell width, the number of parts, the
// margins and a few fixed sizes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/ui/table_view.h"

class QZRBaseTableCellView : public ui::TableViewCell {
public:
  static constexpr long kIconTag = 4352;
  static constexpr long kTitleTag = 4353;
  static constexpr long kArrowTag = 4354;
  static constexpr long kBackgroundTag = 4355;

  explicit QZRBaseTableCellView(std::string reuseIdentifier = {});
  std::string className() const override { return "QZRBaseTableCellView"; }

  // Builds the parts: icon from the key, title, controls, arrow (turned down when the row's
  // children are shown).
  void setContent(const std::string& key, const std::string& title,
                  const std::vector<std::shared_ptr<ui::View>>* controls, const std::string& arrow,
                  bool haveChild = false);
  void layoutSubviews() override;

  // A separator line at the top: the named image as a pattern, else 0x2F2F2F.
  void setGridLine(const std::string& imageName);
  void setBackground(const std::string& imageName);
  void setTitleText(const std::string& text);
  void setIconGray();
  void setIconNormal();
  // A device-grey copy of the image; nullptr when it cannot be made.
  static gfx::ImagePtr getGrayImage(const gfx::ImagePtr& image);
  // The icon image of a key: the key itself when it names a "qzr" image, else "qzrimage_<key>".
  static std::string iconName(const std::string& key);

  bool isExpanded() const { return expanded_; }
  void setExpanded(bool v) { expanded_ = v; }
  const std::vector<std::shared_ptr<ui::View>>& m_pAyControl() const { return controls_; }
  int m_nTitleWidth() const { return titleWidth_; }
  void setM_nTitleWidth(int v) { titleWidth_ = v; }
  int m_nFirstControlWidth() const { return firstControlWidth_; }
  void setM_nFirstControlWidth(int v) { firstControlWidth_ = v; }
  int m_nCellMargin() const { return cellMargin_; }
  void setM_nCellMargin(int v) { cellMargin_ = v; }
  int m_nIconWidth() const { return iconWidth_; }
  void setM_nIconWidth(int v) { iconWidth_ = v; }
  const std::string& m_nsIcon() const { return icon_; }
  int m_nCount() const { return count_; }

private:
  bool expanded_ = false;
  int count_ = 0;
  bool haveIcon_ = false;
  bool haveControl_ = false;
  bool haveTitle_ = false;
  bool haveImage_ = false;
  std::int64_t nControl_ = 0;
  int nImage_ = 0;
  int titleWidth_ = 0;
  int firstControlWidth_ = 40;
  int cellMargin_ = 5;
  int iconWidth_ = 32;
  std::vector<std::shared_ptr<ui::View>> controls_;
  std::string icon_;
};
