/*
 * Tries balancing servers in turn until one answers, and copies what the answer carries into the
 * shared server list. A sequence blocks its caller while pumping the main loop, and attempts,
 * connect failures and answers all run inside that pump. They meet in one flag, bJHLoop_: clearing
 * it ends the wait, after which the clean-up runs and the caller's completion is called. Applying
 * an answer is a free function, so it works without a running sequence.
 */
#include "comm/qzr_jh_balance.h"

#include <optional>
#include <string>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_notification_names.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/text.h"
#include "platform/sys/timer.h"

namespace {
constexpr double kAttemptInterval = 6;
constexpr double kLastAttemptWait = 0.01;
constexpr std::string_view kConnectFailPrefix = "QZRSysOnConnectFail";
}  // namespace

std::shared_ptr<QZRServerListJH> QZRServerListJH::create() { return std::make_shared<QZRServerListJH>(); }

void QZRServerListJH::onSendJHAction(std::function<void()> done) {
  auto list = QZRServerListDeal::getShareClass();
  nJHCount_ = 0;
  // Without a list the maximum is 0, which still allows one attempt (2 x 0 + 1).
  nJHMax_ = list ? list->ayJHAddList().size() : 0;
  bJHLoop_ = true;
  std::weak_ptr<QZRServerListJH> weak = std::static_pointer_cast<QZRServerListJH>(shared_from_this());
  // Registered before the first attempt so that its failure is heard too. The callback holds a
  // weak pointer because this object keeps the token; a strong one could keep the object alive
  // through itself.
  finishObserver_ = sys::NotificationCenter::shared().addObserver(
      kQzrOnInitFinish, [weak](const sys::Notification& notification) {
        if (auto self = weak.lock()) self->OnFinishAction(notification);
      });
  SendJHActionWithTime(kAttemptInterval);
  // The loop runs until an answer, a failure or the end of the last attempt ends the
  // sequence; it looks after every pass of work (answers, connect failures, timers).
  sys::MainLoop::shared().runUntil([this] { return !bJHLoop_; }, -1);
  OnJHFinish();
  if (done) done();
}

// Replaces any running timer, so after a connect failure the next tick is a full interval away
// from the new attempt. A negative time, or a sequence that has ended, only stops the timer.
void QZRServerListJH::SendJHActionWithTime(double seconds) {
  endsendTimer();
  if (seconds < 0 || !bJHLoop_) return;
  SendJHAction();
  std::weak_ptr<QZRServerListJH> weak = std::static_pointer_cast<QZRServerListJH>(shared_from_this());
  // On the main loop: the balancing object is released and made again by each attempt.
  sendTimer_ = sys::Timer::create(
      nullptr, seconds, true,
      [weak] {
        if (auto self = weak.lock()) self->SendJHAction();
      },
      seconds / 10);
  sendTimer_->start();
}

void QZRServerListJH::SendJHAction() {
  // Connect failures come back faster than the sequence's loop looks at the count, so the
  // limit of 2 x N + 1 attempts is kept here too.
  if (!bJHLoop_) return;
  // With N = 2, calls 1 to 5 make attempts; a sixth finds the count at 5, above 4, and ends the
  // sequence without connecting.
  if (static_cast<uint64_t>(nJHCount_) > 2 * nJHMax_) {
    bJHLoop_ = false;  // the last attempt has ended: so has the sequence
    return;
  }
  ++nJHCount_;
  if (static_cast<uint64_t>(nJHCount_) > 2 * nJHMax_) {
    // The last attempt: it has a short while to be refused or answered, then the sequence ends.
    std::weak_ptr<QZRServerListJH> weak = std::static_pointer_cast<QZRServerListJH>(shared_from_this());
    // Posted with this object as owner so that OnJHFinish can cancel it; left pending, it could
    // end a later sequence on the same object.
    sys::MainLoop::shared().postAfter(
        kLastAttemptWait,
        [weak] {
          if (auto self = weak.lock()) self->bJHLoop_ = false;
        },
        this);
  }
  // The first attempt uses the current address; each later one moves on first.
  if (nJHCount_ >= 2) {
    if (auto list = QZRServerListDeal::getShareClass()) list->GetNextAddress(QZRServerListDeal::kBalancing, false);
  }
  qzrMoblieStockComm::freeSharejhInstance();
  auto comm = qzrMoblieStockComm::getSharejhInstance();
  comm->addObj(std::static_pointer_cast<QZRServerListJH>(shared_from_this()));
  comm->onInitGCDDataSocket();
}

void QZRServerListJH::OnFinishAction(const sys::Notification& notification) {
  const std::string& text = notification.object.asText();
  // The text must hold the prefix, one separator character and at least one more character, which
  // is read as the number of type bits.
  if (!text.starts_with(kConnectFailPrefix) || text.size() <= kConnectFailPrefix.size() + 1) return;
  const int32_t type = sys::intValue(std::string_view(text).substr(kConnectFailPrefix.size() + 1));
  if (type & QZRServerListDeal::kBalancing) SendJHActionWithTime(kAttemptInterval);
}

QzrBalancingOutcome qzrApplyBalancingAnswer(const qzrNewMSParse& answer) {
  QzrBalancingOutcome outcome;
  const bool redirect = answer.IsAction("25026");
  if (!redirect && !answer.IsAction("2")) return outcome;
  // Tested before the redirect case, so a 25026 with a negative error number is refused, not
  // finished.
  if (answer.GetErrorNo() < 0) {
    outcome.kind = QzrBalancingOutcome::Kind::Refused;
    return outcome;
  }
  if (redirect) {
    outcome.kind = QzrBalancingOutcome::Kind::Finished;
    return outcome;
  }
  outcome.kind = QzrBalancingOutcome::Kind::Applied;
  const std::optional<std::string> sign = answer.GetByName("UpdateSign");
  outcome.updateSign = sign ? sys::intValue(*sign) : 0;
  outcome.updateAddr = answer.GetByName("UpdateAddr").value_or("");
  outcome.tip = answer.GetErrorMessage().value_or("");
  if (auto list = QZRServerListDeal::getShareClass()) {
    const std::string server = answer.GetByName("Server").value_or("");
    if (!server.empty()) list->SetServerList(server);
    const std::string balancing = answer.GetByName("ServerMr").value_or("");
    if (!balancing.empty()) list->SetQzrJHServer(balancing);
    const std::string date = answer.GetByName("BeginDate").value_or("");
    if (!date.empty()) QZRServerListDeal::SetJHSysDate(sys::longLongValue(date));
    list->setNUpdateSign(answer.GetIntByName("UpdateSign"));
    // Address and tip are stored even when empty, replacing those of an earlier answer.
    list->setStrUpdateAdd(outcome.updateAddr);
    list->setStrUpdateMsg(outcome.tip);
  }
  return outcome;
}

std::optional<uint64_t> QZRServerListJH::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 1;
  switch (qzrApplyBalancingAnswer(*answer).kind) {
    case QzrBalancingOutcome::Kind::Other:
      return 1;
    case QzrBalancingOutcome::Kind::Refused:
      // A refusal ends the whole sequence; the next server is not tried.
      OnJHFinish();
      return 0;
    case QzrBalancingOutcome::Kind::Finished:
    case QzrBalancingOutcome::Kind::Applied:
      OnJHFinish();
      return 1;
  }
  return 1;
}

// Runs twice when an answer ends the sequence: from OnCommNotify, then after the loop in
// onSendJHAction. Each step must therefore tolerate being repeated.
void QZRServerListJH::OnJHFinish() {
  bJHLoop_ = false;
  sys::MainLoop::shared().cancelDelayed(this);
  finishObserver_.reset();
  endsendTimer();
  if (auto comm = qzrMoblieStockComm::getjhInstance()) comm->removeObj(this);
  qzrMoblieStockComm::freeSharejhInstance();
}

void QZRServerListJH::endsendTimer() {
  if (sendTimer_) sendTimer_->cancel();
  sendTimer_.reset();
}
