/*
 * Keeps one list of stock codes per user in a map and answers the requests that change or read it.
 * A request is refused when its MobileCode field is empty. Add, merge and upload create the user's
 * entry when there is none, while delete and download only look it up, so to them a missing entry
 * is an error but an empty list is not. The map is touched under mutex_; upload parses its bytes
 * before taking the lock, and download formats a copy after releasing it.
 */
#include "sim/engine/sim_own_stocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "sim/engine/sim_market.h"

namespace sim {

namespace {

constexpr std::size_t kOwnStockCodeBytes = 6;

SimAnswer ownStockError(std::string message) {
  return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", std::move(message));
}

SimAnswer ownStockDone() { return SimAnswer().set("ErrorNo", "0"); }

// Strips blanks only, not tabs or line ends. An all-blank text gives "", which add, merge and
// upload treat as no code.
std::string trimmedCode(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void removeCode(std::vector<std::string>& codes, const std::string& code) {
  // remove() shifts the kept codes forward in their order and erase() cuts the tail, so repeats go
  // too and a code not held changes nothing.
  codes.erase(std::remove(codes.begin(), codes.end(), code), codes.end());
}

// The stock's name as the server lists it: the exchange, ".", the name.
std::string listedName(const std::string& code, const SimStock* stock) {
  const char* exchange = !code.empty() && (code[0] == '6' || code[0] == '9' || code[0] == '5') ? "SH" : "SZ";
  return std::string(exchange) + "." + (stock ? stock->name : code);
}

}  // namespace

std::optional<std::vector<std::string>> SimOwnStocks::list(const std::string& user) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(user);
  if (it == users_.end()) return std::nullopt;
  return it->second.codes;
}

void SimOwnStocks::setList(const std::string& user, std::vector<std::string> newestFirst) {
  std::lock_guard lock(mutex_);
  users_[user].codes = std::move(newestFirst);
}

void SimOwnStocks::clear() {
  std::lock_guard lock(mutex_);
  users_.clear();
}

SimAnswer SimOwnStocks::sync(const SimRequest& request) {
  const std::string user = request.field("MobileCode");
  if (user.empty()) return ownStockError("手机号未登记");
  const std::string direction = request.field("Direction");
  const std::string volume = request.field("Volume");
  const std::string grid = request.field("Grid");
  std::lock_guard lock(mutex_);
  if (direction == "1") {
    auto it = users_.find(user);
    if (it == users_.end()) return ownStockError("没有自选股");
    removeCode(it->second.codes, trimmedCode(grid));
    return ownStockDone();
  }
  if (direction != "0") return ownStockError("操作方向错误");
  std::vector<std::string>& codes = users_[user].codes;
  if (volume == "0") {
    // Merge: the client's codes the server does not hold follow the server's own.
    std::size_t start = 0;
    // The <= gives the piece after the last comma its turn even when it is empty: "600000," yields
    // "600000" and then "", which is skipped. Once end is the text's size, start becomes size + 1
    // and the loop stops.
    while (start <= grid.size()) {
      std::size_t end = grid.find(',', start);
      if (end == std::string::npos) end = grid.size();
      const std::string code = trimmedCode(std::string_view(grid).substr(start, end - start));
      if (!code.empty() && codes.size() < kMaxCodes && std::find(codes.begin(), codes.end(), code) == codes.end())
        codes.push_back(code);
      start = end + 1;
    }
    return ownStockDone();
  }
  const std::string code = trimmedCode(grid);
  if (code.empty()) return ownStockError("股票代码为空");
  // Removing before inserting moves a code already held to the front instead of listing it twice.
  removeCode(codes, code);
  codes.insert(codes.begin(), code);
  if (codes.size() > kMaxCodes) codes.resize(kMaxCodes);
  return ownStockDone();
}

SimAnswer SimOwnStocks::upload(const SimRequest& request) {
  const std::string user = request.field("MobileCode");
  if (user.empty()) return ownStockError("手机号未登记");
  const std::string bytes = request.field("Grid");
  std::vector<std::string> codes;
  // A tail shorter than six bytes is ignored, so 15 bytes give two codes. Blank slots do not count
  // towards kMaxCodes.
  for (std::size_t at = 0; at + kOwnStockCodeBytes <= bytes.size() && codes.size() < kMaxCodes;
       at += kOwnStockCodeBytes) {
    const std::string code = trimmedCode(std::string_view(bytes).substr(at, kOwnStockCodeBytes));
    if (!code.empty()) codes.push_back(code);
  }
  std::lock_guard lock(mutex_);
  // Only the codes are replaced: the user's download count, and with it the alternation in
  // download(), carries on.
  users_[user].codes = std::move(codes);
  return ownStockDone();
}

SimAnswer SimOwnStocks::download(const SimRequest& request) {
  const std::string user = request.field("MobileCode");
  if (user.empty()) return ownStockError("手机号未登记");
  std::vector<std::string> codes;
  bool named = false;
  {
    std::lock_guard lock(mutex_);
    auto it = users_.find(user);
    if (it == users_.end()) return ownStockError("没有自选股");
    codes = it->second.codes;
    // The count before the increment decides: the first download (0) is unnamed, the second (1) is
    // named.
    named = (it->second.downloads++ % 2) == 1;
  }
  // The rows asked for: from StartPos (from 1), at most MaxCount (all when not given).
  const long start = std::max(1L, std::strtol(request.field("StartPos").c_str(), nullptr, 10));
  const long asked = std::strtol(request.field("MaxCount").c_str(), nullptr, 10);
  const std::size_t total = codes.size();
  // A start past the end gives an empty page. With five codes, StartPos 4 and MaxCount 10, first
  // is 3 and last is min(5, 13) = 5, so two rows go out.
  const std::size_t first = std::min(codes.size(), static_cast<std::size_t>(start - 1));
  std::size_t last = codes.size();
  if (asked > 0) last = std::min(last, first + static_cast<std::size_t>(asked));
  codes = std::vector<std::string>(codes.begin() + static_cast<std::ptrdiff_t>(first),
                                   codes.begin() + static_cast<std::ptrdiff_t>(last));
  std::string grid;
  for (const std::string& code : codes) {
    const SimStock* stock = findSimStock(code);
    grid += listedName(code, stock) + "|" + code;
    if (!named) grid += "|" + std::to_string(stock ? stock->marketType : 0);
    grid += "\r\n";
  }
  SimAnswer answer;
  answer.set("ErrorNo", "0").set("MaxCount", std::to_string(total));
  if (named) answer.set("stocknameindex", "0").set("stockcodeindex", "1");
  answer.set("Grid", grid);
  return answer;
}

// Each handler captures its own shared_ptr, so the lists live as long as one of the rows does.
std::vector<SimHandlerRow> ownStockHandlers(std::shared_ptr<SimOwnStocks> state) {
  return {
      {47, "own stocks: add, delete, merge", [state](const SimRequest& r) { return state->sync(r); }},
      {41, "own stocks: upload", [state](const SimRequest& r) { return state->upload(r); }},
      {56, "own stocks: download", [state](const SimRequest& r) { return state->download(r); }},
  };
}

}  // namespace sim
