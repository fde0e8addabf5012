// qzrUISBTradeBuySellViewController: the phone page of a third-board order. The hub opens it
// for 3901-3906 and 13010-13017 with the kind's side, and the code, counterparty seat (trade
// unit) and agreed serial number of the stock record it was given; the page makes its form
// once with them, so a page opened again keeps its kind and inputs. Its optional tool bar
// switches to the other side of the kind (6804) and opens the third-board cancel list (6807).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_sb_trade_buy_sell_view.h"

class qzrUISBTradeBuySellViewController : public QZRUIBaseViewController, public qzrStockBuySellViewDelegate {
public:
  qzrUISBTradeBuySellViewController() = default;
  std::string className() const override { return "qzrUISBTradeBuySellViewController"; }

  void viewDidLoad() override;
  // Title by page id (type 257), the form below it (made once), the title bar in front, the
  // tool bar.
  void LoadLayoutView() override;
  // Only with the configuration's bShowbottomTool: the base tool bar with the order buttons.
  void CreateToolBar() override;
  // The form first; then the switch (6804), the cancel list (6807) and the base page.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // A new order page of the other side in the first numbering; none for mutual reports.
  void pushQHView() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // The title of a page id when no localized one exists.
  static std::string TitleFor(int64_t pageId);
  static std::vector<std::string> ToolBarEntries();

  const std::shared_ptr<qzrSBTradeBuySellView>& pView() const { return pView_; }
  bool bBuyFlag() const { return bBuyFlag_; }
  void setBBuyFlag(bool v) { bBuyFlag_ = v; }
  const std::string& CurStockCode() const { return CurStockCode_; }
  void setCurStockCode(std::string v) { CurStockCode_ = std::move(v); }
  const std::string& CurtradeUnit() const { return CurtradeUnit_; }
  void setCurtradeUnit(std::string v) { CurtradeUnit_ = std::move(v); }
  const std::string& CurAppointmentSerial() const { return CurAppointmentSerial_; }
  void setCurAppointmentSerial(std::string v) { CurAppointmentSerial_ = std::move(v); }

  // "setCurStockCode:", "setBBuyFlag:", "setCurtradeUnit:", "setCurAppointmentSerial:".
  static void registerHooks();

private:
  std::shared_ptr<qzrSBTradeBuySellView> pView_;
  bool bBuyFlag_ = false;
  std::string CurStockCode_;
  std::string CurtradeUnit_;
  std::string CurAppointmentSerial_;
};
