// The two drawn data panes of the report grid: the centre pane draws the scrolling columns
// of every row of the request window itself; the fixed-column pane shows the fixed columns
// in labels (row numbers or market icons, a name with the stock code under it, further
// fixed columns). Both paint row backgrounds, the current-row band and row lines, and turn
// taps into row selections reported to the grid.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_grid_view.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// Drawing choices shared by the drawn panes.
struct QZRGridPaneStyle {
  std::string nsBackBg = "0";  // integer value 0: image bands; else colour fills and lines
  bool bGridLines = false;
  std::int64_t nGridType = 0;  // 0 quote grid, 1 trade grid
  bool imageBands() const;
  bool tradeGrid() const { return nGridType == 1; }
};

// The font of report texts: the page's, else "HelveticaNeue" at the report text size (15
// when that is not positive), offset by `delta`.
gfx::Font qzrReportFont(const std::optional<gfx::Font>& font, double delta = 0);

class QZRUIHQINCenterView : public ui::View {
public:
  QZRUIHQINCenterView();
  std::string className() const override { return "QZRUIHQINCenterView"; }

  const std::vector<QZRGridRow>& ayGridData() const { return ayGridData_; }
  void setAyGridData(std::vector<QZRGridRow> rows) { ayGridData_ = std::move(rows); }
  double cellWidth() const { return cellWidth_; }
  void setCellWidth(double v) { cellWidth_ = v; }
  double cellHeight() const { return cellHeight_; }
  void setCellHeight(double v) { cellHeight_ = v; }
  std::int64_t colCount() const { return colCount_; }
  void setColCount(std::int64_t v) { colCount_ = v; }
  std::int64_t rowCount() const { return rowCount_; }
  void setRowCount(std::int64_t v) { rowCount_ = v; }
  std::int64_t curIndexRow() const { return curIndexRow_; }
  void setCurIndexRow(std::int64_t v) { curIndexRow_ = v; }
  std::int64_t preIndexRow() const { return preIndexRow_; }
  void setDelegate(std::weak_ptr<qzrGridViewDelegate> d) { delegate_ = std::move(d); }
  bool haveButton() const { return haveButton_; }
  void setHaveButton(bool v) { haveButton_ = v; }
  void setBtnImage(gfx::ImagePtr image) { btnImage_ = std::move(image); }
  QZRGridPaneStyle& style() { return style_; }
  const QZRGridPaneStyle& style() const { return style_; }
  bool bFirstColLeft() const { return bFirstColLeft_; }
  void setBFirstColLeft(bool v) { bFirstColLeft_ = v; }
  const std::optional<gfx::Font>& pDrawFont() const { return pDrawFont_; }
  void setPDrawFont(std::optional<gfx::Font> f) { pDrawFont_ = std::move(f); }

  // Makes the row current and reports it (click count 2 for a double tap).
  void doSelectAtRow(std::int64_t row, bool doubleTap);

  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override;
  // The tap rule of touchesEnded for a point and tap count.
  void tapAt(gfx::Point point, int tapCount);

private:
  std::vector<QZRGridRow> ayGridData_;
  double cellWidth_ = 80;
  double cellHeight_ = 40;
  std::int64_t colCount_ = 0;
  std::int64_t rowCount_ = 0;
  std::int64_t curIndexRow_ = -1;
  std::int64_t preIndexRow_ = -1;
  std::weak_ptr<qzrGridViewDelegate> delegate_;
  bool haveButton_ = false;
  gfx::ImagePtr btnImage_;
  gfx::Point preClickPoint_;
  QZRGridPaneStyle style_;
  bool bFirstColLeft_ = false;
  std::optional<gfx::Font> pDrawFont_;
};

class QZRUIHQINLeftView : public ui::View {
public:
  // The views of one row, kept by reference: tags of rows and kinds collide once there are
  // many rows, so the pane never looks them up by tag.
  struct RowViews {
    std::shared_ptr<ui::Label> index;      // row number
    std::shared_ptr<ui::ImageView> icon;   // market icon
    std::shared_ptr<ui::Label> code;       // stock code under the name
    std::shared_ptr<ui::Label> name;       // first fixed column
    std::vector<std::shared_ptr<ui::Label>> columns;  // fixed columns 1 ...
  };

  QZRUIHQINLeftView();
  std::string className() const override { return "QZRUIHQINLeftView"; }

  void setFrame(gfx::Rect frame) override;

  const std::vector<QZRGridRow>& ayFixGridData() const { return ayFixGridData_; }
  void setAyFixGridData(std::vector<QZRGridRow> rows) { ayFixGridData_ = std::move(rows); }
  void setInScrollView(std::shared_ptr<QZRUIHQINCenterView> v) { inScrollView_ = std::move(v); }
  double cellWidth() const { return cellWidth_; }
  void setCellWidth(double v) { cellWidth_ = v; }
  std::int64_t colCount() const { return colCount_; }
  void setColCount(std::int64_t v) { colCount_ = v; }
  double cellHeight() const { return cellHeight_; }
  void setCellHeight(double v) { cellHeight_ = v; }
  std::int64_t rowCount() const { return rowCount_; }
  void setRowCount(std::int64_t v) { rowCount_ = v; }
  std::int64_t indexStarPos() const { return indexStarPos_; }
  void setIndexStarPos(std::int64_t v) { indexStarPos_ = v; }
  std::int64_t curIndexRow() const { return curIndexRow_; }
  void setCurIndexRow(std::int64_t v) { curIndexRow_ = v; }
  std::int64_t preIndexRow() const { return preIndexRow_; }
  std::int64_t haveIndex() const { return haveIndex_; }
  void setHaveIndex(std::int64_t v) { haveIndex_ = v; }
  std::int64_t haveCode() const { return haveCode_; }
  // Stores the flag and rebuilds the labels when it changes (each draw rebuilds them too).
  void setHaveCode(std::int64_t v);
  QZRGridPaneStyle& style() { return style_; }
  const QZRGridPaneStyle& style() const { return style_; }
  // One market-type value (text or number) per data row.
  void setAyStockType(std::vector<std::string> types) { ayStockType_ = std::move(types); }
  // n rows, or 20 when n < 1.
  void ChangeMaxRowCount(std::int64_t n) { rowCount_ = n < 1 ? 20 : n; }

  // Makes the row current, mirrors it in the centre pane, which reports it; redraws.
  void doSelectAtRow(std::int64_t row, bool doubleTap);
  // Makes the row current without a report; redraws when it changed.
  void doSelectAtRow(std::int64_t row);

  // Places (and makes when missing) the labels of every row, all hidden and empty.
  void CreateTextView();
  // Fills and shows the labels of the rows that have data.
  void DrawGridData();
  const std::vector<RowViews>& rowViews() const { return rows_; }

  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override;
  void tapAt(gfx::Point point, int tapCount);

private:
  std::vector<QZRGridRow> ayFixGridData_;
  std::shared_ptr<QZRUIHQINCenterView> inScrollView_;
  std::vector<RowViews> rows_;
  double cellWidth_ = 0;
  std::int64_t colCount_ = 1;
  double cellHeight_ = 40;
  std::int64_t rowCount_ = 0;
  std::int64_t indexStarPos_ = 1;
  std::int64_t curIndexRow_ = -1;
  std::int64_t preIndexRow_ = -1;
  std::int64_t haveIndex_ = 0;
  std::int64_t haveCode_ = 0;
  QZRGridPaneStyle style_;
  std::vector<std::string> ayStockType_;
};
