/*
 * Answers the push requests from in-memory tables that link tokens, devices, accounts and receive
 * windows through a device's unique id. Requests that carry or create such an id also record it
 * for their connection, and later requests without one fall back on that record, so what a
 * connection sent earlier decides which device a window request or a binding applies to. The
 * tables share one mutex, taken once in each public method that uses them. The message catalogue
 * is constant and is read without it.
 */
#include "sim/engine/sim_push.h"

#include <cctype>
#include <functional>

#include <fmt/format.h>

#include "sim/engine/sim_accounts.h"

namespace sim {

namespace {

SimAnswer pushOk(std::string message = {}) {
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", std::move(message));
}

SimAnswer pushError(std::string message) { return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", std::move(message)); }

// The push id of an account on a device: stable for the pair, so a second binding answers
// the same id.
std::string pushIdFor(const std::string& uniqueId, const std::string& account) {
  // The "|" keeps pairs such as ("ab", "c") and ("a", "bc") from joining into the same text.
  // std::hash promises equal results only within one run of the program, so the id should not be
  // kept across runs. The cast below takes the low 32 bits, which fill the eight hex digits.
  const std::size_t h = std::hash<std::string>{}(uniqueId + "|" + account);
  return fmt::format("PID{:08X}", static_cast<uint32_t>(h));
}

bool pushAllDigits(const std::string& text) {
  if (text.empty()) return false;
  // isdigit() is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

const std::vector<SimPushMessage>& simPushMessages() {
  static const std::vector<SimPushMessage> messages = {
      {"A20261215001", "1", "4", "24", "600000", "浦发银行(600000)涨幅超过5%"},
      {"T20261215001", "2", "4", "22", "", "您的委托已成交:买入浦发银行(600000)1000股"},
      {"M20261215001", "3", "3", "0", "", "汇泽速递:今日市场要闻已更新"},
  };
  return messages;
}

bool simPushTimeValid(const std::string& text) {
  // Limiting the text to four digits before stoi() also rules out an overflow exception.
  if (!pushAllDigits(text) || text.size() > 4) return false;
  const int v = std::stoi(text);
  // The last two digits are the minute and the rest the hour: "930" gives 9 and 30, "5" gives 0
  // and 5, while "60" fails as minute 60 and "2400" as hour 24.
  return v / 100 <= 23 && v % 100 <= 59;
}

std::vector<SimPushToken> SimPushService::tokens() const {
  std::lock_guard lock(mutex_);
  return tokens_;
}

std::optional<SimPushToken> SimPushService::token(const std::string& token) const {
  std::lock_guard lock(mutex_);
  for (const SimPushToken& t : tokens_)
    if (t.token == token) return t;
  return std::nullopt;
}

std::vector<std::string> SimPushService::issuedIds() const {
  std::lock_guard lock(mutex_);
  return issued_;
}

std::optional<SimPushDevice> SimPushService::device(const std::string& uniqueId) const {
  std::lock_guard lock(mutex_);
  auto it = devices_.find(uniqueId);
  if (it == devices_.end()) return std::nullopt;
  return it->second;
}

SimPushWindow SimPushService::window(const std::string& uniqueId) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(uniqueId);
  // An id without a window gets the default one, and nothing is stored for it.
  return it == windows_.end() ? SimPushWindow{} : it->second;
}

void SimPushService::setWindow(const std::string& uniqueId, SimPushWindow window) {
  std::lock_guard lock(mutex_);
  // Stores the window unchecked; the time check for client requests is in setWindowFrom().
  windows_[uniqueId] = std::move(window);
}

std::optional<std::string> SimPushService::pid(const std::string& uniqueId, const std::string& account) const {
  std::lock_guard lock(mutex_);
  auto it = pids_.find({uniqueId, account});
  if (it == pids_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, std::string>> SimPushService::signOuts() const {
  std::lock_guard lock(mutex_);
  return signOuts_;
}

void SimPushService::clear() {
  // serial_ is left alone, so unique ids issued after a clear do not repeat those issued before
  // it.
  std::lock_guard lock(mutex_);
  tokens_.clear();
  issued_.clear();
  devices_.clear();
  windows_.clear();
  pids_.clear();
  signOuts_.clear();
  connectionDevices_.clear();
}

// Takes no lock itself: the callers already hold mutex_, and locking a std::mutex twice on one
// thread is undefined.
std::string SimPushService::deviceOf(ConnectionId connection) const {
  auto it = connectionDevices_.find(connection);
  return it == connectionDevices_.end() ? std::string() : it->second;
}

void SimPushService::remember(ConnectionId connection, const std::string& uniqueId) {
  // An empty id leaves the connection's earlier one in place.
  if (!uniqueId.empty()) connectionDevices_[connection] = uniqueId;
}

SimAnswer SimPushService::registerToken(const SimRequest& request) {
  const std::string token = request.field("devicetoken");
  if (token.empty()) return pushError("缺少设备令牌");
  std::lock_guard lock(mutex_);
  SimPushToken entry{token, request.field("devicetype"), request.field("certtype"), request.field("uniqueid")};
  // Must come before entry is moved into tokens_ below.
  remember(request.connection, entry.uniqueId);
  if (!entry.uniqueId.empty()) {
    // A device that is already registered takes over the new token; an unknown id creates no
    // device here.
    if (auto it = devices_.find(entry.uniqueId); it != devices_.end()) it->second.token = token;
  }
  // A known token is overwritten where it stands, so tokens_ holds one entry per token and keeps
  // the order of first registration.
  for (SimPushToken& t : tokens_) {
    if (t.token == token) {
      t = std::move(entry);
      return pushOk();
    }
  }
  tokens_.push_back(std::move(entry));
  return pushOk();
}

SimAnswer SimPushService::issueUniqueId(const SimRequest& request) {
  std::lock_guard lock(mutex_);
  // The counter is raised under the lock, so two handler threads cannot issue the same id. The
  // first one is QZRU00000001.
  const std::string id = fmt::format("QZRU{:08d}", ++serial_);
  issued_.push_back(id);
  remember(request.connection, id);
  return pushOk().set("uniqueid", id);
}

SimAnswer SimPushService::registerDevice(const SimRequest& request) {
  const std::string id = request.field("uniqueid");
  const std::string token = request.field("devicetoken");
  if (id.empty()) return pushError("缺少设备编号");
  if (token.empty()) return pushError("缺少设备令牌");
  std::lock_guard lock(mutex_);
  // An id from an earlier run of the service is taken as it is: the device keeps its id.
  devices_[id] = SimPushDevice{id,
                               token,
                               request.field("devicetype"),
                               request.field("certtype"),
                               request.field("version"),
                               request.field("platform"),
                               request.field("model"),
                               request.field("mobileversion"),
                               request.field("resolution")};
  // Links a token that was registered earlier, perhaps without an id, to this device. A token not
  // yet in tokens_ gets no entry here.
  for (SimPushToken& t : tokens_)
    if (t.token == token) t.uniqueId = id;
  remember(request.connection, id);
  return pushOk();
}

SimAnswer SimPushService::bindAccount(const SimRequest& request, const SimTradeBook& book) {
  const std::string account = request.field("account");
  if (account.empty()) return pushError("缺少资金账号");
  // One of the two lookups finding the account is enough.
  if (!book.customer(account) && !findSimAccount(account)) return pushError("资金账号不存在");
  std::lock_guard lock(mutex_);
  std::string id = request.field("uniqueid");
  // The request's own id wins; the connection's remembered id is the fallback, and a binding with
  // neither is refused. The id used is remembered, so later window requests on this connection
  // apply to the same device.
  if (id.empty()) id = deviceOf(request.connection);
  if (id.empty()) return pushError("设备未注册");
  remember(request.connection, id);
  const std::string pid = pushIdFor(id, account);
  pids_[{id, account}] = pid;
  return pushOk().set("PID", pid);
}

SimAnswer SimPushService::signOut(const SimRequest& request) {
  const std::string account = request.field("Account");
  if (account.empty()) return pushError("缺少资金账号");
  std::lock_guard lock(mutex_);
  std::string id = request.field("uniqueid");
  if (id.empty()) id = deviceOf(request.connection);
  // Erasing a pair that was never bound does nothing, and the sign-out is still recorded and
  // answered as done, with an empty id when the device is unknown.
  pids_.erase({id, account});
  signOuts_.emplace_back(id, account);
  return pushOk();
}

SimAnswer SimPushService::detail(const SimRequest& request) {
  const std::string socid = request.field("socid");
  for (const SimPushMessage& m : simPushMessages()) {
    if (m.socid != socid) continue;
    SimAnswer answer = pushOk().set("oper", m.oper).set("modify", m.modify);
    if (!m.stockcode.empty()) answer.set("stockcode", m.stockcode);
    return answer.set("content", m.text);
  }
  // An unknown message answers -2, where the other failures here answer -1.
  return SimAnswer().set("ErrorNo", "-2").set("ErrorMessage", fmt::format("消息不存在:{}", socid));
}

SimAnswer SimPushService::queryWindow(const SimRequest& request) {
  std::lock_guard lock(mutex_);
  const std::string id = deviceOf(request.connection);
  auto it = windows_.find(id);
  const SimPushWindow w = it == windows_.end() ? SimPushWindow{} : it->second;
  return pushOk().set("begindate", w.begin).set("enddate", w.end);
}

SimAnswer SimPushService::setWindowFrom(const SimRequest& request) {
  const std::string begin = request.field("begindate");
  const std::string end = request.field("enddate");
  // Both times are checked before anything is stored, so one bad value leaves the old window as it
  // was. Their order is not compared: 2200 to 0600 is accepted. The texts are kept as sent, so
  // "930" is not padded.
  if (!simPushTimeValid(begin) || !simPushTimeValid(end)) return pushError("接收时间格式不正确");
  std::lock_guard lock(mutex_);
  windows_[deviceOf(request.connection)] = SimPushWindow{begin, end};
  return pushOk("设置成功");
}

std::vector<SimHandlerRow> pushHandlers(std::shared_ptr<SimPushService> service, std::shared_ptr<SimTradeBook> book) {
  auto row = [&service](int action, std::string_view name, SimAnswer (SimPushService::*work)(const SimRequest&)) {
    // The inner lambda copies the shared_ptr although row holds it by reference, so the handlers
    // stay valid after this function returns.
    return SimHandlerRow{action, name, [service, work](const SimRequest& r) { return ((*service).*work)(r); }};
  };
  std::vector<SimHandlerRow> rows;
  rows.push_back(row(10120, "push device token", &SimPushService::registerToken));
  rows.push_back(row(44802, "push unique id", &SimPushService::issueUniqueId));
  rows.push_back(row(44804, "push device registration", &SimPushService::registerDevice));
  // bindAccount() also needs the trade book, so it does not fit the member pointer that row takes;
  // its handler shares ownership of the book as well.
  rows.push_back({44800, "push account binding",
                  [service, book](const SimRequest& r) { return service->bindAccount(r, *book); }});
  rows.push_back(row(44801, "push trading sign-out", &SimPushService::signOut));
  rows.push_back(row(41048, "push detail", &SimPushService::detail));
  rows.push_back(row(41037, "push-news receive window", &SimPushService::queryWindow));
  rows.push_back(row(41034, "set push-news receive window", &SimPushService::setWindowFrom));
  return rows;
}

}  // namespace sim
