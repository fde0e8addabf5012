// qzr-sim's own-stock sync on the quote role: one server list per user (the request's
// "MobileCode" header field), newest first. Action 47 adds one code (Direction "0", Volume
// "999"), deletes one (Direction "1", Volume "0") or merges a comma-joined list into the
// server's (Direction "0", Volume "0": the server's codes keep their order, the client's
// new ones follow in the client's order); 41 replaces the list from 6-byte blank-padded
// codes; 56 answers the list from StartPos (from 1) for at most MaxCount rows in a Grid of
// name, code and market type rows, with the list's whole length in MaxCount. Every other
// download of a user names its columns (stocknameindex, stockcodeindex) and leaves the
// type out; the others give no indices, so the client's column fallback is used.
//
// The lists live on the simulator (answers run on its handler threads, so they are guarded).
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

class SimOwnStocks {
public:
  // Codes a user's list holds at most: an add beyond it drops the oldest, a merge or an
  // upload keeps the first ones.
  static constexpr std::size_t kMaxCodes = 500;

  // The user's list, newest first; nothing for a user without one.
  std::optional<std::vector<std::string>> list(const std::string& user) const;
  void setList(const std::string& user, std::vector<std::string> newestFirst);
  void clear();

  // The rows' work, under the lock.
  SimAnswer sync(const SimRequest& request);      // 47
  SimAnswer upload(const SimRequest& request);    // 41
  SimAnswer download(const SimRequest& request);  // 56

private:
  struct User {
    std::vector<std::string> codes;  // newest first
    int downloads = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::string, User> users_;
};

std::vector<SimHandlerRow> ownStockHandlers(std::shared_ptr<SimOwnStocks> state);

}  // namespace sim
