// qzrUIBankDealerViewController: the bank transfer page the hub opens for 3808, 3809, 3811
// and their twins 12330-12332 (a new page each time, pushed). Its title comes from the kind;
// the transfer form fills the page below the title bar; there is no tool bar, and the page
// stands upright only.
#pragma once
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_bank_dealer_view.h"

class qzrUIBankDealerViewController : public QZRUIBaseViewController {
public:
  qzrUIBankDealerViewController() = default;
  std::string className() const override { return "qzrUIBankDealerViewController"; }

  // The page title of a kind: its localized function name, else "银行转证券", "证券转银行"
  // or "银行余额" by the kind; empty for another kind.
  static std::string TitleForKind(int64_t kind);

  // The layout at every appearance: the hub gives the kind after making the page.
  void viewWillAppear(bool animated) override;
  // Title (type 257), the form below it (made once with the page id as its kind), the
  // fourth title button hidden with bNSearchFuncJY.
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  // The form first; the page base when the form answers NO.
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  const std::shared_ptr<qzrBankDealerView>& pBankDealerView() const { return pBankDealerView_; }

private:
  std::shared_ptr<qzrBankDealerView> pBankDealerView_;
};
