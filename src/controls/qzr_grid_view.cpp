/*
 * Lays out a grid as a corner, a header, a fixed-column pane and a centre pane, and keeps their
 * scroll positions together. Changes of frame or size run onSetSubViewFrame, which works out the
 * window of rows, makes the panes if needed and places them. Scroll events copy one pane's offset
 * to the others. When a movement ends, the offset decides whether a neighbouring page is asked
 * for, and dataupdataOffset then adjusts the offset for the rows by which the window moved.
 */
#include "controls/qzr_grid_view.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "framework/qzr_theme_color.h"
#include "core/qzr_utility.h"
#include "platform/sys/format.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"

// ---------------------------------------------------------------- QZRUIScrollView

QZRUIScrollView::QZRUIScrollView() {
  setDirectionalLockEnabled(true);
  setCanCancelContentTouches(true);
  setDelaysContentTouches(true);
}

// Marks the direction as undecided (-1), so the next offset can choose it. The other values are 0
// for no lock, 1 for horizontal and 2 for vertical.
void QZRUIScrollView::CatchStarPoint() {
  orientationScroll_ = -1;
  starPointScroll_ = contentOffset();
}

void QZRUIScrollView::ReleaseStarPoint() {
  orientationScroll_ = 0;
  starPointScroll_ = contentOffset();
}

void QZRUIScrollView::SetStarPoint(gfx::Point point) {
  if (!singleScroll_ || orientationScroll_ != -1) return;
  // Whole points are compared: a move of (5.6, 2.1) compares 5 with 2 and locks to horizontal.
  // Equal distances lock to vertical.
  auto dx = static_cast<long long>(point.x - starPointScroll_.x);
  auto dy = static_cast<long long>(point.y - starPointScroll_.y);
  orientationScroll_ = std::llabs(dx) > std::llabs(dy) ? 1 : 2;
}

void QZRUIScrollView::setContentOffset(gfx::Point offset) {
  if (offset.x < 0) offset.x = 0;
  if (singleScroll_) {
    // The first offset after CatchStarPoint picks the axis, and from then on the other coordinate
    // stays at its starting value. ReleaseStarPoint has to end the lock, or later offsets would
    // still be pinned to that point.
    if (orientationScroll_ == -1) SetStarPoint(offset);
    if (orientationScroll_ == 2) offset.x = starPointScroll_.x;
    else if (orientationScroll_ == 1) offset.y = starPointScroll_.y;
  }
  ui::ScrollView::setContentOffset(offset);
}

// ---------------------------------------------------------------- QZRUIBaseGridView

QZRUIBaseGridView::QZRUIBaseGridView() {
  const bool pad = ui::Device::current().isPad();
  nLeftCellWidth_ = pad ? 120 : 80;
  nDefaultCellHeight_ = pad ? 46 : 40;
  nDefaultCellWidth_ = pad ? 105 : 80;
  // The header holds the fixed rows plus 40 points: one fixed row of 40 points makes it 80 high.
  nTopViewHeight_ = nDefaultCellHeight_ * static_cast<double>(fixRowCount_) + 40;
}

double QZRUIBaseGridView::shownCellWidth() const {
  // This must match the corner width in onSetSubViewFrame, including the one point taken off, or
  // the columns will not fill the centre pane exactly.
  const double fixedWidth = std::max(0.0, nLeftCellWidth_ * static_cast<double>(fixColCount_) - 1);
  const double pane = frame().size.width - fixedWidth;
  if (!ui::Device::current().isPad() || colCount_ < 2 || pane <= 0 || nDefaultCellWidth_ <= 0) return nDefaultCellWidth_;
  // Columns that all fit keep their default width; half a point is allowed for rounding.
  if (nDefaultCellWidth_ * static_cast<double>(colCount_) <= pane + 0.5) return nDefaultCellWidth_;
  // Otherwise the columns are widened until a whole number fills the pane. A pane of 904 with
  // columns of 105 has room for 8 whole ones, so each becomes 113 wide. A pane narrower than one
  // column gets a single column of its own width.
  const double whole = std::max(1.0, std::floor(pane / nDefaultCellWidth_));
  return pane / whole;
}

void QZRUIBaseGridView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  onSetSubViewFrame(frame);
}

void QZRUIBaseGridView::setNDefaultCellHeight(double v) {
  nDefaultCellHeight_ = v;
  onSetSubViewFrame(frame());
}

void QZRUIBaseGridView::setColCount(std::int64_t v) {
  // An unchanged count must not start a new layout, as sizeRequestWindow can change the row count
  // on each pass.
  if (colCount_ == v) return;
  colCount_ = v;
  onSetSubViewFrame(frame());
}

void QZRUIBaseGridView::setFixColCount(std::int64_t v) {
  if (fixColCount_ == v) return;
  fixColCount_ = v;
  onSetSubViewFrame(frame());
}

void QZRUIBaseGridView::setFixRowCount(std::int64_t v) {
  if (fixRowCount_ == v) return;
  fixRowCount_ = v;
  onSetSubViewFrame(frame());
}

void QZRUIBaseGridView::sizeRequestWindow(gfx::Rect rect) {
  const double rowHeight = nDefaultCellHeight_;
  const double usable = frame().size.height - nTopViewHeight_;
  // Counts the rows that fit completely: (800 - 80) / 40 gives 18. The caller has already raised
  // the row height to at least 20, so the division is valid.
  nPageRow_ = static_cast<std::int64_t>(usable / rowHeight);
  // With no row count set yet, one is derived from the page. 18 rows with one fixed row leave 17;
  // if nReqPage_ is 3, the window becomes 51 rows and reqAdd_ a third of that, 17.
  if (rowCount_ < 1) {
    std::int64_t window = nPageRow_ - fixRowCount_;
    if (nReqPage_ != 0) {
      rowCount_ = window * nReqPage_;
      reqAdd_ = rowCount_ / 3;
    } else {
      rowCount_ = window;
      reqAdd_ = 0;
    }
    gfx::Size size{shownCellWidth() * static_cast<double>(colCount_),
                   rowHeight * static_cast<double>(rowCount_)};
    size.width = std::max(size.width, rect.size.width);
    // Stored directly because SetCenterViewSize does nothing until the centre pane exists, and on
    // the first layout the panes are made after this step.
    szCenterViewSize_ = size;
    return;
  }
  reqAdd_ = nReqPage_ != 0 ? rowCount_ / 3 : 0;
  auto whole = static_cast<long long>(usable);
  auto row = static_cast<long long>(rowHeight);
  // When the rows do not divide the height evenly, one more fills the cut-off strip at the bottom:
  // 730 points with 40-point rows leave 10. The growth stops once the count exceeds nPageRow_.
  if (rowCount_ <= nPageRow_ && row > 0 && whole % row != 0) ++rowCount_;
  SetCenterViewSize({shownCellWidth() * static_cast<double>(colCount_),
                     rowHeight * static_cast<double>(rowCount_)});
}

void QZRUIBaseGridView::createPanes() {
  // shared_from_this needs the grid to be owned by a shared_ptr already, so the constructor cannot
  // do this layout; it has to wait for a later call with a real frame.
  auto self = std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this());
  // Each pane is made once and kept, so a new layout moves the existing panes and leaves their
  // content in place.
  if (!topleftview_) {
    topleftview_ = ui::View::create();
    topleftview_->setBackgroundColor(gfx::Color::clear());
    addSubview(topleftview_);
  }
  if (!topview_) {
    topview_ = ui::View::create<QZRUIScrollView>();
    // The header does not scroll under the finger; it follows the centre pane through
    // SetScrollViewContent.
    topview_->setScrollEnabled(false);
    topview_->setBackgroundColor(gfx::Color::clear());
    addSubview(topview_);
  }
  if (!leftview_) {
    leftview_ = ui::View::create<QZRUIScrollView>();
    leftview_->setSingleScroll(true);
    leftview_->setShowsHorizontalScrollIndicator(false);
    leftview_->setShowsVerticalScrollIndicator(false);
    leftview_->setBounces(false);
    leftview_->setDelegate(self);
    leftview_->setBackgroundColor(gfx::Color::clear());
    leftview_->setScrollEnabled(true);
    leftview_->setDelaysContentTouches(false);
    leftview_->setDirectionalLockEnabled(true);
    addSubview(leftview_);
  }
  if (!centerview_) {
    centerview_ = ui::View::create<QZRUIScrollView>();
    centerview_->setSingleScroll(true);
    centerview_->setBounces(false);
    centerview_->setDelegate(self);
    centerview_->setBackgroundColor(gfx::Color::clear());
    centerview_->setDelaysContentTouches(false);
    centerview_->setDirectionalLockEnabled(true);
    centerview_->setIndicatorStyle(ui::ScrollIndicatorStyle::White);
    addSubview(centerview_);
  }
}

void QZRUIBaseGridView::onSetSubViewFrame(gfx::Rect rect) {
  // The setters call this even before the grid has a frame. Nothing is made or measured then, and
  // setFrame runs the layout later.
  if (rect.isNull() || rect.isEmpty() || frame().isNull() || frame().isEmpty()) return;
  if (nDefaultCellHeight_ < 20) nDefaultCellHeight_ = 20;
  if (nTopViewHeight_ <= 0) {
    nTopViewHeight_ = nDefaultCellHeight_ * static_cast<double>(fixRowCount_) + 30;
  }
  // This must come before the content sizes are set below, as they use the row window and the size
  // worked out here.
  sizeRequestWindow(rect);
  createPanes();

  const double w = rect.size.width;
  const double h = rect.size.height;
  // With no fixed column the corner has no width: header and centre start at x = 0.
  const double cw = std::max(0.0, nLeftCellWidth_ * static_cast<double>(fixColCount_) - 1);
  const double ch = nTopViewHeight_;
  topleftview_->setFrame({0, 0, cw, ch});
  topview_->setFrame({cw, 0, std::max(w - cw, 0.0), ch});
  topview_->setContentSize({szCenterViewSize_.width, ch});
  leftview_->setFrame({0, ch, cw, std::max(h - ch, 0.0)});
  // The fixed columns get the same content height as the centre, so one vertical offset means the
  // same row in both. Their width equals the frame's, so they have nothing to scroll sideways.
  leftview_->setContentSize({cw, szCenterViewSize_.height});
  centerview_->setFrame({cw, ch, std::max(w - cw, 0.0), std::max(h - ch, 0.0)});
  centerview_->setContentSize(szCenterViewSize_);
}

bool QZRUIBaseGridView::SetCenterViewSize(gfx::Size size) {
  if (!centerview_ || size == szCenterViewSize_) return false;
  szCenterViewSize_ = size;
  centerview_->setContentSize(size);
  // The header takes over just the width and the fixed columns just the height; each keeps its
  // other dimension.
  if (topview_) topview_->setContentSize({size.width, topview_->contentSize().height});
  if (leftview_) leftview_->setContentSize({leftview_->contentSize().width, size.height});
  return true;
}

// Tells which of the two data panes sent an event. Another view gives null, which the scroll
// handlers accept and ignore.
QZRUIScrollView* QZRUIBaseGridView::dataPane(ui::ScrollView& view) const {
  if (&view == centerview_.get()) return centerview_.get();
  if (&view == leftview_.get()) return leftview_.get();
  return nullptr;
}

void QZRUIBaseGridView::SetContentScrollView(QZRUIScrollView* pane, bool flash) {
  if (!pane || !centerview_ || (pane != centerview_.get() && pane != leftview_.get())) return;
  const gfx::Point o = pane->contentOffset();
  const gfx::Size s = centerview_->frame().size;
  const gfx::Rect r{o.x, o.y, s.width, s.height};
  if (pane == centerview_.get()) {
    SetScrollViewContent(topview_.get(), r, flash);
    SetScrollViewContent(leftview_.get(), r, flash);
  } else {
    // The fixed columns move up and down only, so they pass their position to the centre and leave
    // the header alone.
    SetScrollViewContent(centerview_.get(), r, flash);
  }
}

void QZRUIBaseGridView::SetScrollViewContent(QZRUIScrollView* target, gfx::Rect rect,
                                             bool flash) {
  if (!target) return;
  const gfx::Point current = target->contentOffset();
  bool changed = false;
  if (target == topview_.get()) {
    // An offset that already matches is not set again. This also lets the centre and the fixed
    // columns, which update each other, come to rest.
    if (current.x != rect.origin.x) {
      // The offset is scaled by the ratio of the pane widths. The layout gives header and centre
      // the same width, so the factor is normally 1.
      double x = rect.size.width > 0 ? target->frame().size.width * rect.origin.x / rect.size.width
                                     : rect.origin.x;
      target->setContentOffset(gfx::Point{x, current.y}, false);
      changed = true;
    }
  } else if (current.y != rect.origin.y) {
    double y = rect.size.height > 0
                   ? target->frame().size.height * rect.origin.y / rect.size.height
                   : rect.origin.y;
    target->setContentOffset(gfx::Point{current.x, y}, false);
    changed = true;
  }
  if (changed && flash) target->flashScrollIndicators();
}

void QZRUIBaseGridView::setScrollViewEnd(QZRUIScrollView* pane, bool flash) {
  if (!pane) return;
  SetContentScrollView(pane, flash);
  // The old tip goes before the request, which may show a new one.
  if (labtip_) labtip_->setHidden(true);
  scrollviewDidRequest(pane->contentOffset());
  // The axis lock ends last, so the next start point is taken from the offset left after the
  // request.
  pane->ReleaseStarPoint();
}

void QZRUIBaseGridView::scrollViewDidScroll(ui::ScrollView& view) {
  SetContentScrollView(dataPane(view), false);
}

void QZRUIBaseGridView::scrollViewDidEndScrollingAnimation(ui::ScrollView& view) {
  SetContentScrollView(dataPane(view), false);
}

void QZRUIBaseGridView::scrollViewWillBeginDragging(ui::ScrollView& view) {
  if (auto* pane = dataPane(view)) {
    pane->CatchStarPoint();
    SetContentScrollView(pane, false);
  }
}

void QZRUIBaseGridView::scrollViewWillBeginDecelerating(ui::ScrollView& view) {
  // A fling starts like a new drag, so its direction is chosen afresh from the current offset.
  scrollViewWillBeginDragging(view);
}

void QZRUIBaseGridView::scrollViewDidEndDragging(ui::ScrollView& view, bool willDecelerate) {
  if (qzrLogMask() & kQzrLogTraffic) std::clog << "scrollViewDidEndDragging\n";
  // A drag that goes on as a fling is finished by scrollViewDidEndDecelerating, so one gesture
  // does not ask for pages twice.
  if (!willDecelerate) setScrollViewEnd(dataPane(view), true);
}

void QZRUIBaseGridView::scrollViewDidEndDecelerating(ui::ScrollView& view) {
  if (qzrLogMask() & kQzrLogTraffic) std::clog << "scrollViewDidEndDecelerating\n";
  setScrollViewEnd(dataPane(view), false);
}

// ---------------------------------------------------------------- paging

bool QZRUIBaseGridView::IsLastPage() const {
  return indexStarPos_ + rowCount_ >= nValueCount_;
}

// The label must exist already; scrollviewDidRequest makes it before calling this.
void QZRUIBaseGridView::showTip(const std::string& text) {
  bringSubviewToFront(labtip_.get());
  labtip_->setText(text);
  auto transition = std::make_shared<ui::Transition>("push", "fromTop");
  transition->duration = 0.6;
  transition->name = "animationTipID";
  // The callbacks hold the label weakly, so a running transition does not keep it alive after the
  // grid is gone.
  std::weak_ptr<ui::Label> tip = labtip_;
  // Visible while the transition runs, hidden when it stops (finished or not).
  transition->onStart = [tip](ui::Animation&) {
    if (auto t = tip.lock()) t->setHidden(false);
  };
  transition->onStop = [tip](ui::Animation&, bool) {
    if (auto t = tip.lock()) t->setHidden(true);
  };
  labtip_->layer().addAnimation(transition, "animationTipID");
}

void QZRUIBaseGridView::scrollviewDidRequest(gfx::Point offset) {
  // With nReqPage_ at 0 there is no paging, so neither requests nor tips follow a scroll.
  if (nReqPage_ == 0 || !centerview_) return;
  const gfx::Rect f = frame();
  const gfx::Rect tipFrame{(f.size.width - 150) / 2, f.size.height - 35, 150, 30};
  if (!labtip_) {
    labtip_ = ui::View::create<ui::Label>(tipFrame);
    labtip_->layer().cornerRadius = 5;
    labtip_->layer().borderWidth = 0.5;
    labtip_->layer().borderColor = qzrThemeColor::qzrThemeBorderColor();
    labtip_->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
    labtip_->setTextColor(qzrThemeColor::qzrThemeTextColorLabel());
    labtip_->setFont(gfx::Font::named("HelveticaNeue", 14));
    labtip_->setAdjustsFontSizeToFitWidth(true);
    labtip_->setTextAlignment(gfx::TextAlignment::Center);
    labtip_->setHidden(true);
    addSubview(labtip_);
  } else {
    labtip_->setFrame(tipFrame);
  }

  const double y = offset.y;
  // This is the furthest the rows can scroll. 51 rows of 40 points in a pane of 720 give 2040 -
  // 720 = 1320, so the next page is asked for beyond 880 and the previous one below 440.
  const double range = szCenterViewSize_.height - centerview_->frame().size.height;
  std::int64_t r = 0;
  bool asked = false;
  if (y > 2 * range / 3) {
    r = OnPageNext();
    asked = true;
  } else if (y < range / 3 && (indexStarPos_ > 1 || nPageCount_ == 0)) {
    r = OnPageBack();
    asked = true;
  }

  // The tips for the two ends of the list take precedence over the position tip, even when a page
  // was asked for.
  if (y <= 0 && indexStarPos_ <= 1) {
    showTip("第一页");
  } else if (nValueCount_ >= 1 && y >= range && indexStarPos_ + rowCount_ >= nValueCount_) {
    showTip("最后一页");
  } else if (rowCount_ >= 1 && asked && nPageCount_ >= 2) {
    const std::int64_t a = std::max<std::int64_t>(r, 1);
    // The last row named leaves out the overlap: with r 35, 51 rows and reqAdd_ 17 it is 35 + 51 -
    // 17 = 69, or the total number of values if that is smaller.
    const std::int64_t b = std::min(a + rowCount_ - reqAdd_, nValueCount_);
    showTip(sys::sprintf("当前第%ld～%ld,共%ld条", static_cast<long>(a), static_cast<long>(b),
                         static_cast<long>(nValueCount_)));
  }
}

// `moved` is the number of rows by which the window advanced, negative when it went back. Taking
// their height off the offset keeps the same rows in view: 17 rows of 40 points turn an offset of
// 900 into 220.
void QZRUIBaseGridView::dataupdataOffset(std::int64_t moved) {
  if (nReqPage_ == 0 || !centerview_) return;
  const double range = szCenterViewSize_.height - centerview_->frame().size.height;
  const gfx::Point o = centerview_->contentOffset();
  double y;
  // A move of more than a whole window leaves no common row to hold on to, so the view goes to the
  // top after moving back and to the bottom after moving on.
  if (moved < -rowCount_) y = 0;
  else if (moved > rowCount_) y = range;
  // A pane held at its top edge (flung there) goes on to the top of the rows brought in
  // above: it reaches the list's first row in one fling, where keeping its rows in place
  // left it at the old window's first row until flung again.
  else if (moved < 0 && o.y <= 0) y = 0;
  else y = o.y - static_cast<double>(moved) * nDefaultCellHeight_;
  if (y > range) y = range;
  // Content shorter than the pane has a negative range: it stays at the top.
  if (y < 0) y = 0;
  // The lock has to go before the new offset is set; a horizontal lock would hold y at the old
  // starting point.
  centerview_->ReleaseStarPoint();
  const gfx::Point target{o.x, y};
  // The header takes only the x position and the fixed columns only the y, while each keeps its
  // other coordinate. Panes already in place are not set again.
  for (QZRUIScrollView* pane : {topview_.get(), centerview_.get(), leftview_.get()}) {
    if (!pane) continue;
    gfx::Point p = pane == topview_.get() ? gfx::Point{o.x, pane->contentOffset().y}
                   : pane == leftview_.get() ? gfx::Point{pane->contentOffset().x, y}
                                             : target;
    if (pane->contentOffset() != p) pane->setContentOffset(p, false);
  }
}
