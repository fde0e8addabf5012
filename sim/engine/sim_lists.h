// qzr-sim's quote lists on the quote role: rankings of a market sorted by the client's sort
// field and direction in windows of rows (20192), sector lists (20196, 20640-20643), the
// members of one sector (20199 with the sector index as first row, 20650-20653 without), and
// code lists in the order given (60 own and recent stocks, 20610-20613). Every row comes from
// the day bar the K-line answers for the market clock (sim_market.h), so a list agrees with
// the charts. Sectors are authored in the resources' "sectors.csv". A list can be made to
// fail on demand (an error or no rows).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/sim_market.h"

namespace sim {

// The market type of a sector index (an index of the stock group: 0x1000 with a market
// nibble and a zero low nibble).
inline constexpr int kSimSectorIndexType = 0x1300;

// One sector: code ("BK0401"), name, group (1 industry, 2 concept, 3 region) and members.
struct SimSector {
  std::string code;
  std::string name;
  int group = 0;
  std::vector<std::string> members;
};

// The sectors of a "code|name|group|members" file after a header line (members joined by
// ","); nothing when unreadable.
std::optional<std::vector<SimSector>> loadSimSectors(const std::filesystem::path& path);
// The resources' "sectors.csv", read on first use (none when it is missing).
const std::vector<SimSector>& simSectors();
const SimSector* findSimSector(std::string_view code);

// One row of a list as the simulator ranks it.
struct SimListRow {
  std::string code;
  std::string name;  // as shown: Shenzhen stocks carry the market prefix "SZ."
  int marketType = 0;
  int32_t preClose = 0, open = 0, high = 0, low = 0, last = 0;
  int divisor = 1000;  // prices are value / divisor
  int decimals = 2;
  double volume = 0;       // hands
  double amount = 0;       // yuan
  double turnover = 0;     // percent of the float
  bool floats = false;     // there are tradable shares to turn over (company shares, their sectors)
  double volumeRatio = 0;  // today's pace against the usual one
  double orderRatio = 0;   // percent, -100 to 100

  // Percentages of the previous close to the nearest hundredth, as the quote record has them.
  double changePercent() const;
  double amplitudePercent() const;
};

// A price of the row as the client prints it (the row's decimals, halves away from zero); "-"
// for none.
std::string simListPrice(const SimListRow& row, int32_t value);
// The row's change as its last and previous close print: the printed last less the printed
// close, so the 涨跌 shown is the difference of the prices shown.
int32_t simListChange(const SimListRow& row);

// A stock's row at the market time; nothing for an unknown code.
std::optional<SimListRow> simStockListRow(std::string_view code, const SimMarketTime& now);
// The securities of a market number (4097 all A shares, 4353 Shanghai, 4609 Shenzhen, 4614
// ChiNext, 4613 the small and medium board, 4352 the exchange indices, 4354 exchange funds);
// none for a market the simulator does not carry.
std::vector<SimListRow> simMarketListRows(int market, const SimMarketTime& now);
// A sector index row made from its members (rises, falls and unchanged counted into *counts
// when given: rise, fall, flat).
struct SimSectorCounts {
  int rise = 0, fall = 0, flat = 0;
};
SimListRow simSectorListRow(const SimSector& sector, const SimMarketTime& now, SimSectorCounts* counts = nullptr);
// The industry sector (group 1) a stock belongs to, the first such line of the file, as its
// quote record shows it: name, code and the change of the sector's index (percent x 100)
// after the first `minutes` minutes of the trading day `date`, the change the sector's list
// row prints at that clock. Nothing for a stock no industry sector lists (Hong Kong shares
// among them): its record names no sector.
struct SimStockSector {
  std::string name;
  std::string code;
  int32_t changeRatio = 0;
};
std::optional<SimStockSector> simStockSector(const SimStock& stock, uint32_t date, int minutes);
// Sorted by a title code (0 change %, 1 amplitude, 2 volume, 3 volume ratio, 4 amount, 5 order
// ratio, 6 turnover, 7 name, 8 latest price; any other code sorts by change %), descending or
// ascending; equal keys in code order.
void simSortListRows(std::vector<SimListRow>& rows, int64_t accountIndex, bool descending);

// The title row every list answers, the cells of a row under it, and one colour byte
// (3-3-2) per title and per cell: rise, fall and flat colours by the previous close.
// Code lists (60, 20610-20613) call the change "幅度" instead of "涨幅".
const std::vector<std::string>& simListTitles(bool codeList = false);
// A member list led by its sector index (20199) names the change "幅度" and the open "开盘",
// the titles the client's sector header reads; the columns are the same.
const std::vector<std::string>& simSectorMemberTitles();
std::vector<std::string> simListCells(const SimListRow& row);
inline constexpr uint8_t kSimListRiseColour = 0xE0;
inline constexpr uint8_t kSimListFallColour = 0x1C;
inline constexpr uint8_t kSimListFlatColour = 0xDB;
inline constexpr uint8_t kSimListVolumeColour = 0xFC;
std::vector<uint8_t> simListTitleColours();
std::vector<uint8_t> simListColours(const SimListRow& row);

// Lists made to fail: a rule per action (0: every list action), until cleared.
enum class SimListFault { None, Error, Empty };
struct SimListFaultRule {
  SimListFault fault = SimListFault::None;
  std::string message;  // the error's message ("" gives a default one)
};
class SimListControl {
public:
  void setFault(int action, SimListFaultRule rule);
  void clear();
  // The rule of the action, else the rule for every action, else none.
  SimListFaultRule faultFor(int action) const;

private:
  mutable std::mutex mutex_;
  std::map<int, SimListFaultRule> rules_;
};
// "ACTION:empty" or "ACTION:error[=MESSAGE]" (ACTION 0 for every list action), as --list-fault
// takes it; nothing when it is not one.
std::optional<std::pair<int, SimListFaultRule>> parseListFault(std::string_view text);

// The list rows, reading the given market clock and fault rules.
std::vector<SimHandlerRow> listHandlers(std::shared_ptr<const SimMarket> market,
                                        std::shared_ptr<const SimListControl> control);
// The same for a market at its defaults and no faults.
std::vector<SimHandlerRow> listHandlers();

}  // namespace sim
