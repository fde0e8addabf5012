/*
 * Answers the third-board requests from authored securities and offers, with share positions kept
 * here and cash kept in the SimTradeBook. A request arrives through a guarded handler row, takes
 * mutex_ and, except for quotes, first rolls the sim day so that yesterday's orders are gone.
 * placeOrder then either fills the order through fillLocked or freezes the cash or shares it
 * needs; cancel and the end of the day release them through closeOpenOrderLocked. Methods ending
 * in Locked expect mutex_ to be held, and since it is not recursive, code holding it must not call
 * the public methods.
 */
#include "sim/engine/trade/sim_trade_third_board.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "sim/engine/sim_decimal.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_queries.h"

namespace sim {

namespace {

constexpr int64_t kSBLot = 1000;
// Third-board prices have two decimals.
constexpr int kSBPriceDecimals = 2;
// Both the key of a customer's third-board shareholder account and the account type that orders
// and quotes must send; cancel expects "TA" instead.
constexpr const char* kSBAccountType = "SBACCOUNT";

const std::vector<SimSBSecurity>& sbAuthoredSecurities() {
  static const std::vector<SimSBSecurity> securities = {
      {"830799", "前海科技", 1.52}, {"830800", "星河环保", 3.20}, {"430017", "北辰精工", 0.88}, {"870001", "云帆传媒", 5.60},
  };
  return securities;
}

// Left unchanged: confirmed orders reduce and erase entries in the copy held by offers_, so reset
// can bring the full quantities back.
const std::vector<SimSBOffer>& sbAuthoredOffers() {
  static const std::vector<SimSBOffer> offers = {
      {"20261201001", "830799", "HS", "002001", 1.52, 5000},  {"20261201002", "830799", "OS", "002003", 1.55, 10000},
      {"20261201003", "830799", "HB", "002005", 1.48, 8000},  {"20261201004", "830799", "OB", "002007", 1.45, 3000},
      {"20261201005", "830800", "HS", "002011", 3.20, 2000},  {"20261201006", "830800", "OB", "002013", 3.10, 6000},
      {"20261201007", "430017", "OS", "002017", 0.90, 20000}, {"20261201008", "870001", "HB", "002019", 5.50, 4000},
  };
  return offers;
}

// The shareholder accounts' authored positions: (account, code, shares).
struct SBAuthoredPosition {
  const char* account;
  const char* code;
  int64_t quantity;
};
constexpr SBAuthoredPosition kSBAuthoredPositions[] = {
    {"C300000001", "830799", 5000},
    {"C300000001", "870001", 2000},
};

// Rounds to two decimals, halves away from zero: 0.125 becomes 0.13. Balances pass through here
// after a sum so that binary remainders do not build up.
double sbCents(double value) { return std::round(value * 100) / 100; }
std::string sbPrice(double value) { return fmt::format("{:.2f}", value); }

// An error number joins the action and a running number, as in -178009 for action 178; stockInfo
// uses the -150 numbers for 151 too.
SimAnswer sbRefusal(int errorNo, const std::string& message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", message);
}

std::string sbKindText(const std::string& kind) {
  if (kind == "OB") return "定价买入";
  if (kind == "OS") return "定价卖出";
  if (kind == "HB") return "意向买入";
  if (kind == "HS") return "意向卖出";
  return kind;
}

std::string sbPriceTypeText(const std::string& type) {
  if (type == "a") return "意向";
  if (type == "b") return "定价";
  if (type == "c") return "确认";
  if (type == "d") return "互报";
  return type;
}

// An offer's member buys for "OB" and "HB".
bool sbOfferBuys(const SimSBOffer& offer) { return !offer.kind.empty() && offer.kind.back() == 'B'; }

// A missing RMB entry counts as zero. Freezing leaves cash as it is and raises frozenCash, so
// 10,000 in cash with 1,500 frozen leaves 8,500 to spend.
double sbAvailable(const SimTradeCustomer& c) {
  const auto cash = c.cash.find("RMB");
  const auto frozen = c.frozenCash.find("RMB");
  return (cash == c.cash.end() ? 0.0 : cash->second) - (frozen == c.frozenCash.end() ? 0.0 : frozen->second);
}

// Empty when the customer has no third-board account; stockInfo then sends no grid row and
// placeOrder refuses.
std::string sbShareholder(const SimTradeCustomer& c) {
  auto it = c.shareholders.find(kSBAccountType);
  return it == c.shareholders.end() ? std::string() : it->second;
}

}  // namespace

SimThirdBoard::SimThirdBoard(std::shared_ptr<SimTradeBook> book) : book_(std::move(book)) { reset(); }

// Clearing the positions also drops frozen shares and fills. With day_ empty, the next
// rollDayLocked adopts the current day instead of ending one.
void SimThirdBoard::reset() {
  std::lock_guard lock(mutex_);
  securities_ = sbAuthoredSecurities();
  offers_ = sbAuthoredOffers();
  positions_.clear();
  for (const auto& p : kSBAuthoredPositions) positions_[{p.account, p.code}].quantity = p.quantity;
  orders_.clear();
  trades_.clear();
  day_.clear();
  contractSerial_ = 0;
  tradeSerial_ = 0;
}

bool SimThirdBoard::isThirdBoard(const std::string& code) const {
  std::lock_guard lock(mutex_);
  return securityLocked(code) != nullptr;
}

const SimSBSecurity* SimThirdBoard::securityLocked(const std::string& code) const {
  for (const auto& s : securities_)
    if (s.code == code) return &s;
  return nullptr;
}

// ---- days

void SimThirdBoard::rollDayLocked() {
  const std::string today = SimTradeBook::today();
  // The first call after a reset only records the day. Later a changed date ends the old day
  // before the request goes on, so what expired orders had frozen is free again when the request
  // checks funds and shares.
  if (day_.empty()) day_ = today;
  if (today == day_) return;
  endDayLocked();
  day_ = today;
}

// day_ stays as it is, so orders placed afterwards on the same date are not ended again by
// rollDayLocked.
void SimThirdBoard::endDay() {
  std::lock_guard lock(mutex_);
  endDayLocked();
}

// The order must still be open, or a sell would take its shares off the frozen count twice. A buy
// releases the sum recorded in the order when it was placed, not one worked out anew.
void SimThirdBoard::closeOpenOrderLocked(SimSBOrder& o, const char* state) {
  if (o.direction == 'B') {
    book_->updateCustomer(o.customer, [&](SimTradeCustomer& c) {
      c.frozenCash["RMB"] = sbCents(c.frozenCash["RMB"] - o.frozenCash);
    });
  } else {
    positions_[{o.shareholder, o.code}].frozen -= o.quantity;
  }
  o.frozenCash = 0;
  o.state = state;
}

void SimThirdBoard::endDayLocked() {
  // The release has to come before the lists are cleared, because the orders are the only record
  // of what each one froze. Offers and positions carry over, so an offer partly taken today keeps
  // its smaller quantity tomorrow.
  for (SimSBOrder& o : orders_) {
    if (!o.open()) continue;
    closeOpenOrderLocked(o, "已过期");
  }
  orders_.clear();
  trades_.clear();
  contractSerial_ = 0;
  tradeSerial_ = 0;
}

// ---- 150 / 151

SimAnswer SimThirdBoard::stockInfo(const SimRequest& request, const SimTradeLogin& login, bool buy) {
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string code = request.field("StockCode");
  const SimSBSecurity* security = securityLocked(code);
  if (!security) return sbRefusal(-150001, fmt::format("无此证券:{}", code));
  auto c = book_->customer(login.account);
  if (!c) return sbRefusal(-150003, "客户不存在");
  const std::string holder = sbShareholder(*c);
  const double available = sbCents(sbAvailable(*c));
  std::vector<std::pair<double, int64_t>> asks, bids;
  for (const auto& o : offers_) {
    if (o.code != code) continue;
    (sbOfferBuys(o) ? bids : asks).emplace_back(o.price, o.quantity);
  }
  // The lowest ask and the highest bid must come first, since both the level items and ContactID
  // take the front entry as the best price.
  std::sort(asks.begin(), asks.end());
  std::sort(bids.begin(), bids.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::vector<std::string>> rows;
  if (!holder.empty()) {
    int64_t largest = 0;
    if (buy) {
      const double price = security->reference;
      // The fee goes into the unit price so that the result leaves room for it. The 1e-9 keeps a
      // quotient such as 2999.9999999999 from dropping to 2,999 and losing a lot; the integer
      // division then cuts to whole lots, 6,578 to 6,000.
      largest = static_cast<int64_t>(std::floor(available / (price * (1 + kSimTradeFeeRate)) + 1e-9)) / kSBLot * kSBLot;
    } else if (auto it = positions_.find({holder, code}); it != positions_.end()) {
      // Only shares not frozen by resting sells count: 5,000 held with 2,000 frozen gives 3,000.
      largest = it->second.quantity - it->second.frozen;
    }
    rows.push_back({holder, kSBAccountType, std::to_string(std::max<int64_t>(0, largest))});
  }
  auto level = [](const std::vector<std::pair<double, int64_t>>& side, std::size_t i, std::vector<std::string>& out) {
    out.push_back(i < side.size() ? sbPrice(side[i].first) : "0");
    out.push_back(i < side.size() ? std::to_string(side[i].second) : "0");
  };
  // The 24 items are positional: a zero, best ask, best bid, reference price, two zeros, asks two
  // to five, bids two to five, each level as price and quantity. Missing levels are sent as zeros
  // to keep the positions. With the authored offers, 830799 begins
  // 0|1.52|5000|1.48|8000|1.52|0|0|1.55|10000.
  std::vector<std::string> items = {"0"};
  level(asks, 0, items);
  level(bids, 0, items);
  items.push_back(sbPrice(security->reference));
  items.push_back("0");
  items.push_back("0");
  for (std::size_t i = 1; i < 5; ++i) level(asks, i, items);
  for (std::size_t i = 1; i < 5; ++i) level(bids, i, items);
  std::string buysell;
  for (std::size_t i = 0; i < items.size(); ++i) buysell += (i ? "|" : "") + items[i];
  // A buyer of 830799 gets the authored ask 1.52 as ContactID, a seller the bid 1.48; with no
  // offer on that side it is the reference price.
  const auto& opposite = buy ? asks : bids;
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("StockCode", code)
      .set("Title", security->name)
      .set("CommBatchEntrustInfo", "1")
      .set("Grid", simTradeGrid(rows))
      .set("Volume", "2")
      .set("Usable", sbPrice(available))
      .set("Price", sbPrice(security->reference))
      .set("ContactID", sbPrice(opposite.empty() ? security->reference : opposite.front().first))
      .set("buysell", buysell);
}

// ---- 178

void SimThirdBoard::fillLocked(SimSBOrder& o, double price, const std::string& serial) {
  // Fills the whole order without checking funds or shares, so placeOrder must have done both. For
  // 1,000 shares at 1.52 the amount is 1520.00; a buyer pays the fee on top, a seller has it taken
  // from the proceeds.
  const double amount = sbCents(price * static_cast<double>(o.quantity));
  const double fee = sbCents(amount * kSimTradeFeeRate);
  book_->updateCustomer(o.customer, [&](SimTradeCustomer& c) {
    if (o.direction == 'B') c.cash["RMB"] = sbCents(c.cash["RMB"] - amount - fee);
    else c.cash["RMB"] = sbCents(c.cash["RMB"] + amount - fee);
  });
  Position& p = positions_[{o.shareholder, o.code}];
  p.quantity += o.direction == 'B' ? o.quantity : -o.quantity;
  o.filled = o.quantity;
  o.state = "已成";
  trades_.push_back({"T" + std::to_string(++tradeSerial_), o.contract, o.customer, o.shareholder, o.code, o.name,
                     o.direction, price, o.quantity, serial});
}

SimAnswer SimThirdBoard::placeOrder(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(
          request, {"WTAccount", "WTAccountType", "StockCode", "Price", "Volume", "Direction", "PriceType"}))
    return *missing;
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string code = request.field("StockCode");
  const SimSBSecurity* security = securityLocked(code);
  if (!security) return sbRefusal(-178001, fmt::format("无此股转证券:{}", code));
  auto c = book_->customer(login.account);
  if (!c) return sbRefusal(-178002, "客户不存在");
  const std::string holder = sbShareholder(*c);
  if (request.field("WTAccountType") != kSBAccountType) return sbRefusal(-178003, "股东账号与证券市场不符");
  if (holder.empty() || request.field("WTAccount") != holder) return sbRefusal(-178004, "股东账号不正确");
  const std::string stockAccount = request.field("StockAccount");
  if (!stockAccount.empty() && stockAccount != holder) return sbRefusal(-178004, "股东账号不正确");
  const std::string direction = request.field("Direction");
  if (direction != "B" && direction != "S") return sbRefusal(-178005, "买卖方向不正确");
  const bool buy = direction == "B";
  const std::string type = request.field("PriceType");
  if (type != "a" && type != "b" && type != "c" && type != "d") return sbRefusal(-178006, "委托类别不正确");
  double price = 0;
  // A confirmed order needs a valid Price as well, although it trades at the offer's price.
  if (auto refusal = simOrderPriceRefusal(simReadOrderPrice(request.field("Price"), kSBPriceDecimals, &price), -178007,
                                          -178017, -178018))
    return sbRefusal(refusal->errorNo, refusal->message);
  const std::optional<int64_t> whole = simWholeUnits(request.field("Volume"));
  if (!whole || *whole <= 0) return sbRefusal(-178008, "委托数量不正确");
  const int64_t quantity = *whole;
  if (quantity % kSBLot != 0) return sbRefusal(-178009, "股转委托数量必须为1000股的整数倍");

  const std::string serial = request.field("CONFERNO");
  const std::string seat = request.field("OPPOSEATNO");
  const std::string client = request.field("oppclientno");
  SimSBOffer* offer = nullptr;
  if (type == "c" || type == "d") {
    if (serial.empty()) return sbRefusal(-178010, "缺少约定序号");
    if (seat.empty()) return sbRefusal(-178011, "缺少对方席位号");
  }
  // The serial, seat and client of a mutual-report order need only be present; they are stored
  // with it but not matched against offers_.
  if (type == "d" && client.empty()) return sbRefusal(-178012, "缺少对方股东账号");
  if (type == "c") {
    // The offer must be on the opposite side: authored serial 20261201001 with seat 002001 can be
    // confirmed by a buy of 830799, not by a sell. The pointer stays valid only until the erase
    // below.
    for (auto& o : offers_)
      if (o.serial == serial && o.seat == seat && o.code == code && sbOfferBuys(o) != buy && o.quantity > 0) offer = &o;
    if (!offer) return sbRefusal(-178013, "约定序号与对方席位号不匹配");
    // Part of an offer may be taken: 2,000 out of 5,000 leaves 3,000, while 6,000 is refused.
    if (quantity > offer->quantity) return sbRefusal(-178014, fmt::format("超出对方报价数量{}股", offer->quantity));
  }
  // The price that trades now (confirmed and mutual-report orders), else the resting price.
  const double dealPrice = offer ? offer->price : price;
  const double amount = sbCents(dealPrice * static_cast<double>(quantity));
  // Serves as the funds check for every buy, including those that fill at once, and as the frozen
  // sum for a buy that rests.
  const double freeze = sbCents(amount + amount * kSimTradeFeeRate);
  // The brackets add an empty entry for a first purchase, which position() reports as 0 just like
  // a missing one. Map entries do not move, so the reference is still valid when a resting sell
  // uses it.
  Position& position = positions_[{holder, code}];
  if (buy && freeze > sbAvailable(*c) + 1e-9) return sbRefusal(-178015, "可用资金不足");
  if (!buy && quantity > position.quantity - position.frozen)
    return sbRefusal(-178016, fmt::format("可卖数量不足，可卖{}股", position.quantity - position.frozen));

  SimSBOrder o;
  // Raised only after the last check, so a refused order uses up no contract number.
  o.contract = "S" + std::to_string(++contractSerial_);
  o.date = day_;
  o.customer = c->account;
  o.shareholder = holder;
  o.code = code;
  o.name = security->name;
  o.direction = buy ? 'B' : 'S';
  o.priceType = type;
  o.price = price;
  o.quantity = quantity;
  o.serial = serial;
  o.seat = seat;
  o.oppClient = client;
  o.state = "已报";
  if (type == "c" || type == "d") {
    fillLocked(o, dealPrice, serial);
    // The quantity must go down before the erase, which can move or remove the element that offer
    // points to. An offer taken in full reaches 0 and is dropped.
    if (offer) offer->quantity -= quantity;
    offers_.erase(std::remove_if(offers_.begin(), offers_.end(), [](const SimSBOffer& x) { return x.quantity <= 0; }),
                  offers_.end());
  } else if (buy) {
    o.frozenCash = freeze;
    book_->updateCustomer(c->account, [&](SimTradeCustomer& x) { x.frozenCash["RMB"] = sbCents(x.frozenCash["RMB"] + freeze); });
  } else {
    position.frozen += quantity;
  }
  // orders_ takes a copy, so the order is stored only after its fill or frozen cash has been
  // written into it.
  orders_.push_back(o);
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("股转委托已提交，合同号:{}", o.contract))
      .set("EntrustNo", o.contract);
}

// ---- 179 / 347

SimAnswer SimThirdBoard::orders(const SimRequest& request, const SimTradeLogin& login) {
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const bool openOnly = request.field("action_in") == "1";
  SimTradeList list;
  list.titles = {"合同号", "证券代码", "证券名称", "买卖", "委托类别", "委托价格", "委托数量", "成交数量", "状态", "可撤", "股东账号", "约定号"};
  for (const SimSBOrder& o : orders_) {
    if (o.customer != login.account || (openOnly && !o.open())) continue;
    list.rows.push_back({o.contract, o.code, o.name, o.direction == 'B' ? "买入" : "卖出", sbPriceTypeText(o.priceType),
                         sbPrice(o.price), std::to_string(o.quantity), std::to_string(o.filled), o.state,
                         o.open() ? "1" : "0", o.shareholder, o.serial});
  }
  // These are zero-based columns of titles; a column inserted before one of them means changing
  // its number here too.
  list.indexFields = {{"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"DrawIndex", "9"},
                      {"AccountIndex", "10"}};
  return simTradeListWindow(list, request);
}

SimAnswer SimThirdBoard::trades(const SimRequest& request, const SimTradeLogin& login) {
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimTradeList list;
  list.titles = {"成交编号", "合同号", "证券代码", "证券名称", "买卖", "成交价格", "成交数量", "成交金额", "股东账号", "约定号"};
  for (const SimSBTrade& t : trades_) {
    if (t.customer != login.account) continue;
    list.rows.push_back({t.number, t.contract, t.code, t.name, t.direction == 'B' ? "买入" : "卖出", sbPrice(t.price),
                         std::to_string(t.quantity), sbPrice(t.price * static_cast<double>(t.quantity)), t.shareholder,
                         t.serial});
  }
  list.indexFields = {{"StockCodeIndex", "2"}, {"StockNameIndex", "3"}, {"AccountIndex", "8"}};
  return simTradeListWindow(list, request);
}

// ---- 198

SimAnswer SimThirdBoard::cancel(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"contactid", "WTAccount", "WTAccountType"})) return *missing;
  if (request.field("WTAccountType") != "TA") return sbRefusal(-198001, "账号类型不正确");
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string contract = request.field("contactid");
  for (SimSBOrder& o : orders_) {
    // Another customer's contract is passed over and ends in the same refusal as an unknown
    // number.
    if (o.contract != contract || o.customer != login.account) continue;
    if (o.shareholder != request.field("WTAccount")) return sbRefusal(-198002, "股东账号不正确");
    if (!o.open()) return sbRefusal(-198003, "该委托不可撤");
    // The order stays listed with its new state, so a second cancel gets -198003.
    closeOpenOrderLocked(o, "已撤");
    return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("撤单已提交，合同号:{}", contract));
  }
  return sbRefusal(-198004, fmt::format("无此委托:{}", contract));
}

// ---- 199

SimAnswer SimThirdBoard::offers(const SimRequest& request) {
  if (request.field("WTACCOUNTTYPE") != kSBAccountType) return sbRefusal(-199001, "账号类型不正确");
  // The day is not rolled here, because the end of a day leaves offers_ unchanged.
  std::lock_guard lock(mutex_);
  const std::string kind = request.field("YXMMLB");
  const std::string code = request.field("StockCode");
  SimTradeList list;
  list.titles = {"证券代码", "证券名称", "对方席位", "类别", "价格", "数量", "约定号"};
  for (const SimSBOffer& o : offers_) {
    if ((!kind.empty() && o.kind != kind) || (!code.empty() && o.code != code)) continue;
    const SimSBSecurity* security = securityLocked(o.code);
    list.rows.push_back({o.code, security ? security->name : o.code, o.seat, sbKindText(o.kind), sbPrice(o.price),
                         std::to_string(o.quantity), o.serial});
  }
  list.indexFields = {{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}};
  return simTradeListWindow(list, request);
}

// ---- state

std::vector<SimSBOffer> SimThirdBoard::offerList() const {
  std::lock_guard lock(mutex_);
  return offers_;
}

std::vector<SimSBOrder> SimThirdBoard::orderList() const {
  std::lock_guard lock(mutex_);
  return orders_;
}

std::vector<SimSBTrade> SimThirdBoard::tradeList() const {
  std::lock_guard lock(mutex_);
  return trades_;
}

int64_t SimThirdBoard::position(const std::string& shareholder, const std::string& code) const {
  std::lock_guard lock(mutex_);
  auto it = positions_.find({shareholder, code});
  return it == positions_.end() ? 0 : it->second.quantity;
}

// ---- rows

std::vector<SimHandlerRow> thirdBoardHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimTradeOrders> orders,
                                              std::shared_ptr<SimThirdBoard> board) {
  std::vector<SimHandlerRow> rows;
  // Builds the handler for 150 or 151. StockCode is checked first because it decides between the
  // board and the stock orders. The captured shared pointers keep both alive as long as the rows.
  auto info = [orders, board](bool buy) {
    return [orders, board, buy](const SimRequest& r, const SimTradeLogin* login) {
      if (auto missing = simTradeMissingField(r, {"StockCode"})) return *missing;
      if (board->isThirdBoard(r.field("StockCode"))) return board->stockInfo(r, *login, buy);
      return orders->stockInfo(r, *login, buy);
    };
  };
  rows.push_back({150, "stock information, buying", simTradeGuarded(book, 150, info(true))});
  rows.push_back({151, "stock information, selling", simTradeGuarded(book, 151, info(false))});
  rows.push_back({178, "third-board order", simTradeGuarded(book, 178, [board](const SimRequest& r, const SimTradeLogin* l) {
                    return board->placeOrder(r, *l);
                  })});
  rows.push_back({179, "third-board orders", simTradeGuarded(book, 179, [board](const SimRequest& r, const SimTradeLogin* l) {
                    return board->orders(r, *l);
                  })});
  rows.push_back({347, "third-board trades", simTradeGuarded(book, 347, [board](const SimRequest& r, const SimTradeLogin* l) {
                    return board->trades(r, *l);
                  })});
  rows.push_back({198, "third-board cancel", simTradeGuarded(book, 198, [board](const SimRequest& r, const SimTradeLogin* l) {
                    return board->cancel(r, *l);
                  })});
  rows.push_back({199, "third-board quotes", simTradeGuarded(book, 199, [board](const SimRequest& r, const SimTradeLogin*) {
                    return board->offers(r);
                  })});
  return rows;
}

}  // namespace sim
