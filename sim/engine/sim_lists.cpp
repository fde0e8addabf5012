/*
 * Answers list requests for stocks and sectors out of the simulated quotes. A handler collects
 * rows for one clock reading, sorts them unless the client gave the order, and hands the whole
 * list to simListAnswer, which cuts the window and writes grid, colours and market types in step.
 * Titles, cells and colours come from separate functions that agree only by column position, so a
 * new column has to go into each of them at the same place. listHandlers wraps the handlers so
 * that a fault rule in the shared SimListControl is looked up before any row is built.
 */
#include "sim/engine/sim_lists.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "charts/qzr_kline_bars.h"
#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_text.h"
#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "platform/sys/resources.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_company.h"
#include "sim/engine/sim_trend.h"

namespace sim {

namespace {

// Rows one list answer holds at most, and codes one code list may name.
constexpr int64_t kSimListMaxRows = 500;
constexpr std::size_t kSimListMaxCodes = 100;
constexpr int64_t kSimListDefaultRows = 20;
constexpr std::string_view kSimListDefaultError = "行情服务暂不可用";
// The two bytes in front of the colour bytes: a format version and the column count.
constexpr uint8_t kSimListColourVersion = 1;

// An xor-and-multiply pass over the bytes with a final mix, so that codes differing in one digit
// still give distant values. It depends on text and seed alone, which keeps a sector's level the
// same in every run.
uint64_t simListHash(std::string_view text, uint64_t seed) {
  uint64_t h = 1469598103934665603ULL ^ seed;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ULL;
  return h ^ (h >> 32);
}

// A sector index's previous close: a level of 800 to 2000 points fixed by its code.
int32_t simSectorPreClose(const SimSector& sector) {
  // The remainder gives 800000 to 1999999 thousandths of a point. The cast comes before / 10 * 10,
  // so the division is an integer one and drops the last digit: 1234567 becomes 1234560.
  return static_cast<int32_t>(800000 + simListHash(sector.code, 0x5EC7) % 1200000) / 10 * 10;
}

// A sector index's level from its members' summed ratios of a price to their previous
// close: the previous close moved by the members' mean change, in whole hundredths of a
// point, as the list prints it.
int32_t simSectorLevel(int32_t preClose, double sumOfRatios, int members) {
  // For a close of 1000000 and two members at 1.02 and 1.00 the sum is 2.02, the mean 1.01 and the
  // level 1010000. members must not be 0; both callers return before that.
  return static_cast<int32_t>(std::lround(preClose * sumOfRatios / members / 10)) * 10;
}

bool simListIsIndex(int marketType) {
  // 0x1100 passes; 0x1001 fails on its second hex digit and 0x1206 on its last.
  return (marketType & 0xF000) == 0x1000 && (marketType & 0x0F00) != 0 && (marketType & 0x000F) == 0;
}

// "1.23万" style counts: plain up to 10,000, then 万 and 亿 with two decimals.
std::string simListCount(double value) {
  // The size decides the unit, so negative values scale too. Both limits are exclusive: 10000
  // stays "10000", 12345 becomes "1.23万", and exactly 100000000 still prints as "10000.00万".
  const double magnitude = std::fabs(value);
  if (magnitude > 100000000) return fmt::format("{:.2f}亿", value / 100000000);
  if (magnitude > 10000) return fmt::format("{:.2f}万", value / 10000);
  return fmt::format("{:.0f}", value);
}

// Colours one price of a row against its previous close; a value of 0 is flat, not a fall.
uint8_t simListPriceColour(const SimListRow& row, int32_t value) {
  // Level when the figures shown are the same: a change below the printed digits shows none.
  if (value == 0 || simListPrice(row, value) == simListPrice(row, row.preClose)) return kSimListFlatColour;
  return value > row.preClose ? kSimListRiseColour : kSimListFallColour;
}

// The window a request asks for: 1-based start (0 counts as 1) and a bounded row count.
struct SimListWindow {
  int64_t start = 1;
  int64_t count = kSimListDefaultRows;
};

SimListWindow simListWindow(const SimRequest& request) {
  SimListWindow window;
  // This also lifts a negative start to 1. There is no upper bound here because the length of the
  // list is not known yet; simListAnswer applies it.
  window.start = std::max<int64_t>(sys::longLongValue(request.field("StartPos")), 1);
  const int64_t asked = sys::longLongValue(request.field("MaxCount"));
  // An asked count of 5000 becomes 500; 0 or a negative one becomes 20.
  window.count = asked > 0 ? std::min(asked, kSimListMaxRows) : kSimListDefaultRows;
  return window;
}

// The answer for rows (all of the list, in order) cut to the window; a lead row (the sector
// index) goes in front of the window's rows. No rows at all: an answer without a grid.
SimAnswer simListAnswer(const std::vector<SimListRow>& rows, const SimListWindow& window, bool codeList,
                        const std::optional<SimListRow>& lead = std::nullopt) {
  const auto total = static_cast<int64_t>(rows.size());
  SimAnswer answer;
  answer.set("ErrorNo", "0");
  // The lead row is not part of total, so a sector without member rows sends no index row either.
  if (total == 0) return answer.set("MaxCount", "0");

  // A lead row selects the sector member titles, and codeList then has no effect.
  const std::vector<std::string>& titles = lead ? simSectorMemberTitles() : simListTitles(codeList);
  std::string grid = fmt::format("{}|\r\n", fmt::join(titles, "|"));
  std::string colours;
  colours.push_back(static_cast<char>(kSimListColourVersion));
  colours.push_back(static_cast<char>(titles.size()));
  // The title colours must come before any row's. They are counted from simListTitles, which fits
  // the sector titles too, since those are a copy with two names changed.
  for (uint8_t c : simListTitleColours()) colours.push_back(static_cast<char>(c));
  std::vector<std::string> types;
  // Writes a row's grid line, colour bytes and market type in one call, so that the n-th entry of
  // each belongs to the same row.
  auto add = [&](const SimListRow& row) {
    grid += fmt::format("{}|\r\n", fmt::join(simListCells(row), "|"));
    for (uint8_t c : simListColours(row)) colours.push_back(static_cast<char>(c));
    types.push_back(std::to_string(row.marketType));
  };
  // The lead row stands outside the window: it heads every page, and a count of 20 can give 21
  // rows.
  if (lead) add(*lead);
  // Bounding the start by total before adding the count keeps a huge StartPos from overflowing the
  // sum. With 50 rows, start 41 and count 20, from is 40 and to is 50, so ten rows go out; a start
  // past the end adds none.
  const int64_t from = std::min(window.start - 1, total);
  const int64_t to = std::min(from + window.count, total);
  for (int64_t i = from; i < to; ++i) add(rows[static_cast<std::size_t>(i)]);
  // The code is the last column, hence size - 1. StartPos returns the window's start even when it
  // lies past the end, and MaxCount the length of the whole list, not the number of rows sent.
  return answer.set("Grid", grid)
      .set("BinData", sys::base64Encode(colours))
      .set("NewMarketNo", fmt::format("{}", fmt::join(types, "|")))
      .set("stocknameindex", "0")
      .set("stockcodeindex", std::to_string(titles.size() - 1))
      .set("StartPos", std::to_string(window.start))
      .set("MaxCount", std::to_string(total));
}

// No value means the handler should answer as usual.
std::optional<SimAnswer> simListFaultAnswer(const SimListControl& control, int action) {
  const SimListFaultRule rule = control.faultFor(action);
  switch (rule.fault) {
    case SimListFault::None: return std::nullopt;
    case SimListFault::Error:
      return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage",
                                                  rule.message.empty() ? std::string(kSimListDefaultError) : rule.message);
    // The same fields simListAnswer gives for a list without rows.
    case SimListFault::Empty: return SimAnswer().set("ErrorNo", "0").set("MaxCount", "0");
  }
  return std::nullopt;
}

// Only "0" sorts ascending; an absent Direction reads as "" and gives the highest first. The home
// page ranking tests for "1" instead, so the two are not interchangeable.
bool simListDescending(const SimRequest& request) { return request.field("Direction") != "0"; }

// 20192: the securities of a market, sorted, in a window.
SimAnswer simRankingAnswer(const SimRequest& request, const SimMarket& market) {
  // StockCode carries a market number in this request, and AccountIndex the sort column.
  std::vector<SimListRow> rows = simMarketListRows(sys::intValue(request.field("StockCode")), market.now());
  simSortListRows(rows, sys::longLongValue(request.field("AccountIndex")), simListDescending(request));
  return simListAnswer(rows, simListWindow(request), false);
}

// 20196 and 20640-20643: the sector index rows of a group (0: every group), sorted.
SimAnswer simSectorListAnswer(const SimRequest& request, const SimMarket& market, int group) {
  // The clock is read once, so that all rows of the answer show the same moment.
  const SimMarketTime now = market.now();
  std::vector<SimListRow> rows;
  for (const SimSector& sector : simSectors()) {
    if (group == 0 || sector.group == group) rows.push_back(simSectorListRow(sector, now));
  }
  simSortListRows(rows, sys::longLongValue(request.field("AccountIndex")), simListDescending(request));
  return simListAnswer(rows, simListWindow(request), false);
}

// 20199 (with the sector index as first row and its rise, fall and flat counts) and
// 20650-20653 (members only).
SimAnswer simSectorMembersAnswer(const SimRequest& request, const SimMarket& market, bool withIndex) {
  const SimSector* sector = findSimSector(request.field("StockCode"));
  if (!sector) {
    return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", fmt::format("无此板块:{}", request.field("StockCode")));
  }
  const SimMarketTime now = market.now();
  std::vector<SimListRow> rows;
  for (const std::string& code : sector->members) {
    // Members without a row are dropped here, so MaxCount can be lower than the sector's member
    // count.
    if (auto row = simStockListRow(code, now)) rows.push_back(std::move(*row));
  }
  simSortListRows(rows, sys::longLongValue(request.field("AccountIndex")), simListDescending(request));
  if (!withIndex) return simListAnswer(rows, simListWindow(request), false);
  SimSectorCounts counts;
  // The counts cover the sector's members as a whole, whatever window the request asks for.
  const SimListRow index = simSectorListRow(*sector, now, &counts);
  SimAnswer answer = simListAnswer(rows, simListWindow(request), false, index);
  // Without rows there is no index row to go with the counts, so they are left out.
  if (rows.empty()) return answer;
  // Price, Volume and ContactID carry the rising, falling and flat counts here, not what their
  // names say.
  return answer.set("Price", std::to_string(counts.rise))
      .set("Volume", std::to_string(counts.fall))
      .set("ContactID", std::to_string(counts.flat));
}

// 60 and 20610-20613: the known codes of a comma-joined list, in the order given.
SimAnswer simCodeListAnswer(const SimRequest& request, const SimMarket& market, std::string_view codesField) {
  std::string codes = request.field(codesField);
  if (codes.empty()) codes = request.field("Grid");
  const SimMarketTime now = market.now();
  std::vector<SimListRow> rows;
  std::size_t asked = 0;
  for (const std::string& code : sys::split(codes, ",")) {
    // The order of the two tests matters: empty pieces are skipped before counting, so "a,,b" uses
    // two of the 100 places. Unknown codes do use a place.
    if (code.empty() || ++asked > kSimListMaxCodes) continue;
    if (auto row = simStockListRow(code, now)) rows.push_back(std::move(*row));
  }
  // Not sorted: the rows keep the order in which the client listed its codes.
  SimAnswer answer = simListAnswer(rows, simListWindow(request), true);
  // Own stocks that are all unknown still answer their titles, so the start-up request
  // and the list tell an empty list from a failed one.
  if (rows.empty()) answer.set("Grid", fmt::format("{}|\r\n", fmt::join(simListTitles(true), "|")));
  return answer;
}

}  // namespace

std::string simListPrice(const SimListRow& row, int32_t value) {
  return qzrPriceString(value, 0, row.decimals, row.divisor);
}

int32_t simListChange(const SimListRow& row) {
  return static_cast<int32_t>(qzrPrintedChange(row.last, row.preClose, row.decimals, row.divisor));
}


// ---- rows -------------------------------------------------------------------------------

double SimListRow::changePercent() const {
  // Without a previous close there is nothing to divide by, and without a last price the result
  // would be a fall of 100%.
  if (preClose <= 0 || last <= 0) return 0;
  // Rounded to the two decimals that are printed: 10123 against 10000 gives 123, then 1.23. Shares
  // showing the same percentage therefore tie in the sort and fall back to their codes.
  return static_cast<double>(std::lround(static_cast<double>(last - preClose) * 10000 / preClose)) / 100;
}

double SimListRow::amplitudePercent() const {
  if (preClose <= 0 || last <= 0) return 0;
  // The day's range is measured against the previous close, not the low: 10300 to 9900 on 10000
  // gives 4.00.
  return static_cast<double>(std::lround(static_cast<double>(high - low) * 10000 / preClose)) / 100;
}

// Gives no row for an unknown code or for a stock that has no quote at this time; callers leave
// such a stock out.
std::optional<SimListRow> simStockListRow(std::string_view code, const SimMarketTime& now) {
  const SimStock* stock = findSimStock(code);
  if (!stock) return std::nullopt;
  const std::optional<SimDayQuote> quote = simDayQuote(*stock, now);
  if (!quote) return std::nullopt;
  SimListRow row;
  row.code = stock->code;
  // The prefix becomes part of the name, so it also counts when the list is sorted by name.
  row.name = stock->marketType == kShenzhenAShare ? "SZ." + stock->name : stock->name;
  row.marketType = stock->marketType;
  row.preClose = quote->preClose;
  row.open = quote->open;
  row.high = quote->high;
  row.low = quote->low;
  row.last = quote->last;
  // The security's own scale: forex ten-thousandths with four decimals, funds thousandths
  // with three, every other family thousandths with two; the amount with it.
  const qzrPriceScale scale = simPriceScale(*stock);
  row.divisor = scale.divisor();
  row.decimals = scale.decimals;
  row.volume = quote->volume;
  // Estimates the amount as shares times the mean of the four prices: 200 hands at a mean of 10000
  // on a divisor of 1000 are 20000 shares at 10, or 200000. The cast on the first price makes the
  // whole sum a double, so it cannot overflow int32_t.
  row.amount = quote->volume * 100.0 * (static_cast<double>(row.open) + row.high + row.low + row.last) / 4 / row.divisor;
  row.volumeRatio = quote->volumeRatio;
  // Indices and funds keep the row's initial values for these two figures.
  if (!simListIsIndex(stock->marketType) && !quote->fund) {
    row.turnover = quote->turnover;
    row.orderRatio = quote->orderRatio;
  }
  // Set when the stock has company data; simListCells prints "-" for the turnover rate otherwise.
  row.floats = simCompany(*stock).has_value();
  return row;
}

std::vector<SimListRow> simMarketListRows(int market, const SimMarketTime& now) {
  // The market number only picks a test here; one loop below applies it to the stock table. An
  // unlisted number gives no rows.
  std::function<bool(const SimStock&)> member;
  switch (market) {
    case 0x1001:  // 4097: every A share
      member = [](const SimStock& s) { return s.marketType == kShanghaiAShare || s.marketType == kShenzhenAShare; };
      break;
    case kShanghaiAShare:
    case kShenzhenAShare:
      member = [market](const SimStock& s) { return s.marketType == market; };
      break;
    case 0x1206:  // 4614: ChiNext, the 300 codes
      member = [](const SimStock& s) { return s.marketType == kShenzhenAShare && s.code.starts_with("300"); };
      break;
    case 0x1205:  // 4613: the small and medium board: 002 codes and the later Shenzhen listings
      member = [](const SimStock& s) {
        // The code counts as a number: "000700" is 700 and belongs, "000100" is 100 and does not.
        // The 300 codes have to be ruled out first, because they would pass that test.
        return s.marketType == kShenzhenAShare && !s.code.starts_with("300") &&
               (s.code.starts_with("002") || sys::intValue(s.code) >= 600);
      };
      break;
    case 0x1100:  // 4352: the exchange indices
      member = [](const SimStock& s) { return simListIsIndex(s.marketType); };
      break;
    case 0x1102:  // 4354: funds traded on the exchanges (not money funds)
      member = [](const SimStock& s) {
        return qzrIsFundMarketType(s.marketType) && !qzrIsMoneyFundMarketType(s.marketType) &&
               (s.code.starts_with("51") || s.code.starts_with("15"));
      };
      break;
    default: return {};
  }
  std::vector<SimListRow> rows;
  for (const SimStock& stock : simStocks()) {
    if (!member(stock)) continue;
    if (auto row = simStockListRow(stock.code, now)) rows.push_back(std::move(*row));
  }
  return rows;
}

// Averages the members with equal weight, each as a ratio to its own previous close, so a
// high-priced share moves the sector no more than a cheap one.
SimListRow simSectorListRow(const SimSector& sector, const SimMarketTime& now, SimSectorCounts* counts) {
  SimListRow index;
  index.code = sector.code;
  index.name = sector.name;
  index.marketType = kSimSectorIndexType;
  index.preClose = simSectorPreClose(sector);
  double open = 0, high = 0, low = 0, last = 0;
  int members = 0;
  for (const std::string& code : sector.members) {
    const std::optional<SimListRow> row = simStockListRow(code, now);
    // A member skipped here enters neither the divisor nor the counts; a previous close of 0 would
    // make the ratios infinite.
    if (!row || row->preClose <= 0) continue;
    ++members;
    const double base = row->preClose;
    open += row->open / base;
    high += row->high / base;
    low += row->low / base;
    last += row->last / base;
    // Volume and amount stay sums, while turnover and the two ratios are divided by the member
    // count after the loop.
    index.volume += row->volume;
    index.amount += row->amount;
    index.turnover += row->turnover;
    index.volumeRatio += row->volumeRatio;
    index.orderRatio += row->orderRatio;
    // The counts are added to what the caller passes in, so it has to start from zero. They
    // compare exact prices, so a move too small to print still counts as a rise or fall.
    if (counts) {
      if (row->last > row->preClose) ++counts->rise;
      else if (row->last < row->preClose) ++counts->fall;
      else ++counts->flat;
    }
  }
  // Stands in front of the divisions by members; such a sector shows as unchanged at its previous
  // close.
  if (members == 0) {
    index.open = index.high = index.low = index.last = index.preClose;
    return index;
  }
  const auto level = [&](double sum) { return simSectorLevel(index.preClose, sum, members); };
  index.open = level(open);
  index.last = level(last);
  // The high is the mean of the members' own highs, which may fall in different minutes, and not
  // the highest level the sector reached. The max and min keep open and last inside the range.
  index.high = std::max({level(high), index.open, index.last});
  index.low = std::min({level(low), index.open, index.last});
  index.turnover /= members;
  // Makes simListCells print the averaged turnover rate instead of "-".
  index.floats = true;
  index.volumeRatio /= members;
  index.orderRatio /= members;
  return index;
}

void simSortListRows(std::vector<SimListRow>& rows, int64_t accountIndex, bool descending) {
  std::function<double(const SimListRow&)> key;
  switch (accountIndex) {
    case 1: key = [](const SimListRow& r) { return r.amplitudePercent(); }; break;
    case 2: key = [](const SimListRow& r) { return r.volume; }; break;
    case 3: key = [](const SimListRow& r) { return r.volumeRatio; }; break;
    case 4: key = [](const SimListRow& r) { return r.amount; }; break;
    case 5: key = [](const SimListRow& r) { return r.orderRatio; }; break;
    case 6: key = [](const SimListRow& r) { return r.turnover; }; break;
    // Rows may have different scales, so raw prices cannot be compared: 12345 on 10000 is 1.2345
    // and ranks below 2000 on 1000, which is 2.
    case 8: key = [](const SimListRow& r) { return static_cast<double>(r.last) / r.divisor; }; break;
    // Leaves key empty, which makes the comparison below sort by name.
    case 7: break;
    // Takes 0 and any number not listed above.
    default: key = [](const SimListRow& r) { return r.changePercent(); }; break;
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const SimListRow& a, const SimListRow& b) {
    if (key) {
      const double ka = key(a), kb = key(b);
      if (ka != kb) return descending ? ka > kb : ka < kb;
    } else if (a.name != b.name) {
      return descending ? a.name > b.name : a.name < b.name;
    }
    // Ties go by code, ascending in both directions. This fixes the order of rows with different
    // codes, so windows fetched one after another at the same clock neither repeat nor miss one of
    // them.
    return a.code < b.code;
  });
}

std::optional<SimStockSector> simStockSector(const SimStock& stock, uint32_t date, int minutes) {
  // Takes the first sector of group 1 that lists the stock, in the order of the sector file.
  const auto listed = std::find_if(simSectors().begin(), simSectors().end(), [&](const SimSector& sector) {
    return sector.group == 1 && std::find(sector.members.begin(), sector.members.end(), stock.code) != sector.members.end();
  });
  if (listed == simSectors().end()) return std::nullopt;
  // The members' latest prices against their previous closes, as their list rows (and so
  // the sector's row) have them at that clock, from their minutes alone.
  double last = 0;
  int members = 0;
  for (const std::string& code : listed->members) {
    const SimStock* member = findSimStock(code);
    if (!member || member->preClose <= 0) continue;
    const std::vector<SimMinute> day = simTrendDay(*member, date);
    if (day.empty()) continue;
    ++members;
    // minutes counts from 1 and is clamped before it becomes an index: 0 reads the first minute,
    // and a number past the end reads the last one.
    last += static_cast<double>(day[static_cast<std::size_t>(std::clamp<int>(minutes, 1, static_cast<int>(day.size())) - 1)].price) /
            member->preClose;
  }
  SimStockSector sector{listed->name, listed->code, 0};
  // Keeps the name and code with a change of 0, and guards the division by members.
  if (members == 0) return sector;
  const int32_t preClose = simSectorPreClose(*listed);
  const int32_t level = simSectorLevel(preClose, last, members);
  // In hundredths of a percent: a close of 1000000 and a level of 1012300 give 123, that is 1.23%.
  // Starting from the rounded level makes it agree with the percentage of the sector's list row.
  sector.changeRatio = static_cast<int32_t>(std::lround(static_cast<double>(level - preClose) * 10000 / preClose));
  return sector;
}

// ---- cells and colours ------------------------------------------------------------------

const std::vector<std::string>& simListTitles(bool codeList) {
  static const std::vector<std::string> ranking = {"名称", "最新", "涨幅", "涨跌", "总手", "总额", "振幅", "换手",
                                                   "量比", "委比", "最高", "最低", "今开", "昨收", "代码"};
  // Own-stock lists call the change "幅度", which the start-up request reads by that title.
  static const std::vector<std::string> codes = [] {
    // Copying the ranking titles keeps the columns of both lists the same; ranking is declared
    // first because this initializer reads it.
    std::vector<std::string> titles = ranking;
    titles[2] = "幅度";
    return titles;
  }();
  return codeList ? codes : ranking;
}

const std::vector<std::string>& simSectorMemberTitles() {
  static const std::vector<std::string> titles = [] {
    std::vector<std::string> t = simListTitles();
    t[2] = "幅度";
    t[12] = "开盘";
    return t;
  }();
  return titles;
}

// One text per title, in the order of simListTitles. A figure that does not apply is written as
// "-" and not left out, since a missing cell would shift the later ones, among them the code the
// client finds by index.
std::vector<std::string> simListCells(const SimListRow& row) {
  // Only an index shows "-" for an order ratio of 0; a stock prints "0.00%".
  const bool index = simListIsIndex(row.marketType);
  return {
      row.name,
      simListPrice(row, row.last),
      fmt::format("{:.2f}%", row.changePercent()),
      qzrChangeString(simListChange(row), row.decimals, row.divisor),
      simListCount(row.volume),
      simListCount(row.amount),
      fmt::format("{:.2f}%", row.amplitudePercent()),
      // A security with no tradable shares (an index, a fund, a contract, a currency pair) has no
      // turnover rate to show.
      !row.floats ? std::string("-") : fmt::format("{:.2f}%", row.turnover),
      row.volumeRatio == 0 ? std::string("-") : fmt::format("{:.2f}", row.volumeRatio),
      index && row.orderRatio == 0 ? std::string("-") : fmt::format("{:.2f}%", row.orderRatio),
      simListPrice(row, row.high),
      simListPrice(row, row.low),
      simListPrice(row, row.open),
      simListPrice(row, row.preClose),
      row.code,
  };
}

std::vector<uint8_t> simListTitleColours() {
  return std::vector<uint8_t>(simListTitles().size(), kSimListFlatColour);
}

std::vector<uint8_t> simListColours(const SimListRow& row) {
  // One colour serves price, percentage and change, so these three cells cannot disagree.
  const uint8_t change = simListPriceColour(row, row.last);
  const uint8_t orders =
      row.orderRatio > 0 ? kSimListRiseColour : row.orderRatio < 0 ? kSimListFallColour : kSimListFlatColour;
  return {kSimListFlatColour,  change,
          change,              change,
          kSimListVolumeColour, kSimListVolumeColour,
          kSimListFlatColour,  kSimListFlatColour,
          kSimListFlatColour,  orders,
          simListPriceColour(row, row.high), simListPriceColour(row, row.low),
          simListPriceColour(row, row.open), kSimListFlatColour,
          kSimListFlatColour};
}

// ---- sectors ----------------------------------------------------------------------------

std::optional<std::vector<SimSector>> loadSimSectors(const std::filesystem::path& path) {
  auto text = sys::readFile(path);
  // Only an unreadable file gives no value; a file without usable lines gives an empty list.
  if (!text) return std::nullopt;
  std::vector<SimSector> sectors;
  bool header = true;
  for (std::string line : sys::split(*text, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first line that is not empty is dropped as the heading. Empty lines before it do not use
    // up the flag, because the exchange runs only when the first test fails.
    if (line.empty() || std::exchange(header, false)) continue;
    const std::vector<std::string> fields = sys::split(line, "|");
    // A line needs four fields and a first one that is not empty; further fields are ignored.
    if (fields.size() < 4 || fields[0].empty()) continue;
    SimSector sector{fields[0], fields[1], sys::intValue(fields[2]), {}};
    for (const std::string& code : sys::split(fields[3], ",")) {
      if (!code.empty()) sector.members.push_back(code);
    }
    sectors.push_back(std::move(sector));
  }
  return sectors;
}

const std::vector<SimSector>& simSectors() {
  // Read once and never changed afterwards, so pointers from findSimSector stay valid. A file that
  // cannot be read leaves the list empty until the process ends.
  static const std::vector<SimSector> sectors =
      loadSimSectors(sys::Resources::root() / "sectors.csv").value_or(std::vector<SimSector>());
  return sectors;
}

const SimSector* findSimSector(std::string_view code) {
  for (const SimSector& sector : simSectors()) {
    if (sys::equalsIgnoreCase(sector.code, code)) return &sector;
  }
  return nullptr;
}

// ---- faults -----------------------------------------------------------------------------

void SimListControl::setFault(int action, SimListFaultRule rule) {
  std::lock_guard lock(mutex_);
  // Setting None removes the action's own rule but does not exempt it: a rule stored under 0
  // applies to it again.
  if (rule.fault == SimListFault::None) rules_.erase(action);
  else rules_[action] = std::move(rule);
}

void SimListControl::clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

// Looks for the action's own rule, then for the one under 0, which serves all actions without
// their own. The rule is returned as a copy, so it can be used after the lock is released.
SimListFaultRule SimListControl::faultFor(int action) const {
  std::lock_guard lock(mutex_);
  if (auto it = rules_.find(action); it != rules_.end()) return it->second;
  if (auto it = rules_.find(0); it != rules_.end()) return it->second;
  return {};
}

// Reads "action:kind": "20192:empty" empties one list, and "0:error=busy" makes the actions
// without their own rule fail with the text "busy".
std::optional<std::pair<int, SimListFaultRule>> parseListFault(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view number = text.substr(0, colon);
  // Six digits at most keep the number well inside int. The empty number has to be refused above,
  // since all_of accepts an empty range.
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) || number.size() > 6)
    return std::nullopt;
  const std::string_view kind = text.substr(colon + 1);
  SimListFaultRule rule;
  if (kind == "empty") {
    rule.fault = SimListFault::Empty;
  } else if (kind == "error") {
    rule.fault = SimListFault::Error;
  } else if (kind.starts_with("error=")) {
    // With nothing after the equals sign the message stays empty, and the answer uses the default
    // text.
    rule.fault = SimListFault::Error;
    rule.message = std::string(kind.substr(6));
  } else {
    return std::nullopt;
  }
  return std::make_pair(sys::intValue(number), std::move(rule));
}

// ---- the rows of the handler table ------------------------------------------------------

std::vector<SimHandlerRow> listHandlers(std::shared_ptr<const SimMarket> market,
                                        std::shared_ptr<const SimListControl> control) {
  std::vector<SimHandlerRow> rows;
  auto add = [&](int action, std::string_view name, std::function<SimAnswer(const SimRequest&, const SimMarket&)> fn) {
    // Each row holds its own shared pointers, so market and control live as long as any row does.
    // The rule is looked up on every request, so a change takes effect with the next one.
    rows.push_back({action, name, [market, control, action, fn = std::move(fn)](const SimRequest& request) {
                      if (auto failed = simListFaultAnswer(*control, action)) return *failed;
                      return fn(request, *market);
                    }});
  };
  add(20192, "market ranking", simRankingAnswer);
  add(20196, "sector list", [](const SimRequest& r, const SimMarket& m) {
    return simSectorListAnswer(r, m, sys::intValue(r.field("StockCode")));
  });
  add(20199, "sector members", [](const SimRequest& r, const SimMarket& m) { return simSectorMembersAnswer(r, m, true); });
  for (int k = 0; k < 4; ++k) {
    // 20640-20642: industry, concept and region sectors; 20643: every sector.
    const int group = k < 3 ? k + 1 : 0;
    add(20640 + k, "sector group list",
        [group](const SimRequest& r, const SimMarket& m) { return simSectorListAnswer(r, m, group); });
    add(20650 + k, "sector group members",
        [](const SimRequest& r, const SimMarket& m) { return simSectorMembersAnswer(r, m, false); });
    add(20610 + k, "own-stock list",
        [](const SimRequest& r, const SimMarket& m) { return simCodeListAnswer(r, m, "StockCode"); });
  }
  // Names Grid as the field to read first, where the own-stock actions turn to it only when
  // StockCode is empty.
  add(60, "code list", [](const SimRequest& r, const SimMarket& m) { return simCodeListAnswer(r, m, "Grid"); });
  return rows;
}

std::vector<SimHandlerRow> listHandlers() {
  // The control made here is const and held by these rows alone, so no fault can be set on them; a
  // caller that wants faults passes its own to the other overload.
  return listHandlers(std::make_shared<const SimMarket>(), std::make_shared<const SimListControl>());
}

}  // namespace sim
