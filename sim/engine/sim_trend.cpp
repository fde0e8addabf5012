#include "sim/engine/sim_trend.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_trend_points.h"
#include "platform/sys/crypto.h"
#include "platform/sys/text.h"

namespace sim {

namespace {

using namespace std::chrono;

constexpr int kTrendMinutesPerDay = 1440;
constexpr int kTrendEvening = 18 * 60;

bool trendIsTradingDay(sys_days d) {
  const weekday w{d};
  return w != Saturday && w != Sunday;
}

sys_days trendDayOf(uint32_t date) {
  return sys_days{year_month_day{year{static_cast<int>(date / 10000)}, month{date / 100 % 100}, day{date % 100}}};
}

uint32_t trendDateOf(sys_days d) {
  const year_month_day ymd{d};
  return static_cast<uint32_t>(static_cast<int>(ymd.year()) * 10000 + static_cast<unsigned>(ymd.month()) * 100 +
                               static_cast<unsigned>(ymd.day()));
}

sys_days trendPreviousTradingDay(sys_days d) {
  do d -= days{1}; while (!trendIsTradingDay(d));
  return d;
}

sys_days trendNextTradingDay(sys_days d) {
  do d += days{1}; while (!trendIsTradingDay(d));
  return d;
}

// The sessions of trading day d as absolute minutes [start, end).
std::vector<std::pair<int64_t, int64_t>> trendIntervals(const SimTrendSessions& s, sys_days d) {
  std::vector<std::pair<int64_t, int64_t>> out;
  const int64_t evening = trendPreviousTradingDay(d).time_since_epoch().count();
  const int64_t today = d.time_since_epoch().count();
  for (const auto& [start, end] : s.sessions) {
    const int64_t base = (start >= kTrendEvening ? evening : today) * kTrendMinutesPerDay;
    out.emplace_back(base + start, base + end + (end <= start ? kTrendMinutesPerDay : 0));
  }
  return out;
}

SimTrendSessions trendSessions(std::string periods) {
  SimTrendSessions s;
  s.periods = periods;
  std::vector<int> times;
  std::string_view rest = periods;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    const std::string_view piece = rest.substr(0, bar);
    if (piece.size() == 5) times.push_back(sys::intValue(piece.substr(0, 2)) * 60 + sys::intValue(piece.substr(3, 2)));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  for (std::size_t k = 0; k + 1 < times.size(); k += 2) s.sessions.emplace_back(times[k], times[k + 1]);
  return s;
}

// splitmix64, seeded per stock and day: the index lead and the open interest.
uint64_t trendMix(uint64_t z) {
  z = (z + 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

uint64_t trendSeed(std::string_view code, uint32_t date) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ULL;
  return trendMix(h ^ date);
}

bool trendIsIndex(int type) { return (type & 0xF000) == 0x1000 && (type & 0xF) == 0; }
bool trendIsFutures(int type) { return (type & 0xF000) == 0x5000 && !simIsIndexType(type); }
// Hong Kong's futures exchange: the 0x5F40 group (HSI2612).
bool trendIsHongKongFutures(int type) { return (type & 0xFFF0) == 0x5F40; }
bool trendIsHongKong(int type) { return (type >= 110 && type <= 112) || (type & 0xF000) == 0x2000; }

// The trading day a "BeginDate" text names: eight digits of a weekday from the start of
// the history up to the current trading day `today`; nothing otherwise.
std::optional<uint32_t> trendAskedDay(std::string_view text, uint32_t today) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const auto date = static_cast<uint32_t>(sys::intValue(text));
  const std::optional<uint32_t> trading = SimMarket::tradingDate(date);
  if (!trading || *trading != date || date > today) return std::nullopt;
  return date;
}

void trendPut32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
}

}  // namespace

int SimTrendSessions::slots() const {
  int minutes = 0;
  for (const auto& [start, end] : sessions) minutes += end > start ? end - start : end + kTrendMinutesPerDay - start;
  return minutes + 1;
}

const SimTrendSessions& simTrendSessions(int marketType) {
  static const SimTrendSessions aShares = trendSessions("09:30|11:30|13:00|15:00|");
  static const SimTrendSessions hongKong = trendSessions("09:30|12:00|13:00|16:00|");
  static const SimTrendSessions futures = trendSessions("21:00|02:30|09:00|10:15|10:30|11:30|13:30|15:00|");
  // Hong Kong's index futures: the exchange's day, 09:15 to 16:30 with the lunch break.
  static const SimTrendSessions hongKongFutures = trendSessions("09:15|12:00|13:00|16:30|");
  // An American index: New York's 09:30 to 16:00, 22:30 to 05:00 in China's time (the
  // winter's hours), the evening before the trading day it belongs to.
  static const SimTrendSessions newYork = trendSessions("22:30|05:00|");
  if (trendIsHongKongFutures(marketType)) return hongKongFutures;
  if ((marketType & 0xF000) == 0x5000 && simIsIndexType(marketType)) return newYork;
  if (trendIsFutures(marketType)) return futures;
  if (trendIsHongKong(marketType)) return hongKong;
  return aShares;
}

SimTrendPosition simTrendPosition(const SimTrendSessions& sessions, SimWallTime wall) {
  const sys_days calendar = trendDayOf(wall.date);
  const int64_t at = calendar.time_since_epoch().count() * kTrendMinutesPerDay + wall.minute;
  // The trading day: the latest one whose first session has opened.
  sys_days day = trendNextTradingDay(calendar);
  while (trendIntervals(sessions, day).front().first > at) day = trendPreviousTradingDay(day);
  int64_t elapsed = 0;
  bool running = false;
  for (const auto& [start, end] : trendIntervals(sessions, day)) {
    elapsed += std::clamp<int64_t>(at - start, 0, end - start);
    running = running || (at >= start && at < end);
  }
  return {trendDateOf(day), static_cast<int>(std::min<int64_t>(elapsed, sessions.slots() - 1)), running};
}

std::vector<SimMinute> simTrendDay(const SimStock& stock, uint32_t date) {
  return simSessionMinutes(stock, date, simTrendSessions(stock.marketType).slots());
}

SimTrendSoFar simTrendSoFar(const SimStock& stock, const SimMarket& market) {
  const SimTrendPosition now = simTrendPosition(simTrendSessions(stock.marketType), market.wallNow());
  SimTrendSoFar soFar{now.date, simTrendDay(stock, now.date)};
  soFar.minutes.resize(static_cast<std::size_t>(std::clamp<int>(now.slot + 1, 1, static_cast<int>(soFar.minutes.size()))));
  if (now.running) soFar.minutes.back().volume = (soFar.minutes.back().volume + 1) / 2;
  return soFar;
}

SimWallTime simTrendSlotWall(const SimTrendSessions& sessions, uint32_t date, int slot) {
  int64_t left = std::clamp(slot, 0, sessions.slots() - 1);
  const auto intervals = trendIntervals(sessions, trendDayOf(date));
  int64_t at = intervals.back().second;
  for (const auto& [start, end] : intervals) {
    if (left <= end - start) {
      at = start + left;
      break;
    }
    left -= end - start;
  }
  const int64_t day = at / kTrendMinutesPerDay;
  return {trendDateOf(sys_days{days{day}}), static_cast<int>(at - day * kTrendMinutesPerDay)};
}

std::string simTrendSlotTime(const SimTrendSessions& sessions, int slot) {
  int left = slot;
  for (const auto& [start, end] : sessions.sessions) {
    const int length = end > start ? end - start : end + kTrendMinutesPerDay - start;
    if (left <= length) {
      const int clock = (start + left) % kTrendMinutesPerDay;
      return fmt::format("{:02d}:{:02d}", clock / 60, clock % 60);
    }
    left -= length;
  }
  return simTrendSlotTime(sessions, sessions.slots() - 1);
}

TNewPriceDataEx simLevel2Ladder(const SimStock& stock, int32_t last) {
  TNewPriceDataEx ladder{};
  const int32_t tick = simLadderStep(stock);
  for (int k = 0; k < 5; ++k) {
    ladder.levels[k] = {last + tick * (9 - k), static_cast<uint32_t>(100 * (k + 4))};      // sell 10 .. 6
    ladder.levels[5 + k] = {last - tick * (6 + k), static_cast<uint32_t>(100 * (k + 5))};  // buy 6 .. 10
  }
  return ladder;
}

SimAnswer simTrendAnswer(const SimRequest& request, const SimMarket& market) {
  const SimStock* stock = findSimStock(request.field("StockCode"));
  if (!stock) {
    return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", fmt::format("无此证券:{}", request.field("StockCode")));
  }
  const SimTrendSessions& sessions = simTrendSessions(stock->marketType);
  SimTrendPosition now = simTrendPosition(sessions, market.wallNow());

  // A day asked for ("BeginDate", YYYYMMDD): a past trading day is served whole; the
  // current one as it stands; any other date (a weekend, before the history, after today)
  // has no points.
  const std::string asked = request.field("BeginDate");
  bool pastDay = false;
  if (!asked.empty()) {
    const std::optional<uint32_t> date = trendAskedDay(asked, now.date);
    if (!date) {
      return SimAnswer()
          .set("ErrorNo", "0")
          .set("NewMarketNo", std::to_string(stock->marketType))
          .set("MaxCount", std::to_string(sessions.slots()))
          .set("StartPos", "0")
          .set("BeginDate", sessions.periods);
    }
    if (*date != now.date) {
      now = {*date, sessions.slots() - 1, false};
      pastDay = true;
    }
  }

  auto day = simTrendDay(*stock, now.date);
  const int served = now.slot + 1;
  // A minute still running has traded half its volume so far; it comes again, whole, once
  // the clock has passed it.
  if (now.running) day[static_cast<std::size_t>(now.slot)].volume = (day[static_cast<std::size_t>(now.slot)].volume + 1) / 2;

  // A client that holds an earlier day (its EndDate), or more minutes than the day has,
  // starts over: the whole day so far with the reset flag. A past day is never continued.
  int start = std::max(sys::intValue(request.field("StartPos")), 0);
  const std::string endDate = request.field("EndDate");
  const bool newDay = !pastDay && start > 0 &&
                      ((!endDate.empty() && endDate != std::to_string(now.date)) || start > served);
  if (newDay) start = 0;
  start = std::min(start, served);

  TNewTrendHead head{};
  head.nPreClosePrice = stock->preClose;
  // The scale the minutes' prices are on: forex ten-thousandths with 4 decimals, funds
  // thousandths with 3, every other family thousandths with 2.
  const qzrPriceScale scale = simPriceScale(*stock);
  head.ucDecimal = static_cast<uint8_t>(scale.decimals);
  head.ucDivPower = static_cast<uint8_t>(scale.power);
  // Through locals: the head is packed, and its fields cannot bind to references.
  int32_t low = day.front().price, high = low;
  for (int m = 0; m < served; ++m) {
    low = std::min(low, day[static_cast<std::size_t>(m)].price);
    high = std::max(high, day[static_cast<std::size_t>(m)].price);
  }
  head.nLowPrice = low;
  head.nHighPrice = high;
  head.cReset = newDay ? 1 : 0;

  std::string grid, lead, openInterest, title;
  std::vector<int16_t> opens;  // session openings among the answer's minutes, as offsets
  int sessionStart = 0;
  for (const auto& [from, to] : sessions.sessions) {
    if (sessionStart >= start && sessionStart < served) opens.push_back(static_cast<int16_t>(sessionStart - start));
    sessionStart += (to > from ? to - from : to + kTrendMinutesPerDay - from);
  }
  uint64_t held = 100000 + trendSeed(stock->code, 0) % 50000;
  for (int m = 0; m < served; ++m) {
    const SimMinute& minute = day[static_cast<std::size_t>(m)];
    held += (trendSeed(stock->code, now.date + static_cast<uint32_t>(m)) % 401);
    held -= 200;
    if (m < start) continue;
    trendPut32(grid, static_cast<uint32_t>(minute.price - head.nLowPrice));
    trendPut32(grid, static_cast<uint32_t>(minute.average - head.nLowPrice));
    trendPut32(grid, static_cast<uint32_t>(minute.volume));
    // The lead indicator on the chart's scale (±50 spans the price area): the price's lead
    // over the average in fifths of a per mille of the previous close.
    const int64_t ahead = static_cast<int64_t>(minute.price - minute.average) * 5000 / std::max(stock->preClose, 1);
    trendPut32(lead, static_cast<uint32_t>(static_cast<int32_t>(std::clamp<int64_t>(ahead, -50, 50))));
    trendPut32(openInterest, static_cast<uint32_t>(held));
  }
  trendPut32(title, static_cast<uint32_t>(opens.size()));
  for (int16_t v : opens) {
    title.push_back(static_cast<char>(v & 0xFF));
    title.push_back(static_cast<char>((v >> 8) & 0xFF));
  }

  const std::vector<SimMinute> soFar(day.begin(), day.begin() + served);
  SimAnswer answer;
  answer.set("ErrorNo", std::to_string(served - start))
      .set("NewMarketNo", std::to_string(stock->marketType))
      .set("MaxCount", std::to_string(sessions.slots()))
      .set("StartPos", std::to_string(start))
      .set("BinData", qzrFormatTrendHead(stock->name, head))
      .set("Grid", sys::base64Encode(grid))
      .set("Title", sys::base64Encode(title))
      .set("BeginDate", sessions.periods)
      .set("EndDate", std::to_string(now.date))
      .set("WTAccount", qzrFormatPriceData(simQuoteRecord(*stock, now.date, soFar)));
  if (trendIsIndex(stock->marketType)) answer.set("Lead", sys::base64Encode(lead));
  if (trendIsFutures(stock->marketType)) answer.set("ChiCangL", sys::base64Encode(openInterest));
  if (qzrIsLevel2MarketType(stock->marketType) && request.field("level") == "2") {
    answer.set("AnswerNo", qzrFormatPriceDataEx(simLevel2Ladder(*stock, day[static_cast<std::size_t>(now.slot)].price)));
  }
  return answer;
}

}  // namespace sim
