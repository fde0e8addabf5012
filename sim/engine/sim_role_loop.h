// One role's event loop in qzr-sim: a thread of its own that runs the role's listener and
// all its connections, so no role ever waits for another. Reads, heartbeat answers and
// writes happen on this thread without handing work to another one (sockets stay registered
// with the loop's epoll, so reading needs no call to re-arm); table handlers go to the
// simulator's handler threads. The loop reads into one buffer of its own, so an idle
// connection holds no read buffer.
//
// Thread rule: the listener, the connection table and the connections belong to the loop's
// thread. The public calls below may come from any thread; those that change loop state run
// it on the loop and wait for it (never call them from the loop itself).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sim/engine/sim_addresses.h"
#include "sim/engine/sim_connection.h"
#include "sim/engine/sim_event_loop.h"
#include "sim/engine/sim_limits.h"
#include "sim/engine/sim_roles.h"
#include "sim/engine/sim_web_download.h"

namespace sim {

// What a role loop needs from the simulator that owns it. Thread-safe.
class SimServices {
public:
  virtual ~SimServices() = default;
  virtual const SimLimits& limits() const = 0;
  virtual FaultRule takeFault(ConnectionId id, Role role, int action) = 0;
  virtual SimAnswer answer(const SimRequest& request) = 0;
  // Runs work on the handler threads.
  virtual void offLoop(std::function<void()> work) = 0;
  virtual void record(RequestRecord record) = 0;
  virtual ConnectionId nextConnectionId() = 0;
  virtual void connectionOpened(ConnectionId id, Role role) = 0;
  virtual void connectionClosed(ConnectionId id) = 0;
  virtual SimWebFiles& webFiles() = 0;
  // How the local address a connection reached answers the speed-test probe.
  virtual SimProbeRule probeRule(const std::string& host) = 0;
};

// A role loop held still by SimRoleLoop::hold; the loop goes on when this goes.
class SimLoopHold {
public:
  explicit SimLoopHold(std::promise<void> release) : release_(std::move(release)) {}
  ~SimLoopHold() { release_.set_value(); }
  SimLoopHold(const SimLoopHold&) = delete;
  SimLoopHold& operator=(const SimLoopHold&) = delete;

private:
  std::promise<void> release_;
};

class SimRoleLoop final : public SimConnectionHost, public std::enable_shared_from_this<SimRoleLoop> {
public:
  // Starts the loop's thread. services must outlive the loop.
  SimRoleLoop(Role role, SimServices& services);
  // Ends the thread; call closeAll() first.
  ~SimRoleLoop() override;
  SimRoleLoop(const SimRoleLoop&) = delete;
  SimRoleLoop& operator=(const SimRoleLoop&) = delete;

  Role role() const { return role_; }
  // Listens on each host (loopback addresses) at the port, with address reuse; port 0 lets
  // the first host pick a free one, which the others then take. False and *error (nothing
  // listening) when a host's port cannot be taken or the loop already listens.
  bool listen(int port, const std::vector<std::string>& hosts, std::string* error);
  // The port listened on; 0 when not listening.
  int port() const { return port_.load(); }
  // Stops listening and closes every connection.
  void closeAll();
  // Closes one connection, when it is open here.
  void closeConnection(ConnectionId id);
  // Holds the loop still until the returned hold goes: it accepts, reads and writes nothing
  // meanwhile, so what arrives during the hold is handled together, in the order the kernel
  // reports it. Returns once the loop holds; nothing when the loop no longer runs. For tests.
  std::unique_ptr<SimLoopHold> hold();
  // Ends the loop's thread; nothing runs on it afterwards.
  void stopThread();

  // SimConnectionHost (on the loop)
  std::span<char> readBuffer() override;
  const SimLimits& limits() const override { return services_.limits(); }
  FaultRule takeFault(ConnectionId id, Role role, int action) override;
  void offLoop(std::function<void()> work) override;
  SimAnswer answer(const SimRequest& request) override;
  std::function<void(std::function<void()>)> loopPoster() override;
  void record(RequestRecord record) override;
  void after(double seconds, std::function<void()> fn) override;
  void atClock(double seconds, std::function<void()> fn) override;
  SimEventLoop& eventLoop() override { return loop_; }
  void connectionClosed(ConnectionId id) override;
  SimWebFiles& webFiles() override { return services_.webFiles(); }
  SimProbeRule probeRule(const std::string& host) override { return services_.probeRule(host); }

private:
  void runAndWait(const std::function<void()>& fn);
  void acceptPending(int listener);
  void adopt(int fd);
  void stopListening();

  const Role role_;
  SimServices& services_;
  SimEventLoop loop_;
  std::thread thread_;
  std::atomic<int> port_{0};

  // On the loop.
  std::vector<int> listeners_;
  std::uint64_t listenerSerial_ = 0;  // tells a paused listener from a later one
  std::map<ConnectionId, std::shared_ptr<SimConnection>> connections_;
  std::unique_ptr<char[]> readBuffer_;
  bool refusedWhileFull_ = false;
};

}  // namespace sim
