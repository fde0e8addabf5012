// The simulated fund flows (action 20118): rows by position as the market clock stands,
// values that add up and follow the stock's turnover, the texts the client reads.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sim/engine/sim_fund_flow.h"
#include "sim/engine/sim_market.h"

namespace sim {
namespace {

// Calls the fund flow handler directly, without a listener or connection, and compares its text
// answer with the rows the generator gives for the same stock and minute. askFlows() picks the
// handler out of the market's table, flowField() reads one field of the answer and flowRows()
// splits its grid into cells. The market clock is set by hand, so the number of rows due is known
// exactly. Further tests check the generator's numbers and the text formatting on their own.
SimAnswer askFlows(const std::shared_ptr<SimMarket>& market, std::vector<std::pair<std::string, std::string>> fields) {
  SimRequest request;
  request.role = Role::Quotes;
  request.action = 20118;
  request.fields = std::move(fields);
  for (const SimHandlerRow& row : marketHandlers(market)) {
    if (row.action == 20118) return row.handler(request);
  }
  ADD_FAILURE() << "no handler for 20118";
  return {};
}

std::string flowField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields) {
    if (key == name) return value;
  }
  // A field that is absent reads the same as one that is empty.
  return {};
}

// The answer's grid as rows of cells (each row ends with "|" and "\r\n").
std::vector<std::vector<std::string>> flowRows(const SimAnswer& answer) {
  std::vector<std::vector<std::string>> rows;
  const std::string grid = flowField(answer, "Grid");
  std::size_t at = 0;
  while (at < grid.size()) {
    const std::size_t end = grid.find("\r\n", at);
    EXPECT_NE(end, std::string::npos);
    std::string line = grid.substr(at, end - at);
    EXPECT_EQ(line.back(), '|');
    std::vector<std::string> cells;
    std::size_t from = 0;
    // Each bar closes a cell, so two bars in a row give an empty cell and the column positions
    // hold: "09:30|1.00万||" becomes three cells, the last one empty.
    for (std::size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', from)) {
      cells.push_back(line.substr(from, bar - from));
      from = bar + 1;
    }
    rows.push_back(cells);
    // Steps over the two characters of the line end.
    at = end + 2;
  }
  return rows;
}

TEST(SimFundFlow, RowsFromStartPosToTheClock) {
  auto market = std::make_shared<SimMarket>();
  // Minute slot 60 is 10:30. Slot 0 is 09:30, so 61 rows are due by then.
  market->setNow({20261214, 60});
  struct Case {
    std::string startPos, maxCount;
    // The index of the first expected row and how many follow, without the heading. From position
    // 56 the slots 56 to 60 make 5 rows, although that request sends a MaxCount of 1. The last
    // position is too large for 32 bits and must still read as past the clock.
    std::size_t first, count;
  };
  for (const Case& c : std::vector<Case>{{"0", "1000", 0, 61},    // a first load: 09:30 to 10:30
                                         {"56", "1", 56, 5},      // a refresh: the last point again and newer
                                         {"60", "1", 60, 1},      // nothing newer: the last point again
                                         {"61", "1", 61, 0},      // past the clock: the heading only
                                         {"-5", "1000", 0, 61},   // a negative position reads as 0
                                         {"99999999999", "1", 61, 0}}) {
    const auto answer = askFlows(market, {{"StockCode", "600000"}, {"StartPos", c.startPos}, {"MaxCount", c.maxCount}});
    EXPECT_EQ(flowField(answer, "ErrorNo"), "0");
    const auto rows = flowRows(answer);
    // The heading is sent in each case, even when no row is due.
    ASSERT_EQ(rows.size(), c.count + 1) << c.startPos;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"时间", "净额", "主力", "大户", "中户", "散户"}));
    const auto expected = simFundFlowRows("600000", 60);
    for (std::size_t i = 0; i < c.count; ++i) {
      const SimFundFlowRow& row = expected[c.first + i];
      ASSERT_EQ(rows[i + 1].size(), 6u);
      EXPECT_EQ(rows[i + 1][0], row.time);
      for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(rows[i + 1][k + 1], row.texts[k]);
    }
  }
  const auto times = flowRows(askFlows(market, {{"StockCode", "600000"}, {"StartPos", "0"}}));
  EXPECT_EQ(times[1][0], "09:30");
  EXPECT_EQ(times.back()[0], "10:30");

  // The afternoon: slot 121 is 13:01, the close 15:00.
  market->setNow({20261214, 240});
  const auto day = simFundFlowRows("600000", 240);
  // Slots 0 to 120 cover 09:30 to 11:30 and slots 121 to 240 cover 13:01 to 15:00, which makes 241
  // rows.
  ASSERT_EQ(day.size(), 241u);
  EXPECT_EQ(day[120].time, "11:30");
  EXPECT_EQ(day[121].time, "13:01");
  EXPECT_EQ(day[240].time, "15:00");
  EXPECT_EQ(flowRows(askFlows(market, {{"StockCode", "600000"}, {"StartPos", "0"}})).size(), 242u);
}

TEST(SimFundFlow, ValuesAddUpFollowTheTurnoverAndStayTheSame) {
  const auto day = simFundFlowRows("600000", 240);
  ASSERT_EQ(day.size(), 241u);
  EXPECT_EQ(simFundFlowRows("600000", 240)[200].texts, day[200].texts) << "the same every time";
  // The last row of a list that ends at slot 30 is slot 30 itself, so it must equal the same slot
  // of the full day.
  EXPECT_EQ(simFundFlowRows("600000", 30).back().values, day[30].values) << "a minute does not change later";
  EXPECT_TRUE(simFundFlowRows("123456", 240).empty());

  const auto minutes = simDayMinutes("600000");
  double turnover = 0;
  bool positive = false, negative = false, anyEmpty = false, hundredMillions = false;
  for (std::size_t m = 0; m < day.size(); ++m) {
    const auto& v = day[m].values;
    // The value at index 2, the 大户 column, is not part of the sum.
    EXPECT_NEAR(v[0], v[1] + v[3] + v[4], 1e-6) << "net = main force + medium + small";
    // Added up before the comparison, so the limit includes the current minute's own turnover.
    turnover += static_cast<double>(minutes[m].price) * minutes[m].volume / 100000;
    for (double value : v) EXPECT_LE(std::abs(value), turnover) << "no flow exceeds the turnover so far";
    positive |= v[0] > 0;
    negative |= v[0] < 0;
    for (const auto& text : day[m].texts) {
      // The flags gather over all rows; a single empty text anywhere in the day is enough.
      anyEmpty |= text.empty();
      hundredMillions |= text.ends_with("亿");
    }
    EXPECT_FALSE(day[m].texts[0].empty()) << "the net is always sent";
  }
  EXPECT_TRUE(anyEmpty) << "now and then a column is left empty";
  // Over the simulated stocks the net flow goes both ways, and large ones reach 亿.
  for (const char* code : {"600519", "000001", "999999"}) {
    // These stocks widen the sample for the sign and 亿 checks only, so no single stock has to show
    // both directions.
    for (const auto& row : simFundFlowRows(code, 240)) {
      positive |= row.values[0] > 0;
      negative |= row.values[0] < 0;
      for (const auto& text : row.texts) hundredMillions |= text.ends_with("亿");
    }
  }
  EXPECT_TRUE(positive && negative);
  EXPECT_TRUE(hundredMillions);
}

TEST(SimFundFlow, ValueTexts) {
  struct Case {
    // In units of 万. From 10000 万 on the text changes to 亿: 12345.0 / 10000 is cut to "1.23亿",
    // while 9999.994 stays "9999.99万". A small negative value that rounds to zero must lose its
    // minus sign.
    double value;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{-356.8, "-356.80万"},
                                         {0.004, "0.00万"},
                                         {-0.004, "0.00万"},
                                         {9999.994, "9999.99万"},
                                         {12345.0, "1.23亿"},
                                         {-500000.0, "-50.00亿"}}) {
    EXPECT_EQ(simFundFlowText(c.value), c.text) << c.value;
  }
}

TEST(SimFundFlow, UnknownStockIsAnError) {
  const auto answer = askFlows(std::make_shared<SimMarket>(), {{"StockCode", "123456"}, {"StartPos", "0"}});
  // The generator returns no rows for this code, but the handler must report an error, so a client
  // can tell an unknown stock from one with nothing newer to send.
  EXPECT_EQ(flowField(answer, "ErrorNo"), "-1");
}

}  // namespace
}  // namespace sim
