// qzr-sim's fund ledger on the exchange side and for conversions and dividend modes, through
// the simulator's trading listener: the code information of listed funds (and what the
// fund forms get for other codes, while the stock form keeps its answers); on-exchange and
// money-market orders through the shareholder account with their refusals, freezes and
// settlement in whole shares; conversions between funds of one company at the two net
// values; the conversion targets of a company; the dividend mode that 137 shows; the
// holdings list's company-column switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "sim/engine/trade/sim_trade_book.h"
#include "sim_fund_fixture.h"

namespace sim {
namespace {

using fundtest::kFundCustomer;

// Drives the fund ledger through real client requests and checks each answer against the ledger's
// integer state. The small helpers build the requests that differ between forms, while the
// inherited ask() sends them with the login's token. Each test starts from a newly started
// simulator, but the rows of a table inside a test run one after another on the same state, so
// frozen amounts and contract numbers build up and the order of the rows matters. Expected
// settlement results are recomputed here from net values read before settle() runs, with the same
// truncating integer division.
class SimFundExchangeTest : public fundtest::SimFundLedgerTest {
protected:
  // The two kinds of form send the same action and fields here; the presence of NeedCheck is the
  // only difference. That is why the same unknown code can be expected to give an empty answer in
  // one case and a refusal in another.
  std::shared_ptr<qzrNewMSParse> info(int action, const std::string& code, bool fundForm = true) {
    fundtest::Fields fields = {{"StockCode", code}, {"StartPos", "1"}, {"Maxcount", "100"}};
    if (fundForm) fields.emplace_back("NeedCheck", "0");
    return ask(action, fields);
  }
  // VOLUME carries money for subscriptions and purchases but shares for redemptions, so "1000.00"
  // freezes 100000 cents under 147 while "23456" freezes 23456 shares under 148.
  std::shared_ptr<qzrNewMSParse> exchangeOrder(int action, const std::string& code, const std::string& volume,
                                               const std::string& account, const std::string& type) {
    fundtest::Fields fields = {{"FUNDCODE", code}, {"VOLUME", volume}, {"WTACCOUNT", account}, {"WTACCOUNTTYPE", type}};
    // Only 146 to 148 get a price. The money-market actions 590 and 591 go out without one, which
    // also shows that they are accepted without it.
    if (action >= 146 && action <= 148) fields.emplace_back("PRICE", "1.3050");
    return ask(action, fields);
  }
  // Today's net value in ten-thousandths, so 13050 means 1.3050. The result is dereferenced
  // unchecked, so the code must be one the ledger has a net value for.
  int64_t nav(const std::string& code) { return *simulator_.fundLedger().nav(code, SimTradeBook::today()); }
  // Row 0 is the title row; holdings start at index 1.
  std::vector<std::vector<std::string>> holdingRows() {
    return ask(137, {{"MaxCount", "100"}, {"StartPos", "1"}})->GetArrayByName("Grid");
  }
};

TEST_F(SimFundExchangeTest, CodeInformationOfListedFundsAndOtherCodes) {
  struct Case {
    const char* name;
    int action;
    const char* code;
    bool fundForm;
    const char* title;  // nullptr: a refusal
    // The single expected grid row: account, account type and whole shares held. Left empty, it
    // means an answer that succeeds with an empty title and no rows, which is different from the
    // refusal marked by a null title.
    std::vector<std::string> account;
  } cases[] = {
      {"Shenzhen on-exchange fund with its holding", 151, "161725", true, "白石白酒指数", {"0100000001", "SZACCOUNT", "123456"}},
      {"the same for buying", 150, "161725", true, "白石白酒指数", {"0100000001", "SZACCOUNT", "123456"}},
      {"Shanghai fund not held", 150, "501088", true, "青岚科创LOF", {"A100000001", "SHACCOUNT", "0"}},
      {"listed money-market fund", 150, "511770", true, "青岚日利货币", {"A100000001", "SHACCOUNT", "0"}},
      {"listed fund from another form", 150, "161725", false, "白石白酒指数", {"0100000001", "SZACCOUNT", "123456"}},
      {"unknown code on a fund form", 150, "999999", true, "", {}},
      {"over-the-counter fund on a fund form", 150, "000001", true, "", {}},
      {"stock on a fund form", 150, "600000", true, "", {}},
      {"unknown code on the stock form", 150, "999999", false, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = info(c.action, c.code, c.fundForm);
    if (!c.title) {
      EXPECT_LT(answer->GetErrorNo(), 0);
      continue;
    }
    ASSERT_EQ(answer->GetErrorNo(), 0) << answer->GetErrorMessage().value_or("");
    EXPECT_EQ(answer->GetByName("StockCode"), c.code);
    EXPECT_EQ(answer->GetByNameUnicode("Title").value_or(""), c.title);
    const auto rows = answer->GetArrayByName("Grid");
    // The fund forms get error number 0 even for a code they cannot use, so the emptiness of the
    // title and grid is the only sign of it.
    if (c.account.empty()) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_EQ(rows.size(), 1u) << "no title row";
    EXPECT_EQ(rows[0], c.account);
    EXPECT_EQ(answer->GetByName("Usable"), "100000.00");
    const int64_t n = nav(c.code);
    // The fraction is padded to four digits: 10050 gives 1 and 50, which must read "1.0050" and
    // not "1.50".
    EXPECT_EQ(answer->GetByName("Price"), fmt::format("{}.{:04}", n / 10000, n % 10000));
  }
  // The stock form still gets its stocks.
  auto stock = info(150, "600000", false);
  EXPECT_EQ(stock->GetErrorNo(), 0);
  EXPECT_FALSE(stock->GetByNameUnicode("Title").value_or("").empty());
  EXPECT_FALSE(stock->GetByName("buysell").value_or("").empty());
}

TEST_F(SimFundExchangeTest, OnExchangeOrdersFreezeThenSettleInWholeShares) {
  // Assessed again as 积极型 (3), whom the on-exchange funds (level 3) suit.
  ASSERT_EQ(ask(560, {{"SCORE", "65"}})->GetErrorNo(), 0);
  struct Step {
    const char* name;
    int action;
    const char* code;
    const char* volume;
    const char* account;
    const char* type;
    const char* refusal;  // nullptr: accepted
    // Running total in cents over all steps so far, not the step's own amount: 100000, then plus
    // 200050 is 300050, then plus 50000 is 350050. A refused step repeats the previous total. The
    // short-cash step asks for 99700.00 when 100000.00 less 3000.50 leaves 96999.50.
    int64_t frozenCashAfter;
    // Whole shares, unlike the hundredths used for over-the-counter holdings. After 23456 of
    // 123456 are frozen, 100000 remain usable, so the later request for 100001 is one share too
    // many.
    int64_t sharesAfter, frozenSharesAfter;  // of the step's code on the exchange
  };
  // 100000.00 cash; 123456 shares of 161725 on 0100000001.
  const Step steps[] = {
      {"purchase freezes cash", 147, "161725", "1000.00", "0100000001", "SZACCOUNT", nullptr, 100000, 123456, 0},
      {"purchase below the minimum", 147, "161725", "999", "0100000001", "SZACCOUNT", "低于最低申购金额1000.00元", 100000, 123456, 0},
      {"subscription while it trades", 146, "161725", "1000", "0100000001", "SZACCOUNT", "该基金当前状态为正常,不接受认购",
       100000, 123456, 0},
      {"subscription in its period", 146, "501088", "2000.50", "A100000001", "SHACCOUNT", nullptr, 300050, 0, 0},
      {"another market's account", 146, "501088", "2000", "0100000001", "SZACCOUNT", "股东账号不正确", 300050, 0, 0},
      {"another customer's account", 147, "161725", "2000", "0300000001", "SZACCOUNT", "股东账号不正确", 300050, 123456, 0},
      {"over-the-counter fund", 147, "000001", "2000", "0100000001", "SZACCOUNT", "该基金不在场内交易", 300050, 0, 0},
      {"money-market fund as an on-exchange order", 147, "511770", "2000", "A100000001", "SHACCOUNT",
       "货币基金请使用货币基金委托", 300050, 0, 0},
      {"on-exchange fund as a money-market order", 590, "161725", "2000", "0100000001", "SZACCOUNT", "该基金不是货币基金",
       300050, 123456, 0},
      {"short cash", 147, "161725", "99700", "0100000001", "SZACCOUNT", "可用资金不足", 300050, 123456, 0},
      {"redemption freezes shares", 148, "161725", "23456", "0100000001", "SZACCOUNT", nullptr, 300050, 123456, 23456},
      {"redemption of part of a share", 148, "161725", "1.5", "0100000001", "SZACCOUNT", "赎回份额不正确", 300050, 123456,
       23456},
      {"redemption above the usable shares", 148, "161725", "100001", "0100000001", "SZACCOUNT", "可用份额不足", 300050,
       123456, 23456},
      {"money-market purchase", 590, "511770", "500", "A100000001", "SHACCOUNT", nullptr, 350050, 0, 0},
      {"money-market redemption of nothing held", 591, "511770", "100", "A100000001", "SHACCOUNT", "可用份额不足", 350050, 0,
       0},
  };
  // Counts accepted orders only. A refusal must not use up a contract number, or the next accepted
  // step would fail its ContactID check.
  int contracts = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    auto answer = exchangeOrder(s.action, s.code, s.volume, s.account, s.type);
    if (s.refusal) {
      EXPECT_LT(answer->GetErrorNo(), 0);
      EXPECT_EQ(answer->GetErrorMessage(), s.refusal);
    } else {
      EXPECT_EQ(answer->GetErrorNo(), 0) << answer->GetErrorMessage().value_or("");
      EXPECT_EQ(answer->GetByName("ContactID"), std::to_string(++contracts));
    }
    // Freezing leaves the total cash as it was; only the frozen part moves until settlement.
    EXPECT_EQ(cash(), std::make_pair(int64_t{10000000}, s.frozenCashAfter));
    EXPECT_EQ(exchangeShares(s.code), std::make_pair(s.sharesAfter, s.frozenSharesAfter));
    expectFrozenMatchesOrders();
  }
  // An on-exchange order names its price; a money-market order need not.
  auto noPrice = ask(147, {{"FUNDCODE", "161725"}, {"VOLUME", "1000"}, {"WTACCOUNT", "0100000001"},
                           {"WTACCOUNTTYPE", "SZACCOUNT"}});
  // This request is written out by hand because exchangeOrder() would add the price. It must leave
  // no order behind, as the settlement below counts just the four accepted steps.
  EXPECT_EQ(noPrice->GetErrorMessage(), "缺少字段:PRICE");
  for (const auto& o : simulator_.fundLedger().orders()) {
    EXPECT_TRUE(o.exchange);
    EXPECT_EQ(o.state, "已报");
  }
  EXPECT_EQ(simulator_.fundLedger().customer(kFundCustomer)->holdings.size(), 2u) << "over-the-counter holdings untouched";

  // Settled at the day's net values: whole shares bought, what they do not use comes back.
  const int64_t navLof = nav("161725"), navKc = nav("501088");
  // Returns the number of orders settled: one purchase, one subscription, one redemption and one
  // money-market purchase.
  EXPECT_EQ(simulator_.fundLedger().settle(), 4);
  // Cents times 100 over ten-thousandths gives whole shares, cut down. At a net value of 1.3050,
  // 100000 * 100 / 13050 is 766 shares, which cost 766 * 13050 / 100 = 99963 cents, so 37 cents
  // are released unspent.
  const int64_t bought = int64_t{100000} * 100 / navLof;
  const int64_t subscribed = int64_t{200050} * 100 / navKc;
  // Whole shares times ten-thousandths over 100 gives cents: at 1.3050, 23456 shares pay 3061008
  // cents.
  const int64_t paid = int64_t{23456} * navLof / 100;
  EXPECT_EQ(exchangeShares("161725"), std::make_pair(123456 - 23456 + bought, int64_t{0}));
  EXPECT_EQ(exchangeShares("501088"), std::make_pair(subscribed, int64_t{0}));
  EXPECT_EQ(exchangeShares("511770"), std::make_pair(int64_t{500}, int64_t{0})) << "500.00 at 1.0000";
  // Each order's cost is cut to cents by itself before adding. Summing first and dividing once
  // could differ by a cent. The last term is the 500.00 money-market purchase, which is used up
  // entirely.
  const int64_t used = bought * navLof / 100 + subscribed * navKc / 100 + 50000;
  EXPECT_EQ(cash(), std::make_pair(10000000 - used + paid, int64_t{0}));
  expectFrozenMatchesOrders();
  // The holding now on the account is what 151 shows.
  EXPECT_EQ(info(151, "161725")->GetArrayByName("Grid").at(0).at(2), std::to_string(123456 - 23456 + bought));
}

TEST_F(SimFundExchangeTest, ConversionMovesTheValueBetweenFundsOfOneCompany) {
  // 5000.00 shares of 000003 (company 80) at start.
  struct Refusal {
    const char* from;
    const char* to;
    const char* volume;
    const char* message;
  } refusals[] = {
      {"000003", "110011", "100", "只能转换为同一基金公司的基金"},
      {"000003", "000003", "100", "转入基金不能与转出基金相同"},
      {"000003", "000001", "5000.01", "可用份额不足"},
      {"000001", "000003", "100", "可用份额不足"},
      {"000003", "000005", "100", "该基金不接受转换"},
      {"000003", "161725", "100", "转入基金代码不存在"},
      {"000003", "000001", "0", "转换份额不正确"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
    auto answer = ask(143, {{"OFUNDCODE", r.from}, {"VOLUME", r.volume}, {"IFUNDCODE", r.to}});
    EXPECT_LT(answer->GetErrorNo(), 0);
    EXPECT_EQ(answer->GetErrorMessage(), r.message);
  }
  // The refusals must leave no order, since the accepted conversion below is expected to be
  // contract 1 and is looked up by that number.
  EXPECT_TRUE(simulator_.fundLedger().orders().empty());

  auto answer = ask(143, {{"OFUNDCODE", "000003"}, {"VOLUME", "1200.50"}, {"IFUNDCODE", "000001"}});
  ASSERT_EQ(answer->GetErrorNo(), 0) << answer->GetErrorMessage().value_or("");
  EXPECT_EQ(answer->GetErrorMessage(), "转换委托已提交，合同号:1");
  // Over-the-counter shares are counted in hundredths: 5000.00 is 500000 and the 1200.50 to
  // convert is 120050. They are frozen, not yet taken away.
  EXPECT_EQ(shares("000003"), std::make_pair(int64_t{500000}, int64_t{120050}));
  expectFrozenMatchesOrders();
  auto rows = holdingRows();
  // The title and the two starting holdings. The target fund gets no row until the conversion
  // settles.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][3], "3799.50") << "usable shares less the frozen";

  const int64_t navFrom = nav("000003"), navTo = nav("000001");
  EXPECT_EQ(simulator_.fundLedger().settle(), 1);
  // Two cuts in this order: first the value in cents, then the shares it buys. With net values of
  // 1.0500 and 1.2000, 120050 * 10500 / 10000 is 126052 cents, and 126052 * 10000 / 12000 is
  // 105043, or 1050.43 shares.
  const int64_t value = int64_t{120050} * navFrom / 10000;
  const int64_t received = value * 10000 / navTo;
  EXPECT_EQ(shares("000003"), std::make_pair(int64_t{500000 - 120050}, int64_t{0}));
  EXPECT_EQ(shares("000001"), std::make_pair(received, int64_t{0}));
  EXPECT_EQ(cash(), std::make_pair(int64_t{10000000}, int64_t{0})) << "no money moves";
  const auto order = simulator_.fundLedger().order("1");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->confirmedCash, value);
  EXPECT_EQ(order->confirmedShares, received);
  rows = holdingRows();
  // The received fund is a new holding and comes after the two earlier ones, hence index 3.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3][0], "000001");
  // 基金公司 names the company; its code, which the forms read, is the last column.
  EXPECT_EQ(rows[3][2], "青岚基金");
  EXPECT_EQ(rows[3].back(), "80");

  // The targets of a company: its funds open for conversion, with the holdings' columns.
  struct Targets {
    const char* company;
    // The expected codes in the order they are listed. 000005 is absent from them, in line with
    // its refusal as a target above.
    std::vector<std::string> codes;
  } targets[] = {{"80", {"000001", "000003", "000009"}}, {"81", {"110011"}}, {"82", {}}};
  for (const Targets& t : targets) {
    SCOPED_TRACE(t.company);
    // The company code travels in the field called Filename.
    auto list = ask(10109, {{"Filename", t.company}, {"StartPos", "1"}, {"Direction", "1"}});
    ASSERT_EQ(list->GetErrorNo(), 0);
    for (const char* name : {"JJDMIndex", "JJMCIndex", "JJGSDM", "JJKYIndex", "currentset", "PriceIndex"})
      EXPECT_FALSE(list->GetByName(name).value_or("").empty()) << name;
    const auto grid = list->GetArrayByName("Grid");
    // The title row is sent even when the company has no targets; that case is still error number
    // 0 and is told apart by its message.
    ASSERT_EQ(grid.size(), t.codes.size() + 1);
    for (std::size_t i = 0; i < t.codes.size(); ++i) EXPECT_EQ(grid[i + 1][0], t.codes[i]);
    if (t.codes.empty()) EXPECT_EQ(list->GetErrorMessage(), "该基金公司没有可转换的基金");
  }
}

TEST_F(SimFundExchangeTest, DividendModeShowsInTheHoldingsCurrentSetting) {
  auto rows = holdingRows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1][4], "现金红利");
  struct Case {
    const char* code;
    const char* mode;
    const char* message;
    bool accepted;
    // The mode shown for 000003, the first holding, after the step. A refused step must leave the
    // earlier mode standing, also when the request named another fund.
    const char* shown;
  } cases[] = {
      {"000003", "0", "分红方式已设置为红利再投资", true, "红利再投资"},
      {"000003", "1", "分红方式已设置为现金红利", true, "现金红利"},
      {"000003", "2", "分红方式不正确", false, "现金红利"},
      {"000001", "1", "未持有该基金，不能设置分红方式", false, "现金红利"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.mode);
    auto answer = ask(142, {{"FUNDCODE", c.code}, {"FHTYPE", c.mode}});
    EXPECT_EQ(answer->GetErrorNo() == 0, c.accepted);
    EXPECT_EQ(answer->GetErrorMessage(), c.message);
    EXPECT_EQ(holdingRows()[1][4], c.shown);
  }
  // The company column under the other name, as a fixture switch; reset() turns it off.
  simulator_.fundLedger().setHoldingCompanyIndexOnly(true);
  auto held = ask(137, {{"MaxCount", "100"}, {"StartPos", "1"}});
  // Column positions count from 0, so 7 is the eighth column. With the switch on, the position
  // appears under this name only, and JJGSDM stays empty.
  EXPECT_EQ(held->GetByName("JJGSDMINDEX"), "7");
  EXPECT_EQ(held->GetByName("JJGSDM").value_or(""), "");
  // The reset clears the switch but not the login: the next request succeeds with the same token.
  simulator_.fundLedger().reset();
  EXPECT_EQ(ask(137, {{"MaxCount", "100"}, {"StartPos", "1"}})->GetByName("JJGSDM"), "7");
}

}  // namespace
}  // namespace sim
