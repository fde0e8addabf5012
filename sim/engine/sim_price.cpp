#include "sim/engine/sim_price.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "charts/qzr_quote_records.h"
#include "charts/qzr_trend_points.h"
#include "sim/engine/sim_trend.h"

namespace sim {

SimAnswer simPriceAnswer(const SimRequest& request, const SimMarket& market) {
  const SimStock* stock = findSimStock(request.field("StockCode"));
  if (!stock) {
    return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", fmt::format("无此证券:{}", request.field("StockCode")));
  }
  // The day's minutes up to the clock: the same record the trend (20109) and the ticks (44)
  // carry at this moment.
  const SimTrendSessions& sessions = simTrendSessions(stock->marketType);
  const SimTrendPosition now = simTrendPosition(sessions, market.wallNow());
  std::vector<SimMinute> soFar = simTrendDay(*stock, now.date);
  soFar.resize(static_cast<std::size_t>(std::clamp<int>(now.slot + 1, 1, static_cast<int>(soFar.size()))));
  // A minute still running has traded half its volume so far, as the trend tells it.
  if (now.running) soFar.back().volume = (soFar.back().volume + 1) / 2;
  const TNewPriceData record = simQuoteRecord(*stock, soFar);

  SimAnswer answer;
  answer.set("ErrorNo", "0")
      .set("NewMarketNo", std::to_string(stock->marketType))
      .set("BinData", qzrFormatPriceData(record));
  if (qzrIsLevel2MarketType(stock->marketType) && request.field("level") == "2") {
    answer.set("Level2Bin", qzrFormatPriceDataEx(simLevel2Ladder(*stock, record.nNewPrice)));
  }
  return answer;
}

}  // namespace sim
