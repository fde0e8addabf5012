// qzrTabView: a document-style tab container: a scrolling strip of closable tabs, 33 points
// high, over a content area that shows one of several content views at a time. The active
// tab is lit and the strip left and right of it is shaded; views fade in when switched.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class qzrTabView;

class qzrTabViewDelegate {
public:
  virtual ~qzrTabViewDelegate() = default;
  virtual void qzrTabView_didSwitchItem(qzrTabView* /*tabView*/) {}
  virtual void qzrTabView_didCloseItem(qzrTabView* /*tabView*/) {}
};

class qzrTabView : public ui::View {
public:
  static constexpr double kStripHeight = 33;
  static std::shared_ptr<qzrTabView> create(gfx::Rect frame);
  qzrTabView();
  std::string className() const override { return "qzrTabView"; }

  void initdata();
  // Adds a tab for a new view (named "标签<n>" when the name is empty), or switches to the
  // tab of a view already held.
  void AddViewToTab(const std::shared_ptr<ui::View>& view, const std::string& name);
  int GetViewIndex(const ui::View* view) const;
  // Activates the tab of the trade form view with this page id; false when there is none.
  bool IsExistType(std::int64_t pageId);
  void setActiveBarIndex(std::int64_t index);
  void setActiveViewIndex(std::int64_t index);
  void RemoveViewAtIndex(std::int64_t index);
  void RemoveAllViews();
  void closeButtonAtIndex(ui::Button* button);
  void selectButtonAtIndex(ui::Button* button);
  ui::View* GetActiveTabView() const;

  void setQzrdelegate(std::weak_ptr<qzrTabViewDelegate> d) { delegate_ = std::move(d); }
  const std::vector<std::shared_ptr<ui::View>>& tabViews() const { return tabViews_; }
  const std::vector<std::shared_ptr<ui::View>>& buttonViews() const { return buttonViews_; }
  ui::ScrollView* tabbedBar() const { return tabbedBar_.get(); }
  ui::View* tabbedView() const { return tabbedView_.get(); }
  ui::ImageView* leftCanc() const { return leftCanc_.get(); }
  ui::ImageView* rightCanc() const { return rightCanc_.get(); }
  std::int64_t nActiveBarIndex() const { return activeBar_; }
  std::int64_t nActiveViewIndex() const { return activeView_; }

private:
  static bool isTradeFormView(const ui::View& view);
  void tellSwitched();
  void styleItem(ui::View& item, bool active);

  std::weak_ptr<qzrTabViewDelegate> delegate_;
  std::vector<std::shared_ptr<ui::View>> tabViews_;
  std::vector<std::shared_ptr<ui::View>> buttonViews_;
  std::shared_ptr<ui::ScrollView> tabbedBar_;
  std::shared_ptr<ui::View> shadowView_;
  std::shared_ptr<ui::View> tabbedView_;
  std::shared_ptr<ui::ImageView> leftCanc_;
  std::shared_ptr<ui::ImageView> rightCanc_;
  std::int64_t activeBar_ = 0;
  std::int64_t activeView_ = 0;
};
