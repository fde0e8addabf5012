// qzrGCDDataSocket: one long-lived link to one server role (trade, balancing, information,
// quotes, account opening). It writes request frames, cuts answer frames out of the byte
// stream, keeps the connection alive with a heartbeat, notices silence, reconnects after
// failures and asks the server list for the next address when reconnecting does not help.
//
// Transport: direct TCP (net::TcpClient) or HTTP POST through a proxy (net::fetch), by the
// process-wide connection mode that qzrCheckProxyMode sets.
//
// Threads. The link's connection state (socket, frame reader, link state, reconnect count,
// resend package, heartbeat timer, time of last data) lives on the link's own serial queue
// and is touched nowhere else; there are no locks. The owner (the communication object)
// drives the link from the main thread, whose operations hand their work to the queue. The
// queue never waits for the main thread: every event, the heartbeat request and the
// fail-over notification are posted to the main loop, and each reaches the delegate there
// unless the link was freed meanwhile. Each public operation states and checks where it
// runs (sys::requireMainThread / sys::requireQueue).
//
// Each connection attempt gets a generation number; callbacks of an older connection (a
// late "disconnected" after a forced reconnect, say) are ignored.
//
// Failures: a connection counts as good only once its first whole answer (the heartbeat's
// included) has arrived; a connection that drops before that is a failure like a refused
// connect, so a server that accepts and then closes, or answers with an impossible length,
// costs the waits below instead of an immediate reconnect each time. The first failure
// after a good connection reconnects at once; each later one waits (3 s, doubling with every
// failure in a row up to 30 s) and then asks the server list for the next address.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/qzr_answer_budget.h"
#include "comm/qzr_frame_reader.h"
#include "comm/qzr_link_token.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"

namespace net {
class TcpClient;
}
namespace sys {
class Queue;
class Timer;
}
class qzrGCDDataSocket;
class qzrNewMSParse;

// Connection mode: 0 off (nothing connects or is sent), 1 direct TCP (at start), 2 HTTP POST.
inline constexpr int32_t kQzrConnModeOff = 0;
inline constexpr int32_t kQzrConnModeDirect = 1;
inline constexpr int32_t kQzrConnModeHttp = 2;
int32_t qzrConnectionMode();
// Only qzrCheckProxyMode (and tests) set the mode.
void qzrSetConnectionMode(int32_t mode);

// The proxy the HTTP mode goes through: a setting when set (an empty text means none),
// else the environment's "http_proxy" / "HTTP_PROXY".
void qzrSetHttpProxySetting(std::optional<std::string> proxy);
std::optional<std::string> qzrHttpProxySetting();

// YES when an HTTP proxy is configured (host and port are not filled). With no proxy the
// host is emptied and the port set to 0.
bool GetHTTPSProxySetting(char* host, std::size_t hostSize, uint16_t* port);
// Sets the connection mode: 2 when an HTTP proxy is configured, else 1.
void qzrCheckProxyMode();

// Link states (sessionflag).
inline constexpr uint32_t kQzrLinkClosed = 1;
inline constexpr uint32_t kQzrLinkNoServer = 2;
inline constexpr uint32_t kQzrLinkConnecting = 4;
inline constexpr uint32_t kQzrLinkOpen = 8;
inline constexpr uint32_t kQzrLinkFailed = 16;
inline constexpr uint32_t kQzrLinkReconnecting = 32;

// Posted on the main thread, with the link as its object and the new state under
// kQzrLinkStateKey in its user info, whenever the link state the main thread knows of changes
// (the queue's news of it arrived, a forced reconnect, the free).
inline constexpr const char* kQzrLinkStateChangedNotification = "QZRLinkStateChanged";
inline constexpr const char* kQzrLinkStateKey = "sessionflag";

// Link event types.
inline constexpr int64_t kQzrEventOpen = 4;
inline constexpr int64_t kQzrEventConnectFail = 8;
inline constexpr int64_t kQzrEventAnswer = 32;
inline constexpr int64_t kQzrEventWritten = 64;

// Link type bits.
inline constexpr int32_t kQzrLinkTrade = 1, kQzrLinkMargin = 2, kQzrLinkBalancing = 4,
                         kQzrLinkInfo = 8, kQzrLinkQuotes = 16, kQzrLinkAccountOpening = 32;

// One link event, valid only for the length of the delegate's call.
struct qzrMessageEvent {
  uint64_t size = 48;  // 48 short form, 65 long form
  qzrGCDDataSocket* sender = nullptr;
  int64_t event = 0;
  uint64_t reserved = 0;
  int64_t status = 0;  // 4 in the long form
  uint8_t flag = 0;
  uint64_t total = 0;
  uint64_t transmited = 0;
  const char* data = nullptr;
  // For an answer: the buffer data points into, which a receiver may keep instead of
  // copying it.
  std::shared_ptr<const std::string> buffer;
};

// What links, communication objects and listeners tell each other, every call on the main
// thread. Every operation is optional: the default answers nothing, meaning "not
// implemented".
class qzrSocketDataDelegate {
public:
  virtual ~qzrSocketDataDelegate() = default;
  // A link to its communication object: every link event.
  virtual std::optional<uint64_t> OnCommNotify(int64_t eventType, const qzrMessageEvent* event);
  // A communication object to its listeners: every answer on the link.
  virtual std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event);
  // A refresh tick (0, 0).
  virtual std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam);
  // YES when a refresh tick makes this listener ask for something. A communication object
  // runs its refresh timer only while one of its listeners says so, so an idle link makes
  // no wake-ups; a listener that implements OnRequestData answers YES.
  virtual bool wantsRefreshTicks() const { return false; }
  // NO when a link's delegate has no use for the write-completed event: the link then keeps
  // it off the main loop (one wake-up fewer per request). Read when the delegate is set.
  virtual bool wantsWriteEvents() const { return true; }
  // The link failed and will not reconnect by itself (8, event).
  virtual std::optional<uint64_t> OnNotify(uint64_t wParam, const qzrMessageEvent* event);
  // A heartbeat tick of a link; the receiver sends the heartbeat request.
  virtual std::optional<uint64_t> OnRequestOnline();
};

// The frame kept for a resend after an automatic reconnect.
class qzrSendPackage : public sys::Object {
public:
  qzrSendPackage(std::string buffer, int64_t tag) : buffer_(std::move(buffer)), tag_(tag) {}
  std::string className() const override { return "qzrSendPackage"; }

  // Writes the kept frame again with its first tag (no new tag), on the link's queue;
  // nothing when the type's low four bits are 0.
  void ReSendData(qzrGCDDataSocket& link);
  bool OnCheckPackage(int64_t tag) const { return tag_ == tag; }

  const std::string& buffer() const { return buffer_; }
  int64_t tag() const { return tag_; }
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }
  int64_t count() const { return count_; }

private:
  std::string buffer_;
  int64_t tag_;
  int64_t type_ = 17;
  int64_t count_ = 0;
};

class qzrGCDDataSocket : public sys::Object {
public:
  qzrGCDDataSocket();
  ~qzrGCDDataSocket() override;
  std::string className() const override { return "qzrGCDDataSocket"; }

  // ---- main thread: set-up and the owner's operations --------------------------------

  static std::shared_ptr<qzrGCDDataSocket> initwithHost(std::string_view host, int32_t port, int32_t transType,
                                                        std::weak_ptr<qzrSocketDataDelegate> delegate);

  void setDelegate(std::weak_ptr<qzrSocketDataDelegate> delegate);
  // Sets the type bits and makes the link's queue (once).
  void setTransType(int32_t transType);
  // Takes the host when not empty and the port when at least 1.
  void setHost(std::string_view host, int32_t port);

  // Asks the link's queue to connect. NO when the mode is off or no server is set (state 2);
  // YES otherwise, also when a connection is already open or on its way (the queue then
  // leaves it alone).
  bool onConnect();
  // Forced reconnect: drops the current connection (its late callbacks are ignored), then
  // connects again.
  bool onDisReconnect();

  // Frames a request dictionary (on the calling thread) and sends it; the send tag or 0.
  uint64_t onSendData(std::string_view fieldList, std::string_view defaults, sys::Value& dict);
  // The tag when the link is open (the frame is written), else 0 and a connect starts (a
  // link that has just opened counts as open, also before its news reached the main loop); with
  // reSend the frame is kept for a resend after the next automatic reconnect either way.
  uint64_t SendDataToSocket(const std::string& frame, bool reSend);

  // Stops the heartbeat, state 1, and detaches from the socket: nothing is reported after.
  void freeDataSocket();

  int32_t getnTranstype() const;
  bool IsExchange() const { return getnTranstype() != 0; }
  std::string hostname() const;
  int32_t hostport() const;
  int64_t sendtag() const;

  // ---- any thread: reads of the queue's state, for tests and diagnostics ---------------
  // Each waits for the link's queue to answer (the queue never waits for another thread),
  // so it sees the effect of every operation the caller handed to the link before.
  uint32_t sessionflag() const;
  int32_t recount() const;
  double theOnlineDate() const;
  std::shared_ptr<qzrSendPackage> sendpack() const;
  bool hasHeartbeatTimer() const;
  const std::shared_ptr<sys::Queue>& dataSocketQueue() const { return queue_; }

  // ---- the link's queue ---------------------------------------------------------------

  // Writes a frame with a given tag: the tag when handed to a connected socket, else 0 and
  // a connect starts (a resend package uses it with its first tag).
  uint64_t onSendHostData(const std::string& frame, int64_t tag);
  // Runs the frame reader over a chunk and hands every whole answer on.
  void ReceiveData(std::string_view chunk);

  // Label endings and connect time-out by type bits.
  static std::string queueLabel(int32_t transType, bool socketQueue);
  static double connectTimeout(int32_t transType, bool firstConnect);
  // How long the link waits before asking for the next address, after `failures` failures
  // in a row without a good connection (at least 1).
  static double failoverWait(int32_t failures);

private:
  class Connection;
  friend class Connection;
  friend class qzrSendPackage;

  std::shared_ptr<qzrGCDDataSocket> self();
  std::shared_ptr<sys::Queue> ensureQueue();
  // Runs fn on the link's queue and waits for it (reads for other threads).
  template <class Fn>
  auto readOnQueue(Fn fn) const -> decltype(fn());

  // ---- on the link's queue
  void socketConnected(uint64_t generation);
  void socketRead(uint64_t generation, const std::string& data);
  void socketWritten(uint64_t generation, long tag, std::size_t length);
  void socketDisconnected(uint64_t generation, const std::string& error);

  bool connectOnQueue();
  void forcedReconnect();
  void sendOnQueue(const std::string& frame, int64_t tag, bool reSend, bool write);
  void ConnectSucess();
  void SessionConnected();
  void SendOnline();
  void checkSilence();
  // An answer opened on the queue, with its room in the answers' budget.
  struct OpenedAnswer {
    std::size_t payloadLength;
    QzrAnswerDelivery delivery;
    std::shared_ptr<QzrAnswerBudget::Room> room;
  };
  // Room in the answers' budget for the payload; when there is none, resumeHeld(generation)
  // runs on the queue once some comes back.
  std::shared_ptr<QzrAnswerBudget::Room> roomFor(std::string_view payload);
  // Opens the held payloads while there is room, and reads the socket again once all are.
  void resumeHeld(uint64_t generation);
  // Hands opened answers to the main loop in order; a stream fault drops the connection.
  void handOn(std::vector<OpenedAnswer>& opened, bool streamFault);
  // Forgets the bytes of the connection: the reader's and the held payloads.
  void dropReceived();
  void ConnectFail();
  void noteWholeAnswer();
  void startHeartbeat();
  void stopHeartbeat();
  void setState(uint32_t state);
  // Main thread: the state as the main thread knows it; tells the observers of a change.
  void setMainState(uint32_t state);
  bool isCurrent(uint64_t generation) const;

  // HTTP mode: the POST is started from the main thread, its progress runs on the queue.
  bool SendHttpData(const std::string& frame);
  void httpStarted(uint64_t serial);
  void httpResponseStarted(uint64_t serial);
  void httpFinished(uint64_t serial, bool failed);

  // Hands a link event to the main loop. For an answer, buffer holds the bytes (data points
  // into it); the event keeps it until the delegate's call returns, and the delegate may keep
  // it longer.
  // room is the answer's share of the answers' memory budget, given back with the event.
  void SendMessageEvent(int64_t event, int64_t status, uint64_t total, uint64_t transmited, bool longForm,
                        std::shared_ptr<const std::string> buffer = nullptr,
                        std::shared_ptr<QzrAnswerBudget::Room> room = nullptr);
  // Runs fn on the main loop unless the link is freed by then.
  void postToMain(std::function<void(qzrGCDDataSocket&)> fn);
  std::string logHead() const;

  // Made by setTransType (or the first operation that needs it); never replaced.
  std::shared_ptr<sys::Queue> queue_;
  // Whether the delegate wants the write-completed event: set with the delegate on the main
  // thread, read on the queue.
  std::atomic<bool> reportWrites_{false};

  // Main thread only.
  struct OnMain {
    std::weak_ptr<qzrSocketDataDelegate> delegate;
    bool freed = false;
    std::string host;
    int32_t port = 0;
    int32_t type = 0;
    int64_t sendtag = 1;
    // The link state as the queue last reported it. A send writes when it says open; when it
    // does not, the send asks the queue itself, whose news may still be on its way.
    uint32_t state = kQzrLinkClosed;
    uint64_t httpSerial = 0;    // HTTP requests started
    uint64_t httpSettled = 0;   // the last one whose response started, finished or failed
  } main_;

  // The link's queue only.
  struct OnQueue {
    std::unique_ptr<net::TcpClient> socket;
    std::shared_ptr<Connection> connection;
    bool socketMade = false;
    bool freed = false;
    uint64_t generation = 0;
    uint64_t httpSerial = 0;
    QzrFrameReader reader;
    // Payloads received while the answers' budget had no room, in order; the socket is not
    // read while there are any (readPaused: a read is due when they are through).
    std::deque<std::string> held;
    bool readPaused = false;
    uint32_t sessionflag = kQzrLinkClosed;
    int32_t type = 0;
    std::string host;
    int32_t port = 0;
    std::shared_ptr<qzrSendPackage> sendpack;
    int32_t recount = 0;
    bool answered = false;  // the current connection has had a whole answer
    std::shared_ptr<sys::Timer> onlineTimer;
    double theOnlineDate = 0;
  } queued_;
};
