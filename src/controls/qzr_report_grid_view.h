// QZRUIReportGridView: the paged table every server list is shown in. A page hands it one
// request window of rows at a time; the grid splits each row into its fixed and scrolling
// columns, keeps the current row, steps through rows for detail pages, and reports taps,
// title taps and paging requests to its delegate.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_grid_header.h"
#include "controls/qzr_grid_panes.h"
#include "controls/qzr_grid_view.h"
#include "platform/ui/label.h"

// What a grid shows while its answer holds no rows.
inline constexpr const char* kQzrGridEmptyText = "暂无数据";

class QZRUIReportGridView : public QZRUIBaseGridView, public qzrGridViewDelegate {
public:
  QZRUIReportGridView();
  // A grid laid out for the frame.
  static std::shared_ptr<QZRUIReportGridView> create(gfx::Rect frame);
  std::string className() const override { return "QZRUIReportGridView"; }

  void onSetSubViewFrame(gfx::Rect rect) override;
  bool SetCenterViewSize(gfx::Size size) override;

  // Loads one request window; `moved` = rows the window moved since the previous load
  // (positive forward, negative back, 0 in place). Nothing when rows or titles are missing.
  // An answer's rows and titles; an answer without rows shows "暂无数据" (kQzrGridEmptyText).
  void CreatePageData(const std::optional<std::vector<QZRGridRowPtr>>& rows,
                      const std::optional<std::vector<QZRGridDataTitlePtr>>& titles,
                      std::int64_t moved);
  void ClearGridData();
  // The "暂无数据" notice; nullptr until an answer came without rows.
  ui::Label* emptyNotice() const { return emptyNotice_.get(); }
  void setShowColNum(std::int64_t n);
  // Selects a data row as a single tap would (the delegate is told).
  void setSelectRow(std::int64_t row);
  // Sets the current row here and in both data panes; no redraw, no report.
  void setCurIndexRow(std::int64_t row);
  std::int64_t curIndexRow() const { return curIndexRow_; }

  // Stepping through the loaded rows (the panes do not follow).
  QZRGridRowPtr qzrGetPreStock();
  QZRGridRowPtr qzrGetNextStock();
  QZRGridRowPtr qzrGetCurStock();
  QZRGridRowPtr qzrGetCurrent() const;

  gfx::Rect getLeftTopViewFrame() const;

  void setDelegate(std::weak_ptr<qzrGridViewDelegate> d) { delegate_ = std::move(d); }
  void setNGridType(std::int64_t v);
  std::int64_t nGridType() const { return nGridType_; }
  void setBGridLines(bool v);
  bool bGridLines() const { return bGridLines_; }
  void setBLeftTop(bool v);
  bool bLeftTop() const { return bLeftTop_; }
  // Background style for the grid and its four panes ("0" image bands, else colour fills).
  void setBackBg(std::string style);
  // A band style of its own, kept across skin changes.
  void setNsBackBg(std::string style) {
    nsBackBg_ = std::move(style);
    backBgBySkin_ = false;
  }
  // The band style of the skin, now and after every skin change: "1" (colour fills) on the
  // light skin, "0" (image bands) on the dark one (the black-title flag decides).
  void setNsBackBgBySkin();
  bool nsBackBgBySkin() const { return backBgBySkin_; }
  const std::string& nsBackBg() const { return nsBackBg_; }
  void setPDrawFont(std::optional<gfx::Font> f) { pDrawFont_ = std::move(f); }
  void setAyStockType(std::vector<std::string> types) { ayStockType_ = std::move(types); }
  void setNMaxColNum(std::int64_t v) { nMaxColNum_ = v; }
  std::int64_t nMaxColNum() const { return nMaxColNum_; }
  void setReportType(bool v) { reportType_ = v; }
  bool reportType() const { return reportType_; }

  // Redraws the grid and its four panes, handing them the font first. (Hides the view's own
  // operation on purpose: callers holding the grid get the panes redrawn too.)
  void setNeedsDisplay();

  // Asks the delegate for the next, previous or same window; -1 when it does not answer.
  std::int64_t OnPageNext() override;
  std::int64_t OnPageBack() override;
  std::int64_t OnPageRefresh() override;

  // After a skin change (which lays every view out): the band style when it follows the skin,
  // and every cell and title colour taken from a skin getter, taken again.
  void layoutSubviews() override;

  // Touches on the grid outside its panes are swallowed.
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override {}

  // Reports of the drawn panes.
  void qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* grid, std::int64_t index, int clicknum,
                                       const QZRGridRow* row) override;
  void qzrGridView_didClickTitle(QZRUIReportGridView* grid, std::int64_t index,
                                 const QZRGridDataTitlePtr& title) override;

  // The rows as handed in, and their split parts.
  const std::vector<QZRGridRowPtr>& ayData() const { return ayData_; }
  const QZRGridTitleData& ayFixTitle() const { return ayFixTitle_; }
  const QZRGridTitleData& ayGridTitle() const { return ayGridTitle_; }
  const std::vector<QZRGridRow>& ayFixData() const { return ayFixData_; }
  const std::vector<QZRGridRow>& ayGriddata() const { return ayGriddata_; }
  QZRUIHQINTopView* inLeftTopView() const { return inLeftTopView_.get(); }
  QZRUIHQINTopView* inTopView() const { return inTopView_.get(); }
  QZRUIHQINLeftView* inLeftView() const { return inLeftView_.get(); }
  QZRUIHQINCenterView* inCenterView() const { return inCenterView_.get(); }

private:
  std::weak_ptr<qzrGridViewDelegate> selfAsDelegate();
  void applyStyle(QZRGridPaneStyle& style) const;
  void applyStyleToPanes();

  std::weak_ptr<qzrGridViewDelegate> delegate_;
  QZRGridTitleData ayFixTitle_;
  std::vector<QZRGridRow> ayFixData_;
  QZRGridTitleData ayGridTitle_;
  std::vector<QZRGridRow> ayGriddata_;
  std::vector<QZRGridRowPtr> ayData_;
  std::shared_ptr<QZRUIHQINTopView> inLeftTopView_;
  std::shared_ptr<QZRUIHQINTopView> inTopView_;
  std::shared_ptr<QZRUIHQINLeftView> inLeftView_;
  std::shared_ptr<QZRUIHQINCenterView> inCenterView_;
  // "暂无数据" over the rows while an answer holds none.
  std::shared_ptr<ui::Label> emptyNotice_;
  void showEmptyNotice(bool empty);
  bool reportType_ = false;
  std::int64_t curIndexRow_ = -1;
  std::int64_t nMaxColNum_ = -1;
  std::string nsBackBg_ = "0";
  bool backBgBySkin_ = false;
  int skinShown_ = 0;  // the skin the colours were taken in (gridSkin())
  bool bGridLines_ = false;
  bool bLeftTop_ = false;
  std::optional<gfx::Font> pDrawFont_;
  std::int64_t nGridType_ = 0;
  std::vector<std::string> ayStockType_;
};
