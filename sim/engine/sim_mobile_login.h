// qzr-sim's mobile-number system login and friend recommendation, on the trade role:
// 44200 sends a text-message code (fixed per number; the answer's message shows it too, so a
// person can use the demo), 44201 logs in with number and code (a password user of the
// account table may give the password instead) and answers a check key ("password") and a
// log volume, 40100 logs in again from the stored check key (login_Type 0) or password
// (login_Type 1), 20401 checks a log volume (the number's current one answers 0, any other
// -202008 "登录已失效"), 48 recommends the client to a friend's number.
//
// Each login issues a new log volume for its number; the older one stops being current.
// The state lives on the simulator (answers run on its handler threads, so it is guarded).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

class SimMobileLogins {
public:
  // The code a number gets (six digits, fixed per number).
  static std::string codeFor(const std::string& mobile);

  // The number's current log volume and check key; nothing before its first login.
  std::optional<int64_t> logVolume(const std::string& mobile) const;
  std::optional<std::string> checkKey(const std::string& mobile) const;
  // Ends every login: no log volume is current any more (the next 20401 answers -202008).
  void expireAll();
  // Code requests answered so far.
  int codeRequests() const;

  // The rows' work, under the lock.
  SimAnswer requestCode(const SimRequest& request);   // 44200
  SimAnswer codeLogin(const SimRequest& request);     // 44201
  SimAnswer autoLogin(const SimRequest& request);     // 40100
  SimAnswer checkVolume(const SimRequest& request);   // 20401 on the trade role
  SimAnswer recommend(const SimRequest& request);     // 48

private:
  struct User {
    std::string checkKey;
    int64_t logVolume = 0;
  };
  SimAnswer loggedIn(const std::string& mobile);

  mutable std::mutex mutex_;
  std::map<std::string, User> users_;
  int64_t nextVolume_ = 5001;
  int codeRequests_ = 0;
};

// The rows of 44200, 44201, 40100, 48 and 20401. Action 20401 is the index ticker's on the
// quote role: the row answers the trade role's log-volume check and hands every other role's
// request to `otherRoles`.
std::vector<SimHandlerRow> mobileLoginHandlers(std::shared_ptr<SimMobileLogins> state, SimHandler otherRoles);

}  // namespace sim
