#include "fund/qzr_fund_kinds.h"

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

}  // namespace

const qzrFundRGSGKind* qzrFundRGSGKindOf(int64_t id) {
  for (const auto& kind : kFundRGSGKinds)
    if (kind.id == id || (kind.otherId != 0 && kind.otherId == id)) return &kind;
  return nullptr;
}
