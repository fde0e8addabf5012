// One client connection of qzr-sim, confined to its role's loop thread (no locks): reads
// request frames with the client's own frame code, answers each (heartbeat, table handler,
// or the error answer) with a fresh link token and the request's number echoed, and applies
// the fault the simulator's rules pick for it. The heartbeat is answered on the loop; a
// table handler runs on the handler threads, one request of a connection at a time, so the
// answers keep the order of the requests and a slow handler holds up no other connection.
// A connection that starts with "POST " is the client's HTTP mode: the request body holds
// the frames, the answers go back as the body of one HTTP response, then the connection
// closes. A connection to the info or web-download role that starts with "GET " asks for a
// web file (sim_web_download.h). A connection whose first byte starts the plain 2003 frame
// marker is the server speed test's probe: it gets one short answer after the delay of the
// address it reached (or none for a silent address), and what else it sends is ignored.
// Bytes held (unhandled requests, untaken answers) and silence are bounded by the
// simulator's limits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comm/qzr_frame_reader.h"
#include "sim/engine/sim_addresses.h"
#include "sim/engine/sim_answer_frames.h"
#include "sim/engine/sim_faults.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_limits.h"
#include "sim/engine/sim_request_log.h"

namespace sys {
class Timer;
}

namespace sim {

class SimEventLoop;
class SimWebFiles;

// What a connection needs from the role loop that owns it. Called on the loop's thread,
// except where said.
class SimConnectionHost {
public:
  virtual ~SimConnectionHost() = default;
  // A buffer the loop's connections read into, one after another.
  virtual std::span<char> readBuffer() = 0;
  virtual const SimLimits& limits() const = 0;
  virtual FaultRule takeFault(ConnectionId id, Role role, int action) = 0;
  // Runs work on the handler threads; work runs while the loop goes on.
  virtual void offLoop(std::function<void()> work) = 0;
  // The answer of the handler table to request. Any thread.
  virtual SimAnswer answer(const SimRequest& request) = 0;
  // Runs work on the loop; does nothing once the loop is gone. Any thread.
  virtual std::function<void(std::function<void()>)> loopPoster() = 0;
  virtual void record(RequestRecord record) = 0;
  // Runs fn on the loop after a pause in real time.
  virtual void after(double seconds, std::function<void()> fn) = 0;
  // Runs fn on the loop once sys::Clock has moved on by seconds (the virtual clock in tests,
  // so a test moves it with sys::Clock::advance). Any thread. The wait is no activity: a
  // handler never blocks for it (that would hold the virtual clock still for ever).
  virtual void atClock(double seconds, std::function<void()> fn) = 0;
  // The loop the connection's socket is watched by.
  virtual SimEventLoop& eventLoop() = 0;
  virtual void connectionClosed(ConnectionId id) = 0;
  // The web files the info and web-download roles serve. Any thread.
  virtual SimWebFiles& webFiles() = 0;
  // How the local address a connection reached answers the speed-test probe. Any thread.
  virtual SimProbeRule probeRule(const std::string& host) = 0;
};

class SimConnection : public std::enable_shared_from_this<SimConnection> {
public:
  // Takes over fd, a connected non-blocking socket; localHost is the address it reached.
  SimConnection(SimConnectionHost& host, Role role, ConnectionId id, int fd, std::string localHost = {});
  ~SimConnection();
  SimConnection(const SimConnection&) = delete;
  SimConnection& operator=(const SimConnection&) = delete;

  ConnectionId id() const { return id_; }
  Role role() const { return role_; }
  bool isClosed() const { return closed_; }
  // Starts watching the socket and the silence.
  void start();
  // Closes the connection (the peer sees it closed) and tells the host, once.
  void close();
  // Whether the peer has closed its side or the connection failed, though the loop may not
  // have read that yet.
  bool peerGone() const;

private:
  enum class Mode { Unknown, Frames, Http, Get, Probe };
  void onReady(std::uint32_t events);
  void onReadable();
  void received(std::string_view data);
  void readHttp(std::string_view data);
  // A web-file request ("GET ", info and web-download roles; sim_web_connection.cpp): true
  // when the bytes were taken (or the connection closed) here.
  bool receivedGet(std::string_view data);
  void answerGet();
  // The speed-test probe's answer, once, as the reached address's rule says.
  void answerProbe();
  // Handles the complete requests the reader holds, while no handler is running.
  void handleFrames();
  void handlePayload(std::string_view payload);
  void answered(RequestRecord record, std::optional<std::string> frame);
  std::string nextToken();
  void send(std::vector<SimWrite> writes);
  void pump();
  void respondHttp();
  // Closes the connection when it holds more bytes than the limit allows.
  bool overLimit();
  void armIdleCheck(double seconds);
  void checkIdle();

  SimConnectionHost& host_;
  const Role role_;
  const ConnectionId id_;
  int fd_ = -1;
  QzrFrameReader reader_;
  bool closed_ = false;
  bool handling_ = false;  // a handler runs for this connection's oldest unanswered request
  std::string token_;      // last token given out
  std::uint64_t tokenSerial_ = 0;
  std::string held_;  // frames a Merge fault holds back
  std::deque<SimWrite> outbox_;
  std::size_t outboxBytes_ = 0;
  std::size_t writeOffset_ = 0;  // bytes of outbox_.front() already sent
  bool pausing_ = false;         // a pause before the front write is running
  bool writeWaiting_ = false;    // the socket has no room; watched for room too
  double lastHeard_ = 0;         // sys::Clock time bytes last arrived
  std::shared_ptr<sys::Timer> idleTimer_;
  Mode mode_ = Mode::Unknown;
  std::string httpIn_;        // HTTP mode: the request read so far
  std::string httpHead_;      // HTTP mode: the request's head, once complete
  std::string httpOut_;       // HTTP mode: the answer frames for the response body
  bool httpBodyRead_ = false;  // HTTP mode: the body's frames are in the reader
  bool httpResponded_ = false;
  std::string getIn_;  // GET mode: the request head read so far
  const std::string localHost_;
  bool probeAnswered_ = false;
};

}  // namespace sim
