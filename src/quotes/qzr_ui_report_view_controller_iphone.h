// qzrUIReportViewController_iphone: the phone page of one quote list: a ranking or market
// list, the own or the recent stocks, a list of sectors, or the members of one sector under
// the sector's index header. The page turns a market-menu ID into the list's report type,
// action, parameter and sort, follows the own-stock store through its notifications, lets
// the user switch between the entries of the menu node with the market tab strip, and turns
// a chosen row into the stock detail page (hub 3300) or, in a list of sectors, into a new
// page of that sector's members. The list itself requests, pages, sorts and draws.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_menu_list_view.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"
#include "quotes/qzr_block_index_info.h"
#include "quotes/qzr_report_list_view.h"
#include "quotes/qzr_ui_market_view.h"

class qzrUIReportViewController_iphone : public QZRUIBaseViewController,
                                         public qzrHqBaseViewDelegate,
                                         public qzrReportListViewDelegate,
                                         public qzrBlockIndexInfoDelegate,
                                         public qzrUIMarketDelegate,
                                         public qzrUITableListViewDelegate {
public:
  static constexpr const char* kClassName = "qzrUIReportViewController_iphone";
  // Report types.
  static constexpr int32_t kTypeOwnStocks = 1;
  static constexpr int32_t kTypeRecentStocks = 2;
  static constexpr int32_t kTypeRanking = 4;
  static constexpr int32_t kTypeSectorMembers = 5;
  static constexpr int32_t kTypeSectorGroupMembers = 6;
  static constexpr double kStripHeight = 35;
  static constexpr double kHeaderHeight = 60;

  qzrUIReportViewController_iphone();
  ~qzrUIReportViewController_iphone() override;
  std::string className() const override { return kClassName; }

  // ---- opening and request set-up
  // The node of the menu ID and its default entry (no request yet: the page sends its
  // first one when it loads).
  void RequestDefaultMenuData(const std::optional<std::string>& menuId);
  // The same with the entry to start on (nil or the menu ID itself: the default entry).
  void RequestDefaultMenuData(const std::optional<std::string>& menuId, const std::optional<std::string>& showId);
  // The menu ID, its report type ("1", "2", "12") and its node.
  void SetMenuID(const std::string& menuId);
  // The market menu's node of nsMenuID; nothing for an empty ID or an unknown node.
  std::optional<sys::Value> GetMarketMenu() const;
  // Sends the list request: an action below 1 means nsReqAction, no parameter nsReqParam.
  void RequestData(int32_t action, const std::optional<std::string>& param);

  // ---- callbacks
  // A row of the list (view given) or the sector header (no view).
  void qzrhqView_setStockCode(qzrHqBaseView* view, const std::shared_ptr<qzrStockInfo>& stock) override;
  void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;
  // The sector index row of a type-5 answer, to the header.
  void qzrBlockIndexInfo_updateInfo(qzrHqBaseView* sender, const qzrBlockIndexInfoArray& info) override;
  // A tab of the strip.
  void qzrUIMarket_DidSelectMarket(qzrUIMarketView& strip, const sys::Value& dict, const sys::Value& entry) override;
  // An entry of the sub-menu list: hub 12002 with its entry ID and text.
  std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView& list, int64_t msgType,
                                                     const std::optional<std::string>& msgValue) override;
  // A cell of the "more" panel: its message with the stock of the list's current row.
  void qzrNineGridView_clickCellData(ui::View* gridView, int64_t cmdid) override;
  // The title bar's edit button: the own-stock editor (hub 3303).
  void OnBtnEditUserStock(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  // "qzrUserStock" on an own-stock page, "qzrRectStock" on a recent page: the list again.
  void OnUserStockChanged(const sys::Notification& notification);

  // ---- page protocol
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  void LoadLayoutView() override;
  void CreateToolBar() override;
  void OnMore() override;

  // ---- properties
  qzrReportListView* pReportGrid() const { return pReportGrid_.get(); }
  qzrUIMarketView* pMarketView() const { return pMarketView_.get(); }
  qzrBlockIndexInfo* pQuoteView() const { return pQuoteView_.get(); }
  qzrUITableListView* pMenuView() const { return pMenuView_.get(); }
  const std::string& nsReqAction() const { return nsReqAction_; }
  void setNsReqAction(std::string v) { nsReqAction_ = std::move(v); }
  const std::optional<std::string>& nsReqParam() const { return nsReqParam_; }
  void setNsReqParam(std::optional<std::string> v) { nsReqParam_ = std::move(v); }
  int32_t nReportType() const { return nReportType_; }
  void setNReportType(int32_t v) { nReportType_ = v; }
  const std::string& nsMenuID() const { return nsMenuID_; }
  const std::optional<sys::Value>& pMenuDict() const { return pMenuDict_; }
  const std::string& nsOrdered() const { return nsOrdered_; }
  void setNsOrdered(std::string v) { nsOrdered_ = std::move(v); }
  const std::string& nsCurrentID() const { return nsCurrentID_; }
  void setNsCurrentID(std::string v) { nsCurrentID_ = std::move(v); }
  bool bFirst() const { return bFirst_; }
  const std::string& nsDirection() const { return nsDirection_; }
  void setNsDirection(std::string v) { nsDirection_ = std::move(v); }
  int64_t nMarketPosition() const { return nMarketPosition_; }
  void setNMarketPosition(int64_t v) { nMarketPosition_ = v; }

  // The sort of an order code n: field n / 2, descending for n = 0 or n odd and positive.
  static int64_t sortFieldOf(int64_t n) { return n / 2; }
  static bool sortDescendingOf(int64_t n) { return n == 0 || n - 2 * (n / 2) > 0; }

private:
  // The entries of pMenuDict's "tradelist" (none when it has no list).
  const sys::Value* menuEntries() const;
  // The page's own list made from a chosen sector of a list of sectors.
  void openSectorPage(const std::shared_ptr<qzrStockInfo>& sector, int32_t reportType, int32_t memberAction);
  // Whether the bottom tool bar is built (no configuration, or one that asks for it).
  static bool showsToolBar();
  // The own or recent codes into the list, as action 60, requested afresh.
  void requestCodeList(bool own);
  void sortListBy(const std::string& order);

  std::shared_ptr<qzrReportListView> pReportGrid_;
  std::shared_ptr<qzrUIMarketView> pMarketView_;
  std::shared_ptr<qzrBlockIndexInfo> pQuoteView_;
  std::string nsReqAction_;
  std::optional<std::string> nsReqParam_;
  int32_t nReportType_ = 0;
  std::string nsMenuID_;
  std::optional<sys::Value> pMenuDict_;
  std::string nsOrdered_;
  std::string nsCurrentID_;
  bool bFirst_ = false;
  std::string nsDirection_;
  int64_t nMarketPosition_ = 0;
  std::shared_ptr<qzrUITableListView> pMenuView_;
  sys::ObserverToken userStockObserver_;
  sys::ObserverToken recentStockObserver_;
};

// Registers the page class (base "QZRUIBaseViewController") and the hook the hub calls on it
// ("RequestDefaultMenuData:").
void qzrRegisterReportPageClasses();
