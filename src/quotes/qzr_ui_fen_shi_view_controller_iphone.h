// qzrUIFenShiViewController_iphone: the phone page of one stock (hub 3300 / 12051). A stock
// title bar whose arrows step through the list the page was opened from, over the detail
// pager (intraday, K-line and information pages, or a fund's K-line page). Turning the
// phone to landscape opens the landscape chart page (hub 3312) with the stock and the list;
// the intraday page's quick-trade buttons become the ordinary or credit trading messages;
// a K-line bar's "分时" becomes the history-day page (hub 3400, the chart as lParam).
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/sys/param.h"
#include "quotes/qzr_stock_list_context.h"

class qzrUIStockView;

class qzrUIFenShiViewController_iphone : public QZRUIBaseViewController, public qzrHqBaseViewDelegate {
public:
  static constexpr const char* kClassName = "qzrUIFenShiViewController_iphone";
  static constexpr int32_t kTitleType = 8465;
  static constexpr int32_t kTitleTypeNoSearch = 8209;
  static constexpr int64_t kMsgLandscape = 3312;
  static constexpr int64_t kMsgHisTrend = 3400;
  static constexpr const char* kMoreMenuKey = "QZRToolbarMoreHQ";

  // The hub's messages of a quick-trade kind (16384 buy .. 16388 holdings) for the ordinary
  // or credit account: message, whether the stock goes with it, whether lParam is 1.
  struct QuickTrade {
    int64_t msg = 0;
    bool withStock = false;
    bool lParamOne = false;
  };
  static std::optional<QuickTrade> QuickTradeOf(int32_t kind, bool credit);

  qzrUIFenShiViewController_iphone();
  ~qzrUIFenShiViewController_iphone() override;
  std::string className() const override { return kClassName; }

  // The stock, shown in the title bar; the pager (when made) asks for it whatever the flag.
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request);
  // The list forms of qzrStockListContext; anything else leaves the list unchanged.
  void setPListView(const sys::Param& list);
  const qzrStockListContext& listContext() const { return list_; }

  // ---- title-bar arrows: the previous or next stock of the list (nothing without one)
  void OnBtnPreStock(ui::View* sender) override;
  void OnBtnNextStock(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;

  // ---- owner of the pager
  void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;
  // Hub 3400: wParam {"qzrStock": the stock's dictionary, "qzrHisDate": the date (left out
  // when empty)}, lParam the chart that asked.
  void qzrhqView_RequestHisTrend(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock,
                                 const std::string& nsHisDate) override;
  // A quick-trade button: the account kind read now from "KMKM"/"KMKMNormal".
  void qzrQuickBuySell(qzrHqBaseView& view, int32_t kind) override;

  // ---- "more" menu and tool bar
  void qzrNineGridView_clickCellData(ui::View* gridView, int64_t cmdid) override;
  void OnMore() override;
  void CreateToolBar() override;

  // ---- page protocol
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void LoadLayoutView() override;
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return true; }
  // YES for upright only; a landscape orientation first opens the landscape page and asks
  // the device for it.
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  // To landscape: the landscape page (hub 3312), once per rotation. Back upright: laid out
  // again.
  void willRotateToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;

  // ---- fields
  const std::shared_ptr<qzrUIStockView>& pStockView() const { return pStockView_; }
  int64_t nCurrentIndex() const { return list_.currentIndex(); }
  void setNCurrentIndex(int64_t v) { list_.setCurrentIndex(v); }
  bool hasNoAddBtn() const { return hasNoAddBtn_; }
  void setHasNoAddBtn(bool v) { hasNoAddBtn_ = v; }
  bool hasNoSearch() const { return hasNoSearch_; }
  void setHasNoSearch(bool v) { hasNoSearch_ = v; }
  int64_t nStockCodeIndex() const { return list_.codeIndex(); }
  void setNStockCodeIndex(int64_t v) { list_.setCodeIndex(v); }
  int64_t nStockNameIndex() const { return list_.nameIndex(); }
  void setNStockNameIndex(int64_t v) { list_.setNameIndex(v); }

private:
  void stepStock(bool next);
  void showTitleStock();
  void openLandscapePage() const;
  bool showsToolBar() const;

  std::shared_ptr<qzrUIStockView> pStockView_;
  qzrStockListContext list_;
  bool hasNoAddBtn_ = false;
  bool hasNoSearch_ = false;
};

// The class and the setters the hub calls on it.
void qzrRegisterFenShiPageClass();
