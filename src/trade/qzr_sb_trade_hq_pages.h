// The phone pages of third-board quotes: the selection page qzrUISBTradeHQSelectViewController
// (hub 3909 and 13020) with its view qzrSBTradeHQSelectView (quote type and code), whose OK
// pushes a fresh quote list page qzrUISBTradeSearchViewController with the type's code.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_sb_trade_search_view.h"

class qzrUIVCBaseView;

inline constexpr int64_t kQzrSBSelectType = 1000;
inline constexpr int64_t kQzrSBSelectCode = 2000;
inline constexpr int64_t kQzrSBSelectOK = 6000;
inline constexpr int64_t kQzrSBSelectBack = 6001;

// What the selection view asks of its page.
class qzrSBTradeHQSelectOwner {
public:
  virtual ~qzrSBTradeHQSelectOwner() = default;
  virtual void OnOK() = 0;
};

class qzrSBTradeHQSelectView : public QZRUIBaseView, public qzrUIButtonDelegate {
public:
  qzrSBTradeHQSelectView() = default;
  std::string className() const override { return "qzrSBTradeHQSelectView"; }

  // The form qzrUISBTradeSelectHQ at the first non-empty frame, its type list at index 0.
  void setFrame(gfx::Rect frame) override;
  // 6803 empties the code.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // 6000: the page's OnOK; 6001: back to the page below.
  void OnButtonClick(qzrUIButton& button) override;

  const std::shared_ptr<qzrUIVCBaseView>& qzrTradeView() const { return qzrTradeView_; }
  const std::vector<std::string>& ayType() const { return ayType_; }
  void setAyType(std::vector<std::string> v) { ayType_ = std::move(v); }

private:
  std::shared_ptr<qzrUIVCBaseView> qzrTradeView_;
  std::vector<std::string> ayType_;
};

class qzrUISBTradeHQSelectViewController : public QZRUIBaseViewController, public qzrSBTradeHQSelectOwner {
public:
  qzrUISBTradeHQSelectViewController() = default;
  std::string className() const override { return "qzrUISBTradeHQSelectViewController"; }

  // The quote types offered under the configured main title.
  static std::vector<std::string> TypesFor(const std::string& mainTitle);

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void CreateToolBar() override;
  bool OnToolbarMenuClick(ui::View* sender) override;
  // Pushes a quote list page of the chosen type and code.
  void OnOK() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  const std::shared_ptr<qzrSBTradeHQSelectView>& pView() const { return pView_; }

private:
  std::shared_ptr<qzrSBTradeHQSelectView> pView_;
};

class qzrUISBTradeSearchViewController : public QZRUIBaseViewController {
public:
  qzrUISBTradeSearchViewController() = default;
  std::string className() const override { return "qzrUISBTradeSearchViewController"; }

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void CreateToolBar() override;
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  void OnBtnNextStock(ui::View* sender) override;
  void OnBtnPreStock(ui::View* sender) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  const std::shared_ptr<qzrSBTradeSearchView>& pView() const { return pView_; }
  const std::string& nsStock() const { return nsStock_; }
  void setNsStock(std::string v) { nsStock_ = std::move(v); }
  const std::string& nsType() const { return nsType_; }
  void setNsType(std::string v) { nsType_ = std::move(v); }

private:
  std::shared_ptr<qzrSBTradeSearchView> pView_;
  std::string nsStock_;
  std::string nsType_;
};
