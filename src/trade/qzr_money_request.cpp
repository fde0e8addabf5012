#include "trade/qzr_money_request.h"

#include <string>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/param.h"
#include "platform/sys/queue.h"
#include "platform/sys/thread_rule.h"
#include "platform/sys/timer.h"
#include "trade/qzr_trade_login_end.h"

namespace {

// What a kind is called, and where the customer looks to learn what became of it.
struct MoneyKindRow {
  qzrMoneyKind kind;
  const char* noun;
  const char* checkIn;  // empty: nothing to look up, ask again later
};

constexpr MoneyKindRow kMoneyKinds[] = {
    {qzrMoneyKind::Order, "委托", "当日委托"},
    {qzrMoneyKind::Cancel, "撤单", "当日委托"},
    {qzrMoneyKind::Transfer, "转账", "转账流水"},
    {qzrMoneyKind::BankQuery, "查询", ""},
    {qzrMoneyKind::Repay, "还款", "负债"},
    {qzrMoneyKind::Return, "还券", "负债"},
    {qzrMoneyKind::Collateral, "划转", "划转记录"},
    {qzrMoneyKind::Fund, "基金委托", "当日基金委托"},
    {qzrMoneyKind::FundCancel, "撤单", "当日基金委托"},
};

const MoneyKindRow& moneyKindRow(qzrMoneyKind kind) {
  for (const auto& row : kMoneyKinds)
    if (row.kind == kind) return row;
  return kMoneyKinds[0];
}

// The trading link's socket, when there is one.
std::shared_ptr<qzrGCDDataSocket> tradeSocket() {
  auto comm = qzrMoblieStockComm::getInstance();
  return comm ? comm->dataSocket() : nullptr;
}

}  // namespace

qzrMoneyTexts qzrMoneyTextsOf(qzrMoneyKind kind) {
  const MoneyKindRow& row = moneyKindRow(kind);
  const std::string noun = row.noun;
  const std::string checkIn = row.checkIn;
  return {
      noun + "处理中，请稍候",
      "网络未连接，" + noun + "未发送",
      checkIn.empty() ? noun + "结果未知，请稍后再" + noun : noun + "结果未知，请查询" + checkIn + "后再操作",
      noun + "未发送",
  };
}

std::string qzrMoneyLoggedOutText(qzrMoneyKind kind, int64_t pageId) {
  return std::string(qzrTradeLoginNameOf(pageId)) + "已经退出，" + moneyKindRow(kind).noun + "未发送";
}

qzrMoneyRequest::qzrMoneyRequest(std::weak_ptr<qzrMoneyRequestOwner> owner, int64_t key, int32_t number,
                                 std::string action, qzrMoneyKind kind, int64_t pageId)
    : owner_(std::move(owner)), key_(key), number_(number), action_(std::move(action)), kind_(kind), pageId_(pageId) {}

qzrMoneyRequest::~qzrMoneyRequest() {
  if (timer_) timer_->cancel();
}

std::shared_ptr<qzrMoneyRequest> qzrMoneyRequest::watch(std::weak_ptr<qzrMoneyRequestOwner> owner, int64_t key,
                                                        int32_t number, std::string action, qzrMoneyKind kind,
                                                        int64_t pageId) {
  sys::requireMainThread("qzrMoneyRequest::watch");
  auto request = std::make_shared<qzrMoneyRequest>(std::move(owner), key, number, std::move(action), kind, pageId);
  request->start();
  return request;
}

void qzrMoneyRequest::start() {
  std::weak_ptr<qzrMoneyRequest> weak = std::static_pointer_cast<qzrMoneyRequest>(shared_from_this());
  qzrMoblieStockComm::getShareInstance()->addObj(std::static_pointer_cast<qzrMoneyRequest>(shared_from_this()));
  sentOn_ = tradeSocket();
  sentOnLink_ = !sentOn_.expired();
  timer_ = sys::Timer::once(sys::Queue::main(), kAnswerTimeout, [weak] {
    if (auto self = weak.lock()) self->onTimeout();
  });
  linkObserver_ = sys::NotificationCenter::shared().addObserver(
      kQzrLinkStateChangedNotification, [weak](const sys::Notification& notification) {
        auto self = weak.lock();
        auto link = notification.object.asObject<qzrGCDDataSocket>();
        if (!self || !link) return;
        const auto state = static_cast<uint32_t>(notification.userInfo().value(kQzrLinkStateKey, 0u));
        // The link the request went out on is watched even after the client let it go (the
        // links are freed in the background or when the network is off, before they report
        // closed); the link that replaces it tells when the trading link is open again.
        const bool sentOn = link == self->sentOn_.lock();
        const bool current = link == tradeSocket();
        if (sentOn && state != kQzrLinkOpen) self->onLinkState(state);
        else if (current) self->onLinkState(state);
      });
}

bool qzrMoneyRequest::matches(qzrNewMSParse& answer) const {
  if (state_ == State::Done || !answer.IsAction(action_)) return false;
  const std::string text = answer.GetByName("Reqno").value_or("");
  if (text.empty()) return false;
  const qzrNewReqno reqno = qzrNewReqno::reqnoWithString(text);
  return reqno.getIphoneKey() == key_ && reqno.getReqno() == number_;
}

bool qzrMoneyRequest::readable(const qzrNewMSParse& answer) { return answer.HasBodyFields(); }

void qzrMoneyRequest::finish() {
  if (state_ == State::Done) return;
  const bool wasInFlight = state_ == State::InFlight;
  state_ = State::Done;
  if (timer_) timer_->cancel();
  timer_.reset();
  linkObserver_.reset();
  if (auto comm = qzrMoblieStockComm::getInstance()) comm->removeObj(this);
  if (wasInFlight)
    if (auto form = owner()) form->OnMoneyStateChanged();
}

std::optional<uint64_t> qzrMoneyRequest::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !matches(*answer) || !readable(*answer)) return std::nullopt;
  auto form = owner();
  if (form && form->HearsMoneyAnswers()) return std::nullopt;  // the form takes it
  // No form to take it: the customer still learns what the server said.
  auto keep = shared_from_this();
  finish();
  const std::string message = answer->GetErrorMessage().value_or("");
  // A login-ending error ends the login and tells why, once; after an earlier end the request
  // still tells its own refusal.
  const int errorNo = answer->GetErrorNo();
  const bool loginEnded = qzrIsTradeLoginEndingError(errorNo);
  if (loginEnded && qzrTradeEndLogin(pageId_, message)) return 1;
  std::string shown = message;
  if (shown.empty() && errorNo < 0) shown = loginEnded ? kQzrTradeLoginEndedText : qzrMoneyTextsOf(kind_).unknown;
  qzrShowMessage(shown);
  return 1;
}

void qzrMoneyRequest::onTimeout() {
  timer_.reset();
  if (state_ != State::InFlight) return;
  auto keep = shared_from_this();
  // A link let go or replaced since the send counts as lost: the refresh waits for the
  // trading link to be open again.
  const bool open = !linkLost_ && sentOn_.lock() == tradeSocket() && (!sentOnLink_ || tradeSocket());
  if (!open) linkLost_ = true;
  becomeUnknown();
  // The link is still up: what the request changed can be asked at once. A late answer is
  // still taken and shown until the link goes.
  if (open)
    if (auto form = owner()) form->OnMoneyLinkBack(kind_);
}

void qzrMoneyRequest::onLinkState(uint32_t linkState) {
  auto keep = shared_from_this();
  if (linkState != kQzrLinkOpen) {
    if (linkLost_) return;
    linkLost_ = true;
    // Told unknown already at the time-out: what the form asked again then went out on the link
    // now lost, so it asks once more when the link is open again (below).
    if (state_ == State::InFlight) becomeUnknown();
    return;
  }
  if (!linkLost_ || state_ == State::Done) return;
  // Open again after the loss: the form refreshes; the answer of the lost connection is gone.
  auto form = owner();
  finish();
  if (form) form->OnMoneyLinkBack(kind_);
}

void qzrMoneyRequest::becomeUnknown() {
  state_ = State::Unknown;
  if (timer_) timer_->cancel();
  timer_.reset();
  auto form = owner();
  if (form) {
    form->OnMoneyStateChanged();
    form->OnMoneyResultUnknown(kind_);
    return;
  }
  qzrShowMessage(qzrMoneyTextsOf(kind_).unknown);
}
