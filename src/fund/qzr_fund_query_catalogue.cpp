/*
 * Keeps one table that ties fund page ids to the request they send, and answers questions about an
 * id from it. The action, title and one-page lookups go through qzrFundQueryFor, which scans the
 * rows of qzrFundQueryCatalogue, so a new page id needs a row there. The action is the one value
 * that may come from elsewhere: the ETF withdraw row asks the system configuration on each call
 * before it falls back to the table.
 */
#include "fund/qzr_fund_query_catalogue.h"

#include <algorithm>

#include "core/qzr_systerm_config.h"

namespace {

using Kind = qzrFundQueryKind;
using Source = qzrFundQuerySource;

qzrFundQuery fundQuery(std::vector<int64_t> ids, const char* action, const char* title,
                       std::vector<qzrFundQueryField> fields = {}) {
  return {std::move(ids), Kind::Fixed, action, title, std::move(fields), false};
}

// An empty action text turns the row into Kind::None, for which qzrFundQueryActionFor gives "".
// The row of 50122 is made this way, while that of 50125 with "134" is Fixed.
qzrFundQuery fundOnePage(std::vector<int64_t> ids, const char* action, const char* title,
                         std::vector<qzrFundQueryField> fields = {}) {
  qzrFundQuery row{std::move(ids), action[0] ? Kind::Fixed : Kind::None, action, title, std::move(fields), true};
  return row;
}

const qzrFundQueryField kFundDirection{"Direction", "1"};

}  // namespace

const std::vector<qzrFundQuery>& qzrFundQueryCatalogue() {
  // Built on the first call; the initialization of a function static is thread-safe since C++11.
  // The vector is const and not changed afterwards, which keeps the row pointers from
  // qzrFundQueryFor valid.
  static const std::vector<qzrFundQuery> rows = [] {
    // Ids in one row share action, title and fields. Rows may ask the same action and differ in a
    // field alone: 13462 and 13463 both ask 6015, with OPERATION 0 and 1. The row of 4348 and
    // 14040 is written out because neither helper makes an EtfWithdraw kind.
    std::vector<qzrFundQuery> r = {
        fundQuery({3822, 12342}, "117", ""),
        fundQuery({4007, 12801, 50071}, "134", "委托查询"),
        fundQuery({4008, 12800, 13440, 50068}, "157", "委托撤单", {kFundDirection}),
        fundQuery({4009, 12824}, "145", "基金查询"),
        fundQuery({4010, 12841}, "136", "历史成交"),
        fundQuery({4011, 12802, 50069}, "137", "持仓基金"),
        fundQuery({4012, 12823}, "149", "开户基金"),
        fundQuery({4013}, "154", "基金开户"),
        fundQuery({4015}, "137", "分红设置"),
        fundQuery({4020, 12840, 50072}, "135", "历史委托"),
        fundQuery({4023}, kQzrFundPlanListAction, "已定投查询"),
        fundQuery({4025}, "556", ""),
        fundQuery({4027}, "554", ""),
        fundQuery({4030}, "558", ""),
        fundQuery({4038}, "616", "基金定投"),
        fundQuery({4043, 12825}, "154", "基金公司"),
        fundQuery({4044}, "635", "LOF当日成交"),
        fundQuery({4045}, "636", "LOF历史委托"),
        fundQuery({4046}, "637", "LOF当日委托"),
        fundQuery({4047}, "637", "LOF撤单"),
        fundQuery({4048, 12828}, "189", "基金客户风险等级"),
        fundQuery({4052}, "356", "理财撤单", {kFundDirection}),
        fundQuery({4053}, "355", "理财份额查询"),
        fundQuery({4054}, "356", "理财当日委托查询"),
        fundQuery({4055}, "137", "基金转换"),
        fundQuery({4056}, "191", "评测可购买基金"),
        fundQuery({4057}, kQzrFundPlanListAction, "基金定投"),
        fundQuery({4059, 12742}, kQzrFundPlanListAction, ""),
        fundQuery({4063}, "352", "产品代码查询"),
        fundQuery({4064}, "634", "LOF历史成交"),
        fundQuery({4065}, "639", "当日成交"),
        fundQuery({4066}, "664", ""),
        fundQuery({4067}, "665", ""),
        fundQuery({4068}, "10213", ""),
        {{4348, 14040}, Kind::EtfWithdraw, "522", "查撤委托", {}, false},
        fundQuery({12804}, "637", "委托撤单"),
        fundQuery({12805}, "637", ""),
        fundQuery({12806, 50005}, "593", "查撤委托"),
        fundQuery({12822}, "635", ""),
        fundQuery({12830}, "6020", ""),
        fundQuery({12842}, "530", "现金保留额度"),
        fundQuery({12843}, "541", "客户参与状态"),
        fundQuery({13450}, "677", "日版综合查询"),
        fundQuery({13451}, "678", "周版综合查询"),
        fundQuery({13461}, "6016", ""),
        fundQuery({13462}, "6015", "", {{"OPERATION", "0"}}),
        fundQuery({13463}, "6015", "", {{"OPERATION", "1"}}),
        fundQuery({13464}, "6017", ""),
        fundQuery({19014, 19016, 50207, 50208, 50209}, "536", ""),
        fundQuery({19051}, "581", "", {{"Account", "", Source::CardAccount}}),
        fundQuery({19052}, "571", "", {{"FUNDCODE", ""}, {"JJDJGSDM", ""}}),
        fundQuery({19053}, "137", ""),
        fundQuery({19100, 50206}, "530", "查询状态"),
        fundQuery({19101, 19102}, "530", ""),
        fundQuery({19103}, "536", "预约取款撤单"),
        fundQuery({50070}, "674", "资产净比"),
        fundQuery({50073}, "136", "委托确认"),
        fundQuery({50105}, "637", "委托撤单", {kFundDirection}),
        fundQuery({50106}, "637", "查询委托"),
        fundQuery({50107}, "635", "查询成交"),
        fundOnePage({50122, 50123, 50124, 50132}, "", ""),
        fundOnePage({50125}, "134", "委托查询"),
        fundOnePage({50126}, "157", "委托撤单", {kFundDirection}),
        fundOnePage({50128}, "136", "历史成交"),
        fundOnePage({50129}, "137", "持仓产品"),
        fundOnePage({50133}, "137", "分红设置"),
        fundQuery({50135}, "10", "青岚客户账号查询",
                  {{"Account", "", Source::CardAccount}, {"password", "", Source::CardPassword}}),
        fundOnePage({50137}, "135", "历史委托"),
    };
    return r;
  }();
  return rows;
}

// Linear search in which the first row wins: an id repeated in a later row would not be reached
// there.
const qzrFundQuery* qzrFundQueryFor(int64_t id) {
  for (const auto& row : qzrFundQueryCatalogue())
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return &row;
  return nullptr;
}

// Callers have to tell two empty results apart: no value means an unknown id, an empty string a
// known id that sends nothing.
std::optional<std::string> qzrFundQueryActionFor(int64_t id) {
  const qzrFundQuery* row = qzrFundQueryFor(id);
  if (!row) return std::nullopt;
  switch (row->kind) {
    case Kind::None: return std::string();
    case Kind::EtfWithdraw:
      // Without a configuration object, or with an empty setting in it, the row's own 522 is used.
      if (auto config = QZRCSystermConfig::existingShareClass(); config && !config->etfWithdrawAction().empty())
        return config->etfWithdrawAction();
      return std::string(row->action);
    case Kind::Fixed: break;
  }
  return std::string(row->action);
}

// An unknown id and a row without a fixed title both give "", so the result does not show whether
// the id is in the catalogue.
std::string qzrFundQueryTitle(int64_t id) {
  const qzrFundQuery* row = qzrFundQueryFor(id);
  return row ? row->title : "";
}

bool qzrFundQueryIsOnePage(int64_t id) {
  const qzrFundQuery* row = qzrFundQueryFor(id);
  return row && row->onePage;
}
