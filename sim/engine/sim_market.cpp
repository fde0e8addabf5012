#include "sim/engine/sim_market.h"
#include "sim/engine/sim_search.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "core/qzr_data_base.h"
#include "platform/sys/crypto.h"
#include "platform/sys/encoding.h"
#include "platform/sys/resources.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_company.h"
#include "sim/engine/sim_fund_flow.h"
#include "sim/engine/sim_home_ranking.h"
#include "sim/engine/sim_lists.h"
#include "sim/engine/sim_price.h"
#include "sim/engine/sim_quote_panels.h"
#include "sim/engine/sim_ticks.h"
#include "sim/engine/sim_trend.h"

namespace sim {

namespace {

using namespace std::chrono;

// The trading day the simulated market stands on; fixed so answers never change.
constexpr year_month_day kToday{year{2026}, month{12}, day{11}};
// The first day of the simulated history (the Shanghai exchange opened on 1990-12-19): no
// bar is older, whatever cycle length a request names.
constexpr year_month_day kHistoryStart{year{1990}, month{12}, day{19}};
// The day generator's mean minute volume in hands (100 to 5100): the pace of a usual day.
constexpr double kMeanMinuteHands = 2600;
// The most bars a K-line answer holds.
constexpr int kBarsPerCycle = 600;
// The oldest bar a page may reach, counted from the newest: paging goes this far back.
constexpr int64_t kDeepestBar = 20000;
constexpr int kMinutesPerDay = 241;
// Minute slots after the opening minute: 1..120 run to 11:30, 121..240 from 13:01 to 15:00.
constexpr int kTradingMinutes = 240;
// The minute of the day (China time) by which every family's day session has closed (Hong
// Kong's futures trade to 16:30) and before any evening session opens.
constexpr int kEveryDaySessionClosed = 16 * 60 + 30;
// Cycle lengths (days or minutes) are taken up to this; any longer cycle already reaches
// past the history start with its second bar.
constexpr int64_t kLongestCycle = 1'000'000'000;

// splitmix64: a small, well-mixed generator seeded per stock and series.
struct Rng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [-range, range].
  int32_t spread(int32_t range) { return static_cast<int32_t>(next() % (2 * range + 1)) - range; }
};

uint64_t seedOf(std::string_view code, uint64_t series) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ULL;
  return h ^ (series << 32);
}

struct Bar {
  uint32_t time;
  uint8_t year;
  int32_t open, high, low, close;
  uint32_t volume;  // in hands of 100 shares
};

uint32_t dateNumber(const year_month_day& d) {
  return static_cast<uint32_t>(static_cast<int>(d.year()) * 10000 + static_cast<unsigned>(d.month()) * 100 +
                               static_cast<unsigned>(d.day()));
}

// The bar's year byte: years since 1900, so bars of every year of the history sort in order.
uint8_t yearByte(const year_month_day& d) { return static_cast<uint8_t>(static_cast<int>(d.year()) - 1900); }

bool isTradingDay(sys_days d) {
  const weekday w{d};
  return w != Saturday && w != Sunday;
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Trading days (Monday to Friday) numbered one after another; 1970-01-05, a Monday, is 0.
// Moving n trading days is then one subtraction, whatever n is.
constexpr int64_t kFirstMonday = 4;  // days from 1970-01-01 (a Thursday)
int64_t tradingIndex(sys_days d) {
  const int64_t n = d.time_since_epoch().count() - kFirstMonday;
  const int64_t weeks = floorDiv(n, 7);
  return weeks * 5 + std::min<int64_t>(n - weeks * 7, 4);
}
sys_days tradingDay(int64_t index) {
  const int64_t weeks = floorDiv(index, 5);
  return sys_days{std::chrono::days{kFirstMonday + weeks * 7 + (index - weeks * 5)}};
}

// A bar's label (date, or month-day-hour-minute for minute cycles), year byte and the
// trading minutes it covers, counted from the first trading day: [start, end).
struct BarSlot {
  uint32_t time;
  uint8_t year;
  int64_t start, end;
};

// A trading minute counted from the first trading day, in a family's slots per day (the
// A-share day has 241: the opening minute and 240 trading minutes).
int64_t minuteIndex(int64_t dayIndex, int64_t slot, int perDay = kMinutesPerDay) { return dayIndex * perDay + slot; }

// Slots of the newest bars of the day or a minute cycle (at most count, none before the
// history start), oldest first, the newest one being the bar the family's clock stands in
// (`nowSlot` of its day `todayDate`). Minute bars follow the family's sessions: their
// slots, labels (a night session's bars carry their evening's or the next morning's
// calendar date) and the trading minutes they cover; the first bar of a day takes in the
// opening minute. The work is bounded by count for every cycle length: a cycle of n minutes
// steps back n at a time by arithmetic, not minute by minute.
std::vector<BarSlot> barSlots(int cycle, int64_t cycleMinutes, int count, const year_month_day& todayDate,
                              int nowSlot, const SimTrendSessions& sessions) {
  std::vector<BarSlot> slots;
  const sys_days today{todayDate};
  const sys_days first{kHistoryStart};
  const int64_t todayIndex = tradingIndex(today);
  const int perDay = sessions.slots();
  const int lastSlot = perDay - 1;
  auto minuteBar = [&](sys_days d, int m, int64_t length) {
    const SimWallTime wall = simTrendSlotWall(sessions, dateNumber(year_month_day{d}), m);
    const year_month_day ymd{year{static_cast<int>(wall.date / 10000)}, month{wall.date / 100 % 100},
                             day{wall.date % 100}};
    const uint32_t mmdd = static_cast<unsigned>(ymd.month()) * 100 + static_cast<unsigned>(ymd.day());
    const int64_t end = minuteIndex(tradingIndex(d), m + 1, perDay);
    slots.push_back({mmdd * 10000 + static_cast<uint32_t>(wall.minute / 60 * 100 + wall.minute % 60), yearByte(ymd),
                     end - length, end});
  };
  if (cycle == 0) {
    for (int64_t k = 0; k < count; ++k) {
      const int64_t index = todayIndex - k;
      const sys_days d = tradingDay(index);
      if (d < first) break;
      const year_month_day ymd{d};
      slots.push_back({dateNumber(ymd), yearByte(ymd), minuteIndex(index, 0, perDay), minuteIndex(index + 1, 0, perDay)});
    }
  } else {
    const int64_t step = std::clamp<int64_t>(cycleMinutes, 1, kLongestCycle);
    if (step <= perDay) {
      // Minute slots of a day, newest first: slot 0 is the opening minute, then one per
      // trading minute. Today's newest bar is the one the clock's slot falls in.
      const int istep = static_cast<int>(step);
      int top = lastSlot - (lastSlot - nowSlot) / istep * istep;
      if (top < istep - 1) top += istep;
      for (sys_days d = today; d >= first && static_cast<int>(slots.size()) < count;) {
        for (int m = d == today ? top : lastSlot; m >= istep - 1 && static_cast<int>(slots.size()) < count;
             m -= istep) {
          minuteBar(d, m, m - istep < istep - 1 ? m + 1 : step);
        }
        do d -= std::chrono::days{1}; while (!isTradingDay(d));
      }
    } else {
      // A bar longer than a trading day spans days: bar k ends k * step trading minutes
      // before today's close.
      for (int64_t k = 0; k < count; ++k) {
        const int64_t back = k * step;
        const sys_days d = tradingDay(todayIndex - back / lastSlot);
        if (d < first) break;
        minuteBar(d, static_cast<int>(lastSlot - back % lastSlot), step);
      }
    }
  }
  std::reverse(slots.begin(), slots.end());
  return slots;
}

// A stock's price level at a trading minute: slow and faster waves, different for every
// code, with an ex-rights day where the unadjusted price drops. The waves are scaled so the
// unadjusted close of the day before `today` is the stock's previous close, where the day's
// minutes start from: the history runs into today's session without a gap.
struct PriceModel {
  double base;
  double phase[4];
  int64_t exRightsMinute;  // minutes before it are priced before the ex-rights day
  double exRightsFactor;   // unadjusted price before it = level / factor
  uint32_t minuteVolume;
  int perDay;  // the family's slots per trading day: minute indices count in them

  PriceModel(const SimStock& stock, int64_t todayStart, int slotsPerDay) : perDay(slotsPerDay) {
    Rng rng{seedOf(stock.code, 0xA11CE)};
    base = stock.preClose;
    for (double& p : phase) p = static_cast<double>(rng.next() % 6283) / 1000;
    // Only a company's shares go ex-rights (a dividend or a bonus issue); an index, a
    // contract or a currency pair never does.
    const bool shares = simCompany(stock).has_value();
    const int64_t exDay = tradingIndex(sys_days{year{2026} / month{6} / day{15}}) - static_cast<int64_t>(rng.next() % 400);
    exRightsMinute = shares ? minuteIndex(exDay, 0, perDay) : INT64_MIN;
    exRightsFactor = 0.6 + static_cast<double>(rng.next() % 30) / 100;
    minuteVolume = static_cast<uint32_t>(200 + rng.next() % 4000);
    const int64_t yesterdayClose = todayStart - 1;
    double close = level(yesterdayClose);
    if (yesterdayClose < exRightsMinute) close /= exRightsFactor;
    if (close > 0) base *= stock.preClose / close;
  }

  double level(int64_t minute) const {
    const double t = static_cast<double>(minute) / perDay;
    return base * (1 + 0.18 * std::sin(t / 61 + phase[0]) + 0.07 * std::sin(t / 11 + phase[1]) +
                   0.025 * std::sin(t * 1.9 + phase[2]) + 0.006 * std::sin(t * 83 + phase[3]));
  }
  // In whole fen, the nearest to the level (the previous close lands on itself).
  int32_t price(int64_t minute, bool adjusted) const {
    double p = level(minute);
    if (!adjusted && minute < exRightsMinute) p /= exRightsFactor;
    return std::max(static_cast<int32_t>(std::lround(p / 10)) * 10, 10);
  }
};

// A fund's figures at a trading minute, in ten-thousandths: the net value per unit (between
// about 0.8 and 3) or, for a money-market fund, the day's income per 10,000 units (about 0.5
// to 1.5 yuan) and the seven-day annualised yield in percent (about 1.5% to 4%, percent x
// 10000). A fund's previous close is its net value of the day before the simulated day
// (fundPreClose); at another clock the values are scaled so the day before `todayStart` is
// that previous close again, as the stocks' price model is: the day's trading runs from it to
// the day's net value.
struct FundModel {
  bool money;
  double base;
  double phase[3];

  FundModel(const SimStock& stock, int64_t todayStart)
      : FundModel(stock.code, qzrIsMoneyFundMarketType(stock.marketType)) {
    if (!money && stock.preClose > 0) base *= static_cast<double>(stock.preClose) * 10 / waveValue(todayStart - 1);
  }
  FundModel(std::string_view code, bool moneyFund) : money(moneyFund) {
    Rng rng{seedOf(code, 0xF0AD)};
    base = money ? 7000 + static_cast<double>(rng.next() % 6000) : 10000 + static_cast<double>(rng.next() % 15000);
    for (double& p : phase) p = static_cast<double>(rng.next() % 6283) / 1000;
  }
  double waveValue(int64_t minute) const {
    const double t = static_cast<double>(floorDiv(minute, kMinutesPerDay));
    const double wave = money ? 0.25 * std::sin(t / 23 + phase[0]) + 0.05 * std::sin(t * 1.7 + phase[1])
                              : 0.2 * std::sin(t / 97 + phase[0]) + 0.04 * std::sin(t / 9 + phase[1]);
    return base * (1 + wave);
  }
  // Net values change once a day; minute bars of a fund repeat the day's value.
  int32_t value(int64_t minute) const { return std::max(static_cast<int32_t>(std::lround(waveValue(minute))), 1); }
  uint32_t yield(int64_t minute) const {
    const double t = static_cast<double>(floorDiv(minute, kMinutesPerDay));
    return static_cast<uint32_t>(27500 + 12500 * std::sin(t / 41 + phase[2]));
  }
};

// The figures of a run of minutes: open, high, low, close and volume.
struct Span {
  int32_t open = 0, high = 0, low = 0, close = 0;
  double volume = 0;
  bool empty = true;
  void add(const Span& later) {
    if (later.empty) return;
    if (empty) {
      *this = later;
      return;
    }
    high = std::max(high, later.high);
    low = std::min(low, later.low);
    close = later.close;
    volume += later.volume;
  }
};

// The bars of the day or a minute cycle, oldest first, as the market stands at `now` (the
// family's trading day and its slot, in the slots of the family's sessions): the newest bar
// runs up to the clock's minute. Adjusted: prices before the ex-rights day scaled to today's.
// Funds: net-value bars (a money fund: income per 10,000 units as the close, the seven-day
// yield as the volume); ex-rights do not apply to them. Stocks and the other families: what a
// bar holds of today comes from `today`, the day's minutes up to the clock (the price
// panel's and the trend's), what it holds of earlier days from the price model.
std::vector<Bar> modelBars(const SimStock& stock, int cycle, int64_t cycleMinutes, const SimMarketTime& now,
                           bool adjusted, int count, const std::vector<SimMinute>* today) {
  const year_month_day todayDate{year{static_cast<int>(now.date / 10000)}, month{now.date / 100 % 100},
                                 day{now.date % 100}};
  const SimTrendSessions& sessions = simTrendSessions(stock.marketType);
  const int perDay = sessions.slots();
  const auto slots = barSlots(cycle, cycleMinutes, count, todayDate, std::min(now.slot, perDay - 1), sessions);
  const int64_t todayStart = minuteIndex(tradingIndex(sys_days{todayDate}), 0, perDay);
  const int64_t nowMinute = todayStart + std::min(now.slot, perDay - 1);
  const PriceModel model(stock, todayStart, perDay);
  // An ex-rights day after the clock has not happened yet: nothing to adjust for.
  adjusted = adjusted && model.exRightsMinute <= nowMinute;
  const bool fund = qzrIsFundMarketType(stock.marketType);
  const FundModel fundModel(stock, todayStart);
  const bool dayCycle = cycle == 0;
  const bool todayFromMinutes = !fund && today && !today->empty();
  const uint64_t series = seedOf(stock.code, static_cast<uint64_t>(cycle) * 1000 + static_cast<uint64_t>(cycleMinutes));
  std::vector<Bar> bars;
  bars.reserve(slots.size());
  for (const BarSlot& slot : slots) {
    int64_t last = std::min(slot.end - 1, nowMinute);
    const int64_t start = std::min(slot.start, last);
    if (fund) {
      const int32_t open = fundModel.value(start), close = fundModel.value(last);
      const int32_t middle = fundModel.value((start + last) / 2);
      if (fundModel.money) {
        bars.push_back({slot.time, slot.year, close, close, close, close, fundModel.yield(last)});
      } else {
        bars.push_back({slot.time, slot.year, open, std::max({open, close, middle}), std::min({open, close, middle}),
                        close, 0});
      }
      continue;
    }
    Span todayPart;
    if (todayFromMinutes && last >= todayStart) {
      const std::vector<SimMinute>& minutes = *today;
      const auto size = static_cast<int64_t>(minutes.size());
      const int64_t from = dayCycle ? 0 : std::max(start, todayStart) - todayStart;
      const int64_t to = dayCycle ? size - 1 : std::min(last - todayStart, size - 1);
      for (int64_t m = from; m <= to; ++m) {
        const SimMinute& minute = minutes[static_cast<std::size_t>(m)];
        todayPart.add({minute.price, minute.price, minute.price, minute.price, static_cast<double>(minute.volume), false});
      }
      last = todayStart - 1;  // the model prices the days before, if the bar reaches back
    }
    Span span;
    if (start <= last) {
      // Noise per bar from its own label, so a bar is the same in every answer.
      Rng rng{series ^ (static_cast<uint64_t>(slot.time) * 0x9E3779B97F4A7C15ULL) ^ slot.year};
      const int32_t open = model.price(start, adjusted);
      const int32_t close = model.price(last, adjusted);
      const int32_t middle = model.price((start + last) / 2, adjusted);
      const int32_t wick = std::max(open / 200, 10);
      const int32_t high = std::max({open, close, middle}) + static_cast<int32_t>(rng.next() % wick) / 10 * 10;
      const int32_t low = std::max(std::min({open, close, middle}) - static_cast<int32_t>(rng.next() % wick) / 10 * 10, 10);
      const double minutes = static_cast<double>(last - start + 1);
      const double volume = minutes * model.minuteVolume * (0.6 + static_cast<double>(rng.next() % 80) / 100);
      span = {open, high, low, close, volume, false};
    }
    span.add(todayPart);
    if (span.empty) continue;
    bars.push_back({slot.time, slot.year, span.open, span.high, span.low, span.close,
                    static_cast<uint32_t>(std::min(span.volume, 4.0e9))});
  }
  return bars;
}

// The week, month and custom-day bars: the day bars of each period put together (the first
// open, the highest high, the lowest low, the last close, the volumes added; a money fund's
// volume column is its yield, the last day's), so every longer bar agrees with the days it
// is made of. Weeks run Monday to Friday and months are calendar months, each dated by its
// last trading day up to the clock (the running one by today); a custom bar is `customDays`
// trading days, the newest ending today. Oldest first, at most count bars.
std::vector<Bar> periodBars(const SimStock& stock, int cycle, int64_t customDays, const SimMarketTime& now,
                            bool adjusted, int count, const std::vector<SimMinute>* today) {
  const sys_days todayDay{year_month_day{year{static_cast<int>(now.date / 10000)}, month{now.date / 100 % 100},
                                         day{now.date % 100}}};
  const int64_t historyDays = tradingIndex(todayDay) - tradingIndex(sys_days{kHistoryStart}) + 1;
  const int64_t step = cycle == 7 ? std::clamp<int64_t>(customDays, 1, kLongestCycle) : 1;
  const int64_t daysPerBar = cycle == 5 ? 5 : cycle == 6 ? 23 : step;
  // Enough days for count periods (a month has at most 23 trading days), none before 1990.
  const int64_t need = daysPerBar >= historyDays ? historyDays
                                                 : std::min(historyDays, daysPerBar * (int64_t{count} + 1));
  const std::vector<Bar> days = modelBars(stock, 0, 0, now, adjusted, static_cast<int>(need), today);
  const bool money = qzrIsMoneyFundMarketType(stock.marketType);
  auto periodOf = [&](const Bar& bar, int64_t back) -> int64_t {
    if (cycle == 6) return bar.time / 100;  // YYYYMM
    if (cycle == 5) {
      const sys_days d{year_month_day{year{static_cast<int>(bar.time / 10000)}, month{bar.time / 100 % 100},
                                      day{bar.time % 100}}};
      return floorDiv(d.time_since_epoch().count() - kFirstMonday, 7);
    }
    return back / step;
  };
  std::vector<Bar> bars;
  int64_t period = 0;
  int64_t back = 0;
  for (auto it = days.rbegin(); it != days.rend(); ++it, ++back) {
    const int64_t p = periodOf(*it, back);
    if (bars.empty() || p != period) {
      if (static_cast<int>(bars.size()) == count) break;
      bars.push_back(*it);  // the period's newest day: its date, year byte and close
      period = p;
      continue;
    }
    Bar& bar = bars.back();
    bar.open = it->open;
    bar.high = std::max(bar.high, it->high);
    bar.low = std::min(bar.low, it->low);
    if (!money) bar.volume = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{bar.volume} + it->volume, UINT32_MAX));
  }
  std::reverse(bars.begin(), bars.end());
  return bars;
}

// The bars of one cycle, oldest first, as the market stands at `now` (see modelBars and
// periodBars).
std::vector<Bar> makeBars(const SimStock& stock, int cycle, int64_t cycleMinutes, int64_t customDays,
                          const SimMarketTime& now, bool adjusted, int count = kBarsPerCycle,
                          const std::vector<SimMinute>* today = nullptr) {
  if (cycle == 5 || cycle == 6 || cycle == 7) return periodBars(stock, cycle, customDays, now, adjusted, count, today);
  return modelBars(stock, cycle, cycleMinutes, now, adjusted, count, today);
}

using Minute = SimMinute;

// A fund's trading day: a money fund at its unit value all day; any other fund from its
// previous close (the last net value) to the day's net value, with a small walk between
// (pinned at both ends), on the fund's price step. Volumes as a stock's.
std::vector<SimMinute> fundSessionMinutes(const SimStock& stock, uint32_t date, int count, Rng& rng) {
  std::vector<SimMinute> minutes;
  if (count < 1) return minutes;
  const year_month_day ymd{year{static_cast<int>(date / 10000)}, month{date / 100 % 100}, day{date % 100}};
  const int64_t dayStart = minuteIndex(tradingIndex(sys_days{ymd}), 0);
  const bool money = qzrIsMoneyFundMarketType(stock.marketType);
  const double close = money ? stock.preClose : FundModel(stock, dayStart).value(dayStart) / 10.0;
  std::vector<double> walk(static_cast<std::size_t>(count), 0);
  for (std::size_t m = 1; m < walk.size(); ++m) walk[m] = walk[m - 1] + rng.spread(std::max(stock.preClose / 2000, 1));
  const int32_t tick = simPriceTick(stock);
  double amount = 0, volume = 0;
  for (int m = 0; m < count; ++m) {
    const double along = count > 1 ? static_cast<double>(m) / (count - 1) : 1;
    const double noise = money ? 0 : walk[static_cast<std::size_t>(m)] - walk.back() * along;
    const double level = stock.preClose + (close - stock.preClose) * along + noise;
    const int32_t price = std::max(static_cast<int32_t>(std::lround(level / tick)) * tick, tick);
    const int32_t v = static_cast<int32_t>(100 + rng.next() % 5000);
    amount += static_cast<double>(price) * v;
    volume += v;
    minutes.push_back({price, static_cast<int32_t>(amount / volume), v});
  }
  return minutes;
}

// A fund's previous close in thousandths: a money fund's unit value (1.000); any other
// fund's net value of the day before the simulated day.
int32_t fundPreClose(std::string_view code, bool money) {
  if (money) return 1000;
  const int64_t today = minuteIndex(tradingIndex(sys_days{kToday}), 0);
  return std::max(static_cast<int32_t>(std::lround(FundModel(code, false).waveValue(today - 1) / 10)), 1);
}

std::vector<Minute> makeDay(const SimStock& stock) { return simSessionMinutes(stock, dateNumber(kToday), kMinutesPerDay); }

void putName(char (&field)[16], std::string_view name) {
  const std::string gb = sys::encodeGB18030(name, sizeof field).value_or("");
  std::memcpy(field, gb.data(), gb.size());
}

// What a record carries beyond prices, volumes and the ladder, by family: the index reading
// of the ladder bytes (rise, fall and member counts, bid and ask sums), the futures readings
// in their ladder slots (open interest, its change, inner and outer volume, previous
// settlement), the order imbalance, and for company shares the company's figures
// (sim_company.h), the turnover of their tradable shares and the sector.
void fillFamilyFields(TNewPriceData& q, const SimStock& stock, uint32_t volume, uint32_t date, int minutes) {
  Rng rng{seedOf(stock.code, 43)};
  const auto t = static_cast<uint32_t>(stock.marketType);
  const qzrPriceFamily family = qzrPriceFamilyOf(stock.marketType);
  const bool fund = qzrIsFundMarketType(stock.marketType);
  const bool indexLike = family == qzrPriceFamily::Index ||
                         (family == qzrPriceFamily::OuterMarket && (t & 0x0F00u) == 0x100u);
  // Outer and inner volume (shares): trades at the ask and at the bid.
  const auto outer = static_cast<int32_t>(volume / 100 * (45 + rng.next() % 15) / 100 * 100);
  q.nOuterVolume = outer;
  q.nInnerVolume = static_cast<int32_t>(volume) - outer;
  if (indexLike) {
    // An index's amount is counted in hundreds of yuan.
    q.fTotalAmount /= 100;
    q.indexData = TNewIndexData{};
    const auto members = static_cast<uint16_t>(500 + rng.next() % 1500);
    const auto rise = static_cast<uint16_t>(members * (30 + rng.next() % 40) / 100);
    const auto fall = static_cast<uint16_t>((members - rise) * (60 + rng.next() % 30) / 100);
    q.indexData.usUpCount = rise;
    q.indexData.usDownCount = fall;
    q.indexData.usTotalCount = members;
    q.indexData.nBuyHands = static_cast<int32_t>(volume / 100 / 20 + rng.next() % 100000);
    q.indexData.nSellHands = static_cast<int32_t>(volume / 100 / 20 + rng.next() % 100000);
    const int64_t bid = q.indexData.nBuyHands, ask = q.indexData.nSellHands;
    q.nOrderRatio = bid + ask > 0 ? static_cast<int32_t>((bid - ask) * 10000 / (bid + ask)) : 0;
    q.nOrderDiff = static_cast<int32_t>(bid - ask);
    return;
  }
  const TNewStockData& d = q.stockData;
  const int64_t bids = int64_t{d.ulBuyVolume1} + d.ulBuyVolume2 + d.ulBuyVolume3 + d.ulBuyVolume4 + d.ulBuyVolume5;
  const int64_t asks = int64_t{d.ulSellVolume1} + d.ulSellVolume2 + d.ulSellVolume3 + d.ulSellVolume4 + d.ulSellVolume5;
  q.nOrderRatio = static_cast<int32_t>((bids - asks) * 10000 / std::max<int64_t>(bids + asks, 1));
  q.nOrderDiff = static_cast<int32_t>((bids - asks) / 100);
  const bool futuresSlots = !fund && (t & 0xFFF0u) != 0x4660u &&
                            (family == qzrPriceFamily::Futures || family == qzrPriceFamily::OuterMarket);
  if (futuresSlots) {
    const auto interest = static_cast<int32_t>(volume / 2 + rng.next() % 1000000);
    q.stockData.nBuyPrice2 = interest;
    q.stockData.nSellPrice2 = q.nInnerVolume;
    q.stockData.nSellPrice3 = q.nOuterVolume;
    q.stockData.nBuyPrice4 = static_cast<int32_t>(rng.next() % 200001) - 100000;
    q.stockData.nBuyPrice5 = stock.preClose + (static_cast<int32_t>(rng.next() % 21) - 10) * 10;
    return;
  }
  const std::optional<SimCompany> company = simCompany(stock);
  if (!company) return;
  // The company's figures as its finance rows (37) give them: shares in units of 10,000, PE
  // x 1000 at the previous close, net assets per share x 10000.
  q.nTotalShares = static_cast<int32_t>(std::lround(company->shares * 10000));
  q.nFloatShares = static_cast<int32_t>(std::lround(company->floating * 10000));
  q.nPERatio = static_cast<int32_t>(std::lround(company->pe(stock) * 1000));
  q.nNetAssets = static_cast<int32_t>(std::lround(company->bookValue * 10000));
  if (q.nFloatShares > 0) {
    q.nTurnoverRate = static_cast<int32_t>(int64_t{volume} * 10000 / (int64_t{q.nFloatShares} * 10000));
  }
  // The industry sector that lists the stock, with its index's change at the same clock, so
  // the sector button opens a list holding the stock and its change is the list's.
  const std::optional<SimStockSector> sector = simStockSector(stock, date, minutes);
  if (!sector) return;
  putName(q.sBlockName, sector->name);
  std::memcpy(q.sBlockCode, sector->code.data(), std::min(sector->code.size(), sizeof q.sBlockCode));
  q.nBlockRatio = sector->changeRatio;
}

TNewPriceData quoteRecordOf(const SimStock& stock, uint32_t date, const std::vector<Minute>& day) {
  TNewPriceData q{};
  putName(q.sName, stock.name);
  q.nPreClosePrice = stock.preClose;
  q.nOpenPrice = day.front().price;
  q.nHighPrice = q.nLowPrice = day.front().price;
  uint32_t volume = 0;
  double amount = 0;
  const double divisor = simPriceScale(stock).divisor();
  for (const Minute& m : day) {
    q.nHighPrice = std::max(q.nHighPrice, m.price);
    q.nLowPrice = std::min(q.nLowPrice, m.price);
    volume += static_cast<uint32_t>(m.volume) * 100;
    amount += static_cast<double>(m.price) / divisor * m.volume * 100;
  }
  q.nNewPrice = day.back().price;
  q.ulTotalVolume = volume;
  q.fTotalAmount = static_cast<float>(amount);
  const int32_t tick = simLadderStep(stock);
  int32_t* buys[] = {&q.stockData.nBuyPrice1, &q.stockData.nBuyPrice2, &q.stockData.nBuyPrice3,
                     &q.stockData.nBuyPrice4, &q.stockData.nBuyPrice5};
  int32_t* sells[] = {&q.stockData.nSellPrice1, &q.stockData.nSellPrice2, &q.stockData.nSellPrice3,
                      &q.stockData.nSellPrice4, &q.stockData.nSellPrice5};
  uint32_t* buyVolumes[] = {&q.stockData.ulBuyVolume1, &q.stockData.ulBuyVolume2, &q.stockData.ulBuyVolume3,
                            &q.stockData.ulBuyVolume4, &q.stockData.ulBuyVolume5};
  uint32_t* sellVolumes[] = {&q.stockData.ulSellVolume1, &q.stockData.ulSellVolume2, &q.stockData.ulSellVolume3,
                             &q.stockData.ulSellVolume4, &q.stockData.ulSellVolume5};
  for (int k = 0; k < 5; ++k) {
    *buys[k] = q.nNewPrice - tick * (k + 1);
    *sells[k] = q.nNewPrice + tick * k;
    *buyVolumes[k] = static_cast<uint32_t>(100 * (k + 3) * 7);
    *sellVolumes[k] = static_cast<uint32_t>(100 * (k + 2) * 9);
  }
  q.stockData.nCurVolume = day.back().volume * 100;
  q.ucDecimal = static_cast<uint8_t>(simPriceDecimals(stock));
  // The time of the day's newest minute in the family's sessions (the same on any day).
  const SimWallTime at = simTrendSlotWall(simTrendSessions(stock.marketType), dateNumber(kToday),
                                          static_cast<int>(day.size()) - 1);
  q.ucHour = static_cast<uint8_t>(at.minute / 60);
  q.ucMinute = static_cast<uint8_t>(at.minute % 60);
  q.nAvgPrice = day.back().average;
  q.nChange = q.nNewPrice - q.nPreClosePrice;
  // Percent x 100 to the nearest, as a list row prints the same change and amplitude.
  q.nChangeRatio = static_cast<int32_t>(std::lround(static_cast<double>(q.nChange) * 10000 / q.nPreClosePrice));
  q.nAmplitude = static_cast<int32_t>(std::lround(static_cast<double>(q.nHighPrice - q.nLowPrice) * 10000 / q.nPreClosePrice));
  // Against the day generator's mean minute (100 to 5100 hands) for the minutes traded.
  q.nVolumeRatio = static_cast<int32_t>(std::lround(static_cast<double>(volume) / 100 /
                                                    (static_cast<double>(day.size()) * kMeanMinuteHands) * 100));
  q.nBlockRatio = -9999;
  fillFamilyFields(q, stock, volume, date, static_cast<int>(day.size()));
  return q;
}

// A fund's change over the last week and the last month, percent x 100, from its own net
// values: the day's value against the one five trading days before and the one of the last
// trading day a calendar month before. A money fund's value is its income, which has no
// such change: zero.
struct FundChanges {
  int32_t week = 0, month = 0;
};
FundChanges fundChanges(const SimStock& stock, const SimMarketTime& now) {
  if (qzrIsMoneyFundMarketType(stock.marketType)) return {};
  const year_month_day today{year{static_cast<int>(now.date / 10000)}, month{now.date / 100 % 100}, day{now.date % 100}};
  const int64_t todayIndex = tradingIndex(sys_days{today});
  const FundModel model(stock, minuteIndex(todayIndex, 0));
  year_month_day monthBack = today - months{1};
  if (!monthBack.ok()) monthBack = year_month_day{monthBack.year() / monthBack.month() / last};
  sys_days back{monthBack};
  while (!isTradingDay(back)) back -= std::chrono::days{1};
  const double value = model.value(minuteIndex(todayIndex, 0));
  auto change = [&](int64_t dayIndex) {
    const double before = model.value(minuteIndex(dayIndex, 0));
    return static_cast<int32_t>(std::lround((value - before) * 10000 / before));
  };
  return {change(todayIndex - 5), change(tradingIndex(back))};
}

// The index an index futures contract follows, from its code: the contract's letters and its
// delivery month (YYMM), such as IF2612 on the CSI 300 and HSI2612 on the Hang Seng index.
std::optional<std::string_view> simIndexFuturesUnderlying(std::string_view code) {
  static constexpr std::pair<std::string_view, std::string_view> kIndexFutures[] = {{"IF", "000300"},
                                                                                    {"HSI", "HSI"}};
  for (const auto& [letters, index] : kIndexFutures) {
    const std::string_view month = code.substr(std::min(letters.size(), code.size()));
    if (code.starts_with(letters) && month.size() == 4 &&
        std::all_of(month.begin(), month.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return index;
  }
  return std::nullopt;
}

// An index's level of the day before the simulated day, in thousandths of a point: 1000 to
// 25000 points, in whole hundredths.
int32_t simIndexLevel(std::string_view code) {
  Rng rng{seedOf(code, 0x1DE7)};
  return static_cast<int32_t>((1000000 + rng.next() % 24000000) / 10 * 10);
}

SimAnswer notFound(const SimRequest& request) {
  return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", fmt::format("无此证券:{}", request.field("StockCode")));
}

// Action 64: the bars of one cycle, newest last, as the market clock stands; StartPos bars
// from the newest are skipped and MaxCount bounds how far back the answer reaches (at most
// kBarsPerCycle bars an answer, kDeepestBar back).
// BankDirection 1 asks for prices adjusted for ex-rights.
SimAnswer klineAnswer(const SimRequest& request, const SimMarket& market) {
  const SimStock* stock = findSimStock(request.field("StockCode"));
  if (!stock) return notFound(request);
  const int cycle = sys::intValue(request.field("StockIndex"));
  const int64_t count = sys::longLongValue(request.field("Volume"));
  const bool minutes = cycle >= 1 && cycle <= 4;
  static constexpr int64_t kCycleMinutes[] = {0, 5, 15, 30, 60};
  // Today's part of the bars: the minutes the price panel and the trend show at this moment,
  // on the family's own trading day (a futures night session runs ahead of the A-share
  // clock) and in the slots of its sessions.
  const SimTrendSoFar soFar = simTrendSoFar(*stock, market);
  const SimMarketTime now{soFar.date, static_cast<int>(soFar.minutes.size()) - 1};
  // The bars reach back to the end of the page asked for, at most kBarsPerCycle past its start.
  // (Bounded first: a StartPos near 2^63 plus a page would overflow.)
  const int64_t askedStart = std::clamp<int64_t>(sys::longLongValue(request.field("StartPos")), 0, kDeepestBar);
  const int64_t reach = std::clamp<int64_t>(sys::longLongValue(request.field("MaxCount")), 0,
                                            std::min(askedStart + kBarsPerCycle, kDeepestBar));
  const auto bars = makeBars(*stock, cycle, minutes ? kCycleMinutes[cycle] : (cycle == 8 ? count : 0),
                             cycle == 7 ? count : 0, now, request.field("BankDirection") == "1",
                             static_cast<int>(reach), &soFar.minutes);
  const auto total = static_cast<int64_t>(bars.size());
  const int64_t start = std::clamp<int64_t>(sys::longLongValue(request.field("StartPos")), 0, total);
  const int64_t max = std::clamp<int64_t>(sys::longLongValue(request.field("MaxCount")), start, total);
  const auto from = static_cast<std::size_t>(total - max), to = static_cast<std::size_t>(total - start);

  std::vector<std::size_t> order(to - from);
  std::iota(order.begin(), order.end(), from);
  if (market.shuffledBars()) {
    Rng rng{seedOf(stock->code, static_cast<uint64_t>(from) * 7919 + to)};
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.next() % i]);
  }
  // The bars' scale: a fund's net values in ten-thousandths with 4 decimals, every other
  // security's prices on the scale its record has (forex ten-thousandths, 4 decimals).
  const bool fund = qzrIsFundMarketType(stock->marketType);
  const qzrPriceScale scale = fund ? qzrPriceScale{4, 4} : simPriceScale(*stock);
  TNewKLineHead head{};
  head.ucDecimal = static_cast<uint8_t>(scale.decimals);
  head.ucDivPower = static_cast<uint8_t>(scale.power);
  if (fund) {
    const FundChanges changes = fundChanges(*stock, now);
    head.nWeekRatio = changes.week;
    head.nMonthRatio = changes.month;
  }
  if (qzrIsMoneyFundMarketType(stock->marketType) && !bars.empty()) {
    head.nIncomePer10K = bars.back().close;
    head.nYield7Day = static_cast<int32_t>(bars.back().volume);
  }
  std::vector<QzrKLineRow> rows;
  std::vector<uint8_t> years;
  rows.reserve(order.size());
  years.reserve(order.size());
  for (std::size_t i : order) {
    const Bar& b = bars[i];
    rows.push_back({b.time, b.open, b.high, b.low, b.close, b.volume});
    years.push_back(b.year);
  }
  // The price panel's record at this moment, the newest bar's figures.
  TNewPriceData quote = quoteRecordOf(*stock, soFar.date, soFar.minutes);
  if (fund && bars.size() >= 2) {
    // A fund's record in its bars' scale: the newest value against the one before.
    const Bar& last = bars.back();
    quote.nPreClosePrice = bars[bars.size() - 2].close;
    quote.nOpenPrice = last.open;
    quote.nHighPrice = last.high;
    quote.nLowPrice = last.low;
    quote.nNewPrice = last.close;
    quote.ucDecimal = 4;
  }
  SimAnswer answer;
  answer.set("ErrorNo", "0")
      .set("NewMarketNo", std::to_string(stock->marketType))
      .set("Volume", fund ? "1" : "100")
      .set("BinData", qzrFormatKLineHead(stock->name, head))
      .set("WTAccount", qzrFormatPriceData(quote))
      .set("Grid", qzrFormatKLineGrid(rows));
  if (!market.yearlessBars()) answer.set("price", qzrFormatKLineYears(years));
  return answer;
}

}  // namespace

int32_t simPreClose(std::string_view code) {
  // Most stocks between 3 and 40 yuan, a quarter up to 200, a few up to 2000; whole fen.
  Rng rng{seedOf(code, 0x5EED)};
  const uint64_t tier = rng.next() % 100;
  const uint64_t span = tier < 70 ? 37000 : tier < 95 ? 197000 : 1997000;
  return static_cast<int32_t>((3000 + rng.next() % span) / 10 * 10);
}

int32_t simPriceTick(const SimStock& stock) {
  const qzrPriceFamily family = qzrPriceFamilyOf(stock.marketType);
  return family == qzrPriceFamily::Fund || family == qzrPriceFamily::Forex || family == qzrPriceFamily::Index ? 1 : 10;
}

int simPriceDecimals(const SimStock& stock) { return simPriceScale(stock).decimals; }

qzrPriceScale simPriceScale(const SimStock& stock) {
  const qzrPriceFamily family = qzrPriceFamilyOf(stock.marketType);
  if (family == qzrPriceFamily::Forex) return {4, 4};
  return {3, family == qzrPriceFamily::Fund ? 3 : 2};
}

bool simIsIndexType(int marketType) {
  const auto t = static_cast<uint32_t>(marketType);
  return qzrPriceFamilyOf(marketType) == qzrPriceFamily::Index || (t & 0xFF0Fu) == 0x5100u;
}

int32_t simLadderStep(const SimStock& stock) {
  const int32_t tick = simPriceTick(stock);
  return std::max(stock.preClose / 1000 / tick * tick, tick);
}

int32_t simRepoRate(std::string_view code) {
  Rng rng{seedOf(code, 0x4E90)};
  return static_cast<int32_t>(1500 + rng.next() % 2001);
}

std::vector<SimStock> loadSimStocks(const std::string& csvPath) {
  std::vector<SimStock> stocks;
  if (auto rows = qzrReadStockCsv(csvPath)) {
    for (const auto& row : *rows) {
      const bool seen = std::any_of(stocks.begin(), stocks.end(),
                                    [&](const SimStock& s) { return s.code == row[0]; });
      const int type = sys::intValue(row[3]);
      if (!seen) {
        const int32_t preClose = simIsRepoType(type)          ? simRepoRate(row[0])
                                 : qzrIsFundMarketType(type) ? fundPreClose(row[0], qzrIsMoneyFundMarketType(type))
                                 : simIsIndexType(type)      ? simIndexLevel(row[0])
                                                             : simPreClose(row[0]);
        stocks.push_back({row[0], row[1], type, preClose, sys::toUpper(row[2])});
      }
    }
  } else {
    std::fprintf(stderr, "qzr-sim: no usable stock list at %s; serving the indices only\n",
                 csvPath.c_str());
  }
  // The two exchange indices and the Hang Seng index, which the stock list does not hold.
  for (const SimStock& index : {SimStock{"999999", "上证指数", kShanghaiIndex, 3368420, "SZZS"},
                                SimStock{"399001", "深证成指", kShenzhenIndex, 10721350, "SZCZ"},
                                SimStock{"HSI", "恒生指数", kHongKongIndex, 25613480, "HSZS"}}) {
    const bool seen = std::any_of(stocks.begin(), stocks.end(),
                                  [&](const SimStock& s) { return s.code == index.code; });
    if (!seen) stocks.push_back(index);
  }
  // An index futures contract trades near the level of its index.
  for (SimStock& contract : stocks) {
    const std::optional<std::string_view> underlying = simIndexFuturesUnderlying(contract.code);
    if (!underlying) continue;
    const auto index = std::find_if(stocks.begin(), stocks.end(), [&](const SimStock& s) { return s.code == *underlying; });
    if (index == stocks.end()) continue;
    Rng rng{seedOf(contract.code, 0xBA515)};
    // A basis of -1 % to +1 % of the level, in whole hundredths.
    const double basis = (static_cast<double>(rng.next() % 2001) - 1000) / 100000;
    contract.preClose = static_cast<int32_t>(std::lround(index->preClose * (1 + basis) / 10)) * 10;
  }
  return stocks;
}

const std::vector<SimStock>& simStocks() {
  static const std::vector<SimStock> stocks =
      loadSimStocks((sys::Resources::root() / "stocks.csv").string());
  return stocks;
}

const SimStock* findSimStock(std::string_view code) {
  // The client's codes of the exchange indices name the same series.
  if (code == "1A0001") code = "999999";
  else if (code == "2A01") code = "399001";
  // Looked up by code (the first of a code listed twice), as every answer does many times.
  static const std::unordered_map<std::string_view, const SimStock*> byCode = [] {
    std::unordered_map<std::string_view, const SimStock*> index;
    for (const SimStock& s : simStocks()) index.emplace(s.code, &s);
    return index;
  }();
  const auto found = byCode.find(code);
  return found == byCode.end() ? nullptr : found->second;
}

std::optional<SimDayQuote> simDayQuote(const SimStock& stock, const SimMarketTime& now) {
  SimDayQuote quote;
  quote.fund = qzrIsFundMarketType(stock.marketType);
  // The day's minutes up to the clock, the record the price panel, the trend and the order
  // book carry, so a list never disagrees with the security's own page.
  std::vector<SimMinute> day = simTrendDay(stock, now.date);
  if (day.empty()) return std::nullopt;
  day.resize(static_cast<std::size_t>(std::clamp<int>(now.slot + 1, 1, static_cast<int>(day.size()))));
  const TNewPriceData record = simQuoteRecord(stock, now.date, day);
  // The panel's own figures, so a list's prices and change percentage print as the panel's.
  quote.preClose = record.nPreClosePrice;
  quote.open = record.nOpenPrice;
  quote.high = record.nHighPrice;
  quote.low = record.nLowPrice;
  quote.last = record.nNewPrice;
  quote.volume = record.ulTotalVolume / 100;
  quote.volumeRatio = record.nVolumeRatio / 100.0;
  quote.turnover = record.nTurnoverRate / 100.0;
  quote.orderRatio = record.nOrderRatio / 100.0;
  return quote;
}

std::vector<SimHandlerRow> marketHandlers(std::shared_ptr<const SimMarket> market) {
  return {
      {64, "K-line bars", [market](const SimRequest& request) { return klineAnswer(request, *market); }},
      {20109, "intraday trend", [market](const SimRequest& request) { return simTrendAnswer(request, *market); }},
      {20118, "fund flow", [market](const SimRequest& request) { return fundFlowAnswer(request, *market); }},
      {44, "ticks", [market](const SimRequest& request) { return simTickAnswer(request, *market); }},
      {43, "price panel quote", [market](const SimRequest& request) { return simPriceAnswer(request, *market); }},
      {35, "volume by price", [market](const SimRequest& request) { return simPriceLevelAnswer(request, *market); }},
      {20119, "large orders", [market](const SimRequest& request) { return simLargeOrderAnswer(request, *market); }},
      {20401, "index ticker / home ranking",
       [market](const SimRequest& request) {
         // Without a code list the home page's strip asks for a window of the ranking.
         if (request.field("Grid").empty()) return simHomeRankingAnswer(request, *market);
         return simIndexTickerAnswer(request, *market);
       }},
      {37, "finance figures", [](const SimRequest& request) { return simFinanceAnswer(request); }},
      {32, "stock search", [](const SimRequest& request) { return simStockSearchAnswer(request); }},
  };
}

std::vector<SimHandlerRow> marketHandlers() { return marketHandlers(std::make_shared<const SimMarket>()); }

// ---- the market clock -------------------------------------------------------------------

std::optional<uint32_t> SimMarket::tradingDate(uint32_t date) {
  const year_month_day ymd{year{static_cast<int>(date / 10000)}, month{date / 100 % 100}, day{date % 100}};
  if (!ymd.ok() || ymd < kHistoryStart) return std::nullopt;
  sys_days d{ymd};
  while (!isTradingDay(d)) d -= std::chrono::days{1};
  return dateNumber(year_month_day{d});
}

SimMarketTime SimMarket::marketTimeAt(int64_t unixSeconds) {
  // China's time zone, eight hours ahead of UTC, without summer time.
  const int64_t local = unixSeconds + 8 * 3600;
  const sys_days d{std::chrono::days{floorDiv(local, 86400)}};
  const int64_t minuteOfDay = (local - floorDiv(local, 86400) * 86400) / 60;
  auto closeOf = [](sys_days day) {
    while (!isTradingDay(day)) day -= std::chrono::days{1};
    return SimMarketTime{dateNumber(year_month_day{day}), kTradingMinutes};
  };
  if (!isTradingDay(d)) return closeOf(d);
  const int64_t open = 9 * 60 + 30, lunch = 11 * 60 + 30, afternoon = 13 * 60, close = 15 * 60;
  if (minuteOfDay < open) return closeOf(d - std::chrono::days{1});
  const uint32_t date = dateNumber(year_month_day{d});
  if (minuteOfDay <= lunch) return {date, static_cast<int>(minuteOfDay - open)};
  if (minuteOfDay <= afternoon) return {date, 120};
  if (minuteOfDay <= close) return {date, static_cast<int>(120 + minuteOfDay - afternoon)};
  return {date, kTradingMinutes};
}

SimMarketTime SimMarket::now() const {
  std::lock_guard lock(mutex_);
  if (realTime_) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    return marketTimeAt(seconds);
  }
  return now_;
}

SimWallTime SimMarket::wallNow() const {
  std::lock_guard lock(mutex_);
  if (realTime_) {
    const int64_t local = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count() + 8 * 3600;
    const sys_days d{std::chrono::days{floorDiv(local, 86400)}};
    return {dateNumber(year_month_day{d}), static_cast<int>((local - floorDiv(local, 86400) * 86400) / 60)};
  }
  if (wall_) return *wall_;
  // At the close the wall clock stands where every family's day session has ended too (Hong
  // Kong's futures trade to 16:30) and no evening session has begun, so each shows its whole
  // day.
  if (now_.slot >= kTradingMinutes) return {now_.date, kEveryDaySessionClosed};
  const int clock = now_.slot <= 120 ? 9 * 60 + 30 + now_.slot : 13 * 60 + (now_.slot - 120);
  return {now_.date, clock};
}

void SimMarket::setWallTime(SimWallTime time) {
  const year_month_day ymd{year{static_cast<int>(time.date / 10000)}, month{time.date / 100 % 100}, day{time.date % 100}};
  const int64_t at = sys_days{ymd}.time_since_epoch().count() * 1440 + time.minute;
  const sys_days d{std::chrono::days{floorDiv(at, 1440)}};
  const SimWallTime wall{dateNumber(year_month_day{d}), static_cast<int>(at - floorDiv(at, 1440) * 1440)};
  const SimTrendPosition shares = simTrendPosition(simTrendSessions(kShanghaiAShare), wall);
  std::lock_guard lock(mutex_);
  realTime_ = false;
  wall_ = wall;
  now_ = {shares.date, shares.slot};
}

void SimMarket::advanceWall(int minutes) {
  SimWallTime wall = wallNow();
  wall.minute += std::max(minutes, 0);
  setWallTime(wall);
}

void SimMarket::setNow(SimMarketTime time) {
  const std::optional<uint32_t> trading = tradingDate(time.date);
  SimMarketTime set{trading.value_or(SimMarketTime{}.date), std::clamp(time.slot, 0, kTradingMinutes)};
  if (!trading || *trading != time.date) set.slot = kTradingMinutes;
  std::lock_guard lock(mutex_);
  realTime_ = false;
  wall_.reset();
  now_ = set;
}

void SimMarket::advance(int minutes) {
  std::lock_guard lock(mutex_);
  const year_month_day ymd{year{static_cast<int>(now_.date / 10000)}, month{now_.date / 100 % 100},
                           day{now_.date % 100}};
  const int64_t at = minuteIndex(tradingIndex(sys_days{ymd}), now_.slot) + std::max(minutes, 0);
  const int64_t dayIndex = floorDiv(at, kMinutesPerDay);
  wall_.reset();
  now_ = {dateNumber(year_month_day{tradingDay(dayIndex)}), static_cast<int>(at - dayIndex * kMinutesPerDay)};
}

void SimMarket::followRealTime(bool on) {
  std::lock_guard lock(mutex_);
  realTime_ = on;
  wall_.reset();
}

void SimMarket::setShuffledBars(bool on) {
  std::lock_guard lock(mutex_);
  shuffled_ = on;
}

bool SimMarket::shuffledBars() const {
  std::lock_guard lock(mutex_);
  return shuffled_;
}

void SimMarket::setYearlessBars(bool on) {
  std::lock_guard lock(mutex_);
  yearless_ = on;
}

bool SimMarket::yearlessBars() const {
  std::lock_guard lock(mutex_);
  return yearless_;
}

std::array<double, 8> simOrderSizeAmounts(std::string_view code) {
  std::array<double, 8> amounts{};
  const SimStock* stock = findSimStock(code);
  if (!stock) return amounts;
  const auto day = makeDay(*stock);
  int32_t previous = stock->preClose;
  const double divisor = simPriceScale(*stock).divisor();
  for (const Minute& m : day) {
    // A minute that ends up is counted as buying, one that ends level or down as selling;
    // its size class comes from its volume in hands.
    const std::size_t side = m.price > previous ? 0 : 4;
    const std::size_t size = m.volume >= 4000 ? 0 : m.volume >= 2500 ? 1 : m.volume >= 1000 ? 2 : 3;
    // Prices on their scale, volumes in hands of 100 shares: ten thousand yuan.
    amounts[side + size] += static_cast<double>(m.price) * m.volume * 100 / divisor / 10000;
    previous = m.price;
  }
  return amounts;
}

std::vector<SimMinute> simDayMinutes(std::string_view code) {
  const SimStock* stock = findSimStock(code);
  if (!stock) return {};
  return makeDay(*stock);
}

namespace {

std::vector<SimMinute> makeSessionMinutes(const SimStock& stock, uint32_t date, int count);

// The days made last, by what makes them (the stock's code, family and previous close, the
// date and the length): a list's rows, a sector's members and every answer about a security
// ask the same days again and again, and a day takes a random walk of some hundred minutes to
// make. At most kKept days are kept (a day is a few kilobytes); when full it starts afresh.
class SessionMinutesCache {
 public:
  std::vector<SimMinute> get(const SimStock& stock, uint32_t date, int count) {
    Key key{stock.code, stock.marketType, stock.preClose, date, count};
    {
      std::lock_guard lock(mutex_);
      if (const auto found = days_.find(key); found != days_.end()) return *found->second;
    }
    auto made = std::make_shared<const std::vector<SimMinute>>(makeSessionMinutes(stock, date, count));
    std::lock_guard lock(mutex_);
    if (days_.size() >= kKept) days_.clear();
    days_.emplace(std::move(key), made);
    return *made;
  }

 private:
  static constexpr std::size_t kKept = 4096;
  struct Key {
    std::string code;
    int marketType = 0;
    int32_t preClose = 0;
    uint32_t date = 0;
    int count = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      // Each part mixed in by a step of the generator, so every bit of the key moves the hash.
      uint64_t h = std::hash<std::string_view>{}(k.code);
      for (const uint64_t part : {uint64_t{k.date}, static_cast<uint64_t>(k.count), static_cast<uint64_t>(k.marketType),
                                  static_cast<uint64_t>(static_cast<uint32_t>(k.preClose))})
        h = Rng{h ^ part}.next();
      return static_cast<std::size_t>(h);
    }
  };
  std::mutex mutex_;
  std::unordered_map<Key, std::shared_ptr<const std::vector<SimMinute>>, KeyHash> days_;
};

}  // namespace

std::vector<SimMinute> simSessionMinutes(const SimStock& stock, uint32_t date, int count) {
  static SessionMinutesCache cache;
  return cache.get(stock, date, count);
}

namespace {

std::vector<SimMinute> makeSessionMinutes(const SimStock& stock, uint32_t date, int count) {
  // 2026-12-11 keeps the series the other answers of that day (fund flows) were made from.
  const uint64_t dayMix = date == dateNumber(kToday) ? 0 : static_cast<uint64_t>(date) * 0x9E3779B97F4A7C15ULL;
  Rng rng{seedOf(stock.code, 20109) ^ dayMix};
  std::vector<SimMinute> day;
  if (qzrIsFundMarketType(stock.marketType)) return fundSessionMinutes(stock, date, count, rng);
  // The walk moves in thousandths; each minute's price is the walk on the price's step.
  const int32_t tick = simPriceTick(stock);
  int32_t level = stock.preClose;
  double amount = 0, volume = 0;
  for (int m = 0; m < count; ++m) {
    level = std::max(level + rng.spread(std::max(stock.preClose / 500, 10)), 10);
    const int32_t price = std::max(static_cast<int32_t>(std::lround(static_cast<double>(level) / tick)) * tick, tick);
    const int32_t v = static_cast<int32_t>(100 + rng.next() % 5000);
    amount += static_cast<double>(price) * v;
    volume += v;
    day.push_back({price, static_cast<int32_t>(amount / volume), v});
  }
  return day;
}

}  // namespace

TNewPriceData simQuoteRecord(const SimStock& stock, uint32_t date, const std::vector<SimMinute>& minutes) {
  return quoteRecordOf(stock, date, minutes);
}

std::optional<int32_t> simLatestPrice(std::string_view code) {
  const SimStock* stock = findSimStock(code);
  if (!stock) return std::nullopt;
  return makeDay(*stock).back().price;
}

}  // namespace sim
