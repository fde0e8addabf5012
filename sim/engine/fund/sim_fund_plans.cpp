// The fund ledger's fixed-investment plans: opening (551) and changing (615) a plan, the
// purchases the day's plans place, and the money list (132) the plan form shows.
#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/fund/sim_fund_values.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

namespace {

// Reads a YYYYMMDD date, or gives nothing. The length and digit test has to come first: std::stoi
// throws on text without a leading number and would read a piece such as "1x" as 1.
std::optional<std::chrono::year_month_day> planDate(const std::string& text) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year(std::stoi(text.substr(0, 4))),
                                        std::chrono::month(static_cast<unsigned>(std::stoi(text.substr(4, 2)))),
                                        std::chrono::day(static_cast<unsigned>(std::stoi(text.substr(6, 2))))};
  // Eight digits can still name a day the calendar lacks: "20260230" builds 30 February, which
  // ok() turns away.
  if (!day.ok()) return std::nullopt;
  return day;
}

// The deduction day as a number within 1..last; nothing for anything else.
std::optional<unsigned> planDay(const std::string& text, unsigned last) {
  if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // A leading zero is lost here: "05" becomes 5, and readPlanLocked then stores the text "5".
  const unsigned day = static_cast<unsigned>(std::stoi(text));
  if (day < 1 || day > last) return std::nullopt;
  return day;
}

// YES when the plan deducts on the day: its weekday (Monday 1), or its day of the month (a
// day the month lacks falls on the month's last day).
bool planDueOn(const SimFundPlan& plan, const std::chrono::year_month_day& day) {
  // std::stoi throws on text without digits, so plan.day has to be a number by now; readPlanLocked
  // sees to it by storing a day planDay has accepted.
  const unsigned wanted = static_cast<unsigned>(std::stoi(plan.day));
  if (plan.weekly) return std::chrono::weekday(std::chrono::sys_days(day)).iso_encoding() == wanted;
  // A plan for day 31 falls due on 28 February 2026, as last is 28 and min(31, 28) is 28; in March
  // it is the 31st again.
  const unsigned last = static_cast<unsigned>(std::chrono::year_month_day_last(day.year(), day.month() / std::chrono::last).day());
  return static_cast<unsigned>(day.day()) == std::min(wanted, last);
}

// A currency other than USD or HKD takes the renminbi name. simFundMoneyList picks its first row
// by comparing this text, so the two strings must change together.
const char* moneyCurrencyName(const std::string& currency) {
  if (currency == "USD") return "美元";
  if (currency == "HKD") return "港币";
  return "人民币";
}

}  // namespace

// The one rule for which funds a plan may buy. readPlanLocked refuses by it and the plan fund list
// (616) filters by it, so the form and the opening agree.
bool SimFundLedger::planEligible(const SimFundProduct& product) {
  return product.kind == SimFundKind::Counter && product.purchase;
}

// Numbers the plans that have no sno yet and fills their blank fields; a numbered plan is passed
// over, so calling this again changes nothing for it. Serial 7 gives SQ000007 and DT000007. The
// caller holds mutex_, which keeps planSerial_ from handing out a number twice.
void SimFundLedger::numberPlansLocked(SimFundCustomer& customer) {
  for (SimFundPlan& plan : customer.plans) {
    if (!plan.sno.empty()) continue;
    ++planSerial_;
    plan.sendSn = fmt::format("SQ{:06}", planSerial_);
    plan.sno = fmt::format("DT{:06}", planSerial_);
    if (plan.date.empty()) plan.date = "20260101";
    // Falls back on the date filled just above, so these two steps keep their order.
    if (plan.begin.empty()) plan.begin = plan.date;
    if (plan.end.empty()) plan.end = "20291231";
    if (plan.company.empty())
      if (const SimFundProduct* p = productLocked(plan.code)) plan.company = p->company;
  }
}

// Returns the refusal, or nothing once the plan is filled. The plan's fields are written after the
// last check, so a refused request leaves them as they were. The numbers, the opening date and
// lastRun are left to the caller.
std::optional<SimAnswer> SimFundLedger::readPlanLocked(const SimRequest& request, SimFundCustomer& customer,
                                                       SimFundPlan& plan) {
  if (auto missing = simTradeMissingField(request, {"FundCode", "SendDay", "BeginDate", "EndDate", "Volume"}))
    return *missing;
  const std::string fundAccount = request.field("FundAccount");
  if (!fundAccount.empty()) {
    const auto c = book_->customer(customer.account);
    const bool own = fundAccount == customer.account ||
                     (c && std::find(c->fundAccounts.begin(), c->fundAccounts.end(), fundAccount) != c->fundAccounts.end());
    if (!own) return fundRefusal(-1, "资金账号不符");
  }
  const std::string code = request.field("FundCode");
  const SimFundProduct* p = productLocked(code);
  if (!p) return fundRefusal(-1, "基金代码不存在");
  if (!planEligible(*p)) return fundRefusal(-1, "该基金不支持定投");
  const std::string company = request.field("JJDJGSDM");
  if (!company.empty() && company != p->company) return fundRefusal(-1, "基金公司代码不符");
  if (!customer.accountAt(p->company)) return fundRefusal(-1, "未开立该基金公司的基金账户");
  if (auto refusal = fundRiskRefusal(customer, *p, "定投")) return *refusal;
  const std::string mode = request.field("ACTIONMODE");
  // The cycle decides how SendDay is read: "3" is weekly with days 1 to 7, empty or "0" is monthly
  // with days 1 to 31. A SendDay of 15 therefore passes for a monthly plan and is refused for a
  // weekly one.
  const bool weekly = mode == "3";
  if (!mode.empty() && mode != "0" && !weekly) return fundRefusal(-1, "扣款周期不正确");
  const auto day = planDay(request.field("SendDay"), weekly ? 7 : 31);
  if (!day) return fundRefusal(-1, weekly ? "每周扣款日应为1至7" : "每月扣款日应为1至31");
  const auto begin = planDate(request.field("BeginDate"));
  const auto end = planDate(request.field("EndDate"));
  if (!begin || !end) return fundRefusal(-1, "日期格式不正确");
  if (*end < *begin) return fundRefusal(-1, "结束日期不能早于开始日期");
  const std::optional<int64_t> amount = fundUnits(request.field("Volume"), 2);
  if (!amount || *amount <= 0) return fundRefusal(-1, "定投金额不正确");
  if (*amount < p->minPurchase) return fundRefusal(-1, fmt::format("低于最低申购金额{}元", fundMoney(p->minPurchase)));
  plan.code = code;
  plan.company = p->company;
  plan.day = std::to_string(*day);
  plan.weekly = weekly;
  // The text is kept as sent: planDate has shown it to be eight digits, and runPlansLocked relies
  // on that to compare dates as strings.
  plan.begin = request.field("BeginDate");
  plan.end = request.field("EndDate");
  plan.title = request.field("Title");
  plan.amount = *amount;
  return std::nullopt;
}

// The plan is added without numbers, and numberPlansLocked then finds it by its empty sno. The
// answer reads the numbers from the stored plan, since the local copy never gets them.
SimAnswer SimFundLedger::openPlan(const SimRequest& request, const SimTradeLogin& login) {
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  SimFundPlan plan;
  if (auto refusal = readPlanLocked(request, *customer, plan)) return *refusal;
  plan.date = day_;
  // A plan opened for today deducts from tomorrow on.
  plan.lastRun = day_;
  customer->plans.push_back(plan);
  numberPlansLocked(*customer);
  const SimFundPlan& made = customer->plans.back();
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("定投开户成功,申请编号:{}", made.sendSn))
      .set("SENDSN", made.sendSn)
      .set("SNO", made.sno);
}

SimAnswer SimFundLedger::changePlan(const SimRequest& request, const SimTradeLogin& login) {
  std::lock_guard lock(mutex_);
  rollDayLocked();
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  const std::string sendSn = request.field("SENDSN");
  const std::string sno = request.field("SNO");
  const std::string date = request.field("ENTRUSTDATE");
  if (sendSn.empty() && sno.empty()) return fundRefusal(-1, "定投计划不存在");
  // An empty field matches any plan, and the first plan that fits is taken. The date can narrow
  // the search but not stand alone, as one of the two numbers was required above.
  auto it = std::find_if(customer->plans.begin(), customer->plans.end(), [&](const SimFundPlan& p) {
    return (sendSn.empty() || p.sendSn == sendSn) && (sno.empty() || p.sno == sno) && (date.empty() || p.date == date);
  });
  if (it == customer->plans.end()) return fundRefusal(-1, "定投计划不存在");
  // Works on a copy because readPlanLocked overwrites the code, which is compared with the stored
  // one afterwards. The copy also carries over the numbers, the opening date and lastRun, so a
  // plan that has run today does not run again after a change.
  SimFundPlan changed = *it;
  if (auto refusal = readPlanLocked(request, *customer, changed)) return *refusal;
  if (changed.code != it->code) return fundRefusal(-1, "定投计划的基金不能修改");
  *it = changed;
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("定投修改成功,定投编号:{}", it->sno));
}

// Places the purchases due on day_, at most one a day for a plan. It looks at day_ alone, so a due
// day on which it is not called is not made up later. The caller holds mutex_.
void SimFundLedger::runPlansLocked() {
  const auto today = planDate(day_);
  if (!today) return;
  for (SimFundCustomer& customer : customers_) {
    for (SimFundPlan& plan : customer.plans) {
      if (plan.lastRun == day_ || day_ < plan.begin || day_ > plan.end || !planDueOn(plan, *today)) continue;
      // Marked before the checks below, so a skipped deduction is not tried again the same day.
      // freezeCash stands last in that condition: money is frozen after the other tests have
      // passed, and an order always follows.
      plan.lastRun = day_;
      const SimFundProduct* p = productLocked(plan.code);
      // A deduction without the money (or a fund closed to purchase, or above the customer's
      // risk level since a new assessment) is skipped this time.
      if (!p || !p->purchase || fundRiskRefusal(customer, *p, "定投") || !freezeCash(customer.account, plan.amount))
        continue;
      SimFundOrder order;
      order.account = customer.account;
      order.code = plan.code;
      order.company = p->company;
      order.operation = SimFundOperation::Purchase;
      order.amount = plan.amount;
      // Records what was frozen, which is the amount cancelOrder gives back.
      order.frozenCash = plan.amount;
      order.date = day_;
      order.state = "已报";
      order.contract = nextContractLocked();
      orders_.push_back(order);
    }
  }
}

SimAnswer simFundMoneyList(const SimTradeBook& book, const SimRequest& request, const SimTradeLogin& login) {
  if (auto refusal = fundPagingRefusal(request, "Maxcount")) return *refusal;
  const auto customer = book.customer(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  std::vector<std::vector<std::string>> rows = {{"币种", "余额", "可用"}};
  for (const auto& [currency, cash] : customer->cash) {
    const auto frozen = customer->frozenCash.find(currency);
    // Worked out in cents: a balance of 1000.00 with 200.00 frozen leaves 800.00 usable. A
    // currency without a frozen entry counts as nothing frozen.
    const int64_t usable = fundCentsOf(cash) - (frozen == customer->frozenCash.end() ? 0 : fundCentsOf(frozen->second));
    rows.push_back({moneyCurrencyName(currency), fundMoney(fundCentsOf(cash)), fundMoney(usable)});
  }
  // The renminbi row first, as the servers list it.
  std::stable_sort(rows.begin() + 1, rows.end(), [](const auto& a, const auto& b) {
    return (a[0] == "人民币") > (b[0] == "人民币");
  });
  // The extra one is the title row: a limit of 2 keeps the titles and two currencies. Taking the
  // smaller size keeps resize from adding empty rows.
  rows.resize(std::min(rows.size(), fundMaxRows(request, "Maxcount") + 1));
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("currencyindex", "0")
      .set("balanceindex", "1")
      .set("usableindex", "2")
      .set("Grid", simTradeGrid(rows));
}

}  // namespace sim
