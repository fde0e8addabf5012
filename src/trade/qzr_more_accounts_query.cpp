/*
 * Asks the trading link for a login record's further accounts and passes one outcome to everybody
 * who asked. Ask either joins the question already out for the record or creates, lists and sends
 * a new one. The answer, a refused send, a lost link and the time-out all end in settle, which
 * runs once, takes the question off both lists and then calls the askers.
 */
#include "trade/qzr_more_accounts_query.h"

#include <algorithm>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_jy_login_info.h"
#include "platform/sys/param.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/thread_rule.h"
#include "platform/sys/value.h"
#include "trade/qzr_jy_login_records.h"
#include "trade/qzr_trade_login_end.h"

namespace {

// The questions out, each kept here (and among the trading link's listeners) until settled.
std::vector<std::shared_ptr<qzrMoreAccountsQuery>>& moreAccountsQuestions() {
  static sys::SharedState<std::vector<std::shared_ptr<qzrMoreAccountsQuery>>> questions("qzrMoreAccountsQuery.out");
  return questions.get();
}

}  // namespace

qzrMoreAccountsQuery::qzrMoreAccountsQuery(std::weak_ptr<qzrJYLoginInfo> record, int32_t number)
    : record_(std::move(record)), number_(number) {}

std::shared_ptr<qzrMoreAccountsQuery> qzrMoreAccountsQuery::Pending(const qzrJYLoginInfo* record) {
  if (!record) return nullptr;
  // A record that has been freed locks to null and cannot match, since null was turned away above.
  for (const auto& question : moreAccountsQuestions())
    if (question->record_.lock().get() == record) return question;
  return nullptr;
}

std::shared_ptr<qzrMoreAccountsQuery> qzrMoreAccountsQuery::Ask(const std::shared_ptr<qzrJYLoginInfo>& record, Done done) {
  sys::requireMainThread("qzrMoreAccountsQuery::Ask");
  if (!record) return nullptr;
  if (auto out = Pending(record.get())) {
    if (done) out->done_.push_back(std::move(done));
    return out;
  }
  auto question = std::make_shared<qzrMoreAccountsQuery>(record, 1);
  if (done) question->done_.push_back(std::move(done));
  // Callback and list entry must be in place before send: a send the link does not take settles at
  // once, so the callbacks then run before Ask returns.
  moreAccountsQuestions().push_back(question);
  question->send();
  return question;
}

void qzrMoreAccountsQuery::send() {
  auto comm = qzrMoblieStockComm::getShareInstance();
  comm->addObj(std::static_pointer_cast<qzrMoreAccountsQuery>(shared_from_this()));
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = qzrMakeReqno(*this, number_);
  fields["tokentype"] = "0";
  if (comm->onSendDataAction("340", fields) == 0) {
    settle({Outcome::NotSent, {}});
    return;
  }
  // Weak, so the watch does not keep alive the question that owns it.
  std::weak_ptr<qzrMoreAccountsQuery> weak = std::static_pointer_cast<qzrMoreAccountsQuery>(shared_from_this());
  watch_.start(comm->dataSocket(), kPatience, [weak](qzrRequestWatch::End) {
    if (auto self = weak.lock()) self->settle({Outcome::NotAnswered, {}});
  });
}

std::optional<uint64_t> qzrMoreAccountsQuery::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (settled_ || !answer || !answer->IsAction("340") || !answer->IsIphoneKey(qzrListenerKey(), number_)) return 0;
  // settle drops the references held by the list and the link, so this one keeps the object alive
  // until the method returns.
  auto keep = shared_from_this();
  const int errorNo = answer->GetErrorNo();
  const std::string message = answer->GetErrorMessage().value_or("");
  if (qzrIsTradeLoginEndingError(errorNo)) {
    // The login is over: the customer is told once, whoever hears it first.
    qzrTradeEndLogin(0, message);
    settle({Outcome::LoginEnded, message});
    return 1;
  }
  if (errorNo < 0) {
    settle({Outcome::Refused, message});
    return 1;
  }
  // Filled before settle, so askers find the new accounts in the record. If the record has gone,
  // the askers still hear Answered.
  if (auto record = record_.lock()) qzrJYLoginSaveMoreAccountToDealerInfo(*record, *answer);
  settle({Outcome::Answered, {}});
  return 1;
}

std::optional<uint64_t> qzrMoreAccountsQuery::OnNotify(uint64_t wParam, const qzrMessageEvent*) {
  if (wParam == static_cast<uint64_t>(kQzrEventConnectFail) && !settled_) {
    auto keep = shared_from_this();
    watch_.linkFailed();
  }
  return 0;
}

void qzrMoreAccountsQuery::settle(Result result) {
  if (settled_) return;
  settled_ = true;
  watch_.stop();
  if (auto comm = qzrMoblieStockComm::getInstance()) comm->removeObj(this);
  auto& out = moreAccountsQuestions();
  // Removed before the callbacks run, so one that calls Ask again starts a new question instead of
  // joining this settled one, whose callbacks would not run again.
  out.erase(std::remove_if(out.begin(), out.end(), [this](const auto& q) { return q.get() == this; }), out.end());
  for (auto& done : std::exchange(done_, {}))
    if (done) done(result);
}
