#include "sim/engine/simulator.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/tcp_listener.h"
#include "platform/sys/activity.h"

namespace sim {

namespace asio = boost::asio;

namespace {

// Hands a role's accepted connections to the simulator.
class RoleAcceptor : public net::TcpListenerDelegate {
public:
  RoleAcceptor(std::function<void(Role, std::unique_ptr<net::TcpClient>)> adopt, Role role)
      : adopt_(std::move(adopt)), role_(role) {}
  void listenerDidAccept(net::TcpListener&, std::unique_ptr<net::TcpClient> connection) override {
    adopt_(role_, std::move(connection));
  }

private:
  std::function<void(Role, std::unique_ptr<net::TcpClient>)> adopt_;
  Role role_;
};

}  // namespace

// All connection work runs on one thread of the simulator's own; the tables that tests read
// from their thread sit under `mutex`.
struct Simulator::Core : SimConnectionHost, std::enable_shared_from_this<Simulator::Core> {
  Core() : work(asio::make_work_guard(io)) {
    for (const SimHandlerRow& row : builtinHandlers()) {
      handlers[row.action] = row;
    }
    thread = std::thread([this] { io.run(); });
  }

  ~Core() override {
    work.reset();
    io.stop();
    thread.join();
  }

  // SimConnectionHost
  // Work on the simulator's thread counts as sys::Activity until it has run, so a client
  // pumping on the virtual clock waits for the simulator's answer before time moves.
  net::Executor queue() override {
    return [this](std::function<void()> fn) {
      asio::post(io, [hold = sys::Activity::Hold(), fn = std::move(fn)]() mutable { fn(); });
    };
  }
  Fault takeFault(ConnectionId id, Role role, int action) override {
    return faultBook.take(id, role, action);
  }
  SimAnswer answer(const SimRequest& request) override {
    SimHandler handler;
    {
      std::lock_guard lock(mutex);
      if (auto it = handlers.find(request.action); it != handlers.end()) {
        handler = it->second.handler;
      }
    }
    return handler ? handler(request) : unknownActionAnswer(request);
  }
  void record(RequestRecord entry) override {
    {
      std::lock_guard lock(mutex);
      log.push_back(std::move(entry));
    }
    changed.notify_all();
  }
  // A pause in real time; it counts as activity until it has run (or is dropped).
  void after(double seconds, std::function<void()> fn) override {
    auto timer = std::make_shared<asio::steady_timer>(
        io, std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(seconds)));
    timer->async_wait([timer, hold = sys::Activity::Hold(), fn = std::move(fn)](boost::system::error_code ec) {
      if (!ec) {
        fn();
      }
    });
  }
  void connectionClosed(ConnectionId id) override {
    {
      std::lock_guard lock(mutex);
      open.erase(id);
    }
    faultBook.forgetConnection(id);
    changed.notify_all();
  }

  // On the simulator's thread: a listener accepted a connection.
  void adopt(Role role, std::unique_ptr<net::TcpClient> socket) {
    auto connection = std::make_shared<SimConnection>(*this, role, ++lastId, std::move(socket));
    {
      std::lock_guard lock(mutex);
      open[connection->id()] = connection;
    }
    connection->start();
    changed.notify_all();
  }

  // Runs fn on the simulator's thread and waits for it.
  void runAndWait(std::function<void()> fn) {
    std::promise<void> done;
    asio::post(io, [&, hold = sys::Activity::Hold()] {
      fn();
      done.set_value();
    });
    done.get_future().wait();
  }

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::thread thread;
  FaultBook faultBook;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::map<Role, std::unique_ptr<net::TcpListener>> listeners;
  std::vector<std::shared_ptr<RoleAcceptor>> acceptors;
  std::map<int, SimHandlerRow> handlers;
  std::map<ConnectionId, std::shared_ptr<SimConnection>> open;
  std::vector<RequestRecord> log;
  ConnectionId lastId = 0;  // on the simulator's thread
};

Simulator::Simulator() : core_(std::make_shared<Core>()) {}

Simulator::~Simulator() { stop(); }

bool Simulator::start(const std::vector<std::pair<Role, int>>& ports, std::string* error) {
  std::vector<std::pair<Role, std::unique_ptr<net::TcpListener>>> started;
  std::weak_ptr<Core> weakCore = core_;
  for (const auto& [role, port] : ports) {
    auto acceptor = std::make_shared<RoleAcceptor>(
        [weakCore](Role role, std::unique_ptr<net::TcpClient> socket) {
          if (auto core = weakCore.lock()) {
            core->adopt(role, std::move(socket));
          }
        },
        role);
    auto listener = std::make_unique<net::TcpListener>(acceptor, core_->queue());
    std::string why;
    bool taken;
    {
      std::lock_guard lock(core_->mutex);
      taken = core_->listeners.count(role) > 0;
    }
    if (taken || !listener->listen(port, "127.0.0.1", &why)) {
      if (error) {
        *error = std::string(roleInfo(role).name) + " on port " + std::to_string(port) + ": " +
                 (taken ? "already listening" : why);
      }
      return false;  // listeners started so far close as `started` goes
    }
    std::lock_guard lock(core_->mutex);
    core_->acceptors.push_back(acceptor);
    started.emplace_back(role, std::move(listener));
  }
  std::lock_guard lock(core_->mutex);
  for (auto& [role, listener] : started) {
    core_->listeners[role] = std::move(listener);
  }
  return true;
}

bool Simulator::startAllRoles(std::string* error) {
  std::vector<std::pair<Role, int>> ports;
  for (const RoleInfo& info : roleTable()) {
    ports.emplace_back(info.role, 0);
  }
  return start(ports, error);
}

void Simulator::stop() {
  {
    std::lock_guard lock(core_->mutex);
    core_->listeners.clear();
    core_->acceptors.clear();
  }
  core_->runAndWait([core = core_.get()] {
    std::map<ConnectionId, std::shared_ptr<SimConnection>> closing;
    {
      std::lock_guard lock(core->mutex);
      closing.swap(core->open);
    }
    for (auto& [id, connection] : closing) {
      connection->shutdown();
    }
  });
  core_->changed.notify_all();
}

int Simulator::port(Role role) const {
  std::lock_guard lock(core_->mutex);
  auto it = core_->listeners.find(role);
  return it == core_->listeners.end() ? 0 : it->second->port();
}

void Simulator::addHandler(SimHandlerRow row) {
  std::lock_guard lock(core_->mutex);
  core_->handlers[row.action] = std::move(row);
}

FaultBook& Simulator::faults() { return core_->faultBook; }

std::vector<ConnectionId> Simulator::connections(Role role) const {
  std::lock_guard lock(core_->mutex);
  std::vector<ConnectionId> ids;
  for (const auto& [id, connection] : core_->open) {
    if (connection->role() == role) {
      ids.push_back(id);
    }
  }
  return ids;
}

std::optional<ConnectionId> Simulator::waitForConnection(Role role, ConnectionId after,
                                                         double seconds) const {
  std::optional<ConnectionId> found;
  std::unique_lock lock(core_->mutex);
  core_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    for (const auto& [id, connection] : core_->open) {
      if (id > after && connection->role() == role) {
        found = id;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool Simulator::waitForConnectionCount(Role role, std::size_t count, double seconds) const {
  std::unique_lock lock(core_->mutex);
  return core_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    std::size_t n = 0;
    for (const auto& [id, connection] : core_->open) {
      n += connection->role() == role;
    }
    return n == count;
  });
}

void Simulator::closeConnection(ConnectionId id) {
  core_->runAndWait([core = core_.get(), id] {
    std::shared_ptr<SimConnection> connection;
    {
      std::lock_guard lock(core->mutex);
      if (auto it = core->open.find(id); it != core->open.end()) {
        connection = it->second;
      }
    }
    if (connection) {
      connection->close();
    }
  });
}

std::vector<RequestRecord> Simulator::requests() const {
  std::lock_guard lock(core_->mutex);
  return core_->log;
}

bool Simulator::waitForRequests(std::size_t count, double seconds) const {
  std::unique_lock lock(core_->mutex);
  return core_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return core_->log.size() >= count; });
}

}  // namespace sim
