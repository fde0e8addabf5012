// ui::WebPagesOwnTime: the own time of the work that brings the client's web pages, for a
// wait for a page: the client's threads (its loopback web server's among them) and every
// process of the web engine's process group (the engine, WebKit's network process and the
// pages' web processes, from their start), on a load-free stopwatch (sys::LoadFreeStopwatch,
// with the client and the engine's group as the own set). A loaded machine makes the pages
// late, and a wait counted on this time waits for them; a page that does not come within its
// limit of this time is lost, however idle the machine.
#pragma once
#include <chrono>
#include <optional>

#include "platform/sys/core_time.h"

namespace ui {

class WebPagesOwnTime {
 public:
  // However loaded the machine, a wait ends after this many times its limit of real time.
  static constexpr double kMostStretch = 10;

  // Starts now a wait of `limit` seconds of this own time.
  explicit WebPagesOwnTime(double limit);

  // How long to wait (real seconds) before asking again: at most a quarter of a second, within
  // the limit; nothing once the limit of own time, or its stretch of real time, has passed.
  // Threads and processes that came since the last look are watched from this one on.
  std::optional<double> nextWait();
  // The own time counted so far, and the real time, in seconds.
  double seconds() const;
  double realSeconds() const;

 private:
  void watchWhatBringsThePages();
  const double limit_;
  sys::LoadFreeStopwatch own_;
  std::chrono::steady_clock::time_point lastLook_;
  double seconds_ = 0;
};

}  // namespace ui
