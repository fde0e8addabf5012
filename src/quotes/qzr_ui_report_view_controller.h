// QZRUIReportViewController: the quote page of the tablet. Under its title bar it shows the
// market menu (210 points), the quote list and, once a stock is chosen, the stock detail
// panel, which slides in over the list. State 0 is the list state (menu and list), state 1
// the detail state (a narrow list column and the panel). A menu entry sets the list's
// action, parameter and sort; a chosen row, hub message 3300 on a tablet and the search
// show a stock through OnSelectHQData. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_menu_list_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/button.h"
#include "quotes/qzr_report_list_view.h"
#include "quotes/qzr_ui_menu_view.h"
#include "quotes/qzr_ui_stock_detail_view.h"

class QZRUIReportViewController : public QZRUIBaseViewController,
                                  public qzrHqBaseViewDelegate,
                                  public qzrUITableListViewDelegate {
public:
  static constexpr const char* kClassName = "QZRUIReportViewController";
  static constexpr double kMenuWidth = 210;
  static constexpr double kHideButtonWidth = 29;
  static constexpr double kHideButtonHeight = 70;
  // Title-bar types: the list state, and the detail state (page type 1 has its own).
  static constexpr int32_t kTitleList = 4352;
  static constexpr int32_t kTitleDetail = 74000;
  static constexpr int32_t kTitleDetailOwn = 74004;
  static constexpr const char* kRecentEmpty = "最近浏览列表为空!";
  static constexpr const char* kOpenMenuImage = "QZROpenMenu.png";
  static constexpr const char* kHiddenMenuImage = "QZRHiddenMenu.png";

  // bFlag YES, no pending menu.
  QZRUIReportViewController();
  ~QZRUIReportViewController() override;
  std::string className() const override { return kClassName; }

  // ---- page protocol
  void viewDidLoad() override;
  // Back to the opening state, laid out, requests on, the first menu entry selected.
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  // The page has no tool bar.
  void CreateToolBar() override {}

  // ---- menu and list
  // A market-menu entry chosen or selected: title, code lists, sort, then the request.
  bool respondsDealWithMenu() const override { return true; }
  void DealWithMenu(int64_t msgType, const std::string& param,
                    const std::optional<std::vector<std::string>>& fields) override;
  // param = list parameter "#" request action; sortCode decides field and direction.
  void RequestData(const std::string& param, const std::string& sortCode);
  // A row chosen in the list.
  void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;

  // ---- stock display and title-bar buttons
  // Shows the stock in the panel, sliding to the detail state when the list state shows.
  void OnSelectHQData(const std::shared_ptr<qzrStockInfo>& stock);
  // Back to the list state.
  void OnBtnFullScreen(ui::View* sender) override;
  void OnBtnPreStock(ui::View* sender) override;
  void OnBtnNextStock(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  // Hides or shows the list column in the detail state.
  void OnHiddenMenu(ui::View* sender);

  // ---- other callbacks
  // "qzrUserStock" on page type 1, "qzrRectStock" on page type 2: the list again.
  void OnUserStockChanged(const sys::Notification& notification);
  // A K-line bar's history day: hub 3400 with the stock and the day, the chart as lParam.
  void qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                 const std::string& nsHisDate) override;
  // The tab bar's search: the stock shown in the panel and the title bar.
  void setPStockInfo(std::shared_ptr<qzrStockInfo> stock) override;

  // ---- properties
  QZRUIMenuView* pMenuView() const { return pMenuView_.get(); }
  qzrReportListView* pReportGrid() const { return pReportGrid_.get(); }
  QZRUIStockDetailView* pStockDetailView() const { return pStockDetailView_.get(); }
  ui::Button* pBtHidden() const { return pBtHidden_.get(); }
  int32_t nTransType() const { return nTranseType_; }
  void setNTransType(int32_t v) { nTranseType_ = v; }
  int32_t nCurTranseType() const { return nCurTranseType_; }
  void setNCurTranseType(int32_t v) { nCurTranseType_ = v; }
  int32_t nPageType() const { return nPageType_; }
  void setNPageType(int32_t v) { nPageType_ = v; }
  const std::string& pStrMenID() const { return pStrMenuID_; }
  void setPStrMenID(std::string v) { pStrMenuID_ = std::move(v); }
  const std::string& nsReqAction() const { return nsReqAction_; }
  void setNsReqAction(std::string v) { nsReqAction_ = std::move(v); }
  bool bFlag() const { return bFlag_; }
  void setBFlag(bool v) { bFlag_ = v; }

  // The sort of a sort code n on this page: field n / 2, direction YES for n = 0 or n not a
  // multiple of 10.
  static int64_t sortFieldOf(int64_t n) { return n / 2; }
  static bool sortDirectionOf(int64_t n) { return n == 0 || n % 10 != 0; }

private:
  std::shared_ptr<QZRUIReportViewController> selfPage();
  void selectFirstMenu();
  void LoadLayoutReportView(gfx::Rect B, double T, double W);
  void LoadLayoutDetaiView(gfx::Rect B, double T, double W);
  void makeViews(gfx::Rect listFrame);
  void layoutHideButton();
  void setTitleType(int32_t type);
  int32_t detailTitleType() const { return nPageType_ == 1 ? kTitleDetailOwn : kTitleDetail; }
  void showSteppedStock(const QZRGridRowPtr& cells);

  std::shared_ptr<QZRUIMenuView> pMenuView_;
  std::shared_ptr<qzrReportListView> pReportGrid_;
  std::shared_ptr<QZRUIStockDetailView> pStockDetailView_;
  int32_t nTranseType_ = 0;
  int32_t nCurTranseType_ = 0;
  int32_t nPageType_ = 0;
  std::shared_ptr<ui::Button> pBtHidden_;
  // The list column put away by the handle in the detail state.
  bool listPutAway_ = false;
  std::string pStrMenuID_;
  std::string nsReqAction_;
  bool bFlag_ = true;
  bool titleSet_ = false;
  sys::ObserverToken userStockObserver_;
  sys::ObserverToken recentStockObserver_;
};

// Registers the page class (base "QZRUIBaseViewController") and the operations the hub and
// the tab bar call on it by name.
void qzrRegisterTabletQuotePageClass();
