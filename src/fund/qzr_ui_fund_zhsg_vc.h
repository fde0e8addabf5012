// The portfolio purchase page QZRUIFundZHSGViewController (4036) and information page
// qzrUIFundZHInfoViewController (4042): a fund page hosting the purchase or information
// form under the title "组合申购" (unless the strings table names the ID), without a bottom
// tool bar. The hub sets the portfolio to select first and whether all portfolios are
// offered in a drop list before the page loads; the form asks for the list once made.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fund/qzr_ui_fund_base_view_controller.h"

class qzrUIFundZHSGView;

class QZRUIFundZHSGViewController : public qzrUIFundBaseViewController {
public:
  static constexpr const char* kTitle = "组合申购";
  static constexpr double kPopoverWidth = 500;
  static constexpr double kPopoverHeight = 400;

  std::string className() const override { return "QZRUIFundZHSGViewController"; }

  std::shared_ptr<qzrUIFundZHSGView> pZHSGView() const;
  int64_t nCurrentIndex() const { return nCurrentIndex_; }
  void setNCurrentIndex(int64_t index) { nCurrentIndex_ = index; }
  bool bShowAll() const { return bShowAll_; }
  void setBShowAll(bool showAll) { bShowAll_ = showAll; }

  // The hooks the hub calls by name on both pages: "setNCurrentIndex:", "setBShowAll:".
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t) const override { return kTitle; }
  bool FormTakesPreset() const override { return false; }
  bool HasToolBar() const override { return false; }
  bool ReservesBottomTool() const override { return false; }
  std::optional<gfx::Size> PopoverContentSize() const override { return gfx::Size(kPopoverWidth, kPopoverHeight); }
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;
  // The index to select, then the list request.
  void FormMade(qzrFundBaseTradeView& form) override;
  virtual std::shared_ptr<qzrUIFundZHSGView> MakePortfolioForm() const;

  int64_t nCurrentIndex_ = 0;
  bool bShowAll_ = true;
};

class qzrUIFundZHInfoViewController : public QZRUIFundZHSGViewController {
public:
  qzrUIFundZHInfoViewController() { bShowAll_ = false; }
  std::string className() const override { return "qzrUIFundZHInfoViewController"; }

protected:
  std::shared_ptr<qzrUIFundZHSGView> MakePortfolioForm() const override;
};
