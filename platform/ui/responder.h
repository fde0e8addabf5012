// ui::Responder: the base of everything that takes part in the responder chain (views,
// view controllers, the application): first-responder status and touch forwarding.
#pragma once
#include <memory>
#include <vector>

#include "platform/sys/object.h"
#include "platform/ui/touch.h"

namespace ui {

class Responder : public sys::Object {
public:
  ~Responder() override;
  std::string className() const override { return "UIResponder"; }

  // The next object up the chain: a view's controller or superview, a controller's view's
  // superview; nullptr at the top.
  virtual Responder* nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Ask to become the first responder; the current one is asked to resign first and may refuse.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static Responder* currentFirstResponder();
  // Drops first-responder status without asking (endEditing with force).
  static void clearFirstResponder();

  // Text input: a responder that edits text raises the keyboard while it is first responder;
  // a custom input view replaces the system keyboard.
  virtual bool usesKeyboard() const { return false; }
  virtual std::shared_ptr<class View> inputView() const { return nullptr; }

  // Touches: the default passes them to the next responder.
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);

protected:
  // Called after first-responder status changed.
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
};

}  // namespace ui
