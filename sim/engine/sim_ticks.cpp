#include "sim/engine/sim_ticks.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_quote_records.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_trend.h"

namespace sim {

namespace {

constexpr int kTickMinutesPerDay = 1440;

uint64_t tickMix(uint64_t z) {
  z = (z + 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A seed per stock, day and minute slot, so a minute's trades never change once made.
uint64_t tickSeed(std::string_view code, uint32_t date, int slot) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ULL;
  return tickMix(h ^ (static_cast<uint64_t>(date) << 20) ^ static_cast<uint64_t>(slot));
}

bool tickIsIndex(int type) {
  return type == 16 || type == 32 || type == 90 ||
         ((type & 0xF000) == 0x1000 && (type & 0x0F00) != 0 && ((type & 0xF) == 0 || (type & 0xF) == 0xE));
}

// The minute of the day a slot's trades happen in: the opening slot at its own time, every
// later slot in the minute that ends at its time.
int tickSlotMinute(const SimTrendSessions& sessions, int slot) {
  int left = slot;
  for (const auto& [start, end] : sessions.sessions) {
    const int length = end > start ? end - start : end + kTickMinutesPerDay - start;
    if (left <= length) {
      const int clock = start + left - (slot > 0 ? 1 : 0);
      return (clock + kTickMinutesPerDay) % kTickMinutesPerDay;
    }
    left -= length;
  }
  return 0;
}

// The trades of one minute slot: `hands` of volume in one to four trades (at most one per
// hand), at rising seconds of the minute with the first in its first half; prices walk from
// `from` to the minute's price, which the last trade of the first half and every later one
// take, so a minute cut at its half ends at the minute's price too. A price on the way is
// rounded down to the security's price step (`tick`), on which both ends lie, so it stays
// between them: within the day's high and low, with every digit the security prints.
std::vector<SimTick> tickMinuteTrades(uint64_t seed, int minuteOfDay, int32_t from, int32_t price, int32_t hands,
                                      bool snapshot, int32_t tick) {
  std::vector<SimTick> trades;
  if (hands <= 0) return trades;
  const int count = snapshot ? 1 : std::min<int>(1 + static_cast<int>(seed % 4), hands);
  std::vector<int> seconds;
  const int span = 60 / count;
  for (int j = 0; j < count; ++j) {
    const int room = j == 0 ? std::min(span, 30) : span;
    seconds.push_back(snapshot ? 0 : j * span + static_cast<int>(tickMix(seed + 1 + j) % room));
  }
  int firstHalfLast = 0;
  for (int j = 0; j < count; ++j)
    if (seconds[j] < 30) firstHalfLast = j;
  std::vector<int32_t> weights;
  int32_t weightSum = 0;
  for (int j = 0; j < count; ++j) {
    weights.push_back(1 + static_cast<int32_t>(tickMix(seed + 11 + j) % 4));
    weightSum += weights.back();
  }
  int32_t handsLeft = hands;
  for (int j = 0; j < count; ++j) {
    SimTick t;
    t.hour = static_cast<uint8_t>(minuteOfDay / 60);
    t.minute = static_cast<uint8_t>(minuteOfDay % 60);
    t.second = static_cast<uint8_t>(seconds[j]);
    if (j >= firstHalfLast) {
      t.price = price;
    } else {
      const int64_t step = static_cast<int64_t>(price - from) * (j + 1) / (firstHalfLast + 1);
      t.price = static_cast<int32_t>((from + step) / tick * tick);
    }
    // At least one hand each; the last takes what is left.
    const int32_t share = j + 1 == count ? handsLeft
                                         : std::clamp<int32_t>(hands * weights[j] / weightSum, 1,
                                                               handsLeft - (count - 1 - j));
    handsLeft -= share;
    t.volume = share * 100;
    trades.push_back(t);
  }
  return trades;
}

}  // namespace

bool simTicksHaveSeconds(int marketType) { return !tickIsIndex(marketType); }

std::vector<SimTick> simDayTicks(const SimStock& stock, const SimMarket& market) {
  const SimTrendSessions& sessions = simTrendSessions(stock.marketType);
  const SimTrendPosition now = simTrendPosition(sessions, market.wallNow());
  const std::vector<SimMinute> day = simTrendDay(stock, now.date);
  const bool snapshots = !simTicksHaveSeconds(stock.marketType);
  const int32_t tick = simPriceTick(stock);
  std::vector<SimTick> ticks;
  int32_t previous = stock.preClose;
  for (int slot = 0; slot <= now.slot && slot < static_cast<int>(day.size()); ++slot) {
    const SimMinute& minute = day[static_cast<std::size_t>(slot)];
    const uint64_t seed = tickSeed(stock.code, now.date, slot);
    // The opening slot is one trade at the open, second 0.
    std::vector<SimTick> trades = tickMinuteTrades(seed, tickSlotMinute(sessions, slot), previous, minute.price,
                                                   minute.volume, snapshots || slot == 0, tick);
    const bool cut = now.running && slot == now.slot;
    for (std::size_t j = 0; j < trades.size(); ++j) {
      SimTick& t = trades[j];
      if (cut && t.second >= 30) break;
      const int32_t before = ticks.empty() ? 0 : ticks.back().price;
      if (ticks.empty()) t.flag = 0;
      else if (t.price > before) t.flag = 1;
      else if (t.price < before) t.flag = 2;
      else t.flag = static_cast<uint8_t>(1 + tickMix(seed + 21 + j) % 2);
      ticks.push_back(t);
    }
    previous = minute.price;
  }
  return ticks;
}

SimAnswer simTickAnswer(const SimRequest& request, const SimMarket& market) {
  const SimStock* stock = findSimStock(request.field("StockCode"));
  if (!stock) {
    return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", fmt::format("无此证券:{}", request.field("StockCode")));
  }
  const SimTrendSessions& sessions = simTrendSessions(stock->marketType);
  const SimTrendPosition now = simTrendPosition(sessions, market.wallNow());
  const std::vector<SimTick> ticks = simDayTicks(*stock, market);
  const int total = static_cast<int>(ticks.size());
  const int start = std::clamp(sys::intValue(request.field("StartPos")), 0, total);
  const int count = std::clamp(sys::intValue(request.field("MaxCount")), 0, std::min(kSimTicksPerAnswerMax, total - start));

  std::vector<QzrTickRecord> window;
  std::string seconds;
  for (int k = start; k < start + count; ++k) {
    const SimTick& t = ticks[static_cast<std::size_t>(total - 1 - k)];
    window.push_back({t.hour, t.minute, t.price, t.volume, t.flag});
    seconds.push_back(static_cast<char>(t.second));
  }

  TNewDetailHead head{};
  head.nPreClosePrice = stock->preClose;
  head.ucDecimal = static_cast<uint8_t>(simPriceDecimals(*stock));  // the head's prices print as the record's
  std::vector<SimMinute> soFar = simTrendDay(*stock, now.date);
  soFar.resize(static_cast<std::size_t>(std::min<int>(now.slot + 1, static_cast<int>(soFar.size()))));

  SimAnswer answer;
  answer.set("ErrorNo", "0")
      .set("NewMarketNo", std::to_string(stock->marketType))
      .set("StartPos", std::to_string(start))
      .set("MaxCount", std::to_string(total))
      .set("BinData", qzrFormatDetailHead(stock->name, head))
      .set("Grid", sys::base64Encode(qzrFormatTickRecords(window)))
      .set("WTAccount", qzrFormatPriceData(simQuoteRecord(*stock, now.date, soFar)));
  if (simTicksHaveSeconds(stock->marketType)) answer.set("Level2Bin", sys::base64Encode(seconds));
  return answer;
}

}  // namespace sim
