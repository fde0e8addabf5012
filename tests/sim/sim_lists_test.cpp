// qzr-sim's quote lists: rankings sorted server-side by every title code and direction in
// windows, sector lists and members with the index row and its counts, code lists in the
// order given, the colour bytes, agreement with the price panel at the same market clock,
// the list faults, and the sectors file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "comm/qzr_new_ms_parse.h"
#include "platform/sys/crypto.h"
#include "platform/sys/resources.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_trend.h"

namespace sim {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct ListsHarness {
  std::shared_ptr<SimMarket> market = std::make_shared<SimMarket>();
  std::shared_ptr<SimListControl> control = std::make_shared<SimListControl>();

  SimAnswer ask(int action, Fields fields) const {
    SimRequest request;
    request.role = Role::Quotes;
    request.action = action;
    request.fields = std::move(fields);
    for (const SimHandlerRow& row : listHandlers(market, control))
      if (row.action == action) return row.handler(request);
    for (const SimHandlerRow& row : marketHandlers(market))
      if (row.action == action) return row.handler(request);
    ADD_FAILURE() << "no row for " << action;
    return {};
  }
};

std::optional<std::string> listField(const SimAnswer& answer, std::string_view name) {
  for (const auto& [key, value] : answer.fields)
    if (key == name) return value;
  return std::nullopt;
}

// The grid as the client splits it.
qzrNewMSParse::Grid listGrid(const SimAnswer& answer) {
  qzrNewMSParse parse;
  qzrNewMSParse::Fields fields;
  const std::string grid = listField(answer, "Grid").value_or("");
  fields["GRID"] = grid;
  parse.setDictvalue(fields);
  return parse.GetArrayByName("Grid");
}

Fields rankingRequest(const std::string& market, int64_t start, int64_t count, int64_t sort, bool descending) {
  return {{"StockCode", market}, {"NewMarketNo", "0"},           {"StartPos", std::to_string(start)},
          {"MaxCount", std::to_string(count)}, {"AccountIndex", std::to_string(sort)},
          {"Direction", descending ? "1" : "0"}, {"DeviceType", "0"}, {"Lead", "1"}};
}

// A cell's number as the list shows it ("1.23万" counts in ten thousands).
double cellNumber(const std::string& text) {
  double value = std::atof(text.c_str());
  if (text.find("亿") != std::string::npos) value *= 100000000;
  else if (text.find("万") != std::string::npos) value *= 10000;
  return value;
}

TEST(SimLists, RankingsSortBySortCodeAndDirection) {
  ListsHarness sim;
  sim.market->setNow({20261214, 90});
  struct Case {
    int64_t code;
    std::size_t column;  // the column whose value the order follows
  };
  // 9 is no title code: change %, as 0.
  const std::vector<Case> cases = {{0, 2}, {1, 6}, {2, 4}, {3, 8}, {4, 5}, {5, 9}, {6, 7}, {8, 1}, {9, 2}};
  for (const Case& c : cases) {
    for (bool descending : {true, false}) {
      SCOPED_TRACE(fmt::format("code {} {}", c.code, descending ? "descending" : "ascending"));
      const SimAnswer answer = sim.ask(20192, rankingRequest("4097", 1, 500, c.code, descending));
      const auto grid = listGrid(answer);
      ASSERT_GT(grid.size(), 300u);
      for (std::size_t i = 2; i < grid.size(); ++i) {
        const double before = cellNumber(grid[i - 1][c.column]), after = cellNumber(grid[i][c.column]);
        // Shown values are rounded: a step against the order is at most the rounding.
        const double slack = std::max(std::fabs(before), std::fabs(after)) * 0.01 + 0.011;
        if (descending) EXPECT_GE(before + slack, after) << i;
        else EXPECT_LE(before - slack, after) << i;
      }
    }
  }
}

TEST(SimLists, RankingWindowsTotalsAndColumns) {
  ListsHarness sim;
  const SimAnswer all = sim.ask(20192, rankingRequest("4353", 1, 500, 0, true));
  const auto full = listGrid(all);
  const std::size_t total = full.size() - 1;
  EXPECT_EQ(listField(all, "MaxCount"), std::to_string(total));
  EXPECT_EQ(full[0], simListTitles());
  EXPECT_EQ(listField(all, "stocknameindex"), "0");
  EXPECT_EQ(listField(all, "stockcodeindex"), "14");

  const SimAnswer window = sim.ask(20192, rankingRequest("4353", 41, 30, 0, true));
  const auto rows = listGrid(window);
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(listField(window, "MaxCount"), std::to_string(total)) << "the total, not the window";
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], full[40 + i]);
  EXPECT_EQ(sys::split(listField(window, "NewMarketNo").value_or(""), "|").size(), 30u);

  // The last window is short; a start past the end answers titles only.
  EXPECT_EQ(listGrid(sim.ask(20192, rankingRequest("4353", static_cast<int64_t>(total) - 4, 30, 0, true))).size(), 6u);
  EXPECT_EQ(listGrid(sim.ask(20192, rankingRequest("4353", static_cast<int64_t>(total) + 10, 30, 0, true))).size(), 1u);
  // Start 0 counts as 1; no count gives a default window.
  EXPECT_EQ(listGrid(sim.ask(20192, rankingRequest("4353", 0, 5, 0, true)))[1], full[1]);
  EXPECT_EQ(listGrid(sim.ask(20192, {{"StockCode", "4353"}})).size(), 21u);
}

TEST(SimLists, MarketsOfTheMenu) {
  ListsHarness sim;
  struct Case {
    std::string market;
    bool rows;
    int type;  // every row's market type; 0 = mixed
  };
  for (const Case& c : std::vector<Case>{{"4097", true, 0}, {"4353", true, 4353}, {"4609", true, 4609},
                                         {"4614", true, 4609}, {"4613", true, 4609}, {"4352", true, 0},
                                         {"4354", true, 0}, {"8193", false, 0}, {"4865", false, 0}}) {
    SCOPED_TRACE(c.market);
    const SimAnswer answer = sim.ask(20192, rankingRequest(c.market, 1, 500, 0, true));
    EXPECT_EQ(listField(answer, "ErrorNo"), "0");
    EXPECT_EQ(listField(answer, "Grid").has_value(), c.rows);
    if (!c.rows) {
      EXPECT_EQ(listField(answer, "MaxCount"), "0");
      continue;
    }
    for (const std::string& type : sys::split(listField(answer, "NewMarketNo").value_or(""), "|")) {
      if (c.type) { EXPECT_EQ(type, std::to_string(c.type)); }
    }
  }
  const auto indices = listGrid(sim.ask(20192, rankingRequest("4352", 1, 50, 7, false)));
  ASSERT_EQ(indices.size(), 3u);
  std::set<std::string> codes = {indices[1][14], indices[2][14]};
  EXPECT_EQ(codes, (std::set<std::string>{"999999", "399001"}));
}

TEST(SimLists, ColourBytesFollowTheCells) {
  ListsHarness sim;
  sim.market->setNow({20261214, 30});
  const SimAnswer answer = sim.ask(20192, rankingRequest("4097", 1, 500, 0, true));
  const auto grid = listGrid(answer);
  const std::string bytes = sys::base64Decode(listField(answer, "BinData").value_or("")).value_or("");
  ASSERT_EQ(bytes.size(), 2 + grid.size() * 15);
  bool rise = false, fall = false, prefixed = false;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    const auto colour = static_cast<uint8_t>(bytes[2 + r * 15 + 1]);
    const double last = cellNumber(grid[r][1]), preClose = cellNumber(grid[r][13]);
    const uint8_t expected = last > preClose ? kSimListRiseColour : last < preClose ? kSimListFallColour : kSimListFlatColour;
    EXPECT_EQ(colour, expected) << grid[r][0];
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 + r * 15 + 2]), expected);
    rise |= expected == kSimListRiseColour;
    fall |= expected == kSimListFallColour;
    prefixed |= grid[r][0].starts_with("SZ.");
  }
  EXPECT_TRUE(rise && fall) << "a ranking of the whole market has both";
  EXPECT_TRUE(prefixed) << "Shenzhen names carry the market prefix";
}

// A list row and the stock's own price panel (43) agree at the same clock.
TEST(SimLists, RowsAgreeWithThePricePanelOfTheSameClock) {
  ListsHarness sim;
  for (SimMarketTime now : {SimMarketTime{20261214, 45}, SimMarketTime{20261215, 240}}) {
    sim.market->setNow(now);
    for (const std::string code : {"600000", "000004", "999999"}) {
      SCOPED_TRACE(code);
      const auto row = listGrid(sim.ask(60, {{"Grid", code}}));
      ASSERT_EQ(row.size(), 2u);
      const SimStock* stock = findSimStock(code);
      ASSERT_NE(stock, nullptr);
      std::vector<SimMinute> day = simTrendDay(*stock, now.date);
      day.resize(static_cast<std::size_t>(now.slot + 1));
      const TNewPriceData panel = simQuoteRecord(*stock, now.date, day);
      // As the panel prints them: halves away from zero (the index's 3361.305 reads 3361.31).
      auto shown = [](int32_t thousandths) { return qzrPriceString(thousandths, 0, 2, 1000); };
      EXPECT_EQ(row[1][1], shown(panel.nNewPrice));
      EXPECT_EQ(row[1][10], shown(panel.nHighPrice));
      EXPECT_EQ(row[1][11], shown(panel.nLowPrice));
      EXPECT_EQ(row[1][12], shown(panel.nOpenPrice));
      EXPECT_EQ(row[1][13], shown(panel.nPreClosePrice));
    }
  }
}

// A ranking's 涨幅 and 振幅 are the percentages each stock's header prints from its record
// (to the nearest hundredth of a percent, both): 浦发银行 reads 3.38% in its sector's list
// and on its own page alike.
TEST(SimLists, RankingPercentagesAreTheHeadersOwn) {
  ListsHarness sim;
  auto percent = [](int32_t hundredths) { return fmt::format("{:.2f}%", hundredths / 100.0); };
  for (const SimMarketTime now : {SimMarketTime{20261211, 240}, SimMarketTime{20261214, 77}}) {
    sim.market->setNow(now);
    const auto grid = listGrid(sim.ask(20192, rankingRequest("4097", 1, 500, 0, true)));
    ASSERT_GT(grid.size(), 100u);
    for (std::size_t r = 1; r < grid.size(); ++r) {
      SCOPED_TRACE(grid[r][14]);
      TNewPriceData record{};
      qzrParsePriceData(record, listField(sim.ask(43, {{"StockCode", grid[r][14]}}), "BinData").value_or(""));
      EXPECT_EQ(grid[r][2], percent(record.nChangeRatio)) << "涨幅";
      EXPECT_EQ(grid[r][6], percent(record.nAmplitude)) << "振幅";
    }
  }
}

// Each row prints on its security's own scale, as its price panel's record: forex and spot
// metals in ten-thousandths with four decimals, funds with three, a stock (the control) in
// thousandths with two; the amount (总额) is the record's, whatever the scale.
TEST(SimLists, EachFamilyPrintsOnItsOwnScale) {
  ListsHarness sim;
  sim.market->setNow({20261214, 100});
  const struct {
    const char* code;
    int decimals;
  } cases[] = {{"USDCNY", 4}, {"AG9999", 4}, {"510050", 3}, {"600000", 2}, {"000004", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const SimStock* stock = findSimStock(c.code);
    ASSERT_NE(stock, nullptr);
    const auto grid = listGrid(sim.ask(60, {{"Grid", c.code}}));
    ASSERT_EQ(grid.size(), 2u);
    const std::vector<std::string>& row = grid[1];
    TNewPriceData record{};
    qzrParsePriceData(record, listField(sim.ask(43, {{"StockCode", c.code}}), "BinData").value_or(""));
    const int32_t divisor = qzrPriceDivisorOf(stock->marketType);
    auto printed = [&](int32_t value) { return fmt::format("{:.{}f}", static_cast<double>(value) / divisor, c.decimals); };
    EXPECT_EQ(row[1], printed(record.nNewPrice)) << "最新";
    EXPECT_EQ(row[3], printed(record.nChange)) << "涨跌";
    EXPECT_EQ(row[10], printed(record.nHighPrice)) << "最高";
    EXPECT_EQ(row[11], printed(record.nLowPrice)) << "最低";
    EXPECT_EQ(row[12], printed(record.nOpenPrice)) << "今开";
    EXPECT_EQ(row[13], printed(record.nPreClosePrice)) << "昨收";
    // A turnover rate only where there are tradable shares to turn over.
    const bool shares = c.decimals == 2;
    EXPECT_EQ(row[7] == "-", !shares) << "换手 " << row[7];
    // The row's amount is the day's volume at its mean price, the record's the minutes'
    // sum: the two agree within a few percent, never by a factor of ten.
    const double amount = cellNumber(row[5]), recorded = record.fTotalAmount;
    EXPECT_NEAR(amount / recorded, 1.0, 0.05) << row[5] << " against " << recorded;
  }
}

// Every row's 涨跌 is its printed 最新 less its printed 昨收, and its prices print as the client
// prints the record's (halves away from zero): a repo closing at 1.555 and trading at 1.560
// shows 1.56 over 1.56 and no change, not 0.01.
TEST(SimLists, EveryChangeIsThePrintedLastLessThePrintedClose) {
  ListsHarness sim;
  // Every security, in code lists of at most a hundred.
  std::vector<std::string> codeLists;
  for (std::size_t i = 0; i < simStocks().size(); ++i) {
    if (i % 100 == 0) codeLists.emplace_back();
    codeLists.back() += (codeLists.back().empty() ? "" : ",") + simStocks()[i].code;
  }
  // In units of the last printed digit.
  const auto units = [](const std::string& text) {
    std::string digits;
    for (char c : text)
      if (c != '.') digits += c;
    return std::stoll(digits);
  };
  for (const SimMarketTime now : {SimMarketTime{20261211, 240}, SimMarketTime{20261214, 100}}) {
    sim.market->setNow(now);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& codes : codeLists) {
      const auto grid = listGrid(sim.ask(60, {{"Grid", codes}, {"StartPos", "1"}, {"MaxCount", "100"}}));
      rows.insert(rows.end(), grid.begin() + 1, grid.end());
    }
    ASSERT_EQ(rows.size(), simStocks().size());
    bool repoSeen = false;
    for (const std::vector<std::string>& row : rows) {
      SCOPED_TRACE(row[14]);
      if (row[1] == "-" || row[13] == "-") continue;
      EXPECT_EQ(units(row[3]), units(row[1]) - units(row[13])) << row[1] << " " << row[13] << " " << row[3];
      const SimStock* stock = findSimStock(row[14]);
      ASSERT_NE(stock, nullptr);
      TNewPriceData record{};
      qzrParsePriceData(record, listField(sim.ask(43, {{"StockCode", row[14]}}), "BinData").value_or(""));
      EXPECT_EQ(row[13], qzrPriceString(record.nPreClosePrice, 0, record.ucDecimal, qzrPriceDivisorOf(stock->marketType)));
      repoSeen = repoSeen || row[14] == "131810";
    }
    EXPECT_TRUE(repoSeen);
  }
}

TEST(SimLists, CodeListsKeepTheOrderGiven) {
  ListsHarness sim;
  for (const auto& [action, field] : std::vector<std::pair<int, std::string>>{{60, "Grid"}, {20610, "StockCode"},
                                                                               {20613, "StockCode"}}) {
    SCOPED_TRACE(action);
    const SimAnswer answer = sim.ask(action, {{field, "600519,nosuch,000001,600000"}, {"StartPos", "0"},
                                              {"MaxCount", "5"}, {"AccountIndex", "0"}, {"Direction", "1"}});
    const auto grid = listGrid(answer);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[0][2], "幅度") << "the start-up request reads the change by this title";
    EXPECT_EQ(grid[1][14], "600519");
    EXPECT_EQ(grid[2][14], "000001");
    EXPECT_EQ(grid[3][14], "600000");
    EXPECT_EQ(grid[2][0], "SZ.平安银行");
    EXPECT_EQ(listField(answer, "NewMarketNo"), "4353|4609|4353");
    EXPECT_EQ(listField(answer, "MaxCount"), "3");
  }
  // No known code: the titles alone.
  EXPECT_EQ(listGrid(sim.ask(60, {{"Grid", ""}})).size(), 1u);
  EXPECT_EQ(listGrid(sim.ask(60, {{"Grid", "x,y"}})).size(), 1u);
}

TEST(SimLists, SectorListsAndMembers) {
  ListsHarness sim;
  sim.market->setNow({20261214, 100});
  ASSERT_FALSE(simSectors().empty());
  std::set<int> groups;
  for (const SimSector& sector : simSectors()) {
    groups.insert(sector.group);
    EXPECT_TRUE(sector.code.starts_with("BK"));
    for (const std::string& member : sector.members) EXPECT_TRUE(findSimStock(member)) << sector.code << " " << member;
  }
  EXPECT_EQ(groups, (std::set<int>{1, 2, 3}));

  for (const auto& [action, group] : std::vector<std::pair<int, std::string>>{{20196, "1"}, {20196, "2"}, {20640, ""}}) {
    SCOPED_TRACE(action);
    const auto grid = listGrid(sim.ask(action, rankingRequest(group, 1, 100, 0, true)));
    const int wanted = action == 20640 ? 1 : sys::intValue(group);
    const auto count = std::count_if(simSectors().begin(), simSectors().end(),
                                     [&](const SimSector& s) { return s.group == wanted; });
    EXPECT_EQ(grid.size(), static_cast<std::size_t>(count) + 1);
    for (std::size_t r = 1; r < grid.size(); ++r) EXPECT_EQ(findSimSector(grid[r][14])->group, wanted);
  }
  EXPECT_EQ(listGrid(sim.ask(20643, rankingRequest("", 1, 500, 0, true))).size(), simSectors().size() + 1);

  const SimSector& bank = simSectors().front();
  const SimAnswer members = sim.ask(20199, rankingRequest(bank.code, 1, 10, 0, true));
  const auto grid = listGrid(members);
  ASSERT_EQ(grid.size(), 12u) << "titles, the index row, ten members";
  EXPECT_EQ(grid[1][0], bank.name);
  EXPECT_EQ(grid[1][14], bank.code);
  const auto types = sys::split(listField(members, "NewMarketNo").value_or(""), "|");
  ASSERT_EQ(types.size(), 11u);
  EXPECT_EQ(types[0], std::to_string(kSimSectorIndexType));
  EXPECT_EQ(listField(members, "MaxCount"), std::to_string(bank.members.size()));
  const int rise = sys::intValue(listField(members, "Price").value_or("")),
            fall = sys::intValue(listField(members, "Volume").value_or("")),
            flat = sys::intValue(listField(members, "ContactID").value_or(""));
  EXPECT_EQ(static_cast<std::size_t>(rise + fall + flat), bank.members.size());
  // The index row moves with its members' mean change.
  const double change = cellNumber(grid[1][2]);
  EXPECT_EQ(change > 0, rise > fall || (rise == fall && change > 0)) << change;

  // The group members' lists have no index row.
  const auto plain = listGrid(sim.ask(20651, rankingRequest(bank.code, 1, 10, 0, true)));
  ASSERT_EQ(plain.size(), 11u);
  EXPECT_EQ(plain[1], grid[2]);
  // An unknown sector is an error.
  const SimAnswer unknown = sim.ask(20199, rankingRequest("BK9999", 1, 10, 0, true));
  EXPECT_EQ(listField(unknown, "ErrorNo"), "-1");
  EXPECT_FALSE(listField(unknown, "ErrorMessage").value_or("").empty());
}

// The sector a quote record names is the industry sector that lists the stock: its button
// opens a list (20199) holding the stock, and the change under its name is the sector row's
// change at the same clock. A share no sector lists (a Hong Kong share, a STAR share here)
// names none, so the header shows no sector button.
TEST(SimLists, TheRecordsSectorIsTheListThatHoldsTheStock) {
  ListsHarness sim;
  const struct {
    const char* code;
    const char* sector;  // empty: none
    const char* name;
  } cases[] = {{"600000", "BK0401", "银行"}, {"000004", "BK0402", "证券"}, {"000052", "BK0404", "电力"},
               {"00700", "", ""},           {"00005", "", ""},           {"688001", "", ""}};
  for (const SimMarketTime now : {SimMarketTime{20261214, 100}, SimMarketTime{20261211, 240}}) {
    sim.market->setNow(now);
    const auto sectors = listGrid(sim.ask(20196, rankingRequest("1", 1, 100, 7, false)));
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.code << " at " << now.date << " " << now.slot);
      TNewPriceData record{};
      qzrParsePriceData(record, listField(sim.ask(43, {{"StockCode", c.code}}), "BinData").value_or(""));
      EXPECT_EQ(qzrPriceDataBlockCode(record), c.sector);
      if (*c.sector == '\0') continue;
      EXPECT_EQ(std::string(qzrPriceDataBlockName(record).value_or("").c_str()), c.name);
      const auto row = std::find_if(sectors.begin(), sectors.end(), [&](const auto& r) { return r[14] == c.sector; });
      ASSERT_NE(row, sectors.end());
      EXPECT_EQ(fmt::format("{}%", qzrPriceString(record.nBlockRatio, 0, 2, 100)), (*row)[2]) << "涨幅";
      const auto members = listGrid(sim.ask(20199, rankingRequest(c.sector, 1, 100, 0, true)));
      EXPECT_TRUE(std::any_of(members.begin() + 2, members.end(), [&](const auto& r) { return r[14] == c.code; }));
    }
  }
}

TEST(SimLists, FaultsAnswerAChosenListWithAnErrorOrNoRows) {
  ListsHarness sim;
  sim.control->setFault(20192, {SimListFault::Error, "服务器忙"});
  SimAnswer answer = sim.ask(20192, rankingRequest("4353", 1, 10, 0, true));
  EXPECT_EQ(listField(answer, "ErrorNo"), "-1");
  EXPECT_EQ(listField(answer, "ErrorMessage"), "服务器忙");
  EXPECT_TRUE(listGrid(sim.ask(60, {{"Grid", "600000"}})).size() == 2u) << "other lists answer";

  sim.control->setFault(0, {SimListFault::Empty, ""});
  answer = sim.ask(60, {{"Grid", "600000"}});
  EXPECT_EQ(listField(answer, "ErrorNo"), "0");
  EXPECT_FALSE(listField(answer, "Grid"));
  EXPECT_EQ(listField(sim.ask(20192, rankingRequest("4353", 1, 10, 0, true)), "ErrorNo"), "-1") << "its own rule first";
  sim.control->setFault(20192, {SimListFault::None, ""});
  EXPECT_FALSE(listField(sim.ask(20192, rankingRequest("4353", 1, 10, 0, true)), "Grid")) << "then the rule for all";
  sim.control->clear();
  EXPECT_TRUE(listField(sim.ask(20192, rankingRequest("4353", 1, 10, 0, true)), "Grid"));
  EXPECT_FALSE(listField(sim.ask(20192, rankingRequest("4353", 1, 10, 0, true)), "ErrorMessage"));
  sim.control->setFault(20192, {SimListFault::Error, ""});
  EXPECT_FALSE(listField(sim.ask(20192, rankingRequest("4353", 1, 10, 0, true)), "ErrorMessage").value_or("").empty());
}

TEST(SimLists, ListFaultOptionText) {
  struct Case {
    std::string text;
    bool ok;
    int action;
    SimListFault fault;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{"20192:empty", true, 20192, SimListFault::Empty, ""},
                                         {"0:error", true, 0, SimListFault::Error, ""},
                                         {"60:error=服务器忙", true, 60, SimListFault::Error, "服务器忙"},
                                         {"20192", false, 0, SimListFault::None, ""},
                                         {":empty", false, 0, SimListFault::None, ""},
                                         {"x1:empty", false, 0, SimListFault::None, ""},
                                         {"20192:slow", false, 0, SimListFault::None, ""}}) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseListFault(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (!parsed) continue;
    EXPECT_EQ(parsed->first, c.action);
    EXPECT_EQ(parsed->second.fault, c.fault);
    EXPECT_EQ(parsed->second.message, c.message);
  }
}

TEST(SimLists, TheBuiltinTableHasEveryListRow) {
  std::set<int> actions;
  for (const SimHandlerRow& row : builtinHandlers()) actions.insert(row.action);
  for (int action : {60, 20192, 20196, 20199, 20610, 20611, 20612, 20613, 20640, 20641, 20642, 20643, 20650, 20651,
                     20652, 20653})
    EXPECT_TRUE(actions.count(action)) << action;
}

}  // namespace
}  // namespace sim
