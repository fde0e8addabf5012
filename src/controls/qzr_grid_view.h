// The frame of the data grid: four panes like a spreadsheet with frozen rows and columns.
// The corner stays put, the header follows the centre horizontally, the fixed column follows
// it vertically, and the centre scrolls both ways. The end of every scroll of the centre or
// fixed-column pane goes to the paging decision, which asks for the next or previous window
// of rows and shows a small page tip.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "controls/qzr_grid_data.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

class QZRUIReportGridView;

// Receives taps, title taps and paging requests of a report grid. Every operation is
// optional: the paging ones answer nothing when the delegate does not handle them.
class qzrGridViewDelegate {
public:
  virtual ~qzrGridViewDelegate() = default;
  // A tap on a row: its index, click count (1 single, 2 double, 3 fixed row of a header
  // pane), the row (nullptr outside the rows). The grid is nullptr when a pane reports.
  virtual void qzrGridView_didSelectRowAtIndex(QZRUIReportGridView* /*grid*/, std::int64_t /*index*/,
                                               int /*clicknum*/, const QZRGridRow* /*row*/) {}
  virtual void qzrGridView_didClickTitle(QZRUIReportGridView* /*grid*/, std::int64_t /*index*/,
                                         const QZRGridDataTitlePtr& /*title*/) {}
  // New 1-based start position of the window.
  virtual std::optional<std::int64_t> qzrGridView_pageNextAtPage(QZRUIReportGridView* /*grid*/,
                                                                 std::int64_t /*page*/) {
    return std::nullopt;
  }
  virtual std::optional<std::int64_t> qzrGridView_pageBackAtPage(QZRUIReportGridView* /*grid*/,
                                                                 std::int64_t /*page*/) {
    return std::nullopt;
  }
  virtual std::optional<std::int64_t> qzrGridView_pageRefreshAtPage(QZRUIReportGridView* /*grid*/,
                                                                    std::int64_t /*page*/) {
    return std::nullopt;
  }
};

// A scroll view that can lock each gesture to the axis it started on.
class QZRUIScrollView : public ui::ScrollView {
public:
  QZRUIScrollView();
  std::string className() const override { return "QZRUIScrollView"; }

  bool singleScroll() const { return singleScroll_; }
  void setSingleScroll(bool v) { singleScroll_ = v; }
  // -1 undecided, 0 free, 1 horizontal, 2 vertical.
  std::int64_t orientationScroll() const { return orientationScroll_; }
  void setOrientationScroll(std::int64_t v) { orientationScroll_ = v; }
  gfx::Point starPointScroll() const { return starPointScroll_; }

  void CatchStarPoint();
  void ReleaseStarPoint();
  void SetStarPoint(gfx::Point point);
  // Negative x becomes 0; with singleScroll the other axis stays at the start point.
  void setContentOffset(gfx::Point offset) override;
  using ui::ScrollView::setContentOffset;

private:
  bool singleScroll_ = false;
  std::int64_t orientationScroll_ = 0;
  gfx::Point starPointScroll_;
};

class QZRUIBaseGridView : public ui::View, public ui::ScrollViewDelegate {
public:
  QZRUIBaseGridView();
  std::string className() const override { return "QZRUIBaseGridView"; }

  // Sets the frame and lays the panes out for it.
  void setFrame(gfx::Rect frame) override;
  // The layout: cell sizes, request window, panes and their frames.
  virtual void onSetSubViewFrame(gfx::Rect rect);

  // ---- sizes and counts
  gfx::Size szCenterViewSize() const { return szCenterViewSize_; }
  std::int64_t nPageRow() const { return nPageRow_; }
  std::int64_t nPageCount() const { return nPageCount_; }
  void setNPageCount(std::int64_t v) { nPageCount_ = v; }
  std::int64_t nReportType() const { return nReportType_; }
  void setNReportType(std::int64_t v) { nReportType_ = v; }
  std::int64_t nScrollStyle() const { return nScrollStyle_; }
  void setNScrollStyle(std::int64_t v) { nScrollStyle_ = v; }
  double nTopViewHeight() const { return nTopViewHeight_; }
  void setNTopViewHeight(double v) { nTopViewHeight_ = v; }
  double nLeftCellWidth() const { return nLeftCellWidth_; }
  void setNLeftCellWidth(double v) { nLeftCellWidth_ = v; }
  double nDefaultCellHeight() const { return nDefaultCellHeight_; }
  void setNDefaultCellHeight(double v);  // lays out again, always
  double nDefaultCellWidth() const { return nDefaultCellWidth_; }
  void setNDefaultCellWidth(double v) { nDefaultCellWidth_ = v; }
  // The width the scrolling columns are drawn at: the default, except on a tablet whose
  // columns overflow the pane, where they widen so that the pane shows whole columns (no
  // column cut mid-number at the pane's right edge while the grid is at rest).
  double shownCellWidth() const;
  std::int64_t colCount() const { return colCount_; }
  void setColCount(std::int64_t v);  // lays out again when changed
  std::int64_t rowCount() const { return rowCount_; }
  void setRowCount(std::int64_t v) { rowCount_ = v; }
  std::int64_t fixColCount() const { return fixColCount_; }
  void setFixColCount(std::int64_t v);
  std::int64_t fixRowCount() const { return fixRowCount_; }
  void setFixRowCount(std::int64_t v);
  bool haveCode() const { return haveCode_; }
  virtual void setHaveCode(bool v) { haveCode_ = v; }
  std::int64_t nReqPage() const { return nReqPage_; }
  void setNReqPage(std::int64_t v) { nReqPage_ = v; }
  std::int64_t reqAdd() const { return reqAdd_; }
  std::int64_t indexStarPos() const { return indexStarPos_; }
  void setIndexStarPos(std::int64_t v) { indexStarPos_ = v; }
  std::int64_t nValueCount() const { return nValueCount_; }
  void setNValueCount(std::int64_t v) { nValueCount_ = v; }
  std::int64_t nCurPage() const { return nCurPage_; }
  void setNCurPage(std::int64_t v) { nCurPage_ = v; }
  std::int64_t nPageSequence() const { return nPageSequence_; }
  void setNPageSequence(std::int64_t v) { nPageSequence_ = v; }

  // ---- panes (nullptr before the first layout with a non-empty frame)
  ui::View* topleftview() const { return topleftview_.get(); }
  QZRUIScrollView* topview() const { return topview_.get(); }
  QZRUIScrollView* leftview() const { return leftview_.get(); }
  QZRUIScrollView* centerview() const { return centerview_.get(); }
  ui::Label* labtip() const { return labtip_.get(); }

  // Sets the centre content size and the header width / fixed-column height that follow it.
  virtual bool SetCenterViewSize(gfx::Size size);
  // Keeps the other panes at the scrolled pane's position.
  void SetContentScrollView(QZRUIScrollView* pane, bool flash);
  void SetScrollViewContent(QZRUIScrollView* target, gfx::Rect rect, bool flash);
  // The end of a scroll of the centre or fixed-column pane.
  void setScrollViewEnd(QZRUIScrollView* pane, bool flash);

  // ---- paging
  // The paging decision and page tip for the offset where a scroll ended.
  void scrollviewDidRequest(gfx::Point offset);
  // Shifts the panes by `moved` rows after the window moved.
  void dataupdataOffset(std::int64_t moved);
  bool IsLastPage() const;
  virtual std::int64_t OnPageNext() { return 1; }
  virtual std::int64_t OnPageBack() { return 1; }
  virtual std::int64_t OnPageRefresh() { return 1; }

  // ---- scroll-view delegate of the fixed-column and centre panes
  void scrollViewDidScroll(ui::ScrollView& view) override;
  void scrollViewWillBeginDragging(ui::ScrollView& view) override;
  void scrollViewDidEndDragging(ui::ScrollView& view, bool willDecelerate) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView& view) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& view) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& view) override;

protected:
  // Which of the two delegate-driven panes a scroll view is; nullptr for any other.
  QZRUIScrollView* dataPane(ui::ScrollView& view) const;
  void sizeRequestWindow(gfx::Rect rect);
  void createPanes();
  void showTip(const std::string& text);

  gfx::Size szCenterViewSize_;
  std::int64_t nPageRow_ = 0;
  std::int64_t nPageCount_ = 1;
  std::int64_t nReportType_ = 0;
  std::shared_ptr<ui::View> topleftview_;
  std::shared_ptr<QZRUIScrollView> topview_;
  std::shared_ptr<QZRUIScrollView> leftview_;
  std::shared_ptr<QZRUIScrollView> centerview_;
  std::shared_ptr<ui::Label> labtip_;
  std::int64_t nScrollStyle_ = 0;
  double nTopViewHeight_ = 0;
  double nLeftCellWidth_ = 80;
  double nDefaultCellHeight_ = 40;
  double nDefaultCellWidth_ = 80;
  std::int64_t colCount_ = 4;
  std::int64_t rowCount_ = 0;
  std::int64_t fixColCount_ = 1;
  std::int64_t fixRowCount_ = 0;
  bool haveCode_ = false;
  std::int64_t nReqPage_ = 3;
  std::int64_t reqAdd_ = 0;
  std::int64_t indexStarPos_ = 0;
  std::int64_t nValueCount_ = 0;
  std::int64_t nCurPage_ = 1;
  std::int64_t nPageSequence_ = 0;
};
