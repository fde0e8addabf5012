// The credit ledger's shareholder voting: the meetings of the book file, the voting
// information of a vote code (429 with CREDITTYPE "4") and the votes (440), one per
// shareholder account, vote code and motion.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// Loads shareholder meetings from JSON and lets a credit account look one up and vote on its
// motions. A vote code selects the meeting, and the meeting's account type selects which of the
// account's shareholder numbers may vote. Lookup and voting both take mutex_, roll the day and
// fetch the account before searching meetings_. Accepted votes collect in votes_, which is also
// what a new vote is checked against for duplicates.
SimAnswer voteRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

// A missing key or a value that is not a string reads as empty, so a malformed row does not throw
// here. Callers make sure the value is an object first.
std::string voteText(const sys::Value& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const char* voteChoiceName(int choice) {
  switch (choice) {
    case 1: return "同意";
    case 2: return "反对";
    default: return "弃权";
  }
}

// The motion a typed vote price names ("1", "1.0" and "1.00" name the first), or none.
const SimShareholderMeeting::Motion* voteMotion(const SimShareholderMeeting& m, const std::string& priceText) {
  // Prices are compared in whole hundredths, so a typed "2" and a stored "2.00" both become 200.
  // Empty text needs its own test because strtod leaves end on the terminator there too. The
  // result points into the meeting and lives only as long as it does.
  char* end = nullptr;
  const double price = std::strtod(priceText.c_str(), &end);
  if (priceText.empty() || *end != '\0') return nullptr;
  for (const auto& motion : m.motions)
    if (std::llround(std::atof(motion.price.c_str()) * 100) == std::llround(price * 100)) return &motion;
  return nullptr;
}

}  // namespace

// Rows that are not objects and meetings without a code are dropped, since the code is the lookup
// key; other missing texts stay empty and the meeting is kept.
std::vector<SimShareholderMeeting> simShareholderMeetingsFromJson(const sys::Value& root) {
  std::vector<SimShareholderMeeting> meetings;
  for (const auto& row : root.value("meetings", sys::Value::array())) {
    if (!row.is_object()) continue;
    SimShareholderMeeting m{voteText(row, "code"), voteText(row, "name"), voteText(row, "stock"),
                            voteText(row, "accountType"), {}};
    for (const auto& motion : row.value("motions", sys::Value::array()))
      if (motion.is_object()) m.motions.push_back({voteText(motion, "price"), voteText(motion, "title")});
    if (!m.code.empty()) meetings.push_back(std::move(m));
  }
  return meetings;
}

// Takes mutex_ itself, whereas votingInfo and vote already hold it and search meetings_ directly.
bool SimCreditLedger::isMeeting(const std::string& code) const {
  std::lock_guard lock(mutex_);
  return std::any_of(meetings_.begin(), meetings_.end(), [&](const auto& m) { return m.code == code; });
}

SimAnswer SimCreditLedger::votingInfo(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"StockCode"})) return *missing;
  const std::string code = request.field("StockCode");
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimCreditAccount* a = accountLocked(login.account);
  if (!a) return voteRefusal(-429001, "非信用账户");
  auto m = std::find_if(meetings_.begin(), meetings_.end(), [&](const auto& x) { return x.code == code; });
  if (m == meetings_.end()) return SimAnswer().set("ErrorNo", "0").set("StockCode", code).set("Title", "");
  std::vector<std::vector<std::string>> rows;
  if (auto it = a->shareholders.find(m->accountType); it != a->shareholders.end() && !it->second.empty()) {
    // The holding is looked up by the meeting's stock, not by the vote code in the request. An
    // account holding none still gets its row, with 0 shares.
    const SimCreditHolding* h = a->holding(m->stock);
    rows.push_back({it->second, m->accountType, std::to_string(h ? h->quantity : 0)});
  }
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("StockCode", code)
      .set("Title", m->name)
      .set("CommBatchEntrustInfo", "1")
      .set("Grid", simTradeGrid(rows));
}

// Volume carries the choice here, not a number of shares, and Price carries the motion.
SimAnswer SimCreditLedger::vote(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"StockCode", "Price", "Volume", "WTACCOUNT", "WTACCOUNTTYPE"}))
    return *missing;
  const std::string code = request.field("StockCode");
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimCreditAccount* a = accountLocked(login.account);
  if (!a) return voteRefusal(-440001, "非信用账户");
  auto m = std::find_if(meetings_.begin(), meetings_.end(), [&](const auto& x) { return x.code == code; });
  if (m == meetings_.end()) return voteRefusal(-440002, fmt::format("该证券没有股东大会投票:{}", code));
  const std::string shareholder = request.field("WTACCOUNT");
  const auto holder = a->shareholders.find(m->accountType);
  // The end test must come before holder is dereferenced; the short-circuit order guarantees it.
  if (request.field("WTACCOUNTTYPE") != m->accountType || holder == a->shareholders.end() ||
      holder->second != shareholder)
    return voteRefusal(-440003, "股东账号不正确");
  const SimShareholderMeeting::Motion* motion = voteMotion(*m, request.field("Price"));
  if (!motion) return voteRefusal(-440004, "投票价格不正确,请输入议案编号");
  const std::string volume = request.field("Volume");
  // The text must match exactly, so "01" or "1.0" is refused; 0 marks an invalid choice.
  const int choice = volume == "1" || volume == "2" || volume == "3" ? std::atoi(volume.c_str()) : 0;
  if (choice == 0) return voteRefusal(-440005, "委托数量不正确:1同意,2反对,3弃权");
  // The key uses the motion's stored price, not the typed one, so voting "1" and then "1.00"
  // counts as a repeat. The choice is not part of the key, so a cast vote cannot be changed by
  // voting again.
  const bool voted = std::any_of(votes_.begin(), votes_.end(), [&](const SimShareholderVote& v) {
    return v.shareholder == shareholder && v.code == code && v.motion == motion->price;
  });
  // A motion takes one vote per account: the second is refused (a positive number).
  if (voted) return voteRefusal(440006, fmt::format("议案{}已投票,不能重复投票", motion->price));
  // Appending under the same lock as the duplicate check keeps two simultaneous requests from both
  // being accepted.
  votes_.push_back({a->account, shareholder, code, motion->price, choice});
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("投票成功:{} 议案{} {} {}", m->name, motion->price, motion->title,
                                       voteChoiceName(choice)));
}

// Returns a copy made under the lock, so the caller can read it while new votes arrive.
std::vector<SimShareholderVote> SimCreditLedger::votes() const {
  std::lock_guard lock(mutex_);
  return votes_;
}

}  // namespace sim
