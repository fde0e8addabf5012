// The names the hub calls by name, by class (see qzr_msg_tables.h). Adding a setter call to
// a row or a hub action is adding its name here.
#include <algorithm>

#include "framework/qzr_msg_tables.h"
#include "platform/sys/class_registry.h"

namespace qzrmsg {

namespace {
constexpr int kMaxBaseDepth = 64;  // guards against a base chain that loops
}

const std::vector<std::string>& anyPageCalls() {
  static const std::vector<std::string> names = {"setNMsgType:", "setTitle:", "setPParentVC:"};
  return names;
}

const std::vector<ClassCalls>& classCalls() {
  static const std::vector<ClassCalls> table = {
      // ---- pages: quotes
      {"QZRUIBaseViewController", {"OnShowPhoneList:", "LoadLayoutView"}},
      {"qzrMenuViewController_iphone", {"setNsMenuID:"}},
      {"qzrUIReportViewController_iphone",
       {"RequestDefaultMenuData:", "setNReportType:", "setNsReqAction:", "setNsReqParam:", "RequestData:nsParam_:"}},
      {"QZRUIReportViewController",
       {"OnSelectHQData:", "setPStrMenID:", "setPStockInfo:", "setNTransType:", "setNPageType:"}},
      {"qzrUIFenShiViewController_iphone",
       {"setPListView:", "setNStockCodeIndex:", "setNStockNameIndex:", "setPStockInfo:", "setStockInfo:nRequest_:"}},
      {"qzrUIHQHoriViewController_iphone", {"setPStockInfo:", "setViewKind:", "setPListView:"}},
      {"qzrUIHisTrendViewController", {"setQzrdelegate:", "setNsHisDate:", "setRequestDate:pStock_:"}},
      {"qzrUISearchStockViewController", {"setBShowSearchView:"}},
      {"qzrUISearchStockViewController_iPad", {"setNKeyBordType:", "setPSearchBar:"}},
      {"qzrUIListDetailViewController",
       {"setPAyData:", "setNCurIndex:", "setPAyTitle:", "setPAyToolBar:", "setPDictIndex:", "LoadLayoutView"}},
      // ---- pages: web and information
      {"qzrWebViewController",
       {"setNWebType:", "setNHasToolbar:", "setWebURL:", "setLocalWebURL:", "setNTitleType:", "LoadHtmlData:",
        "CleanWebURL", "IsHaveWebView", "nWebType", "setDictWebParams:", "OnReturnBack"}},
      {"qzrWebInfoContentViewController",
       {"setNHasToolbar:", "setNSecondType:", "setNFirstType:", "setNFullScreen:", "setNsCurrenctURL:",
        "setNsSecondURL:", "setNsFirstURL:", "setDictWebParams:", "setWebURL:"}},
      {"qzrZXCenterViewController_iphone", {"setPStockInfo:", "setPInfoItem:", "setNsTitle:"}},
      {"qzrZXContentViewController", {"setPInfoItem:", "setPListView:", "setPStockInfo:", "setPAyInfo:"}},
      {"qzr_vb_km_LeftViewController", {"OnWebReturnBack", "qzrPushViewController:animated:"}},
      {"qzrUIServiceCenterViewController", {"setNsProfileName:"}},
      {"qzrBaseUIWebView", {"qzrStringByEvaluatingJavaScriptFromString:", "setWebURL:"}},
      // ---- pages: logins
      // (the trading login form also hands the phone-verification page the mobile number of
      // the login answer and the account record of the login)
      {"qzrUISysLoginViewController",
       {"setMsgID:MsgInfo:LPARAM:", "setDelegate:", "setBIsServer:", "setNsMobileCode:", "setPCurZJAccount:"}},
      {"qzrUITradeLogindViewController", {"setNLoginType:", "setQzrDelegate:", "setMsgID:MsgInfo:LPARAM:"}},
      // (the dedicated credit login page: no hub row opens it; its opener hands it the message)
      {"qzrUIRZRQLoginViewController", {"setMsgID:MsgInfo:LPARAM:"}},
      // ---- pages: trade, margin, third board
      {"qzrUIStockBuySellViewController", {"setCurStockCode:", "setBBuyFlag:", "LoadLayoutView", "OnRequestData"}},
      {"qzrUITradeWithDrawViewController", {"pWithDrawView"}},
      {"qzrUITradeSearchViewController", {"LoadLayoutView", "pSearchView"}},
      {"qzrUIAddAccountViewController", {"setMsgID:MsgInfo:LPARAM:", "setNLoginType:"}},
      {"qzrUIRZRQBuySellViewController", {"setCurStockCode:", "setBBuyFlag:"}},
      // (the date page hands the margin and fund query pages their dates)
      {"qzrUIRZRQSearchViewController", {"setNsBeginDate:", "setNsEndDate:"}},
      {"qzrUISBTradeBuySellViewController",
       {"setCurStockCode:", "setBBuyFlag:", "setCurtradeUnit:", "setCurAppointmentSerial:"}},
      {"qzrUISBTradeWithDrawViewController", {"LoadLayoutView"}},
      {"qzrUISBTradeHQSelectViewController", {"LoadLayoutView"}},
      // ---- pages and objects: fund
      {"qzrUIFoundSGOrRG", {"setCurStockCode:"}},
      {"qzrUIFountSearchWTVC", {"setNsBeginDate:", "setNsEndDate:"}},
      {"qzrUIFundCNTradeVC", {"setCurStockCode:"}},
      {"qzrUIFundZHVC", {"setCurStockCode:"}},
      {"qzrUIFundCFVC", {"setCurStockCode:"}},
      {"qzrUIFoundHKVC", {"setNsJJGSDM:", "setNsJJGSMC:", "setNReturn:"}},
      {"qzrUIFundFHVC", {"setPStock:"}},
      {"QZRUIFundDTKHVC", {"setPDefaultDateDict:"}},
      {"QZRUIFundZHSGViewController", {"setNCurrentIndex:", "setBShowAll:"}},
      {"qzrUIFundZHInfoViewController", {"setNCurrentIndex:", "setBShowAll:"}},
      {"qzrUIFundZHSHViewController", {"setAyFundCode:"}},
      {"qzrUIFundZHSGSearchViewController", {"setAyFundCode:"}},
      {"qzrFundFxVC",
       {"setM_nMsgID:", "setRequestID:", "setNChangeMsgID:", "setChangeWParam:", "setChangeLParam:", "setRequestBody:",
        "Dorequest"}},
      // ---- class operations of other subsystems
      {"qzrUserStock", {"AddRecentStock:", "UploadUserStock:", "DownloadUserStock", "MergerUserStock"}},
      {"QZRInitReportMarketMenu", {"GetSubMenuById:nsID_:"}},
      {"qzrJYLoginInfo", {"SetLoginAllOut"}},
      {"QZRAppObj", {"qzrDownloadFile:", "qzrHandleOpenURL:"}},
  };
  return table;
}

bool declaresCall(std::string_view className, std::string_view name, bool isPage) {
  if (isPage && std::find(anyPageCalls().begin(), anyPageCalls().end(), name) != anyPageCalls().end()) return true;
  const auto& table = classCalls();
  std::string current(className);
  for (int depth = 0; depth < kMaxBaseDepth && !current.empty(); ++depth) {
    auto it = std::find_if(table.begin(), table.end(), [&](const ClassCalls& c) { return c.className == current; });
    if (it != table.end() && std::find(it->names.begin(), it->names.end(), name) != it->names.end()) return true;
    current = sys::ClassRegistry::shared().baseOf(current);
  }
  return false;
}

}  // namespace qzrmsg
