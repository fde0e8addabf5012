/*
 * Cuts a wait into short steps: the constructor starts the stopwatch, then the caller asks
 * nextWait() again after each step until it returns nothing. Each look lists the threads and
 * processes again before reading the stopwatch, and seconds() gives the value of the last look.
 */
#include "platform/ui/web_pages_own_time.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

#include "platform/ui/webkit_web_engine.h"

namespace ui {

namespace {

// How often the stopwatch looks, and the threads and processes are listed again.
constexpr double kLookEverySeconds = 0.25;

}  // namespace

WebPagesOwnTime::WebPagesOwnTime(double limit) : limit_(limit) {
  own_.start({}, {}, std::chrono::steady_clock::now());
  lastLook_ = own_.startedAt();
  watchWhatBringsThePages();
}

void WebPagesOwnTime::watchWhatBringsThePages() {
  const pid_t self = ::getpid();
  own_.addOwn(self);
  for (pid_t tid : sys::threadsOf(self)) own_.add({self, tid});
  const pid_t engine = WebKitWebEngine::processId();
  // With no engine process yet, only the client is watched; a later look picks the engine up.
  if (!engine) return;
  own_.add({engine, 0});
  for (pid_t member : sys::processesOfGroup(engine)) {
    own_.addOwn(member);
    own_.add({member, 0});
  }
}

std::optional<double> WebPagesOwnTime::nextWait() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ >= std::chrono::duration<double>(kLookEverySeconds)) {
    lastLook_ = now;
    watchWhatBringsThePages();
    seconds_ = std::chrono::duration<double>(own_.elapsed(now)).count();
  }
  const double real = realSeconds();
  if (seconds_ >= limit_ || real >= kMostStretch * limit_) return std::nullopt;
  // With a limit of 10, 9.9 counted and 30 real seconds gone, this is min(0.25, 0.1, 70) = 0.1.
  return std::min({kLookEverySeconds, limit_ - seconds_, kMostStretch * limit_ - real});
}

double WebPagesOwnTime::seconds() const { return seconds_; }

double WebPagesOwnTime::realSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - own_.startedAt()).count();
}

}  // namespace ui
