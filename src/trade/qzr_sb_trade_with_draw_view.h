// The third-board order lists: qzrSBTradeWithDrawView lists the day's third-board orders
// (action 179: 3907 and 13040 to cancel, 3908 and 13041 the day's orders) or trades (347:
// 3910 and 13042) and cancels an order with action 198; qzrUISBTradeWithDrawViewController is
// its phone page, which the hub opens for those ids.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_trade_with_draw_view.h"

class qzrSBTradeWithDrawView : public qzrTradeWithDrawView {
public:
  qzrSBTradeWithDrawView() = default;
  std::string className() const override { return "qzrSBTradeWithDrawView"; }

  // "179" for the order pages, "347" for the trade pages; other ids keep the list's action.
  std::string GetReqAction(int64_t pageId) override;
  // 6807: the cancel check, YES; other tags the base list's.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // Cancels the order confirmed (action 198 with its number and account).
  void OnWithDraw() override;

protected:
  void checkWithDraw() override;
};

class qzrUISBTradeWithDrawViewController : public QZRUIBaseViewController {
public:
  qzrUISBTradeWithDrawViewController() = default;
  std::string className() const override { return "qzrUISBTradeWithDrawViewController"; }

  // The title of a page id when no localized one exists.
  static std::string TitleFor(int64_t pageId);
  static std::vector<std::string> ToolBarEntries(int64_t pageId);

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void CreateToolBar() override;
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  void OnBtnNextStock(ui::View* sender) override;
  void OnBtnPreStock(ui::View* sender) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  const std::shared_ptr<qzrSBTradeWithDrawView>& pView() const { return pView_; }

private:
  std::shared_ptr<qzrSBTradeWithDrawView> pView_;
};
