// A page script's answer in a test. The real engine answers the main thread only within a
// frame or two (a later answer is dropped), so a test asks again until an answer comes.
#pragma once
#include <string>

#include "platform/ui/web_view.h"
#include "support/pump.h"

namespace qzrtest {

// The script's first non-empty answer; empty when none came within `seconds` of real time.
// The script may run more than once.
inline std::string scriptAnswer(ui::WebView& web, const std::string& script, double seconds = 20) {
  std::string answer;
  pumpUntil(
      [&] {
        answer = web.stringByEvaluatingJavaScriptFromString(script);
        return !answer.empty();
      },
      seconds);
  return answer;
}

}  // namespace qzrtest
