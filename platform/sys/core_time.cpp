#include "platform/sys/core_time.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace sys {

namespace {

// Reads the start of a small file of /proc into `text` (of `size` bytes, ended by a zero);
// false when it cannot be read.
bool readProcText(const char* path, char* text, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, text, size - 1);
  ::close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  return true;
}

// Whether the thread is ready to run, on a core or waiting for one (state "R").
bool readyToRun(pid_t pid, pid_t tid) {
  char path[64];
  if (tid == 0) std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  else std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", static_cast<int>(pid), static_cast<int>(tid));
  char text[512];
  if (!readProcText(path, text, sizeof text)) return false;
  // "pid (name) state ...": the name may hold blanks and parentheses.
  const char* name = std::strrchr(text, ')');
  return name && name[1] == ' ' && name[2] == 'R';
}

// A running thread's time on a core reaches its figure at the scheduler's tick (4 ms at
// most on common kernels); looks closer together than this do not tell whether it ran.
constexpr std::chrono::milliseconds kLooksApart{20};

}  // namespace

std::optional<CoreTimes> coreTimesOf(pid_t pid, pid_t tid) {
  char path[64];
  // The process's own file is its main thread's.
  if (tid == 0) std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  else std::snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", static_cast<int>(pid), static_cast<int>(tid));
  char text[128];
  if (!readProcText(path, text, sizeof text)) return std::nullopt;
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

std::optional<std::chrono::nanoseconds> processRunningTime(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  char text[1024];
  if (!readProcText(path, text, sizeof text)) return std::nullopt;
  // "pid (name) state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime
  // stime ...": the name may hold blanks and parentheses; the times are in clock ticks.
  const char* fields = std::strrchr(text, ')');
  unsigned long long user = 0, system = 0;
  if (!fields || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
    return std::nullopt;
  static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return std::nullopt;
  const auto ticks = static_cast<long double>(user + system);
  return std::chrono::nanoseconds(static_cast<long long>(ticks * 1e9L / ticksPerSecond));
}

namespace {

// The numbered entries of a folder of /proc (processes, or a process's threads).
std::vector<pid_t> numberedEntries(const char* folder) {
  std::vector<pid_t> ids;
  DIR* dir = ::opendir(folder);
  if (!dir) return ids;
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0') ids.push_back(static_cast<pid_t>(id));
  }
  ::closedir(dir);
  return ids;
}

}  // namespace

std::vector<pid_t> threadsOf(pid_t pid) {
  char folder[64];
  std::snprintf(folder, sizeof folder, "/proc/%d/task", static_cast<int>(pid));
  return numberedEntries(folder);
}

std::vector<LiveProcess> liveProcesses() {
  std::vector<LiveProcess> live;
  for (pid_t pid : numberedEntries("/proc")) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    char text[512];
    if (!readProcText(path, text, sizeof text)) continue;
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
    const char* fields = std::strrchr(text, ')');
    char state = 0;
    int parent = 0, group = 0;
    if (fields && std::sscanf(fields + 1, " %c %d %d", &state, &parent, &group) == 3 && state != 'Z' &&
        state != 'X')
      live.push_back({pid, parent, group});
  }
  return live;
}

std::vector<pid_t> processesOfGroup(pid_t group) {
  std::vector<pid_t> members;
  for (const LiveProcess& p : liveProcesses())
    if (p.group == group) members.push_back(p.pid);
  return members;
}

void LoadFreeStopwatch::start(std::vector<Thread> threads) { start(std::move(threads), {}, Clock::now()); }

void LoadFreeStopwatch::start(std::vector<Thread> threads, Clock::time_point now) { start(std::move(threads), {}, now); }

void LoadFreeStopwatch::start(std::vector<Thread> threads, std::vector<pid_t> own, Clock::time_point now) {
  running_ = true;
  started_ = now;
  watched_.clear();
  own_.clear();
  for (const Thread& t : threads)
    if (auto w = watch(t, now)) watched_.push_back(*w);
  for (pid_t pid : own)
    if (auto ran = processRunningTime(pid)) own_.emplace_back(pid, *ran);
}

void LoadFreeStopwatch::add(Thread thread) {
  for (const Watched& w : watched_)
    if (w.thread.pid == thread.pid && w.thread.tid == thread.tid) return;
  if (auto w = watch(thread, Clock::now())) watched_.push_back(*w);
}

std::optional<LoadFreeStopwatch::Watched> LoadFreeStopwatch::watch(Thread thread, Clock::time_point now) {
  const auto times = coreTimesOf(thread.pid, thread.tid);
  if (!times) return std::nullopt;
  Watched w;
  w.thread = thread;
  w.atStart = w.lastTimes = *times;
  w.lastReady = readyToRun(thread.pid, thread.tid);
  w.lastLook = now;
  return w;
}

std::chrono::nanoseconds LoadFreeStopwatch::elapsed(Clock::time_point now) const {
  if (!running_) return {};
  using std::chrono::nanoseconds;
  nanoseconds waited{}, watchedRan{};
  for (Watched& w : watched_) {
    const auto times = coreTimesOf(w.thread.pid, w.thread.tid);
    if (!times) {
      // Ended: what it waited and ran while it was there stays counted.
      waited += w.waited;
      if (std::any_of(own_.begin(), own_.end(), [&](const auto& o) { return o.first == w.thread.pid; })) watchedRan += w.ran;
      continue;
    }
    // The times are read before the state: a thread seen ready had not run since they were.
    const bool ready = readyToRun(w.thread.pid, w.thread.tid);
    if (times->running != w.lastTimes.running || times->waiting != w.lastTimes.waiting) {
      // It ran since the last look: the kernel's figure now holds the wait it had then.
      w.waitingOn = {};
      w.lastTimes = *times;
      w.lastReady = ready;
      w.lastLook = now;
    } else if (now - w.lastLook >= kLooksApart) {
      // Ready at both looks and not run between them: it waited all that while (a thread that
      // slept meanwhile would have run to fall asleep).
      if (ready && w.lastReady) w.waitingOn += std::chrono::duration_cast<nanoseconds>(now - w.lastLook);
      w.lastReady = ready;
      w.lastLook = now;
    }
    w.waited = std::max(nanoseconds{}, times->waiting - w.atStart.waiting) + w.waitingOn;
    w.ran = std::max(nanoseconds{}, times->running - w.atStart.running);
    waited += w.waited;
    if (std::any_of(own_.begin(), own_.end(), [&](const auto& o) { return o.first == w.thread.pid; })) watchedRan += w.ran;
  }
  if (!own_.empty()) {
    // What the own processes ran besides the watched threads: waiting for a core that long is
    // not the machine's doing (a process that ended takes its time with it).
    nanoseconds ownRan{};
    for (const auto& [pid, ranAtStart] : own_)
      if (auto ran = processRunningTime(pid)) ownRan += std::max(nanoseconds{}, *ran - ranAtStart);
    waited = std::max(nanoseconds{}, waited - std::max(nanoseconds{}, ownRan - watchedRan));
  }
  const auto real = std::chrono::duration_cast<nanoseconds>(now - started_);
  return std::max(nanoseconds{}, real - waited);
}

}  // namespace sys
