// qzrUIRZRQBankDealerViewController: the credit account's bank transfer page, opened by the
// hub behind the credit-login gate for 3950/15100 (bank to securities), 3951/15101
// (securities to bank) and 3953/15102 (bank balance). A margin page hosting one
// qzrRZRQBankDealerView whose kind and message ID are the page's, so a session-ended answer
// ends the credit session and a tablet's tool bar offers the credit kinds' OK.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "margin/qzr_rzrq_bank_dealer_view.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrUIRZRQBankDealerViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQBankDealerViewController"; }

  std::shared_ptr<qzrRZRQBankDealerView> pBankDealerView() const;

protected:
  // "银行转证券", "证券转银行" or "银行余额" by the kind (credit kinds and their ordinary twins).
  std::string FixedTitle(int64_t id) const override;
  std::shared_ptr<qzrBaseTradeView> MakeForm() override;
  std::vector<std::string> ToolBarItems() const override { return {"确定|6801", "取消|3599"}; }
};
