// The box of a page's alert or confirm as the customer sees it, on either device: on a phone the
// message box laid over the page, on a tablet the alert over it (both stand in the page's web
// view). Found on the screen, and pressed through its button on screen.
#pragma once
#include <optional>
#include <string>

#include "core/qzr_message_box.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "support/pump.h"

namespace qzrtest {

struct PageDialogBox {
  std::string title;
  std::string text;
  long buttons = 0;
  ui::View* view = nullptr;    // the box, or the tablet's alert
  ui::WebView* page = nullptr;  // the web view it stands over
  // The button on screen: 0 确定, 1 取消.
  ui::Button* button(long index) const {
    if (auto* box = dynamic_cast<QZRUIMessageBox*>(view)) return index == 0 ? box->ButtonOK() : box->ButtonCancel();
    if (auto* alert = dynamic_cast<ui::AlertView*>(view)) return alert->buttonView(index);
    return nullptr;
  }
};

// The page box shown in the tree under `root` (hidden views and their boxes do not count).
inline std::optional<PageDialogBox> pageDialogBoxUnder(ui::View& root) {
  if (root.isHidden()) return std::nullopt;
  if (auto* web = dynamic_cast<ui::WebView*>(&root)) {
    for (const auto& sub : web->subviews()) {
      if (sub->isHidden()) continue;
      if (auto* box = dynamic_cast<QZRUIMessageBox*>(sub.get()); box && box->overPage() && !box->bDismiss())
        return PageDialogBox{box->m_nsTitle(), box->m_nsContent(), box->m_nType() == 3 ? 2L : 1L, box, web};
      if (auto* alert = dynamic_cast<ui::AlertView*>(sub.get()); alert && alert->overPage() && alert->isVisible())
        return PageDialogBox{alert->title(), alert->message(), alert->numberOfButtons(), alert, web};
    }
  }
  for (const auto& sub : root.subviews())
    if (auto found = pageDialogBoxUnder(*sub)) return found;
  return std::nullopt;
}

// The page box on the screen, in any visible window.
inline std::optional<PageDialogBox> shownPageDialogBox() {
  for (const auto& window : ui::Application::shared().windows())
    if (!window->isHidden())
      if (auto found = pageDialogBoxUnder(*window)) return found;
  return std::nullopt;
}

// The customer presses a button of the page box on screen (0 确定, 1 取消), once it has popped
// in and takes a finger.
inline bool pressPageDialogBox(long index) {
  const auto box = shownPageDialogBox();
  ui::Button* button = box ? box->button(index) : nullptr;
  return button && qzrtest::pumpUntil([&] { return ui::EventInjector::viewTakesTap(*button); }, 5) &&
         ui::EventInjector::tapView(*button);
}

}  // namespace qzrtest
