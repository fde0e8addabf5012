/*
 * Shows one window of table rows in up to four drawn panes: pinned and scrolling titles above
 * pinned and scrolling rows. onSetSubViewFrame makes the panes when the first usable frame
 * arrives; until then they are null and the other methods pass them over. CreatePageData splits
 * the rows between the panes, then settles the counts, the content size and the scroll position,
 * in that order. Taps in the panes come back through the grid's own delegate methods, which update
 * curIndexRow_ before the outer delegate hears of them. Rows, titles and cells are shared
 * pointers, so a colour renewed in one place shows in each list that holds the cell.
 */
#include "controls/qzr_report_grid_view.h"

#include <algorithm>

#include "core/qzr_skin.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace {
bool isPhone() { return !ui::Device::current().isPad(); }
// The skin as the grid's colours depend on it: the skin index and the black-title flag.
int gridSkin() { return qzrSkinIndex() * 2 + (qzrBlackTitle() ? 1 : 0); }

// The notice of an empty grid. The grid is clear, so the notice lies on its page: dark on the
// quote pages of both skins and on the dark skin's trade pages, pale on the light skin's trade
// and fund pages. Its colour is taken when it is drawn, from the page as it is then: a skin
// change colours a page after laying its views out.
class GridEmptyNotice : public ui::Label {
public:
  void drawTextInRect(gfx::Context& context, gfx::Rect rect) override {
    const gfx::Color readable = gfx::readableOn(qzrThemeColor::qzrThemeHQFixTextColor(), ui::backgroundBehind(*this));
    // Set only on a difference, so drawing with the right colour already in place leaves the label
    // untouched.
    if (!(readable == textColor())) setTextColor(readable);
    ui::Label::drawTextInRect(context, rect);
  }
};
}  // namespace

// Starting from the present skin keeps the first layoutSubviews from taking itself for a skin
// change.
QZRUIReportGridView::QZRUIReportGridView() : skinShown_(gridSkin()) {
  setBackgroundColor(gfx::Color::clear());
  indexStarPos_ = 1;
}

std::shared_ptr<QZRUIReportGridView> QZRUIReportGridView::create(gfx::Rect frame) {
  auto grid = std::make_shared<QZRUIReportGridView>();
  grid->setFrame(frame);
  return grid;
}

// Weak, because the grid owns the panes that receive it and a strong pointer would form a cycle.
// shared_from_this does not work inside the constructor, so the panes can only be connected once a
// shared_ptr owns the grid.
std::weak_ptr<qzrGridViewDelegate> QZRUIReportGridView::selfAsDelegate() {
  return std::dynamic_pointer_cast<qzrGridViewDelegate>(shared_from_this());
}

void QZRUIReportGridView::applyStyle(QZRGridPaneStyle& style) const {
  style.nsBackBg = nsBackBg_;
  style.bGridLines = bGridLines_;
  style.nGridType = nGridType_;
}

// Each pane draws from its own copy of the style, so a changed setting reaches the panes only
// through this call. Panes that do not exist yet get their copy at the end of onSetSubViewFrame.
void QZRUIReportGridView::applyStyleToPanes() {
  if (inLeftTopView_) applyStyle(inLeftTopView_->style());
  if (inTopView_) applyStyle(inTopView_->style());
  if (inLeftView_) applyStyle(inLeftView_->style());
  if (inCenterView_) applyStyle(inCenterView_->style());
}

void QZRUIReportGridView::onSetSubViewFrame(gfx::Rect rect) {
  // An empty frame builds nothing; the panes wait for a later call with a real size.
  if (rect.isNull() || rect.isEmpty()) return;
  QZRUIBaseGridView::onSetSubViewFrame(rect);
  if (!centerview_) return;
  const double rowHeight = nDefaultCellHeight_;
  // The panes are at least as wide as the visible area: three columns of 80 in a centre 300 wide
  // give 300, not 240.
  const double width = std::max(szCenterViewSize_.width, centerview_->frame().size.width);
  const double contentHeight = szCenterViewSize_.height;
  const double fixedWidth = nLeftCellWidth_ * static_cast<double>(fixColCount_);

  if (!inLeftTopView_) {
    inLeftTopView_ = ui::View::create<QZRUIHQINTopView>();
    inLeftTopView_->setBackgroundColor(gfx::Color::clear());
    inLeftTopView_->setDelegate(selfAsDelegate());
    inLeftTopView_->setBLeftTop(true);
    topleftview_->addSubview(inLeftTopView_);
  }
  inLeftTopView_->setFrame(topleftview_->frame());
  inLeftTopView_->setCellHeight(rowHeight);
  inLeftTopView_->setRowCount(fixRowCount_);
  inLeftTopView_->setCellWidth(nLeftCellWidth_);
  inLeftTopView_->setColCount(fixColCount_);

  if (!inTopView_) {
    inTopView_ = ui::View::create<QZRUIHQINTopView>();
    inTopView_->setBackgroundColor(gfx::Color::clear());
    inTopView_->setDelegate(selfAsDelegate());
    topview_->addSubview(inTopView_);
  } else {
    // Without pinned columns the table's first column lies in the scrolling panes, so this pane,
    // and the centre pane further down, are told so on the layouts after the one that made them.
    inTopView_->setBLeftTop(fixColCount_ < 1);
  }
  inTopView_->setCellWidth(shownCellWidth());
  inTopView_->setCellHeight(rowHeight);
  inTopView_->setRowCount(fixRowCount_);
  inTopView_->setColCount(colCount_);
  inTopView_->setFrame({0, 0, width, nTopViewHeight_});

  if (!inLeftView_) {
    inLeftView_ = ui::View::create<QZRUIHQINLeftView>();
    inLeftView_->setBackgroundColor(gfx::Color::clear());
    inLeftView_->setRowCount(rowCount_);
    leftview_->addSubview(inLeftView_);
  }
  inLeftView_->setCellWidth(nLeftCellWidth_);
  inLeftView_->setCellHeight(rowHeight);
  inLeftView_->setColCount(fixColCount_);
  inLeftView_->setFrame({0, 0, fixedWidth, contentHeight});

  if (!inCenterView_) {
    inCenterView_ = ui::View::create<QZRUIHQINCenterView>();
    inCenterView_->setBackgroundColor(gfx::Color::clear());
    inCenterView_->setDelegate(selfAsDelegate());
    inCenterView_->setColCount(colCount_);
    inCenterView_->setRowCount(rowCount_);
    centerview_->addSubview(inCenterView_);
    // The left pane is made before the centre pane, so the link between them has to wait until
    // here.
    inLeftView_->setInScrollView(inCenterView_);
  } else {
    inCenterView_->setBFirstColLeft(fixColCount_ < 1);
  }
  inCenterView_->setCellWidth(shownCellWidth());
  inCenterView_->setCellHeight(rowHeight);
  inCenterView_->setFrame({0, 0, width, contentHeight});

  applyStyleToPanes();
  // The casts give the list one element type, which the loop needs because the panes belong to
  // different classes. None is null at this point.
  for (ui::View* pane : {static_cast<ui::View*>(inLeftTopView_.get()), static_cast<ui::View*>(inTopView_.get()),
                         static_cast<ui::View*>(inLeftView_.get()), static_cast<ui::View*>(inCenterView_.get())}) {
    pane->setNeedsDisplay();
  }
}

// Gives the title panes their row figures first, then lets the base class take the size. If the
// base refuses, the pane frames stay as they were and false is returned.
bool QZRUIReportGridView::SetCenterViewSize(gfx::Size size) {
  const double rowHeight = nDefaultCellHeight_;
  if (inLeftTopView_) {
    inLeftTopView_->setRowCount(fixRowCount_);
    inLeftTopView_->setCellHeight(rowHeight);
    inLeftTopView_->setHidden(fixColCount_ < 1);
  }
  if (inTopView_) {
    inTopView_->setRowCount(fixRowCount_);
    inTopView_->setCellHeight(rowHeight);
  }
  if (!QZRUIBaseGridView::SetCenterViewSize(size)) return false;
  // centerview_ is used unchecked from here on, so a true result from the base class has to mean
  // that it exists.
  const double width = std::max(size.width, centerview_->frame().size.width);
  // With no pinned columns the width is still that of one cell, and the left panes are hidden
  // instead of being given zero width.
  const double fixedWidth = nLeftCellWidth_ * static_cast<double>(std::max<std::int64_t>(fixColCount_, 1));
  if (inLeftTopView_) inLeftTopView_->setFrame({0, 0, fixedWidth, nTopViewHeight_});
  if (inTopView_) inTopView_->setFrame({0, 0, width, nTopViewHeight_});
  if (inLeftView_) {
    inLeftView_->setFrame({0, 0, fixedWidth, size.height});
    inLeftView_->setHidden(fixColCount_ < 1);
  }
  if (inCenterView_) inCenterView_->setFrame({0, 0, width, size.height});
  return true;
}

// Columns are numbered alike in titles and rows: those below fixColCount_ are pinned, the rest
// scroll, and with haveCode_ the last one is the code. With 6 titles, a code and fixColCount_ 1,
// column 5 is the code, column 0 is pinned and columns 1 to 4 scroll.
void QZRUIReportGridView::CreatePageData(const std::optional<std::vector<QZRGridRowPtr>>& rows,
                                         const std::optional<std::vector<QZRGridDataTitlePtr>>& titles,
                                         std::int64_t moved) {
  // If either list is missing, the previous window stays on show unchanged.
  if (!rows || !titles) return;
  ayFixTitle_ = {};
  ayGridTitle_ = {};
  ayFixData_.clear();
  ayGriddata_.clear();
  const auto n = static_cast<std::int64_t>(titles->size());
  // Without a code this is -1, which no column index equals, so the skips below never apply.
  const std::int64_t code = haveCode_ ? n - 1 : -1;

  for (std::int64_t i = 0; i < n; ++i) {
    if (i == code) continue;
    const QZRGridDataTitlePtr& title = (*titles)[static_cast<std::size_t>(i)];
    if (i < fixColCount_) {
      if (title) ayFixTitle_.titles.push_back(title);
    } else {
      // A null title is kept here, unlike a pinned one, so that the later titles keep their
      // position over the scrolling columns.
      ayGridTitle_.titles.push_back(title);
    }
  }
  ayData_ = *rows;

  for (std::size_t i = 0; i < rows->size(); ++i) {
    QZRGridRow fixedPart;
    QZRGridRow scrollingPart;
    // A null or empty row still adds two empty parts, which keeps the split lists in step with
    // ayData_.
    if (const QZRGridRowPtr& row = (*rows)[i]; row && !row->empty()) {
      const auto count = static_cast<std::int64_t>(row->size());
      // Each part at its final size at once: growing them cell by cell was a tenth of a
      // list answer's time.
      const std::int64_t pinned = std::clamp<std::int64_t>(fixColCount_, 0, count);
      // One slot more than the pinned cells, for the code. The clamp above keeps both sizes from
      // going negative when a row is shorter than fixColCount_.
      fixedPart.reserve(static_cast<std::size_t>(pinned + 1));
      scrollingPart.reserve(static_cast<std::size_t>(count - pinned));
      // A row too short to reach the code column simply has no code cell.
      if (code >= 0 && code < count) {
        const QZRGridDataPtr& codeCell = (*row)[static_cast<std::size_t>(code)];
        if (codeCell) {
          // The getter is stored beside the colour so that layoutSubviews can take the colour
          // again after a skin change. The code goes in ahead of the pinned cells although it is
          // the last column of the row.
          codeCell->skinColour = &qzrThemeColor::qzrThemeTextColorMinor;
          codeCell->textColor = codeCell->skinColour();
          fixedPart.push_back(codeCell);
        }
      }
      for (std::int64_t k = 0; k < count; ++k) {
        if (k == code) continue;
        const QZRGridDataPtr& cell = (*row)[static_cast<std::size_t>(k)];
        if (k < fixColCount_) {
          if (cell) fixedPart.push_back(cell);
        } else {
          scrollingPart.push_back(cell);
        }
      }
    }
    // The first fixRowCount_ rows are drawn with the titles, so the data lists start later than
    // ayData_: with fixRowCount_ 1, ayData_[3] is ayGriddata_[2]. The selection report below adds
    // the same offset back.
    if (static_cast<std::int64_t>(i) < fixRowCount_) {
      ayFixTitle_.fixedRows.push_back(std::move(fixedPart));
      ayGridTitle_.fixedRows.push_back(std::move(scrollingPart));
    } else {
      ayFixData_.push_back(std::move(fixedPart));
      ayGriddata_.push_back(std::move(scrollingPart));
    }
  }

  if (inLeftTopView_) {
    inLeftTopView_->setAyTitle(std::make_shared<QZRGridTitleData>(ayFixTitle_));
    inLeftTopView_->setHaveCode(haveCode_);
  }
  if (inTopView_) inTopView_->setAyTitle(std::make_shared<QZRGridTitleData>(ayGridTitle_));

  // Must run before the centre pane and the content size are set, as both use the colCount_
  // settled here. In the example above it passes 6 - 1 - 1 = 4.
  setShowColNum(n - (haveCode_ ? 1 : 0) - fixColCount_);

  // Only when the request covers all pages, or nReqPage_ is 0, is the row count taken from this
  // answer; otherwise rowCount_ keeps its value. With 3 rows and nPageRow_ 10 it becomes 11.
  if (nPageCount_ <= nReqPage_ || nReqPage_ == 0) {
    rowCount_ = std::max(static_cast<std::int64_t>(rows->size()), nPageRow_ + 1);
  }

  if (inLeftView_) {
    inLeftView_->setIndexStarPos(indexStarPos_);
    inLeftView_->setAyFixGridData(ayFixData_);
    inLeftView_->setCellHeight(nDefaultCellHeight_);
    inLeftView_->setRowCount(rowCount_);
    inLeftView_->setHaveCode(haveCode_);
    inLeftView_->setAyStockType(ayStockType_);
  }
  if (inCenterView_) {
    inCenterView_->setHaveButton(reportType_);
    inCenterView_->setAyGridData(ayGriddata_);
    inCenterView_->setCellHeight(nDefaultCellHeight_);
    inCenterView_->setCellWidth(shownCellWidth());
    inCenterView_->setColCount(colCount_);
    inCenterView_->setRowCount(rowCount_);
  }

  // A phone keeps no selection across a window move; a tablet keeps the index.
  if (isPhone() && moved != 0) {
    curIndexRow_ = -1;
    if (inLeftView_) inLeftView_->doSelectAtRow(-1);
    if (inCenterView_) inCenterView_->setCurIndexRow(-1);
  }
  SetCenterViewSize({shownCellWidth() * static_cast<double>(colCount_),
                     nDefaultCellHeight_ * static_cast<double>(rowCount_)});
  // Fixed rows went to the titles and do not count, so an answer made up of them alone shows the
  // notice too.
  showEmptyNotice(ayGriddata_.empty() && ayFixData_.empty());
  setNeedsDisplay();
  // Last, when the rows, counts and content size are already those of the new window.
  if (moved != 0) dataupdataOffset(moved);
}

void QZRUIReportGridView::layoutSubviews() {
  QZRUIBaseGridView::layoutSubviews();
  const int skin = gridSkin();
  // Layout runs for many reasons; the cells are walked only when the skin number has changed.
  if (skin == skinShown_) return;
  skinShown_ = skin;
  if (backBgBySkin_) setBackBg(qzrBlackTitle() ? "0" : "1");
  // Cells and titles without a getter keep the colour they came with.
  auto renew = [](auto& item) {
    if (item && item->skinColour) item->textColor = item->skinColour();
  };
  // The fixed rows and both panes hold the same cells and titles as these.
  for (const QZRGridRowPtr& row : ayData_)
    if (row)
      for (const QZRGridDataPtr& cell : *row) renew(cell);
  for (const QZRGridDataTitlePtr& title : ayFixTitle_.titles) renew(title);
  for (const QZRGridDataTitlePtr& title : ayGridTitle_.titles) renew(title);
  // Calling it again for a visible notice renews its colour and its place.
  if (emptyNotice_ && !emptyNotice_->isHidden()) showEmptyNotice(true);
  setNeedsDisplay();
}

void QZRUIReportGridView::setNsBackBgBySkin() {
  backBgBySkin_ = true;
  // setBackBg does not touch backBgBySkin_, so the grid goes on following the skin.
  setBackBg(qzrBlackTitle() ? "0" : "1");
}

void QZRUIReportGridView::showEmptyNotice(bool empty) {
  if (!empty) {
    if (emptyNotice_) emptyNotice_->setHidden(true);
    return;
  }
  if (!emptyNotice_) {
    emptyNotice_ = std::make_shared<GridEmptyNotice>();
    emptyNotice_->setText(kQzrGridEmptyText);
    emptyNotice_->setFont(gfx::Font::system(15));
    emptyNotice_->setTextAlignment(gfx::TextAlignment::Center);
    emptyNotice_->setBackgroundColor(gfx::Color::clear());
    // Lets touches pass through the notice to the views beneath it.
    emptyNotice_->setUserInteractionEnabled(false);
    addSubview(emptyNotice_);
  }
  // A first choice only; the label takes its colour again whenever it is drawn.
  emptyNotice_->setTextColor(gfx::readableOn(qzrThemeColor::qzrThemeHQFixTextColor(), ui::backgroundBehind(*this)));
  // Under the column titles, across the grid, one row high.
  const double top = centerview_ ? centerview_->frame().origin.y : 0;
  emptyNotice_->setFrame({0, top, bounds().size.width, std::max(nDefaultCellHeight_, 30.0)});
  emptyNotice_->setHidden(false);
  // The label is added only once, so it is raised again here in case other views now lie above it.
  bringSubviewToFront(emptyNotice_.get());
}

// Settles how many columns scroll and passes the number to the panes. Anything below 1 becomes 3.
void QZRUIReportGridView::setShowColNum(std::int64_t n) {
  const std::int64_t m = n < 1 ? 3 : n;
  // On a phone an unchanged count returns early and keeps the present cell width.
  if (colCount_ == m && isPhone()) return;
  setColCount(m);
  // One column gets 240 and two get 120 each. The width is chosen before the limit below is
  // applied, so it follows the count from the titles, not the limited one.
  if (isPhone() && colCount_ >= 1 && colCount_ <= 2) nDefaultCellWidth_ = static_cast<double>(240 / colCount_);
  // The default of -1 sets no limit; a value of 5 makes colCount_ 4 whatever the titles gave.
  if (nMaxColNum_ >= 1) colCount_ = nMaxColNum_ - 1;
  if (inTopView_) {
    inTopView_->setCellWidth(shownCellWidth());
    inTopView_->setColCount(colCount_);
  }
  if (inCenterView_) inCenterView_->setColCount(colCount_);
}

// Empties the split lists but keeps the row and column counts, so the content size worked out
// below is that of the old counts.
void QZRUIReportGridView::ClearGridData() {
  ayFixTitle_ = {};
  ayGridTitle_ = {};
  ayFixData_.clear();
  ayGriddata_.clear();
  if (inLeftTopView_) {
    inLeftTopView_->setAyTitle(nullptr);
    inLeftTopView_->setColCount(fixColCount_);
  }
  if (inLeftView_) {
    inLeftView_->setAyFixGridData({});
    inLeftView_->setColCount(fixColCount_);
    inLeftView_->setRowCount(rowCount_);
  }
  if (inCenterView_) {
    inCenterView_->setAyGridData({});
    inCenterView_->setRowCount(rowCount_);
    inCenterView_->setColCount(colCount_);
  }
  SetCenterViewSize({shownCellWidth() * static_cast<double>(colCount_),
                     nDefaultCellHeight_ * static_cast<double>(rowCount_)});
  if (centerview_) centerview_->setContentOffset(gfx::Point{0, 0}, false);
  curIndexRow_ = -1;
  // A cleared grid is not an answer without rows, so the notice must not show.
  showEmptyNotice(false);
}

void QZRUIReportGridView::setSelectRow(std::int64_t row) {
  // Goes through the centre pane, so it does nothing before the panes exist.
  if (inCenterView_) inCenterView_->doSelectAtRow(row, false);
}

void QZRUIReportGridView::setCurIndexRow(std::int64_t row) {
  curIndexRow_ = row;
  if (inLeftView_) inLeftView_->setCurIndexRow(row);
  if (inCenterView_) inCenterView_->setCurIndexRow(row);
}

QZRGridRowPtr QZRUIReportGridView::qzrGetCurrent() const {
  // curIndexRow_ counts in ayData_, fixed rows included. No selection (-1) or an index beyond a
  // shorter new window gives nullptr.
  if (curIndexRow_ < 0 || curIndexRow_ >= static_cast<std::int64_t>(ayData_.size())) return nullptr;
  return ayData_[static_cast<std::size_t>(curIndexRow_)];
}

QZRGridRowPtr QZRUIReportGridView::qzrGetPreStock() {
  if (ayData_.empty()) return nullptr;
  const auto count = static_cast<std::int64_t>(ayData_.size());
  // Wraps at the start: among 5 rows, index 0 or -1 moves to 4, and 3 moves to 2.
  curIndexRow_ = curIndexRow_ <= 0 ? count - 1 : curIndexRow_ - 1;
  return qzrGetCurrent();
}

QZRGridRowPtr QZRUIReportGridView::qzrGetNextStock() {
  if (ayData_.empty()) return nullptr;
  ++curIndexRow_;
  // Wraps at the end: among 5 rows, 4 moves to 0. With no current row, -1 moves to 0 as well.
  if (curIndexRow_ >= static_cast<std::int64_t>(ayData_.size())) curIndexRow_ = 0;
  return qzrGetCurrent();
}

QZRGridRowPtr QZRUIReportGridView::qzrGetCurStock() {
  if (ayData_.empty()) return nullptr;
  // Unlike qzrGetCurrent, this makes the last row current when there is none, and curIndexRow_
  // keeps that choice.
  if (curIndexRow_ < 0) curIndexRow_ = static_cast<std::int64_t>(ayData_.size()) - 1;
  return qzrGetCurrent();
}

gfx::Rect QZRUIReportGridView::getLeftTopViewFrame() const {
  return inLeftTopView_ ? inLeftTopView_->frame() : gfx::Rect::zero();
}

void QZRUIReportGridView::setNGridType(std::int64_t v) {
  nGridType_ = v;
  applyStyleToPanes();
}

void QZRUIReportGridView::setBGridLines(bool v) {
  bGridLines_ = v;
  applyStyleToPanes();
}

void QZRUIReportGridView::setBLeftTop(bool v) {
  bLeftTop_ = v;
  if (inLeftTopView_) inLeftTopView_->setBLeftTop(v);
  // On the scrolling title pane this holds until the next onSetSubViewFrame, which sets the flag
  // from fixColCount_ again.
  if (inTopView_) inTopView_->setBLeftTop(v);
}

// While the grid follows the skin, a style set here lasts until the next skin change. setNsBackBg
// ends the following, but stores its style without handing it to the panes.
void QZRUIReportGridView::setBackBg(std::string style) {
  nsBackBg_ = std::move(style);
  applyStyleToPanes();
}

void QZRUIReportGridView::setNeedsDisplay() {
  ui::View::setNeedsDisplay();
  // setPDrawFont only stores the font; the panes receive it here, before they are redrawn.
  // inLeftView_ is redrawn without being given one.
  if (inLeftTopView_) inLeftTopView_->setPDrawFont(pDrawFont_);
  if (inTopView_) inTopView_->setPDrawFont(pDrawFont_);
  if (inCenterView_) inCenterView_->setPDrawFont(pDrawFont_);
  for (ui::View* pane : {static_cast<ui::View*>(inLeftTopView_.get()), static_cast<ui::View*>(inTopView_.get()),
                         static_cast<ui::View*>(inLeftView_.get()), static_cast<ui::View*>(inCenterView_.get())}) {
    if (pane) pane->setNeedsDisplay();
  }
}

std::int64_t QZRUIReportGridView::OnPageNext() {
  auto d = delegate_.lock();
  // -1 covers both a delegate that is gone and one that returns no value.
  return d ? d->qzrGridView_pageNextAtPage(this, nCurPage_).value_or(-1) : -1;
}

std::int64_t QZRUIReportGridView::OnPageBack() {
  auto d = delegate_.lock();
  return d ? d->qzrGridView_pageBackAtPage(this, nCurPage_).value_or(-1) : -1;
}

std::int64_t QZRUIReportGridView::OnPageRefresh() {
  auto d = delegate_.lock();
  return d ? d->qzrGridView_pageRefreshAtPage(this, nCurPage_).value_or(-1) : -1;
}

// Stores the tapped row as current and passes the tap on, with this grid as the sender and the
// whole row from ayData_ in place of the pane's own row.
void QZRUIReportGridView::qzrGridView_didSelectRowAtIndex(QZRUIReportGridView*, std::int64_t index,
                                                          int clicknum, const QZRGridRow*) {
  // Here the index already counts in ayData_, so it is stored as it is, the left pane is left
  // alone and the delegate sees a single click.
  if (clicknum == 3) {
    curIndexRow_ = index;
    clicknum = 1;
  } else {
    if (inLeftView_) inLeftView_->doSelectAtRow(index);
    // A pane counts from the first row below the fixed ones: with fixRowCount_ 2, index 3 selects
    // ayData_[5], while the left pane is given 3.
    curIndexRow_ = fixRowCount_ + index;
  }
  auto d = delegate_.lock();
  if (!d) return;
  // The local pointer keeps the row alive during the call, even if the delegate loads new data
  // into the grid. It is null when the index lies outside ayData_.
  const QZRGridRowPtr row = qzrGetCurrent();
  d->qzrGridView_didSelectRowAtIndex(this, curIndexRow_, clicknum, row.get());
}

void QZRUIReportGridView::qzrGridView_didClickTitle(QZRUIReportGridView*, std::int64_t index,
                                                    const QZRGridDataTitlePtr& title) {
  if (auto d = delegate_.lock()) d->qzrGridView_didClickTitle(this, index, title);
}
