// qzrUITradeViewController_iPad: the tablet's trading tab page (page 256). A 210-point
// function list on the left; the chosen function's view in the content area on the right;
// under it an intraday chart and a K-line chart (one shown at a time; a tap swaps them) of
// the stock last chosen in a list row or a form. The fund views come from the fund library
// and the charts from the quote library, both made by class name. While the trading login is
// off the page shows no function: the one on the screen when the login ended goes, the content
// area says that a login is needed (with a button that asks for it), the list leaves out its
// log-out, and a function chosen then asks for the login first; logged in again, the page shows
// that function.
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
#include "platform/ui/gesture_recognizer.h"
#include "trade/qzr_two_pane_trade_view.h"

class qzrBaseTradeView;

class qzrUITradeViewController_iPad : public QZRUIBaseViewController,
                                      public qzrUITableListViewDelegate,
                                      public qzrHqBaseViewDelegate,
                                      public ui::GestureRecognizerDelegate,
                                      public qzrUIRightSearchDelegate {
public:
  static constexpr double kListWidth = 210;
  static constexpr double kChartsHeight = 335;
  static constexpr double kNarrowContentWidth = 400;
  // The message ID that stands for a menu row without a function.
  static constexpr int64_t kNoFunction = 1234;
  static constexpr int64_t kLogoutId = 3802;
  static constexpr const char* kStartStock = "1A0001";
  static constexpr const char* kStockMenu = "qzrTradeStockSetting";
  static constexpr const char* kFundMenu = "qzrUITradeFundListSetting";
  static constexpr const char* kMenuList = "QZRTradeGrid";
  // What the content area says while the trading login is off, and its button.
  static constexpr const char* kLoginNeededText = "请先登录交易账号";
  static constexpr const char* kLoginButtonTitle = "登录";

  qzrUITradeViewController_iPad();
  ~qzrUITradeViewController_iPad() override;
  std::string className() const override { return "qzrUITradeViewController_iPad"; }

  // The content view class of a message ID; "" for an ID without one (3802 included).
  static std::string ContentClassFor(int64_t msgType);
  // Whether the container has opened its first list section once in this run.
  static bool& firstSectionOpened();

  // ---- page protocol
  void viewDidAppear(bool animated) override;
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  void SetDefaultData();
  // 1: the stock function list; anything else: the fund function list.
  void OnShowOrHiden(int32_t kind);

  // ---- functions
  // The current content view stays and refreshes when it already serves the ID (YES);
  // otherwise it leaves the screen (NO).
  bool RemoveView(int64_t msgType);
  void DealWithMenu(int64_t msgType, const std::string& param,
                    const std::optional<std::vector<std::string>>& row) override;
  // The new content view of an ID by the content table; none for an ID without one.
  std::shared_ptr<qzrBaseTradeView> GetBaseView(int64_t msgType, const std::shared_ptr<qzrBaseTradeView>& old);

  // ---- list, charts and content views
  // A function with a view of this page goes to DealWithMenu (YES), or, while the trading
  // login is off, asks for the login (the hub's 4799 with the trading tab's index) and is
  // shown once logged in (NO); one without a view (other than the log-out) goes to the hub
  // with the item's value, leaving the mark as it was (NO), but only on the customer's tap:
  // the page's own opening of the first section skips it.
  std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView& list, int64_t msgType,
                                                     const std::optional<std::string>& msgValue) override;
  void DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) override;
  void SetStockBySelectStock(const std::string& code, const std::string& name) override;
  // Swaps the trend chart and the K-line chart.
  void OnButton();
  std::optional<bool> gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

  // ---- accessors
  const std::shared_ptr<qzrUITableListView>& pTableView() const { return pTableView_; }
  const std::shared_ptr<qzrBaseTradeView>& pBaseView() const { return pBaseView_; }
  const std::shared_ptr<qzrHqBaseView>& pTrendView() const { return pTrendView_; }
  const std::shared_ptr<qzrHqBaseView>& pTechView() const { return pTechView_; }
  bool bIsFirst() const { return bIsFirst_; }
  void setBIsFirst(bool v) { bIsFirst_ = v; }
  // The function shown once the trading login is on again (0: the first section's).
  int64_t resumeFunction() const { return resumeFunction_; }
  // The word in the content area that a login is needed (made when first needed; hidden while
  // the trading login is on).
  ui::View* loginNeededView() const { return loginNeeded_.get(); }

  // The trading login went off: the function's view leaves the screen (an empty view holds
  // its place), the list's mark goes, and the function is the one to show once logged in
  // again. Logged in again: the function, or the first section's, on a page on the screen.
  void FollowTradeLogin();

private:
  std::shared_ptr<qzrUITradeViewController_iPad> selfPage();
  void openFirstSection();
  void layoutCharts(gfx::Rect frame);
  std::shared_ptr<qzrHqBaseView> makeChart(const char* className, gfx::Rect frame);
  void loadCharts(const std::string& code);
  void logout();
  // The content view leaves the screen for an empty one of its frame; the list's mark goes.
  void dropContent();
  // The function to show after a login (resumeFunction_, else the first section's).
  void chooseAfterLogin();
  // The trading login, asked for through the hub (4799 with the trading tab's index).
  void askForLogin();
  // The list's log-out and the content area's word follow the trading login.
  void showLoginState();

  std::shared_ptr<qzrUITableListView> pTableView_;
  std::shared_ptr<qzrBaseTradeView> pBaseView_;
  std::shared_ptr<qzrHqBaseView> pTrendView_;
  std::shared_ptr<qzrHqBaseView> pTechView_;
  std::vector<std::shared_ptr<ui::TapGestureRecognizer>> chartTaps_;
  bool bIsFirst_ = true;
  // The page itself is opening the list's first section.
  bool choosingFirst_ = false;
  int64_t resumeFunction_ = 0;
  // The content area's frame at the last layout.
  gfx::Rect contentArea_;
  std::shared_ptr<ui::View> loginNeeded_;
  sys::ObserverToken loginObserver_;
};
