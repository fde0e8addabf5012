// QZRUITabBar: a tab strip that draws its items itself (QZRUITabBarItem::DrawInRect) over
// the bar background and the logo, hit-tests touches to an item, and bounces the item just
// clicked for up to 50 ticks of 0.05 s. The application's tab bar is the profile-driven
// QZRUIToolBarView; this strip serves hosts that want the drawn form.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/timer.h"
#include "platform/ui/bars.h"

class QZRUITabBarItem;

// What the strip tells its delegate (optional operation).
class QZRUITabBarDelegate {
public:
  virtual ~QZRUITabBarDelegate() = default;
  // Whether the delegate implements tabBarItemClicked; the strip calls it only then.
  virtual bool respondsToTabBarItemClicked() const = 0;
  // The touched item.
  virtual void tabBarItemClicked(const std::shared_ptr<QZRUITabBarItem>& item) { (void)item; }
};

class QZRUITabBar : public ui::TabBar {
public:
  // Vertical shifts of the bouncing item, by tick mod 17.
  static constexpr int kBounce[17] = {0, -1, -2, -3, -4, -5, -6, -5, -4, -3, -2, -1, 0, 1, 2, 1, 0};
  static constexpr int kBounceTicks = 51;
  static constexpr double kBounceInterval = 0.05;

  QZRUITabBar() = default;
  ~QZRUITabBar() override;
  std::string className() const override { return "QZRUITabBar"; }

  // Items shown: maxDisplay when above 0 (never more than the list holds), else all.
  int GetDisplayCount() const;
  void SetItemList(std::vector<std::shared_ptr<QZRUITabBarItem>> items);
  const std::vector<std::shared_ptr<QZRUITabBarItem>>& ayItemList() const { return ayItemList_; }
  // The rect of item i; the margin between items and the item width come back too.
  gfx::Rect InitDrawRect(int index, int* margin, int* width) const;
  // The item under the x of the point; -1 left of the head margin or beyond the last item.
  int GetPointAtIndex(gfx::Point point) const;
  void UndoSelect();
  void ChangeSelect(int index);
  bool IsSelectTheSameItem() const { return selectIndex_ == preSelIndex_; }

  void StartMovieTimer();
  void EndMovieTimer();
  void OnMoved();

  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

  int selectIndex() const { return selectIndex_; }
  int preSelIndex() const { return preSelIndex_; }
  int maxDisplay() const { return maxDisplay_; }
  void setMaxDisplay(int v) { maxDisplay_ = v; setNeedsDisplay(); }
  int moveOffset() const { return moveOffset_; }
  int moveClick() const { return moveClick_; }
  bool bDragged() const { return bDragged_; }
  const gfx::Rect& rectLogo() const { return rectLogo_; }
  std::shared_ptr<QZRUITabBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QZRUITabBarDelegate> d) { delegate_ = std::move(d); }

private:
  std::vector<std::shared_ptr<QZRUITabBarItem>> ayItemList_;
  int preSelIndex_ = 0;
  int selectIndex_ = 0;
  int maxDisplay_ = 0;
  int moveClick_ = -1;
  int moveOffset_ = 0;
  bool bDragged_ = false;
  gfx::Rect rectLogo_;
  std::shared_ptr<sys::Timer> movieTimer_;
  std::weak_ptr<QZRUITabBarDelegate> delegate_;
};
