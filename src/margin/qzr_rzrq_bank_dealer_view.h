// qzrRZRQBankDealerView: the bank transfer form of the credit account. It is the ordinary
// bank form (qzrBankDealerView) whose kind starts as 3950; its page gives it the credit kinds
// (3950, 3951, 3953, 15100-15102), for which the form works on the credit session's transfer
// model and sends its requests with tokentype "1".
#pragma once
#include <string>

#include "trade/qzr_bank_dealer_view.h"

class qzrRZRQBankDealerView : public qzrBankDealerView {
public:
  qzrRZRQBankDealerView() { setNTransferType(3950); }
  std::string className() const override { return "qzrRZRQBankDealerView"; }
};
