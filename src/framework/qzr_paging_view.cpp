/*
 * Drives a horizontal pager and the image dots that can accompany it. initsubframe is the central
 * step: it reads the page count from pageViews_, sizes the scroll area, places the pages through
 * fillSlots and sets up one of the two dot rows. A swipe that comes to rest travels from the
 * scroll view through ScrollForwarder to handleSwipeEnd, which updates nCurPage_, refills the
 * slots when looping, then tells the delegate and the dots. After setPageViews, run initsubframe
 * or setFrame before other paging calls, because nPageCount_ is refreshed nowhere else.
 */
#include "framework/qzr_paging_view.h"

#include <algorithm>

#include "core/qzr_skin.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_theme_color.h"
#include "platform/ui/gesture_recognizer.h"

// ---- qzrPageControl

qzrPageControl::qzrPageControl() { initdata(); }

qzrPageControl::qzrPageControl(gfx::Rect frame) : ui::Label(frame) { initdata(); }

void qzrPageControl::initdata() {
  page_ = 0;
  pattern_.clear();
  images_.clear();
  pageViews_.clear();
}

std::vector<std::string> qzrPageControl::patternKeys() const {
  // One key per character of the pattern (a character may take several bytes).
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < pattern_.size();) {
    // The lead byte gives the character's length in UTF-8: 0xE6, for example, means three bytes.
    // Thus "a" followed by one such character yields two keys and two dots. A character cut off at
    // the end still ends the loop, since substr clamps and i passes the size.
    std::size_t len = 1;
    const auto lead = static_cast<unsigned char>(pattern_[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    keys.push_back(pattern_.substr(i, len));
    i += len;
  }
  return keys;
}

int64_t qzrPageControl::numberOfPages() const { return static_cast<int64_t>(patternKeys().size()); }

void qzrPageControl::setImage(gfx::ImagePtr normal, gfx::ImagePtr highlighted, const std::string& key) {
  // The size must be read before the move below empties the pointer. A null normal image keeps the
  // previous size, which the layout uses for centring the whole row.
  if (normal) szImage_ = normal->size();
  images_[key] = DotImages{std::move(normal), std::move(highlighted)};
  setNeedsLayout();
}

// The page is not range-checked: one outside the row leaves no dot highlighted. The dots are
// rebuilt before the delegate hears of the page, and it is told even when the number has not
// changed.
void qzrPageControl::setPage(int64_t page) {
  page_ = page;
  layoutSubviews();
  if (auto d = delegate_.lock()) d->qzrPageControl_didUpdateTpPage(*this, page);
}

void qzrPageControl::tapped(const ui::GestureRecognizer& recognizer) {
  const ui::View* dot = recognizer.view();
  for (std::size_t i = 0; i < pageViews_.size(); ++i) {
    if (pageViews_[i].get() == dot) {
      // setPage rebuilds pageViews_, so the loop must end here; the tapped view is no longer in
      // the list afterwards.
      setPage(static_cast<int64_t>(i));
      return;
    }
  }
}

// A key without images still gets a view, so the number of dots stays equal to the number of
// pattern characters.
std::shared_ptr<ui::ImageView> qzrPageControl::imageViewForKey(const std::string& key) const {
  auto view = std::make_shared<ui::ImageView>();
  if (auto it = images_.find(key); it != images_.end()) {
    view->setImage(it->second.normal);
    view->setHighlightedImage(it->second.highlighted);
  }
  view->setUserInteractionEnabled(true);
  return view;
}

void qzrPageControl::removeAllObjects() {
  images_.clear();
  for (auto& dot : pageViews_) dot->removeFromSuperview();
  pageViews_.clear();
  pattern_.clear();
  // The pattern is already empty, so this layout creates no dots; the delegate is still told of
  // page 0.
  setPage(0);
}

// Dots are rebuilt from the pattern on each pass, not moved, so a changed pattern, image or page
// takes effect here. Pointers to earlier dots must not be kept across a layout.
void qzrPageControl::layoutSubviews() {
  for (auto& dot : pageViews_) dot->removeFromSuperview();
  pageViews_.clear();
  const auto keys = patternKeys();
  if (keys.empty()) return;
  const double n = static_cast<double>(std::max<std::size_t>(keys.size(), 1));
  const double imageWidth = szImage_.width <= 15 ? 15 : szImage_.width;
  // Centres n images with n - 1 gaps of 5. With a width of 110 and three images 15 wide, the gaps
  // take 10 and the images 45, so the first dot starts at 27.5 and the next ones at 47.5 and 67.5.
  double x = (bounds().size.width - (5 * n - 5) - n * imageWidth) / 2;
  const double y = (bounds().size.height - szImage_.height) / 2;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto dot = imageViewForKey(keys[i]);
    gfx::Size own = dot->image() ? dot->image()->size() : gfx::Size();
    dot->setFrame(gfx::Rect(x, y, own.width, own.height));
    dot->setHighlighted(static_cast<int64_t>(i) == page_);
    addSubview(dot);
    pageViews_.push_back(dot);
    x += own.width + 5;
  }
}

// ---- qzrMutilScrollView

// Hands the scroll area's rest events to the view (the view cannot be the delegate itself
// while it is being built).
namespace {

// The pager's scroll view: a drag that starts on a view moving its own content by drags (a
// K-line chart paging its bars) is left to that view instead of turning the page.
class PagerScrollView : public ui::ScrollView {
public:
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override {
    if (&g == panGestureRecognizer()) {
      // Walks from the touched view up to the pager, so a touch on a subview inside a chart counts
      // as a touch on the chart too.
      for (ui::View* v = hitTest(g.locationInView(this), nullptr); v && v != this; v = v->superview()) {
        if (auto* quote = dynamic_cast<const qzrHqBaseView*>(v); quote && quote->dragsItsOwnContent()) return false;
      }
    }
    return ui::ScrollView::gestureRecognizerShouldBegin(g);
  }
};

}  // namespace

class qzrMutilScrollView::ScrollForwarder : public ui::ScrollViewDelegate {
public:
  explicit ScrollForwarder(qzrMutilScrollView* owner) : owner_(owner) {}
  // When the area still decelerates, its offset is not final; the other callback then handles the
  // swipe, so each swipe is processed once.
  void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override {
    if (!willDecelerate) owner_->handleSwipeEnd();
  }
  void scrollViewDidEndDecelerating(ui::ScrollView&) override { owner_->handleSwipeEnd(); }

private:
  // Not owning. The owner's destructor detaches this delegate, so a scroll view that outlives the
  // pager cannot call into it.
  qzrMutilScrollView* owner_;
};

// No layout here, as there is no frame yet; the first setFrame with a usable rect does it.
qzrMutilScrollView::qzrMutilScrollView() {
  bUseSysPageControl_ = true;
  initdata();
}

qzrMutilScrollView::qzrMutilScrollView(gfx::Rect frame) : ui::View(frame) {
  initdata();
  initsubframe();
}

qzrMutilScrollView::~qzrMutilScrollView() {
  if (scroll_) scroll_->setDelegate({});
}

void qzrMutilScrollView::initdata() {
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  qzrdelegate_.reset();
  pageViews_.clear();
  nCurPage_ = 0;
  bLoopScroll_ = true;
  forwarder_ = std::make_shared<ScrollForwarder>(this);
  if (!scroll_) {
    scroll_ = std::make_shared<PagerScrollView>();
    scroll_->setDelegate(forwarder_);
    scroll_->setPagingEnabled(true);
    scroll_->setShowsHorizontalScrollIndicator(false);
    scroll_->setShowsVerticalScrollIndicator(false);
    scroll_->setCanCancelContentTouches(false);
    scroll_->setBounces(false);
    scroll_->setBackgroundColor(gfx::Color::clear());
    addSubview(scroll_);
  }
  if (!pageControl_) {
    pageControl_ = std::make_shared<qzrPageControl>();
    pageControl_->setUserInteractionEnabled(false);
    pageControl_->setBackgroundColor(gfx::Color::clear());
    addSubview(pageControl_);
  }
  if (!sysPageControl_) {
    sysPageControl_ = std::make_shared<ui::PageControl>();
    sysPageControl_->setBackgroundColor(gfx::Color::clear());
    sysPageControl_->setUserInteractionEnabled(false);
    addSubview(sysPageControl_);
  }
  applyDotColours();
}

void qzrMutilScrollView::applyDotColours() {
  if (qzrSkinIndex() >= 1) {
    sysPageControl_->setPageIndicatorTintColor(gfx::Color::grey(0.5, 0.5));
    sysPageControl_->setCurrentPageIndicatorTintColor(gfx::Color::grey(0, 0.5));
  } else {
    sysPageControl_->setPageIndicatorTintColor(gfx::Color::grey(0.3, 0.5));
    sysPageControl_->setCurrentPageIndicatorTintColor(gfx::Color::grey(0.9, 0.5));
  }
}

// Rereads the skin on each layout pass, so the dots follow a skin change; the pages themselves are
// placed in initsubframe.
void qzrMutilScrollView::layoutSubviews() { applyDotColours(); }

// A null or empty rect keeps the last layout. The base call must come first, because initsubframe
// works from bounds().
void qzrMutilScrollView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  ui::View::setFrame(frame);
  initsubframe();
}

bool qzrMutilScrollView::looping() const {
  // With fewer than three pages the three slots cannot hold distinct pages: such a row is
  // an ordinary paged area.
  return bSupportLoop_ && nPageCount_ >= 3;
}

void qzrMutilScrollView::fillSlots(double w, double pageHeight) {
  const int64_t n = nPageCount_;
  if (!looping()) {
    // An ordinary paged area: every page at its own place.
    for (int64_t i = 0; i < n; ++i) {
      pageViews_[i]->setFrame(gfx::Rect(w * static_cast<double>(i), 0, w, pageHeight));
    }
    return;
  }
  if (nCurPage_ < 0 || nCurPage_ > n - 1) nCurPage_ = 0;
  // Neighbours wrap around: with five pages and page 0 current, the slots hold pages 4, 0 and 1 at
  // x = 0, w and 2w.
  const int64_t previous = nCurPage_ < 1 ? n - 1 : nCurPage_ - 1;
  const int64_t next = nCurPage_ + 1 > n - 1 ? 0 : nCurPage_ + 1;
  const std::pair<int64_t, double> slots[] = {{previous, 0}, {nCurPage_, w}, {next, 2 * w}};
  for (auto [index, x] : slots) pageViews_[index]->setFrame(gfx::Rect(x, 0, w, pageHeight));
  // Three pages fill the slots exactly. From four on, a page that has left its slot would
  // otherwise keep its old x and overlap the page now there.
  if (n >= 4) {
    // Pages outside the slots wait just left of the scroll area, whatever its width.
    for (int64_t i = 0; i < n; ++i) {
      if (i == previous || i == nCurPage_ || i == next) continue;
      gfx::Rect f = pageViews_[i]->frame();
      pageViews_[i]->setFrame(gfx::Rect(-w, f.origin.y, f.size.width, f.size.height));
    }
  }
}

void qzrMutilScrollView::initsubframe() {
  const double w = bounds().size.width, h = bounds().size.height;
  const double d = hidePagecontrol_ ? 0 : 15;
  scroll_->setFrame(bounds());
  scroll_->setBounces(bounces_);
  // Must precede looping(), which decides by this count.
  nPageCount_ = static_cast<int64_t>(pageViews_.size());
  const double ph = h - d;
  if (looping()) {
    scroll_->setContentSize(gfx::Size(w * static_cast<double>(std::min<int64_t>(nPageCount_, 3)), h));
    fillSlots(w, ph);
    // The current page is in the middle slot, so offset w shows it with a neighbour to swipe to on
    // either side.
    scroll_->setContentOffset(bLoopScroll_ ? gfx::Point(w, 0) : gfx::Point(0, 0));
  } else {
    // With no pages the upper limit is -1, so the current page becomes 0 and the offset below is
    // 0.
    if (nCurPage_ < 0 || nCurPage_ > nPageCount_ - 1) nCurPage_ = 0;
    scroll_->setContentSize(gfx::Size(w * static_cast<double>(nPageCount_), h));
    fillSlots(w, ph);
    scroll_->setContentOffset(gfx::Point(w * static_cast<double>(nCurPage_), 0));
  }

  const gfx::Rect dots((w - 110) / 2, ph, 110, d);
  if (bUseSysPageControl_) {
    sysPageControl_->setNumberOfPages(nPageCount_);
    sysPageControl_->setCurrentPage(nCurPage_);
    sysPageControl_->setFrame(dots);
    pageControl_->setHidden(true);
    sysPageControl_->setHidden(hidePagecontrol_);
  } else {
    sysPageControl_->setHidden(true);
    pageControl_->setHidden(hidePagecontrol_);
    pageControl_->setFrame(dots);
    // setPage lays the dots out at once from the control's bounds, so the frame has to be set
    // before it.
    pageControl_->setPage(nCurPage_);
  }
}

void qzrMutilScrollView::setPageViews(std::vector<std::shared_ptr<ui::View>> views) {
  for (auto& old : pageViews_) old->removeFromSuperview();
  pageViews_.clear();
  for (auto& view : views) {
    // Null entries are dropped, so page indexes count the remaining views and can differ from
    // positions in the passed list.
    if (!view) continue;
    pageViews_.push_back(view);
    scroll_->addSubview(view);
  }
}

void qzrMutilScrollView::setScrollEnabled(bool enabled) {
  scroll_->setScrollEnabled(enabled);
  scroll_->setPagingEnabled(enabled);
}

// Moves the offset and leaves nCurPage_ and the dots as they are.
void qzrMutilScrollView::scrollToIndex(int64_t index, bool animated) {
  if (index < 0 || index >= nPageCount_) return;
  scroll_->setContentOffset(gfx::Point(static_cast<double>(index) * bounds().size.width, 0), animated);
}

void qzrMutilScrollView::scrollToView(const ui::View* view, bool) {
  auto it = std::find_if(pageViews_.begin(), pageViews_.end(), [&](const auto& v) { return v.get() == view; });
  if (it == pageViews_.end()) return;
  const int64_t index = it - pageViews_.begin();
  if (index == nCurPage_) return;
  nCurPage_ = index;
  const double w = bounds().size.width, h = bounds().size.height;
  const double ph = hidePagecontrol_ ? h : h - 15;
  if (looping()) {
    // The offset is put back after the refill, so a pager resting on the middle slot stays there
    // and finds the new page in it. Neither the delegate nor the dots are told.
    const gfx::Point offset = scroll_->contentOffset();
    scroll_->setContentSize(gfx::Size(w * 3, h));
    fillSlots(w, ph);
    scroll_->setContentOffset(offset);
  } else {
    scroll_->setContentOffset(gfx::Point(w * static_cast<double>(index), 0));
  }
}

void qzrMutilScrollView::showPageInDots(int64_t page) {
  if (bUseSysPageControl_) sysPageControl_->setCurrentPage(page);
  else pageControl_->setPage(page);
}

void qzrMutilScrollView::handleSwipeEnd() {
  double x = scroll_->contentOffset().x;
  const double w = bounds().size.width, h = bounds().size.height;
  if (!looping()) {
    if (w == 0) return;
    // A resting offset is a multiple of the width: 640 at width 320 is page 2.
    nCurPage_ = static_cast<int64_t>(x / w);
  } else {
    // Rest positions are 0, w and 2w, so half a width either side of the middle tells them apart.
    // With w = 320, five pages and page 0 current, resting at 0 makes page 4 current and x 320;
    // the refill puts page 4 in the middle slot, so the user keeps seeing the same page.
    if (x < w / 2) {
      if (!bLoopScroll_) {
        if (--nCurCountIndex_ <= 0) {
          nCurCountIndex_ = 0;
          return;
        }
      }
      x += w;
      nCurPage_ = nCurPage_ == 0 ? nPageCount_ - 1 : nCurPage_ - 1;
    } else if (x > 1.5 * w) {
      // Without endless scrolling a counter bounds the swipes between 0 and nMaxCount_. With a
      // maximum of 5, going from 3 to 4 refills the slots, while reaching 5 returns early and
      // leaves page, slots, dots and delegate untouched.
      if (!bLoopScroll_) {
        if (++nCurCountIndex_ >= nMaxCount_) {
          nCurCountIndex_ = nMaxCount_;
          return;
        }
      }
      x -= w;
      nCurPage_ = nCurPage_ == nPageCount_ - 1 ? 0 : nCurPage_ + 1;
    } else {
      // Still on the middle slot: the page has not changed, so nobody is told.
      return;
    }
    scroll_->setContentSize(gfx::Size(w * static_cast<double>(std::min<int64_t>(nPageCount_, 3)), h));
    fillSlots(w, hidePagecontrol_ ? h : h - 15);
    scroll_->setContentOffset(gfx::Point(x, 0));
  }
  if (auto d = qzrdelegate_.lock()) d->qzrMutilPageViewDidAppear(nCurPage_);
  showPageInDots(nCurPage_);
}
