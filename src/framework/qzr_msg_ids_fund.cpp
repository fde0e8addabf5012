// The fund branch: the fund menus, order forms, queries, portfolio pages and the
// suitability check.
#include <algorithm>
#include <iterator>

#include "core/qzr_jy_login_info.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"

using sys::Param;

namespace qzrmsg {
namespace {

constexpr gfx::Size kFundPopover{500, 400};
// The fixed-investment plan's ten rows under the title end 424 points down: its pop-over holds
// them whole, with room for the tablet's row of order buttons under them.
constexpr gfx::Size kFundPlanPopover{500, 480};

void setFundCode(const RowCall& c) {
  std::string code = stockCodeOf(c.w);
  if (!code.empty()) set(c.page, "setCurStockCode:", code);
}

PageRow formRow(std::vector<IdRange> ids, std::string cls, std::string type, bool keep,
                std::function<void(const RowCall&)> setup = {}) {
  PageRow row{std::move(ids), std::move(cls), kQzrTabTrade, std::move(type), keep, Show::Popover, kFundPopover};
  row.setup = std::move(setup);
  return row;
}

PageRow pushRow(std::vector<IdRange> ids, std::string cls, std::function<void(const RowCall&)> setup = {}) {
  PageRow row{std::move(ids), std::move(cls), kQzrTabTrade, "-2", false};
  row.setup = std::move(setup);
  return row;
}

int64_t intOf(const Param& p) { return p.isInt() ? p.asInt() : sys::longLongValue(p.asText()); }

// The forms that subscribe or buy: both fund ID sets, on and off the exchange, the
// fixed-investment plans, the portfolio purchase and the portfolio member purchase.
constexpr int64_t kSuitabilityGatedIds[] = {4001, 4002, 4004, 4005, 12710, 12711, 12720, 12721,
                                            4024, 4039, 4036, 4040, 4041};

// Starts the suitability check of `id` (4032, 4033); `next` opens once it passes, with the
// given message words.
bool startSuitabilityCheck(int64_t id, int64_t next, const Param& nextW, const Param& nextL) {
  // The check object keeps itself alive through its own request until it is answered.
  auto check = sys::ClassRegistry::shared().create("qzrFundFxVC");
  if (!check) return false;
  objectCall(*check, "setM_nMsgID:", {id});
  objectCall(*check, "setRequestID:", {"188"});
  objectCall(*check, "setNChangeMsgID:", {next});
  objectCall(*check, "setChangeWParam:", {nextW});
  objectCall(*check, "setChangeLParam:", {nextL});
  objectCall(*check, "setRequestBody:", {Param(check)});
  objectCall(*check, "Dorequest");
  return true;
}

}  // namespace

const std::vector<PageRow>& fundRows() {
  static const std::vector<PageRow> rows = [] {
    std::vector<PageRow> r;
    {
      PageRow row{{4000}, "qzrUIFuctionListViewController", kQzrTabTrade, "4000", true};
      row.setup = [](const RowCall& c) {
        if (auto page = dynamic_cast<qzrUIFuctionListViewController*>(&c.page)) {
          // The fund menu: titled after what it holds, as its grid cell names it.
          page->SetTitle("基金交易");
          page->setProfileName("qzrUITradeFundListSetting");
        }
      };
      r.push_back(row);
    }
    {
      PageRow row{{4199}, "qzrUIFuctionListViewController", kQzrTabTrade, "4199", true};
      row.setup = [](const RowCall& c) {
        if (auto page = dynamic_cast<qzrUIFuctionListViewController*>(&c.page))
          page->setProfileName("qzrUIFundTradeListSetting");
      };
      row.afterShow = [](const RowCall& c) {
        if (auto page = dynamic_cast<qzrUIFuctionListViewController*>(&c.page)) page->SetTitle("开放式基金");
      };
      r.push_back(row);
    }
    r.push_back(formRow({{4001, 4003}, {12710, 12712}}, "qzrUIFoundSGOrRG", "-2", true, setFundCode));
    r.push_back(formRow({{4004, 4006}, {12720, 12722}}, "qzrUIFundCNTradeVC", "-2", false, setFundCode));
    r.push_back(pushRow({{4007, 4009}, {4011, 4013}, 4023, 4025, 4027, 4030, 4038, 4043, 4044, 4046, 4048,
                         {4052, 4057}, 4063, 4065, {12800, 12802}, {12823, 12825}, 12828},
                        "qzrUIFountSearchWTVC"));
    r.push_back(pushRow({4010, 4020, 4045, 4064, 12840, 12841}, "QZRUIDateViewController"));
    r.push_back(pushRow({4014, 12715}, "qzrUIFoundHKVC", [](const RowCall& c) {
      auto parts = sys::split(c.w.asText(), "|");
      if (!c.w.isText() || parts.size() != 3) return;
      if (!parts[0].empty()) set(c.page, "setNsJJGSDM:", parts[0]);
      if (!parts[1].empty()) set(c.page, "setNsJJGSMC:", parts[1]);
      if (!parts[2].empty()) set(c.page, "setNReturn:", sys::intValue(parts[2]));
    }));
    r.push_back(pushRow({4015, 12713}, "qzrUIFundFHVC"));
    // The fund menus' sign-up entries of the timed transfer and the cash product.
    r.push_back(pushRow({4026}, "QZRFundSearchPlansTransVC"));
    r.push_back(pushRow({4028}, "QZRFundCashProdSignViewController"));
    r.push_back(pushRow({4035}, "qzrUIFundFHVC", [](const RowCall& c) {
      if (!stockCodeOf(c.w).empty()) set(c.page, "setPStock:", c.w);
    }));
    r.push_back(formRow({4021, 12714}, "qzrUIFundZHVC", "-2", false, setFundCode));
    r.push_back(formRow({4022}, "qzrUIFundCFVC", "-2", false, setFundCode));
    r.push_back(formRow({4024, 4039}, "QZRUIFundDTKHVC", "-2", false, [](const RowCall& c) {
      if (!c.w.isNone()) set(c.page, "setPDefaultDateDict:", c.w);
    }));
    r.back().popover = kFundPlanPopover;
    r.push_back(formRow({4036}, "QZRUIFundZHSGViewController", "4036", false, [](const RowCall& c) {
      set(c.page, "setNCurrentIndex:", intOf(c.w));
      set(c.page, "setBShowAll:", intOf(c.l) != 1);
    }));
    r.push_back(formRow({4037}, "qzrUIFundZHSHViewController", "4037", false, [](const RowCall& c) {
      if (!c.w.isNone()) set(c.page, "setAyFundCode:", c.w);
    }));
    r.push_back(formRow({4040, 4041}, "qzrUIFundZHSGSearchViewController", "-2", false, [](const RowCall& c) {
      if (!c.w.isNone()) set(c.page, "setAyFundCode:", c.w);
    }));
    r.push_back(formRow({4042}, "qzrUIFundZHInfoViewController", "4042", false, [](const RowCall& c) {
      set(c.page, "setNCurrentIndex:", intOf(c.w));
      set(c.page, "setBShowAll:", false);
    }));
    return r;
  }();
  return rows;
}

}  // namespace qzrmsg

bool QZRUIBaseVCMsg::NeedsFundSuitabilityCheck(int64_t id) {
  using namespace qzrmsg;
  if (std::find(std::begin(kSuitabilityGatedIds), std::end(kSuitabilityGatedIds), id) == std::end(kSuitabilityGatedIds))
    return false;
  // Without an ordinary session the trading gate asks for the login first; a session the
  // check has passed (assessed and signed) goes straight to the form.
  const auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  return session && !session->bCheckFXCP();
}

bool QZRUIBaseVCMsg::OnTradeFundMsg(int64_t id, const Param& w, const Param& l) {
  using namespace qzrmsg;
  if (id != 4000 && id != 4199 && !qzrTradeLogin(id, w, l, 0)) return true;
  if (id == 4032 || id == 4033)
    return startSuitabilityCheck(id, w.isInt() ? w.asInt() : sys::longLongValue(w.asText()), Param(),
                                 Param(int64_t{0}));
  if (NeedsFundSuitabilityCheck(id)) {
    // Whatever path asked for the form (a list row, a web link, a menu), an order form that
    // subscribes or buys opens only after the check, with the words the path gave (the
    // check keeps a stock record alive until then). Without the check's class nothing can
    // assess the customer, and the form stays shut.
    startSuitabilityCheck(4033, id, w, l);
    return true;
  }
  if (auto* row = findRow(fundRows(), id)) return openRow(*row, id, w, l);
  return false;
}
