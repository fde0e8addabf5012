#include "comm/qzr_gcd_data_socket.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/comm_log.h"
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
#include "platform/sys/timer.h"

namespace {

constexpr double kHeartbeatInterval = 60;
constexpr double kSilenceLimit = 120;
constexpr double kFailoverWait = 3;
constexpr const char* kLabelPrefix = "com.qzr.mobile.network.";

// How links connect (direct or through HTTP), and the proxy of the HTTP mode.
struct LinkSettings {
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

// Runs fn on the main thread and waits for it (directly when already there).
void onMainAndWait(const std::function<void()>& fn) {
  if (sys::MainLoop::isMainThread()) {
    fn();
  } else {
    sys::Queue::main()->sync(fn);
  }
}

}  // namespace

// ---- connection mode and proxy ----------------------------------------------------------

int32_t qzrConnectionMode() { return linkSettings().mode.load(); }
void qzrSetConnectionMode(int32_t mode) { linkSettings().mode = mode; }

void qzrSetHttpProxySetting(std::optional<std::string> proxy) {
  std::lock_guard lock(linkSettings().lock);
  linkSettings().proxy = std::move(proxy);
}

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
std::optional<uint64_t> qzrSocketDataDelegate::OnRequestOnline() { return std::nullopt; }

// ---- resend package ---------------------------------------------------------------------

void qzrSendPackage::ReSendData(qzrGCDDataSocket& link) {
  if ((type_ & 0xF) == 0) return;
  ++count_;
  qzrCommLog(4, sys::sprintf("%0X=%ld:%@:%ld", link.getnTranstype(), static_cast<long>(link.getnTranstype()),
                             "重发数据", static_cast<long>(tag_)));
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

// ---- the link ---------------------------------------------------------------------------

qzrGCDDataSocket::qzrGCDDataSocket() : theOnlineDate_(sys::Clock::now()) {}

qzrGCDDataSocket::~qzrGCDDataSocket() {
  if (onlineTimer_) onlineTimer_->cancel();
  if (socket_) {
    socket_->detachDelegate();
    socket_->disconnect();
  }
}

std::shared_ptr<qzrGCDDataSocket> qzrGCDDataSocket::initwithHost(std::string_view host, int32_t port,
                                                                 int32_t transType,
                                                                 std::weak_ptr<qzrSocketDataDelegate> delegate) {
  auto link = std::make_shared<qzrGCDDataSocket>();
  link->setHost(host, port);
  link->setTransType(transType);
  link->setDelegate(std::move(delegate));
  return link;
}

void qzrGCDDataSocket::setDelegate(std::weak_ptr<qzrSocketDataDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void qzrGCDDataSocket::setTransType(int32_t transType) {
  std::lock_guard lock(mutex_);
  ntranstype_ = transType;
  if (!queue_) queue_ = sys::Queue::create(queueLabel(transType, false));
}

void qzrGCDDataSocket::setHost(std::string_view host, int32_t port) {
  std::lock_guard lock(mutex_);
  if (!host.empty()) hostname_ = std::string(host);
  if (port >= 1) hostport_ = port;
  qzrCommLog(4, sys::sprintf("设置服务器地址:%@", sys::sprintf("%@:%d", hostname_, hostport_)));
}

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
  for (const Row& row : kRows) {
    if (transType & row.bit) return std::string(kLabelPrefix) + (socketQueue ? row.socket : row.link);
  }
  return std::string(kLabelPrefix) + (socketQueue ? "mobilestock" : "datasocket");
}

double qzrGCDDataSocket::connectTimeout(int32_t transType, bool firstConnect) {
  for (int32_t bit : {kQzrLinkTrade, kQzrLinkMargin, kQzrLinkBalancing}) {
    if (transType & bit) return (bit == kQzrLinkBalancing && firstConnect) ? 3 : 6;
  }
  return 6;
}

std::string qzrGCDDataSocket::hostname() const {
  std::lock_guard lock(mutex_);
  return hostname_;
}
int32_t qzrGCDDataSocket::hostport() const {
  std::lock_guard lock(mutex_);
  return hostport_;
}
uint32_t qzrGCDDataSocket::sessionflag() const {
  std::lock_guard lock(mutex_);
  return sessionflag_;
}
int32_t qzrGCDDataSocket::recount() const {
  std::lock_guard lock(mutex_);
  return recount_;
}
double qzrGCDDataSocket::theOnlineDate() const {
  std::lock_guard lock(mutex_);
  return theOnlineDate_;
}
std::shared_ptr<qzrSendPackage> qzrGCDDataSocket::sendpack() const {
  std::lock_guard lock(mutex_);
  return sendpack_;
}
bool qzrGCDDataSocket::hasHeartbeatTimer() const {
  std::lock_guard lock(mutex_);
  return onlineTimer_ != nullptr;
}

bool qzrGCDDataSocket::isCurrent(uint64_t generation) const {
  std::lock_guard lock(mutex_);
  return generation == generation_ && sessionflag_ != kQzrLinkClosed;
}

std::string qzrGCDDataSocket::logHead() const { return sys::sprintf("%0X=", ntranstype_); }

bool qzrGCDDataSocket::onConnect() {
  const int32_t mode = qzrConnectionMode();
  if (mode == kQzrConnModeOff) return false;
  std::unique_lock lock(mutex_);
  if (hostname_.empty() || hostport_ < 1) {
    sessionflag_ = kQzrLinkNoServer;
    return false;
  }
  if (mode == kQzrConnModeHttp) {
    sessionflag_ = kQzrLinkConnecting;
    ++generation_;
    lock.unlock();
    ConnectSucess();
    SessionConnected();
    return true;
  }
  if (socket_ && !socket_->isDisconnected()) return false;  // still connected or connecting
  sessionflag_ = kQzrLinkConnecting;
  const bool first = !socketMade_;
  socketMade_ = true;
  const uint64_t generation = ++generation_;
  if (socket_) socket_->detachDelegate();
  connection_ = std::make_shared<Connection>(std::static_pointer_cast<qzrGCDDataSocket>(shared_from_this()),
                                             generation);
  std::weak_ptr<sys::Queue> queue = queue_;
  socket_ = std::make_unique<net::TcpClient>(std::weak_ptr<net::TcpClientDelegate>(connection_),
                                             [queue](std::function<void()> work) {
                                               if (auto q = queue.lock()) q->async(std::move(work));
                                             });
  const double timeout = connectTimeout(ntranstype_, first);
  qzrCommLog(4, sys::sprintf("%0X=连接服务器：%@:%d", ntranstype_, hostname_, hostport_));
  return socket_->connect(hostname_, hostport_, timeout);
}

bool qzrGCDDataSocket::onDisReconnect() {
  {
    std::lock_guard lock(mutex_);
    if (socket_) {
      sessionflag_ |= kQzrLinkReconnecting;
      ++generation_;  // callbacks of the dropped connection are ignored from here on
      socket_->detachDelegate();
      socket_->disconnect();
    }
  }
  stopHeartbeat();
  return onConnect();
}

void qzrGCDDataSocket::socketConnected(uint64_t generation) {
  if (!isCurrent(generation)) return;
  {
    std::lock_guard lock(readerMutex_);
    reader_.reset();
  }
  {
    std::lock_guard lock(mutex_);
    qzrCommLog(4, sys::sprintf("%0X=%ld:%@:%d%@\r\n", ntranstype_, static_cast<long>(ntranstype_), hostname_,
                               hostport_, "连接建立"));
    if (socket_) socket_->read(0);
  }
  ConnectSucess();
  SessionConnected();
}

void qzrGCDDataSocket::ConnectSucess() {
  {
    std::lock_guard lock(mutex_);
    if (sessionflag_ != kQzrLinkConnecting || ntranstype_ == 0) return;
    sessionflag_ = kQzrLinkOpen;
    // A fresh connection starts its silence count now, so an outage longer than the silence
    // limit does not tear the new connection down at once.
    theOnlineDate_ = sys::Clock::now();
  }
  SendOnline();
}

void qzrGCDDataSocket::SessionConnected() {
  std::shared_ptr<qzrSendPackage> package;
  bool open = false;
  bool heartbeat = false;
  {
    std::lock_guard lock(mutex_);
    open = sessionflag_ == kQzrLinkOpen;
    if (open && sendpack_ && recount_ != 0) package = sendpack_;
    heartbeat = open && qzrConnectionMode() != kQzrConnModeHttp && !(ntranstype_ & kQzrLinkBalancing);
  }
  if (open) {
    if (package) package->ReSendData(*this);
    SendMessageEvent(kQzrEventOpen, 0, 0, 0, nullptr, false);
    if (heartbeat) startHeartbeat();
  }
  std::lock_guard lock(mutex_);
  recount_ = 0;
}

void qzrGCDDataSocket::startHeartbeat() {
  std::lock_guard lock(mutex_);
  if (onlineTimer_ || !queue_) return;
  std::weak_ptr<qzrGCDDataSocket> weak = std::static_pointer_cast<qzrGCDDataSocket>(shared_from_this());
  // Ticks run on the link's serial queue, so a tick never overlaps the next one.
  onlineTimer_ = sys::Timer::create(
      queue_, kHeartbeatInterval, true,
      [weak] {
        if (auto link = weak.lock()) link->SendOnline();
      },
      kHeartbeatInterval / 10);
  onlineTimer_->start();
}

void qzrGCDDataSocket::stopHeartbeat() {
  std::shared_ptr<sys::Timer> timer;
  {
    std::lock_guard lock(mutex_);
    timer = std::move(onlineTimer_);
    onlineTimer_.reset();
  }
  if (timer) timer->cancel();
}

void qzrGCDDataSocket::SendOnline() {
  qzrCommLog(8, "doSendOnline");
  std::shared_ptr<qzrSocketDataDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    if (qzrConnectionMode() != kQzrConnModeDirect || sessionflag_ != kQzrLinkOpen || ntranstype_ == 0 ||
        (ntranstype_ & kQzrLinkBalancing))
      return;
    delegate = delegate_.lock();
  }
  if (!delegate || !delegate->OnRequestOnline()) return;
  std::weak_ptr<qzrGCDDataSocket> weak = std::static_pointer_cast<qzrGCDDataSocket>(shared_from_this());
  auto check = [weak] {
    if (auto link = weak.lock()) link->checkSilence();
  };
  if (sys::MainLoop::isMainThread()) {
    check();
  } else {
    sys::MainLoop::shared().post(check);
  }
}

void qzrGCDDataSocket::checkSilence() {
  {
    std::lock_guard lock(mutex_);
    if (sessionflag_ == kQzrLinkClosed) return;
    const double now = sys::Clock::now();
    if (now - theOnlineDate_ <= kSilenceLimit) return;
    theOnlineDate_ = now;
  }
  qzrCommLog(2, "心跳检测通讯超时断线重连");
  onDisReconnect();
}

// ---- sending ----------------------------------------------------------------------------

int64_t qzrGCDDataSocket::nextSendTag() {
  int64_t current = sendtag_.load();
  int64_t next = 0;
  do {
    next = current < 0 ? 1 : current + 1;
  } while (!sendtag_.compare_exchange_weak(current, next));
  return next;
}

uint64_t qzrGCDDataSocket::onSendData(std::string_view, std::string_view, sys::Value& dict) {
  std::optional<QzrRequestFrame> frame = qzrBuildRequestFrame(dict, ntranstype_);
  if (!frame) {
    qzrCommLog(2, sys::sprintf("%0X=请求无法组包", ntranstype_));
    return 0;
  }
  const uint64_t tag = SendDataToSocket(frame->bytes, frame->resend);
  if (qzrCommLogOn(4)) {
    const char* resendText = frame->resend ? "可重发" : "不可重发";
    const char* format = tag ? "%0X=发送功能号:%d=%ld sendLen=%ld,%@" : "%0X=未发送成功 功能号:%d=%ld sendLen=%ld,%@";
    qzrCommLog(4, sys::sprintf(format, ntranstype_, static_cast<int>(frame->action), static_cast<long>(tag),
                               static_cast<long>(frame->bytes.size()), resendText));
  }
  return tag;
}

uint64_t qzrGCDDataSocket::SendDataToSocket(const std::string& frame, bool reSend) {
  const int32_t mode = qzrConnectionMode();
  if (mode == kQzrConnModeOff || frame.empty()) return 0;
  const int64_t tag = nextSendTag();
  if (mode == kQzrConnModeHttp) return SendHttpData(frame) ? static_cast<uint64_t>(tag) : 0;
  if (reSend) {
    // Kept before the write is issued, so a write that completes at once still finds it.
    std::lock_guard lock(mutex_);
    sendpack_ = std::make_shared<qzrSendPackage>(frame, tag);
  }
  return onSendHostData(frame, tag);
}

uint64_t qzrGCDDataSocket::onSendHostData(const std::string& frame, int64_t tag) {
  {
    std::lock_guard lock(mutex_);
    if (socket_ && socket_->isConnected() && socket_->write(frame, 0, static_cast<long>(tag)))
      return static_cast<uint64_t>(tag);
  }
  onConnect();
  return 0;
}

void qzrGCDDataSocket::socketWritten(uint64_t generation, long tag, std::size_t length) {
  if (!isCurrent(generation)) return;
  if (qzrCommLogOn(4)) {
    qzrCommLog(4, sys::sprintf("%0X=%ld:%ld%@\r\n", ntranstype_, static_cast<long>(length), tag, "数据已经发送成功!"));
  }
  {
    std::lock_guard lock(mutex_);
    if (sendpack_ && sendpack_->OnCheckPackage(tag)) sendpack_.reset();
  }
  SendMessageEvent(kQzrEventWritten, 4, length, static_cast<uint64_t>(tag), nullptr, true);
}

// ---- receiving --------------------------------------------------------------------------

void qzrGCDDataSocket::socketRead(uint64_t generation, const std::string& data) {
  if (!isCurrent(generation)) return;
  if (qzrCommLogOn(4)) {
    qzrCommLog(4, sys::sprintf("%0X=%ld:%@:%ld", ntranstype_, static_cast<long>(ntranstype_), "接收数据",
                               static_cast<long>(data.size())));
  }
  {
    std::lock_guard lock(mutex_);
    theOnlineDate_ = sys::Clock::now();
  }
  ReceiveData(data);
  std::lock_guard lock(mutex_);
  if (generation == generation_ && socket_) socket_->read(0);
}

void qzrGCDDataSocket::ReceiveData(std::string_view chunk) {
  // Each payload is opened while the reader still holds it (a view, no copy); the opened
  // answers are handed on after the reader's lock is let go.
  struct Received {
    std::size_t payloadLength;
    QzrAnswerDelivery delivery;
  };
  std::vector<Received> received;
  bool oversized = false;
  {
    std::lock_guard lock(readerMutex_);
    oversized = reader_.feed(chunk, [&](std::string_view payload) {
      received.push_back({payload.size(), qzrReceiveAnswerPayload(payload, ntranstype_)});
    }) != QzrFrameReader::Status::Ok;
    if (oversized) reader_.reset();
  }
  bool streamFault = oversized;
  for (Received& item : received) {
    QzrAnswerDelivery& delivery = item.delivery;
    switch (delivery.kind) {
      case QzrAnswerDelivery::Kind::Heartbeat:
        if (qzrCommLogOn(4))
          qzrCommLog(4, sys::sprintf("%0X=收到接入心跳包46=%ld", ntranstype_, static_cast<long>(item.payloadLength)));
        break;
      case QzrAnswerDelivery::Kind::Dropped:
        qzrCommLog(2, "数据解密失败");
        break;
      case QzrAnswerDelivery::Kind::StreamFault:
        streamFault = true;
        break;
      case QzrAnswerDelivery::Kind::Deliver: {
        if (qzrCommLogOn(4)) {
          qzrCommLog(4, sys::sprintf("%0X=接收功能号:%d=%ld", ntranstype_, static_cast<int>(delivery.action),
                                     static_cast<long>(item.payloadLength)));
        }
        auto buffer = std::make_shared<const std::string>(std::move(delivery.buffer));
        SendMessageEvent(kQzrEventAnswer, 4, buffer->size(), buffer->size(), buffer->data(), true, buffer);
        break;
      }
    }
    if (streamFault) break;
  }
  if (streamFault) {
    // A length beyond any sane frame: the stream cannot be trusted any more.
    qzrCommLog(2, sys::sprintf("%0X=数据长度异常,断开连接", ntranstype_));
    std::lock_guard lock(mutex_);
    if (socket_) socket_->disconnect();
  }
}

// ---- failure ----------------------------------------------------------------------------

void qzrGCDDataSocket::socketDisconnected(uint64_t generation, const std::string& error) {
  if (!isCurrent(generation)) return;
  {
    std::lock_guard lock(readerMutex_);
    reader_.reset();
  }
  qzrCommLog(4, sys::sprintf("%0X=%ld:%@=%@\r\n", ntranstype_, static_cast<long>(ntranstype_), "连接中断", error));
  ConnectFail();
}

void qzrGCDDataSocket::ConnectFail() {
  uint32_t state = 0;
  {
    std::lock_guard lock(mutex_);
    if (sessionflag_ == kQzrLinkConnecting || sessionflag_ == kQzrLinkOpen) sessionflag_ = kQzrLinkFailed;
    state = sessionflag_;
  }
  stopHeartbeat();
  if (!net::networkMayBeReachable() || (ntranstype_ & kQzrLinkBalancing)) {
    SendMessageEvent(kQzrEventConnectFail, 0, 0, 0, nullptr, false);
    qzrCommLog(2, "网络不通哦!");
    return;
  }
  if (qzrConnectionMode() != kQzrConnModeDirect || state == kQzrLinkClosed || (state & kQzrLinkReconnecting)) return;
  qzrCommLog(4, sys::sprintf("%0X=%@", ntranstype_, "断线重连"));
  int32_t before = 0;
  std::string host;
  int32_t port = 0;
  {
    std::lock_guard lock(mutex_);
    before = recount_++;
    host = hostname_;
    port = hostport_;
  }
  if (before == 0) {
    qzrCommLog(4, sys::sprintf("%0X=服务器%@:%d 第%d次重连", ntranstype_, host, port, before + 1));
    onConnect();
    return;
  }
  std::weak_ptr<qzrGCDDataSocket> weak = std::static_pointer_cast<qzrGCDDataSocket>(shared_from_this());
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    generation = generation_;
  }
  queue_->after(kFailoverWait, [weak, generation] {
    auto link = weak.lock();
    if (!link || !link->isCurrent(generation)) return;
    qzrCommLog(4, sys::sprintf("%0X=%@", link->ntranstype_, "切换服务器地址，断线重连"));
    sys::NotificationCenter::shared().post(kQzrNotifiOnGetServerAddPort,
                                           sys::Param(sys::sprintf("%d", link->ntranstype_)));
  });
}

void qzrGCDDataSocket::freeDataSocket() {
  stopHeartbeat();
  std::lock_guard lock(mutex_);
  sessionflag_ = kQzrLinkClosed;
  ++generation_;
  if (socket_) socket_->detachDelegate();
}

// ---- events -----------------------------------------------------------------------------

void qzrGCDDataSocket::SendMessageEvent(int64_t event, int64_t status, uint64_t total, uint64_t transmited,
                                        const char* data, bool longForm,
                                        std::shared_ptr<const std::string> buffer) {
  qzrMessageEvent record;
  record.size = longForm ? 65 : 48;
  record.sender = this;
  record.event = event;
  record.status = status;
  record.total = total;
  record.transmited = transmited;
  record.data = data;
  record.buffer = std::move(buffer);
  std::weak_ptr<qzrSocketDataDelegate> weak;
  {
    std::lock_guard lock(mutex_);
    if (sessionflag_ == kQzrLinkClosed) return;
    weak = delegate_;
  }
  onMainAndWait([&] {
    if (auto delegate = weak.lock()) delegate->OnCommNotify(event, &record);
  });
}
