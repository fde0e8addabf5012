// The query-list pages of the phone. qzrUITradeSearchViewController hosts one query list
// (funds, holdings, today's trades, ...): title by page id, the list under the title bar,
// the bottom buttons by page and configuration, switching between funds (3821) and
// holdings (3822) in place. qzrUITradeWithDrawViewController hosts the cancel list (3805,
// 3823, 12340, 12341) with the cancel button. The hub reaches their lists by name
// ("pSearchView", "pWithDrawView") to ask them again.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_trade_search_view.h"
#include "trade/qzr_trade_with_draw_view.h"

class qzrUITradeSearchViewController : public QZRUIBaseViewController {
public:
  qzrUITradeSearchViewController() = default;
  std::string className() const override { return "qzrUITradeSearchViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  void CreateToolBar() override;
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  void OnBtnNextStock(ui::View* sender) override;
  void OnBtnPreStock(ui::View* sender) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // The bottom buttons of a page id under the configuration.
  static std::vector<std::string> ToolBarEntries(int64_t pageId);

  const std::shared_ptr<qzrTradeSearchView>& pSearchView() const { return pSearchView_; }
  const std::string& nsBeginDate() const { return nsBeginDate_; }
  // The dates of a dated query; a list already made takes them too.
  void setNsBeginDate(std::string v);
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v);

  // "pSearchView" (the list as an object), "setNsBeginDate:", "setNsEndDate:".
  static void registerHooks();

private:
  void switchPage(int64_t id, const char* title);

  std::shared_ptr<qzrTradeSearchView> pSearchView_;
  std::string nsBeginDate_;
  std::string nsEndDate_;
};

class qzrUITradeWithDrawViewController : public QZRUIBaseViewController {
public:
  qzrUITradeWithDrawViewController() = default;
  std::string className() const override { return "qzrUITradeWithDrawViewController"; }

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void CreateToolBar() override;
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  void OnBtnNextStock(ui::View* sender) override;
  void OnBtnPreStock(ui::View* sender) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  const std::shared_ptr<qzrTradeWithDrawView>& pWithDrawView() const { return pWithDrawView_; }

  // "pWithDrawView" (the list as an object).
  static void registerHooks();

private:
  std::shared_ptr<qzrTradeWithDrawView> pWithDrawView_;
};
