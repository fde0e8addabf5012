/*
 * Keeps a link to one server, sends request frames over it and hands the opened answers to a
 * delegate. State is held twice: main_ belongs to the main thread, queued_ to the link's serial
 * queue. Main-thread calls post work to the queue, and postToMain carries news back. Connections
 * are numbered by generation, so late callbacks of an old one are ignored. Received bytes are cut
 * into payloads and opened while the shared budget has room; otherwise they are held and reading
 * pauses. ConnectFail handles lost connections and spaces out the retries.
 */
#include "comm/qzr_gcd_data_socket.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/comm_log.h"
#include "comm/qzr_answer_budget.h"
#include "comm/qzr_link_token.h"
#include "core/qzr_notification_names.h"
#include "platform/net/reachability.h"
#include "platform/net/tcp_client.h"
#include "platform/sys/clock.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/queue.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/thread_rule.h"
#include "platform/sys/timer.h"

namespace {

constexpr double kHeartbeatInterval = 60;
// Twice the heartbeat interval; checkSilence compares it with the time since bytes last arrived.
constexpr double kSilenceLimit = 120;
constexpr double kFailoverWait = 3;  // the first wait; it doubles with each further failure
constexpr const char* kLabelPrefix = "com.qzr.mobile.network.";

// How links connect (direct or through HTTP), and the proxy of the HTTP mode.
struct LinkSettings {
  // Atomic because the main thread and every link's queue read it; the proxy string needs the lock
  // instead.
  std::atomic<int32_t> mode{kQzrConnModeDirect};
  std::mutex lock;
  std::optional<std::string> proxy;
};
LinkSettings& linkSettings() {
  static sys::SharedState<LinkSettings> s("qzrGCDDataSocket", [](LinkSettings& settings) {
    settings.mode = kQzrConnModeDirect;
    std::lock_guard lock(settings.lock);
    settings.proxy.reset();
  });
  return s.get();
}

constexpr double kFailoverWaitLimit = 30;
}  // namespace

// ---- connection mode and proxy ----------------------------------------------------------

int32_t qzrConnectionMode() { return linkSettings().mode.load(); }
void qzrSetConnectionMode(int32_t mode) { linkSettings().mode = mode; }

void qzrSetHttpProxySetting(std::optional<std::string> proxy) {
  std::lock_guard lock(linkSettings().lock);
  linkSettings().proxy = std::move(proxy);
}

// A stored setting wins over the environment. Stored but empty means no proxy at all, and the
// environment is then not asked; only when nothing is stored do http_proxy and then HTTP_PROXY
// count, and a variable that is set but empty is passed over.
std::optional<std::string> qzrHttpProxySetting() {
  {
    std::lock_guard lock(linkSettings().lock);
    if (linkSettings().proxy) {
      if (linkSettings().proxy->empty()) return std::nullopt;
      return linkSettings().proxy;
    }
  }
  for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(value);
  }
  return std::nullopt;
}

bool GetHTTPSProxySetting(char* host, std::size_t hostSize, uint16_t* port) {
  if (!host || !port || hostSize == 0) return false;
  std::optional<std::string> proxy = qzrHttpProxySetting();
  qzrCommLog(8, sys::sprintf("GetHTTPSProxySetting:%@", proxy ? *proxy : std::string("(none)")));
  if (proxy) return true;
  host[0] = '\0';
  *port = 0;
  return false;
}

// Overwrites whatever mode was set before, kQzrConnModeOff included, so a link that was switched
// off may connect again after this call.
void qzrCheckProxyMode() {
  char host[256] = {};
  uint16_t port = 0;
  if (GetHTTPSProxySetting(host, sizeof host, &port)) {
    qzrSetConnectionMode(kQzrConnModeHttp);
    qzrCommLog(8, "当前切换到wap代理模式");
  } else {
    qzrSetConnectionMode(kQzrConnModeDirect);
    qzrCommLog(8, "当前切换到直连模式");
  }
}

// ---- delegate defaults ------------------------------------------------------------------

std::optional<uint64_t> qzrSocketDataDelegate::OnCommNotify(int64_t, const qzrMessageEvent*) {
  return std::nullopt;
}
std::optional<uint64_t> qzrSocketDataDelegate::OnCommNotify(qzrNewMSParse*, const qzrMessageEvent*) {
  return std::nullopt;
}
std::optional<uint64_t> qzrSocketDataDelegate::OnRequestData(uint64_t, uint64_t) { return std::nullopt; }
std::optional<uint64_t> qzrSocketDataDelegate::OnNotify(uint64_t, const qzrMessageEvent*) { return std::nullopt; }
// A delegate that keeps this default sends no heartbeat, and SendOnline then skips the silence
// check as well.
std::optional<uint64_t> qzrSocketDataDelegate::OnRequestOnline() { return std::nullopt; }

// ---- resend package ---------------------------------------------------------------------

void qzrSendPackage::ReSendData(qzrGCDDataSocket& link) {
  if ((type_ & 0xF) == 0) return;
  ++count_;
  const int32_t type = link.queued_.type;
  qzrCommLog(4, sys::sprintf("%0X=%ld:%@:%ld", type, static_cast<long>(type), "重发数据", static_cast<long>(tag_)));
  // Goes out under the tag it was kept with, so socketWritten can match the completed write to
  // this package and release it.
  link.onSendHostData(buffer_, tag_);
}

// ---- socket callbacks, tagged with the connection's generation ---------------------------

class qzrGCDDataSocket::Connection : public net::TcpClientDelegate {
public:
  Connection(std::weak_ptr<qzrGCDDataSocket> link, uint64_t generation)
      : link_(std::move(link)), generation_(generation) {}

  void socketDidConnect(net::TcpClient&, const std::string&, int) override {
    if (auto link = link_.lock()) link->socketConnected(generation_);
  }
  void socketDidRead(net::TcpClient&, const std::string& data, long) override {
    if (auto link = link_.lock()) link->socketRead(generation_, data);
  }
  void socketDidWrite(net::TcpClient&, long tag, std::size_t length) override {
    if (auto link = link_.lock()) link->socketWritten(generation_, tag, length);
  }
  void socketDidDisconnect(net::TcpClient&, const net::SocketError& error) override {
    if (auto link = link_.lock()) link->socketDisconnected(generation_, error.message);
  }

private:
  std::weak_ptr<qzrGCDDataSocket> link_;
  uint64_t generation_;
};

// ---- set-up (main thread) -----------------------------------------------------------------

qzrGCDDataSocket::qzrGCDDataSocket() { queued_.theOnlineDate = sys::Clock::now(); }

// The last reference may go on the link's queue (a task holding the link) or on the main
// thread; either way no other thread can reach the link any more.
qzrGCDDataSocket::~qzrGCDDataSocket() {
  if (queued_.onlineTimer) queued_.onlineTimer->cancel();
  if (queued_.socket) {
    queued_.socket->detachDelegate();
    queued_.socket->disconnect();
  }
}

std::shared_ptr<qzrGCDDataSocket> qzrGCDDataSocket::initwithHost(std::string_view host, int32_t port,
                                                                 int32_t transType,
                                                                 std::weak_ptr<qzrSocketDataDelegate> delegate) {
  // The setters run after make_shared because they use weak_from_this, which is still empty inside
  // a constructor.
  auto link = std::make_shared<qzrGCDDataSocket>();
  link->setHost(host, port);
  link->setTransType(transType);
  link->setDelegate(std::move(delegate));
  return link;
}

std::shared_ptr<qzrGCDDataSocket> qzrGCDDataSocket::self() {
  return std::static_pointer_cast<qzrGCDDataSocket>(shared_from_this());
}

// Called from main-thread operations, so two calls cannot race to create two queues for one link.
std::shared_ptr<sys::Queue> qzrGCDDataSocket::ensureQueue() {
  if (!queue_) queue_ = sys::Queue::create(queueLabel(main_.type, false));
  return queue_;
}

// Runs fn on the link's queue and waits for it, so the caller gets a copy of queued_ state that no
// task is changing meanwhile. The result type must be default constructible. Tasks queued before
// the call have run by then, so a read after setTransType sees the new type.
template <class Fn>
auto qzrGCDDataSocket::readOnQueue(Fn fn) const -> decltype(fn()) {
  if (!queue_) return fn();  // nothing has run on a queue that does not exist
  decltype(fn()) out{};
  queue_->sync([&] { out = fn(); });
  return out;
}

void qzrGCDDataSocket::setDelegate(std::weak_ptr<qzrSocketDataDelegate> delegate) {
  sys::requireMainThread("qzrGCDDataSocket::setDelegate");
  const auto held = delegate.lock();
  // The delegate is asked once, here, and the answer is stored atomically for the queue to read. A
  // delegate that changes its mind later must be set again.
  reportWrites_.store(held && held->wantsWriteEvents());
  main_.delegate = std::move(delegate);
}

// The type is stored at once for the main thread and a little later for the queue. Tasks queued
// before this call still see the old type, those queued after it the new one.
void qzrGCDDataSocket::setTransType(int32_t transType) {
  sys::requireMainThread("qzrGCDDataSocket::setTransType");
  main_.type = transType;
  ensureQueue()->async([weak = weak_from_this(), transType] {
    if (auto link = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock())) link->queued_.type = transType;
  });
}

// An empty host or a port below 1 leaves that half as it was: with a:80 set, an empty host and
// port 9000 give a:9000. A connection that is already up is not touched.
void qzrGCDDataSocket::setHost(std::string_view host, int32_t port) {
  sys::requireMainThread("qzrGCDDataSocket::setHost");
  if (!host.empty()) main_.host = std::string(host);
  if (port >= 1) main_.port = port;
  qzrCommLog(4, sys::sprintf("设置服务器地址:%@", sys::sprintf("%@:%d", main_.host, main_.port)));
  // The next connect, whoever starts it, goes there.
  ensureQueue()->async([weak = weak_from_this(), host = main_.host, port = main_.port] {
    auto link = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock());
    if (!link) return;
    link->queued_.host = host;
    link->queued_.port = port;
  });
}

// May be called from the link's queue or the main thread; each gets its own copy, so neither has
// to wait for the other.
int32_t qzrGCDDataSocket::getnTranstype() const {
  if (queue_ && queue_->isCurrent()) return queued_.type;
  sys::requireMainThread("qzrGCDDataSocket::getnTranstype");
  return main_.type;
}
std::string qzrGCDDataSocket::hostname() const {
  sys::requireMainThread("qzrGCDDataSocket::hostname");
  return main_.host;
}
int32_t qzrGCDDataSocket::hostport() const {
  sys::requireMainThread("qzrGCDDataSocket::hostport");
  return main_.port;
}
int64_t qzrGCDDataSocket::sendtag() const {
  sys::requireMainThread("qzrGCDDataSocket::sendtag");
  return main_.sendtag;
}

// ---- reads of the queue's state (any thread) ---------------------------------------------

uint32_t qzrGCDDataSocket::sessionflag() const {
  return readOnQueue([this] { return queued_.sessionflag; });
}
int32_t qzrGCDDataSocket::recount() const {
  return readOnQueue([this] { return queued_.recount; });
}
double qzrGCDDataSocket::theOnlineDate() const {
  return readOnQueue([this] { return queued_.theOnlineDate; });
}
std::shared_ptr<qzrSendPackage> qzrGCDDataSocket::sendpack() const {
  return readOnQueue([this] { return queued_.sendpack; });
}
bool qzrGCDDataSocket::hasHeartbeatTimer() const {
  return readOnQueue([this] { return queued_.onlineTimer != nullptr; });
}

// ---- labels, time-outs, waits -------------------------------------------------------------

std::string qzrGCDDataSocket::queueLabel(int32_t transType, bool socketQueue) {
  struct Row {
    int32_t bit;
    const char* link;
    const char* socket;
  };
  static constexpr Row kRows[] = {
      {kQzrLinkTrade, "jydatasocket", "jymobilestock"},       {kQzrLinkMargin, "rzdatasocket", "rzmobilestock"},
      {kQzrLinkBalancing, "jhdatasocket", "jhmobilestock"},   {kQzrLinkAccountOpening, "khdatasocket", "khdatasocket"},
      {kQzrLinkQuotes, "hqdatasocket", "hqmobilestock"},      {kQzrLinkInfo, "hqdatasocket", "hqserver"},
  };
  // The first matching row wins, so the order of the table decides for a type with several bits.
  // Trade and quotes together give com.qzr.mobile.network.jydatasocket, or
  // com.qzr.mobile.network.jymobilestock for the socket queue. A type with none of the bits gets
  // the general label below.
  for (const Row& row : kRows) {
    if (transType & row.bit) return std::string(kLabelPrefix) + (socketQueue ? row.socket : row.link);
  }
  return std::string(kLabelPrefix) + (socketQueue ? "mobilestock" : "datasocket");
}

// Only a balancing link's first connect gets the short limit of 3; its later connects get 6. The
// bits are tested in order, so a type with both trade and balancing set gets 6 even the first
// time.
double qzrGCDDataSocket::connectTimeout(int32_t transType, bool firstConnect) {
  for (int32_t bit : {kQzrLinkTrade, kQzrLinkMargin, kQzrLinkBalancing}) {
    if (transType & bit) return (bit == kQzrLinkBalancing && firstConnect) ? 3 : 6;
  }
  return 6;
}

// Doubles from 3 up to the limit: 1 failure gives 3, 2 give 6, 3 give 12, 4 give 24, and 5 reach
// 48, which is cut to 30. The loop stops once the limit is reached, so a large count costs nothing
// and cannot overflow.
double qzrGCDDataSocket::failoverWait(int32_t failures) {
  double wait = kFailoverWait;
  for (int32_t n = 1; n < failures && wait < kFailoverWaitLimit; ++n) wait *= 2;
  return std::min(wait, kFailoverWaitLimit);
}

std::string qzrGCDDataSocket::logHead() const { return sys::sprintf("%0X=", queued_.type); }

// ---- the owner's operations (main thread) -------------------------------------------------

bool qzrGCDDataSocket::onConnect() {
  sys::requireMainThread("qzrGCDDataSocket::onConnect");
  if (qzrConnectionMode() == kQzrConnModeOff) return false;
  ensureQueue()->async([weak = weak_from_this()] {
    if (auto link = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock())) link->connectOnQueue();
  });
  return !main_.host.empty() && main_.port >= 1;
}

// Unlike onConnect, which leaves a running connection alone, this drops the current one and makes
// a new one through forcedReconnect.
bool qzrGCDDataSocket::onDisReconnect() {
  sys::requireMainThread("qzrGCDDataSocket::onDisReconnect");
  if (main_.state == kQzrLinkOpen) setMainState(kQzrLinkConnecting);  // no more writes into the dropped connection
  if (qzrConnectionMode() == kQzrConnModeOff) return false;
  ensureQueue()->async([weak = weak_from_this()] {
    if (auto link = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock())) link->forcedReconnect();
  });
  return !main_.host.empty() && main_.port >= 1;
}

uint64_t qzrGCDDataSocket::onSendData(std::string_view, std::string_view, sys::Value& dict) {
  sys::requireMainThread("qzrGCDDataSocket::onSendData");
  std::optional<QzrRequestFrame> frame = qzrBuildRequestFrame(dict, main_.type);
  if (!frame) {
    qzrCommLog(2, sys::sprintf("%0X=请求无法组包", main_.type));
    return 0;
  }
  const uint64_t tag = SendDataToSocket(frame->bytes, frame->resend);
  if (qzrCommLogOn(4)) {
    const char* resendText = frame->resend ? "可重发" : "不可重发";
    const char* format = tag ? "%0X=发送功能号:%d=%ld sendLen=%ld,%@" : "%0X=未发送成功 功能号:%d=%ld sendLen=%ld,%@";
    qzrCommLog(4, sys::sprintf(format, main_.type, static_cast<int>(frame->action), static_cast<long>(tag),
                               static_cast<long>(frame->bytes.size()), resendText));
  }
  return tag;
}

uint64_t qzrGCDDataSocket::SendDataToSocket(const std::string& frame, bool reSend) {
  sys::requireMainThread("qzrGCDDataSocket::SendDataToSocket");
  const int32_t mode = qzrConnectionMode();
  if (mode == kQzrConnModeOff || frame.empty()) return 0;
  // A tag is at least 1, because 0 tells the caller that the frame was not sent: from -1 the next
  // tag is 1, then 2. A number is used up even if the frame is not written afterwards.
  main_.sendtag = main_.sendtag < 0 ? 1 : main_.sendtag + 1;
  const int64_t tag = main_.sendtag;
  if (mode == kQzrConnModeHttp) return SendHttpData(frame) ? static_cast<uint64_t>(tag) : 0;
  // What the caller is told decides what happens: a frame reported as not sent is not
  // written later either (a request the caller repeats must not go out twice).
  // The queue's news of a new connection may still wait on the main loop: then the queue
  // itself is asked (it never waits for this thread, so the wait is short).
  const bool write =
      main_.state == kQzrLinkOpen || readOnQueue([this] { return queued_.sessionflag == kQzrLinkOpen; });
  // Queued even when write is false, since sendOnQueue then starts a connect. The frame is copied
  // into the task because the caller's string may be gone when it runs.
  ensureQueue()->async([weak = weak_from_this(), frame, tag, reSend, write] {
    if (auto link = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock())) link->sendOnQueue(frame, tag, reSend, write);
  });
  return write ? static_cast<uint64_t>(tag) : 0;
}

// Ends the link for good. main_.freed takes effect at once, so events already waiting on the main
// loop are dropped when their turn comes. On the queue, the freed flag blocks further connects and
// the raised generation makes pending callbacks stale; the socket itself is disconnected by the
// destructor.
void qzrGCDDataSocket::freeDataSocket() {
  sys::requireMainThread("qzrGCDDataSocket::freeDataSocket");
  main_.freed = true;
  setMainState(kQzrLinkClosed);
  ensureQueue()->async([weak = weak_from_this()] {
    auto link = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock());
    if (!link) return;
    link->stopHeartbeat();
    link->queued_.freed = true;
    link->queued_.sessionflag = kQzrLinkClosed;
    ++link->queued_.generation;
    if (link->queued_.socket) link->queued_.socket->detachDelegate();
  });
}

// ---- connecting (link's queue) ------------------------------------------------------------

bool qzrGCDDataSocket::isCurrent(uint64_t generation) const {
  return generation == queued_.generation && queued_.sessionflag != kQzrLinkClosed;
}

// Changes the queue's copy now and the main thread's copy when the main loop gets to it, so
// main_.state can lag behind. SendDataToSocket allows for that by asking the queue when main_ does
// not say open. Setting the same state again posts nothing.
void qzrGCDDataSocket::setState(uint32_t state) {
  if (queued_.sessionflag == state) return;
  queued_.sessionflag = state;
  postToMain([state](qzrGCDDataSocket& link) { link.setMainState(state); });
}

void qzrGCDDataSocket::setMainState(uint32_t state) {
  if (main_.state == state) return;
  // Stored before the notification goes out, so an observer that sends a request in response
  // already finds the new state.
  main_.state = state;
  sys::NotificationCenter::shared().post(kQzrLinkStateChangedNotification, sys::Param(weak_from_this()),
                                         sys::Value{{kQzrLinkStateKey, state}});
}

// False means that no attempt was started here, be it because the mode is off, the link is freed,
// no server is set or a connection is already up or on its way, or that the socket refused the
// connect. True says nothing yet about success, which arrives later through socketConnected or
// socketDisconnected.
bool qzrGCDDataSocket::connectOnQueue() {
  sys::requireQueue(*queue_, "qzrGCDDataSocket::connectOnQueue");
  const int32_t mode = qzrConnectionMode();
  if (mode == kQzrConnModeOff || queued_.freed) return false;
  if (queued_.host.empty() || queued_.port < 1) {
    setState(kQzrLinkNoServer);
    return false;
  }
  if (mode == kQzrConnModeHttp) {
    setState(kQzrLinkConnecting);
    // HTTP mode has no socket to report a connection, so the steps that socketConnected would take
    // run right here, and the link goes from connecting to open within one call.
    ++queued_.generation;
    ConnectSucess();
    SessionConnected();
    return true;
  }
  if (queued_.socket && !queued_.socket->isDisconnected()) return false;  // still connected or connecting
  // Replaces the whole state, which also removes the reconnecting bit left by forcedReconnect;
  // ConnectSucess goes on only from exactly kQzrLinkConnecting.
  setState(kQzrLinkConnecting);
  const bool first = !queued_.socketMade;
  queued_.socketMade = true;
  const uint64_t generation = ++queued_.generation;
  if (queued_.socket) queued_.socket->detachDelegate();
  // The client is handed only a weak reference, so this member is what keeps the delegate alive
  // for as long as the connection is in use.
  queued_.connection = std::make_shared<Connection>(self(), generation);
  std::weak_ptr<sys::Queue> queue = queue_;
  queued_.socket = std::make_unique<net::TcpClient>(std::weak_ptr<net::TcpClientDelegate>(queued_.connection),
                                                    [queue](std::function<void()> work) {
                                                      // Socket work goes through the link's queue, which
                                                      // is why the callbacks may touch queued_ without a
                                                      // lock. Work that arrives after the queue is gone is
                                                      // dropped.
                                                      if (auto q = queue.lock()) q->async(std::move(work));
                                                    });
  const double timeout = connectTimeout(queued_.type, first);
  qzrCommLog(4, sys::sprintf("%0X=连接服务器：%@:%d", queued_.type, queued_.host, queued_.port));
  return queued_.socket->connect(queued_.host, queued_.port, timeout);
}

// Drops the current connection and starts another without passing through ConnectFail, so recount
// does not grow. The generation rises here and again in connectOnQueue, for example from 4 to 6.
void qzrGCDDataSocket::forcedReconnect() {
  if (queued_.socket) {
    setState(queued_.sessionflag | kQzrLinkReconnecting);
    ++queued_.generation;  // callbacks of the dropped connection are ignored from here on
    queued_.socket->detachDelegate();
    queued_.socket->disconnect();
  }
  stopHeartbeat();
  connectOnQueue();
}

void qzrGCDDataSocket::socketConnected(uint64_t generation) {
  if (!isCurrent(generation)) return;
  // The reader may still hold part of a frame from the connection before; joined to the new bytes
  // it would give a false payload.
  dropReceived();
  queued_.answered = false;
  qzrCommLog(4, sys::sprintf("%0X=%ld:%@:%d%@\r\n", queued_.type, static_cast<long>(queued_.type), queued_.host,
                             queued_.port, "连接建立"));
  queued_.socket->read(0);
  // These two calls need this order: ConnectSucess sets the open state, and SessionConnected
  // returns at once without it.
  ConnectSucess();
  SessionConnected();
}

// Opens the link only from exactly the connecting state. With a type of 0 it stays in that state,
// and SessionConnected then does nothing either.
void qzrGCDDataSocket::ConnectSucess() {
  if (queued_.sessionflag != kQzrLinkConnecting || queued_.type == 0) return;
  setState(kQzrLinkOpen);
  // A fresh connection starts its silence count now, so an outage longer than the silence
  // limit does not tear the new connection down at once.
  queued_.theOnlineDate = sys::Clock::now();
  SendOnline();
}

void qzrGCDDataSocket::SessionConnected() {
  if (queued_.sessionflag != kQzrLinkOpen) return;
  // recount is above 0 only after ConnectFail has counted a lost connection that no whole answer
  // has followed yet. On a first connect nothing is therefore sent again.
  if (queued_.sendpack && queued_.recount != 0) {
    // A reference of its own keeps the package alive during ReSendData, even if queued_.sendpack
    // is cleared or replaced meanwhile.
    std::shared_ptr<qzrSendPackage> package = queued_.sendpack;
    package->ReSendData(*this);
  }
  SendMessageEvent(kQzrEventOpen, 0, 0, 0, false);
  if (qzrConnectionMode() != kQzrConnModeHttp && !(queued_.type & kQzrLinkBalancing)) startHeartbeat();
  // The reconnect count returns to 0 only with the connection's first whole answer
  // (noteWholeAnswer): a server that accepts and then drops the connection keeps counting.
}

// Acts once per connection; socketConnected clears the flag. Without it, a server that accepts and
// drops at once would always find recount at 0, and ConnectFail would reconnect without any wait,
// over and over.
void qzrGCDDataSocket::noteWholeAnswer() {
  if (queued_.answered) return;
  queued_.answered = true;
  queued_.recount = 0;
}

// ---- heartbeat and silence (link's queue) -------------------------------------------------

void qzrGCDDataSocket::startHeartbeat() {
  // A timer that is already running is kept, so repeated calls do not lead to double heartbeats.
  if (queued_.onlineTimer) return;
  // The link owns the timer, so the tick holds the link weakly; otherwise neither would ever be
  // freed.
  std::weak_ptr<qzrGCDDataSocket> weak = self();
  // Ticks run on the link's serial queue, so a tick never overlaps the next one.
  queued_.onlineTimer = sys::Timer::create(
      queue_, kHeartbeatInterval, true,
      [weak] {
        if (auto link = weak.lock()) link->SendOnline();
      },
      kHeartbeatInterval / 10);
  queued_.onlineTimer->start();
}

void qzrGCDDataSocket::stopHeartbeat() {
  if (!queued_.onlineTimer) return;
  std::shared_ptr<sys::Timer> timer = std::move(queued_.onlineTimer);
  // The member is empty before the timer is cancelled, so a later startHeartbeat makes a new one.
  queued_.onlineTimer.reset();
  timer->cancel();
}

void qzrGCDDataSocket::SendOnline() {
  qzrCommLog(8, "doSendOnline");
  if (qzrConnectionMode() != kQzrConnModeDirect || queued_.sessionflag != kQzrLinkOpen || queued_.type == 0 ||
      (queued_.type & kQzrLinkBalancing))
    return;
  // The delegate sends the heartbeat request from the main thread; once it has, the silence
  // check runs back here.
  const uint64_t generation = queued_.generation;
  postToMain([generation](qzrGCDDataSocket& link) {
    auto delegate = link.main_.delegate.lock();
    // The test is whether a value came back, not which one: a returned 0 still counts as sent and
    // leads to the silence check.
    if (!delegate || !delegate->OnRequestOnline()) return;
    link.queue_->async([weak = link.weak_from_this(), generation] {
      auto self = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock());
      if (self && self->isCurrent(generation)) self->checkSilence();
    });
  });
}

// Reconnects when no bytes have come for longer than the limit: a silence of 120 is still
// accepted, 121 is not. The time is renewed by socketRead and by each successful connect.
void qzrGCDDataSocket::checkSilence() {
  const double now = sys::Clock::now();
  if (now - queued_.theOnlineDate <= kSilenceLimit) return;
  queued_.theOnlineDate = now;
  qzrCommLog(2, "心跳检测通讯超时断线重连");
  forcedReconnect();
}

// ---- sending (link's queue) ---------------------------------------------------------------

void qzrGCDDataSocket::sendOnQueue(const std::string& frame, int64_t tag, bool reSend, bool write) {
  // Kept before the write is issued, so a write that completes at once still finds it.
  if (reSend) queued_.sendpack = std::make_shared<qzrSendPackage>(frame, tag);
  if (write) {
    onSendHostData(frame, tag);
  } else {
    // Has no effect while a connect is already under way, so several sends in a row share a single
    // attempt.
    connectOnQueue();
  }
}

// A returned tag means that the socket took the frame, not that it has gone out; socketWritten
// reports that. ReSendData comes through here too, so a repeated frame follows the same path as a
// new one.
uint64_t qzrGCDDataSocket::onSendHostData(const std::string& frame, int64_t tag) {
  sys::requireQueue(*queue_, "qzrGCDDataSocket::onSendHostData");
  // The completed write matters for a kept resend package, the log and a delegate that wants
  // the event; otherwise the socket is asked not to report it (no trip to this queue).
  const bool reportWritten = (queued_.sendpack && queued_.sendpack->OnCheckPackage(tag)) || reportWrites_.load() ||
                             qzrCommLogOn(4);
  if (queued_.socket && queued_.socket->isConnected() &&
      queued_.socket->write(frame, 0, static_cast<long>(tag), reportWritten))
    return static_cast<uint64_t>(tag);
  // Reached when there is no connected socket or the socket refused the write. connectOnQueue
  // leaves a socket alone that is not disconnected, so a refusal by itself does not break the
  // connection.
  connectOnQueue();
  return 0;
}

void qzrGCDDataSocket::socketWritten(uint64_t generation, long tag, std::size_t length) {
  if (!isCurrent(generation)) return;
  if (qzrCommLogOn(4)) {
    qzrCommLog(4, sys::sprintf("%0X=%ld:%ld%@\r\n", queued_.type, static_cast<long>(length), tag, "数据已经发送成功!"));
  }
  // Once its bytes are written the package is let go and no longer repeated after a reconnect,
  // even if no answer came. Writes of other frames leave it in place.
  if (queued_.sendpack && queued_.sendpack->OnCheckPackage(tag)) queued_.sendpack.reset();
  // In this event transmited carries the tag of the frame, and total the number of bytes written.
  if (reportWrites_.load()) SendMessageEvent(kQzrEventWritten, 4, length, static_cast<uint64_t>(tag), true);
}

// ---- receiving (link's queue) -------------------------------------------------------------

void qzrGCDDataSocket::socketRead(uint64_t generation, const std::string& data) {
  if (!isCurrent(generation)) return;
  if (qzrCommLogOn(4)) {
    qzrCommLog(4, sys::sprintf("%0X=%ld:%@:%ld", queued_.type, static_cast<long>(queued_.type), "接收数据",
                               static_cast<long>(data.size())));
  }
  // Any bytes count as a sign of life, even noise or part of a frame.
  queued_.theOnlineDate = sys::Clock::now();
  ReceiveData(data);
  // If the link has moved on to another connection meanwhile, that one issues its own first read
  // in socketConnected.
  if (generation != queued_.generation || !queued_.socket) return;
  // With answers held for want of room, the socket is not read again until they are through.
  if (queued_.held.empty()) {
    queued_.socket->read(0);
  } else {
    queued_.readPaused = true;
  }
}

// Runs when a connection starts and when it ends, so neither half a frame nor a held payload is
// mixed with the bytes of the next one.
void qzrGCDDataSocket::dropReceived() {
  queued_.reader.reset();
  queued_.held.clear();
  queued_.readPaused = false;
}

namespace {

// The bytes an answer payload is opened into (its header and plain body); 0 for a payload
// that is never opened into anything large (a heartbeat, a bad header, a raw length beyond
// the cap).
std::size_t openedSize(std::string_view payload) {
  if (payload.size() < 2 || qzrReadU16(payload.data()) == kQzrHeartbeatAction) return 0;
  const std::optional<QzrPayloadHeader> header = qzrParsePayloadHeader(payload);
  // The last test also protects the subtraction below, which would wrap round to a huge size if
  // the body began beyond the end of the payload.
  if (!header || header->rawLength > kQzrMaxRawLength || header->bodyOffset > payload.size()) return 0;
  const std::size_t encoded = payload.size() - header->bodyOffset;
  // With a body offset of 16 and a payload of 116 bytes, a raw length of 500 gives 516. A raw
  // length of 0 falls back on the 100 encoded bytes less 10 and gives 106; 10 encoded bytes or
  // fewer count as 0.
  return header->bodyOffset + (header->rawLength != 0 ? header->rawLength : encoded > 10 ? encoded - 10 : 0);
}

}  // namespace

// Asks the shared budget for space for one opened payload; null means the payload must wait. The
// callback only posts to the link's queue, since queued_ may not be touched elsewhere, and it
// carries the generation so that a wake-up meant for an old connection does nothing.
std::shared_ptr<QzrAnswerBudget::Room> qzrGCDDataSocket::roomFor(std::string_view payload) {
  const uint64_t generation = queued_.generation;
  return QzrAnswerBudget::shared().take(openedSize(payload), [weak = weak_from_this(), generation] {
    auto link = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock());
    if (!link) return;
    link->queue_->async([weak, generation] {
      auto self = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock());
      if (self) self->resumeHeld(generation);
    });
  });
}

void qzrGCDDataSocket::ReceiveData(std::string_view chunk) {
  sys::requireQueue(*queue_, "qzrGCDDataSocket::ReceiveData");
  // Each payload is opened while the reader still holds it (a view, no copy) when there is
  // room for what it opens into; otherwise it and every later one are kept as received
  // until room comes back. The opened answers are handed on once the reader is done with
  // the chunk.
  std::vector<OpenedAnswer> opened;
  const bool streamFault = queued_.reader.feed(chunk, [&](std::string_view payload) {
    // Once one payload is held, the later ones are held too, even if they would fit; a small
    // answer would otherwise overtake a large one that came first.
    if (queued_.held.empty()) {
      if (std::shared_ptr<QzrAnswerBudget::Room> room = roomFor(payload)) {
        opened.push_back({payload.size(), qzrReceiveAnswerPayload(payload, queued_.type), std::move(room)});
        return;
      }
    }
    // Copies the bytes, as the view ends with this call.
    queued_.held.emplace_back(payload);
  }) != QzrFrameReader::Status::Ok;
  if (streamFault) queued_.reader.reset();
  handOn(opened, streamFault);
}

// Opens held payloads from the front for as long as there is room, which keeps them in order of
// arrival. Wake-ups that find nothing held, or another generation, return at once.
void qzrGCDDataSocket::resumeHeld(uint64_t generation) {
  if (generation != queued_.generation || queued_.held.empty()) return;
  std::vector<OpenedAnswer> opened;
  while (!queued_.held.empty()) {
    std::shared_ptr<QzrAnswerBudget::Room> room = roomFor(queued_.held.front());
    if (!room) break;  // called again when room comes back
    const std::string& payload = queued_.held.front();
    opened.push_back({payload.size(), qzrReceiveAnswerPayload(payload, queued_.type), std::move(room)});
    // Removed only after opening, because payload refers to this element.
    queued_.held.pop_front();
  }
  handOn(opened, false);
  // Reading starts again only when nothing is held any more; otherwise a later wake-up gets here.
  // The generation is compared once more because handOn ran in between.
  if (generation == queued_.generation && queued_.held.empty() && queued_.readPaused) {
    queued_.readPaused = false;
    if (queued_.socket) queued_.socket->read(0);
  }
}

// Turns opened payloads into events in their order. A payload that could not be opened is logged
// and skipped while the connection stays up; a stream fault ends the connection. Heartbeats and
// delivered answers count as whole answers, dropped ones do not.
void qzrGCDDataSocket::handOn(std::vector<OpenedAnswer>& opened, bool streamFault) {
  for (OpenedAnswer& item : opened) {
    QzrAnswerDelivery& delivery = item.delivery;
    switch (delivery.kind) {
      case QzrAnswerDelivery::Kind::Heartbeat:
        noteWholeAnswer();
        if (qzrCommLogOn(4))
          qzrCommLog(4, sys::sprintf("%0X=收到接入心跳包46=%ld", queued_.type, static_cast<long>(item.payloadLength)));
        break;
      case QzrAnswerDelivery::Kind::Dropped:
        qzrCommLog(2, "数据解密失败");
        break;
      case QzrAnswerDelivery::Kind::StreamFault:
        streamFault = true;
        break;
      case QzrAnswerDelivery::Kind::Deliver: {
        noteWholeAnswer();
        if (qzrCommLogOn(4)) {
          qzrCommLog(4, sys::sprintf("%0X=接收功能号:%d=%ld", queued_.type, static_cast<int>(delivery.action),
                                     static_cast<long>(item.payloadLength)));
        }
        // Taken before the buffer is moved into the event, which leaves the string without its
        // contents.
        const uint64_t length = delivery.buffer.size();
        SendMessageEvent(kQzrEventAnswer, 4, length, length, true,
                         std::make_shared<const std::string>(std::move(delivery.buffer)), std::move(item.room));
        break;
      }
    }
    if (streamFault) break;
  }
  if (streamFault) {
    // A length beyond any sane frame: the stream cannot be trusted any more.
    qzrCommLog(2, sys::sprintf("%0X=数据长度异常,断开连接", queued_.type));
    queued_.held.clear();
    // The delegate stays attached here, unlike in forcedReconnect, so the disconnect can still be
    // reported to socketDisconnected and lead to a reconnect.
    if (queued_.socket) queued_.socket->disconnect();
  }
}

// ---- failure (link's queue) ---------------------------------------------------------------

void qzrGCDDataSocket::socketDisconnected(uint64_t generation, const std::string& error) {
  if (!isCurrent(generation)) return;
  dropReceived();
  qzrCommLog(4, sys::sprintf("%0X=%ld:%@=%@\r\n", queued_.type, static_cast<long>(queued_.type), "连接中断", error));
  ConnectFail();
}

void qzrGCDDataSocket::ConnectFail() {
  // Only a connecting or open link becomes failed. A closed state or one with the reconnecting bit
  // is kept, and the test further down then stops the retry.
  if (queued_.sessionflag == kQzrLinkConnecting || queued_.sessionflag == kQzrLinkOpen) setState(kQzrLinkFailed);
  const uint32_t state = queued_.sessionflag;
  stopHeartbeat();
  // Without a network, or on a balancing link, the delegate is told and nothing is retried here;
  // recount stays as it is.
  if (!net::networkMayBeReachable() || (queued_.type & kQzrLinkBalancing)) {
    SendMessageEvent(kQzrEventConnectFail, 0, 0, 0, false);
    qzrCommLog(2, "网络不通哦!");
    return;
  }
  if (qzrConnectionMode() != kQzrConnModeDirect || state == kQzrLinkClosed || (state & kQzrLinkReconnecting)) return;
  qzrCommLog(4, sys::sprintf("%0X=%@", queued_.type, "断线重连"));
  // before is the count without this failure. At 0 the same server is tried again at once; at 1
  // the wait is 3, at 2 it is 6, and so on up to 30.
  const int32_t before = queued_.recount++;
  if (before == 0) {
    qzrCommLog(4, sys::sprintf("%0X=服务器%@:%d 第%d次重连", queued_.type, queued_.host, queued_.port, before + 1));
    connectOnQueue();
    return;
  }
  const uint64_t generation = queued_.generation;
  std::weak_ptr<qzrGCDDataSocket> weak = self();
  queue_->after(failoverWait(before), [weak, generation] {
    auto link = weak.lock();
    // If a new connect was started during the wait, the generation has changed and the request for
    // another server is dropped.
    if (!link || !link->isCurrent(generation)) return;
    const int32_t type = link->queued_.type;
    qzrCommLog(4, sys::sprintf("%0X=%@", type, "切换服务器地址，断线重连"));
    // The server list and the communication objects live on the main thread.
    link->postToMain([type](qzrGCDDataSocket&) {
      sys::NotificationCenter::shared().post(kQzrNotifiOnGetServerAddPort, sys::Param(sys::sprintf("%d", type)));
    });
  });
}

// ---- events (link's queue to the main loop) ----------------------------------------------

void qzrGCDDataSocket::postToMain(std::function<void(qzrGCDDataSocket&)> fn) {
  sys::MainLoop::shared().post([weak = weak_from_this(), fn = std::move(fn)] {
    auto link = std::static_pointer_cast<qzrGCDDataSocket>(weak.lock());
    if (link && !link->main_.freed) fn(*link);
  });
}

void qzrGCDDataSocket::SendMessageEvent(int64_t event, int64_t status, uint64_t total, uint64_t transmited,
                                        bool longForm, std::shared_ptr<const std::string> buffer,
                                        std::shared_ptr<QzrAnswerBudget::Room> room) {
  if (queued_.sessionflag == kQzrLinkClosed) return;
  // The room goes back once the event has been handled, or dropped with a freed link.
  postToMain([=, buffer = std::move(buffer), room = std::move(room)](qzrGCDDataSocket& link) {
    // The record lives only for the duration of the call. A delegate that needs the bytes longer
    // must keep record.buffer, since data merely points into it.
    qzrMessageEvent record;
    record.size = longForm ? 65 : 48;
    record.sender = &link;
    record.event = event;
    record.status = status;
    record.total = total;
    record.transmited = transmited;
    record.data = buffer && !buffer->empty() ? buffer->data() : nullptr;
    record.buffer = buffer;
    if (auto delegate = link.main_.delegate.lock()) delegate->OnCommNotify(event, &record);
  });
}
