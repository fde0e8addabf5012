/*
 * Keeps a stack of pages and shows the last one between a navigation bar and a toolbar. Pushing,
 * popping and replacing first change stack_, then hand the old and new top to transition(), which
 * swaps their views, sends the appearance calls and refreshes the bars. Before the view is loaded
 * only the stack and the hidden flags change, and loadView() later builds the screen from them.
 * Frames come from contentFrame() and layoutChildren(), which read those same flags.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"

namespace ui {

// The controller's root view: lays the bars and the top page out whenever it changes size.
class NavigationController::ContainerView : public View {
public:
  using View::View;
  // The cast yields null when the view has no controller or one of another kind, and the layout is
  // then skipped.
  void layoutSubviews() override {
    if (auto* owner = dynamic_cast<NavigationController*>(viewController())) owner->layoutChildren();
  }
};

NavigationController::NavigationController() {
  bar_ = std::make_shared<NavigationBar>();
  bar_->setBackAction([this] { popViewControllerAnimated(true); });
  toolbar_ = std::make_shared<Toolbar>();
  toolbar_->setHidden(true);
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
  if (root) {
    // The parent link comes first because the move on the next line empties root.
    addChildViewController(root);
    stack_.push_back(std::move(root));
  }
}

ViewController* NavigationController::visibleViewController() const {
  if (ViewController* p = presentedViewController()) return p;
  return topViewController();
}

void NavigationController::loadView() {
  auto v = std::make_shared<ContainerView>(Device::current().screenBounds());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  v->addSubview(bar_);
  v->addSubview(toolbar_);
  bar_->setHidden(barHidden_);
  setView(v);
  if (auto* top = topViewController()) {
    // Index 0 puts the page beneath both bars, which were added before it.
    v->insertSubview(top->view(), 0);
  }
  updateBars();
  // Needs setView() to have run: without a loaded view layoutChildren() returns at once.
  layoutChildren();
}

// A hidden bar gives 0, leaving out the status bar's height too, so the page then starts at the
// very top.
double NavigationController::topBarHeight() const {
  if (barHidden_) return 0;
  double status = Application::shared().isStatusBarHidden() ? 0 : Device::current().statusBarHeight();
  return status + NavigationBar::kHeight;
}

// The page runs under a bar only if it asks for that edge and the bar is translucent; otherwise it
// stops at the bar. In a view 480 high with 64 points of top bar and a 44-point toolbar, neither
// extended under, the page gets y 64 and height 372. The height is held at 0 when the bars need
// more than the view has.
gfx::Rect NavigationController::contentFrame(const ViewController& page) const {
  gfx::Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Device::current().screenBounds();
  double top = 0, bottom = b.size.height;
  bool extendTop = (page.edgesForExtendedLayout() & RectEdgeTop) && bar_->isTranslucent();
  if (!barHidden_ && !extendTop) top = topBarHeight();
  bool extendBottom = (page.edgesForExtendedLayout() & RectEdgeBottom) && toolbar_->isTranslucent();
  if (!toolbarHidden_ && !extendBottom) bottom -= Toolbar::kHeight;
  return gfx::Rect(0, top, b.size.width, std::max(0.0, bottom - top));
}

void NavigationController::layoutChildren() {
  View* v = viewIfLoaded();
  if (!v) return;
  gfx::Rect b = v->bounds();
  double status = Application::shared().isStatusBarHidden() ? 0 : Device::current().statusBarHeight();
  bar_->setFrame(gfx::Rect(0, status, b.size.width, NavigationBar::kHeight));
  bar_->setHidden(barHidden_);
  toolbar_->setFrame(gfx::Rect(0, b.size.height - Toolbar::kHeight, b.size.width, Toolbar::kHeight));
  toolbar_->setHidden(toolbarHidden_);
  // Only the top page is framed, and only if loaded, so a layout pass never forces a page to load.
  // Pages lower in the stack get their frame in transition() when they return to the top.
  if (auto* top = topViewController(); top && top->isViewLoaded()) {
    top->viewIfLoaded()->setFrame(contentFrame(*top));
  }
}

// The bar receives raw pointers to the pages' items, root first, so this must run after every
// change of stack_, while the callers still hold the pages they removed.
void NavigationController::updateBars() {
  std::vector<NavigationItem*> items;
  for (auto& c : stack_) items.push_back(&c->navigationItem());
  bar_->setItems(items);
  if (auto* top = topViewController()) toolbar_->setItems(top->toolbarItems());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  // The flag is stored even without a view; loadView() applies it later. The change is immediate,
  // as the animation argument is ignored.
  barHidden_ = hidden;
  if (View* v = viewIfLoaded()) {
    (void)v;
    layoutChildren();
  }
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
  toolbarHidden_ = hidden;
  if (viewIfLoaded()) layoutChildren();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
  if (stack_.empty()) return {};
  return {stack_.back()};
}

// Expects stack_ to be changed already, since updateBars() reads it. Either page may be null.
// Whether the controller is on screen is read once at the start, so each begin call gets its
// matching end call even if a callback alters that state.
void NavigationController::transition(std::shared_ptr<ViewController> from,
                                      std::shared_ptr<ViewController> to, bool animated) {
  lastAnimated_ = animated;
  View* container = viewIfLoaded();
  bool visible = isAppeared();
  auto delegate = delegate_.lock();
  // The top can stay while pages under it change, as when [A, C] replaces [A, B, C]. The bar's
  // items still need refreshing, but no view moves and no page appears or disappears.
  if (from == to) {
    updateBars();
    return;
  }
  if (visible && delegate && to) delegate->willShowViewController(*this, *to, animated);
  if (visible && from) from->beginAppearanceTransition(false, animated);
  if (visible && to) to->beginAppearanceTransition(true, animated);
  if (container) {
    // The old view is detached only if it still sits in this container; one that has been moved
    // elsewhere is left there.
    if (from && from->isViewLoaded() && from->viewIfLoaded()->superview() == container) {
      from->viewIfLoaded()->removeFromSuperview();
    }
    if (to) {
      // Loads the page's view if needed, and sets its frame before it enters the container.
      // Without a container the page stays out until loadView() inserts it.
      auto v = to->view();
      v->setFrame(contentFrame(*to));
      container->insertSubviewBelow(v, bar_.get());
    }
  }
  updateBars();
  if (visible && from) from->endAppearanceTransition();
  if (visible && to) to->endAppearanceTransition();
  if (auto* tab = tabBarController()) tab->updateTabBarVisibility();
  if (visible && delegate && to) delegate->didShowViewController(*this, *to, animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  if (!controller) return;
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
    uiWarn("Pushing the same view controller instance more than once is not supported");
    return;
  }
  // Callbacks during the transition may release the last outside reference to this controller;
  // this one holds it until the method returns. Unlike shared_from_this(), the lock gives null
  // rather than throwing when no shared_ptr owns the object.
  auto keep = weak_from_this().lock();
  std::shared_ptr<ViewController> from = stack_.empty() ? nullptr : stack_.back();
  addChildViewController(controller);
  stack_.push_back(controller);
  transition(from, controller, animated);
  // Sent after the transition, so the page hears of its new parent once it is on the stack and the
  // views are swapped.
  controller->didMoveToParentViewController(this);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  // The root page cannot be popped; the bar's back action gets the same refusal.
  if (stack_.size() <= 1) return nullptr;
  auto keep = weak_from_this().lock();
  auto from = stack_.back();
  stack_.pop_back();
  // The page is told before the transition that it will leave, but stays a child until its view is
  // out and its disappearance has ended.
  from->willMoveToParentViewController(nullptr);
  transition(from, stack_.back(), animated);
  from->removeFromParentViewController();
  return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(ViewController* target,
                                                                                       bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == target; });
  // Gives an empty result both for a target not on the stack and for one already on top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  auto keep = weak_from_this().lock();
  // With [A, B, C, D] and target B, popped holds C and D, lowest first. The copy is made before
  // the erase so the pages stay alive for the calls below.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  // Read before the erase: afterwards the back is the target itself, and transition() would take
  // its same-page branch without swapping views.
  auto from = stack_.back();
  stack_.erase(it + 1, stack_.end());
  for (auto& c : popped) c->willMoveToParentViewController(nullptr);
  transition(from, stack_.back(), animated);
  for (auto& c : popped) c->removeFromParentViewController();
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
  auto keep = weak_from_this().lock();
  std::shared_ptr<ViewController> from = stack_.empty() ? nullptr : stack_.back();
  // This copy keeps dropped pages alive through the transition and serves to find them afterwards:
  // going from [A, B, C] to [A, D] shows D in place of C, then removes B and C as children.
  std::vector<std::shared_ptr<ViewController>> old = stack_;
  // A controller listed twice is kept once, at its first place.
  std::vector<std::shared_ptr<ViewController>> fresh;
  for (auto& c : controllers) {
    // Null entries are skipped as well, so stack_ never receives one here.
    if (c && std::find(fresh.begin(), fresh.end(), c) == fresh.end()) fresh.push_back(c);
  }
  stack_ = fresh;
  for (auto& c : stack_) addChildViewController(c);
  // An empty list leaves no new top, and the transition then only takes the old page away.
  std::shared_ptr<ViewController> to = stack_.empty() ? nullptr : stack_.back();
  transition(from, to, animated);
  for (auto& c : old) {
    if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) c->removeFromParentViewController();
  }
}

// The top page decides on rotation, here and in the two methods below; an empty stack falls back
// to the base class's answer.
bool NavigationController::shouldAutorotate() const {
  auto* top = topViewController();
  return top ? top->shouldAutorotate() : ViewController::shouldAutorotate();
}

unsigned NavigationController::supportedInterfaceOrientations() const {
  auto* top = topViewController();
  return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
  auto* top = topViewController();
  return top ? top->shouldAutorotateToInterfaceOrientation(o)
             : ViewController::shouldAutorotateToInterfaceOrientation(o);
}

}  // namespace ui
