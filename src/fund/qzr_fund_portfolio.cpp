/*
 * Turns the texts of portfolio answers and orders into rows, member lists and money amounts. For a
 * list answer, Read first takes the column indexes by name, then qzrFundPortfolioRows uses the
 * name column to pick the usable rows and qzrFundPortfolioCell reads single cells from them. For
 * an order, the codes and the amounts are both worked out from a member array, in its order, so
 * the two results line up. No state is kept between calls.
 */
#include "fund/qzr_fund_portfolio.h"

#include <algorithm>
#include <cstdio>

#include "comm/qzr_new_ms_parse.h"
#include "fund/qzr_fund_amount.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"

namespace {

int64_t portfolioIndex(qzrNewMSParse& answer, const char* name) {
  const auto text = answer.GetByName(name);
  return text && !text->empty() ? sys::longLongValue(*text) : -1;
}

// The most decimals of a total the amounts take (beyond them the text is refused).
constexpr std::size_t kPortfolioMaxDecimals = 12;
// 15 whole and 12 decimal digits keep units below 10^27; times an int weight and doubled, it stays
// below 4.3 x 10^36, which __int128 (about 1.7 x 10^38) can hold. Raising either limit needs this
// sum done again.
constexpr std::size_t kPortfolioMaxDigits = 15;

}  // namespace

void qzrFundPortfolioColumns::Read(qzrNewMSParse& answer) {
  const std::pair<int64_t*, const char*> fields[] = {
      {&nProductIndex, "ProductIndex"},         {&nGroupCodeIndex, "GroupCodeIndex"},
      {&nGroupNameIndex, "GroupNameIndex"},     {&nGroupStockIndex, "GroupStockIndex"},
      {&nLatestIndex, "LatestIndex"},           {&nGroupTypeIndex, "GroupTypeIndex"},
      {&nInitDateIndex, "InitDateIndex"},       {&nUpdateDateIndex, "UpdateDateIndex"},
      {&nRiskWarningIndex, "RiskWarningIndex"}, {&nAmountIndex, "AmountIndex"}};
  for (const auto& [field, name] : fields) *field = portfolioIndex(answer, name);
}

std::optional<qzrFundPortfolioList> qzrFundPortfolioRows(qzrNewMSParse& answer, const qzrFundPortfolioColumns& columns) {
  if (columns.nGroupNameIndex < 0) return std::nullopt;
  qzrFundPortfolioList list;
  const auto grid = answer.GetArrayByName("Grid");
  for (std::size_t r = 1; r < grid.size(); ++r) {
    // A short row is left out of names and rows alike, so names[i] belongs to rows[i], but i need
    // not be the row's place in the Grid.
    if (static_cast<int64_t>(grid[r].size()) <= columns.nGroupNameIndex) continue;
    list.names.push_back(grid[r][static_cast<std::size_t>(columns.nGroupNameIndex)]);
    list.rows.push_back(grid[r]);
  }
  return list;
}

std::optional<std::string> qzrFundPortfolioCell(const std::vector<std::string>& row, int64_t column) {
  if (column < 0 || column >= static_cast<int64_t>(row.size())) return std::nullopt;
  return row[static_cast<std::size_t>(column)];
}

sys::Value qzrFundPortfolioMembers(std::string_view text) {
  sys::Value members = sys::Value::array();
  for (const std::string& piece : sys::split(text, ",")) {
    if (piece.empty()) continue;
    const auto parts = sys::split(piece, "&");
    if (parts.size() < 3) continue;
    sys::Value member = sys::Value::object();
    // parts[0] is dropped: "a&000001&40" gives the code "000001" and the weight "40", both kept as
    // text.
    member[kFundZHCode] = parts[1];
    member[kFundZHWeight] = parts[2];
    members.push_back(std::move(member));
  }
  return members;
}

// The pointer leads into order itself, so it holds just while that dictionary lives and its list
// is not replaced.
const sys::Value* qzrFundPortfolioMemberList(const sys::Value* order) {
  if (!order || !order->is_object() || !order->contains(kFundZHStockList)) return nullptr;
  const sys::Value& list = order->at(kFundZHStockList);
  return list.is_array() ? &list : nullptr;
}

std::string qzrFundPortfolioCodes(const sys::Value& members) {
  std::string codes;
  if (!members.is_array()) return codes;
  for (const auto& member : members) codes += sys::dictText(member, kFundZHCode) + ";";
  return codes;
}

std::optional<std::vector<int64_t>> qzrFundPortfolioAmounts(std::string_view total, const sys::Value& members) {
  const auto amount = qzrFundAmount::fromText(total);
  if (!amount || !members.is_array()) return std::nullopt;
  // The total as an integer of 10^decimals: "1234567.89" -> 123456789 at 2 decimals.
  const std::string text = amount->text();
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  if (fraction.size() > kPortfolioMaxDecimals || whole.size() > kPortfolioMaxDigits) return std::nullopt;
  __int128 units = 0, scale = 1;
  for (char c : whole + fraction) units = units * 10 + (c - '0');
  for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  std::vector<int64_t> cents;
  for (const auto& member : members) {
    // A negative weight counts as 0; the member still gets an entry, so the result keeps one
    // amount per member.
    const int weight = std::max(0, sys::intValue(sys::dictTextOrInteger(member, kFundZHWeight)));
    // cents = units / scale x 100 x weight / 100, rounded half up.
    const __int128 numerator = units * weight;
    // A total of 100.05 at weight 50 has units 10005 and scale 100: (500250 x 2 + 100) / 200 =
    // 5003, so 50.025 becomes 50.03. The factor 100 for cents and the percent divisor cancel out.
    cents.push_back(static_cast<int64_t>((numerator * 2 + scale) / (scale * 2)));
  }
  return cents;
}

std::string qzrFundCentsText(int64_t cents) {
  char text[32];
  // The sign is written apart because -5 / 100 is 0 and would lose it: -5 gives "-0.05".
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>((cents < 0 ? -cents : cents) / 100),
                static_cast<long long>((cents < 0 ? -cents : cents) % 100));
  return text;
}

std::string qzrFundGridLines(qzrNewMSParse& answer) {
  const auto grid = answer.GetArrayByName("Grid");
  std::string text;
  if (grid.empty()) return text;
  const auto& titles = grid[0];
  for (std::size_t r = 1; r < grid.size(); ++r)
    for (std::size_t c = 0; c < grid[r].size() && c < titles.size(); ++c) text += titles[c] + ":" + grid[r][c] + "\r\n";
  return text;
}
