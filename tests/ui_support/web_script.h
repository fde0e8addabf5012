// A page script's first non-empty answer, for tests of pages in the real engine: the engine
// answers the main thread only within a frame or two (a later answer is dropped), so the test
// asks again until one comes.
#pragma once
#include <string>

#include "platform/ui/web_view.h"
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

}  // namespace qzrtest
