// ui::Control: a view that tracks touches and turns them into control events sent to
// target-action pairs. The same target and action added again for the same events is kept
// once, so one tap calls it once.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

enum ControlEvents : unsigned {
  ControlEventTouchDown = 1 << 0,
  ControlEventTouchDownRepeat = 1 << 1,
  ControlEventTouchDragInside = 1 << 2,
  ControlEventTouchDragOutside = 1 << 3,
  ControlEventTouchDragEnter = 1 << 4,
  ControlEventTouchDragExit = 1 << 5,
  ControlEventTouchUpInside = 1 << 6,
  ControlEventTouchUpOutside = 1 << 7,
  ControlEventTouchCancel = 1 << 8,
  ControlEventValueChanged = 1 << 12,
  ControlEventEditingDidBegin = 1 << 16,
  ControlEventEditingChanged = 1 << 17,
  ControlEventEditingDidEnd = 1 << 18,
  ControlEventEditingDidEndOnExit = 1 << 19,
  ControlEventAllTouchEvents = 0x00000FFF,
  ControlEventAllEditingEvents = 0x000F0000,
  ControlEventAllEvents = 0xFFFFFFFF,
};

enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1 << 0,
  ControlStateDisabled = 1 << 1,
  ControlStateSelected = 1 << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
  using Action = std::function<void(Control& sender)>;
  using View::View;
  std::string className() const override { return "UIControl"; }

  // A named action of a target: runs while the target lives. Adding the same target and
  // name again only widens the events.
  void addTarget(std::weak_ptr<void> target, std::string actionName, Action action, unsigned events);
  // A member function of the target, with or without the sender.
  template <class T, class S>
  void addTarget(const std::shared_ptr<T>& target, void (T::*method)(S*), unsigned events) {
    std::weak_ptr<T> weak = target;
    addTarget(target, methodKey(method), [weak, method](Control& c) {
      if (auto t = weak.lock()) ((*t).*method)(dynamic_cast<S*>(&c));
    }, events);
  }
  template <class T>
  void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), unsigned events) {
    std::weak_ptr<T> weak = target;
    addTarget(target, methodKey(method), [weak, method](Control&) {
      if (auto t = weak.lock()) ((*t).*method)();
    }, events);
  }
  // An action without a target: always runs.
  void addAction(Action action, unsigned events);
  // Removes the events from matching pairs: a null target matches every target, an empty
  // name every action.
  void removeTarget(const std::weak_ptr<void>& target, const std::string& actionName, unsigned events);
  template <class T, class S>
  void removeTarget(const std::shared_ptr<T>& target, void (T::*method)(S*), unsigned events) {
    removeTarget(std::weak_ptr<void>(target), methodKey(method), events);
  }
  void removeAllTargets() { targets_.clear(); }
  std::size_t targetActionCount(unsigned events = ControlEventAllEvents) const;
  unsigned allControlEvents() const;

  void sendActionsForControlEvents(unsigned events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool v);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool v);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool v);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }
  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }
  // Taps count inside the bounds grown by these (negative insets grow them; none by default),
  // so a small picture in a bar can take the taps of the bar's height around it.
  gfx::EdgeInsets hitTestEdgeInsets() const { return hitInsets_; }
  void setHitTestEdgeInsets(gfx::EdgeInsets insets) { hitInsets_ = insets; }
  bool pointInside(gfx::Point point, const Event* event) const override;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  // A single tap or swipe of an ancestor does not take a touch away from an enabled control.
  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override;

protected:
  // Tracking hooks; returning false from begin / continue stops tracking.
  virtual bool beginTracking(const Touch& touch, const Event& event) { return true; }
  virtual bool continueTracking(const Touch& touch, const Event& event) { return true; }
  virtual void endTracking(const Touch& touch, const Event& event) {}
  virtual void cancelTracking(const Event& event) {}

private:
  template <class M>
  static std::string methodKey(M method) {
    std::string key(typeid(M).name());
    key.push_back('#');
    char bytes[sizeof(M)];
    std::memcpy(bytes, &method, sizeof(M));
    key.append(bytes, sizeof(M));
    return key;
  }

  struct Target {
    std::weak_ptr<void> owner;
    bool hasOwner = false;
    std::string name;
    Action action;
    unsigned events = 0;
  };
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
  gfx::EdgeInsets hitInsets_;
};

}  // namespace ui
