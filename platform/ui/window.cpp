/*
 * Runs a window from registration to touch handling: showing it enrols it with the application,
 * and hiding it takes it out. Each touch that begins is bound to the view it hit and to the
 * willing recognisers on that view and its ancestors, and that binding holds until the touch ends
 * or is cancelled. Recognisers see every event before views do, so one that succeeds can take the
 * touch away from its view. Recognisers collected from overlapping touches form one sequence,
 * which is reset when the last touch is gone. Showing, hiding and becoming key need the window to
 * be owned by a shared_ptr.
 */
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view_controller.h"

namespace ui {

Window::Window() : Window(Device::current().screenBounds()) {}

// Starts hidden through the base class call, because the override asks for a shared pointer to
// this window and none exists during construction.
Window::Window(gfx::Rect frame) : View(frame) { View::setHidden(true); }

Window::~Window() { *alive_ = false; }

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
  if (root_ == controller) return;
  // This copy keeps the outgoing controller alive until the notification has been posted.
  auto old = root_;
  // A controller whose view was never loaded has nothing on screen, so asking for its view here
  // would be wasted work.
  if (old && old->isViewLoaded()) {
    old->beginAppearanceTransition(false);
    old->view()->removeFromSuperview();
    old->endAppearanceTransition();
  }
  root_ = controller;
  if (controller) {
    auto v = controller->view();
    v->setFrame(controller->frameForRootIn(*this));
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    controller->beginAppearanceTransition(true);
    addSubview(v);
    controller->endAppearanceTransition();
  }
  sys::NotificationCenter::shared().post(WindowRootViewControllerDidChangeNotification,
                                         sys::Param(weak_from_this()));
}

void Window::makeKeyWindow() {
  Application::shared().setKeyWindow(std::static_pointer_cast<Window>(sharedView()));
}

void Window::makeKeyAndVisible() {
  // Shown first, so the window is already registered with the application when it becomes key.
  setHidden(false);
  makeKeyWindow();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

void Window::setHidden(bool hidden) {
  View::setHidden(hidden);
  // Held in a local so the window outlives removeWindow even if the application drops its own
  // reference.
  auto self = std::static_pointer_cast<Window>(sharedView());
  if (hidden) {
    Application::shared().removeWindow(self.get());
  } else {
    Application::shared().addWindow(self);
  }
}

void Window::setFrame(gfx::Rect frame) {
  View::setFrame(frame);
  if (root_ && root_->isViewLoaded()) root_->view()->setFrame(root_->frameForRootIn(*this));
}

void Window::scheduleLayout() {
  // Several requests in one turn share a single posted pass. layoutNow clears the flag before
  // laying out, so a request made during layout posts another pass.
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  sys::MainLoop::shared().post([this, alive] {
    if (alive.expired()) return;
    layoutNow();
  });
}

// ---- touch delivery

bool Window::mayBegin(GestureRecognizer& g, const Touch& touch) {
  // The recogniser's own view is asked first, then the touched view if it is a different one;
  // either can refuse.
  if (View* own = g.view(); own && !own->gestureRecognizerShouldBegin(g)) return false;
  if (View* hit = touch.view(); hit && hit != g.view() && !hit->gestureRecognizerShouldBegin(g)) {
    return false;
  }
  // One recogniser at a time unless both sides agree to share.
  for (auto& other : sequenceRecognizers_) {
    if (other.get() == &g || !other->recognizedThisSequence()) continue;
    bool together = false;
    if (auto d = g.delegate()) together = d->gestureRecognizerShouldRecognizeSimultaneously(g, *other).value_or(false);
    if (!together) {
      if (auto d = other->delegate()) {
        together = d->gestureRecognizerShouldRecognizeSimultaneously(*other, g).value_or(false);
      }
    }
    // One delegate's yes is enough; a missing delegate or no answer counts as no.
    if (!together) return false;
  }
  return true;
}

void Window::beginTrack(const std::shared_ptr<Touch>& touch) {
  Track track;
  // A touch that hits nothing still gets a track, with no view or recognisers, so it keeps the
  // sequence open until it ends.
  View* hit = hitTest(touch->locationInView(this), nullptr);
  if (hit) {
    track.view = hit->sharedView();
    touch->setView(track.view);
    for (View* v = hit; v; v = v->superview()) {
      for (auto& g : v->gestureRecognizers()) {
        if (!g->wantsTouch(*touch)) continue;
        track.recognizers.push_back(g);
        if (std::find(sequenceRecognizers_.begin(), sequenceRecognizers_.end(), g) ==
            sequenceRecognizers_.end()) {
          sequenceRecognizers_.push_back(g);
          std::weak_ptr<Touch> weakTouch = touch;
          std::weak_ptr<bool> alive = alive_;
          // Set once per sequence, so the gate stays tied to the first touch that reached the
          // recogniser, and refuses to start once that touch is gone. Passing it has a side
          // effect: the competing recognisers that may not run alongside are failed.
          g->setStartGate([this, weakTouch, alive](GestureRecognizer& r) {
            auto t = weakTouch.lock();
            if (!t || alive.expired() || !mayBegin(r, *t)) return false;
            for (auto& other : sequenceRecognizers_) {
              if (other.get() == &r) continue;
              bool together = false;
              if (auto d = r.delegate()) {
                together = d->gestureRecognizerShouldRecognizeSimultaneously(r, *other).value_or(false);
              }
              if (!together) other->failIfPossible();
            }
            return true;
          });
        }
      }
    }
  }
  tracks_[touch.get()] = std::move(track);
}

void Window::sendTouches(TouchPhase phase, const TouchSet& touches, const Event& event) {
  // Handlers may release the last outside reference to this window; this one keeps it valid until
  // delivery is over.
  auto keep = weak_from_this().lock();
  if (phase == TouchPhase::Began) {
    for (auto& t : touches) beginTrack(t);
  }
  // Recognisers first, per touch, then the views that were not cancelled.
  std::map<View*, std::pair<std::shared_ptr<View>, TouchSet>> byView;
  // Touches are grouped so that two fingers moving together arrive in one call. The shared
  // pointers keep targets alive if a handler removes them.
  std::map<GestureRecognizer*, std::pair<std::shared_ptr<GestureRecognizer>, TouchSet>> byRecognizer;
  for (auto& t : touches) {
    auto it = tracks_.find(t.get());
    if (it == tracks_.end()) continue;
    for (auto& g : it->second.recognizers) {
      auto& slot = byRecognizer[g.get()];
      slot.first = g;
      slot.second.push_back(t);
    }
  }
  for (auto& [ptr, entry] : byRecognizer) {
    auto& g = entry.first;
    if (!g->isEnabled() || g->hasFinished()) continue;
    switch (phase) {
      case TouchPhase::Began: g->deliverBegan(entry.second, event); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: g->deliverMoved(entry.second, event); break;
      case TouchPhase::Ended: g->deliverEnded(entry.second, event); break;
      case TouchPhase::Cancelled: g->deliverCancelled(entry.second, event); break;
    }
  }
  for (auto& t : touches) {
    auto it = tracks_.find(t.get());
    // Looked up again because the recogniser callbacks above have run in between.
    if (it == tracks_.end() || !it->second.view) continue;
    Track& track = it->second;
    bool takenOver = std::any_of(track.recognizers.begin(), track.recognizers.end(), [](auto& g) {
      return g->recognizedThisSequence() && g->cancelsTouchesInView() &&
             g->state() != GestureState::Failed;
    });
    if (takenOver && !track.viewCancelled) {
      track.viewCancelled = true;
      // On Began the view has not heard of the touch, so there is nothing to cancel. If a
      // recogniser succeeds on the second move, the view gets began, moved, cancelled, then
      // nothing more for that touch.
      if (phase != TouchPhase::Began) track.view->touchesCancelled({t}, event);
      continue;
    }
    if (track.viewCancelled) continue;
    auto& slot = byView[track.view.get()];
    slot.first = track.view;
    slot.second.push_back(t);
  }
  for (auto& [ptr, entry] : byView) {
    switch (phase) {
      case TouchPhase::Began: entry.first->touchesBegan(entry.second, event); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: entry.first->touchesMoved(entry.second, event); break;
      case TouchPhase::Ended: entry.first->touchesEnded(entry.second, event); break;
      case TouchPhase::Cancelled: entry.first->touchesCancelled(entry.second, event); break;
    }
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    // Tracks go after delivery, since both passes above read them.
    for (auto& t : touches) tracks_.erase(t.get());
    endSequenceIfDone(event);
  }
}

void Window::endSequenceIfDone(const Event&) {
  // With two fingers down, lifting one leaves one track, so recognisers keep their state until the
  // second lifts.
  if (!tracks_.empty()) return;
  // Moved to a local so that anything reset() triggers cannot disturb this loop.
  auto recognizers = std::move(sequenceRecognizers_);
  sequenceRecognizers_.clear();
  for (auto& g : recognizers) g->reset();
}

}  // namespace ui
