// The fund ledger's cash products and timed transfers. A cash-product agreement (555) sweeps
// the customer's idle money above a retained amount into a money-market fund of the company
// named; it is signed (A), its retained amount changed (U) or ended (D). A timed transfer
// (557) moves a fixed amount into a product on a day (1-28) of every month; it is set up (A)
// or ended (D). The lists 554 and 558 show them.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/fund/sim_fund_queries.h"
#include "sim/engine/fund/sim_fund_values.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// February has at least 28 days, so a transfer day up to this limit exists in each month. A day of
// 28 is accepted and 29 is refused.
constexpr int kCashLastTransferDay = 28;

// An unknown company code gives an empty name, whereas cashProductName falls back to the code
// itself, so a row still tells which product it is about.
std::string cashCompanyName(const std::vector<SimFundCompany>& companies, const std::string& code) {
  for (const auto& c : companies)
    if (c.code == code) return c.name;
  return {};
}

std::string cashProductName(const std::vector<SimFundProduct>& products, const std::string& code) {
  for (const auto& p : products)
    if (p.code == code) return p.name;
  return code;
}

// The numbers in indexFields are zero-based column positions, so the titles, the index fields and
// the cells of each row must change together. DATEINDEX "4", for example, points at the fifth
// title and at s.date, the fifth cell.
SimTradeList cashSigningList(const SimFundLedger::CustomerView& v) {
  SimTradeList list;
  list.titles = {"产品代码", "产品名称", "签约状态", "最低保留金额", "签约日期", "基金公司代码", "公司名称", "基金账号", "签约编号"};
  list.indexFields = {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"DrawIndex", "2"},      {"CURRENTSET", "3"},
                      {"DATEINDEX", "4"}, {"JJGSDM", "5"},    {"JJGSMC", "6"},         {"JJACCOUNTINDEX", "7"},
                      {"CONTACTINDEX", "8"}};
  for (const auto& s : v.customer.cashSignings) {
    // The customer may have no account with the company. The signing is listed all the same, with
    // that cell empty.
    const SimFundAccount* account = v.customer.accountAt(s.company);
    list.rows.push_back({s.code, cashProductName(v.products, s.code), "已签约", fundMoney(s.retained), s.date, s.company,
                         cashCompanyName(v.companies, s.company), account ? account->account : std::string(), s.serial});
  }
  return list;
}

// This works like cashSigningList but with its own column order: the signing date is column 6
// here, not 4. The amount and the transfer day (columns 4 and 5) have titles but no index field.
SimTradeList cashTransferList(const SimFundLedger::CustomerView& v) {
  SimTradeList list;
  list.titles = {"产品代码", "产品名称", "基金公司代码", "公司名称", "转账金额", "每月转账日", "签约日期", "签约编号"};
  list.indexFields = {{"JJDMINDEX", "0"}, {"JJMCINDEX", "1"}, {"JJGSDM", "2"},
                      {"JJGSMC", "3"},    {"DATEINDEX", "6"}, {"CONTACTINDEX", "7"}};
  for (const auto& t : v.customer.timedTransfers)
    list.rows.push_back({t.code, cashProductName(v.products, t.code), t.company, cashCompanyName(v.companies, t.company),
                         fundMoney(t.amount), t.day, t.date, t.serial});
  return list;
}

}  // namespace

// The request is checked first, then the product, then the customer, and the signings change only
// after the last refusal, so a refused request leaves them as they were.
SimAnswer SimFundLedger::cashSign(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"JJDJGSDM", "FUNDCODE", "OPERATION"})) return *missing;
  const std::string operation = request.field("OPERATION");
  if (operation != "A" && operation != "U" && operation != "D") return fundRefusal(-1, "操作类型不正确");
  // This holds a value for A and U, which is what lets those branches dereference it further down.
  // D leaves it empty and needs neither the amount nor the contact fields.
  std::optional<int64_t> retained;
  if (operation != "D") {
    if (auto missing = simTradeMissingField(request, {"LOWAMT", "MOBILETELPHONE", "JJEMAIL"})) return *missing;
    // The amount is read with two decimals, in cents. Zero is not refused here, whereas a timed
    // transfer's amount must be above zero.
    retained = fundUnits(request.field("LOWAMT"), 2);
    if (!retained) return fundRefusal(-1, "最低保留金额不正确");
  }
  std::lock_guard lock(mutex_);
  // The day is rolled under the same lock and before the look-ups, because day_ dates a new
  // signing.
  rollDayLocked();
  const std::string code = request.field("FUNDCODE");
  const SimFundProduct* p = productLocked(code);
  if (!p || p->kind != SimFundKind::Money) return fundRefusal(-1, "该产品不是现金产品");
  if (p->company != request.field("JJDJGSDM")) return fundRefusal(-1, "基金公司代码不符");
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  auto& signings = customer->cashSignings;
  // A customer has at most one signing per product code, so the code alone finds it. A refuses
  // when it is found, U and D when it is not. The iterator must not be used after the push_back or
  // the erase, and each branch returns right after its change.
  auto it = std::find_if(signings.begin(), signings.end(), [&](const SimFundCashSigning& s) { return s.code == code; });
  if (operation == "A") {
    if (it != signings.end()) return fundRefusal(-1, "已签约该现金产品");
    // The serial is drawn only once nothing can refuse any more. Timed transfers draw from the
    // same counter, so a signing and a transfer made one after the other get consecutive numbers.
    signings.push_back({code, p->company, day_, std::to_string(++planSerial_), *retained, request.field("MOBILETELPHONE"),
                        request.field("JJEMAIL")});
    return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("现金产品{}签约成功", code));
  }
  if (it == signings.end()) return fundRefusal(-1, "未签约该现金产品");
  if (operation == "U") {
    // The change is made in place: the signing keeps its date and serial, while the contact
    // details are replaced along with the amount.
    it->retained = *retained;
    it->mobile = request.field("MOBILETELPHONE");
    it->email = request.field("JJEMAIL");
    return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("最低保留金额已设置为{}", fundMoney(*retained)));
  }
  // Only D gets this far, since A and U have returned above.
  signings.erase(it);
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("现金产品{}已解约", code));
}

// The steps follow cashSign, with two differences: any kind of product is accepted, not just
// money-market funds, and there is no U, so a new amount or day takes a D followed by an A.
SimAnswer SimFundLedger::timedTransfer(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"JJDJGSDM", "FUNDCODE", "OPERATION"})) return *missing;
  const std::string operation = request.field("OPERATION");
  if (operation != "A" && operation != "D") return fundRefusal(-1, "操作类型不正确");
  std::optional<int64_t> amount;
  std::string day;
  if (operation == "A") {
    if (auto missing = simTradeMissingField(request, {"VOLUME", "SENDDAY"})) return *missing;
    amount = fundUnits(request.field("VOLUME"), 2);
    if (!amount || *amount <= 0) return fundRefusal(-1, "参与金额不正确");
    const std::optional<int64_t> dayNumber = fundUnits(request.field("SENDDAY"), 0);
    if (!dayNumber || *dayNumber < 1 || *dayNumber > kCashLastTransferDay) return fundRefusal(-1, "参与日期不正确");
    // The day is kept as the text of the parsed number, not as the client sent it, so the list and
    // the message show one form.
    day = std::to_string(*dayNumber);
  }
  std::lock_guard lock(mutex_);
  rollDayLocked();
  const std::string code = request.field("FUNDCODE");
  const SimFundProduct* p = productLocked(code);
  if (!p) return fundRefusal(-1, "产品代码不存在");
  if (p->company != request.field("JJDJGSDM")) return fundRefusal(-1, "基金公司代码不符");
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  auto& transfers = customer->timedTransfers;
  auto it = std::find_if(transfers.begin(), transfers.end(), [&](const SimFundTimedTransfer& t) { return t.code == code; });
  if (operation == "A") {
    if (it != transfers.end()) return fundRefusal(-1, "已签约该产品的定时定额转账");
    // Two similar names stand side by side: day is the day of the month for the transfer, day_ the
    // ledger's date of signing. Nothing is frozen or moved here; the agreement is only recorded.
    transfers.push_back({code, p->company, day, day_, std::to_string(++planSerial_), *amount});
    return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("定时定额转账签约成功,每月{}日转账", day));
  }
  if (it == transfers.end()) return fundRefusal(-1, "未签约该产品的定时定额转账");
  transfers.erase(it);
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "定时定额转账已解约");
}

// The handlers hold shared pointers to the ledger, so it lives as long as they do. They
// dereference the login without a test and so rely on simTradeGuarded to call them with one.
std::vector<SimHandlerRow> fundCashHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger) {
  std::vector<SimHandlerRow> rows;
  auto add = [&rows, book](int action, const char* what, SimTradeWork work) {
    rows.push_back({action, what, simTradeGuarded(book, action, std::move(work))});
  };
  add(555, "cash-product signing", [ledger](const SimRequest& r, const SimTradeLogin* l) { return ledger->cashSign(r, *l); });
  add(557, "timed transfer", [ledger](const SimRequest& r, const SimTradeLogin* l) { return ledger->timedTransfer(r, *l); });
  // Both lists share one handler body and differ only in the function that builds them, so another
  // list needs an entry here and its label below.
  const std::pair<int, SimTradeList (*)(const SimFundLedger::CustomerView&)> lists[] = {{554, cashSigningList},
                                                                                         {558, cashTransferList}};
  for (const auto& [action, build] : lists) {
    add(action, action == 554 ? "cash products" : "timed transfers",
        [ledger, build = build](const SimRequest& r, const SimTradeLogin* l) {
          // The view brings the customer together with the product and company tables, so the
          // builders need no further look-up in the ledger.
          const auto view = ledger->customerView(l->account);
          if (!view) return fundRefusal(-1, "客户不存在");
          return simFundListWindow(build(*view), r);
        });
  }
  return rows;
}

}  // namespace sim
