// qzrMoneyRequest: one request that moves money or securities (an order, a cancel, a
// transfer, a repayment, a fund order), watched from the moment the trading link took it
// until the customer has been told what became of it. Its form asks it whether an answer is
// the one awaited; when the answer does not come within the time-out, or the link is lost
// after the send, the form says the outcome is unknown and, once the link is open again,
// refreshes what the request changed. Nothing is ever sent again by it.
//
// The watcher is a listener of the trading link itself, so a request whose form has gone (or
// left the link) is still answered: it then shows the answer's message, or the unknown text,
// on its own. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_request_watch.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"

class qzrNewMSParse;
namespace sys {
class Timer;
}

// What a request moves, which decides how the customer is told about it.
enum class qzrMoneyKind { Order, Cancel, Transfer, BankQuery, Repay, Return, Collateral, Fund, FundCancel };

// The texts of a kind: a second confirmation while one is in flight, a send the link did not
// take (nothing was sent), a send whose answer was lost or late (outcome unknown), and a
// confirmation the end of its login closed (nothing was sent; said after the end's own
// message).
struct qzrMoneyTexts {
  std::string busy;
  std::string refused;
  std::string unknown;
  std::string notSent;
};
qzrMoneyTexts qzrMoneyTextsOf(qzrMoneyKind kind);

// A confirmation answered after the login the page trades under had ended: nothing was sent,
// in words that name that login ("交易登录已经退出，委托未发送", "融资融券登录已经退出，委托未发送"
// on a credit page).
std::string qzrMoneyLoggedOutText(qzrMoneyKind kind, int64_t pageId);

class qzrMoneyRequest;

// The form that sent a watched request.
class qzrMoneyRequestOwner {
public:
  virtual ~qzrMoneyRequestOwner() = default;
  // Whether the form hears the trading link's answers now (it then takes the answer itself).
  virtual bool HearsMoneyAnswers() const = 0;
  // The request left the in-flight state (answered, or its outcome became unknown).
  virtual void OnMoneyStateChanged() = 0;
  // The outcome is unknown: the answer was lost with the link or did not come in time.
  virtual void OnMoneyResultUnknown(qzrMoneyKind kind) = 0;
  // The link is open after an unknown outcome: refresh what the request may have changed.
  virtual void OnMoneyLinkBack(qzrMoneyKind kind) = 0;
};

class qzrMoneyRequest : public sys::Object, public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  // Seconds the answer may take before the outcome counts as unknown: the client's request
  // time-out.
  static constexpr double kAnswerTimeout = kQzrRequestTimeout;

  enum class State {
    InFlight,  // sent, no answer yet
    Unknown,   // the customer was told the outcome is unknown; a late answer is still taken
    Done,      // answered, or nothing more can come
  };

  // Starts watching request `number` of action `action`, sent by the requester `key` from a
  // form of page `pageId` (whose login an answer with a login-ending error ends).
  static std::shared_ptr<qzrMoneyRequest> watch(std::weak_ptr<qzrMoneyRequestOwner> owner, int64_t key,
                                                int32_t number, std::string action, qzrMoneyKind kind,
                                                int64_t pageId);
  ~qzrMoneyRequest() override;
  std::string className() const override { return "qzrMoneyRequest"; }

  // Whether the answer is this request's (requester, number and action).
  bool matches(qzrNewMSParse& answer) const;
  // Whether an answer can tell what became of a request: one with no fields beyond its
  // header (its body came empty or did not inflate) cannot. The request then stays in flight
  // until a readable answer, the time-out or the loss of the link.
  static bool readable(const qzrNewMSParse& answer);
  // The answer was taken: nothing more is awaited.
  void finish();

  State state() const { return state_; }
  bool inFlight() const { return state_ == State::InFlight; }
  qzrMoneyKind kind() const { return kind_; }
  int32_t number() const { return number_; }
  const std::string& action() const { return action_; }

  // The orphan path: the answer when no form takes it (its message; a login-ending error ends
  // the login of the page's kind, qzrTradeEndLogin, and is told once).
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  qzrMoneyRequest(std::weak_ptr<qzrMoneyRequestOwner> owner, int64_t key, int32_t number, std::string action,
                  qzrMoneyKind kind, int64_t pageId);

private:
  void start();
  void onTimeout();
  void onLinkState(uint32_t state);
  // The outcome became unknown: the form (or, without one, a message) says so.
  void becomeUnknown();
  std::shared_ptr<qzrMoneyRequestOwner> owner() const { return owner_.lock(); }

  std::weak_ptr<qzrMoneyRequestOwner> owner_;
  const int64_t key_;
  const int32_t number_;
  const std::string action_;
  const qzrMoneyKind kind_;
  const int64_t pageId_;
  State state_ = State::InFlight;
  bool linkLost_ = false;
  // The link the request was handed to.
  std::weak_ptr<qzrGCDDataSocket> sentOn_;
  bool sentOnLink_ = false;  // false: a test's sink took it, there is no link to watch
  std::shared_ptr<sys::Timer> timer_;
  sys::ObserverToken linkObserver_;
};
