/*
 * Carries one request from its dictionary to its end. The static overloads build a sender and pass
 * it to the member socketSendData, which joins the link's listener list, hands over the dictionary
 * and then arms the timer. An answer, a link failure and the timer all have to win finish() before
 * they act. The winner cancels the timer, posts the closing notice, tells the delegate and has the
 * sender taken off the list.
 */
#include "web/qzr_http_send_data.h"

#include <utility>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_utility.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/queue.h"
#include "platform/sys/thread_rule.h"
#include "platform/sys/timer.h"
#include "platform/sys/value_text.h"
#include "web/qzr_web_log.h"

namespace {

// The action of a request dictionary (any letter case); empty when absent.
std::string sendDataAction(const sys::Value& dict) { return sys::asText(qzrObjectForKey(dict, "Action")); }

void postFinishLoad(bool show) {
  sys::NotificationCenter::shared().post(kQzrNotifiOnFinishLoad,
                                         show ? sys::Param(std::string(kQzrShowIndicator)) : sys::Param());
}

}  // namespace

// ---- delegate defaults: not implemented -------------------------------------------------

std::optional<uint64_t> qzrHTTPSendDataDelegate::onSenddataError(const sys::Value*, int) { return std::nullopt; }

std::optional<uint64_t> qzrHTTPSendDataDelegate::OnCommNotify(qzrNewMSParse*, const qzrMessageEvent*) {
  return std::nullopt;
}

// Returning nothing here is what makes the sender fall back to the overload without the
// dictionary.
std::optional<uint64_t> qzrHTTPSendDataDelegate::OnCommNotify(qzrNewMSParse*, const qzrMessageEvent*,
                                                              const sys::Value*) {
  return std::nullopt;
}

// ---- the sender ------------------------------------------------------------------------------

std::shared_ptr<qzrHTTPSendData> qzrHTTPSendData::create(sys::Value sendData) {
  // The constructor is private, so std::make_shared cannot reach it and the object is made with
  // new.
  return std::shared_ptr<qzrHTTPSendData>(new qzrHTTPSendData(std::move(sendData)));
}

qzrHTTPSendData::~qzrHTTPSendData() { stopTimer(); }

bool qzrHTTPSendData::hasSendTimer() const {
  std::lock_guard lock(timerLock_);
  return sendTimer_ != nullptr;
}

// The pointer is moved out under the lock and cancelled after it is released, so cancel() never
// runs while timerLock_ is held. A second call finds null and does nothing.
void qzrHTTPSendData::stopTimer() {
  std::shared_ptr<sys::Timer> timer;
  {
    std::lock_guard lock(timerLock_);
    timer = std::move(sendTimer_);
    sendTimer_.reset();
  }
  if (timer) timer->cancel();
}

bool qzrHTTPSendData::finish() {
  // A failed exchange overwrites expected with the current state, so it has to be a fresh local.
  // States 0 and 2 both fail, which makes ending an unsent request a no-op.
  int expected = kStateSent;
  return nSendRecv_.compare_exchange_strong(expected, kStateFinished);
}

bool qzrHTTPSendData::socketSendData(const std::shared_ptr<qzrMoblieStockComm>& comm) {
  return socketSendData(comm, kDefaultTimeout);
}

bool qzrHTTPSendData::socketSendData(const std::shared_ptr<qzrMoblieStockComm>& comm, double seconds) {
  sys::requireMainThread("qzrHTTPSendData::socketSendData");
  if (!comm || !sendData_.is_object() || sendData_.empty()) return false;
  const std::string action = sendDataAction(sendData_);
  if (action.empty()) return false;
  auto self = std::static_pointer_cast<qzrHTTPSendData>(shared_from_this());
  mobilestock_ = comm;
  // Joining the list and setting the state come before the send, so a notification that arrives
  // while the link is still sending already finds a waiting request.
  comm->addObj(self);
  nSendRecv_ = kStateSent;
  // The link's hooks edit this very dictionary (header fields, the trade "Reqno").
  if (comm->onSendDataAction(action, sendData_) == 0) {
    comm->removeObj(this);
    nSendRecv_ = kStateFinished;
    return false;
  }
  // Posted only once the link has accepted the request; the early returns above post no notice, so
  // they owe no closing one.
  postFinishLoad(true);
  // For example, 0 and 1 give the default, while 1.5 is kept.
  const double timeout = seconds <= 1 ? kDefaultTimeout : seconds;
  std::weak_ptr<qzrHTTPSendData> weak = self;
  // The timer holds the sender weakly, so a sender released early is not kept alive until the
  // time-out.
  auto timer = sys::Timer::once(sys::Queue::global(), timeout, [weak] {
    if (auto sender = weak.lock()) sender->endsendTimer(kErrorTimeout);
  });
  {
    std::lock_guard lock(timerLock_);
    sendTimer_ = std::move(timer);
  }
  if (qzrWebLogOn(kQzrLogDetails)) qzrWebLog(kQzrLogDetails, sys::sprintf("setupsendTimerWithTime %f", timeout));
  return true;
}

void qzrHTTPSendData::endsendTimer(int type) {
  if (!finish()) return;
  stopTimer();
  // The strong reference travels with the closure, so the sender survives until it has left the
  // list, even when that runs later on the main loop.
  auto self = std::static_pointer_cast<qzrHTTPSendData>(shared_from_this());
  // The list, the indicator and the page's busy state belong to the main loop.
  auto leave = [self] {
    if (auto comm = self->mobilestock()) comm->removeObj(self.get());
    qzrSetNetworkActivityIndicatorVisible(false);
    postFinishLoad(false);
  };
  if (sys::MainLoop::isMainThread()) {
    leave();
  } else {
    sys::MainLoop::shared().post(std::move(leave));
  }
  // Runs on the calling thread. After a time-out the delegate may therefore be called before the
  // posted clean-up has run.
  if (auto delegate = qzrdelegate()) delegate->onSenddataError(&sendData_, type);
}

std::optional<uint64_t> qzrHTTPSendData::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) {
  if (!answer || nSendRecv_.load() != kStateSent) return 0;
  const std::string sent = sys::asText(qzrObjectForKey(sendData_, "Reqno"));
  const std::string echoed = answer->GetByName("Reqno").value_or(std::string());
  // The empty test matters: a request without "Reqno" would otherwise match any answer that also
  // lacks one, since both texts are "".
  if (echoed.empty() || echoed != sent) return 0;
  // The state was only read above; the time-out may have won since then, and in that case the
  // answer is dropped.
  if (!finish()) return 0;
  stopTimer();
  postFinishLoad(false);
  // Alive until the end of this call: the listener list lets go of it below.
  auto self = std::static_pointer_cast<qzrHTTPSendData>(shared_from_this());
  if (auto delegate = qzrdelegate()) {
    // Only an empty optional triggers the second call. A delegate returning 0 from the first
    // overload has handled the answer.
    if (!delegate->OnCommNotify(answer, event, &sendData_)) delegate->OnCommNotify(answer, event);
  }
  if (auto comm = mobilestock()) comm->removeObj(this);
  return 1;
}

std::optional<uint64_t> qzrHTTPSendData::OnNotify(uint64_t wParam, const qzrMessageEvent*) {
  if (wParam == static_cast<uint64_t>(kQzrEventConnectFail)) endsendTimer(kErrorLinkFailed);
  return 0;
}

bool qzrHTTPSendData::socketSendData(const std::shared_ptr<qzrMoblieStockComm>& comm, std::string_view action,
                                     sys::Value sendData, std::weak_ptr<qzrHTTPSendDataDelegate> delegate) {
  // 0 is not above one second, so it selects the default time-out.
  return socketSendData(comm, 0, action, std::move(sendData), std::move(delegate));
}

bool qzrHTTPSendData::socketSendData(const std::shared_ptr<qzrMoblieStockComm>& comm, double seconds,
                                     std::optional<std::string_view> action, sys::Value sendData,
                                     std::weak_ptr<qzrHTTPSendDataDelegate> delegate) {
  // Anything but an object is replaced by an empty one; with an action given it can still be sent,
  // without one the member function refuses it as empty.
  if (!sendData.is_object()) sendData = sys::Value::object();
  if (action) {
    // The old entry goes first, so the later lookup finds the action passed here. With no action
    // given, the dictionary's own "Action" stays.
    removeQzrObjectForKey(sendData, "Action");
    setQzrValue(sendData, "Action", std::string(*action));
  }
  auto sender = create(std::move(sendData));
  sender->setQzrdelegate(std::move(delegate));
  // The local pointer ends with this call. After a successful send it is the link's listener list
  // that keeps the sender alive.
  return sender->socketSendData(comm, seconds);
}
