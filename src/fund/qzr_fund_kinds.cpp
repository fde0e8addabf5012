/*
 * Maps a message ID to the constant row that describes its order form. Both public lookups go
 * through fundKindIn, one for the subscription, purchase and redemption form and one for the
 * on-exchange and money-market form, and the amount caption is chosen from the operation held in
 * the latter's row. The tables are constexpr, so a returned pointer stays valid for the whole run
 * and must not be freed.
 */
#include "fund/qzr_fund_kinds.h"

#include <cstddef>

namespace {

constexpr qzrFundRGSGKind kFundRGSGKinds[] = {
    {4001, 12710, "基金认购", "查可认购基金", "认购金额", "请输入认购金额", "查询可以认购基金", nullptr, "认购", "664", "144",
     false, false},
    {4002, 12711, "基金申购", "查可申购基金", "申购金额", "请输入申购金额", "查询可以申购基金", nullptr, "申购", "665", "139",
     false, false},
    {4003, 12712, "基金赎回", "查可赎回基金", "赎回份额", "请输入赎回份额", "查询可以赎回基金", "可用份额", "赎回", "137", "140",
     true, false},
    {50122, 0, "产品认购", "查可认购产品", "认购金额", "请输入认购金额", "查询可以认购产品", nullptr, "认购", "353", "144", false,
     true},
    {50123, 0, "产品申购", "查可申购产品", "申购金额", "请输入申购金额", "查询可以申购产品", nullptr, "申购", "354", "139", false,
     true},
    {50124, 0, "产品赎回", "查可赎回产品", "赎回份额", "请输入赎回份额", "查询可以赎回产品", "可用份额", "赎回", "137", "140", true,
     true},
};

using CN = qzrFundCNOperation;

constexpr qzrFundCNKind kFundCNKinds[] = {
    {4004, 12720, "场内基金认购", "150", "146", CN::Subscribe, true},
    {4005, 12721, "场内基金申购", "150", "147", CN::Purchase, true},
    {4006, 12722, "场内基金赎回", "151", "148", CN::Redeem, true},
    {50002, 0, "货币基金认购", "150", nullptr, CN::Subscribe, false},
    {12760, 50003, "货币基金申购", "150", "590", CN::Purchase, false},
    {12761, 50004, "货币基金赎回", "151", "591", CN::Redeem, false},
    {12728, 0, "", "150", nullptr, CN::None, false},
    {12729, 0, "", "151", nullptr, CN::None, false},
};

// The first match wins, on either ID: 12710 gives the row of 4001 through otherId. The test for 0
// keeps an id of 0 from matching rows that have a single ID, such as 50122; it gives nullptr
// instead.
template <class Kind, std::size_t N>
const Kind* fundKindIn(const Kind (&kinds)[N], int64_t id) {
  for (const auto& kind : kinds)
    if (kind.id == id || (kind.otherId != 0 && kind.otherId == id)) return &kind;
  return nullptr;
}

}  // namespace

const qzrFundCNKind* qzrFundCNKindOf(int64_t id) { return fundKindIn(kFundCNKinds, id); }

const char* qzrFundCNAmountCaption(qzrFundCNOperation operation) {
  switch (operation) {
    case qzrFundCNOperation::Subscribe: return "认购金额";
    case qzrFundCNOperation::Purchase: return "申购金额";
    case qzrFundCNOperation::Redeem: return "赎回份额";
    case qzrFundCNOperation::None: break;
  }
  return "";
}

const qzrFundRGSGKind* qzrFundRGSGKindOf(int64_t id) { return fundKindIn(kFundRGSGKinds, id); }
