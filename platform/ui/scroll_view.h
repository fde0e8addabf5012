// ui::ScrollView: a view whose bounds origin is the content offset over a content size.
// Dragging (its own pan recogniser) moves the offset; releasing settles it (to a page when
// paging) with the delegate's drag and deceleration callbacks. Deceleration and animated
// offsets end after kSettleDuration on the clock.
#pragma once
#include <memory>
#include <optional>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen_changes.h"
#include "platform/ui/view.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // The target offset may be changed.
  virtual void scrollViewWillEndDragging(ScrollView&, gfx::Point velocity, gfx::Point& targetOffset) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual std::optional<bool> scrollViewShouldScrollToTop(ScrollView&) { return {}; }
  virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

enum class ScrollIndicatorStyle { Default, Black, White };

class ScrollView : public View {
public:
  static constexpr double kSettleDuration = 0.3;
  ScrollView();
  explicit ScrollView(gfx::Rect frame);
  std::string className() const override { return "UIScrollView"; }

  gfx::Point contentOffset() const { return bounds().origin; }
  // Overridable: subclasses adjust offsets while dragging.
  virtual void setContentOffset(gfx::Point offset);
  void setContentOffset(gfx::Point offset, bool animated);
  gfx::Size contentSize() const { return contentSize_; }
  // A new size lays the view out again; the size it has already asks for nothing.
  void setContentSize(gfx::Size s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    setNeedsLayout();
  }
  gfx::EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(gfx::EdgeInsets e) { contentInset_ = e; }
  gfx::EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(gfx::EdgeInsets e) { indicatorInsets_ = e; }
  // Smallest and largest offsets the content allows (insets included).
  gfx::Point minimumOffset() const;
  gfx::Point maximumOffset() const;
  void scrollRectToVisible(gfx::Rect rect, bool animated);
  // Scroll to top as a tap on the status bar does (asks the delegate).
  void scrollToTop();

  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool v) { paging_ = v; }
  bool bounces() const { return bounces_; }
  void setBounces(bool v) { bounces_ = v; }
  bool alwaysBounceVertical() const { return bounceV_; }
  void setAlwaysBounceVertical(bool v) { bounceV_ = v; }
  bool alwaysBounceHorizontal() const { return bounceH_; }
  void setAlwaysBounceHorizontal(bool v) { bounceH_ = v; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool v);
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool v) { showsH_ = v; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool v) { showsV_ = v; }
  ScrollIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
  void setIndicatorStyle(ScrollIndicatorStyle s) { indicatorStyle_ = s; }
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool v) { directionalLock_ = v; }
  bool delaysContentTouches() const { return delaysTouches_; }
  void setDelaysContentTouches(bool v) { delaysTouches_ = v; }
  bool canCancelContentTouches() const { return canCancel_; }
  void setCanCancelContentTouches(bool v);
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool v) { scrollsToTop_ = v; }
  void flashScrollIndicators() { ++flashes_; }
  int flashCount() const { return flashes_; }

  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  PanGestureRecognizer* panGestureRecognizer() const { return pan_.get(); }

  // A whole drag as a finger would make it: begins, moves the content by the translation in
  // steps, releases with the finger's velocity (points per second), then settles.
  void drag(gfx::Point translation, gfx::Point velocity = {});
  // Drags so that the view comes to rest at the offset (page rounding may still apply).
  void dragTo(gfx::Point offset);

  void drawRect(gfx::Context& context, gfx::Rect rect) override;

protected:
  void beginDrag();
  void moveDrag(gfx::Point translation);
  void endDrag(gfx::Point velocity);
  // Where a release comes to rest, for the content's velocity (points per second).
  gfx::Point restingOffset(gfx::Point offset, gfx::Point velocity) const;

private:
  void onPan(PanGestureRecognizer& pan);
  gfx::Point clamp(gfx::Point p) const;
  void finishSettle(unsigned generation, bool deceleration);

  gfx::Size contentSize_;
  gfx::EdgeInsets contentInset_;
  gfx::EdgeInsets indicatorInsets_;
  bool paging_ = false;
  bool bounces_ = true;
  bool bounceV_ = false;
  bool bounceH_ = false;
  bool scrollEnabled_ = true;
  bool showsH_ = true;
  bool showsV_ = true;
  ScrollIndicatorStyle indicatorStyle_ = ScrollIndicatorStyle::Default;
  bool directionalLock_ = false;
  bool delaysTouches_ = true;
  bool canCancel_ = true;
  bool scrollsToTop_ = true;
  int flashes_ = 0;
  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  gfx::Point dragStart_;
  unsigned settleGeneration_ = 0;
  // Holds the screen-changed signal up while the view settles (deceleration, animated offset).
  std::optional<ScreenChanges::Motion> settling_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::shared_ptr<PanGestureRecognizer> pan_;
};

}  // namespace ui
