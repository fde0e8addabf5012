/*
 * Slides a centre view sideways over two panels lying beneath it, driven by calls or by a finger.
 * Both routes meet in openSide and startClose, which set open_ first and then let moveCentre slide
 * the views and run a finishing callback. generation_ grows with each opening and closing, so a
 * callback can tell that it is stale. animations_ and panning_ mark the container as busy, and
 * panMayBegin refuses new pans meanwhile. Callbacks hold the controller weakly through
 * shared_from_this, so it must be owned by a shared_ptr.
 */
#include "platform/ui/side_panel_controller.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gfx/color.h"
#include "platform/ui/animation.h"
#include "platform/ui/bars.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view.h"

namespace ui {

// The container's root view. Its layout pass goes back to the controller, so a size change places
// the centre, the panels and the cover again.
class SidePanelController::ContainerView : public View {
public:
  using View::View;
  std::string className() const override { return "SidePanelContainerView"; }
  void layoutSubviews() override {
    if (auto* owner = dynamic_cast<SidePanelController*>(viewController())) owner->layoutPanels();
  }
};

// Decides whether one of the container's pans may start.
class SidePanelController::PanGate : public GestureRecognizerDelegate {
public:
  explicit PanGate(SidePanelController* owner) : owner_(owner) {}
  std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer& g) override {
    // After detach the answer is a plain false, so a pan still asking this gate cannot start or
    // reach the destroyed controller.
    return owner_ && owner_->panMayBegin(g);
  }
  void detach() { owner_ = nullptr; }

private:
  // Not owned. The controller's destructor clears it through detach, since the gate can be held
  // elsewhere for longer.
  SidePanelController* owner_;
};

namespace {

// The strip laid over the visible part of the centre while a side is open.
class SidePanelCoverView : public View {
public:
  using View::View;
  std::string className() const override { return "SidePanelCoverView"; }
};

}  // namespace

std::shared_ptr<SidePanelController> SidePanelController::create(std::shared_ptr<ViewController> centre) {
  return std::make_shared<SidePanelController>(std::move(centre));
}

// Only links the centre as a child. The pans need shared_from_this, which does not work inside a
// constructor, so they wait for viewDidLoad.
SidePanelController::SidePanelController(std::shared_ptr<ViewController> centre) : centre_(std::move(centre)) {
  gate_ = std::make_shared<PanGate>(this);
  if (centre_) addChildViewController(centre_);
}

// The pans in installed_ sit on views that may live on, so they are taken off here; a view already
// gone fails to lock and is skipped.
SidePanelController::~SidePanelController() {
  gate_->detach();
  for (auto& [view, pan] : installed_) {
    if (auto v = view.lock()) v->removeGestureRecognizer(pan.get());
  }
}

// Only left and right have a panel. Top, bottom and none give null, which the callers use to turn
// such sides away.
SidePanelController::Panel* SidePanelController::panelFor(SidePanelSide side) {
  if (side == SidePanelLeft) return &left_;
  if (side == SidePanelRight) return &right_;
  return nullptr;
}

const SidePanelController::Panel* SidePanelController::panelFor(SidePanelSide side) const {
  // The lookup itself changes nothing, so casting const away keeps the side mapping in one place.
  return const_cast<SidePanelController*>(this)->panelFor(side);
}

// Falls back to the screen width before the view is loaded, so offsets can be turned into
// positions early.
double SidePanelController::width() const {
  if (View* v = viewIfLoaded()) return v->bounds().size.width;
  return Device::current().screenBounds().size.width;
}

double SidePanelController::centreXForSide(SidePanelSide side) const {
  const Panel* panel = panelFor(side);
  if (!panel) return 0;
  // With a width of 320 and an offset of 70 the travel is 250: x is 250 for the left side and -250
  // for the right. An offset wider than the container gives 0 instead of a move the wrong way.
  const double travel = std::max(0.0, width() - panel->offset);
  return side == SidePanelLeft ? travel : -travel;
}

// ---- sides

void SidePanelController::preloadViewController(const std::shared_ptr<ViewController>& controller, SidePanelSide side,
                                                double offset) {
  Panel* panel = panelFor(side);
  if (!panel || !controller) return;
  // Stored ahead of the returns below, so a new offset is kept even when the controller stays the
  // same or the side is open. The centre is not moved here; changeOffset does that.
  panel->offset = offset;
  if (panel->controller == controller) return;
  if (open_ == side && panel->controller) return;  // the open side keeps its controller
  if (panel->controller) {
    if (View* old = panel->controller->viewIfLoaded(); old && old->superview() == viewIfLoaded()) old->removeFromSuperview();
    panel->controller->removeFromParentViewController();
  }
  panel->controller = controller;
  addChildViewController(controller);
  auto v = controller->view();
  v->setHidden(true);
  // Without a loaded container the view just stays hidden, and loadView adds it later. Otherwise
  // it goes below the centre, or to the bottom when the centre has no view yet.
  if (View* container = viewIfLoaded()) {
    v->setFrame(container->bounds());
    if (centre_ && centre_->isViewLoaded()) container->insertSubviewBelow(v, centre_->viewIfLoaded());
    else container->insertSubview(v, 0);
  }
}

std::shared_ptr<ViewController> SidePanelController::viewControllerForSide(SidePanelSide side) const {
  const Panel* panel = panelFor(side);
  return panel ? panel->controller : nullptr;
}

double SidePanelController::offsetForSide(SidePanelSide side) const {
  if (side == SidePanelTop) return offsetTop_;
  if (side == SidePanelBottom) return offsetBottom_;
  const Panel* panel = panelFor(side);
  return panel ? panel->offset : 0;
}

// For top and bottom only the number is kept, as no panel belongs to them.
void SidePanelController::changeOffset(double offset, SidePanelSide side, bool animated) {
  if (side == SidePanelTop) offsetTop_ = offset;
  if (side == SidePanelBottom) offsetBottom_ = offset;
  Panel* panel = panelFor(side);
  if (!panel) return;
  panel->offset = offset;
  // During a pan the finger decides the position; handlePan reads the offset afresh at each event,
  // so the new value still counts there.
  if (open_ == side && !panning_) moveCentre(centreXForSide(side), animated, kAnimationSeconds, {});
}

void SidePanelController::showPanelView(SidePanelSide side) {
  Panel* panel = panelFor(side);
  if (!panel || !panel->controller) return;
  for (Panel* other : {&left_, &right_}) {
    if (other != panel && other->controller && other->controller->isViewLoaded() && open_ != SidePanelNone)
      other->controller->viewIfLoaded()->setHidden(true);
  }
  auto v = panel->controller->view();
  if (View* container = viewIfLoaded()) {
    // The panel's view is put back under the centre if it has left the container; one already in
    // place keeps its position in the stack.
    if (v->superview() != container) {
      if (centre_ && centre_->isViewLoaded()) container->insertSubviewBelow(v, centre_->viewIfLoaded());
      else container->insertSubview(v, 0);
    }
    v->setFrame(container->bounds());
  }
  v->setHidden(false);
}

void SidePanelController::hidePanelView(SidePanelSide side) {
  Panel* panel = panelFor(side);
  if (panel && panel->controller && panel->controller->isViewLoaded()) panel->controller->viewIfLoaded()->setHidden(true);
}

// Asking for the side that is already open succeeds without any delegate call. Switching sides
// takes a close first, because another open side makes this return false.
bool SidePanelController::openSide(SidePanelSide side, bool animated) {
  Panel* panel = panelFor(side);
  if (!panel || !panel->controller || panning_) return false;
  if (open_ == side) return true;
  if (open_ != SidePanelNone) return false;
  // Holds the controller for the whole call, since the delegate may drop the last outside
  // reference to it.
  auto keep = weak_from_this().lock();
  auto controller = panel->controller;
  if (auto d = delegate()) d->sidePanelWillOpen(*this, *controller, side);
  showPanelView(side);
  controller->beginAppearanceTransition(true, animated);
  // State and generation must be set before moveCentre: without animation it runs finish at once,
  // and finishOpen gives up unless both match.
  open_ = side;
  const unsigned generation = ++generation_;
  // Installed before the move so that moveCentre carries the cover along with the centre.
  installCover();
  const double target = centreXForSide(side);
  std::weak_ptr<SidePanelController> weak = std::static_pointer_cast<SidePanelController>(shared_from_this());
  auto finish = [weak, side, generation] {
    if (auto self = weak.lock()) self->finishOpen(side, generation);
  };
  if (animated && bounce_) {
    // The bounce goes 10 points too far and then returns: for a target of 250, to 260 in 0.3 s and
    // back in 0.1 s. For the right side it is -260 and then -250. finish goes with the second leg,
    // so the delegate hears of the opening only once the centre has settled.
    const double over = target + (side == SidePanelLeft ? kBounceDistance : -kBounceDistance);
    moveCentre(over, true, kAnimationSeconds, [weak, target, finish] {
      if (auto self = weak.lock()) self->moveCentre(target, true, kAnimationSeconds / 3, finish);
    });
  } else {
    moveCentre(target, animated, kAnimationSeconds, finish);
  }
  return true;
}

// Ends the appearance transition that openSide began. If a close came in between, the generation
// has moved on and nothing is done here, so sidePanelDidOpen is not sent for an opening that was
// cut short.
void SidePanelController::finishOpen(SidePanelSide side, unsigned generation) {
  if (generation != generation_ || open_ != side) return;
  Panel* panel = panelFor(side);
  if (!panel || !panel->controller) return;
  auto controller = panel->controller;
  controller->endAppearanceTransition();
  if (auto d = delegate()) d->sidePanelDidOpen(*this, *controller, side);
}

bool SidePanelController::popViewControllerAnimated(bool animated) {
  if (open_ == SidePanelNone) return false;
  startClose(animated);
  return true;
}

// Shared by popViewControllerAnimated and a pan that ends in closing. The delegate's will-close
// call still sees the side as open, because open_ is cleared only afterwards.
void SidePanelController::startClose(bool animated) {
  const SidePanelSide side = open_;
  Panel* panel = panelFor(side);
  if (!panel) return;
  auto keep = weak_from_this().lock();
  auto controller = panel->controller;
  if (controller) {
    if (auto d = delegate()) d->sidePanelWillClose(*this, *controller, side);
    controller->beginAppearanceTransition(false, animated);
  }
  open_ = SidePanelNone;
  const unsigned generation = ++generation_;
  // Goes at once rather than after the slide, so a tap or pan on the cover cannot ask for a second
  // close.
  removeCover();
  std::weak_ptr<SidePanelController> weak = std::static_pointer_cast<SidePanelController>(shared_from_this());
  moveCentre(0, animated, kAnimationSeconds, [weak, side, generation] {
    if (auto self = weak.lock()) self->finishClose(side, generation);
  });
}

void SidePanelController::finishClose(SidePanelSide side, unsigned generation) {
  // A later close or a new opening of the same side finishes the appearance calls itself.
  if (generation != generation_ && (open_ == side || open_ == SidePanelNone)) return;
  Panel* panel = panelFor(side);
  if (!panel || !panel->controller) return;
  // A pan that is uncovering this same side still needs the panel's view on screen.
  if (!(panning_ && panSide_ == side)) hidePanelView(side);
  auto controller = panel->controller;
  controller->endAppearanceTransition();
  if (auto d = delegate()) d->sidePanelDidClose(*this, *controller, side);
}

// Moves the centre and cover together, keeping y and size. Without animation, or without a loaded
// view, done runs before this returns, so callers must have their state ready. With animation,
// done is dropped if the controller is gone by then.
void SidePanelController::moveCentre(double x, bool animated, double seconds, std::function<void()> done) {
  View* centre = centre_ ? centre_->viewIfLoaded() : nullptr;
  auto place = [this, centre, x] {
    if (centre) {
      gfx::Rect f = centre->frame();
      f.origin.x = x;
      centre->setFrame(f);
    }
    if (cover_ && centre) cover_->setFrame(centre->frame());
  };
  if (!animated || !centre || !viewIfLoaded()) {
    performWithoutAnimation(place);
    if (done) done();
    return;
  }
  ++animations_;
  std::weak_ptr<SidePanelController> weak = std::static_pointer_cast<SidePanelController>(shared_from_this());
  animate(seconds, place, [weak, done = std::move(done)](bool) {
    auto self = weak.lock();
    if (!self) return;
    // Counted down before done runs, because done may start another move, such as the second leg
    // of the bounce, which counts itself.
    --self->animations_;
    if (done) done();
  });
}

void SidePanelController::installCover() {
  View* container = viewIfLoaded();
  if (!container) return;
  // Built once and reused for later openings, so its pan and tap are added a single time. Their
  // actions hold the controller weakly; a strong reference would form a cycle through cover_.
  if (!cover_) {
    cover_ = std::make_shared<SidePanelCoverView>();
    cover_->setBackgroundColor(gfx::Color::clear());
    std::weak_ptr<SidePanelController> weak = std::static_pointer_cast<SidePanelController>(shared_from_this());
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addAction([weak](GestureRecognizer& g) {
      if (auto self = weak.lock()) self->handlePan(g);
    });
    pan->setDelegate(gate_);
    cover_->addGestureRecognizer(pan);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addAction([weak](GestureRecognizer& g) {
      auto self = weak.lock();
      if (self && g.state() == GestureRecognized && !self->panning_) self->popViewControllerAnimated(true);
    });
    cover_->addGestureRecognizer(tap);
  }
  // The cover takes the centre's whole frame, not just the strip; the rest of it lies outside the
  // container along with the centre.
  if (View* centre = centre_ ? centre_->viewIfLoaded() : nullptr) cover_->setFrame(centre->frame());
  if (cover_->superview() != container) container->addSubview(cover_);
  container->bringSubviewToFront(cover_.get());
}

void SidePanelController::removeCover() {
  if (cover_) cover_->removeFromSuperview();
}

// ---- pans

bool SidePanelController::panMayBegin(GestureRecognizer& g) {
  auto* pan = dynamic_cast<PanGestureRecognizer*>(&g);
  if (!pan || animations_ > 0 || panning_) return false;
  const gfx::Point t = pan->translationInView(nullptr);
  if (std::fabs(t.x) <= std::fabs(t.y)) return false;  // sideways only
  View* on = g.view();
  if (!on) return false;
  SidePanelSide side;
  if (open_ == SidePanelNone) {
    if (on == cover_.get()) return false;
    // Moving right uncovers the left panel and moving left the right one. A side without a
    // controller is refused, so no empty space is uncovered.
    side = t.x > 0 ? SidePanelLeft : SidePanelRight;
    if (!viewControllerForSide(side)) return false;
  } else {
    // While a side is open only the cover's pan may start, so those in installed_ work only when
    // closed.
    if (on != cover_.get()) return false;
    side = open_;
  }
  if (auto d = delegate()) {
    // The answer is a bit mask: if only left (2) is allowed, a pan towards the right panel (4)
    // gives 2 & 4 = 0 and is refused. No answer allows both sides.
    if (auto allowed = d->sidePanelDirectionsAllowedForPanning(*this, *on); allowed && !(*allowed & side)) return false;
  }
  panSide_ = side;
  return true;
}

void SidePanelController::handlePan(GestureRecognizer& g) {
  auto* pan = dynamic_cast<PanGestureRecognizer*>(&g);
  View* centre = centre_ ? centre_->viewIfLoaded() : nullptr;
  if (!pan || !centre) return;
  auto keep = weak_from_this().lock();
  const Panel* panel = panelFor(panSide_);
  if (!panel) return;
  const double travel = std::max(0.0, width() - panel->offset);
  switch (g.state()) {
    case GestureState::Began:
      panning_ = true;
      panStartX_ = centre->frame().origin.x;
      // From the closed state the panel is still hidden and must be shown before the centre slides
      // off it. open_ stays unchanged until release.
      if (open_ == SidePanelNone) showPanelView(panSide_);
      [[fallthrough]];
    case GestureState::Changed: {
      if (!panning_) return;
      double x = panStartX_ + pan->translationInView(nullptr).x;
      // Keeps the centre between closed and fully open. With a travel of 250, a left pan from 0 by
      // 300 stops at 250, and one by -30 stays at 0.
      x = panSide_ == SidePanelLeft ? std::clamp(x, 0.0, travel) : std::clamp(x, -travel, 0.0);
      performWithoutAnimation([&] {
        gfx::Rect f = centre->frame();
        f.origin.x = x;
        centre->setFrame(f);
        if (cover_) cover_->setFrame(f);
      });
      return;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      if (!panning_) return;
      // Must be cleared before openSide below, which refuses to open while a pan runs.
      panning_ = false;
      const bool wasOpen = open_ == panSide_;
      const double moved = std::fabs(centre->frame().origin.x);
      // Released past half of the way: the side opens; otherwise it closes.
      bool opens = travel > 0 && moved > travel / 2;
      if (g.state() == GestureState::Cancelled) opens = wasOpen;
      if (opens && !wasOpen) {
        openSide(panSide_, true);
      } else if (opens) {
        // The side never stopped being open, so the centre only slides back, with no delegate or
        // appearance calls.
        moveCentre(centreXForSide(panSide_), true, kAnimationSeconds, {});
      } else if (wasOpen) {
        startClose(true);
      } else {
        const SidePanelSide side = panSide_;
        std::weak_ptr<SidePanelController> weak = std::static_pointer_cast<SidePanelController>(shared_from_this());
        // The side was never opened, so there is no transition to end; the panel is only hidden
        // after the slide, unless it has been opened or is being panned again by then.
        moveCentre(0, true, kAnimationSeconds, [weak, side] {
          auto self = weak.lock();
          if (self && self->open_ != side && !(self->panning_ && self->panSide_ == side)) self->hidePanelView(side);
        });
      }
      return;
    }
    default:
      return;
  }
}

void SidePanelController::setPanInteractionsWhenClosed(unsigned flags) {
  interactionsClosed_ = flags;
  refreshGestureViews();
}

// Takes the earlier pans off before adding new ones, so repeated calls do not pile them up. Before
// the view is loaded it only clears, and viewDidLoad calls it again. Setting a delegate does not
// call it, so views named by a new delegate get their pan at the next refresh.
void SidePanelController::refreshGestureViews() {
  for (auto& [view, pan] : installed_) {
    if (auto v = view.lock()) v->removeGestureRecognizer(pan.get());
  }
  installed_.clear();
  if (!isViewLoaded()) return;
  std::vector<std::shared_ptr<View>> views;
  auto addView = [&views](const std::shared_ptr<View>& v) {
    // A view can be named twice, for instance by the content flag and by the delegate; it still
    // gets one pan.
    if (v && std::find(views.begin(), views.end(), v) == views.end()) views.push_back(v);
  };
  if (interactionsClosed_ & SidePanelInteractionNavigationBar) {
    auto addBar = [&](ViewController* c) {
      if (auto* nav = dynamic_cast<NavigationController*>(c)) addView(nav->navigationBar()->sharedView());
    };
    addBar(centre_.get());
    // With a tab bar controller as the centre, the bar of each tab that is a navigation controller
    // gets the pan, not just that of the selected tab.
    if (auto* tabs = dynamic_cast<TabBarController*>(centre_.get())) {
      for (const auto& c : tabs->viewControllers()) addBar(c.get());
    }
  }
  if ((interactionsClosed_ & SidePanelInteractionContentView) && centre_) addView(centre_->view());
  if (auto d = delegate()) {
    for (const auto& v : d->sidePanelPanGestureViews(*this)) addView(v);
  }
  std::weak_ptr<SidePanelController> weak = std::static_pointer_cast<SidePanelController>(shared_from_this());
  for (const auto& v : views) {
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addAction([weak](GestureRecognizer& g) {
      if (auto self = weak.lock()) self->handlePan(g);
    });
    pan->setDelegate(gate_);
    v->addGestureRecognizer(pan);
    installed_.emplace_back(v, pan);
  }
}

// ---- container duties

void SidePanelController::loadView() {
  auto v = std::make_shared<ContainerView>(Device::current().screenBounds());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  v->setBackgroundColor(gfx::Color::black());
  setView(v);
  // Panels go in before the centre, so the centre lies on top and hides them.
  for (Panel* panel : {&left_, &right_}) {
    if (!panel->controller) continue;
    auto pv = panel->controller->view();
    pv->setHidden(true);
    v->addSubview(pv);
  }
  if (centre_) v->addSubview(centre_->view());
  layoutPanels();
}

void SidePanelController::viewDidLoad() { refreshGestureViews(); }

void SidePanelController::layoutPanels() {
  View* v = viewIfLoaded();
  if (!v) return;
  const gfx::Rect b = v->bounds();
  for (Panel* panel : {&left_, &right_}) {
    // Panels fill the whole container, including the part that stays under the centre's visible
    // strip.
    if (panel->controller && panel->controller->isViewLoaded()) panel->controller->viewIfLoaded()->setFrame(b);
  }
  View* centre = centre_ ? centre_->viewIfLoaded() : nullptr;
  if (!centre) return;
  // A pan places the centre itself; otherwise the centre sits where the state puts it
  // (the model value of a running move already is its end).
  const double x = panning_ ? centre->frame().origin.x : centreXForSide(open_);
  // Kept out of any surrounding animation. During a running move the centre's frame is left alone
  // so the slide is not cut short; the cover still follows it.
  performWithoutAnimation([&] {
    if (!isAnimating()) centre->setFrame(gfx::Rect(x, 0, b.size.width, b.size.height));
    if (cover_ && cover_->superview() == v) cover_->setFrame(centre->frame());
  });
}

// Lists the children that count as on screen. A closing panel is already left out, because
// startClose clears open_ first; finishClose ends its transition.
std::vector<std::shared_ptr<ViewController>> SidePanelController::childrenForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> out;
  if (centre_) out.push_back(centre_);
  if (auto open = viewControllerForSide(open_); open && open->isViewLoaded()) out.push_back(open);
  return out;
}

// Rotation questions go to the centre alone, even while a panel is open; the base class answers
// when there is no centre.
bool SidePanelController::shouldAutorotate() const {
  return centre_ ? centre_->shouldAutorotate() : ViewController::shouldAutorotate();
}

unsigned SidePanelController::supportedInterfaceOrientations() const {
  return centre_ ? centre_->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

bool SidePanelController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const {
  return centre_ ? centre_->shouldAutorotateToInterfaceOrientation(o)
                 : ViewController::shouldAutorotateToInterfaceOrientation(o);
}

// The search starts at the parent, so a container passed in does not find itself. Gives null when
// no ancestor is a side-panel container.
SidePanelController* sidePanelControllerOf(const ViewController& controller) {
  for (ViewController* c = controller.parentViewController(); c; c = c->parentViewController()) {
    if (auto* container = dynamic_cast<SidePanelController*>(c)) return container;
  }
  return nullptr;
}

}  // namespace ui
