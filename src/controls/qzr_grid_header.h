// QZRUIHQINTopView: the drawn column titles of the report grid (the header pane, and the
// corner pane with the fixed titles). A title band with an order icon beside every sortable
// title, then one band per fixed row; taps on sortable titles and on fixed rows are
// reported to the grid.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_grid_panes.h"
#include "controls/qzr_grid_view.h"
#include "platform/ui/label.h"

// What a header pane shows: the titles, then the cells of each fixed row.
struct QZRGridTitleData {
  std::vector<QZRGridDataTitlePtr> titles;
  std::vector<QZRGridRow> fixedRows;
  // Number of elements as a list: the title element plus one per fixed row.
  std::size_t count() const { return 1 + fixedRows.size(); }
};

class QZRUIHQINTopView : public ui::View {
public:
  QZRUIHQINTopView();
  std::string className() const override { return "QZRUIHQINTopView"; }

  double cellWidth() const { return cellWidth_; }
  void setCellWidth(double v) { cellWidth_ = v; }
  double cellHeight() const { return cellHeight_; }
  void setCellHeight(double v) { cellHeight_ = v; }
  std::int64_t colCount() const { return colCount_; }
  void setColCount(std::int64_t v) { colCount_ = v; }
  std::int64_t rowCount() const { return rowCount_; }
  void setRowCount(std::int64_t v) { rowCount_ = v; }
  const std::shared_ptr<QZRGridTitleData>& ayTitle() const { return ayTitle_; }
  void setAyTitle(std::shared_ptr<QZRGridTitleData> t) { ayTitle_ = std::move(t); }
  std::int64_t haveCode() const { return haveCode_; }
  void setHaveCode(std::int64_t v) { haveCode_ = v; }
  QZRGridPaneStyle& style() { return style_; }
  const QZRGridPaneStyle& style() const { return style_; }
  bool bLeftTop() const { return bLeftTop_; }
  void setBLeftTop(bool v) { bLeftTop_ = v; }
  void setDelegate(std::weak_ptr<qzrGridViewDelegate> d) { delegate_ = std::move(d); }
  const std::optional<gfx::Font>& pDrawFont() const { return pDrawFont_; }
  void setPDrawFont(std::optional<gfx::Font> f) { pDrawFont_ = std::move(f); }

  // The label of band r (0 = titles) and column c; nullptr before the first draw.
  ui::Label* labelAt(std::int64_t band, std::int64_t column);
  // The order-icon label inside title label i.
  ui::Label* orderIconAt(std::int64_t column);

  // Places (and makes when missing) the labels of all bands, hidden and empty.
  void CreateTextView();
  // Fills the title and fixed-row labels.
  void DrawString();
  // Reports a tap on title i when it is sortable.
  void clickedAt(std::int64_t i);
  void tapAt(gfx::Point point);

  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

private:
  long tagOf(std::int64_t band, std::int64_t column) const {
    return 1069056 + static_cast<long>(band * colCount_ + column);
  }
  ui::Label* findLabel(long tag) const;

  double cellWidth_ = 0;
  double cellHeight_ = 0;
  std::int64_t colCount_ = 0;
  std::int64_t rowCount_ = 0;
  std::shared_ptr<QZRGridTitleData> ayTitle_;
  std::vector<std::shared_ptr<ui::Label>> ayUILabs_;
  std::int64_t haveCode_ = 0;
  QZRGridPaneStyle style_;
  bool bLeftTop_ = false;
  std::weak_ptr<qzrGridViewDelegate> delegate_;
  std::optional<gfx::Font> pDrawFont_;
};
