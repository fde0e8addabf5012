/*
 * Takes a controller from the first use of its view through appearance, containment, rotation and
 * modal presentation. Owners point downwards with shared pointers (children_, presented_), while
 * parent_ and presenting_ are raw pointers back, cleared when the link ends. An appearance change
 * is a begin and end pair that steps appearance_ and passes on to children whose views lie under
 * this one. Presenting and dismissing work on the top of the parent chain, which holds presented_
 * and any dimming view, and put those same pairs around the view changes.
 */
#include "platform/ui/view_controller.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
std::vector<std::string>& warnings() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

void uiWarn(std::string message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  warnings().push_back(std::move(message));
}
const std::vector<std::string>& uiWarnings() { return warnings(); }
void clearUiWarnings() { warnings().clear(); }

ViewController::ViewController() = default;

// The view, the children and a presented controller may have other owners and outlive this one, so
// their raw pointers back are cleared. The view is left alone if another controller has taken it
// over since.
ViewController::~ViewController() {
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  for (auto& c : children_) c->parent_ = nullptr;
  if (presented_) presented_->presenting_ = nullptr;
}

// ---- the view

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) setView(std::make_shared<View>(Device::current().screenBounds()));
    // view_ is set by now, so an override that calls view() gets it back rather than loading a
    // second time.
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setViewController(this);
}

void ViewController::loadView() {
  auto v = std::make_shared<View>(Device::current().screenBounds());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(v);
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> out;
  for (auto& c : children_) {
    // Reads viewIfLoaded() so that asking does not load a child's view. A child whose view is
    // loaded but sits outside this view is left out.
    if (c->isViewLoaded() && view_ && c->viewIfLoaded()->isDescendantOf(view_.get())) out.push_back(c);
  }
  return out;
}

void ViewController::forwardAppearanceToChildren(bool appearing, bool animated, bool begin) {
  for (auto& c : childrenForAppearance()) {
    if (begin) c->beginAppearanceTransition(appearing, animated);
    else c->endAppearanceTransition();
  }
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // A callback may drop the last owner; this holds the object until the call returns.
  auto keep = weak_from_this().lock();
  if (appearing) {
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    // Set before the callbacks, so a nested call in the same direction returns at once.
    appearance_ = Appearance::Appearing;
    pendingAnimated_ = animated;
    // Loads the view first: viewDidLoad comes before viewWillAppear, and the children's views can
    // then be found under it.
    view();
    viewWillAppear(animated);
  } else {
    // A change of direction midway is let through: begin(true), begin(false), end gives
    // viewWillAppear, viewWillDisappear, viewDidDisappear, and no viewDidAppear.
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    pendingAnimated_ = animated;
    viewWillDisappear(animated);
  }
  forwardAppearanceToChildren(appearing, animated, true);
}

// Finishes whichever direction begin left pending, with its animated flag. With none pending it
// does nothing, so a second call has no effect.
void ViewController::endAppearanceTransition() {
  auto keep = weak_from_this().lock();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(pendingAnimated_);
    forwardAppearanceToChildren(true, pendingAnimated_, false);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(pendingAnimated_);
    forwardAppearanceToChildren(false, pendingAnimated_, false);
  }
}

// ---- identity and items

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  navigationItem_.setTitle(title_);
  tabBarItem_->title = title_;
  if (auto* nav = navigationController()) nav->updateBars();
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
  tabBarItem_ = item ? std::move(item) : std::make_shared<TabBarItem>();
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  toolbarItems_ = std::move(items);
  if (auto* nav = navigationController()) nav->updateBars();
}

// ---- containment

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parent_ == this) return;
  if (child->parent_) child->removeFromParentViewController();
  // Runs while parent_ is still null. didMoveToParentViewController is not called here; it is left
  // to the container.
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = this;
}

// Ends containment only; the view stays under its superview until the caller removes it.
void ViewController::removeFromParentViewController() {
  ViewController* p = parent_;
  if (!p) return;
  // The parent's list may hold the last owner, and members are still used after the erase.
  auto keep = weak_from_this().lock();
  p->children_.erase(std::remove_if(p->children_.begin(), p->children_.end(),
                                    [this](const auto& c) { return c.get() == this; }),
                     p->children_.end());
  parent_ = nullptr;
  didMoveToParentViewController(nullptr);
}

// Finds the nearest one above. The search starts at parent_, so a navigation controller does not
// find itself, and it does not cross from a presented controller to its presenter.
NavigationController* ViewController::navigationController() const {
  for (ViewController* p = parent_; p; p = p->parent_) {
    if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
  }
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (ViewController* p = parent_; p; p = p->parent_) {
    if (auto* tab = dynamic_cast<TabBarController*>(p)) return tab;
  }
  return nullptr;
}

PopoverController* ViewController::popoverController() const {
  for (const ViewController* c = this; c; c = c->parent_) {
    if (c->popover_) return c->popover_;
  }
  return nullptr;
}

// ---- orientation

unsigned ViewController::supportedInterfaceOrientations() const {
  return Device::current().isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskAllButUpsideDown;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
  return (supportedInterfaceOrientations() & maskOf(o)) != 0;
}

void ViewController::willRotateToInterfaceOrientation(InterfaceOrientation o, double duration) {
  // An override that does not call the base stops the rotation calls from reaching the children.
  for (auto& c : childrenForAppearance()) c->willRotateToInterfaceOrientation(o, duration);
}

void ViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double duration) {
  for (auto& c : childrenForAppearance()) c->willAnimateRotationToInterfaceOrientation(o, duration);
}

void ViewController::didRotateFromInterfaceOrientation(InterfaceOrientation from) {
  for (auto& c : childrenForAppearance()) c->didRotateFromInterfaceOrientation(from);
}

// ---- modal presentation

ViewController* ViewController::presentationRoot() {
  ViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

ViewController* ViewController::presentedViewController() const {
  for (const ViewController* c = this; c; c = c->parent_) {
    if (c->presented_) return c->presented_.get();
  }
  return nullptr;
}

gfx::Rect ViewController::frameForRootIn(const Window& window) const { return window.bounds(); }

void ViewController::placePresented(Window& window) {
  auto v = presented_->view();
  bool sheet = Device::current().isPad() &&
               (presented_->presentationStyle_ == ModalPresentationStyle::FormSheet ||
                presented_->presentationStyle_ == ModalPresentationStyle::PageSheet);
  gfx::Rect wb = window.bounds();
  if (!sheet) {
    v->setFrame(wb);
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    window.addSubview(v);
    return;
  }
  presentationContainer_ = std::make_shared<View>(wb);
  presentationContainer_->setBackgroundColor(gfx::Color::grey(0, 0.4));
  presentationContainer_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // In a 1024 by 768 window a page sheet is 768 by 768 at (128, 0) and a form sheet 540 by 620 at
  // (242, 74).
  gfx::Size s = presented_->presentationStyle_ == ModalPresentationStyle::FormSheet
                    ? kFormSheetSize
                    : gfx::Size{std::min(768.0, wb.size.width), wb.size.height};
  if (presented_->preferredContentSize_.width > 0 && presented_->preferredContentSize_.height > 0) {
    s = presented_->preferredContentSize_;
  }
  v->setFrame(gfx::Rect((wb.size.width - s.width) / 2, (wb.size.height - s.height) / 2, s.width, s.height));
  v->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                         AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
  presentationContainer_->addSubview(v);
  window.addSubview(presentationContainer_);
}

bool ViewController::presentViewController(const std::shared_ptr<ViewController>& controller,
                                           bool animated, std::function<void()> completion) {
  // Each refusal comes before any state changes and returns without running the completion.
  if (!controller) return false;
  ViewController* root = presentationRoot();
  if (popoverController()) {
    uiWarn("Warning: Attempt to present " + controller->className() + " on " + className() +
           " which is inside a popover");
    return false;
  }
  if (root->presented_) {
    uiWarn("Warning: Attempt to present " + controller->className() + " on " + root->className() +
           " which is already presenting " + root->presented_->className());
    return false;
  }
  Window* window = root->isViewLoaded() ? root->viewIfLoaded()->window() : nullptr;
  if (!window) {
    uiWarn("Warning: Attempt to present " + controller->className() + " on " + root->className() +
           " whose view is not in the window hierarchy!");
    return false;
  }
  if (controller->presenting_ || controller->parent_) {
    uiWarn("Application tried to present " + controller->className() + " that is already shown");
    return false;
  }
  auto keep = weak_from_this().lock();
  root->presented_ = controller;
  controller->presenting_ = root;
  controller->presentedAnimated_ = animated;
  controller->dismissedAnimated_ = false;
  // A sheet on the tablet leaves its presenter in sight, so the presenter gets no disappearance
  // calls; the other styles, OverFullScreen too, count as covering it.
  bool coversPresenter = !(Device::current().isPad() &&
                           (controller->presentationStyle_ == ModalPresentationStyle::FormSheet ||
                            controller->presentationStyle_ == ModalPresentationStyle::PageSheet));
  if (coversPresenter) root->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  // Placed after viewDidLoad and viewWillAppear, so a preferred size set in either still counts.
  root->placePresented(*window);
  controller->endAppearanceTransition();
  if (coversPresenter) root->endAppearanceTransition();
  if (completion) completion();
  return true;
}

// With A presenting B and B presenting C, a call on A removes C and then B, a call on B removes C
// only, and a call on C goes through B and removes C.
void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  auto keep = weak_from_this().lock();
  ViewController* root = presentationRoot();
  if (!root->presented_) {
    // Nothing presented here: the presenter of this hierarchy dismisses it.
    if (root->presenting_) root->presenting_->dismissViewControllerAnimated(animated, std::move(completion));
    else if (completion) completion();
    return;
  }
  // A shared copy: the controller must outlive the reset of presented_ to get its last calls.
  auto presented = root->presented_;
  // Controllers presented above go first, without their own completions.
  if (presented->presented_) presented->dismissViewControllerAnimated(animated, {});
  // Read before the container is reset below. One exists only for a tablet sheet, whose presenter
  // was not told it disappeared and so must not be told it reappears.
  bool covered = !root->presentationContainer_;
  presented->dismissedAnimated_ = animated;
  presented->beginAppearanceTransition(false, animated);
  if (covered) root->beginAppearanceTransition(true, animated);
  if (root->presentationContainer_) {
    root->presentationContainer_->removeFromSuperview();
    presented->viewIfLoaded()->removeFromSuperview();
    root->presentationContainer_.reset();
  } else if (presented->isViewLoaded()) {
    presented->viewIfLoaded()->removeFromSuperview();
  }
  // Both links go before the end callbacks, so a viewDidDisappear or completion that presents
  // again is not refused as already presenting.
  root->presented_.reset();
  presented->presenting_ = nullptr;
  presented->endAppearanceTransition();
  if (covered) root->endAppearanceTransition();
  if (completion) completion();
}

Responder* ViewController::nextResponder() const {
  // Events climb the view tree first; without a superview the parent controller comes next, and
  // with neither the chain ends in null.
  if (view_ && view_->superview()) return view_->superview();
  return parent_;
}

}  // namespace ui
