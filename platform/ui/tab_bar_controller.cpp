/*
 * Shows one page at a time above a tab bar and carries the appearance calls from the old page to
 * the new one. Taps and index setters go through show, which turns the selected index into a
 * controller through shownFor, swaps the views and lays them out. Layout, rotation and appearance
 * queries use shownFor too, so they agree on the page on screen. With more pages than tabs, the
 * last tab stands for a navigation controller, and the selected index can then run past the last
 * tab.
 */
#include "platform/ui/tab_bar_controller.h"

#include <algorithm>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

class TabBarController::ContainerView : public View {
public:
  using View::View;
  void layoutSubviews() override {
    if (auto* owner = dynamic_cast<TabBarController*>(viewController())) owner->layoutChildren();
  }
};

TabBarController::TabBarController() {
  tabBar_ = std::make_shared<TabBar>();
  tabBar_->setSelectAction([this](std::size_t i) { tapTab(i); });
}

void TabBarController::loadView() {
  auto v = std::make_shared<ContainerView>(Device::current().screenBounds());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  v->addSubview(tabBar_);
  setView(v);
  // A page selected before the view was loaded is put in now, at index 0 so that it lies under the
  // bar.
  if (auto shown = shownFor(selected_)) v->insertSubview(shown->view(), 0);
  layoutChildren();
}

std::shared_ptr<ViewController> TabBarController::shownFor(long index) const {
  if (index < 0 || index >= static_cast<long>(controllers_.size())) return nullptr;
  // With seven pages, indexes 0 to 3 give their own page and 4 to 6 all give more_. An index of
  // -1, meaning no selection, has already given null.
  if (more_ && index >= static_cast<long>(kMaxTabs) - 1) return more_;
  return controllers_[static_cast<std::size_t>(index)];
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
  auto keep = weak_from_this().lock();
  auto old = shownFor(selected_);
  // The outgoing page gets its disappearance calls around the removal of its view, and only while
  // this controller is itself on screen.
  if (old && isAppeared()) old->beginAppearanceTransition(false);
  if (old && old->isViewLoaded()) old->viewIfLoaded()->removeFromSuperview();
  if (old && isAppeared()) old->endAppearanceTransition();
  for (auto& c : controllers_) c->removeFromParentViewController();
  if (more_) more_->removeFromParentViewController();
  controllers_ = std::move(controllers);
  customizable_ = controllers_;
  more_.reset();
  std::vector<std::shared_ptr<TabBarItem>> items;
  if (controllers_.size() > kMaxTabs) {
    auto list = std::make_shared<ViewController>();
    list->setTitle("More");
    more_ = std::make_shared<NavigationController>(list);
    more_->tabBarItem().title = "More";
    // Only the first four pages become children and get tabs here. The rest enter through more_
    // when show puts them on its stack.
    for (std::size_t i = 0; i + 1 < kMaxTabs; ++i) {
      addChildViewController(controllers_[i]);
      items.push_back(controllers_[i]->tabBarItemPtr());
    }
    addChildViewController(more_);
    items.push_back(more_->tabBarItemPtr());
  } else {
    for (auto& c : controllers_) {
      addChildViewController(c);
      items.push_back(c->tabBarItemPtr());
    }
  }
  tabBar_->setItems(items);
  selected_ = -1;
  if (!controllers_.empty()) show(0);
}

namespace {
// The tab-bar controller at the root or held by it, depth first.
const TabBarController* tabBarControllerIn(const ViewController& controller) {
  if (auto* tabs = dynamic_cast<const TabBarController*>(&controller)) return tabs;
  for (const auto& child : controller.childViewControllers())
    if (const TabBarController* tabs = tabBarControllerIn(*child)) return tabs;
  return nullptr;
}
}  // namespace

double TabBarController::tabBarTopIn(const Window& window) {
  const gfx::Rect b = window.bounds();
  const TabBarController* tabs = window.rootViewController() ? tabBarControllerIn(*window.rootViewController()) : nullptr;
  TabBar* bar = tabs ? tabs->tabBar() : nullptr;
  if (!bar || bar->window() != &window) return b.maxY();
  for (const View* v = bar; v; v = v->superview())
    if (v->isHidden() || v->alpha() <= 0.01) return b.maxY();
  // In a 568 high window a bar from 519 to 568 gives 519. The bar may end up to 1 point short of
  // the foot, and one that starts at the window's top is not counted.
  const gfx::Rect f = bar->convertRectTo(bar->bounds(), &window);
  // Only a bar along the foot: its whole height stays below what the window shows above it.
  return f.maxY() >= b.maxY() - 1 && f.minY() > b.minY() ? f.minY() : b.maxY();
}

ViewController* TabBarController::selectedViewController() const {
  if (selected_ < 0 || selected_ >= static_cast<long>(controllers_.size())) return nullptr;
  return controllers_[static_cast<std::size_t>(selected_)].get();
}

void TabBarController::setSelectedIndex(long index) {
  if (index < 0 || index >= static_cast<long>(controllers_.size())) return;
  show(index);
}

void TabBarController::setSelectedViewController(ViewController* controller) {
  for (std::size_t i = 0; i < controllers_.size(); ++i) {
    if (controllers_[i].get() == controller) {
      show(static_cast<long>(i));
      return;
    }
  }
}

void TabBarController::tapTab(std::size_t tab) {
  // The delegate may drop the last outside reference during these calls, so the controller holds
  // itself until the end.
  auto keep = weak_from_this().lock();
  std::shared_ptr<ViewController> target =
      more_ && tab == kMaxTabs - 1 ? std::static_pointer_cast<ViewController>(more_)
                                   : (tab < controllers_.size() ? controllers_[tab] : nullptr);
  if (!target) return;
  auto delegate = delegate_.lock();
  if (delegate) {
    if (auto answer = delegate->shouldSelectViewController(*this, *target); answer && !*answer) return;
  }
  if (target == more_) {
    // A second tap on the last tab leaves the stack as it is, yet the delegate is still told.
    if (shownFor(selected_) != more_) show(static_cast<long>(kMaxTabs) - 1);
  } else {
    show(static_cast<long>(tab));
  }
  if (delegate) delegate->didSelectViewController(*this, *target);
}

void TabBarController::show(long index) {
  auto from = shownFor(selected_);
  auto to = shownFor(index);
  long oldIndex = selected_;
  selected_ = index;
  if (more_ && index >= static_cast<long>(kMaxTabs) - 1 && index != oldIndex) {
    // A page beyond the tabs shows on top of the "More" list.
    auto root = more_->viewControllers().front();
    if (index >= static_cast<long>(kMaxTabs)) {
      // The root list is kept and everything above it replaced, so going from page 5 to page 6
      // leaves two controllers on the stack.
      more_->setViewControllers({root, controllers_[static_cast<std::size_t>(index)]}, false);
    }
  }
  // The bar has no tab past index 4, so index 6 marks the last one.
  tabBar_->setSelectedIndex(more_ ? std::min(index, static_cast<long>(kMaxTabs) - 1) : index);
  // Two indexes under more_ share one controller, so its view stays and gets no appearance calls.
  if (from == to) return;
  View* container = viewIfLoaded();
  bool visible = isAppeared();
  if (visible && from) from->beginAppearanceTransition(false);
  if (visible && to) to->beginAppearanceTransition(true);
  if (container) {
    if (from && from->isViewLoaded()) from->viewIfLoaded()->removeFromSuperview();
    if (to) container->insertSubviewBelow(to->view(), tabBar_.get());
    layoutChildren();
  }
  if (visible && from) from->endAppearanceTransition();
  if (visible && to) to->endAppearanceTransition();
}

// In a navigation stack one page that asks is enough, even when it is not on top.
bool TabBarController::isTabBarHidden() const {
  auto shown = shownFor(selected_);
  auto* nav = dynamic_cast<NavigationController*>(shown.get());
  if (!nav) return shown && shown->hidesBottomBarWhenPushed();
  const auto& stack = nav->viewControllers();
  return std::any_of(stack.begin(), stack.end(), [](auto& c) { return c->hidesBottomBarWhenPushed(); });
}

void TabBarController::updateTabBarVisibility() {
  if (viewIfLoaded()) layoutChildren();
}

void TabBarController::layoutChildren() {
  View* v = viewIfLoaded();
  if (!v) return;
  gfx::Rect b = v->bounds();
  bool hidden = isTabBarHidden();
  tabBar_->setHidden(hidden);
  tabBar_->setFrame(gfx::Rect(0, b.size.height - TabBar::kHeight, b.size.width, TabBar::kHeight));
  // The page takes the full height when the bar is hidden, and otherwise ends where the bar
  // begins.
  if (auto shown = shownFor(selected_); shown && shown->isViewLoaded()) {
    shown->viewIfLoaded()->setFrame(
        gfx::Rect(0, 0, b.size.width, b.size.height - (hidden ? 0 : TabBar::kHeight)));
  }
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
  if (auto shown = shownFor(selected_)) return {shown};
  return {};
}

bool TabBarController::shouldAutorotate() const {
  auto shown = shownFor(selected_);
  return shown ? shown->shouldAutorotate() : ViewController::shouldAutorotate();
}

unsigned TabBarController::supportedInterfaceOrientations() const {
  auto shown = shownFor(selected_);
  return shown ? shown->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

}  // namespace ui
