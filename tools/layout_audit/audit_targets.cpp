#include "audit_targets.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_msg_tables.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/view_controller.h"

namespace {

// The tab buttons carry the tag 1024 plus their index.
constexpr const char* kHomeTab = "tap 1024";
constexpr const char* kQuotesTab = "tap 1025";
constexpr const char* kTradeTab = "tap 1026";
constexpr const char* kInfoTab = "tap 1027";
constexpr const char* kServiceTab = "tap 1028";

// One security of each family qzr-sim carries, whose quote page is opened on both devices:
// every family's figures on their own scale and layout.
struct AuditFamily {
  const char* name;
  const char* code;
};
constexpr AuditFamily kAuditFamilies[] = {
    {"a-share", "600000"},       {"index", "999999"},        {"repo", "131810"},
    {"fund-exchange", "510050"}, {"fund-open", "160105"},     {"fund-money", "519888"},
    {"fund-0x4601", "159915"},   {"fund-money-exchange", "511880"},
    {"hong-kong", "00700"},      {"hong-kong-110", "00005"}, {"hong-kong-gem", "08001"},
    {"hong-kong-index", "HSI"},  {"futures", "IF2612"},      {"futures-0x4660", "TF2612"},
    {"outer-index", "NDX"},      {"outer-futures", "CL2612"}, {"outer-0x5100", "AU2612"},
    {"outer-0x5f40", "HSI2612"}, {"forex", "USDCNY"},        {"precious-metal", "AG9999"},
};

// The quote page of each family as the hub opens it (message 3300 with the security): the
// phone's intraday page, the tablet quote page's detail panel.
std::vector<AuditTarget> auditFamilyTargets() {
  std::vector<AuditTarget> rows;
  for (const AuditFamily& family : kAuditFamilies) {
    rows.push_back({.page = std::string("qzrUIFenShiViewController_iphone#") + family.name,
                    .className = "qzrUIFenShiViewController_iphone", .id = 3300, .stock = AuditStock::Code,
                    .code = family.code, .devices = kAuditPhone});
    rows.push_back({.page = std::string("QZRUIReportViewController#") + family.name,
                    .className = "QZRUIReportViewController", .id = 3300, .stock = AuditStock::Code,
                    .code = family.code, .devices = kAuditTablet});
  }
  return rows;
}

}  // namespace

const std::vector<AuditTarget>& auditTargets() {
  static const std::vector<AuditTarget> targets = [] {
    std::vector<AuditTarget> list = {
      // ---- the tabs
      {.page = "qzrHomePageViewController_iphone", .className = "qzrHomePageViewController_iphone", .steps = kHomeTab,
       .devices = kAuditPhone},
      {.page = "qzrMenuViewController_iphone", .className = "qzrMenuViewController_iphone", .steps = kQuotesTab,
       .devices = kAuditPhone},
      {.page = "qzrZXCenterViewController_iphone", .className = "qzrZXCenterViewController_iphone", .steps = kInfoTab,
       .devices = kAuditPhone},
      {.page = "qzrUIServiceCenterViewController", .className = "qzrUIServiceCenterViewController",
       .steps = kServiceTab, .devices = kAuditPhone},
      {.page = "QZRUIReportViewController", .className = "QZRUIReportViewController", .steps = kQuotesTab,
       .devices = kAuditTablet},
      {.page = "qzrZXCenterViewController", .className = "qzrZXCenterViewController", .steps = kInfoTab,
       .devices = kAuditTablet},
      {.page = "qzrUIServiceCenterViewController_iPad", .className = "qzrUIServiceCenterViewController_iPad",
       .steps = kServiceTab, .devices = kAuditTablet},
      // ---- quotes
      {.page = "qzrUIReportViewController_iphone", .className = "qzrUIReportViewController_iphone",
       .steps = "tap 96,548\nwait text \"沪深市场\"\ntap \"沪深市场\"\nwait text \"沪深A股\"\ntap \"沪深A股\"\nwait text \"上证A股\"\ntap \"上证A股\"",
       .devices = kAuditPhone},
      {.page = "qzrUIFenShiViewController_iphone", .className = "qzrUIFenShiViewController_iphone", .id = 3300,
       .stock = AuditStock::Share, .devices = kAuditPhone},
      {.page = "qzrUIFenShiViewController_iphone#kline", .className = "qzrUIFenShiViewController_iphone", .id = 3300,
       .stock = AuditStock::Share, .steps = "swipe 300,350 20,350", .devices = kAuditPhone},
      {.page = "qzrUIFenShiViewController_iphone#index", .className = "qzrUIFenShiViewController_iphone", .id = 3300,
       .stock = AuditStock::Index, .devices = kAuditPhone},
      // The landscape chart, turned as a customer turns the phone to see it.
      {.page = "qzrUIHQHoriViewController_iphone", .className = "qzrUIHQHoriViewController_iphone", .id = 3300,
       .stock = AuditStock::Share, .steps = "rotate", .devices = kAuditPhone},
      {.page = "qzrUIHisTrendViewController", .className = "qzrUIHisTrendViewController", .id = 3400,
       .word = R"({"qzrHisDate": "{day}", "qzrStock": {stock}})"},
      {.page = "qzrUserStockEditViewController", .className = "qzrUserStockEditViewController", .id = 3303},
      {.page = "qzrUISearchStockViewController", .className = "qzrUISearchStockViewController", .id = 3302,
       .devices = kAuditPhone},
      {.page = "qzrUISearchStockViewController_iPad", .className = "qzrUISearchStockViewController_iPad", .id = 3302,
       .devices = kAuditTablet},
      // The tablet's F10 items: a long press on the detail panel's F10 opens them in a pop-over
      // of 600 x 680 (no phone page opens them).
      {.page = "qzrStockF10ViewController", .className = "qzrStockF10ViewController", .stock = AuditStock::News,
       .devices = kAuditTablet, .made = true, .popoverWidth = 600, .popoverHeight = 680},
      // The tablet detail panel's F9 and F10: web pages over the whole screen.
      {.page = "qzrWebViewController#F9", .className = "qzrWebViewController", .id = 3608, .stock = AuditStock::News,
       .devices = kAuditTablet},
      {.page = "qzrWebViewController#F10", .className = "qzrWebViewController", .id = 3607, .stock = AuditStock::News,
       .devices = kAuditTablet},
      // ---- information and web pages
      // An article from the start page's news list.
      {.page = "qzrZXContentViewController", .className = "qzrZXContentViewController",
       .steps = "tap \"两市早盘震荡走高 科技板块领涨\"", .devices = kAuditPhone},
      {.page = "qzrZXContentViewController", .className = "qzrZXContentViewController",
       .steps = "tap \"券商板块午前持续走强\"", .devices = kAuditTablet},
      {.page = "qzrWebViewController", .className = "qzrWebViewController", .id = 5806},
      {.page = "qzrWebInfoContentViewController", .className = "qzrWebInfoContentViewController", .id = 10061,
       .word = "type=1&&url=/service/index.htm"},
      {.page = "QzrViewController", .className = "QzrViewController", .id = 3101},
      // ---- trading
      {.page = "qzrUIStockBuySellViewController#buy", .className = "qzrUIStockBuySellViewController", .id = 12310},
      {.page = "qzrUIStockBuySellViewController#sell", .className = "qzrUIStockBuySellViewController", .id = 12311},
      {.page = "qzrUITradeWithDrawViewController", .className = "qzrUITradeWithDrawViewController", .id = 3805},
      {.page = "qzrUITradeSearchViewController#funds", .className = "qzrUITradeSearchViewController", .id = 12360},
      {.page = "qzrUITradeSearchViewController#holdings", .className = "qzrUITradeSearchViewController", .id = 12342},
      {.page = "qzrUITradeWithDrawViewController#orders", .className = "qzrUITradeWithDrawViewController", .id = 12341},
      // A holding's row detail: over the list on a phone, a pop-over page on a tablet.
      {.page = "qzrUITradeSearchViewController#detail", .className = "qzrUITradeSearchViewController", .id = 12342,
       .steps = "tap \"浦发银行\"\ntap \"详细\"", .devices = kAuditPhone},
      {.page = "qzrUIListDetailViewController", .className = "qzrUIListDetailViewController", .id = 12342,
       .steps = "tap \"浦发银行\"\ntap \"详细\"", .devices = kAuditTablet},
      {.page = "QZRUIDateViewController", .className = "QZRUIDateViewController", .id = 12385},
      {.page = "qzrUIChangePWViewController", .className = "qzrUIChangePWViewController", .id = 12312},
      {.page = "qzrUIBankDealerViewController", .className = "qzrUIBankDealerViewController", .id = 12330},
      {.page = "qzrUIAddAccountViewController", .className = "qzrUIAddAccountViewController", .id = 10403},
      // The trading tab, logged in.
      {.page = "qzrNineCellViewController", .className = "qzrNineCellViewController", .steps = kTradeTab,
       .devices = kAuditPhone},
      {.page = "qzrUITradeViewController_iPad", .className = "qzrUITradeViewController_iPad", .steps = kTradeTab,
       .devices = kAuditTablet},
      {.page = "qzrUIFuctionListViewController", .className = "qzrUIFuctionListViewController", .id = 4000},
      // ---- service and settings (after the trading login: some ask for the phone verification)
      {.page = "qzrBaseSetViewController#5802", .className = "qzrBaseSetViewController", .id = 5802},
      {.page = "qzrBaseSetViewController#5803", .className = "qzrBaseSetViewController", .id = 5803},
      {.page = "qzrBaseSetViewController#5807", .className = "qzrBaseSetViewController", .id = 5807},
      {.page = "qzrBaseSetViewController#5810", .className = "qzrBaseSetViewController", .id = 5810},
      {.page = "qzrBaseSetViewController#5815", .className = "qzrBaseSetViewController", .id = 5815},
      {.page = "qzrBaseSetViewController#5818", .className = "qzrBaseSetViewController", .id = 5818},
      {.page = "qzrCommRequstViewController", .className = "qzrCommRequstViewController", .id = 5808},
      {.page = "qzrUIAddOrDelectServerViewController", .className = "qzrUIAddOrDelectServerViewController",
       .id = 5812},
      // The push-news receive time: the phone's page, the tablet service centre's view.
      {.page = "qzrRMQESettingViewController", .className = "qzrRMQESettingViewController",
       .id = kQzrPushNewsSettingsMsg, .devices = kAuditPhone},
      {.page = "qzrUIServiceCenterViewController_iPad#push-news",
       .className = "qzrUIServiceCenterViewController_iPad", .steps = "tap 1028\ntap \"速递设置\"",
       .devices = kAuditTablet},
      // ---- funds
      {.page = "qzrUIFuctionListViewController#funds", .className = "qzrUIFuctionListViewController", .id = 4199},
      {.page = "qzrUIFoundSGOrRG", .className = "qzrUIFoundSGOrRG", .id = 4002},
      {.page = "qzrUIFundCNTradeVC", .className = "qzrUIFundCNTradeVC", .id = 4004},
      {.page = "qzrUIFountSearchWTVC", .className = "qzrUIFountSearchWTVC", .id = 4008},
      {.page = "QZRUIDateViewController#funds", .className = "QZRUIDateViewController", .id = 4010},
      {.page = "qzrUIFoundHKVC", .className = "qzrUIFoundHKVC", .id = 4014},
      {.page = "qzrUIFundFHVC", .className = "qzrUIFundFHVC", .id = 4015},
      {.page = "qzrUIFundZHVC", .className = "qzrUIFundZHVC", .id = 4021},
      {.page = "qzrUIFundCFVC", .className = "qzrUIFundCFVC", .id = 4022},
      {.page = "QZRUIFundDTKHVC", .className = "QZRUIFundDTKHVC", .id = 4024},
      {.page = "QZRUIFundZHSGViewController", .className = "QZRUIFundZHSGViewController", .id = 4036},
      {.page = "qzrUIFundZHSHViewController", .className = "qzrUIFundZHSHViewController", .id = 4037},
      {.page = "qzrUIFundZHSGSearchViewController", .className = "qzrUIFundZHSGSearchViewController", .id = 4040},
      {.page = "qzrUIFundZHInfoViewController", .className = "qzrUIFundZHInfoViewController", .id = 4042},
      {.page = "QZRFundCashProdSignViewController", .className = "QZRFundCashProdSignViewController", .made = true},
      {.page = "QZRFundSearchPlansTransVC", .className = "QZRFundSearchPlansTransVC", .made = true},
      // ---- margin
      {.page = "qzrUIRZRQBuySellViewController", .className = "qzrUIRZRQBuySellViewController", .id = 3922},
      {.page = "qzrUIRZRQFundReturnViewController", .className = "qzrUIRZRQFundReturnViewController", .id = 3928},
      {.page = "qzrUIRZRQCrashRetuenViewController", .className = "qzrUIRZRQCrashRetuenViewController", .id = 3929},
      {.page = "qzrUIRZRQWithDrawViewController", .className = "qzrUIRZRQWithDrawViewController", .id = 3931},
      {.page = "qzrUIRZRQSearchViewController", .className = "qzrUIRZRQSearchViewController", .id = 3932},
      {.page = "QZRUIDateViewController#margin", .className = "QZRUIDateViewController", .id = 3939},
      {.page = "qzrUIRZRQBankDealerViewController", .className = "qzrUIRZRQBankDealerViewController", .id = 3950},
      {.page = "qzrUIRZRQVotingViewController", .className = "qzrUIRZRQVotingViewController", .id = 3956},
      {.page = "qzrUIRZRQChangePWViewController", .className = "qzrUIRZRQChangePWViewController", .id = 3964},
      // The collateral transfer asks for the ordinary account's password first.
      {.page = "qzrUIRZRQNeedPTLoginViewController", .className = "qzrUIRZRQNeedPTLoginViewController", .id = 15020},
      {.page = "qzrUIRZRQStockHzViewController", .className = "qzrUIRZRQStockHzViewController", .id = 3930,
       .steps = "tap \"请输入普通账户交易密码\"\ntype 333333\ntap \"登 录\""},
      {.page = "qzrUIRZRQLoginViewController", .className = "qzrUIRZRQLoginViewController", .made = true},
      // ---- third board
      {.page = "qzrUISBTradeBuySellViewController", .className = "qzrUISBTradeBuySellViewController", .id = 3901},
      {.page = "qzrUISBTradeWithDrawViewController", .className = "qzrUISBTradeWithDrawViewController", .id = 3907},
      {.page = "qzrUISBTradeHQSelectViewController", .className = "qzrUISBTradeHQSelectViewController", .id = 3909},
      {.page = "qzrUISBTradeSearchViewController", .className = "qzrUISBTradeSearchViewController", .id = 3909,
       .steps = "tap \"确定\""},
      // Last: the phone's side panel, dragged open along the tab bar.
      {.page = "qzr_vb_km_LeftViewController", .className = "qzr_vb_km_LeftViewController",
       .steps = "drag 20,548 280,548", .devices = kAuditPhone},
    };
    // The families' quote pages, after the other quote pages.
    const auto after = std::find_if(list.begin(), list.end(), [](const AuditTarget& t) {
      return t.page == "qzrUIFenShiViewController_iphone#index";
    });
    const std::vector<AuditTarget> families = auditFamilyTargets();
    list.insert(after == list.end() ? list.end() : after + 1, families.begin(), families.end());
    return list;
  }();
  return targets;
}

const std::vector<AuditPath>& auditPaths() {
  static const std::vector<AuditPath> paths = [] {
    std::vector<AuditPath> list = {
        // Into the landscape chart and out by its back arrow, then to other tabs.
        {"landscape-chart-arrow", kAuditPhone,
         {"stock-page", "rotate landscape-right", "tap 20,42", kServiceTab, kInfoTab, kHomeTab}},
        // Into the landscape chart and out by turning upright.
        {"landscape-chart-upright", kAuditPhone,
         {"stock-page", "rotate landscape-right", "rotate portrait", kServiceTab, kTradeTab, kHomeTab}},
        // The quotes tab's market menu: on a tablet every group in place and to its end; on a
        // phone a group opens its own list, and the back arrow returns.
        {"market-menu", kAuditTablet, {kQuotesTab, "groups", "scroll-through"}},
        {"market-menu", kAuditPhone, {kQuotesTab, "tap \"沪深市场\"", "scroll-through", "tap 20,42", kHomeTab}},
        // The tablet's K-line with its indicators, from the start page's detail panel.
        {"tablet-kline", kAuditTablet, {kHomeTab, "tap \"K线\"", "pause 1", "check", "tap \"日线\"", "check"}},
        // The tablet's news columns, each in turn, an article of one, then another column: each
        // check waits for the article pane's article (or, past its bound, its loading sign).
        {"tablet-news", kAuditTablet,
         {kInfoTab, "check", "tap \"滚动新闻\"", "check", "tap \"盘前要点\"", "check", "tap \"要闻精选\"", "check"}},
        // The stock search with results listed: rows of codes and names with their own-stock
        // buttons.
        {"search-results", kAuditPhone, {"message 3302", "type 600\nwait text \"600000\"", "check"}},
        {"search-results", kAuditTablet, {"message 3302", "tap \"600\"\nwait text \"600000\"", "check"}},
        // Every tab of a stock's pages, each checked whole: the phone's intraday page (明细,
        // 分价) and, two swipes on along its quote header, its information page (信息地雷, F10, 财务);
        // the tablet stock panel's right column (明细, 财务) and bottom pane, left as the start
        // page shows them (the news and the quote), which later paths read.
        {"stock-tabs", kAuditPhone,
         {"stock-page", "tap \"明细\"", "check", "tap \"分价\"", "check", "swipe 300,100 20,100",
          "swipe 300,100 20,100", "check", "tap \"F10\"", "check", "tap \"财务\"", "check"}},
        {"stock-tabs", kAuditTablet,
         {"stock-page", "tap \"明细\"", "check", "tap \"财务\"", "check", "tap \"资金流向\"", "check", "tap \"大单监控\"",
          "check", "tap \"最新要闻\"", "tap \"报价\""}},
        // An order form's drop lists open, once a code is typed (the shareholder accounts and
        // the price kinds of its market).
        {"drop-lists", kAuditBoth,
         {"message 12310", "tap \"请输入证券代码\"\ntype 600000\nwait text \"浦发银行\"", "drop-lists"}},
    };
    // The function lists of the trading tab: every group opened and closed, scrolled through.
    for (const char* id : {"15001", "12301", "12701", "13001", "50204"}) {
      list.push_back({std::string("function-list-") + id, kAuditBoth,
                      {std::string("message ") + id, "groups", "scroll-through"}});
    }
    // The tablet turned both ways on every tab.
    for (const char* tab : {kHomeTab, kQuotesTab, kTradeTab, kInfoTab, kServiceTab}) {
      list.push_back({std::string("tablet-turn-") + (tab + 4), kAuditTablet,
                      {tab, "rotate landscape-right", "rotate landscape-left"}});
    }
    const std::vector<AuditPath> more = {
        // A field in edit through a turn both ways: the keyboard stays at the foot (or goes) and
        // the screen takes taps. The phone's pages stay upright.
        {"keyboard-turn", kAuditPhone, {"message 12310", "edit", "turn landscape-right", "turn portrait"}},
        {"keyboard-turn", kAuditTablet,
         {kTradeTab, "login", kTradeTab, "edit", "turn landscape-left", "turn landscape-right"}},
        // A news row of the start page read and left: the row as it was, readable again.
        {"news-row-back", kAuditPhone, {kHomeTab, "tap \"两市早盘震荡走高 科技板块领涨\"", "tap 20,42", "check"}},
        {"news-row-back", kAuditTablet, {kHomeTab, "tap \"券商板块午前持续走强\"", "tap 4376", "check"}},
        // A quote list dragged down some pages, then flung back to its top: its first rows.
        {"list-fling", kAuditPhone,
         {kQuotesTab, "tap \"沪深市场\"\nwait text \"沪深A股\"", "tap \"沪深A股\"\nwait text \"上证A股\"",
          "tap \"上证A股\"", "fling-top"}},
        {"list-fling", kAuditTablet, {kQuotesTab, "fling-top"}},
        // Every entry of the tablet's trading tab reached by taps, and its margin trading.
        {"trading-entries", kAuditTablet, {kTradeTab, "login", kTradeTab, std::string("entries ") + kTradeTab}},
        {"margin-entry", kAuditTablet, {kTradeTab, "login", kTradeTab, "entry 融资融券", "check"}},
        // Last, as it leaves the trading login to be filled in again: the login's field in edit
        // through a turn.
        {"keyboard-turn-login", kAuditTablet,
         {"message 3802", kTradeTab, "edit", "turn landscape-left", "turn landscape-right"}},
    };
    list.insert(list.end(), more.begin(), more.end());
    return list;
  }();
  return paths;
}

const std::vector<AuditSkip>& auditSkips() {
  static const std::vector<AuditSkip> skips = {
      {"QZRUIBaseTabBarViewController", "the root tab bar: its bar is on every page's picture"},
      {"QZRUIBaseViewController", "the base of every page, never shown itself"},
      {"QZRInitViewController", "the start-up screen, pictured as \"(start-up)\" while start-up runs"},
      {"qzrMainViewController", "the tab pages' helper, no page of its own"},
      {"qzrUIEmptyPopViewController", "a pop-over frame around a view of another page"},
      {"qzrUITradeLogindViewController", "the login the hub's gates open, checked when the first gate opens it"},
      {"qzrUISysLoginViewController", "the phone verification a login asks for, checked when it first shows"},
  };
  return skips;
}

std::vector<std::string> auditTargetsMissing() {
  std::vector<std::string> missing;
  auto& registry = sys::ClassRegistry::shared();
  for (const auto& name : registry.names()) {
    if (!std::dynamic_pointer_cast<ui::ViewController>(registry.create(name))) continue;
    const bool opened = std::any_of(auditTargets().begin(), auditTargets().end(),
                                    [&](const AuditTarget& t) { return t.className == name; });
    const bool skipped = std::any_of(auditSkips().begin(), auditSkips().end(),
                                     [&](const AuditSkip& s) { return s.className == name; });
    if (!opened && !skipped) missing.push_back(name);
  }
  return missing;
}
