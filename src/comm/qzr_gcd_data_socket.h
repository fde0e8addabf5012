// qzrGCDDataSocket: one long-lived link to one server role (trade, balancing, information,
// quotes, account opening). It writes request frames, cuts answer frames out of the byte
// stream, keeps the connection alive with a heartbeat, notices silence, reconnects after
// failures and asks the server list for the next address when reconnecting does not help.
// Every event reaches its delegate on the main thread while the link's queue waits.
//
// Transport: direct TCP (net::TcpClient) or HTTP POST through a proxy (net::fetch), by the
// process-wide connection mode that qzrCheckProxyMode sets.
//
// Each connection attempt gets a generation number; callbacks of an older connection (a
// late "disconnected" after a forced reconnect, say) are ignored.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "comm/qzr_frame_reader.h"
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

// What links, communication objects and listeners tell each other. Every operation is
// optional: the default answers nothing, meaning "not implemented".
class qzrSocketDataDelegate {
public:
  virtual ~qzrSocketDataDelegate() = default;
  // A link to its communication object: every link event.
  virtual std::optional<uint64_t> OnCommNotify(int64_t eventType, const qzrMessageEvent* event);
  // A communication object to its listeners: every answer on the link.
  virtual std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event);
  // A refresh tick (0, 0).
  virtual std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam);
  // The link failed and will not reconnect by itself (8, event).
  virtual std::optional<uint64_t> OnNotify(uint64_t wParam, const qzrMessageEvent* event);
  // A heartbeat tick, on the link's queue; the receiver sends the heartbeat request.
  virtual std::optional<uint64_t> OnRequestOnline();
};

// The frame kept for a resend after an automatic reconnect.
class qzrSendPackage : public sys::Object {
public:
  qzrSendPackage(std::string buffer, int64_t tag) : buffer_(std::move(buffer)), tag_(tag) {}
  std::string className() const override { return "qzrSendPackage"; }

  // Writes the kept frame again with its first tag (no new tag); nothing when the type's low
  // four bits are 0.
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

  static std::shared_ptr<qzrGCDDataSocket> initwithHost(std::string_view host, int32_t port, int32_t transType,
                                                        std::weak_ptr<qzrSocketDataDelegate> delegate);

  void setDelegate(std::weak_ptr<qzrSocketDataDelegate> delegate);
  // Sets the type bits and makes the link's queue (once).
  void setTransType(int32_t transType);
  // Takes the host when not empty and the port when at least 1.
  void setHost(std::string_view host, int32_t port);

  bool onConnect();
  // Forced reconnect: drops the current connection (its late callbacks are ignored), then
  // connects again.
  bool onDisReconnect();

  // Frames a request dictionary and sends it; the send tag or 0.
  uint64_t onSendData(std::string_view fieldList, std::string_view defaults, sys::Value& dict);
  uint64_t SendDataToSocket(const std::string& frame, bool reSend);
  // The tag when the write was handed to a connected socket; else 0 and a connect starts.
  uint64_t onSendHostData(const std::string& frame, int64_t tag);

  // Stops the heartbeat, state 1, and detaches from the socket: nothing is reported after.
  void freeDataSocket();

  int32_t getnTranstype() const { return ntranstype_; }
  bool IsExchange() const { return ntranstype_ != 0; }
  std::string hostname() const;
  int32_t hostport() const;
  uint32_t sessionflag() const;
  int64_t sendtag() const { return sendtag_.load(); }
  int32_t recount() const;
  double theOnlineDate() const;
  std::shared_ptr<qzrSendPackage> sendpack() const;
  bool hasHeartbeatTimer() const;
  const std::shared_ptr<sys::Queue>& dataSocketQueue() const { return queue_; }

  // Runs the frame reader over a chunk (the link's queue; the main thread in HTTP mode).
  void ReceiveData(std::string_view chunk);

  // Label endings and connect time-out by type bits.
  static std::string queueLabel(int32_t transType, bool socketQueue);
  static double connectTimeout(int32_t transType, bool firstConnect);

private:
  class Connection;
  friend class Connection;
  friend class qzrSendPackage;

  // Socket callbacks of connection `generation`, on the link's queue.
  void socketConnected(uint64_t generation);
  void socketRead(uint64_t generation, const std::string& data);
  void socketWritten(uint64_t generation, long tag, std::size_t length);
  void socketDisconnected(uint64_t generation, const std::string& error);

  void ConnectSucess();
  void SessionConnected();
  void SendOnline();
  void checkSilence();
  void ConnectFail();
  void startHeartbeat();
  void stopHeartbeat();
  bool isCurrent(uint64_t generation) const;
  int64_t nextSendTag();

  bool SendHttpData(const std::string& frame);
  void httpResponseStarted(uint64_t generation);
  void httpFinished(uint64_t generation, bool failed);

  void SendMessageEvent(int64_t event, int64_t status, uint64_t total, uint64_t transmited, const char* data,
                        bool longForm, std::shared_ptr<const std::string> buffer = nullptr);
  std::string logHead() const;

  mutable std::mutex mutex_;
  std::unique_ptr<net::TcpClient> socket_;
  std::shared_ptr<Connection> connection_;
  bool socketMade_ = false;
  uint64_t generation_ = 0;
  QzrFrameReader reader_;
  std::mutex readerMutex_;
  std::atomic<int64_t> sendtag_{1};
  uint32_t sessionflag_ = kQzrLinkClosed;
  std::shared_ptr<sys::Queue> queue_;
  std::string hostname_;
  int32_t hostport_ = 0;
  std::shared_ptr<qzrSendPackage> sendpack_;
  int32_t ntranstype_ = 0;
  std::weak_ptr<qzrSocketDataDelegate> delegate_;
  int32_t recount_ = 0;
  std::shared_ptr<sys::Timer> onlineTimer_;
  double theOnlineDate_ = 0;
};
