/*
 * Cuts a walk's text into lines, parses each into a step with its words, and runs it through the
 * matching device action, stopping at the first failure. After a step the main loop runs for the
 * pause, or under the quick pace until the client has settled. The stop reason is asked before and
 * after each step, and the count of pages not found is compared across the step and its pause.
 */
#include "walk.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "comm/qzr_requests_on_way.h"
#include "core/qzr_message_label.h"
#include "platform/sys/activity.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/timed_work.h"
#include "platform/ui/application.h"
#include "platform/ui/responder.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "web/qzr_http_response.h"

namespace {

// What a walk echoes of its line: the line as written, except that text typed into a
// password field (secure entry) is not shown.
std::string walkEcho(std::string_view line, const QzrWalkLine& parsed) {
  if (parsed.step != "type") return std::string(line);
  // Focus is read before the step runs. With nothing focused both casts give null and the line is
  // echoed whole.
  ui::Responder* editing = ui::Responder::currentFirstResponder();
  const auto* field = dynamic_cast<ui::TextField*>(editing);
  const auto* area = dynamic_cast<ui::TextView*>(editing);
  const bool secure = (field && field->isSecureTextEntry()) || (area && area->isSecureTextEntry());
  return secure ? "type ******** (a password field)" : std::string(line);
}

// Searches the view itself and then its whole subtree. Hidden web views count too, unlike hidden
// notices below.
bool anyWebViewLoading(const ui::View& v) {
  if (const auto* web = dynamic_cast<const ui::WebView*>(&v); web && web->isLoading()) return true;
  for (const auto& sub : v.subviews()) {
    if (anyWebViewLoading(*sub)) return true;
  }
  return false;
}

// A transient notice (it goes by itself after a moment) dims the screen and takes every
// touch while it shows.
bool anyNoticeShown(const ui::View& v) {
  // Looks at direct children only; the caller passes windows, so a notice counts when it sits
  // straight on a window.
  for (const auto& sub : v.subviews()) {
    if (!sub->isHidden() && dynamic_cast<const qzrMessageLabel*>(sub.get())) return true;
  }
  return false;
}

}  // namespace

bool qzrWalkClientSettled(double until) {
  if (sys::MainLoop::shared().pendingCount() > 0) return false;
  // With `until` at 100.5, work due at 100.4 keeps the client unsettled, while work due at exactly
  // 100.5 does not.
  if (const auto next = sys::nextTimedDeadline(); next && *next < until) return false;
  if (!sys::Activity::isQuiet()) return false;
  if (qzrRequestsOnTheirWay() > 0 || ui::Application::shared().isNetworkActivityIndicatorVisible()) return false;
  for (const auto& w : ui::Application::shared().windows()) {
    if (anyWebViewLoading(*w) || anyNoticeShown(*w)) return false;
  }
  return true;
}

std::optional<QzrWalkLine> qzrParseWalkLine(std::string_view line, std::string* error) {
  QzrWalkLine parsed;
  std::vector<std::string> words;
  // Kept in step with `words`, one flag per word, so that an action can tell "5" in quotes from a
  // bare 5.
  std::vector<bool> quoted;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A "#" opens a comment only where the first word would start; later in the line it is part of
    // a word.
    if (words.empty() && c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char q = line[i++];
        if (q == '"') {
          closed = true;
          break;
        }
        // A backslash that ends the line has nothing to escape and is kept as it is; the quote is
        // then still open, so the line is refused below.
        if (q != '\\' || i >= line.size()) {
          word += q;
          continue;
        }
        const char e = line[i++];
        word += e == 'n' ? '\n' : e == 'b' ? '\b' : e;
      }
      if (!closed) {
        if (error) *error = "a quote is not closed";
        return std::nullopt;
      }
      // An empty pair of quotes still gives a word, and text straight after the closing quote
      // starts a new one: "a"b gives a and b.
      words.push_back(std::move(word));
      quoted.push_back(true);
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    words.push_back(std::move(word));
    quoted.push_back(false);
  }
  // Blank and unreadable lines both answer nothing, so the cleared error is what tells the caller
  // to skip the line rather than fail.
  if (error) error->clear();
  if (words.empty()) return std::nullopt;
  parsed.step = words.front();
  parsed.call.words.assign(words.begin() + 1, words.end());
  parsed.call.quotedWords.assign(quoted.begin() + 1, quoted.end());
  return parsed;
}

QzrWalkOutcome qzrRunWalkText(std::string_view text, std::string_view fileName, QzrActionContext& context,
                              double stepPause, QzrWalkPace pace) {
  QzrWalkOutcome outcome;
  auto fail = [&](int line, const std::string& step, const std::string& why) {
    outcome.status = 1;
    outcome.failedLine = line;
    outcome.message = std::string(fileName) + ":" + std::to_string(line) + ": " + (step.empty() ? "" : step + ": ") + why;
    return outcome;
  };
  int number = 0;
  std::size_t at = 0;
  // For "a\nb" the position goes 0, 2, 4 and the loop ends past the size of 3, so a last line
  // without a newline still runs. A closing newline only adds an empty line, which is skipped.
  while (at <= text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++number;
    std::string error;
    auto parsed = qzrParseWalkLine(line, &error);
    if (!parsed) {
      if (!error.empty()) return fail(number, "", error);
      continue;
    }
    const QzrDeviceAction* action = qzrDeviceActionForStep(parsed->step);
    if (!action) return fail(number, parsed->step, "unknown step");
    if (const std::string stop = context.stopReason ? context.stopReason() : std::string(); !stop.empty())
      return fail(number, "", "stopped by " + stop + " before this step");
    if (context.say) context.say(std::string(fileName) + ":" + std::to_string(number) + ": " + walkEcho(line, *parsed));
    const int64_t missingBefore = qzrWebPagesNotFoundCount();
    std::string why = action->run(context, parsed->call);
    // Asked before the step's own error: a stop can cut a wait short, and the failure should then
    // name the stop rather than the wait.
    if (const std::string stop = context.stopReason ? context.stopReason() : std::string(); !stop.empty())
      return fail(number, parsed->step, "stopped by " + stop);
    if (!why.empty()) return fail(number, parsed->step, why);
    if (stepPause > 0 && pace == QzrWalkPace::Quick) {
      // Everything the step set going within the pause still runs; only the idle rest of
      // the pause is left out.
      const double until = sys::Clock::now() + stepPause;
      sys::MainLoop::shared().runUntil([until] { return qzrWalkClientSettled(until); }, stepPause);
    } else if (stepPause > 0) {
      sys::MainLoop::shared().runFor(stepPause);
    }
    // A page of the client's own web content that its server did not find fails the walk:
    // the person would read "404 Not Found".
    if (const int64_t missing = qzrWebPagesNotFoundCount() - missingBefore; missing > 0) {
      const auto paths = qzrWebPagesNotFound();
      // New misses are taken from the end of the list: 2 misses with 5 paths listed name the last
      // two. The minimum keeps the iterator inside the list when it is shorter than the count.
      const auto count = static_cast<std::size_t>(std::min<int64_t>(missing, static_cast<int64_t>(paths.size())));
      std::string list;
      for (auto it = paths.end() - static_cast<std::ptrdiff_t>(count); it != paths.end(); ++it) {
        list += (list.empty() ? "" : ", ") + *it;
      }
      return fail(number, parsed->step, "the web server answered 404 Not Found for " + list);
    }
  }
  return outcome;
}

QzrWalkOutcome qzrRunWalk(const std::filesystem::path& file, QzrActionContext& context, double stepPause,
                          QzrWalkPace pace) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    QzrWalkOutcome outcome;
    outcome.status = 1;
    outcome.message = file.string() + ": cannot read the walk";
    return outcome;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return qzrRunWalkText(text.str(), file.filename().string(), context, stepPause, pace);
}
