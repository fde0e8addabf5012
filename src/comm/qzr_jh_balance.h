// The balancing sequence of the server list: connects the balancing link to one balancing
// server after another (list order, wrapping) until one answers action 2, then stores the
// server groups, the balancing servers, the server's date and the update fields in the
// shared server list and calls the caller's completion. At most 2 x N + 1 attempts for N
// balancing servers; an attempt every 6 s, and at once after a connect failure. Every
// attempt runs on the main loop, the only thread that touches the balancing object.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "comm/qzr_gcd_data_socket.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"

// What one balancing answer was and what it carried, once applied by
// qzrApplyBalancingAnswer.
struct QzrBalancingOutcome {
  enum class Kind {
    Other,     // neither action 2 nor 25026: nothing applied
    Refused,   // action 2 or 25026 with a negative ErrorNo: nothing applied
    Finished,  // action 25026 without an error: balancing ends, nothing applied
    Applied,   // action 2 without an error: the lists, the date and the update stored
  };
  Kind kind = Kind::Other;
  // Of an applied answer: "UpdateSign" (0 when absent), "UpdateAddr" and the ErrorMessage
  // (the update's tip), each "" when absent.
  int32_t updateSign = 0;
  std::string updateAddr;
  std::string tip;
};

// Applies a balancing answer to the shared server list: for action 2 without an error, each
// of "Server" (server groups), "ServerMr" (balancing servers) and "BeginDate" (the server's
// date) when present and non-empty, and the update sign, address and tip. Both the balancing
// sequence below and the start-up screen take their answers through here.
QzrBalancingOutcome qzrApplyBalancingAnswer(const qzrNewMSParse& answer);

class QZRServerListJH : public sys::Object, public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  static std::shared_ptr<QZRServerListJH> create();
  std::string className() const override { return "QZRServerListJH"; }

  // Runs a whole sequence, pumping the main loop, then calls done.
  void onSendJHAction(std::function<void()> done);
  // An attempt now, then one every `seconds`.
  void SendJHActionWithTime(double seconds);
  void SendJHAction();
  void OnFinishAction(const sys::Notification& notification);
  // Takes the balancing answer; answers 1 (YES) or 0 (NO, a negative error number).
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void OnJHFinish();
  void endsendTimer();

  bool bJHLoop() const { return bJHLoop_; }
  int32_t nJHCount() const { return nJHCount_; }
  uint64_t nJHMax() const { return nJHMax_; }

private:
  std::shared_ptr<sys::Timer> sendTimer_;
  bool bJHLoop_ = false;
  int32_t nJHCount_ = 0;
  uint64_t nJHMax_ = 0;
  sys::ObserverToken finishObserver_;
};
