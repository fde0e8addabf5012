// qzr-sim's shareholder voting and saved-account list through the trading listener: a vote
// code's information (429 with CREDITTYPE "4": the meeting's name and the credit shareholder
// account of its market with the shares of the stock held; the lending information for
// stock codes), each refusal of a vote (440) and the one vote per motion, and the saved
// accounts of 207 before a login.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_credit_fixture.h"

namespace sim {
namespace {

using Grid = std::vector<std::vector<std::string>>;

class SimCreditVotingTest : public SimCreditLedgerTest {
protected:
  // The request always carries CREDITTYPE "4", even for a stock code, so the answer's kind is
  // decided by the code and not by the caller.
  std::shared_ptr<qzrNewMSParse> voteInfo(const std::string& code) {
    return ask(429, {{"StockCode", code}, {"StartPos", "1"}, {"NeedCheck", "1"}, {"MaxCount", "100"},
                     {"CommBatchEntrustInfo", "1"}, {"CREDITTYPE", "4"}, {"Direction", "S"}});
  }
  std::shared_ptr<qzrNewMSParse> vote(Fields fields) { return ask(440, std::move(fields)); }
};

TEST_F(SimCreditVotingTest, VoteCodeInformationAndStockCodes) {
  auto shanghai = voteInfo("738000");
  EXPECT_EQ(shanghai->GetErrorNo(), 0);
  EXPECT_EQ(shanghai->GetByNameUnicode("Title").value_or(""), "浦发投票");
  EXPECT_EQ(shanghai->GetArrayByName("Grid"), (Grid{{"E200000001", "SHACCOUNT", "1000"}})) << "600000 held";
  // An account without shares of the stock is still listed, with the quantity 0, rather than left
  // out of the grid.
  auto shenzhen = voteInfo("360001");
  EXPECT_EQ(shenzhen->GetArrayByName("Grid"), (Grid{{"0600000001", "SZACCOUNT", "0"}}));
  // A stock code keeps the lending sell's information; an unknown code has no name.
  EXPECT_EQ(voteInfo("600000")->GetByNameUnicode("Title").value_or(""), "浦发银行");
  auto unknown = voteInfo("739999");
  EXPECT_EQ(unknown->GetErrorNo(), 0);
  // The fallback "x" tells a missing field from an empty one: the Title must be present and empty,
  // while value_or("") would accept both.
  EXPECT_EQ(unknown->GetByNameUnicode("Title").value_or("x"), "");
}

TEST_F(SimCreditVotingTest, EachRefusalAndOneVotePerMotion) {
  const Fields good = {{"StockCode", "738000"}, {"Price", "1.00"}, {"Volume", "1"}, {"WTACCOUNT", "E200000001"},
                       {"WTACCOUNTTYPE", "SHACCOUNT"}};
  // Copies the good vote without the named field, then appends the new value. An empty value
  // leaves the field out altogether, so with("Volume", "") sends no Volume and expects -100, not
  // the -440005 of a bad choice.
  auto with = [&](const std::string& name, const std::string& value) {
    Fields f;
    for (const auto& [k, v] : good)
      if (k != name) f.emplace_back(k, v);
    if (!value.empty()) f.emplace_back(name, value);
    return f;
  };
  struct Case {
    Fields fields;
    int errorNo;
  } cases[] = {
      {with("StockCode", "600000"), -440002},    {with("WTACCOUNT", "E200000002"), -440003},
      {with("WTACCOUNTTYPE", "SZACCOUNT"), -440003}, {with("Price", "3.00"), -440004},
      {with("Price", "1.0x"), -440004},          {with("Volume", "4"), -440005},
      {with("Volume", "01"), -440005},           {with("Volume", ""), -100},
  };
  // Each case changes one field of a vote that is otherwise accepted, so its error number can come
  // from that field alone.
  for (const auto& c : cases) {
    auto answer = vote(c.fields);
    EXPECT_EQ(answer->GetErrorNo(), c.errorNo);
    EXPECT_FALSE(answer->GetErrorMessage().value_or("").empty());
  }
  EXPECT_TRUE(simulator_.creditLedger().votes().empty()) << "no refusal records a vote";

  // "1" and "1.00" name the same motion: this vote is recorded as 1.00, and the next one, sent
  // with "1.00", is refused as a repeat.
  auto first = vote(with("Price", "1"));
  EXPECT_EQ(first->GetErrorNo(), 0);
  EXPECT_EQ(first->GetErrorMessage().value_or(""), "投票成功:浦发投票 议案1.00 关于2026年度利润分配方案的议案 同意");
  // A different choice does not replace the first vote. The number is positive here, unlike the
  // other refusals, so a check for negative numbers alone would take it for a success.
  auto again = vote(with("Volume", "2"));
  EXPECT_EQ(again->GetErrorNo(), 440006) << "a positive number";
  EXPECT_EQ(again->GetErrorMessage().value_or(""), "议案1.00已投票,不能重复投票");
  EXPECT_EQ(vote(with("Price", "2.00"))->GetErrorNo(), 0) << "another motion";
  EXPECT_EQ(simulator_.creditLedger().votes().size(), 2u);
  // Motion 1.00 was voted on above, so without this reset the good vote below would get 440006.
  simulator_.creditLedger().reset();
  EXPECT_TRUE(simulator_.creditLedger().votes().empty());
  EXPECT_EQ(vote(good)->GetErrorNo(), 0) << "a reset forgets the votes";
}

TEST_F(SimCreditVotingTest, SavedAccountsBeforeALogin) {
  // An empty token makes the request one from before a login, and the list must be answered all
  // the same.
  token_.clear();
  auto answer = ask(207, {});
  EXPECT_EQ(answer->GetErrorNo(), 0);
  const Grid grid = answer->GetArrayByName("Grid");
  ASSERT_GE(grid.size(), 2u);
  EXPECT_EQ(grid[0], (std::vector<std::string>{"10880001", "ZJACCOUNT", "0001", "上海营业部", "0", "10880001", "张三"}));
  EXPECT_EQ(grid[1], (std::vector<std::string>{"20880001", "RZRQZJACCOUNT", "0001", "上海营业部", "0", "20880001",
                                               "李四"}));
  // This account is searched for in the whole grid because its place is not fixed, unlike the
  // first two rows.
  bool comPassword = false;
  for (const auto& row : grid) comPassword = comPassword || (row[0] == "40880001" && row[3] == "深圳营业部" && row[4] == "1");
  EXPECT_TRUE(comPassword) << "the branch name and communication-password kind of each account";
}

}  // namespace
}  // namespace sim
