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
  // The day's minutes up to the clock: the same record the trend (20109), the ticks (44) and
  // the K-line's newest bar (64) carry at this moment.
  const SimTrendSoFar soFar = simTrendSoFar(*stock, market);
  const TNewPriceData record = simQuoteRecord(*stock, soFar.date, soFar.minutes);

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
