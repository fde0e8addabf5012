// qzrMoblieStockComm: what pages, views and services use to talk to one server role. One
// shared instance per link type owns one server link, keeps its listeners, adds the
// client's header fields to every request (hooks by name), parses each answer and offers
// it to every listener, runs the refresh timer that asks listeners to request again (only
// while its link is open and a listener wants refresh ticks), and reconnects when the
// server list announces a new address.
//
// Listeners are offered answers, refresh ticks and failures from a snapshot of the list;
// one removed before its turn is skipped, so a listener removing itself never makes
// another miss a call. The list holds its listeners strongly (a listener called stays alive
// until its call returns); a listener removes itself before it goes away, and the page
// framework removes whatever a closed page left behind (removeFromEveryList).
//
// Threads: an object and its listeners live on the main thread. Every instance operation
// checks that it runs there; its link reports events, heartbeat ticks and failures to it
// through the main loop, and the refresh timer ticks on the main loop. Only the shared-
// instance getters and frees may be called from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"

class qzrMoblieStockComm : public sys::Object, public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;

  // Shared instances, made on first use (never connecting).
  static std::shared_ptr<qzrMoblieStockComm> getShareInstance();    // trade (1)
  static std::shared_ptr<qzrMoblieStockComm> getSharehqInstance();  // quotes (16)
  static std::shared_ptr<qzrMoblieStockComm> getSharezxInstance();  // information (8)
  static std::shared_ptr<qzrMoblieStockComm> getSharekhInstance();  // account opening (32)
  static std::shared_ptr<qzrMoblieStockComm> getSharejhInstance();  // balancing (4)
  // The shared instances as they are, never made here.
  static std::shared_ptr<qzrMoblieStockComm> getInstance();
  static std::shared_ptr<qzrMoblieStockComm> gethqInstance();
  static std::shared_ptr<qzrMoblieStockComm> getzxInstance();
  static std::shared_ptr<qzrMoblieStockComm> getkhInstance();
  static std::shared_ptr<qzrMoblieStockComm> getjhInstance();
  static void freeShareInstance();
  static void freeSharehqInstance();
  static void freeSharezxInstance();
  static void freeSharekhInstance();
  static void freeSharejhInstance();
  // Frees quotes, trade, balancing, information, account opening.
  static void freeAllCommInstance();
  // Drops the links of the existing objects; objects and listeners stay.
  static void freeAllInstanceSocket();
  // Remakes the links of the existing objects except the balancing one.
  static void getAllInstance();

  // Use the getters; a plain object is made by `create` (tests, the balancing sequence).
  qzrMoblieStockComm();
  ~qzrMoblieStockComm() override;
  static std::shared_ptr<qzrMoblieStockComm> create(int32_t transType);
  std::string className() const override { return "qzrMoblieStockComm"; }

  void setTranstype(int32_t transType) { ntranstype_ = transType; }
  int32_t ntranstype() const { return ntranstype_; }
  bool bCanSend() const;
  double fTimeCount() const;
  // The link, or nullptr before it is made.
  std::shared_ptr<qzrGCDDataSocket> dataSocket() const;

  void onInitGCDDataSocket();
  bool setStockHostPort();
  std::string getTransTypeHost() const;
  int32_t getTransTypePort() const;

  void addObj(const std::shared_ptr<qzrSocketDataDelegate>& listener);
  void removeObj(const qzrSocketDataDelegate* listener);
  std::size_t listenerCount() const;
  bool hasListener(const qzrSocketDataDelegate* listener) const;
  // Removes the listener from the list of every shared object; how many lists held it.
  static std::size_t removeFromEveryList(const qzrSocketDataDelegate* listener);

  // The object's own requester key, for requests it makes itself (the diagnostic report).
  std::int64_t qzrListenerKey() const { return requesterKey_.qzrListenerKey(); }

  // Sends a request; the send tag or 0.
  uint64_t onSendDataAction(std::string_view action, sys::Value& dict, bool bShowProcess = true);

  // Tests only: a sink that takes every request (action and finished dictionary, header
  // fields added) instead of the link, which is then never made; it answers the send tag.
  // An empty function puts the link back.
  using SendSink = std::function<uint64_t(std::string_view action, const sys::Value& dict)>;
  void setSendSink(SendSink sink);

  std::optional<uint64_t> OnCommNotify(int64_t eventType, const qzrMessageEvent* event) override;
  std::optional<uint64_t> OnRequestOnline() override;
  std::optional<uint64_t> OnRequestData(uint64_t wParam, uint64_t lParam) override;
  // The object does nothing with the link's write-completed events.
  bool wantsWriteEvents() const override { return false; }

  // Refresh timer, on the main loop. The object arms it itself when its link opens and a
  // listener wants refresh ticks (wantsRefreshTicks), arms it when such a listener joins
  // the open link, and ends it when the last one leaves or the link fails.
  void setupsendTimerWithTime(double seconds);
  void endsendTimer();
  bool hasSendTimer() const;
  void OnTimer();

  void freeSocketComm();
  void onChangeHostPort(const sys::Notification& notification);

  // The refresh period of the timer, in seconds.
  static constexpr double kRefreshPeriod = 5;

private:
  void init();
  template <class Fn>
  void forEachListener(Fn&& fn);
  void handleAnswer(const qzrMessageEvent& event);
  void handleConnectFail(const qzrMessageEvent& event);
  void handleOpen();
  void sendBalancingRequest();
  bool anyListenerWantsRefresh() const;
  // Arms the refresh timer when the link is open and a listener wants ticks, else ends it;
  // a running timer keeps its grid.
  void updateSendTimer();
  void forgetRequestsOnWay();
  static std::shared_ptr<qzrMoblieStockComm> sharedOf(int32_t transType, bool make);
  static void freeShared(int32_t transType);

  std::shared_ptr<qzrGCDDataSocket> link_;
  int32_t ntranstype_ = 1;
  bool bCanSend_ = true;
  std::vector<std::shared_ptr<qzrSocketDataDelegate>> ayObjList_;
  std::shared_ptr<sys::Timer> sendTimer_;
  double fTimeCount_ = 1.0;
  bool refreshOpen_ = false;  // the link opened and has not failed since: refresh may run
  std::size_t requestsOnWay_ = 0;  // sent on this link, not yet answered (heartbeats aside)
  sys::ObserverToken hostPortObserver_;
  QzrListenerKey requesterKey_;
  SendSink sendSink_;
};
