// One client connection of qzr-sim: reads request frames with the client's own frame code,
// answers each (heartbeat, table handler, or the error answer) with a fresh link token and
// the request's number echoed, and applies the fault the simulator's rules pick for it.
// A connection that starts with "POST " is the client's HTTP mode: the request body holds
// the frames, the answers go back as the body of one HTTP response, then the connection
// closes. Everything runs on the simulator's serial queue.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_frame_reader.h"
#include "platform/net/tcp_client.h"
#include "sim/engine/sim_answer_frames.h"
#include "sim/engine/sim_faults.h"
#include "sim/engine/sim_handlers.h"

namespace sim {

// One request as the simulator saw it, with what it did about it.
struct RequestRecord {
  SimRequest request;
  std::string lastIssuedToken;  // the token this connection gave out last before it
  std::string answerToken;      // the token its answer carried (empty when not answered)
  Fault fault = Fault::None;
  std::string httpHead;  // the HTTP request line and header lines (HTTP mode only)
};

// What a connection needs from the simulator that owns it.
class SimConnectionHost {
public:
  virtual ~SimConnectionHost() = default;
  virtual net::Executor queue() = 0;
  virtual Fault takeFault(ConnectionId id, Role role, int action) = 0;
  virtual SimAnswer answer(const SimRequest& request) = 0;
  virtual void record(RequestRecord record) = 0;
  virtual void after(double seconds, std::function<void()> work) = 0;
  virtual void connectionClosed(ConnectionId id) = 0;
};

class SimConnection : public net::TcpClientDelegate,
                      public std::enable_shared_from_this<SimConnection> {
public:
  SimConnection(SimConnectionHost& host, Role role, ConnectionId id,
                std::unique_ptr<net::TcpClient> socket);

  ConnectionId id() const { return id_; }
  Role role() const { return role_; }
  // Takes the socket's callbacks and asks for the first read.
  void start();
  // Closes the connection (the peer sees it closed).
  void close();
  // Drops the socket without further callbacks (the simulator stops).
  void shutdown();

  void socketDidRead(net::TcpClient& socket, const std::string& data, long tag) override;
  void socketDidWrite(net::TcpClient& socket, long tag, std::size_t length) override;
  void socketDidDisconnect(net::TcpClient& socket, const net::SocketError& error) override;

  // The largest HTTP request body taken; a longer one closes the connection unanswered.
  static constexpr std::size_t kMaxHttpBody = 16u << 20;

private:
  enum class Mode { Unknown, Frames, Http };
  void readFrames(std::string_view data);
  void readHttp(const std::string& data);
  void handlePayload(std::string_view payload);
  std::string nextToken();
  void send(std::vector<SimWrite> writes);
  void pump();

  SimConnectionHost& host_;
  const Role role_;
  const ConnectionId id_;
  std::unique_ptr<net::TcpClient> socket_;
  QzrFrameReader reader_;
  bool closed_ = false;
  std::string token_;  // last token given out
  std::uint64_t tokenSerial_ = 0;
  std::string held_;   // frames a Merge fault holds back
  std::deque<SimWrite> outbox_;
  bool waiting_ = false;  // a pause before the front write is running
  long writeTag_ = 0;
  Mode mode_ = Mode::Unknown;
  std::string httpIn_;    // HTTP mode: the request read so far
  std::string httpHead_;  // HTTP mode: the request's head, once complete
  std::string httpOut_;   // HTTP mode: the answer frames for the response body
  long httpResponseTag_ = 0;
};

}  // namespace sim
