// qzrHTTPSendData: one server request in flight for a web page (the loopback server's ajax
// bridge) or for the push service. It registers with the link's communication object,
// sends, runs a one-shot time-out on the global queue, recognises its own answer by the
// request's "Reqno" text and hands it to its delegate. It ends exactly once: the answer, the
// time-out and the link failure race to end it, and the test of the state and its change
// to "finished" are one atomic step, so the losers do nothing.
//
// The sender keeps the request dictionary it was made with and passes that very dictionary
// to the link, whose header hooks edit it in place (the trading header rewrites "Reqno"):
// the text compared with the answer is the one that went out.
//
// The delegate is held weakly: a requester that goes away while its request waits is never
// called. The link's listener list holds the sender until it ends.
//
// Threads: sending, answers and link failures on the main loop; the time-out fires on the
// global queue, where the delegate's onSenddataError runs; what the end changes on the
// main loop's side (leaving the listener list, the activity indicator, the finish notice)
// is posted there.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_request_watch.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"

namespace sys {
class Timer;
}
class qzrMoblieStockComm;
class qzrNewMSParse;

// What a requester of qzrHTTPSendData implements; each operation is optional: the default
// answers nothing, meaning "not implemented".
class qzrHTTPSendDataDelegate {
public:
  virtual ~qzrHTTPSendDataDelegate() = default;
  // The request ended without an answer: type 0 time-out (on the timer's queue), 1 link
  // failure (on the main loop). `sendData` is the request dictionary.
  virtual std::optional<uint64_t> onSenddataError(const sys::Value* sendData, int type);
  // The request's answer (main loop).
  virtual std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event);
  // The request's answer with the request dictionary; asked first (main loop).
  virtual std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event,
                                               const sys::Value* sendData);
};

class qzrHTTPSendData : public sys::Object, public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  // States: made, sent and waiting, finished (answered, timed out, failed or refused).
  static constexpr int kStateCreated = 0;
  static constexpr int kStateSent = 1;
  static constexpr int kStateFinished = 2;
  // The time-out when none above one second is given.
  static constexpr double kDefaultTimeout = kQzrRequestTimeout;
  // Error types.
  static constexpr int kErrorTimeout = 0;
  static constexpr int kErrorLinkFailed = 1;

  // initWithSendData: keeps the dictionary; no link, no delegate, state 0.
  static std::shared_ptr<qzrHTTPSendData> create(sys::Value sendData);
  ~qzrHTTPSendData() override;
  std::string className() const override { return "qzrHTTPSendData"; }

  const sys::Value& sendData() const { return sendData_; }
  std::shared_ptr<qzrHTTPSendDataDelegate> qzrdelegate() const { return qzrdelegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrHTTPSendDataDelegate> delegate) { qzrdelegate_ = std::move(delegate); }
  // The link's object the request went out on (not kept alive by the sender).
  std::shared_ptr<qzrMoblieStockComm> mobilestock() const { return mobilestock_.lock(); }
  int nSendRecv() const { return nSendRecv_.load(); }
  bool hasSendTimer() const;

  // socketSendData: with the default 30 seconds.
  bool socketSendData(const std::shared_ptr<qzrMoblieStockComm>& comm);
  // Sends on the link (main loop): NO with nothing done for no dictionary, an empty one, no
  // object or no "Action" (any letter case); NO after leaving the list again when the link
  // refuses the request (state 2). Otherwise the finish notice "ShowIndicator=1" goes out,
  // the time-out (seconds; 30 when 1 or less) starts and YES is answered.
  bool socketSendData(const std::shared_ptr<qzrMoblieStockComm>& comm, double seconds);
  // Ends a waiting request with an error of the type (0 time-out, 1 link failure); nothing
  // when it has already ended or was never sent. Any thread.
  void endsendTimer(int type);

  // qzrSocketDataDelegate (main loop): 1 for this request's answer (ends it), else 0.
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Link event 8 ends a waiting request with type 1; 0.
  std::optional<uint64_t> OnNotify(uint64_t wParam, const qzrMessageEvent* event) override;

  // socketSendData:action:sendData:qzrdelegate: (class): the default time-out.
  static bool socketSendData(const std::shared_ptr<qzrMoblieStockComm>& comm, std::string_view action,
                             sys::Value sendData, std::weak_ptr<qzrHTTPSendDataDelegate> delegate);
  // socketSendData:withtimeout:action:sendData:qzrdelegate: (class): stores the action under
  // "Action" (not when none is given), makes a sender of the dictionary for the delegate and
  // sends it.
  static bool socketSendData(const std::shared_ptr<qzrMoblieStockComm>& comm, double seconds,
                             std::optional<std::string_view> action, sys::Value sendData,
                             std::weak_ptr<qzrHTTPSendDataDelegate> delegate);

private:
  explicit qzrHTTPSendData(sys::Value sendData) : sendData_(std::move(sendData)) {}
  // The one step that ends the request: YES for the caller that moved it from 1 to 2.
  bool finish();
  void stopTimer();

  sys::Value sendData_;
  std::weak_ptr<qzrHTTPSendDataDelegate> qzrdelegate_;
  std::weak_ptr<qzrMoblieStockComm> mobilestock_;
  std::atomic<int> nSendRecv_{kStateCreated};
  mutable std::mutex timerLock_;
  std::shared_ptr<sys::Timer> sendTimer_;
};
