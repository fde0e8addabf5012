/*
 * Runs the client's side of a server link on the main thread. A send makes the link if needed,
 * completes the request dictionary and passes it to the link; events come back through
 * OnCommNotify, which parses answers and offers them to the listeners. bCanSend_ gates that return
 * path: freeSocketComm clears it and onInitGCDDataSocket sets it again. refreshOpen_ together with
 * the listeners' wishes decides whether the refresh timer runs. Each object counts its unanswered
 * requests in requestsOnWay_, and whatever changes that count must change the global total by the
 * same amount.
 */
#include "comm/qzr_moblie_stock_comm.h"

#include <algorithm>
#include <map>
#include <atomic>

#include "comm/comm_log.h"
#include "comm/qzr_comm_head.h"
#include "comm/qzr_comm_services.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_requests_on_way.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/sys/format.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/thread_rule.h"
#include "platform/sys/timer.h"

// Requests on their way over every communication object; each object keeps its own share
// (requestsOnWay_) to take back when its link fails or it is freed, which may be off the main
// thread.
namespace {
std::atomic<std::size_t> gRequestsOnWay{0};
}  // namespace

std::size_t qzrRequestsOnTheirWay() { return gRequestsOnWay.load(); }

// Takes only this object's share out of the total and zeroes it, so a second call subtracts
// nothing. That lets the destructor run it again after freeSocketComm.
void qzrMoblieStockComm::forgetRequestsOnWay() {
  gRequestsOnWay -= requestsOnWay_;
  requestsOnWay_ = 0;
}

namespace {

// One shared communication object per link type; the test reset closes a released one's
// link.
template <int32_t Type>
sys::SharedInstance<qzrMoblieStockComm>& sharedLink() {
  // Each Type instantiates its own function and so its own static holder; type 1 is named
  // "qzrMoblieStockComm.1". The object itself is made by create, which does not connect.
  static sys::SharedInstance<qzrMoblieStockComm> comm(
      "qzrMoblieStockComm." + std::to_string(Type), [] { return qzrMoblieStockComm::create(Type); },
      [](qzrMoblieStockComm& released) { released.freeSocketComm(); });
  return comm;
}

// Matches whole values, not bits: a combined type such as 1 + 16 has no shared object and yields
// nullptr, which sharedOf and freeShared both accept.
sys::SharedInstance<qzrMoblieStockComm>* sharedLinkOf(int32_t transType) {
  switch (transType) {
    case kQzrLinkTrade: return &sharedLink<kQzrLinkTrade>();
    case kQzrLinkMargin: return &sharedLink<kQzrLinkMargin>();
    case kQzrLinkBalancing: return &sharedLink<kQzrLinkBalancing>();
    case kQzrLinkInfo: return &sharedLink<kQzrLinkInfo>();
    case kQzrLinkQuotes: return &sharedLink<kQzrLinkQuotes>();
    case kQzrLinkAccountOpening: return &sharedLink<kQzrLinkAccountOpening>();
    default: return nullptr;
  }
}

}  // namespace

// ---- shared instances -------------------------------------------------------------------

std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::sharedOf(int32_t transType, bool make) {
  auto* shared = sharedLinkOf(transType);
  if (!shared) return nullptr;
  // With make false an object that does not exist yet stays unmade, so callers such as
  // removeFromEveryList must expect nullptr.
  return make ? shared->get() : shared->peek();
}

void qzrMoblieStockComm::freeShared(int32_t transType) {
  auto* shared = sharedLinkOf(transType);
  if (!shared) return;
  // Others may still hold the object that is closed here. Their next onSendDataAction would open a
  // new link on it, apart from the shared one.
  if (auto comm = shared->take()) comm->freeSocketComm();
}

std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getShareInstance() { return sharedOf(kQzrLinkTrade, true); }
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getSharehqInstance() { return sharedOf(kQzrLinkQuotes, true); }
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getSharezxInstance() { return sharedOf(kQzrLinkInfo, true); }
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getSharekhInstance() {
  return sharedOf(kQzrLinkAccountOpening, true);
}
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getSharejhInstance() {
  return sharedOf(kQzrLinkBalancing, true);
}
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getInstance() { return sharedOf(kQzrLinkTrade, false); }
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::gethqInstance() { return sharedOf(kQzrLinkQuotes, false); }
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getzxInstance() { return sharedOf(kQzrLinkInfo, false); }
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getkhInstance() {
  return sharedOf(kQzrLinkAccountOpening, false);
}
std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::getjhInstance() { return sharedOf(kQzrLinkBalancing, false); }

void qzrMoblieStockComm::freeShareInstance() { freeShared(kQzrLinkTrade); }
void qzrMoblieStockComm::freeSharehqInstance() {
  qzrCommLog(8, "freeSharehqInstance");
  freeShared(kQzrLinkQuotes);
}
void qzrMoblieStockComm::freeSharezxInstance() {
  qzrCommLog(8, "freeSharezxInstance");
  freeShared(kQzrLinkInfo);
}
void qzrMoblieStockComm::freeSharekhInstance() { freeShared(kQzrLinkAccountOpening); }
void qzrMoblieStockComm::freeSharejhInstance() {
  qzrCommLog(8, "freeSharejhInstance");
  freeShared(kQzrLinkBalancing);
}

void qzrMoblieStockComm::freeAllCommInstance() {
  freeSharehqInstance();
  freeShareInstance();
  freeSharejhInstance();
  freeSharezxInstance();
  freeSharekhInstance();
}

void qzrMoblieStockComm::freeAllInstanceSocket() {
  for (int32_t type : {kQzrLinkQuotes, kQzrLinkBalancing, kQzrLinkInfo, kQzrLinkTrade, kQzrLinkAccountOpening}) {
    // Unlike freeShared this leaves the object in its holder, so its listeners are kept and
    // getAllInstance or the next send can connect it again.
    if (auto comm = sharedOf(type, false)) comm->freeSocketComm();
  }
}

void qzrMoblieStockComm::getAllInstance() {
  for (int32_t type : {kQzrLinkInfo, kQzrLinkTrade, kQzrLinkQuotes, kQzrLinkAccountOpening}) {
    if (auto comm = sharedOf(type, false)) comm->onInitGCDDataSocket();
  }
}

// ---- object -----------------------------------------------------------------------------

qzrMoblieStockComm::qzrMoblieStockComm() = default;

std::shared_ptr<qzrMoblieStockComm> qzrMoblieStockComm::create(int32_t transType) {
  // init needs shared_from_this, which works only once a shared_ptr owns the object; that is why
  // it is not part of the constructor. An object made without create does not follow server
  // address changes.
  auto comm = std::make_shared<qzrMoblieStockComm>();
  comm->init();
  comm->setTranstype(transType);
  return comm;
}

void qzrMoblieStockComm::init() {
  qzrCommLog(8, "initSocketComm");
  // The observer holds the object weakly. A strong pointer would form a cycle through
  // hostPortObserver_ and the destructor would never run.
  std::weak_ptr<qzrMoblieStockComm> weak = std::static_pointer_cast<qzrMoblieStockComm>(shared_from_this());
  hostPortObserver_ = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiOnSetServerAddPort, [weak](const sys::Notification& notification) {
        if (auto comm = weak.lock()) comm->onChangeHostPort(notification);
      });
}

// The shared objects are released on the main thread (their frees, the test reset).
qzrMoblieStockComm::~qzrMoblieStockComm() {
  // The parts are taken down one by one instead of through freeSocketComm and endsendTimer,
  // because those demand the main thread. The delegate is cleared before the link is closed, so
  // that closing does not report to an object being destroyed.
  forgetRequestsOnWay();
  hostPortObserver_.reset();
  if (sendTimer_) sendTimer_->cancel();
  if (link_) {
    link_->setDelegate({});
    link_->freeDataSocket();
  }
}

bool qzrMoblieStockComm::bCanSend() const {
  sys::requireMainThread("qzrMoblieStockComm::bCanSend");
  return bCanSend_;
}

double qzrMoblieStockComm::fTimeCount() const {
  sys::requireMainThread("qzrMoblieStockComm::fTimeCount");
  return fTimeCount_;
}

std::shared_ptr<qzrGCDDataSocket> qzrMoblieStockComm::dataSocket() const {
  sys::requireMainThread("qzrMoblieStockComm::dataSocket");
  return link_;
}

void qzrMoblieStockComm::onInitGCDDataSocket() {
  sys::requireMainThread("qzrMoblieStockComm::onInitGCDDataSocket");
  // Set even when a link already exists: this is the step that lets events through again after
  // freeSocketComm.
  bCanSend_ = true;
  if (link_) return;
  link_ = std::make_shared<qzrGCDDataSocket>();
  // Delegate, type and address are all in place before onConnect, so the first event finds its
  // receiver and the connection goes to the right server. The link_ check above keeps this to one
  // link at a time.
  link_->setDelegate(std::static_pointer_cast<qzrMoblieStockComm>(shared_from_this()));
  link_->setTransType(ntranstype_);
  setStockHostPort();
  link_->onConnect();
}

bool qzrMoblieStockComm::setStockHostPort() {
  sys::requireMainThread("qzrMoblieStockComm::setStockHostPort");
  if (link_) link_->setHost(getTransTypeHost(), getTransTypePort());
  return true;
}

std::string qzrMoblieStockComm::getTransTypeHost() const {
  std::string host;
  if (auto list = QZRServerListDeal::getShareClass()) {
    // Bits are tested in a fixed order and the first match wins, so a type of 1 + 16 takes the
    // trade address. Quotes has no test of its own and is what remains for every other value.
    // getTransTypePort has to keep the same order, or host and port would belong to different
    // servers.
    if (ntranstype_ & kQzrLinkTrade) host = list->GetJYAddress();
    else if (ntranstype_ & kQzrLinkMargin) host = list->GetRZAddress();
    else if (ntranstype_ & kQzrLinkBalancing) host = list->GetJHAddress();
    else if (ntranstype_ & kQzrLinkInfo) host = list->GetZXAddress();
    else if (ntranstype_ & kQzrLinkAccountOpening) host = list->GetKHAddress();
    else host = list->GetHQAddress();
  }
  // Covers both a missing server list and a list with no address for this role.
  return host.empty() ? qzrDefaultServerHost() : host;
}

int32_t qzrMoblieStockComm::getTransTypePort() const {
  int32_t port = 0;
  if (auto list = QZRServerListDeal::getShareClass()) {
    if (ntranstype_ & kQzrLinkTrade) port = list->GetJyPort();
    else if (ntranstype_ & kQzrLinkMargin) port = list->GetRZPort();
    else if (ntranstype_ & kQzrLinkBalancing) port = list->GetJHPort();
    else if (ntranstype_ & kQzrLinkInfo) port = list->GetZXPort();
    else if (ntranstype_ & kQzrLinkAccountOpening) port = list->GetKHPort();
    else port = list->GetHQPort();
  }
  // Zero and negative ports count as unset. Host and port fall back independently of each other.
  return port < 1 ? 7778 : port;
}

// ---- listeners --------------------------------------------------------------------------

void qzrMoblieStockComm::addObj(const std::shared_ptr<qzrSocketDataDelegate>& listener) {
  sys::requireMainThread("qzrMoblieStockComm::addObj");
  if (!listener) return;
  // Adding a listener again moves it to the end instead of listing it twice, so it still gets one
  // call per event.
  std::erase(ayObjList_, listener);
  ayObjList_.push_back(listener);
  // A running timer already serves the newcomer. Otherwise updateSendTimer decides, and it arms
  // nothing until the link has opened.
  if (!sendTimer_ && listener->wantsRefreshTicks()) updateSendTimer();
}

void qzrMoblieStockComm::removeObj(const qzrSocketDataDelegate* listener) {
  sys::requireMainThread("qzrMoblieStockComm::removeObj");
  // Compares addresses only and never calls through the pointer. Erasing may release the last
  // reference to the listener, which is why forEachListener works from a snapshot.
  std::erase_if(ayObjList_, [listener](const auto& entry) { return entry.get() == listener; });
  if (sendTimer_) updateSendTimer();
}

std::size_t qzrMoblieStockComm::listenerCount() const {
  sys::requireMainThread("qzrMoblieStockComm::listenerCount");
  return ayObjList_.size();
}

bool qzrMoblieStockComm::hasListener(const qzrSocketDataDelegate* listener) const {
  sys::requireMainThread("qzrMoblieStockComm::hasListener");
  return std::any_of(ayObjList_.begin(), ayObjList_.end(),
                     [listener](const auto& entry) { return entry.get() == listener; });
}

std::size_t qzrMoblieStockComm::removeFromEveryList(const qzrSocketDataDelegate* listener) {
  std::size_t held = 0;
  for (int32_t type : {kQzrLinkTrade, kQzrLinkMargin, kQzrLinkBalancing, kQzrLinkInfo, kQzrLinkQuotes,
                       kQzrLinkAccountOpening}) {
    // Looks only at objects that exist; closing a page must not create a communication object for
    // a role nobody used.
    auto comm = sharedOf(type, false);
    if (!comm || !comm->hasListener(listener)) continue;
    comm->removeObj(listener);
    ++held;
  }
  return held;
}

// The walk holds each listener for the length of its call (the snapshot), so a listener
// that removes itself stays alive until its call returns.
template <class Fn>
void qzrMoblieStockComm::forEachListener(Fn&& fn) {
  // A listener added during the walk is not in the snapshot and first hears the next event.
  const std::vector<std::shared_ptr<qzrSocketDataDelegate>> snapshot = ayObjList_;
  for (const auto& listener : snapshot) {
    // Tested before each call, because a listener may free this object; the remaining listeners
    // are then left out.
    if (!bCanSend_) return;
    // A listener removed by an earlier call is not offered anything any more.
    if (std::find(ayObjList_.begin(), ayObjList_.end(), listener) == ayObjList_.end()) continue;
    fn(*listener);
  }
}

// ---- sending ----------------------------------------------------------------------------

void qzrMoblieStockComm::setSendSink(SendSink sink) {
  sys::requireMainThread("qzrMoblieStockComm::setSendSink");
  sendSink_ = std::move(sink);
}

uint64_t qzrMoblieStockComm::onSendDataAction(std::string_view action, sys::Value& dict, bool) {
  sys::requireMainThread("qzrMoblieStockComm::onSendDataAction");
  // With a sink set no link is made. Without one, sending revives an object whose link was freed.
  if (!sendSink_) onInitGCDDataSocket();
  // The caller's own dictionary is changed: anything that is not an object is replaced, and the
  // action and header fields stay in it after the call.
  if (!dict.is_object()) dict = sys::Value::object();
  setQzrObject(dict, "Action", std::string(action));
  // The heartbeat, action 46, goes out without the common header fields. Requests on a trade link
  // get the trade fields on top of the common ones.
  if (action != "46") {
    qzrCommHead::AddCommHead(dict);
    if (ntranstype_ & kQzrLinkTrade) qzrCommHead::AddCommJYHead(dict);
  }
  // Every send restarts the refresh count, heartbeats included, so a refresh comes only after a
  // stretch without sends.
  fTimeCount_ = 1.0;
  // Returns before the counting below, so requests taken by a sink never appear in
  // qzrRequestsOnTheirWay.
  if (sendSink_) return sendSink_(action, dict);
  if (!link_) return 0;
  const uint64_t tag = link_->onSendData("", "", dict);
  if (sys::intValue(action) != 46) {
    qzrSetNetworkActivityIndicatorVisible(true);
    // A tag of 0 means there is no send to wait for. Counting it would leave the total too high
    // until the link fails or is freed.
    if (tag != 0) {
      ++requestsOnWay_;
      ++gRequestsOnWay;
    }
  }
  return tag;
}

// Called by the link through the main loop at each heartbeat tick.
std::optional<uint64_t> qzrMoblieStockComm::OnRequestOnline() {
  sys::requireMainThread("qzrMoblieStockComm::OnRequestOnline");
  sys::Value dict = sys::Value::object();
  onSendDataAction("46", dict, false);
  return 1;
}

// ---- link events ------------------------------------------------------------------------

std::optional<uint64_t> qzrMoblieStockComm::OnCommNotify(int64_t eventType, const qzrMessageEvent* event) {
  sys::requireMainThread("qzrMoblieStockComm::OnCommNotify");
  // Events already queued on the main loop can arrive after freeSocketComm; they are dropped here
  // and the listeners hear nothing of them.
  if (!event || !bCanSend_) return 0;
  switch (eventType) {
    case kQzrEventAnswer:
      if (event->status == 4) handleAnswer(*event);
      break;
    case kQzrEventConnectFail:
      handleConnectFail(*event);
      break;
    case kQzrEventOpen:
      // The object's own work comes first, so listeners hear of the open link when the refresh
      // timer is already armed, or the balancing request already handed over.
      handleOpen();
      // Listeners that follow the link's state hear it open (as they hear it fail).
      forEachListener([&](qzrSocketDataDelegate& listener) { listener.OnCommNotify(kQzrEventOpen, event); });
      break;
    default:
      break;
  }
  return 0;
}

void qzrMoblieStockComm::handleAnswer(const qzrMessageEvent& event) {
  qzrSetNetworkActivityIndicatorVisible(false);
  auto answer = std::make_shared<qzrNewMSParse>();
  // The buffer is shared only when the event's data spans all of it. A part of a buffer, or bytes
  // held elsewhere, is copied, since the parsed fields are views that must outlive the event.
  if (event.buffer && event.data == event.buffer->data() && event.total == event.buffer->size())
    answer->setActionAns2013(event.buffer);  // the link's buffer itself: no copy
  else
    answer->setActionAns2013(std::string_view(event.data ? event.data : "", event.data ? event.total : 0));
  // Any answer other than a heartbeat settles one request; it is not matched by number. The test
  // for zero matters because answers can outnumber the counted requests, and an unsigned count
  // would wrap round. The count drops before the listeners run, so they see the total without this
  // request.
  if (requestsOnWay_ > 0 && !answer->IsAction("46")) {
    --requestsOnWay_;
    --gRequestsOnWay;
  }
  if (qzrLogMask() & 8) {
    // The JSON is built only when this log level is on, and it is a separate copy: redacting it
    // leaves the answer's fields as the listeners need them.
    if (std::optional<sys::Value> json = answer->GetJsonData()) {
      qzrRedactSecrets(*json);
      qzrCommLog(8, sys::sprintf("接收数据如下:%@\r\n", json->dump(2)));
    }
  }
  // Both the action and the error number must match. The answer still goes on to the listeners at
  // the end, after the stored value is overwritten and the failure posted.
  if (answer->IsAction("20401") && answer->GetErrorNo() == -202008) {
    qzrSetLogVolume(-1);
    qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value(std::string()));
    sys::NotificationCenter::shared().post(kQzrNotifiCheckUserLoginFail,
                                           sys::Param(answer->GetErrorMessage().value_or("")));
  }
  if (answer->IsAction("41048") || answer->IsAction("41046")) {
    qzrSetApplicationIconBadgeNumber(0);
    sys::NotificationCenter::shared().post(kQzrGetPushMessage);
  }
  forEachListener([&](qzrSocketDataDelegate& listener) { listener.OnCommNotify(answer.get(), &event); });
}

void qzrMoblieStockComm::handleConnectFail(const qzrMessageEvent& event) {
  // The object's state is settled before any listener is told. With refreshOpen_ already false, a
  // listener that adds another one during its call cannot arm the timer on a failed link. link_
  // itself is kept.
  forgetRequestsOnWay();
  refreshOpen_ = false;
  endsendTimer();
  qzrSetNetworkActivityIndicatorVisible(false);
  qzrCommLog(4, "服务器连接失败!");
  forEachListener([&](qzrSocketDataDelegate& listener) { listener.OnNotify(8, &event); });
  // The type is part of the text, so a failed trade link posts "QZRSysOnConnectFail_1" and
  // observers can tell the links apart.
  sys::NotificationCenter::shared().post(kQzrOnInitFinish,
                                         sys::Param(sys::sprintf("%@_%d", "QZRSysOnConnectFail", ntranstype_)));
}

void qzrMoblieStockComm::handleOpen() {
  // Returns before refreshOpen_ is set, so a link with the balancing bit sends its one request and
  // never runs refresh ticks.
  if (ntranstype_ & kQzrLinkBalancing) {
    sendBalancingRequest();
    return;
  }
  // A new connection starts the refresh grid afresh.
  refreshOpen_ = true;
  // updateSendTimer leaves a running timer alone, so the old one has to end first for the period
  // to count from this opening.
  endsendTimer();
  updateSendTimer();
}

void qzrMoblieStockComm::sendBalancingRequest() {
  sys::Value dict = sys::Value::object();
  setQzrValue(dict, "Version", qzrGetSysFromVer());
  onSendDataAction("2", dict, true);
  qzrCommLog(8, "均衡服务器 发送请求!");
}

// ---- refresh timer ----------------------------------------------------------------------

void qzrMoblieStockComm::setupsendTimerWithTime(double seconds) {
  sys::requireMainThread("qzrMoblieStockComm::setupsendTimerWithTime");
  endsendTimer();
  // A negative period serves as a plain stop, since the old timer has already been ended above.
  if (seconds < 0) return;
  qzrCommLog(8, sys::sprintf("setupsendTimerWithTime %f", seconds));
  // The timer is owned by this object, so its callback must hold the object weakly or neither
  // would be released.
  std::weak_ptr<qzrMoblieStockComm> weak = std::static_pointer_cast<qzrMoblieStockComm>(shared_from_this());
  // Ticks run on the main loop: listeners are pages and views.
  auto timer = sys::Timer::create(
      nullptr, seconds, true,
      [weak] {
        if (auto comm = weak.lock()) comm->OnTimer();
      },
      seconds / 10);
  sendTimer_ = timer;
  timer->start();
}

void qzrMoblieStockComm::endsendTimer() {
  sys::requireMainThread("qzrMoblieStockComm::endsendTimer");
  // Moved out first, so that sendTimer_ is already empty while cancel runs.
  std::shared_ptr<sys::Timer> timer = std::move(sendTimer_);
  sendTimer_.reset();
  if (timer) timer->cancel();
}

bool qzrMoblieStockComm::anyListenerWantsRefresh() const {
  return std::any_of(ayObjList_.begin(), ayObjList_.end(),
                     [](const auto& listener) { return listener->wantsRefreshTicks(); });
}

void qzrMoblieStockComm::updateSendTimer() {
  if (!refreshOpen_ || !anyListenerWantsRefresh()) {
    endsendTimer();
  } else if (!sendTimer_) {
    setupsendTimerWithTime(kRefreshPeriod);
  }
}

bool qzrMoblieStockComm::hasSendTimer() const {
  sys::requireMainThread("qzrMoblieStockComm::hasSendTimer");
  return sendTimer_ != nullptr;
}

void qzrMoblieStockComm::OnTimer() {
  sys::requireMainThread("qzrMoblieStockComm::OnTimer");
  const int32_t interval = qzrRequestTimerInterval();
  if (interval < 1) {
    // With refreshing switched off the count is held at its start, so turning it on later begins a
    // full interval.
    fTimeCount_ = 1.0;
    return;
  }
  // Counting starts at 1, so intervals that are multiples of the 5 second period fire on time: for
  // 10 the count goes 6, 11, and 11 > 10 fires on the second tick. Starting at 0 would need a
  // third. Other intervals round up to the next tick: 12 gives 6, 11, 16 and fires after 15
  // seconds.
  fTimeCount_ += kRefreshPeriod;
  if (fTimeCount_ > interval) {
    fTimeCount_ = 1.0;
    OnRequestData(0, 0);
  }
}

std::optional<uint64_t> qzrMoblieStockComm::OnRequestData(uint64_t, uint64_t) {
  sys::requireMainThread("qzrMoblieStockComm::OnRequestData");
  forEachListener([](qzrSocketDataDelegate& listener) { listener.OnRequestData(0, 0); });
  return 0;
}

// ---- life -------------------------------------------------------------------------------

void qzrMoblieStockComm::freeSocketComm() {
  sys::requireMainThread("qzrMoblieStockComm::freeSocketComm");
  // Makes a second call harmless: an object already freed has nothing left to release.
  if (!bCanSend_) return;
  bCanSend_ = false;
  refreshOpen_ = false;
  // The flags are cleared and the link is moved out before anything is closed, so code reached
  // from the closing finds an object that is already shut. Listeners are kept, for a later
  // onInitGCDDataSocket.
  std::shared_ptr<qzrGCDDataSocket> link = std::move(link_);
  link_.reset();
  forgetRequestsOnWay();
  qzrCommLog(8, "freeSocketComm");
  endsendTimer();
  if (link) {
    link->setDelegate({});
    link->freeDataSocket();
  }
}

void qzrMoblieStockComm::onChangeHostPort(const sys::Notification& notification) {
  sys::requireMainThread("qzrMoblieStockComm::onChangeHostPort");
  // The notification carries the changed link types as a bit mask in decimal text.
  const int32_t mask = sys::intValue(notification.object.asText());
  // Every bit of this object's type must be in the mask. Type 0 is excluded, because the
  // comparison alone would hold for any mask.
  const bool all = (mask & ntranstype_) == ntranstype_ && ntranstype_ != 0;
  // 47 names every link but the balancing one, even though it carries the balancing bit.
  const bool reacts = mask == QZRServerListDeal::kAllLinks ? !(ntranstype_ & kQzrLinkBalancing) : all;
  // Without a link there is nothing to redo, since onInitGCDDataSocket reads the server list when
  // it makes one.
  if (!reacts || !link_) return;
  // The new address must be set before the reconnect, which would otherwise go back to the old
  // server.
  setStockHostPort();
  link_->onDisReconnect();
}
