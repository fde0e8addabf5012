// qzr-sim's trading book and rows: the authored customers, logins and tokens, the token
// check per tokentype, the pre-login table, the conventions of the answers, the test
// controls, the seeded history, and the request record of a login sent over the wire.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"
#include "platform/sys/activity.h"
#include "platform/sys/clock.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_book.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "loopback_client.h"
#include "support/home_fixture.h"
#include "support/temp_dir.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Each test gets its own book and handler rows and calls the handlers directly, with no socket
// between. The rows were built on book_, so what a request changes can be read back through book_,
// and a control set on book_ shows in the next answer.
class SimTradeBookTest : public ::testing::Test {
protected:
  // Runs the first row whose action matches. A missing row marks the test as failed and hands back
  // an empty answer, so the test goes on to its next check instead of crashing.
  SimAnswer ask(int action, Fields fields) {
    SimRequest request;
    request.role = Role::Trade;
    request.action = action;
    request.fields = std::move(fields);
    for (const auto& row : rows_)
      if (row.action == action) return row.handler(request);
    ADD_FAILURE() << "no trading row for " << action;
    return {};
  }
  // The name is matched letter for letter, so callers pass the upper-case names the handlers
  // answer with. An absent field gives nullopt and an empty one gives "", which lets a test tell a
  // missing TOKEN from a blank one.
  static std::optional<std::string> field(const SimAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.fields)
      if (key == name) return value;
    return std::nullopt;
  }
  static int errorNo(const SimAnswer& answer) { return std::atoi(field(answer, "ERRORNO").value_or("x").c_str()); }
  static qzrNewMSParse::Grid grid(const SimAnswer& answer) {
    qzrNewMSParse parse;
    qzrNewMSParse::Fields fields;
    // The text needs a named local that outlives the parse, because the parser keeps views into
    // it; a temporary would be gone before GetArrayByName reads it.
    const std::string text = field(answer, "GRID").value_or("");
    fields["GRID"] = text;
    parse.setDictvalue(fields);
    return parse.GetArrayByName("Grid");
  }
  // A login of the demo customer (or another); the answer.
  SimAnswer login(int action, const std::string& account, const std::string& password,
                  const std::string& type = "ZJACCOUNT", const std::string& branch = "0001") {
    Fields fields = {{"YybCode", branch}, {"account", account}, {"password", password},
                     {"Maxcount", "10"},  {"needmobile", "1"},  {"tokentype", "0"}};
    // An empty type leaves accounttype out of the request altogether instead of sending it blank.
    if (!type.empty()) fields.emplace_back("accounttype", type);
    return ask(action, fields);
  }
  // A refused login carries no TOKEN and gives "" here, so tests that depend on a token assert
  // that it is not empty first.
  std::string token(const SimAnswer& answer) { return field(answer, "TOKEN").value_or(""); }

  // Must stay declared before rows_: members are initialised in declaration order, and the
  // initialiser of rows_ passes book_ on.
  std::shared_ptr<SimTradeBook> book_ = std::make_shared<SimTradeBook>();
  // Built without a market. A test that needs quotes builds the rows again with one.
  std::vector<SimHandlerRow> rows_ = tradeHandlers(book_);
};

// The other tests rely on these customers: 10880001 is the ordinary login, 20880001 the credit
// one, and 30880001 has two fund accounts.
TEST_F(SimTradeBookTest, AuthoredCustomersAreLoaded) {
  const auto demo = book_->customer("10880001");
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->branch, "0001");
  ASSERT_EQ(demo->banks.size(), 3u);
  EXPECT_EQ(demo->banks[0].flag, "34");
  EXPECT_EQ(demo->banks[1].flag, "");
  EXPECT_EQ(demo->cash.count("USD"), 1u);
  EXPECT_EQ(book_->customer("20880001")->accountType, "RZRQZJACCOUNT");
  EXPECT_EQ(book_->customer("30880001")->fundAccounts.size(), 2u);
  EXPECT_EQ(book_->customer("40880001")->comPasswordKind, 1);
  // Every holding needs a stock in the simulator, since valuing the holdings looks each code up
  // with findSimStock and reads its quote.
  for (const auto& c : book_->customers())
    for (const auto& h : c.holdings) EXPECT_NE(findSimStock(h.code), nullptr) << h.code;
}

TEST_F(SimTradeBookTest, LoginAnswersTheFieldsUpperCasedWithTheBankGrid) {
  const SimAnswer answer = login(100, "10880001", "111111");
  EXPECT_EQ(errorNo(answer), 0);
  for (const char* name : {"MOBILENO", "FUNDACCOUNT", "TOKEN", "CREDITFUND", "USERCODE", "KHBRANCH", "CLIENT_RIGHTS",
                           "USERNAME", "SCORE", "USERLEVEL", "LASTLOGINTIME", "LASTNETADDR", "YLXX", "LOGINECHO",
                           "OSKEY", "SYSNODEID", "BANKINDEX", "BANKNAMEINDEX", "CURRENCYCODEINDEX", "CURRENCYINDEX"})
    EXPECT_TRUE(field(answer, name)) << name;
  // Only the names are held to upper case; the values keep their own letters.
  for (const auto& [name, value] : answer.fields)
    for (char ch : name) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << name;
  EXPECT_EQ(field(answer, "USERNAME"), "张三");
  EXPECT_EQ(field(answer, "MOBILENO"), "13800000001");
  // Looks at the raw text, because the parsed rows below no longer show which line break parted
  // them.
  EXPECT_NE(field(answer, "GRID")->find("\r\n"), std::string::npos);
  const auto rows = grid(answer);
  ASSERT_EQ(rows.size(), 4u);  // title row + three banks
  EXPECT_EQ(rows[1][0], "1001");
  EXPECT_EQ(rows[1][6], "34");
  EXPECT_EQ(rows[2][6], "");
  EXPECT_EQ(rows[3][2], "USD");
  // One login leaves exactly one entry in the book, and action 100 gives it kind 0, the kind that
  // tokentype "0" asks for.
  ASSERT_EQ(book_->logins().size(), 1u);
  EXPECT_EQ(book_->logins().begin()->second.tokenKind, 0);
}

TEST_F(SimTradeBookTest, ChangePasswordChecksTheOldOneAndChangesThePasswordOfItsKind) {
  const std::string tok = token(login(100, "10880001", "111111"));
  // Dereferencing copies the customer, so this stays a snapshot of the old passwords while the
  // requests below change the book.
  const auto before = *book_->customer("10880001");
  // The kind picks the password to change: "2" the trade password, "1" the funds password, "0" the
  // communication password. The old password is compared with the one of the same kind.
  auto change = [&](const std::string& kind, const std::string& old, const std::string& fresh) {
    return ask(112, {{"Token", tok}, {"PASSWORDTYPE", kind}, {"password", old}, {"NewPassword", fresh}});
  };
  // Refusals change nothing.
  const struct {
    // Each row is wrong in one respect. The third gives the right old password so that the empty
    // new one is what gets refused, and the fourth does the same for the unknown kind 9.
    std::string kind, old, fresh, message;
  } refusals[] = {{"2", "000000", "222222", "原密码错误"},
                  {"1", before.tradePassword + "x", "222222", "原密码错误"},
                  {"2", "111111", "", "新密码不能为空"},
                  {"9", "111111", "222222", "密码类型不正确"}};
  for (const auto& c : refusals) {
    const SimAnswer answer = change(c.kind, c.old, c.fresh);
    EXPECT_LT(errorNo(answer), 0) << c.message;
    EXPECT_EQ(field(answer, "ERRORMESSAGE"), c.message);
  }
  EXPECT_EQ(book_->customer("10880001")->tradePassword, before.tradePassword);
  // Here NewPassword is left out altogether, unlike the third row above, which sends it empty.
  EXPECT_LT(errorNo(ask(112, {{"Token", tok}, {"PASSWORDTYPE", "2"}, {"password", "111111"}})), 0) << "missing field";
  EXPECT_LT(errorNo(ask(112, {{"PASSWORDTYPE", "2"}, {"password", "111111"}, {"NewPassword", "2"}})), 0) << "no login";
  // Each kind changes its own password.
  EXPECT_EQ(errorNo(change("1", before.fundsPassword, "f-new")), 0);
  EXPECT_EQ(errorNo(change("0", before.comPassword, "c-new")), 0);
  EXPECT_EQ(errorNo(change("2", "111111", "t-new")), 0);
  // A second copy, taken after the three changes. Reading the passwords together shows that a
  // later change did not overwrite an earlier one of another kind.
  const auto after = *book_->customer("10880001");
  EXPECT_EQ(after.fundsPassword, "f-new");
  EXPECT_EQ(after.comPassword, "c-new");
  EXPECT_EQ(after.tradePassword, "t-new");
  // The next login needs the new trade password.
  EXPECT_LT(errorNo(login(100, "10880001", "111111")), 0);
  EXPECT_EQ(errorNo(login(100, "10880001", "t-new")), 0);
}

TEST_F(SimTradeBookTest, CreditPasswordChangeNeedsTheCreditLogin) {
  const std::string ordinary = token(login(100, "10880001", "111111"));
  auto change = [&](const std::string& tok, const std::string& kind, const std::string& old, const std::string& fresh) {
    return ask(432, {{"Token", tok}, {"tokentype", "1"}, {"PASSWORDTYPE", kind}, {"password", old}, {"NewPassword", fresh}});
  };
  // The old password is correct, so the refusal can only come from the login being an ordinary
  // one. The check that follows confirms that the password was left alone.
  EXPECT_EQ(field(ask(432, {{"Token", ordinary}, {"tokentype", "0"}, {"PASSWORDTYPE", "2"}, {"password", "111111"},
                            {"NewPassword", "x"}}),
                  "ERRORMESSAGE"),
            "非信用账户");
  EXPECT_EQ(book_->customer("10880001")->tradePassword, "111111");
  const std::string credit = token(login(104, "20880001", "333333", "RZRQZJACCOUNT"));
  ASSERT_FALSE(credit.empty());
  // Kind "0" is accepted by 112 but not by 432, even with a correct trade password given as the
  // old one.
  EXPECT_EQ(field(change(credit, "0", "333333", "x"), "ERRORMESSAGE"), "密码类型不正确") << "no communication password";
  EXPECT_EQ(field(change(credit, "2", "000000", "x"), "ERRORMESSAGE"), "原密码错误");
  const std::string funds = book_->customer("20880001")->fundsPassword;
  EXPECT_EQ(errorNo(change(credit, "1", funds, "f-new")), 0);
  EXPECT_EQ(book_->customer("20880001")->fundsPassword, "f-new");
  EXPECT_EQ(errorNo(change(credit, "2", "333333", "t-new")), 0);
  // A later credit login with the old trade password is refused.
  EXPECT_LT(errorNo(login(104, "20880001", "333333", "RZRQZJACCOUNT")), 0);
  // The credit login checks the same tradePassword that 432 changed, so the new value works at
  // once.
  EXPECT_EQ(errorNo(login(104, "20880001", "t-new", "RZRQZJACCOUNT")), 0);
}

// A customer logged in on the credit side gets a second login for the ordinary side by sending 100
// with tokentype "1" and the credit token. The result is an entry of kind 0 marked as collateral.
TEST_F(SimTradeBookTest, CollateralPreLoginUnderTheCreditToken) {
  const std::string credit = token(login(104, "20880001", "333333", "RZRQZJACCOUNT"));
  auto preLogin = [&](const std::string& tok, const std::string& account, const std::string& password) {
    return ask(100, {{"Token", tok}, {"tokentype", "1"}, {"accounttype", "ZJACCOUNT"}, {"account", account},
                     {"password", password}, {"Maxcount", "100"}});
  };
  EXPECT_EQ(field(preLogin(credit, "20880001", "000000"), "ERRORMESSAGE"), "交易密码错误");
  EXPECT_EQ(field(preLogin("nope", "20880001", "333333"), "ERRORMESSAGE"), "信用账户未登录");
  // The account and password belong together here, so the refusal comes from the customer being
  // another one than the credit token's.
  EXPECT_EQ(field(preLogin(credit, "10880001", "111111"), "ERRORMESSAGE"), "客户号与信用账户不符");
  const std::string collateral = token(preLogin(credit, "20880001", "333333"));
  ASSERT_FALSE(collateral.empty());
  const auto logins = book_->logins();
  ASSERT_TRUE(logins.contains(collateral));
  EXPECT_EQ(logins.at(collateral).tokenKind, 0);
  EXPECT_TRUE(logins.at(collateral).collateral);
  // The ordinary side answers under it; 117 and 151 renew it, 116 does not.
  EXPECT_FALSE(field(ask(116, {{"Token", collateral}, {"tokentype", "0"}}), "TOKEN"));
  EXPECT_EQ(errorNo(ask(116, {{"Token", collateral}, {"tokentype", "0"}})), 0);
}

TEST_F(SimTradeBookTest, RefusedLoginsAnswerNegativeNonEndingNumbersWithAMessage) {
  struct Case {
    int action;
    std::string account, password, type, branch;
  } cases[] = {
      {100, "10880001", "000000", "ZJACCOUNT", "0001"},      // wrong password
      {100, "99999999", "111111", "ZJACCOUNT", "0001"},      // unknown account
      {100, "10880001", "111111", "ZJACCOUNT", "0002"},      // wrong branch
      {100, "20880001", "333333", "ZJACCOUNT", "0001"},      // credit customer on 100
      {104, "10880001", "111111", "RZRQZJACCOUNT", "0001"},  // ordinary customer on 104
  };
  for (const Case& c : cases) {
    const SimAnswer answer = login(c.action, c.account, c.password, c.type, c.branch);
    const int number = errorNo(answer);
    EXPECT_LT(number, 0) << c.account;
    // These numbers must stay apart from a plain refusal. Elsewhere in these tests -204009 answers
    // an unknown token and -204001 an ended login, so a mistyped password must not look like a
    // lost login.
    for (int ending : {-207001, -204009, -204007, -204001}) EXPECT_NE(number, ending);
    EXPECT_FALSE(field(answer, "ERRORMESSAGE").value_or("").empty());
    EXPECT_FALSE(field(answer, "TOKEN"));
  }
  // No refused attempt may leave an entry behind, or its token could be accepted later.
  EXPECT_TRUE(book_->logins().empty());
}

TEST_F(SimTradeBookTest, MissingRequiredFieldIsNamed) {
  // The password is left out, not sent empty, and the message has to name the missing field.
  const SimAnswer answer = ask(100, {{"YybCode", "0001"}, {"account", "10880001"}});
  EXPECT_LT(errorNo(answer), 0);
  EXPECT_NE(field(answer, "ERRORMESSAGE")->find("password"), std::string::npos);
  // Letter case of the name does not matter to the server.
  EXPECT_EQ(errorNo(ask(100, {{"YYBCODE", "0001"}, {"ACCOUNT", "10880001"}, {"PassWord", "111111"}})), 0);
}

TEST_F(SimTradeBookTest, TokenIsCheckedPerTokenType) {
  // Both logins are alive in one book at the same time. In the two crossed rows below the token
  // itself is therefore valid, and only its kind differs from the tokentype sent.
  const std::string ordinary = token(login(100, "10880001", "111111"));
  const std::string credit = token(login(104, "20880001", "333333", "RZRQZJACCOUNT"));
  ASSERT_FALSE(ordinary.empty());
  ASSERT_FALSE(credit.empty());
  EXPECT_NE(ordinary, credit);
  struct Case {
    Fields fields;
    int expected;
  } cases[] = {
      {{{"Token", ordinary}, {"tokentype", "0"}}, 0},
      {{{"Token", ordinary}}, 0},  // tokentype absent: kind 0
      {{{"Token", credit}, {"tokentype", "1"}}, 0},
      {{{"Token", credit}, {"tokentype", "0"}}, -204009},
      {{{"Token", ordinary}, {"tokentype", "1"}}, -204009},
      {{{"Token", "nonsense"}, {"tokentype", "0"}}, -204009},
      {{{"tokentype", "0"}}, -204009},
  };
  for (const Case& c : cases) {
    const SimAnswer answer = ask(116, c.fields);
    EXPECT_EQ(errorNo(answer), c.expected);
    // A refusal must also bring a text, not just its number.
    if (c.expected) {
      EXPECT_FALSE(field(answer, "ERRORMESSAGE").value_or("").empty());
    }
  }
}

TEST_F(SimTradeBookTest, PreLoginTableAndGuardedActions) {
  // These actions are answered without a token; the ones in the next loop must be missing from the
  // set so that the token check covers them.
  for (int action : {100, 104, 200, 201, 208, 209, 41040, 46})
    EXPECT_TRUE(simTradePreLoginActions().contains(action)) << action;
  for (int action : {116, 340, 117, 194, 406}) EXPECT_FALSE(simTradePreLoginActions().contains(action)) << action;
  // A later row wrapped the same way is guarded without a token of its own.
  auto later = simTradeGuarded(book_, 117, [](const SimRequest&, const SimTradeLogin*) {
    return SimAnswer().set("ErrorNo", "0");
  });
  SimRequest request;
  request.action = 117;
  // Reads the first field by position, so a refusal must put its error number in front.
  EXPECT_EQ(later(request).fields.front().second, "-204009");
}

TEST_F(SimTradeBookTest, FundsHaveATitleRowOnlyForTheFirstWindow) {
  const std::string t = token(login(100, "10880001", "111111"));
  // The window starts at 0 and so has the title row: one title and two currencies make three rows.
  // MAXCOUNT below counts the currencies alone and is 2.
  const SimAnswer first = ask(116, {{"Token", t}, {"tokentype", "0"}, {"StartPos", "0"}, {"MaxCount", "10"}});
  const auto rows = grid(first);
  ASSERT_EQ(rows.size(), 3u);  // title, RMB, USD
  EXPECT_EQ(rows[0][0], "币种");
  EXPECT_EQ(rows[1][0], "人民币");
  EXPECT_EQ(rows[1][1], "100000.00");
  EXPECT_EQ(rows[2][1], "5000.00");
  EXPECT_EQ(field(first, "MAXCOUNT"), "2");
  EXPECT_EQ(grid(ask(116, {{"Token", t}, {"StartPos", "2"}})).size(), 2u);
}

// Holdings are valued at the market's latest price as its clock stands, not at their cost.
TEST_F(SimTradeBookTest, FundsValueTheHoldingsAtTheCurrentQuote) {
  auto market = std::make_shared<SimMarket>();
  // The rows are replaced by ones that know the market but still use the same book_. The market
  // pointer is shared too, so moving its clock below changes what 116 answers.
  rows_ = tradeHandlers(book_, market);
  const std::string t = token(login(100, "10880001", "111111"));
  const auto customer = book_->customer("10880001");
  ASSERT_TRUE(customer);
  // Works out the expected value independently of the handler. Quotes are in thousandths: 1000
  // shares at a last price of 6500 are worth 1000 * 6500 / 1000 = 6500.00. The market's clock is
  // read on each call, so the result follows setNow.
  auto expected = [&] {
    double value = 0;
    for (const SimTradeHolding& h : customer->holdings) {
      const SimStock* stock = findSimStock(h.code);
      EXPECT_NE(stock, nullptr) << h.code;
      if (!stock) continue;
      auto quote = simDayQuote(*stock, market->now());
      EXPECT_TRUE(quote) << h.code;
      if (quote) value += static_cast<double>(h.quantity) * quote->last / 1000.0;
    }
    return value;
  };
  // Row 0 is the title and row 1 the RMB funds. A grid that is too short gives an empty row, which
  // the size check in the loop then catches, so no cell is read out of range.
  auto shown = [&] {
    const auto rows = grid(ask(116, {{"Token", t}, {"StartPos", "0"}}));
    EXPECT_GE(rows.size(), 2u);
    return rows.size() < 2 ? std::vector<std::string>{} : rows[1];
  };
  // Slot 240 is the last of the day and slot 30 is in the morning. Checking both shows that the
  // valuation follows the clock and is not fixed at the close.
  for (int slot : {240, 30}) {
    SCOPED_TRACE(slot);
    market->setNow({market->now().date, slot});
    const double value = expected();
    const auto rmb = shown();
    ASSERT_EQ(rmb.size(), 7u);
    EXPECT_EQ(rmb[5], fmt::format("{:.2f}", value));
    // Column 5 holds the value of the holdings and column 6 that value plus the RMB cash. Both
    // sides are compared as text with two decimals, so tiny differences of the double sums do not
    // matter.
    EXPECT_EQ(rmb[6], fmt::format("{:.2f}", customer->cash.at("RMB") + value));
    double cost = 0;
    for (const SimTradeHolding& h : customer->holdings) cost += static_cast<double>(h.quantity) * h.cost;
    // Guards against a handler that values at cost. The cost is already in yuan, so it is not
    // divided by 1000 as the quotes are.
    EXPECT_NE(rmb[5], fmt::format("{:.2f}", cost));
  }
}

// The answer delay of an action rides on the answer; failures and refusals are held too.
TEST_F(SimTradeBookTest, AnswerDelayPerActionOrForEveryAction) {
  const std::string t = token(login(100, "10880001", "111111"));
  // The handler is called directly, so nothing waits here; the delay is only a number carried by
  // the answer.
  EXPECT_EQ(ask(116, {{"Token", t}}).delaySeconds, 0);
  book_->setAnswerDelay(2.5, 116);
  EXPECT_EQ(ask(116, {{"Token", t}}).delaySeconds, 2.5);
  EXPECT_EQ(ask(116, {{"Token", "nothing"}}).delaySeconds, 2.5);
  EXPECT_EQ(ask(340, {{"Token", t}}).delaySeconds, 0);
  // Action 0 sets the delay for every action that has none of its own, which is why 340 now gets 1
  // while 116 keeps 2.5.
  book_->setAnswerDelay(1, 0);
  EXPECT_EQ(ask(340, {{"Token", t}}).delaySeconds, 1);
  EXPECT_EQ(ask(116, {{"Token", t}}).delaySeconds, 2.5) << "an action's own delay wins";
  book_->failNext(116, 1, "-555", "维护中");
  EXPECT_EQ(ask(116, {{"Token", t}}).delaySeconds, 2.5);
  // A delay of 0 removes the action's own setting, so 116 falls back to the general 1 second and
  // not to no delay.
  book_->setAnswerDelay(0, 116);
  EXPECT_EQ(ask(116, {{"Token", t}}).delaySeconds, 1);
  // With the general delay still in force 116 would answer 1; the 0 shows that the reset clears
  // that one too.
  book_->reset();
  EXPECT_EQ(book_->answerDelay(116), 0);
}

// A standing end rule: each login of the account ends after the given number of answers,
// under its refreshed tokens too; a new login counts afresh; other accounts go on.
TEST_F(SimTradeBookTest, EndRuleEndsEachLoginAfterItsAnswers) {
  // The rule allows two answers per login. With a fresh token on each answer, the first request
  // uses the old token and the second the new one, and both count toward the same two.
  book_->endLoginAfter("10880001", 2, -204001);
  book_->setTokenRefresh(1);
  const std::string t = token(login(100, "10880001", "111111"));
  const SimAnswer first = ask(116, {{"Token", t}});
  EXPECT_EQ(errorNo(first), 0);
  const auto fresh = field(first, "TOKEN");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(errorNo(ask(116, {{"Token", *fresh}})), 0);
  // The login's own answer was not counted: two requests went through and this third one gets the
  // ending number. The other token gets that number once as well, and after that it is simply
  // unknown.
  EXPECT_EQ(errorNo(ask(116, {{"Token", t}})), -204001) << "the older token belongs to the same login";
  EXPECT_EQ(errorNo(ask(116, {{"Token", *fresh}})), -204001);
  EXPECT_EQ(errorNo(ask(116, {{"Token", *fresh}})), -204009);

  const std::string again = token(login(100, "10880001", "111111"));
  EXPECT_EQ(errorNo(ask(116, {{"Token", again}})), 0);
  const std::string other = token(login(100, "30880001", "555555"));
  // Four answers are more than the limit of two, so a rule that leaked to other accounts would
  // show here.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(errorNo(ask(116, {{"Token", other}})), 0);

  // A count of 0 lifts the rule. The login that follows is made afterwards and gets past two
  // answers.
  book_->endLoginAfter("10880001", 0);
  const std::string free = token(login(100, "10880001", "111111"));
  book_->setTokenRefresh(0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(errorNo(ask(116, {{"Token", free}})), 0);
}

TEST_F(SimTradeBookTest, MoreAccountsListEveryFundAccountAfterATitleRow) {
  const std::string t = token(login(100, "30880001", "555555"));
  const SimAnswer answer = ask(340, {{"Token", t}, {"tokentype", "0"}});
  EXPECT_EQ(errorNo(answer), 0);
  const auto rows = grid(answer);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "资金账号");
  EXPECT_EQ(rows[1][0], "30880001");
  EXPECT_EQ(rows[2][0], "30880002");
  EXPECT_EQ(rows[2][5], "34");
  // The index names the column of the password flag, the same column 5 that holds "34" in the row
  // above.
  EXPECT_EQ(field(answer, "PASSWORDIDENTIFYINDEX"), "5");
  EXPECT_EQ(field(answer, "FUNDACCOUNTINDEX"), "0");
}

TEST_F(SimTradeBookTest, ControlsEndLoginsFailNextAndRefreshTokens) {
  const std::string t = token(login(100, "10880001", "111111"));
  // Error answers for the next two requests of 116, then normal answers.
  book_->failNext(116, 2, "-555", "维护中");
  EXPECT_EQ(errorNo(ask(116, {{"Token", t}})), -555);
  EXPECT_EQ(field(ask(116, {{"Token", t}}), "ERRORMESSAGE"), "维护中");
  EXPECT_EQ(errorNo(ask(116, {{"Token", t}})), 0);

  // A fresh token every two answers; the old one stays valid.
  book_->setTokenRefresh(2);
  // With a refresh of 2 the first answer has no new token and the second has one.
  EXPECT_FALSE(field(ask(116, {{"Token", t}}), "TOKEN"));
  const auto fresh = field(ask(116, {{"Token", t}}), "TOKEN");
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, t);
  EXPECT_EQ(errorNo(ask(116, {{"Token", *fresh}})), 0);
  EXPECT_EQ(errorNo(ask(116, {{"Token", t}})), 0);

  // Ending the login: the next request gets the chosen number, then the token is gone.
  book_->endLogin("10880001", -204001);
  EXPECT_EQ(errorNo(ask(116, {{"Token", t}})), -204001);
  EXPECT_EQ(errorNo(ask(116, {{"Token", t}})), -204009);

  book_->reset();
  EXPECT_TRUE(book_->logins().empty());
  EXPECT_EQ(errorNo(ask(116, {{"Token", *fresh}})), -204009);
}

TEST_F(SimTradeBookTest, SeededHistoryIsTheSameForTheSameSeed) {
  const auto first = book_->history();
  ASSERT_FALSE(first.empty());
  SimTradeBook other;
  EXPECT_EQ(other.history(), first);
  other.reset(2);
  // Seed 2 has to differ, or equality under the same seed would prove nothing. Going back to seed
  // 1 restores the first history, so a newly made book matches seed 1.
  EXPECT_NE(other.history(), first);
  other.reset(1);
  EXPECT_EQ(other.history(), first);
  bool kinds[4] = {};
  const std::string today = SimTradeBook::today();
  for (const auto& entry : first) {
    // Today is written as YYYYMMDD, and such dates sort as text in calendar order: "20251211" is
    // less than "20251212". The history must end before today, which leaves the current day to the
    // test's own requests.
    EXPECT_LT(entry.date, today);
    kinds[0] |= entry.kind == "order";
    kinds[1] |= entry.kind == "trade";
    kinds[2] |= entry.kind == "transfer";
    kinds[3] |= entry.kind == "delivery";
  }
  for (bool seen : kinds) EXPECT_TRUE(seen);
}

TEST_F(SimTradeBookTest, BookDayFollowsTheClock) {
  sys::Clock::useVirtual(1765411200.0);  // 2025-12-11 00:00 UTC, 08:00 in Beijing
  EXPECT_EQ(SimTradeBook::today(), "20251211");
  sys::Clock::advance(16 * 3600);  // midnight in Beijing
  // In UTC it is only 16:00 on the 11th at this point, so the new date shows that the book's day
  // turns at Beijing midnight.
  EXPECT_EQ(SimTradeBook::today(), "20251212");
  // The clock is shared by the whole process and has to be put back for later tests. The checks
  // above are EXPECTs, so a failing one still lets the test get here.
  sys::Clock::useReal();
}

// Over the wire: the request record keeps the field names as sent, and the helpers count the
// requests of an action per listener.
TEST(SimTradeWire, RequestRecordKeepsTheLoginFieldsAsSent) {
  // The token table is shared by the process, so tokens left by an earlier test are cleared before
  // the client logs in.
  QzrLinkTokenTable::shared().reset();
  Simulator simulator;
  // Port 0 lets the system choose a free port; the client asks the simulator for the real one
  // below.
  ASSERT_TRUE(simulator.start({{Role::Trade, 0}}));
  auto client = simtest::LoopbackClient::create(1);
  ASSERT_TRUE(client->connect(simulator.port(Role::Trade)));
  const Fields sent = {{"accounttype", "ZJACCOUNT"}, {"YybCode", "0001"}, {"account", "10880001"},
                       {"password", "111111"},       {"Maxcount", "10"},  {"needmobile", "1"},
                       {"tokentype", "0"}};
  client->send(100, 1, sent);
  ASSERT_TRUE(client->waitForAnswers(1));
  const auto answer = client->answersTo(1).front().answer;
  EXPECT_EQ(answer->GetByName("ErrorNo"), "0");
  EXPECT_FALSE(answer->GetByName("Token").value_or("").empty());
  const auto records = simulator.requests();
  EXPECT_EQ(simCountRequests(records, 100), 1u);
  EXPECT_EQ(simCountRequests(records, 100, client->listenerKey()), 1u);
  // No listener has this key in the test, so a count of 0 shows that the filter really looks at
  // the listener.
  EXPECT_EQ(simCountRequests(records, 100, client->listenerKey() + 1), 0u);
  const auto names = simFieldNames(simRequestsOf(records, 100).front());
  // Only the names are compared, in the mixed case in which they were sent. The record may hold
  // them in another order or along with others.
  for (const auto& [name, value] : sent)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // The login made over the connection ends up in the simulator's own book, so tests can inspect
  // it there.
  EXPECT_EQ(simulator.tradeBook().logins().size(), 1u);
}

// A delayed answer waits for the book's clock, sys::Clock, without blocking a handler: on
// the virtual clock it arrives only once the test moves the clock past the delay, and the
// connection's next request is answered after it, in order.
class SimTradeDelayTest : public qzrtest::HomeTest {
protected:
  // The shared token table is cleared before the base class takes its set-up down, so the token of
  // this test does not reach the next one.
  void TearDown() override {
    QzrLinkTokenTable::shared().reset();
    HomeTest::TearDown();
  }
};

TEST_F(SimTradeDelayTest, DelayedAnswerArrivesWhenTheClockMovesOn) {
  // The steps below move the clock by hand, which has a meaning only on the virtual one.
  ASSERT_TRUE(sys::Clock::isVirtual());
  QzrLinkTokenTable::shared().reset();
  Simulator simulator;
  ASSERT_TRUE(simulator.start({{Role::Trade, 0}}));
  simulator.tradeBook().setAnswerDelay(2, 116);
  auto client = simtest::LoopbackClient::create(1);
  ASSERT_TRUE(client->connect(simulator.port(Role::Trade)));
  client->send(100, 1,
               {{"accounttype", "ZJACCOUNT"}, {"YybCode", "0001"}, {"account", "10880001"}, {"password", "111111"}});
  ASSERT_TRUE(client->waitForAnswers(1)) << "100 has no delay";
  const std::string token = client->answersTo(1).front().answer->GetByName("Token").value_or("");
  ASSERT_FALSE(token.empty());

  client->send(116, 2, {{"Token", token}, {"StartPos", "0"}});
  // This action needs no token and has no delay of its own, so the only thing that can hold it up
  // is the delayed answer before it on the same connection.
  client->send(41040, 3, {{"Text", "after"}});
  // Waits until the requests have been worked through. Otherwise a missing answer might only mean
  // that the simulator had not got to them yet.
  ASSERT_TRUE(sys::Activity::waitUntilQuiet(10));
  EXPECT_FALSE(client->waitUntil([&] { return client->answersLocked(2) > 0; }, 0.2));
  // The delay is 2 seconds: after 1.9 both answers must still be missing, and the further 0.2
  // makes 2.1, which releases them.
  sys::Clock::advance(1.9);
  ASSERT_TRUE(sys::Activity::waitUntilQuiet(10));
  EXPECT_TRUE(client->answersTo(2).empty());
  EXPECT_TRUE(client->answersTo(3).empty()) << "the next request waits behind the held answer";
  sys::Clock::advance(0.2);
  ASSERT_TRUE(client->waitForAnswers(2));
  EXPECT_EQ(client->answersTo(2).front().answer->GetByName("ErrorNo"), "0");
  ASSERT_TRUE(client->waitForAnswers(3));
  const auto routed = client->routed();
  ASSERT_GE(routed.size(), 3u);
  // The last two answers received must be numbers 2 and 3 in that order, so the undelayed request
  // did not overtake the held one.
  EXPECT_EQ(routed[routed.size() - 2].number, 2);
  EXPECT_EQ(routed.back().number, 3);
}

// The simulator's request log holds no password or token text of a login round trip.
TEST(SimTradeWire, RequestLogHoldsNoPasswordOrToken) {
  QzrLinkTokenTable::shared().reset();
  // Declared before the simulator and therefore destroyed after it, so the folder outlasts the log
  // written in it.
  qzrtest::TempDir folder;
  const std::string path = (folder.path() / "requests.log").string();
  Simulator simulator;
  // Opened before the start so that the login itself, the request that carries the password, is in
  // the log.
  ASSERT_TRUE(simulator.openRequestLog(path));
  ASSERT_TRUE(simulator.start({{Role::Trade, 0}}));
  auto client = simtest::LoopbackClient::create(1);
  ASSERT_TRUE(client->connect(simulator.port(Role::Trade)));
  client->send(104, 1,
               {{"accounttype", "RZRQZJACCOUNT"}, {"YybCode", "0001"}, {"account", "20880001"},
                {"password", "333333"}, {"tokentype", "0"}});
  ASSERT_TRUE(client->waitForAnswers(1));
  const std::string token = client->answersTo(1).front().answer->GetByName("Token").value_or("");
  // An empty token would spoil the last check, since searching a text for "" finds it at position
  // 0.
  ASSERT_FALSE(token.empty());
  client->send(116, 2, {{"Token", token}, {"tokentype", "1"}, {"StartPos", "0"}, {"MaxCount", "10"}});
  ASSERT_TRUE(client->waitForAnswers(2));
  EXPECT_EQ(client->answersTo(2).front().answer->GetByName("ErrorNo"), "0");
  // The simulator is stopped before the file is read, so that no request is still being logged
  // while the text is searched.
  simulator.stop();
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("20880001"), std::string::npos);  // the log is written
  // The account number was found in the same text, so the missing password and token were kept out
  // of entries that do exist.
  EXPECT_EQ(text.find("333333"), std::string::npos);
  EXPECT_EQ(text.find(token), std::string::npos);
}

}  // namespace
}  // namespace sim
