// qzr-sim's stock search (action 32): codes by prefix, pinyin initials by prefix ignoring
// case, parts of names, the exchange indices under the client's codes, the limit of one
// screenful, and the answer's BinData, NewMarketNo and stockType.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_search.h"

namespace sim {
namespace {

std::string searchField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) if (key == name) return value;
  return {};
}
bool searchHas(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) if (key == name) return true;
  return false;
}
SimAnswer askSearch(std::string text) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = 32;
  request.fields = {{"StockCode", std::move(text)}, {"Account", "1"}, {"NewMarketNo", "0"}};
  return simStockSearchAnswer(request);
}

TEST(SimSearch, MatchesCodesInitialsAndNames) {
  const auto byCode = simSearchStocks("600");
  ASSERT_FALSE(byCode.empty());
  for (const SimStock& s : byCode) EXPECT_TRUE(s.code.starts_with("600")) << s.code;

  const auto byInitials = simSearchStocks("pf");
  ASSERT_FALSE(byInitials.empty());
  EXPECT_EQ(byInitials.front().code, "600000");
  for (const SimStock& s : byInitials) EXPECT_TRUE(s.initials.starts_with("PF")) << s.code;

  const auto byName = simSearchStocks("浦发");
  ASSERT_FALSE(byName.empty());
  EXPECT_EQ(byName.front().name, "浦发银行");

  const auto index = simSearchStocks("1A00");
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.front().code, "1A0001");
  EXPECT_EQ(index.front().name, "上证指数");
  ASSERT_FALSE(simSearchStocks("2a01").empty());
  EXPECT_EQ(simSearchStocks("2a01").front().code, "2A01");

  EXPECT_TRUE(simSearchStocks("").empty());
  EXPECT_TRUE(simSearchStocks("ZZZZZZ").empty());
  EXPECT_LE(simSearchStocks("0").size(), static_cast<std::size_t>(kSimSearchResultsMax));
  EXPECT_LE(simSearchStocks("6").size(), static_cast<std::size_t>(kSimSearchResultsMax));
}

// The security whose code is the typed text comes first, the others whose code begins with
// it follow in the list's order; a text that is no whole code keeps that order (the control).
TEST(SimSearch, TheExactCodeComesFirst) {
  auto codes = [](std::string_view text) {
    std::vector<std::string> out;
    for (const SimStock& s : simSearchStocks(text)) out.push_back(s.code);
    return out;
  };
  // Those whose code begins with the text, in the served list's order.
  auto listed = [](std::string_view prefix) {
    std::vector<std::string> out;
    for (const SimStock& s : simStocks())
      if (s.code.starts_with(prefix) && out.size() < static_cast<std::size_t>(kSimSearchResultsMax)) out.push_back(s.code);
    return out;
  };
  EXPECT_EQ(codes("00005"), (std::vector<std::string>{"00005", "000052", "000058"}));
  EXPECT_EQ(codes("600000").front(), "600000");
  EXPECT_EQ(codes("usdcny"), (std::vector<std::string>{"USDCNY"}));
  // No served code is "00" or "0000": the list's order, as ever.
  EXPECT_EQ(codes("00"), listed("00"));
  EXPECT_EQ(codes("0000"), listed("0000"));
}

TEST(SimSearch, AnswerListsPairsAndTypes) {
  const SimAnswer many = askSearch("600");
  const auto found = simSearchStocks("600");
  std::string bin, types;
  for (const SimStock& s : found) {
    bin += s.code + "|" + s.name + "|";
    types += (types.empty() ? "" : "|") + std::to_string(s.marketType);
  }
  EXPECT_EQ(searchField(many, "ErrorNo"), "0");
  EXPECT_EQ(searchField(many, "BinData"), bin);
  EXPECT_EQ(searchField(many, "NewMarketNo"), types);
  EXPECT_EQ(searchHas(many, "stockType"), found.size() == 1);

  const SimAnswer one = askSearch("600000");
  EXPECT_EQ(searchField(one, "BinData"), "600000|浦发银行|");
  EXPECT_EQ(searchField(one, "stockType"), std::to_string(kShanghaiAShare));

  const SimAnswer none = askSearch("ZZZZZZ");
  EXPECT_EQ(searchField(none, "BinData"), "");
  EXPECT_FALSE(searchHas(none, "stockType"));
}

TEST(SimSearch, ActionHasAMarketRow) {
  bool found = false;
  for (const SimHandlerRow& row : marketHandlers()) found = found || row.action == 32;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace sim
