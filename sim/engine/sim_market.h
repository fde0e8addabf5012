// Deterministic market data of the simulated quote server: the stocks of the client's stock
// list (resources "stocks.csv", the same source as the client's stock database) plus the
// two exchange indices, their K-line bars per cycle and their intraday minutes, made from a
// seed per stock code so every run answers the same. Serves the K-line (64), intraday
// trend (20109), fund-flow (20118, sim_fund_flow.h) and tick (44, sim_ticks.h) actions.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "sim/engine/sim_handlers.h"

namespace sim {

// Market types as the client's stock identity carries them (answer field "NewMarketNo"):
// 0x1000 stock group, 0x0100 Shanghai / 0x0200 Shenzhen, low four bits 1 for A shares and 0
// for the exchange's index.
inline constexpr int kShanghaiAShare = 0x1101;  // 4353
inline constexpr int kShenzhenAShare = 0x1201;  // 4609
inline constexpr int kShanghaiIndex = 0x1100;
inline constexpr int kShenzhenIndex = 0x1200;
// Pledged repurchase (treasury repo) codes, which the reverse-repurchase order form lends
// cash on: low four bits 3. Their "price" is the annual rate in percent.
inline constexpr int kShanghaiRepo = 0x1103;   // 4355
inline constexpr int kShenzhenRepo = 0x1203;   // 4611
inline bool simIsRepoType(int marketType) { return marketType == kShanghaiRepo || marketType == kShenzhenRepo; }
// The other families the trend serves: Hong Kong (0x2000 group, level-2 capable), futures
// (0x5000 group, with a night session and open interest) and a spot contract of the
// never-cached types 80 to 89.
inline constexpr int kHongKongStock = 0x2001;
inline constexpr int kHongKongIndex = 0x2000;
inline constexpr int kFuturesContract = 0x5101;
inline constexpr int kSpotContract = 85;

struct SimStock {
  std::string code;
  std::string name;
  int marketType;
  int32_t preClose;  // previous close, thousandths
  std::string initials;  // pinyin initials of the name (the list's third column), upper case
};

// The previous close of a stock, from its code alone (the same in every run).
int32_t simPreClose(std::string_view code);
// The previous close of a repo code: an annual rate of 1.5 to 3.5 percent, in thousandths.
int32_t simRepoRate(std::string_view code);

// The price step of a security's quote in the record's units: one unit of the last decimal
// the record prints for what trades in ticks (10 thousandths for the two decimals of stocks
// and futures, 1 for the three of funds and for the four of forex, whose prices are
// ten-thousandths); an index is no price and keeps its thousandths (1). Every price the day's
// minutes and the ladder carry is a whole number of steps.
int32_t simPriceTick(const SimStock& stock);
// The decimals a security's quote record, trend and ticks print: 4 for forex, 3 for funds,
// 2 for every other family.
int simPriceDecimals(const SimStock& stock);
// The scale a security's prices are on, as every answer's head and list row states it:
// ten-thousandths printed with four decimals for the forex family (spot metals such as AG9999
// among them), thousandths with three decimals for funds and with two for every other family
// (the shared price rule, charts/qzr_price_scale.h).
qzrPriceScale simPriceScale(const SimStock& stock);
// An index: a level in points, not a price (the index family, and an outer-market index of
// the 0x5100 kind such as NDX).
bool simIsIndexType(int marketType);
// The distance between two levels of the bid/ask ladder: about a thousandth of the previous
// close, in whole price steps.
int32_t simLadderStep(const SimStock& stock);

// The stocks of a "code,name,initials,market" CSV (first line wins for a repeated code), each
// priced by simPreClose, then the two indices. Only the indices when the CSV is unreadable.
std::vector<SimStock> loadSimStocks(const std::string& csvPath);

// The served stocks: loadSimStocks of the resources folder's "stocks.csv", read on first use.
const std::vector<SimStock>& simStocks();
const SimStock* findSimStock(std::string_view code);

// A stock's turnover of the day in ten thousand yuan by order size, from its minutes: buying
// super-large, large, medium and small orders, then selling in the same classes. Zeros for an
// unknown code.
std::array<double, 8> simOrderSizeAmounts(std::string_view code);
// A stock's latest price of the day in thousandths (its last minute); nothing for an unknown
// code.
std::optional<int32_t> simLatestPrice(std::string_view code);

// A security's day as the market clock stands: the previous day's close, today's open, high,
// low and latest price (thousandths, from the day's minutes, as the price panel and the
// order book have them; a fund trades from its last net value to the day's), the volume in
// hands of 100 shares, and the volume ratio, turnover and order ratio the record shows.
struct SimDayQuote {
  int32_t preClose = 0, open = 0, high = 0, low = 0, last = 0;
  uint32_t volume = 0;
  double volumeRatio = 0;
  double turnover = 0;    // percent of the tradable shares (0 without a company)
  double orderRatio = 0;  // percent, -100 to 100
  bool fund = false;
};
// One minute of a stock's simulated day: price and average price in thousandths of a yuan,
// volume in hands of 100 shares.
struct SimMinute {
  int32_t price, average, volume;
};
// A stock's 241 minutes (09:30 to 15:00), the same every run; none for an unknown code.
std::vector<SimMinute> simDayMinutes(std::string_view code);
// A stock's first `count` minutes of a trading day (a random walk from its previous close,
// seeded by code and day); on 2026-12-11 the minutes of simDayMinutes.
std::vector<SimMinute> simSessionMinutes(const SimStock& stock, uint32_t date, int count);
// The quote record of a stock after the given minutes of its trading day `date` (at least
// one minute).
TNewPriceData simQuoteRecord(const SimStock& stock, uint32_t date, const std::vector<SimMinute>& minutes);

// Where the simulated market stands: a trading day (YYYYMMDD) and the newest minute slot of
// its session (0 is 09:30, 120 is 11:30, 121 is 13:01, 240 is 15:00, the close).
struct SimMarketTime {
  uint32_t date = 20261211;
  int slot = 240;
  bool operator==(const SimMarketTime&) const = default;
};

// The stock's day at that time (nothing when no bar can be made for it).
std::optional<SimDayQuote> simDayQuote(const SimStock& stock, const SimMarketTime& now);

// The wall clock in China's time zone: a calendar date (YYYYMMDD) and the minute of the day.
struct SimWallTime {
  uint32_t date = 20261211;
  int minute = 15 * 60;
  bool operator==(const SimWallTime&) const = default;
};

// The market a simulator serves: its clock and how it answers. One per Simulator, read by
// the market handlers on the simulator's threads (everything under a lock).
class SimMarket {
public:
  // The clock stands at the close of 2026-12-11 until it is set.
  SimMarketTime now() const;
  // Sets the clock; a day that is not a trading day moves back to the last trading day
  // before it, at the close (not a date: the default close); the slot is kept within
  // 0..240. Stops following real time.
  void setNow(SimMarketTime time);
  // Moves the clock on by trading minutes: past the close to the next trading day's slots.
  void advance(int minutes);
  // Follows the wall clock in China's time zone (demos): before the open, the last trading
  // day's close; during the lunch break, 11:30; after the close, the close.
  void followRealTime(bool on);
  // The wall clock: set by setWallTime, else the A-share slot's time of day, 16:30 at the
  // close (or real time). Families with other sessions (futures at night, Hong Kong to
  // 16:00, its futures to 16:30, New York overnight) read where their day stands from it.
  SimWallTime wallNow() const;
  // Sets the wall clock (a minute beyond the day moves the date); the A-share clock follows
  // (before the open, the last trading day's close; at lunch, 11:30). Stops following real
  // time.
  void setWallTime(SimWallTime time);
  // Moves the wall clock on by calendar minutes.
  void advanceWall(int minutes);
  // Answers K-line bars in a shuffled order (a fixed shuffle per request).
  void setShuffledBars(bool on);
  bool shuffledBars() const;
  // Answers K-line bars without their year bytes (no "price" field), as a server that sends
  // none.
  void setYearlessBars(bool on);
  bool yearlessBars() const;

  // The time of the wall clock given in seconds since 1970 (UTC), as followRealTime reads it.
  static SimMarketTime marketTimeAt(int64_t unixSeconds);
  // The trading day a date stands for: the date itself, or the last trading day before it.
  static std::optional<uint32_t> tradingDate(uint32_t date);

private:
  mutable std::mutex mutex_;
  SimMarketTime now_{};
  std::optional<SimWallTime> wall_;  // set by setWallTime; cleared by setNow and advance
  bool realTime_ = false;
  bool shuffled_ = false;
  bool yearless_ = false;
};

// The handler rows of the market data actions, reading the given market.
std::vector<SimHandlerRow> marketHandlers(std::shared_ptr<const SimMarket> market);
// The same for a market that stays at its defaults.
std::vector<SimHandlerRow> marketHandlers();

}  // namespace sim
