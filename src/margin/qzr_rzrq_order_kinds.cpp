/*
 * Keeps what differs between the order kinds in one constant table and finds a row by either of
 * its two IDs. The row returned lives in static storage, so callers may keep the pointer and must
 * not free it.
 */
#include "margin/qzr_rzrq_order_kinds.h"

#include <iterator>

namespace {

constexpr qzrRZRQOrderKind kRZRQOrderKinds[] = {
    {3922, 15010, "普通买入", true, "1", "qzrUITradeRZRQBuyStock", true, "", "402", "UsableIndex", "资金", "约买", 3923},
    {3923, 15011, "普通卖出", false, "2", "qzrUITradeRZRQSaleStock", false, "403", "402", "UsableIndex", "资金", "约卖",
     3922},
    {3924, 15012, "融资买入", true, "3", "qzrUITradeRZRQRZBuyStock", false, "415", "406", "fzzjeindex", "金额", "约买",
     3925},
    {3925, 15013, "融券卖出", false, "4", "qzrUITradeRZRQRQBuyStock", false, "416", "406", "fzzjeindex", "专户", "约卖",
     3924},
    {3926, 15014, "买券还券", true, "5", "qzrUITradeRZRQBuyStock", true, "408", "408", "", "合约", "约买", 3927},
    {3927, 15015, "卖券还款", false, "6", "qzrUITradeRZRQSaleStock", false, "403", "406", "fzzjeindex", "负债", "约卖",
     3926},
};

}  // namespace

const qzrRZRQOrderKind* qzrRZRQOrderKindOf(int64_t id) {
  for (const auto& kind : kRZRQOrderKinds)
    if (kind.id == id || kind.twin == id) return &kind;
  return nullptr;
}

// Both IDs of a row give the same opposite: 3924 and 15012 each yield 3925, never 15013.
int64_t qzrRZRQOppositeId(int64_t id) {
  const qzrRZRQOrderKind* kind = qzrRZRQOrderKindOf(id);
  return kind ? kind->opposite : 0;
}
