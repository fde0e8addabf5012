// A page script's first non-empty answer, for tests of pages in the real engine: the engine
// answers the main thread only within a frame or two (a later answer is dropped), so the test
// asks again until one comes. A finger's tap on an element of such a page.
#pragma once
#include <string>

#include "platform/ui/event_injector.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "support/pump.h"

namespace qzrtest {

inline std::string scriptAnswer(ui::WebView& web, const std::string& script) {
  std::string answer;
  pumpUntil(
      [&] {
        answer = web.stringByEvaluatingJavaScriptFromString(script);
        return !answer.empty();
      },
      20);
  return answer;
}

// Taps the element of the page with the id where a finger would: scrolled into view, near
// its left end (a link's first words), through the screen's touch input. False when the
// page has no such element or the tap reached no view.
inline bool tapPageElement(ui::WebView& web, const std::string& id) {
  const std::string at = scriptAnswer(
      web, "(function(){var e=document.getElementById('" + id + "');if(!e)return 'none';e.scrollIntoView({block:'center'});"
           "var r=e.getBoundingClientRect();return (r.left+Math.min(r.width/2,20))+','+(r.top+r.height/2);})()");
  const auto comma = at.find(',');
  if (comma == std::string::npos || !web.window()) return false;
  const gfx::Point inView{std::stod(at.substr(0, comma)), std::stod(at.substr(comma + 1))};
  return ui::EventInjector::tapPoint(web.window()->convertToScreen(web.convertPointTo(inView, nullptr)));
}

}  // namespace qzrtest
