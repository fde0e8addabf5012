// qzr-sim's ranking windows for the home page's strip (action 20401 without a code list):
// the window of StartPos and MaxCount, MaxCount answered as the total, rows ordered by
// change percentage, a window past the end without rows, and one colour byte per cell.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_home_ranking.h"
#include "sim/engine/sim_market.h"

namespace sim {
namespace {

std::string rankingField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields)
    if (key == name) return value;
  return {};
}

SimAnswer askRanking(const SimMarket& market, std::string start, std::string count, std::string direction = "0") {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = 20401;
  request.fields = {{"StartPos", std::move(start)}, {"MaxCount", std::move(count)}, {"AccountIndex", "9"},
                    {"Direction", std::move(direction)}, {"DeviceType", "1"}, {"Lead", "1"}, {"NewMarketNo", "1"}};
  return simHomeRankingAnswer(request, market);
}

// The data lines of the answer's Grid (the title line left out).
std::vector<std::vector<std::string>> rankingRows(const SimAnswer& answer) {
  std::vector<std::vector<std::string>> rows;
  const auto lines = sys::split(rankingField(answer, "Grid"), "\r\n");
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) rows.push_back(sys::split(lines[i], "|"));
  return rows;
}

double percentOf(const std::vector<std::string>& row) { return sys::doubleValue(row[3]); }

TEST(SimHomeRanking, WindowsOfTheUniverseByChange) {
  const SimMarket market;
  const SimAnswer first = askRanking(market, "1", "2");
  const int total = static_cast<int>(sys::intValue(rankingField(first, "MaxCount")));
  ASSERT_GT(total, 4);
  EXPECT_EQ(rankingField(first, "ErrorNo"), "0");
  const auto rows = rankingRows(first);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_GE(percentOf(rows[0]), percentOf(rows[1]));
  EXPECT_EQ(sys::split(rankingField(first, "NewMarketNo"), "|").size(), 2u);
  // Two leading bytes, five titles, five cells a row.
  EXPECT_EQ(sys::base64Decode(rankingField(first, "BinData")).value_or("").size(), 2u + 5 + 2 * 5);

  const auto next = rankingRows(askRanking(market, "3", "2"));
  ASSERT_EQ(next.size(), 2u);
  EXPECT_GE(percentOf(rows[1]), percentOf(next[0]));
  EXPECT_NE(next[0][4], rows[0][4]);

  // The last page holds what is left; past the end there are no rows.
  EXPECT_EQ(rankingRows(askRanking(market, std::to_string(total), "2")).size(), 1u);
  EXPECT_TRUE(rankingRows(askRanking(market, std::to_string(total + 1), "2")).empty());
  // Direction "1": the lowest change first.
  const auto lowest = rankingRows(askRanking(market, "1", "1", "1"));
  const auto last = rankingRows(askRanking(market, std::to_string(total), "1"));
  ASSERT_EQ(lowest.size(), 1u);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(percentOf(lowest[0]), percentOf(last[0]));
}

// Windows at the edges of what StartPos and MaxCount can name: each is read within the list
// before anything is added, so a start of 2 with the largest count lists from the second
// share to the last instead of wrapping past the end.
TEST(SimHomeRanking, WindowsOfAnySizeStayWithinTheList) {
  const SimMarket market;
  const int total = static_cast<int>(sys::intValue(rankingField(askRanking(market, "1", "2"), "MaxCount")));
  ASSERT_GT(total, 4);
  const std::string largest = "9223372036854775807";
  const struct {
    std::string start, count;
    int rows;
  } cases[] = {
      {"2", largest, total - 1},
      {"1", largest, total},
      {std::to_string(total), largest, 1},
      {largest, largest, 0},
      {largest, "2", 0},
      {"-9223372036854775808", "3", 3},
      {"2", "99999999999999999999", total - 1},
      {"2", "-9223372036854775808", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start + " " + c.count);
    const SimAnswer answer = askRanking(market, c.start, c.count);
    EXPECT_EQ(rankingField(answer, "ErrorNo"), "0");
    EXPECT_EQ(static_cast<int>(rankingRows(answer).size()), c.rows);
  }
}

}  // namespace
}  // namespace sim
