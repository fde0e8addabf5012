// qzr-sim's push service on the trading role: device-token registration (10120), unique ids
// (44802), device registration (44804), account binding and sign-out (44800, 44801), the
// detail of a push (41048) and the daily push-news receive window (41037 query, 41034 set).
//
// The service keeps the tokens, the devices by unique id, the bound accounts with their push
// ids and one receive window per unique id ("0800"-"2000" until set). The window requests
// carry no unique id: a connection belongs to the device whose unique id it last sent (10120,
// 44802, 44804); a connection that sent none shares the window of the empty id.
//
// The pushes it knows (`simPushMessages`) are the sample payloads of resources/push/: their
// attachments start with the message's "socid" and "type".
//
// Answers run on the simulator's handler threads, so the state is guarded; tests read copies.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_roles.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace sim {

// One push the service sent: what its detail (41048) answers.
struct SimPushMessage {
  std::string socid, type;
  std::string oper, modify;  // 4/24 a stock alert, 4/22 a trade notice, 3 a plain message
  std::string stockcode;     // of a stock alert
  std::string text;          // the message's content
};

const std::vector<SimPushMessage>& simPushMessages();

// A device-token registration (10120).
struct SimPushToken {
  std::string token, deviceType, certType, uniqueId;
};

// A registered device (44804): its facts as sent.
struct SimPushDevice {
  std::string uniqueId, token, deviceType, certType, version;
  std::string platform, model, mobileVersion, resolution;
};

// A receive window as "HHmm" texts.
struct SimPushWindow {
  std::string begin = "0800", end = "2000";
  bool operator==(const SimPushWindow&) const = default;
};

class SimPushService {
public:
  // The state as tests see it.
  std::vector<SimPushToken> tokens() const;                       // in the order registered
  std::optional<SimPushToken> token(const std::string& token) const;
  std::vector<std::string> issuedIds() const;                     // by 44802, in order
  std::optional<SimPushDevice> device(const std::string& uniqueId) const;
  SimPushWindow window(const std::string& uniqueId) const;
  void setWindow(const std::string& uniqueId, SimPushWindow window);
  // The push id of a bound account of a device; nothing when it is not bound.
  std::optional<std::string> pid(const std::string& uniqueId, const std::string& account) const;
  // The sign-outs (44801) as (unique id, account), in order.
  std::vector<std::pair<std::string, std::string>> signOuts() const;
  void clear();

  // The rows' work. `book` names the accounts that may be bound.
  SimAnswer registerToken(const SimRequest& request);              // 10120
  SimAnswer issueUniqueId(const SimRequest& request);              // 44802
  SimAnswer registerDevice(const SimRequest& request);             // 44804
  SimAnswer bindAccount(const SimRequest& request, const SimTradeBook& book);  // 44800
  SimAnswer signOut(const SimRequest& request);                    // 44801
  SimAnswer detail(const SimRequest& request);                     // 41048
  SimAnswer queryWindow(const SimRequest& request);                // 41037
  SimAnswer setWindowFrom(const SimRequest& request);              // 41034

private:
  // The unique id a connection last sent; "" when none. Under the lock.
  std::string deviceOf(ConnectionId connection) const;
  void remember(ConnectionId connection, const std::string& uniqueId);

  mutable std::mutex mutex_;
  std::vector<SimPushToken> tokens_;
  std::vector<std::string> issued_;
  std::map<std::string, SimPushDevice> devices_;
  std::map<std::string, SimPushWindow> windows_;
  std::map<std::pair<std::string, std::string>, std::string> pids_;
  std::vector<std::pair<std::string, std::string>> signOuts_;
  std::map<ConnectionId, std::string> connectionDevices_;
  uint64_t serial_ = 0;
};

// "HHmm" with hour 0-23 and minute 0-59 (one to four digits, read as a number as the client
// sends it: "930" is 09:30).
bool simPushTimeValid(const std::string& text);

std::vector<SimHandlerRow> pushHandlers(std::shared_ptr<SimPushService> service, std::shared_ptr<SimTradeBook> book);

}  // namespace sim
