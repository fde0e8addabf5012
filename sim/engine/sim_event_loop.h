// A small epoll event loop for one thread of qzr-sim: sockets watched level-triggered (each
// registered once, so a read needs no re-arming call), work posted from other threads, and
// pauses in real time. Every dispatch counts as sys::Activity while it runs; posted work and
// pauses count from the moment they are handed in until they have run or are dropped.
//
// Thread rule: run() on the loop's own thread; watch, modify, unwatch and after on that
// thread only; post and stop from any thread.
#pragma once
#include <sys/epoll.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sys/activity.h"

namespace sim {

class SimEventLoop {
public:
  // Called on the loop with the epoll events that became ready (EPOLLIN, EPOLLOUT, ...).
  using Ready = std::function<void(std::uint32_t events)>;

  SimEventLoop();
  ~SimEventLoop();
  SimEventLoop(const SimEventLoop&) = delete;
  SimEventLoop& operator=(const SimEventLoop&) = delete;

  // Dispatches until stop(); what is still posted or pending then is dropped.
  void run();
  void stop();

  // Runs fn on the loop (after what was posted before it).
  void post(std::function<void()> fn);
  // Runs fn on the loop once seconds of real time have passed.
  void after(double seconds, std::function<void()> fn);

  // Watches fd for events; false when epoll refuses it. The descriptor must stay open until
  // unwatch(fd).
  bool watch(int fd, std::uint32_t events, Ready ready);
  // Changes the events watched for (0 pauses the watch).
  void modify(int fd, std::uint32_t events);
  // Stops watching fd; an event of it already taken from epoll is not dispatched.
  void unwatch(int fd);

private:
  struct Watch {
    int fd = -1;
    std::unique_ptr<Ready> ready;  // stays in place while a handler ends its own watch
  };
  struct Posted {
    std::function<void()> fn;
    sys::Activity::Hold hold;
  };
  struct Pause {
    std::function<void()> fn;
    sys::Activity::Hold hold;
  };

  void runPosted();
  void runDuePauses();
  int msUntilNextPause() const;

  int epoll_ = -1;
  int wake_ = -1;  // eventfd: posted work or stop

  // On the loop.
  std::unordered_map<std::uint64_t, Watch> watches_;  // by serial, the key epoll hands back
  std::unordered_map<int, std::uint64_t> serialByFd_;
  std::uint64_t lastSerial_ = 0;
  // Watches ended while events are dispatched: kept until the batch is done, so a handler
  // that ends its own watch (closing its connection) finishes with what it holds.
  std::vector<Watch> retired_;
  // Pauses by due time (steady clock, seconds) and the order they were given in.
  std::map<std::pair<double, std::uint64_t>, Pause> pauses_;
  std::uint64_t pauseOrder_ = 0;

  std::mutex mutex_;  // guards posted_ and stopping_
  std::vector<Posted> posted_;
  bool stopping_ = false;
};

}  // namespace sim
