// What the portfolio pages share: the ten columns a portfolio list (25024) announces and its
// rows, the member text ("a&000001&40,a&000002&60") as a member list, the portfolio order
// dictionary's keys, the batch amounts in whole cents, and an answer grid as
// "title:value" lines.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/value.h"

class qzrNewMSParse;

// Keys of the portfolio order dictionary and of a member.
inline constexpr const char* kFundZHStockList = "qzrStockList";
inline constexpr const char* kFundZHVolume = "qzrVolume";
inline constexpr const char* kFundZHGroupName = "qzrGroupName";
inline constexpr const char* kFundZHCode = "qzrCode";
inline constexpr const char* kFundZHWeight = "qzrQZ";

// The columns of a portfolio list answer; -1 when the answer has no such column.
struct qzrFundPortfolioColumns {
  int64_t nProductIndex = -1, nGroupCodeIndex = -1, nGroupNameIndex = -1, nGroupStockIndex = -1, nLatestIndex = -1;
  int64_t nGroupTypeIndex = -1, nInitDateIndex = -1, nUpdateDateIndex = -1, nRiskWarningIndex = -1, nAmountIndex = -1;

  // Every index -1, then read from the answer (absent or empty field: -1).
  void Read(qzrNewMSParse& answer);
};

// The rows a list answer gives: nothing without a name column; else rows 1 to the last that
// have more cells than the name column, with their names.
struct qzrFundPortfolioList {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};
std::optional<qzrFundPortfolioList> qzrFundPortfolioRows(qzrNewMSParse& answer, const qzrFundPortfolioColumns& columns);

// The cell of a column: nothing when the column is -1 or outside the row.
std::optional<std::string> qzrFundPortfolioCell(const std::vector<std::string>& row, int64_t column);

// The member list of a member text: an array (never null) of {"qzrCode", "qzrQZ"} in text
// order; empty pieces and pieces of fewer than three "&" parts are skipped.
sys::Value qzrFundPortfolioMembers(std::string_view text);
// The member list of a portfolio order dictionary, or nullptr when it has none.
const sys::Value* qzrFundPortfolioMemberList(const sys::Value* order);
// The members' codes, each followed by ";".
std::string qzrFundPortfolioCodes(const sys::Value& members);

// Each member's share of a total amount in whole cents: total x weight / 100, rounded half
// up to the cent, each by itself (weights of 33/33/33 of 100 give 33.00 each). Nothing when
// the total is no decimal amount.
std::optional<std::vector<int64_t>> qzrFundPortfolioAmounts(std::string_view total, const sys::Value& members);
// Cents as a money text with two decimals ("1234.50").
std::string qzrFundCentsText(int64_t cents);

// An answer's Grid as lines: row 0 gives the titles; each later row adds "title:value\r\n"
// for every column both it and the title row have. Empty for an empty Grid.
std::string qzrFundGridLines(qzrNewMSParse& answer);
