/*
 * Builds the answers of several quote panels: volume by price, large orders, the index ticker and
 * the finance items. The handlers for a single stock look it up first and answer an error when it
 * is unknown, whereas the ticker skips unknown codes. Market figures are computed anew for each
 * request from the simulated day up to the market clock, and finance figures from the stock's code
 * and previous close, so this code keeps no state between calls. Results go out as text grids
 * whose rows end in "|" and a line break, or as Base64 of binary records and colour bytes.
 */
#include "sim/engine/sim_quote_panels.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>

#include <fmt/format.h>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_text.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_company.h"
#include "sim/engine/sim_ticks.h"
#include "sim/engine/sim_trend.h"

namespace sim {

namespace {

// The minutes of the stock's trading day up to the market clock.
SimTrendSoFar panelMinutesSoFar(const SimStock& stock, const SimMarket& market) {
  const SimTrendPosition now = simTrendPosition(simTrendSessions(stock.marketType), market.wallNow());
  std::vector<SimMinute> day = simTrendDay(stock, now.date);
  // slot is the index of the last minute to keep, so slot + 1 is the count: slot 0 keeps one
  // minute and -1 none. The clamp stops resize() from adding empty minutes when the slot lies past
  // the day's end.
  day.resize(static_cast<std::size_t>(std::clamp<int>(now.slot + 1, 0, static_cast<int>(day.size()))));
  return {now.date, std::move(day)};
}

SimAnswer panelUnknownStock(const SimRequest& request) {
  return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", fmt::format("无此证券:{}", request.field("StockCode")));
}

}  // namespace

// Minutes whose prices print alike are added into one level. The map is ordered by price, so the
// levels come out from the lowest price to the highest, without duplicates.
std::vector<QzrPriceLevelRecord> simPriceLevels(const SimStock& stock, const SimMarket& market) {
  std::map<int32_t, uint64_t> byPrice;
  // One unit of the last decimal the head prints: a hundredth of thousandths (10), a
  // thousandth for funds, a ten-thousandth for forex (1).
  const qzrPriceScale scale = simPriceScale(stock);
  int32_t unit = 1;
  for (int32_t k = scale.decimals; k < scale.power; ++k) unit *= 10;
  // Adding half a unit before the division rounds to the nearest unit: with unit 10, 10126 becomes
  // 10130 and 10124 becomes 10120. With unit 1 the half is 0 and the price stays as it is. Minutes
  // without volume create no level.
  for (const SimMinute& m : panelMinutesSoFar(stock, market).minutes)
    if (m.volume > 0) byPrice[(m.price + unit / 2) / unit * unit] += static_cast<uint64_t>(m.volume) * 100;
  std::vector<QzrPriceLevelRecord> levels;
  levels.reserve(byPrice.size());
  // The sums are kept in 64 bits and capped here, because the record's field has 32 and would
  // otherwise wrap round to a small number.
  for (const auto& [price, shares] : byPrice)
    levels.push_back({static_cast<uint32_t>(price), static_cast<uint32_t>(std::min<uint64_t>(shares, 0xFFFFFFFFu))});
  return levels;
}

SimAnswer simPriceLevelAnswer(const SimRequest& request, const SimMarket& market) {
  const SimStock* stock = findSimStock(request.field("StockCode"));
  if (!stock) return panelUnknownStock(request);
  const std::vector<QzrPriceLevelRecord> levels = simPriceLevels(*stock, market);
  const SimTrendSoFar soFar = panelMinutesSoFar(*stock, market);
  const int total = static_cast<int>(levels.size());
  // StartPos counts from 0 here. Limiting it to total first keeps total - start from going
  // negative, so the range for count is valid and the iterators below stay inside levels. With 120
  // levels and StartPos 100, at most 20 rows are left; a start of 500 becomes 120 and gives an
  // empty grid. The answer returns the limited start, and in MaxCount the number of all levels
  // rather than of the rows sent.
  const int start = std::clamp(sys::intValue(request.field("StartPos")), 0, total);
  const int count =
      std::clamp(sys::intValue(request.field("MaxCount")), 0, std::min(kSimPriceLevelsPerAnswerMax, total - start));
  const std::vector<QzrPriceLevelRecord> window(levels.begin() + start, levels.begin() + start + count);

  TNewDetailHead head{};
  head.nPreClosePrice = stock->preClose;
  head.ucDecimal = static_cast<uint8_t>(simPriceDecimals(*stock));  // the head's prices print as the record's
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("NewMarketNo", std::to_string(stock->marketType))
      .set("StartPos", std::to_string(start))
      .set("MaxCount", std::to_string(total))
      .set("BinData", qzrFormatDetailHead(stock->name, head))
      .set("Grid", sys::base64Encode(qzrFormatPriceLevelRecords(window)))
      .set("WTAccount", qzrFormatPriceData(simQuoteRecord(*stock, soFar.date, soFar.minutes)));
}

SimLargeOrderClasses simLargeOrderClasses(const SimStock& stock, const SimMarket& market) {
  SimLargeOrderClasses classes;
  for (const SimTick& t : simDayTicks(stock, market)) {
    // Whole hands only: 85,000 shares are 850 hands and fall into class 1, the 800 to 1999 one.
    // Class 0 holds the largest orders and class 3 everything below 300 hands.
    const int64_t hands = t.volume / 100;
    const int size = hands >= 2000 ? 0 : hands >= 800 ? 1 : hands >= 300 ? 2 : 3;
    // Flag 1 counts as a buy and 2 as a sell; ticks with another flag are left out of both sides.
    if (t.flag == 1) {
      ++classes.buyCount[size];
      classes.buyHands[size] += hands;
    } else if (t.flag == 2) {
      ++classes.sellCount[size];
      classes.sellHands[size] += hands;
    }
  }
  return classes;
}

SimAnswer simLargeOrderAnswer(const SimRequest& request, const SimMarket& market) {
  const SimStock* stock = findSimStock(request.field("StockCode"));
  if (!stock) return panelUnknownStock(request);
  const SimLargeOrderClasses c = simLargeOrderClasses(*stock, market);
  std::string grid;
  // row adds the closing "|" and line break, so the texts passed to it carry only the separators
  // between columns.
  const auto row = [&grid](const std::string& text) { grid += text + "|\r\n"; };
  for (int side = 0; side < 2; ++side) {
    row(side == 0 ? "买入|主动买入(手)" : "卖出|主动卖出(手)");
    row("类别|笔数|成交量");
    for (int k = 0; k < 4; ++k) {
      const int64_t count = side == 0 ? c.buyCount[k] : c.sellCount[k];
      const int64_t hands = side == 0 ? c.buyHands[k] : c.sellHands[k];
      row(fmt::format("{}|{}|{}", kSimLargeClassNames[k], count, hands));
    }
  }
  int64_t all = 0;
  // The shares below are measured against the hands of all classes and both sides, not of their
  // own class. If a class bought 300 and sold 100 out of 1000 in all, its row shows +200 and
  // +20.00%.
  for (int k = 0; k < 4; ++k) all += c.buyHands[k] + c.sellHands[k];
  std::string other = "净额|手|占比|\r\n";
  // Built from a list of characters because a string made from a literal would end at the first
  // zero byte. One byte per class follows, in the order of the rows of other.
  std::string colours = {'\0', '\0', static_cast<char>(0xFC)};  // two leading bytes, the yellow header
  for (int k = 0; k < 4; ++k) {
    const int64_t net = c.buyHands[k] - c.sellHands[k];
    // A day without classified ticks has all = 0; the test avoids dividing by it and shows +0.00%.
    const double share = all > 0 ? static_cast<double>(net) * 100 / static_cast<double>(all) : 0;
    other += fmt::format("{}|{:+d}|{:+.2f}%|\r\n", kSimLargeClassNames[k], net, share);
    // 3-3-2 palette bytes: red for a net buy, green for a net sell, white when level.
    colours.push_back(static_cast<char>(net > 0 ? 0xE0 : net < 0 ? 0x1C : 0xFF));
  }
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("NewMarketNo", std::to_string(stock->marketType))
      .set("Grid", grid)
      .set("Level2Bin", other)
      .set("BinData", sys::base64Encode(colours));
}

SimAnswer simIndexTickerAnswer(const SimRequest& request, const SimMarket& market) {
  constexpr char kUp = static_cast<char>(0xE0), kDown = static_cast<char>(0x1C), kLevel = static_cast<char>(0xDB);
  // The column order is repeated in the five colour bytes of a row and in the index fields of the
  // answer, so moving a column means changing all three.
  std::string grid = "名称|最新|涨跌|涨幅|代码|\r\n";
  std::string colours = {'\0', '\0', kLevel, kLevel, kLevel, kLevel, kLevel};
  std::vector<std::string> types;
  for (const std::string& code : sys::split(request.field("Grid"), ",")) {
    const SimStock* stock = findSimStock(code);
    // Skipping here, before anything is appended, keeps grid, colours and types in step: a skipped
    // code leaves no trace in any of them.
    if (!stock) continue;
    // The price panel's record of the moment, printed as the panel prints it, so an index
    // never shows two values on one screen (a half cent rounds the same way in both).
    const SimTrendSoFar soFar = simTrendSoFar(*stock, market);
    const TNewPriceData record = simQuoteRecord(*stock, soFar.date, soFar.minutes);
    const int32_t change = record.nChange;
    const auto signedText = [](int32_t value, int32_t divisor) {
      // Zero is printed without a sign and positive values get a "+". The divisor fits the field's
      // scale: 1000 for prices, 100 for the change ratio.
      return value == 0 ? std::string("0.00") : (value > 0 ? "+" : "") + qzrPriceString(value, 0, 2, divisor);
    };
    // The top hex digit is tested first, so a type such as 0x2200 is HK although its next digit
    // matches SZ. Types that match neither test become SH.
    const char* prefix = (stock->marketType & 0xF000) == 0x2000 ? "HK" : (stock->marketType & 0x0F00) == 0x0200 ? "SZ" : "SH";
    grid += fmt::format("{}.{}|{}|{}|{}%|{}|\r\n", prefix, stock->name, qzrPriceString(record.nNewPrice, 0, 2, 1000),
                        signedText(change, 1000), signedText(record.nChangeRatio, 100), code);
    const char move = change > 0 ? kUp : change < 0 ? kDown : kLevel;
    // Name and code stay neutral, while price, change and percentage take the colour of the move.
    // With the seven header bytes, two stocks give 17.
    colours += std::string{kLevel, move, move, move, kLevel};
    types.push_back(std::to_string(stock->marketType));
  }
  std::string typeText;
  for (std::size_t i = 0; i < types.size(); ++i) typeText += (i ? "|" : "") + types[i];
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("Grid", grid)
      .set("BinData", sys::base64Encode(colours))
      .set("StockNameIndex", "0")
      .set("NewPriceIndex", "1")
      .set("UpDownIndex", "2")
      .set("UpDownPIndex", "3")
      .set("StockCodeIndex", "4")
      .set("NewMarketNo", typeText);
}

// A stock without company data yields no items, which simFinanceAnswer() sends as a successful
// answer with an empty grid. The position in the list is what StartPos refers to, so inserting an
// item shifts the pages behind it.
std::vector<std::string> simFinanceItems(const SimStock& stock) {
  const std::optional<SimCompany> company = simCompany(stock);
  if (!company) return {};
  const std::string_view code = stock.code;
  // The second argument tells the figures of one stock apart; the calls below use the numbers 5 to
  // 22, each for one value.
  auto figure = [code](uint64_t item, double low, double high) { return simCompanyFigure(code, item, low, high); };
  const double eps = company->eps;
  const double bookValue = company->bookValue;
  const double shares = company->shares;  // hundred millions
  const double floating = company->floating;
  const double revenue = figure(5, 8, 4000);  // hundred millions
  const double margin = figure(6, 0.03, 0.35);
  // Related items are derived from each other so that the page adds up: revenue 200 with margin
  // 0.1 gives a net profit of 20, an operating profit of 25 and a net margin of 10%.
  const double profit = revenue * margin;
  // preClose is in thousandths, so 10250 is 10.25. Market values rest on the previous close and do
  // not move during the day.
  const double price = static_cast<double>(stock.preClose) / 1000;
  const double holders = figure(7, 1.2, 90);  // ten thousands
  // The remainder gives a year from 1991 to 2020. The listing day is built the same way but stops
  // at 28, so it exists in every month.
  const int listedYear = 1991 + static_cast<int>(simCompanySeed(code, 8) % 30);
  std::vector<std::string> items = {
      fmt::format("每股收益:{:.3f}元", eps),
      fmt::format("每股净资产:{:.2f}元", bookValue),
      fmt::format("净资产收益率:{:.2f}%", eps / bookValue * 100),
      fmt::format("每股未分配利润:{:.2f}元", bookValue * figure(9, 0.1, 0.5)),
      fmt::format("每股资本公积金:{:.2f}元", bookValue * figure(10, 0.05, 0.4)),
      fmt::format("每股经营现金流:{:.2f}元", eps * figure(11, -0.5, 2.5)),
      fmt::format("总股本:{:.2f}亿股", shares),
      fmt::format("流通股本:{:.2f}亿股", floating),
      fmt::format("限售股份:{:.2f}亿股", shares - floating),
      fmt::format("总市值:{:.2f}亿元", shares * price),
      fmt::format("流通市值:{:.2f}亿元", floating * price),
      fmt::format("总资产:{:.2f}亿元", shares * bookValue * figure(12, 1.5, 9)),
      fmt::format("净资产:{:.2f}亿元", shares * bookValue),
      fmt::format("营业收入:{:.2f}亿元", revenue),
      fmt::format("营业利润:{:.2f}亿元", profit * 1.25),
      fmt::format("净利润:{:.2f}亿元", profit),
      fmt::format("扣非净利润:{:.2f}亿元", profit * figure(13, 0.8, 1.0)),
      fmt::format("营收同比增长:{:.2f}%", figure(14, -20, 45)),
      fmt::format("净利润同比增长:{:.2f}%", figure(15, -35, 60)),
      fmt::format("毛利率:{:.2f}%", margin * 100 + figure(16, 5, 30)),
      fmt::format("净利率:{:.2f}%", margin * 100),
      fmt::format("资产负债率:{:.2f}%", figure(17, 15, 92)),
      fmt::format("流动比率:{:.2f}", figure(18, 0.6, 3.5)),
      fmt::format("速动比率:{:.2f}", figure(19, 0.4, 2.8)),
      fmt::format("市盈率(动):{:.2f}", company->pe(stock)),
      fmt::format("市净率:{:.2f}", price / bookValue),
      fmt::format("每股股利:{:.3f}元", eps * figure(20, 0.1, 0.45)),
      fmt::format("股东人数:{:.2f}万户", holders),
      fmt::format("报告期:{}", "2026-09-30"),
      fmt::format("上市日期:{}-{:02d}-{:02d}", listedYear, 1 + simCompanySeed(code, 21) % 12,
                  1 + simCompanySeed(code, 22) % 28),
  };
  return items;
}

SimAnswer simFinanceAnswer(const SimRequest& request) {
  const SimStock* stock = findSimStock(request.field("StockCode"));
  if (!stock) return panelUnknownStock(request);
  const std::vector<std::string> items = simFinanceItems(*stock);
  const int total = static_cast<int>(items.size());
  const int start = std::clamp(sys::intValue(request.field("StartPos")), 0, total);
  // The list has 30 items, so StartPos 25 with MaxCount 10 sends the last five. Unlike in
  // simPriceLevelAnswer(), the MaxCount sent back is the number of rows in this answer, not the
  // whole length.
  const int count = std::clamp(sys::intValue(request.field("MaxCount")), 0, total - start);
  std::string grid;
  for (int i = start; i < start + count; ++i) grid += items[static_cast<std::size_t>(i)] + "|\r\n";
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("StartPos", std::to_string(start))
      .set("MaxCount", std::to_string(count))
      .set("Grid", grid);
}

}  // namespace sim
