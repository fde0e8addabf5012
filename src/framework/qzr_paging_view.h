// qzrMutilScrollView: a row of page views swiped through horizontally, one page at a time,
// with a row of dots below. In loop mode it keeps only three slots (previous, current,
// next) and refills them after each swipe, so pages run endlessly in both directions;
// otherwise it is an ordinary paged scroll area. The dots are the platform's page control
// or qzrPageControl, a dot row drawn from images chosen per page by a pattern text.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"

class qzrPageControl;

// Told when the dot row changes page.
class qzrPageControlDelegate {
public:
  virtual ~qzrPageControlDelegate() = default;
  virtual void qzrPageControl_didUpdateTpPage(qzrPageControl& control, int64_t page) = 0;
};

// A dot row drawn from images: one pattern character per page, each naming the normal and
// highlighted images of that page's dot.
class qzrPageControl : public ui::Label {
public:
  struct DotImages {
    gfx::ImagePtr normal;
    gfx::ImagePtr highlighted;
  };

  qzrPageControl();
  explicit qzrPageControl(gfx::Rect frame);
  std::string className() const override { return "qzrPageControl"; }

  // The number of pattern characters.
  int64_t numberOfPages() const;
  void setImage(gfx::ImagePtr normal, gfx::ImagePtr highlighted, const std::string& key);
  // Stores the page, lays the dots out at once and tells the delegate.
  void setPage(int64_t page);
  int64_t page() const { return page_; }
  void setPattern(std::string pattern) { pattern_ = std::move(pattern); }
  const std::string& pattern() const { return pattern_; }
  // The page becomes the index of the tapped dot.
  void tapped(const ui::GestureRecognizer& recognizer);
  // A new dot view with the key's images, taking touches.
  std::shared_ptr<ui::ImageView> imageViewForKey(const std::string& key) const;
  // Forgets images and dots, empties the pattern and goes back to page 0.
  void removeAllObjects();

  const std::map<std::string, DotImages>& images() const { return images_; }
  const std::vector<std::shared_ptr<ui::ImageView>>& pageViews() const { return pageViews_; }
  gfx::Size szImage() const { return szImage_; }
  void setDelegate(std::weak_ptr<qzrPageControlDelegate> d) { delegate_ = std::move(d); }

  void layoutSubviews() override;

private:
  void initdata();
  std::vector<std::string> patternKeys() const;

  std::map<std::string, DotImages> images_;
  std::vector<std::shared_ptr<ui::ImageView>> pageViews_;
  gfx::Size szImage_;
  int64_t page_ = 0;
  std::string pattern_;
  std::weak_ptr<qzrPageControlDelegate> delegate_;
};

// Told when a page becomes current.
class qzrMutilScrollViewDelegate {
public:
  virtual ~qzrMutilScrollViewDelegate() = default;
  virtual void qzrMutilPageViewDidAppear(int64_t page) = 0;
};

class qzrMutilScrollView : public ui::View {
public:
  // init: the platform dot row.
  qzrMutilScrollView();
  // initWithFrame: the own dot row, laid out at once.
  explicit qzrMutilScrollView(gfx::Rect frame);
  ~qzrMutilScrollView() override;
  std::string className() const override { return "qzrMutilScrollView"; }

  // Ignores an empty or null rect; otherwise lays the pages out again.
  void setFrame(gfx::Rect frame) override;
  // The layout: scroll area, the three slots, parking of the other pages, the dot row.
  void initsubframe();
  // Replaces the pages (old ones leave their superview); no layout until the next setFrame.
  void setPageViews(std::vector<std::shared_ptr<ui::View>> views);
  const std::vector<std::shared_ptr<ui::View>>& getPageViews() const { return pageViews_; }
  const std::vector<std::shared_ptr<ui::View>>& pageViews() const { return pageViews_; }
  void setScrollEnabled(bool enabled);
  // For 0 <= index < nPageCount, scrolls to that page's offset.
  void scrollToIndex(int64_t index, bool animated);
  // Makes the view current and refills the slots, keeping the offset.
  void scrollToView(const ui::View* view, bool animated);
  // After a swipe comes to rest.
  void handleSwipeEnd();

  ui::ScrollView* mutilScrollView() const { return scroll_.get(); }
  qzrPageControl* pageControl() const { return pageControl_.get(); }
  ui::PageControl* sysPageControl() const { return sysPageControl_.get(); }

  int64_t nCurPage() const { return nCurPage_; }
  void setNCurPage(int64_t v) { nCurPage_ = v; }
  int64_t nPageCount() const { return nPageCount_; }
  bool bSupportLoop() const { return bSupportLoop_; }
  void setBSupportLoop(bool v) { bSupportLoop_ = v; }
  std::shared_ptr<qzrMutilScrollViewDelegate> qzrdelegate() const { return qzrdelegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrMutilScrollViewDelegate> d) { qzrdelegate_ = std::move(d); }
  int64_t nMaxCount() const { return nMaxCount_; }
  void setNMaxCount(int64_t v) { nMaxCount_ = v; }
  int64_t nCurCountIndex() const { return nCurCountIndex_; }
  void setNCurCountIndex(int64_t v) { nCurCountIndex_ = v; }
  bool bUseSysPageControl() const { return bUseSysPageControl_; }
  void setBUseSysPageControl(bool v) { bUseSysPageControl_ = v; }
  bool bounces() const { return bounces_; }
  void setBounces(bool v) { bounces_ = v; }
  bool bLoopScroll() const { return bLoopScroll_; }
  void setBLoopScroll(bool v) { bLoopScroll_ = v; }
  bool hidePagecontrol() const { return hidePagecontrol_; }
  void setHidePagecontrol(bool v) { hidePagecontrol_ = v; }

  void layoutSubviews() override;

private:
  class ScrollForwarder;
  void initdata();
  void applyDotColours();
  // Loop mode in effect: asked for, and enough pages for three distinct slots.
  bool looping() const;
  void fillSlots(double w, double pageHeight);
  void showPageInDots(int64_t page);

  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<qzrPageControl> pageControl_;
  std::shared_ptr<ui::PageControl> sysPageControl_;
  int64_t nCurPage_ = 0;
  int64_t nPageCount_ = 0;
  bool bSupportLoop_ = false;
  std::weak_ptr<qzrMutilScrollViewDelegate> qzrdelegate_;
  int64_t nMaxCount_ = 0;
  int64_t nCurCountIndex_ = 0;
  bool bUseSysPageControl_ = false;
  bool bounces_ = false;
  bool bLoopScroll_ = true;
  bool hidePagecontrol_ = false;
  std::vector<std::shared_ptr<ui::View>> pageViews_;
  std::shared_ptr<ScrollForwarder> forwarder_;
};
