// The margin query and cancel pages. qzrUIRZRQSearchViewController hosts one margin query
// list (qzrRZRQSearchView): the title by ID, the list under the title bar with 44 points
// always left for its bottom tool bar (built whatever bShowbottomTool says), the tool-bar
// set by ID, funds (3932) and holdings (3933) switched in place, the history dates the
// date-range page sets, the row detail's previous and next rows; portrait only.
// qzrUIRZRQWithDrawViewController hosts the cancel list (qzrRZRQTradeWithDrawView) with the
// cancel button on every ID. The hub opens both behind the credit-login gate.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "margin/qzr_rzrq_search_view.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrUIRZRQSearchViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQSearchViewController"; }

  // The layout, then the first query.
  void viewDidLoad() override;
  // The bottom bar of the ID's items on the base view, always.
  void CreateToolBar() override;
  bool responds(qzrOwnerOp op) const override;
  void OnBtnNextStock(ui::View* sender) override;
  void OnBtnPreStock(ui::View* sender) override;

  // The bottom items of an ID under the configuration (bGPAndZJ, the main title).
  static std::vector<std::string> ToolBarEntries(int64_t pageId);

  std::shared_ptr<qzrRZRQSearchView> pSearchView() const;
  const std::string& nsBeginDate() const { return nsBeginDate_; }
  void setNsBeginDate(std::string v) { nsBeginDate_ = std::move(v); }
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v) { nsEndDate_ = std::move(v); }

  // "setNsBeginDate:", "setNsEndDate:" (the date-range page) and "pSearchView".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override;
  std::shared_ptr<qzrBaseTradeView> MakeForm() override;
  bool ReservesBottomTool() const override { return true; }
  bool OnPageToolbarTag(ui::View& sender) override;

private:
  // 3932 / 3933 in place: both IDs, the query, the tool bar and the title.
  void switchPage(int64_t id, const char* title);

  std::string nsBeginDate_;
  std::string nsEndDate_;
};

class qzrUIRZRQWithDrawViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQWithDrawViewController"; }

  // The layout, then the first query.
  void viewDidLoad() override;
  // "详细|6808", "刷新|6802", "撤单|6807" on the base view, always.
  void CreateToolBar() override;
  // The list first; a tag it handled other than 6807 ends there, everything else (the
  // cancel click always) reaches the base page too.
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  void OnBtnNextStock(ui::View* sender) override;
  void OnBtnPreStock(ui::View* sender) override;

  // The built-in title of a cancel ID ("" when none).
  static std::string CancelTitle(int64_t pageId);

  std::shared_ptr<qzrRZRQTradeWithDrawView> pWithDrawView() const;

protected:
  std::string FixedTitle(int64_t id) const override { return CancelTitle(id); }
  std::shared_ptr<qzrBaseTradeView> MakeForm() override;
  bool ReservesBottomTool() const override { return true; }
};
