#include "platform/sys/core_time.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sys {

std::optional<CoreTimes> coreTimesOf(pid_t pid, pid_t tid) {
  char path[64];
  // The process's own file is its main thread's.
  if (tid == 0) std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  else std::snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", static_cast<int>(pid), static_cast<int>(tid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  // "time on a core, time waiting for one, turns" (nanoseconds, nanoseconds, count).
  char* runningEnd = nullptr;
  const unsigned long long running = std::strtoull(text, &runningEnd, 10);
  char* waitingEnd = nullptr;
  const unsigned long long waiting = std::strtoull(runningEnd, &waitingEnd, 10);
  if (runningEnd == text || waitingEnd == runningEnd) return std::nullopt;
  return CoreTimes{std::chrono::nanoseconds(static_cast<long long>(running)),
                   std::chrono::nanoseconds(static_cast<long long>(waiting))};
}

std::chrono::nanoseconds threadRunningTime() {
  timespec now{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return {};
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void LoadFreeStopwatch::start(std::vector<Thread> threads) { start(std::move(threads), Clock::now()); }

void LoadFreeStopwatch::start(std::vector<Thread> threads, Clock::time_point now) {
  running_ = true;
  started_ = now;
  waits_.clear();
  for (const Thread& t : threads)
    if (auto times = coreTimesOf(t.pid, t.tid)) waits_.emplace_back(t, times->waiting);
}

void LoadFreeStopwatch::add(Thread thread) {
  for (const auto& [watched, atStart] : waits_)
    if (watched.pid == thread.pid && watched.tid == thread.tid) return;
  if (auto times = coreTimesOf(thread.pid, thread.tid)) waits_.emplace_back(thread, times->waiting);
}

std::chrono::nanoseconds LoadFreeStopwatch::elapsed(Clock::time_point now) const {
  if (!running_) return {};
  std::chrono::nanoseconds waited{};
  for (const auto& [thread, atStart] : waits_)
    if (auto times = coreTimesOf(thread.pid, thread.tid); times && times->waiting > atStart) waited += times->waiting - atStart;
  const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(now - started_);
  return std::max(std::chrono::nanoseconds{}, real - waited);
}

}  // namespace sys
