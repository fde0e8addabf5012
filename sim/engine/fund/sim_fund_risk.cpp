// The fund ledger's suitability and account rows: the customer's assessment and disclosure
// state (188), the questionnaire score (560), the disclosure signature (510), opening a fund
// account at a company (153) and the contact details on file (187).
#include <string>
#include <utility>

#include <fmt/format.h>

#include "sim/engine/fund/sim_fund_ledger.h"
#include "sim/engine/fund/sim_fund_values.h"
#include "sim/engine/trade/sim_trade_handlers.h"

namespace sim {

// Returns the level of the first row whose bound lies above the score, so the rows must stay in
// ascending order. A score of 19 gives level 0, 20 gives level 1 and 100 gives level 4, while 101
// matches no row and gives nothing.
std::optional<SimFundRiskLevel> fundRiskLevelOfScore(int score) {
  // Five levels, 0 to 4, on the scale of the products' risk levels and of the client's
  // suitability table (a product of level n suits customers of level n and above).
  static const struct {
    // Exclusive upper bound of the row; the lower bound is the row before it.
    int below;
    SimFundRiskLevel level;
  } table[] = {{20, {0, "保守型"}}, {40, {1, "稳健型"}}, {60, {2, "平衡型"}}, {80, {3, "积极型"}}, {101, {4, "激进型"}}};
  // Without this test a negative score would fall under the first bound and count as level 0.
  if (score < 0) return std::nullopt;
  for (const auto& row : table)
    if (score < row.below) return row.level;
  return std::nullopt;
}

// Returns nothing when the customer may go on, otherwise the complete refusal answer. A product of
// level 3 is refused to a customer of level 2, and an equal level passes. A customer without an
// assessment, or with a negative level, is let through here, so a caller that needs an assessment
// has to test for it itself. With named set, the message carries the fund's code.
std::optional<SimAnswer> fundRiskRefusal(const SimFundCustomer& customer, const SimFundProduct& product,
                                         const std::string& verb, bool named) {
  if (!customer.riskAssessed || customer.riskLevel < 0 || product.risk <= customer.riskLevel) return std::nullopt;
  const std::string fund = named ? fmt::format("基金{}", product.code) : std::string("该基金");
  return fundRefusal(kSimFundRiskRefused, fmt::format("{}风险等级为{}级，高于您的风险承受能力({})，不能{}", fund,
                                                      product.risk, customer.riskName, verb));
}

SimAnswer SimFundLedger::riskStatus(const SimRequest&, const SimTradeLogin& login) {
  std::lock_guard lock(mutex_);
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  // The assessment is tested first: "0" is not assessed whatever the signature says, "1" is
  // assessed but unsigned, "2" is assessed and signed.
  const char* signedState = !customer->riskAssessed ? "0" : customer->riskSigned ? "2" : "1";
  SimAnswer answer = SimAnswer().set("ErrorNo", "0").set("Signed", signedState);
  if (customer->riskAssessed)
    answer.set("levname", customer->riskName).set("LEVID", std::to_string(customer->riskLevel));
  return answer;
}

SimAnswer SimFundLedger::riskQuestionnaire(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"SCORE"})) return *missing;
  const std::optional<int64_t> score = fundUnits(request.field("SCORE"), 0);
  // The bound of 1000 is tested before the cast, so a large 64-bit number cannot wrap into a valid
  // int; the table then turns away the scores from 101 to 1000.
  const std::optional<SimFundRiskLevel> level =
      score && *score <= 1000 ? fundRiskLevelOfScore(static_cast<int>(*score)) : std::nullopt;
  if (!level) return fundRefusal(-1, "测评分数不正确");
  std::lock_guard lock(mutex_);
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  customer->riskAssessed = true;
  customer->riskLevel = level->level;
  customer->riskName = level->name;
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("测评完成，您的风险等级为:{}", level->name));
}

// Needs the assessment that riskQuestionnaire records, so 560 has to come before 510. Signing
// again changes nothing and succeeds.
SimAnswer SimFundLedger::riskSign(const SimRequest&, const SimTradeLogin& login) {
  std::lock_guard lock(mutex_);
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  if (!customer->riskAssessed) return fundRefusal(-1, "请先进行风险测评");
  customer->riskSigned = true;
  // No message: the client shows its own success text.
  return SimAnswer().set("ErrorNo", "0");
}

// Checks the company, the customer and the existing accounts before it appends, so a refusal
// leaves the customer as it was.
SimAnswer SimFundLedger::openAccount(const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"JJDJGSDM"})) return *missing;
  const std::string company = request.field("JJDJGSDM");
  std::lock_guard lock(mutex_);
  bool known = false;
  for (const auto& c : companies_) known |= c.code == company;
  if (!known) return fundRefusal(-1, "基金公司代码不存在");
  SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  if (customer->accountAt(company)) return fundRefusal(-1, "已开立该基金公司的基金账户");
  std::string account = request.field("JJTADM");
  // Without an account number in the request one is built from the company and the login: company
  // "05" and account "1001" give "F051001".
  if (account.empty()) account = fmt::format("F{}{}", company, login.account);
  customer->fundAccounts.push_back({company, account});
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("开户成功,基金账号:{}", account));
}

SimAnswer SimFundLedger::contactDetails(const SimRequest&, const SimTradeLogin& login) {
  std::lock_guard lock(mutex_);
  const SimFundCustomer* customer = customerLocked(login.account);
  if (!customer) return fundRefusal(-1, "客户不存在");
  const std::vector<std::vector<std::string>> rows = {
      {"联系地址", "邮政编码", "联系电话", "手机号码", "电子邮箱"},
      {customer->address, customer->post, customer->telephone, customer->mobile, customer->email}};
  // These indexes are column positions in the rows built above, so a column that is moved or
  // inserted there must be renumbered here too.
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("AddressIndex", "0")
      .set("PostIndex", "1")
      .set("TelePhoneIndex", "2")
      .set("MobilePhoneIndex", "3")
      .set("EmailIndex", "4")
      .set("Grid", simTradeGrid(rows));
}

SimHandlerRow fundLedgerRow(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger, int action,
                            const char* name, SimFundLedgerWork work) {
  // The lambda holds its own shared pointer, which keeps the ledger alive as long as the row. It
  // dereferences login, so the guard has to call it with a logged-in customer.
  return {action, name, simTradeGuarded(book, action, [ledger, work](const SimRequest& r, const SimTradeLogin* login) {
            return ((*ledger).*work)(r, *login);
          })};
}

std::vector<SimHandlerRow> fundRiskHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimFundLedger> ledger) {
  // A new request needs one more row here and a ledger method of the SimFundLedgerWork signature.
  static const struct {
    int action;
    const char* name;
    SimFundLedgerWork work;
  } table[] = {
      {188, "fund risk status", &SimFundLedger::riskStatus},
      {560, "fund risk questionnaire", &SimFundLedger::riskQuestionnaire},
      {510, "fund risk disclosure signature", &SimFundLedger::riskSign},
      {153, "fund account opening", &SimFundLedger::openAccount},
      {187, "customer contact details", &SimFundLedger::contactDetails},
  };
  std::vector<SimHandlerRow> rows;
  for (const auto& row : table) rows.push_back(fundLedgerRow(book, ledger, row.action, row.name, row.work));
  return rows;
}

}  // namespace sim
