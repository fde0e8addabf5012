/*
 * Answers the mobile login requests from one table of users, keyed by number and guarded by a
 * mutex. A login by code, password or stored key ends in loggedIn, which replaces the number's
 * check key and log volume together. The key lets autoLogin renew the login later, while the
 * volume is what checkVolume compares until a newer login or expireAll retires it. The handler
 * rows share ownership of this state, so a login through one row is seen by the others.
 */
#include "sim/engine/sim_mobile_login.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "sim/engine/sim_accounts.h"

namespace sim {

namespace {

// Counts bytes, so exactly eleven ASCII digits pass. The unsigned char parameter matters because
// isdigit is undefined for negative values.
bool simIsMobileNumber(const std::string& text) {
  return text.size() == 11 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// FNV-1a over the text: the fixed code and the check keys are derived from it.
uint32_t simMobileHash(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

SimAnswer simMobileError(int code, std::string message) {
  return SimAnswer().set("ErrorNo", std::to_string(code)).set("ErrorMessage", std::move(message));
}

}  // namespace

std::string SimMobileLogins::codeFor(const std::string& mobile) {
  // The remainder is below 1000000 and padded with zeros: 4217 becomes "004217". No member is
  // read, so callers may hold the lock or not.
  return fmt::format("{:06d}", simMobileHash(mobile) % 1000000u);
}

std::optional<int64_t> SimMobileLogins::logVolume(const std::string& mobile) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(mobile);
  // Zero marks an expired login, whose entry stays in the table.
  if (it == users_.end() || it->second.logVolume == 0) return std::nullopt;
  return it->second.logVolume;
}

std::optional<std::string> SimMobileLogins::checkKey(const std::string& mobile) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(mobile);
  if (it == users_.end()) return std::nullopt;
  return it->second.checkKey;
}

void SimMobileLogins::expireAll() {
  std::lock_guard lock(mutex_);
  // Only the volumes are cleared. The check keys stay, so an automatic login with login_Type 0
  // still succeeds and issues a new volume.
  for (auto& [mobile, user] : users_) user.logVolume = 0;
}

int SimMobileLogins::codeRequests() const {
  std::lock_guard lock(mutex_);
  return codeRequests_;
}

SimAnswer SimMobileLogins::requestCode(const SimRequest& request) {
  const std::string mobile = request.field("mobile_tel");
  if (!simIsMobileNumber(mobile)) return simMobileError(-1, "手机号码输入有误，请重新输入!");
  std::lock_guard lock(mutex_);
  ++codeRequests_;
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage",
                                             fmt::format("验证码已发送至{}，验证码:{}", mobile, codeFor(mobile)));
}

// A new log volume and check key for the number (the previous volume stops being current).
SimAnswer SimMobileLogins::loggedIn(const std::string& mobile) {
  // The caller must already hold mutex_, which is not recursive. The first login of a number
  // creates its entry here.
  User& user = users_[mobile];
  // The counter is shared by all numbers: the first login gets 5001, the next 5002, whoever makes
  // it.
  user.logVolume = nextVolume_++;
  // Mixing in the volume changes the key at each login, so the key just used for an automatic
  // login is replaced by the one answered.
  user.checkKey = fmt::format("CK{:08X}", simMobileHash(mobile) ^ static_cast<uint32_t>(user.logVolume));
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", "")
      .set("password", user.checkKey)
      .set("LogVolume", std::to_string(user.logVolume));
}

SimAnswer SimMobileLogins::codeLogin(const SimRequest& request) {
  const std::string mobile = request.field("mobile_tel");
  const std::string given = request.field("checkkey");
  if (!simIsMobileNumber(mobile)) return simMobileError(-1, "手机号码输入有误，请重新输入!");
  const SimMobileUser* passwordUser = findSimMobileUser(mobile);
  // The code is recomputed, not looked up, so no earlier requestCode is needed.
  const bool right = (!given.empty() && given == codeFor(mobile)) || (passwordUser && given == passwordUser->password);
  if (!right) return simMobileError(-2, "验证码错误，请重新获取");
  std::lock_guard lock(mutex_);
  return loggedIn(mobile);
}

SimAnswer SimMobileLogins::autoLogin(const SimRequest& request) {
  const std::string mobile = request.field("MobileCode");
  const std::string type = request.field("login_Type");
  if (!simIsMobileNumber(mobile)) return simMobileError(-1, "手机号码输入有误，请重新输入!");
  std::lock_guard lock(mutex_);
  // Stays false for a login_Type other than "0" or "1", which is then refused with -3.
  bool right = false;
  if (type == "1") {
    const SimMobileUser* passwordUser = findSimMobileUser(mobile);
    const std::string password = request.field("password");
    right = passwordUser && !password.empty() && password == passwordUser->password;
  } else if (type == "0") {
    auto it = users_.find(mobile);
    const std::string key = request.field("CheckKEY");
    right = it != users_.end() && !key.empty() && key == it->second.checkKey;
  }
  if (!right) return simMobileError(-3, "自动登录失败，请重新验证手机号码");
  return loggedIn(mobile);
}

SimAnswer SimMobileLogins::checkVolume(const SimRequest& request) {
  const std::string volume = request.field("LogVolume");
  std::lock_guard lock(mutex_);
  // The request is matched by volume alone, so every user is searched. Skipping zero keeps an
  // expired login from matching a sent "0".
  const bool current = !volume.empty() && std::any_of(users_.begin(), users_.end(), [&](const auto& entry) {
    return entry.second.logVolume != 0 && std::to_string(entry.second.logVolume) == volume;
  });
  if (!current) return simMobileError(-202008, "登录已失效");
  return SimAnswer().set("ErrorNo", "0");
}

SimAnswer SimMobileLogins::recommend(const SimRequest& request) {
  const std::string mobile = request.field("StockCode");
  if (mobile.empty()) return simMobileError(-1, "请输入好友的手机号码");
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("推荐短信已发送至{}", mobile));
}

std::vector<SimHandlerRow> mobileLoginHandlers(std::shared_ptr<SimMobileLogins> state, SimHandler otherRoles) {
  return {
      {44200, "system login: code request", [state](const SimRequest& r) { return state->requestCode(r); }},
      {44201, "system login: code login", [state](const SimRequest& r) { return state->codeLogin(r); }},
      {40100, "system login: automatic login", [state](const SimRequest& r) { return state->autoLogin(r); }},
      {48, "friend recommendation", [state](const SimRequest& r) { return state->recommend(r); }},
      {20401, "log-volume check (trade) / index ticker",
       [state, otherRoles](const SimRequest& r) {
         // An empty otherRoles falls back to the unknown-action answer, since calling an empty
         // handler would throw.
         if (r.role == Role::Trade) return state->checkVolume(r);
         return otherRoles ? otherRoles(r) : unknownActionAnswer(r);
       }},
  };
}

}  // namespace sim
