// qzr-sim's bank side: transfers both ways with the passwords the bank's flag asks for, the
// amount rule (two decimals at most), the limits of bank balance and drawable cash, the
// balance form, the transfer log and its serial numbers, the fund balances per fund account,
// transfers between two fund accounts, the fund collection into the first fund account, and
// that every transfer shows in 116 and 125.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/trade/sim_trade_bank.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_orders.h"
#include "sim/engine/trade/sim_trade_queries.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

class SimTradeBankTest : public ::testing::Test {
protected:
  void SetUp() override {
    rows_ = tradeHandlers(book_, market_);
    for (auto& row : tradeOrderHandlers(book_, orders_)) rows_.push_back(std::move(row));
    for (auto& row : tradeQueryHandlers(book_, orders_)) rows_.push_back(std::move(row));
    for (auto& row : creditHandlers(book_, ledger_)) rows_.push_back(std::move(row));
    for (auto& row : tradeBankHandlers(book_, ledger_)) rows_.push_back(std::move(row));
  }
  void logIn(const std::string& account, const std::string& password, bool credit = false) {
    token_.clear();
    tokenType_ = credit ? "1" : "0";
    token_ = field(ask(credit ? 104 : 100, {{"YybCode", "0001"}, {"account", account}, {"password", password},
                                            {"accounttype", credit ? "RZRQZJACCOUNT" : "ZJACCOUNT"}}),
                   "TOKEN")
                 .value_or("");
    ASSERT_FALSE(token_.empty());
  }
  SimAnswer ask(int action, Fields fields) {
    SimRequest request;
    request.action = action;
    request.fields = std::move(fields);
    if (!token_.empty()) {
      request.fields.emplace_back("Token", token_);
      request.fields.emplace_back("tokentype", tokenType_);
    }
    for (const auto& row : rows_)
      if (row.action == action) return row.handler(request);
    ADD_FAILURE() << "no trading row for " << action;
    return {};
  }
  static std::optional<std::string> field(const SimAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.fields)
      if (key == name) return value;
    return std::nullopt;
  }
  static int errorNo(const SimAnswer& answer) { return std::atoi(field(answer, "ERRORNO").value_or("x").c_str()); }
  static std::string message(const SimAnswer& answer) { return field(answer, "ERRORMESSAGE").value_or(""); }
  static qzrNewMSParse::Grid grid(const SimAnswer& answer) {
    qzrNewMSParse parse;
    qzrNewMSParse::Fields fields;
    const std::string text = field(answer, "GRID").value_or("");  // the parse keeps views into it
    fields["GRID"] = text;
    parse.setDictvalue(fields);
    return parse.GetArrayByName("Grid");
  }
  // A transfer as the client's model builds it (bank to securities with direction "0").
  SimAnswer transfer(int action, const std::string& direction, const std::string& bank, const std::string& volume,
                     const std::string& bankPassword, const std::string& fundsPassword, Fields extra = {}) {
    Fields f = {{"Direction", "B"},           {direction == "0" ? "ACCOUNTYPE" : "ACCOUNTTYPE", "ZJACCOUNT"},
                {"BANKDIRECTION", direction}, {"BANKPASSWORD", bankPassword},
                {"FETCHPASSWORD", fundsPassword}, {"BANKVOLUME", volume},
                {"BANKINDENT", bank},         {"MONEYTYPE", "RMB"}};
    f.insert(f.end(), extra.begin(), extra.end());
    return ask(action, f);
  }
  double cash(const std::string& account) { return book_->customer(account)->cash.at("RMB"); }
  double bankBalance(const std::string& account, const std::string& code) {
    const auto customer = book_->customer(account);
    for (const auto& b : customer->banks)
      if (b.code == code && b.currency == "RMB") return b.balance;
    return -1;
  }
  // The funds row of 116 for RMB: available cash.
  std::string fundsAvailable() {
    for (const auto& row : grid(ask(116, {{"StartPos", "0"}, {"MaxCount", "10"}})))
      if (!row.empty() && row[0] == "人民币") return row[2];
    return "?";
  }

  std::shared_ptr<SimTradeBook> book_ = std::make_shared<SimTradeBook>();
  std::shared_ptr<SimMarket> market_ = std::make_shared<SimMarket>();
  std::shared_ptr<SimTradeOrders> orders_ = std::make_shared<SimTradeOrders>(book_, market_);
  std::shared_ptr<SimCreditLedger> ledger_ = std::make_shared<SimCreditLedger>(book_, orders_);
  std::vector<SimHandlerRow> rows_;
  std::string token_, tokenType_ = "0";
};

TEST(SimBankAmount, TwoDecimalsAtMostTrailingZerosAllowed) {
  for (const char* good : {"1000.01", "1000.0100", "5", "0.01", "1234567.89", "1000.", "1000.00000"})
    EXPECT_TRUE(simBankAmountValid(good)) << good;
  for (const char* bad : {"1000.010010", "0.001", "", "-1", "1e3", "0", "0.00", ".5", "1,000", "12a", "1000.0011"})
    EXPECT_FALSE(simBankAmountValid(bad)) << bad;
}

TEST_F(SimTradeBankTest, TransfersBothWaysMoveCashAndBankAndAreLogged) {
  logIn("10880001", "111111");
  const double cash0 = cash("10880001"), bank0 = bankBalance("10880001", "1001");
  // 工商银行's flag "34": bank and funds password to securities.
  SimAnswer in = transfer(126, "0", "1001", "1000.01", "123456", "222222");
  ASSERT_EQ(errorNo(in), 0) << message(in);
  EXPECT_NE(message(in).find("流水号"), std::string::npos);
  EXPECT_DOUBLE_EQ(cash("10880001"), cash0 + 1000.01);
  EXPECT_DOUBLE_EQ(bankBalance("10880001", "1001"), bank0 - 1000.01);
  EXPECT_EQ(fundsAvailable(), "101000.01") << "116 shows the money";
  // Back to the bank: the flag asks for neither "1" nor "2", so no password is needed.
  SimAnswer out = transfer(126, "1", "1001", "1000.01", "", "");
  ASSERT_EQ(errorNo(out), 0) << message(out);
  EXPECT_DOUBLE_EQ(cash("10880001"), cash0);
  EXPECT_DOUBLE_EQ(bankBalance("10880001", "1001"), bank0);

  // The log: newest first with its serial numbers; one entry by its serial number.
  const auto log = grid(ask(127, {{"StartPos", "0"}, {"MaxCount", "100"}, {"Diretction", "B"}}));
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0][0], "转账日期");
  std::vector<std::vector<std::string>> today;
  for (const auto& row : log)
    if (row.size() > 6 && !row[6].empty() && row[0] != "转账日期") today.push_back(row);
  ASSERT_EQ(today.size(), 2u);
  EXPECT_EQ(today[0][1], "工商银行");
  EXPECT_EQ(today[0][3], "1000.01");
  const std::set<std::string> kinds = {today[0][2], today[1][2]};
  EXPECT_EQ(kinds, (std::set<std::string>{"银行转证券", "证券转银行"}));
  const std::string serial = field(in, "SERIALNO").value_or("");
  const auto one = grid(ask(182, {{"StartPos", "0"}, {"MaxCount", "10"}, {"errorno", serial}}));
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[1][6], serial);
  EXPECT_EQ(one[1][2], "银行转证券");
  // 125: both moves among the fund detail, signed.
  int detail = 0;
  for (const auto& row : grid(ask(125, {{"StartPos", "0"}, {"MaxCount", "1000"}})))
    if (row.size() > 2 && (row[2] == "1000.01" || row[2] == "-1000.01")) ++detail;
  EXPECT_EQ(detail, 2);
}

TEST_F(SimTradeBankTest, RefusalsLeaveEverythingAsItWas) {
  logIn("10880001", "111111");
  const double cash0 = cash("10880001"), bank0 = bankBalance("10880001", "1001");
  const struct {
    const char* direction;
    const char* bank;
    const char* volume;
    const char* bankPassword;
    const char* fundsPassword;
  } cases[] = {
      {"0", "1001", "1000.010010", "123456", "222222"},  // more than two decimals
      {"0", "1001", "0", "123456", "222222"},            // nothing
      {"0", "1001", "100", "000000", "222222"},          // wrong bank password ("3")
      {"0", "1001", "100", "123456", "999999"},          // wrong funds password ("4")
      {"0", "1001", "50000.01", "123456", "222222"},     // more than the bank holds
      {"1", "1001", "100000.01", "", ""},                // more than may be drawn
      {"0", "9999", "100", "", ""},                      // a bank not linked
      {"2", "1001", "100", "123456", "222222"},          // no such direction
  };
  for (const auto& c : cases) {
    const SimAnswer answer = transfer(126, c.direction, c.bank, c.volume, c.bankPassword, c.fundsPassword);
    EXPECT_LT(errorNo(answer), 0) << c.volume << " " << c.bankPassword;
    EXPECT_FALSE(message(answer).empty());
  }
  EXPECT_DOUBLE_EQ(cash("10880001"), cash0);
  EXPECT_DOUBLE_EQ(bankBalance("10880001", "1001"), bank0);
  // Cash held by a resting buy order cannot go to the bank.
  ASSERT_EQ(errorNo(ask(110, {{"WTAccount", "A100000001"}, {"WTAccountType", "SHACCOUNT"}, {"Price", "6.50"},
                              {"Volume", "10000"}, {"StockCode", "600000"}, {"PriceType", "0"}, {"Direction", "B"}})),
            0);
  EXPECT_LT(errorNo(transfer(126, "1", "1001", "40000", "", "")), 0);
  EXPECT_EQ(errorNo(transfer(126, "1", "1001", "30000", "", "")), 0);
}

TEST_F(SimTradeBankTest, BalanceFormAnswersTheBalanceAsItsMessage) {
  logIn("10880001", "111111");
  const SimAnswer balance = ask(128, {{"BANKINDENT", "1002"}, {"MONEYTYPE", "USD"}, {"BANKPASSWORD", ""}});
  EXPECT_EQ(errorNo(balance), 0);
  EXPECT_EQ(message(balance), "银行余额:3000.00元");
  EXPECT_EQ(message(ask(128, {{"BANKINDENT", "1001"}, {"MONEYTYPE", "RMB"}})), "银行余额:50000.00元")
      << "flag 34 asks for no password on the balance";
}

TEST_F(SimTradeBankTest, FundBalancesAndTransfersBetweenFundAccounts) {
  logIn("30880001", "555555");
  auto balances = [&] {
    std::map<std::string, std::string> out;
    const SimAnswer answer = ask(194, {{"StartPos", "0"}, {"MaxCount", "10"}, {"Volume", "10"}});
    EXPECT_EQ(field(answer, "FUNDACCOUNTINDEX"), "0");
    EXPECT_EQ(field(answer, "CURRENCYINDEX"), "1");
    EXPECT_EQ(field(answer, "AVAILABLEINDEX"), "2");
    EXPECT_EQ(field(answer, "USABLEINDEX"), "3");
    const auto rows = grid(answer);
    for (std::size_t i = 1; i < rows.size(); ++i)
      if (rows[i][1] == "人民币") out[rows[i][0]] = rows[i][2];
    return out;
  };
  EXPECT_EQ(balances(), (std::map<std::string, std::string>{{"30880001", "60000.00"}, {"30880002", "0.00"}}));
  const Fields move = {{"OUTFUNDACCOUNT", "30880001"}, {"INFUNDACCOUNT", "30880002"}, {"FETCHPASSWORD", "666666"},
                       {"BANKVOLUME", "2500.50"},      {"MONEYTYPE", "RMB"}};
  ASSERT_EQ(errorNo(ask(344, move)), 0);
  EXPECT_EQ(balances(), (std::map<std::string, std::string>{{"30880001", "57499.50"}, {"30880002", "2500.50"}}));
  EXPECT_DOUBLE_EQ(cash("30880001"), 60000.00) << "the customer's total stays";
  // The second account pays no more than it holds; a wrong funds password is refused.
  EXPECT_LT(errorNo(ask(344, {{"OUTFUNDACCOUNT", "30880002"}, {"INFUNDACCOUNT", "30880001"}, {"FETCHPASSWORD", "666666"},
                              {"BANKVOLUME", "2500.51"}})),
            0);
  EXPECT_LT(errorNo(ask(344, {{"OUTFUNDACCOUNT", "30880001"}, {"INFUNDACCOUNT", "30880002"}, {"FETCHPASSWORD", "1"},
                              {"BANKVOLUME", "1"}})),
            0);
  // 345 into the second account from its own bank (农业银行, flag "34").
  ASSERT_EQ(errorNo(transfer(345, "0", "1004", "100", "333444", "666666", {{"FUNDACCOUNT", "30880002"}})), 0);
  EXPECT_EQ(balances()["30880002"], "2600.50");
  // A bank of the other fund account is not this one's.
  EXPECT_LT(errorNo(transfer(345, "0", "1001", "100", "111222", "666666", {{"FUNDACCOUNT", "30880002"}})), 0);

  // 343 collects the second account's RMB into the first; the total stays, HKD is untouched.
  const double hkd = book_->customer("30880001")->cash.at("HKD");
  const SimAnswer collected = ask(343, {{"MONEYTYPE", "0"}});
  EXPECT_EQ(errorNo(collected), 0);
  EXPECT_EQ(message(collected), "资金归集成功:人民币2600.50元归集到主资金账号30880001");
  EXPECT_EQ(balances(), (std::map<std::string, std::string>{{"30880001", "60100.00"}, {"30880002", "0.00"}}));
  EXPECT_DOUBLE_EQ(cash("30880001"), 60100.00);
  EXPECT_DOUBLE_EQ(book_->customer("30880001")->cash.at("HKD"), hkd);
  EXPECT_EQ(message(ask(343, {{"MONEYTYPE", "0"}})), "没有可归集的资金");
  logIn("10880001", "111111");
  EXPECT_EQ(message(ask(343, {{"MONEYTYPE", "0"}})), "只有一个资金账号，无需归集");
}

TEST_F(SimTradeBankTest, CreditTransfersMoveTheLedgersCashAnd406NamesItsColumn) {
  logIn("20880001", "333333", true);
  auto usable = [&] {
    const SimAnswer debts = ask(406, {{"StartPos", "0"}, {"MaxCount", "10"}});
    const int index = std::atoi(field(debts, "ZJKYINDEX").value_or("-1").c_str());
    const auto rows = grid(debts);
    return index >= 0 && rows.size() > 1 ? rows.back()[static_cast<std::size_t>(index)] : std::string("?");
  };
  const std::string before = usable();
  const double ordinaryCash = cash("20880001");
  // 招商银行's flag "1": the bank password to the bank; none to securities.
  ASSERT_EQ(errorNo(transfer(425, "0", "1003", "1000", "", "")), 0);
  EXPECT_NE(usable(), before);
  EXPECT_DOUBLE_EQ(cash("20880001"), ordinaryCash) << "the credit account's cash moved, not the ordinary one";
  EXPECT_DOUBLE_EQ(bankBalance("20880001", "1003"), 79000.00);
  // The day's credit fund flows (411) list it; the credit log (426) has it, the ordinary one (127) not.
  const auto flows = grid(ask(411, {{"StartPos", "0"}, {"MaxCount", "10"}}));
  ASSERT_EQ(flows.size(), 2u);
  EXPECT_EQ(flows[1][1], "银行转证券");
  EXPECT_EQ(flows[1].back(), "1000.00");
  EXPECT_EQ(grid(ask(426, {{"StartPos", "0"}, {"MaxCount", "10"}})).size(), 2u);
  tokenType_ = "0";
  std::size_t ordinaryToday = 0;
  for (const auto& row : grid(ask(127, {{"StartPos", "0"}, {"MaxCount", "100"}})))
    if (row.size() > 6 && !row[6].empty() && row[6] != "流水号") ++ordinaryToday;
  EXPECT_EQ(ordinaryToday, 0u);
  tokenType_ = "1";
  // More than the credit account may draw is refused by the ledger.
  EXPECT_LT(errorNo(transfer(425, "1", "1003", "100000000", "654321", "")), 0);
  EXPECT_LT(errorNo(transfer(425, "1", "1003", "1000", "000000", "")), 0);
  ASSERT_EQ(errorNo(transfer(425, "1", "1003", "1000", "654321", "")), 0);
  EXPECT_EQ(usable(), before);
  // 427 with Diretction is the credit history; without it the balance form.
  EXPECT_EQ(grid(ask(427, {{"Diretction", "B"}, {"StartPos", "0"}, {"MaxCount", "10"}}))[0][0], "转账日期");
  EXPECT_EQ(message(ask(427, {{"BANKINDENT", "1003"}, {"MONEYTYPE", "RMB"}})), "银行余额:80000.00元");
}

TEST_F(SimTradeBankTest, CollateralTransfersMoveSharesAtOnceAndCancelsRestoreThem) {
  logIn("20880001", "333333", true);
  auto ordinary = [&](const std::string& code) {
    const auto c = book_->customer("20880001");
    for (const auto& h : c->holdings)
      if (h.code == code) return h.quantity;
    return int64_t{0};
  };
  auto credit = [&](const std::string& code) {
    const auto a = ledger_->account("20880001");
    for (const auto& h : a->holdings)
      if (h.code == code) return h.quantity;
    return int64_t{0};
  };
  auto move = [&](const std::string& direction, const std::string& volume, const std::string& creditHolder = "E200000001",
                  const std::string& ordinaryHolder = "A200000001") {
    return ask(430, {{"Account", "20880001"}, {"StockCode", "600006"}, {"StartPos", "0"}, {"Maxcount", "100"},
                     {"Volume", volume}, {"Direction", direction}, {"WTACCOUNT", creditHolder},
                     {"WTACCOUNTTYPE", "SHACCOUNT"}, {"PFUNDACCOUNT", "20880001"}, {"PWTACCOUNT", ordinaryHolder},
                     {"Lead", "20880001"}});
  };
  const int64_t total = ordinary("600006") + credit("600006");
  // The shareholder accounts must be the customer's of the market, each on its own side.
  const struct {
    const char *credit, *ordinary, *message;
  } wrongHolders[] = {{"A200000001", "A200000001", "信用股东账号有误"},
                      {"E200000001", "E200000001", "普通股东账号有误"},
                      {"0600000001", "A200000001", "信用股东账号有误"},
                      {"E200000001", "", "普通股东账号有误"}};
  for (const auto& c : wrongHolders) {
    const SimAnswer refused = move("1", "100", c.credit, c.ordinary);
    EXPECT_LT(errorNo(refused), 0) << c.credit << " " << c.ordinary;
    EXPECT_NE(message(refused).find(c.message), std::string::npos) << message(refused);
  }
  EXPECT_EQ(ordinary("600006") + credit("600006"), total);
  EXPECT_EQ(credit("600006"), 2000) << "nothing moved";
  // The code information of a transfer in (8, "0s") gives the ordinary side's shares.
  const auto info = grid(ask(429, {{"StockCode", "600006"}, {"CREDITTYPE", "8"}, {"Direction", "0s"}}));
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0][2], std::to_string(ordinary("600006")));
  ASSERT_EQ(errorNo(move("1", "1000")), 0);
  EXPECT_EQ(ordinary("600006"), 1000);
  EXPECT_EQ(credit("600006"), 3000);
  ASSERT_EQ(errorNo(move("2", "500")), 0);
  EXPECT_EQ(ordinary("600006"), 1500);
  EXPECT_EQ(ordinary("600006") + credit("600006"), total);
  // More than the usable holding is refused either way.
  EXPECT_LT(errorNo(move("1", "2000")), 0);
  EXPECT_LT(errorNo(move("2", "100000")), 0);
  // Both are pending in 413 and cancelled by 431: the shares go back.
  std::size_t pending = 0;
  for (const auto& row : grid(ask(413, {{"StartPos", "0"}, {"MaxCount", "100"}})))
    for (const auto& cell : row)
      if (cell == "已报") ++pending;
  EXPECT_GE(pending, 2u);
  const auto transfers = ledger_->account("20880001")->transfers;
  ASSERT_GE(transfers.size(), 2u);
  for (auto it = transfers.rbegin(); it != transfers.rbegin() + 2; ++it) {
    const SimAnswer cancelled = ask(431, {{"wtaccount", it->shareholder}, {"contactid", it->serial},
                                          {"CommBatchEntrustInfo", "," + it->shareholder + "," + it->serial + ";"}});
    EXPECT_EQ(errorNo(cancelled), 0) << message(cancelled);
  }
  EXPECT_EQ(ordinary("600006"), 2000);
  EXPECT_EQ(credit("600006"), 2000);
  EXPECT_EQ(ordinary("600006") + credit("600006"), total);
}

}  // namespace
}  // namespace sim
