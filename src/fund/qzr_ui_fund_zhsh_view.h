// The portfolio redemption page (4037): qzrUIFundZHSHViewController shows the portfolio list
// (25024, which its view asks for and hands it) in a drop list over the view
// qzrUIFundZHSHView, a grid of the customer's holdings of the selected portfolio's funds
// (625, asked again on every selection and refresh). The redeem button confirms the batch
// ("code,quantity;" per row with its available quantity) and sends it (623); an empty batch
// is refused.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_portfolio.h"
#include "fund/qzr_ui_fund_zh_grid_page.h"
#include "fund/qzr_ui_fund_zhsg_search_view.h"
#include "platform/sys/value.h"

class qzrUIVCBaseView;

class qzrUIFundZHSHView : public qzrUIFundZHSGSearchView {
public:
  using qzrUIFundZHSGSearchView::OnCommNotify;
  using qzrUIFundZHSGSearchView::OnRequestData;

  static constexpr const char* kEmptyBatch = "没有可赎回的组合基金!";

  std::string className() const override { return "qzrUIFundZHSHView"; }

  // The portfolio list (25024 with the paging fields).
  void OnRequestData() override;
  // The holdings of the member list (625).
  void OnRequestFundList();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // For a 625 answer: the available-quantity column.
  void DealIndexData(qzrNewMSParse& answer) override;
  // The batch text of the grid's rows ("000001,1000.00;000002,;").
  std::string BatchText() const;
  // The confirmation of the batch; an empty batch is refused with kEmptyBatch.
  void OnZHSH();

  int64_t nKYIndex() const { return nKYIndex_; }

protected:
  // The member list: the array handed in (or an order dictionary's list).
  const sys::Value* Members() const override;
  void SendBatch(const std::string& entrust) override;

private:
  int64_t nKYIndex_ = -1;
};

class qzrUIFundZHSHViewController : public qzrUIFundZHGridPage, public qzrUIDroplistViewDelegate {
public:
  static constexpr const char* kTitle = "组合赎回";
  static constexpr const char* kTableConfig = "qzrUITradeFundZHEX";

  std::string className() const override { return "qzrUIFundZHSHViewController"; }

  // 6801 redeems, 6802 selects the portfolio again, 6808 offers no detail here; other tags
  // go to the base page.
  bool OnToolbarMenuClick(ui::View* sender) override;

  // The portfolio list the view hands on.
  void OnSetViewData(qzrNewMSParse& answer);
  // Selects a portfolio and asks for the holdings of its members.
  void SetSelectData(int64_t index);
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  // The members of the selected portfolio to the view, and its holdings request.
  void OnRequestFundData();

  const std::optional<sys::Value>& ayFundCode() const { return ayFundCode_; }
  void setAyFundCode(std::optional<sys::Value> value) { ayFundCode_ = std::move(value); }
  const std::vector<std::vector<std::string>>& portfolioRows() const { return rows_; }
  int64_t nCurrentSelect() const { return nCurrentSelect_; }
  const qzrFundPortfolioColumns& columns() const { return columns_; }
  std::shared_ptr<qzrUIFundZHSHView> pZHSHView() const;

  // The hook the hub calls by name: "setAyFundCode:".
  static void registerHooks();

protected:
  std::string FixedTitle() const override { return kTitle; }
  // The title bar always shows the fixed title.
  std::string TitleBarText(const std::string&) const override { return kTitle; }
  std::string FormTableConfig() const override { return kTableConfig; }
  double FormTop(double titleHeight) const override { return titleHeight; }
  std::vector<std::string> ToolBarItems() const override { return {"详细|6808", "刷新|6802", "赎回|6801"}; }
  std::shared_ptr<qzrUIFundSearchView> MakeGridView() override;
  // A new drop list gets the portfolios it had.
  void FormMade(qzrUIVCBaseView& form) override;

private:
  std::optional<sys::Value> ayFundCode_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> names_;
  qzrFundPortfolioColumns columns_;
  int64_t nCurrentSelect_ = 0;
};
