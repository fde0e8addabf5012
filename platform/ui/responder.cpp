/*
 * Keeps one first responder for the process in a file-level pointer and forwards touches up the
 * responder chain. Becoming, resigning, clearing and destruction update the pointer, then tell
 * Keyboard which responder left and which took over.
 */
#include "platform/ui/responder.h"

#include "platform/ui/keyboard.h"

namespace ui {

namespace {
Responder* g_first = nullptr;
}

Responder::~Responder() {
  if (g_first == this) {
    g_first = nullptr;
    // Names no old responder, so the keyboard is not handed an object that is being destroyed.
    Keyboard::responderChanged(nullptr, nullptr);
  }
}

Responder* Responder::currentFirstResponder() { return g_first; }

bool Responder::isFirstResponder() const { return g_first == this; }

bool Responder::becomeFirstResponder() {
  if (g_first == this) return true;
  if (!canBecomeFirstResponder()) return false;
  Responder* old = g_first;
  if (old) {
    if (!old->canResignFirstResponder()) return false;
    // Cleared before the hook runs, so inside didResignFirstResponder the old responder already
    // reads as not first.
    g_first = nullptr;
    old->didResignFirstResponder();
  }
  g_first = this;
  didBecomeFirstResponder();
  Keyboard::responderChanged(old, this);
  return true;
}

bool Responder::resignFirstResponder() {
  if (g_first != this) return true;
  if (!canResignFirstResponder()) return false;
  g_first = nullptr;
  didResignFirstResponder();
  Keyboard::responderChanged(this, nullptr);
  return true;
}

void Responder::clearFirstResponder() {
  Responder* old = g_first;
  if (!old) return;
  g_first = nullptr;
  old->didResignFirstResponder();
  Keyboard::responderChanged(old, nullptr);
}

void Responder::touchesBegan(const TouchSet& t, const Event& e) {
  // With no next responder the touch is dropped here.
  if (Responder* n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, const Event& e) {
  if (Responder* n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, const Event& e) {
  if (Responder* n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, const Event& e) {
  if (Responder* n = nextResponder()) n->touchesCancelled(t, e);
}

}  // namespace ui
