#include "platform/sys/core_time.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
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

// What a look finds of a thread: its state and the core it runs or waits on.
struct ThreadState {
  bool ready = false;  // ready to run, on a core or waiting for one (state "R")
  int core = -1;
};

std::optional<ThreadState> threadStateOf(pid_t pid, pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", static_cast<int>(pid), static_cast<int>(tid));
  char text[1024];
  if (!readProcText(path, text, sizeof text)) return std::nullopt;
  // "pid (name) state ppid ...": the name may hold blanks and parentheses; the core is the
  // 39th field, 36 blanks after the one before the state.
  const char* field = std::strrchr(text, ')');
  if (!field || field[1] != ' ') return std::nullopt;
  ThreadState state;
  state.ready = field[2] == 'R';
  ++field;
  for (int n = 0; n < 36 && field; ++n) field = std::strchr(field + 1, ' ');
  if (field) state.core = std::atoi(field + 1);
  return state;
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
  started_ = lastLook_ = now;
  heldOff_ = counted_ = {};
  tracked_.clear();
  own_.clear();
  for (const Thread& t : threads) track(t.pid, t.tid ? t.tid : t.pid, true, now);
  for (pid_t pid : own) addOwn(pid);
}

void LoadFreeStopwatch::add(Thread thread) {
  const pid_t tid = thread.tid ? thread.tid : thread.pid;
  if (Tracked* known = find(thread.pid, tid)) known->watched = true;
  else track(thread.pid, tid, true, Clock::now());
}

void LoadFreeStopwatch::addOwn(pid_t process) {
  if (std::find(own_.begin(), own_.end(), process) != own_.end()) return;
  own_.push_back(process);
  const auto now = Clock::now();
  for (pid_t tid : threadsOf(process))
    if (!find(process, tid)) track(process, tid, false, now);
}

LoadFreeStopwatch::Tracked* LoadFreeStopwatch::find(pid_t pid, pid_t tid) const {
  for (Tracked& t : tracked_)
    if (t.pid == pid && t.tid == tid) return &t;
  return nullptr;
}

void LoadFreeStopwatch::track(pid_t pid, pid_t tid, bool watched, Clock::time_point now) const {
  // The times are read before the state: a thread seen ready had not run since they were.
  const auto times = coreTimesOf(pid, tid);
  const auto state = times ? threadStateOf(pid, tid) : std::nullopt;
  if (!times || !state) return;
  Tracked t;
  t.pid = pid;
  t.tid = tid;
  t.watched = watched;
  t.atStart = t.lastTimes = *times;
  t.lastReady = state->ready;
  t.lastCore = state->core;
  t.lastLook = now;
  tracked_.push_back(t);
}

std::chrono::nanoseconds LoadFreeStopwatch::elapsed(Clock::time_point now) const {
  using std::chrono::nanoseconds;
  if (!running_) return {};
  if (now - lastLook_ < kLooksApart) {
    // Too soon to tell whether other work held anything off since the last look: the time
    // since then counts, and the next look that tells sets it right.
    return counted_ + std::max(nanoseconds{}, std::chrono::duration_cast<nanoseconds>(now - lastLook_));
  }
  // The own processes' threads that came since the last look: the own set's from now on.
  for (pid_t pid : own_)
    for (pid_t tid : threadsOf(pid))
      if (!find(pid, tid)) track(pid, tid, false, now);
  struct Step {
    const Tracked* thread;
    nanoseconds ran, waited;
    int cores[2];
    int coreCount;
  };
  std::vector<Step> steps;
  std::vector<std::pair<int, nanoseconds>> ownRanOn;  // per core, what the own set ran there
  const auto ranOn = [&](int core) -> nanoseconds& {
    for (auto& [c, ran] : ownRanOn)
      if (c == core) return ran;
    return ownRanOn.emplace_back(core, nanoseconds{}).second;
  };
  for (Tracked& t : tracked_) {
    const auto times = coreTimesOf(t.pid, t.tid);
    const auto state = times ? threadStateOf(t.pid, t.tid) : std::nullopt;
    if (!times || !state) {
      t.gone = true;
      continue;
    }
    const nanoseconds ran = std::max(nanoseconds{}, times->running - t.lastTimes.running);
    const int lastCore = t.lastCore;
    if (times->running != t.lastTimes.running || times->waiting != t.lastTimes.waiting) {
      // It ran since the last look: the kernel's figure now holds the wait it had then.
      t.waitingOn = {};
      t.lastTimes = *times;
      t.lastReady = state->ready;
      t.lastCore = state->core;
      t.lastLook = now;
    } else if (now - t.lastLook >= kLooksApart) {
      // Ready at both looks and not run between them: it waited all that while (a thread that
      // slept meanwhile would have run to fall asleep).
      if (state->ready && t.lastReady) t.waitingOn += std::chrono::duration_cast<nanoseconds>(now - t.lastLook);
      t.lastReady = state->ready;
      t.lastCore = state->core;
      t.lastLook = now;
    }
    // Its wait since the last look: what the kernel's figure and the wait still going on hold
    // beyond what earlier looks took (a wait counted while it went on is not taken again once
    // the kernel's figure holds it).
    const nanoseconds waitedSoFar = std::max(nanoseconds{}, times->waiting - t.atStart.waiting) + t.waitingOn;
    const nanoseconds waited = std::max(nanoseconds{}, waitedSoFar - t.waitTaken);
    t.waitTaken = std::max(t.waitTaken, waitedSoFar);
    Step step{&t, ran, waited, {lastCore, state->core}, lastCore == state->core ? 1 : 2};
    for (int i = 0; i < step.coreCount; ++i) ranOn(step.cores[i]) += ran;
    steps.push_back(step);
  }
  // The longest hold-off of a watched thread: its wait less what the rest of the own set ran
  // on its core meanwhile.
  nanoseconds held{};
  for (const Step& step : steps) {
    if (!step.thread->watched) continue;
    nanoseconds othersRan{};
    for (int i = 0; i < step.coreCount; ++i) othersRan += ranOn(step.cores[i]) - step.ran;
    held = std::max(held, step.waited - othersRan);
  }
  heldOff_ += held;
  // What was left out for a thread that ended stays left out.
  std::erase_if(tracked_, [](const Tracked& t) { return t.gone; });
  lastLook_ = now;
  counted_ = std::max(nanoseconds{}, std::chrono::duration_cast<nanoseconds>(now - started_) - heldOff_);
  return counted_;
}

}  // namespace sys
