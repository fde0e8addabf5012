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

#include "comm/qzr_gcd_data_socket.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"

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
