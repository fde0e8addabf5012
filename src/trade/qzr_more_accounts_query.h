// qzrMoreAccountsQuery: the question for an ordinary login's further fund accounts (340),
// whose answer fills the login record's more-accounts model (FillFromMoreAccountsAnswer), the
// lists of 资金内转 and the multi-bank transfer forms. The login asks it once it is made and
// goes on without waiting; a multi-bank form that opens while the record has no such accounts
// asks it again. One question per login record is out at a time: whoever asks meanwhile waits
// on that one, so a form that opens while the login's question is out sends no second one.
//
// The question listens to the trading link itself, so its answer is taken also when the page
// that asked has gone. It is settled by its answer (or refusal), by a send the link does not
// take, by the loss of the link it went out on, or by kPatience seconds without an answer;
// every asker then hears how. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_request_watch.h"
#include "platform/sys/object.h"

class qzrJYLoginInfo;
class qzrNewMSParse;

class qzrMoreAccountsQuery : public sys::Object, public qzrSocketDataDelegate, public QzrListenerKey {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  // Seconds a question may go unanswered before it counts as not answered.
  static constexpr double kPatience = 10;

  enum class Outcome {
    Answered,     // the model is filled from the answer
    Refused,      // the server refused it (its words in `message`)
    NotSent,      // the trading link did not take it
    NotAnswered,  // its link was lost, or no answer came within kPatience
    LoginEnded,   // the answer ended the login (told by qzrTradeEndLogin)
  };
  struct Result {
    Outcome outcome = Outcome::NotAnswered;
    std::string message;
  };
  using Done = std::function<void(const Result&)>;

  // Asks the further fund accounts of the ordinary login `record`, unless a question for it
  // is out; `done` (may be empty) runs once that question is settled, after the model was
  // filled. The question out for the record, or nullptr without a record.
  static std::shared_ptr<qzrMoreAccountsQuery> Ask(const std::shared_ptr<qzrJYLoginInfo>& record, Done done = {});
  // The question out for the record, or nullptr.
  static std::shared_ptr<qzrMoreAccountsQuery> Pending(const qzrJYLoginInfo* record);

  qzrMoreAccountsQuery(std::weak_ptr<qzrJYLoginInfo> record, int32_t number);
  std::string className() const override { return "qzrMoreAccountsQuery"; }

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  std::optional<uint64_t> OnNotify(uint64_t wParam, const qzrMessageEvent* event) override;

private:
  void send();
  void settle(Result result);

  std::weak_ptr<qzrJYLoginInfo> record_;
  const int32_t number_;
  std::vector<Done> done_;
  // kPatience, and the link the question went out on, whose loss leaves it without an answer.
  qzrRequestWatch watch_;
  bool settled_ = false;
};
