/*
 * Supplies the margin base page with a bank transfer form and with a title picked from the message
 * ID.
 */
#include "margin/qzr_ui_rzrq_bank_dealer_view_controller.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool rzrqBankKindIn(int64_t id, std::initializer_list<int64_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::string qzrUIRZRQBankDealerViewController::FixedTitle(int64_t id) const {
  if (rzrqBankKindIn(id, {3950, 15100, 3808, 3847})) return "银行转证券";
  if (rzrqBankKindIn(id, {3951, 15101, 3809, 3848})) return "证券转银行";
  if (rzrqBankKindIn(id, {3953, 15102, 3811, 3850})) return "银行余额";
  // An ID outside the three groups, such as 3952, has no fixed title.
  return {};
}

std::shared_ptr<qzrRZRQBankDealerView> qzrUIRZRQBankDealerViewController::pBankDealerView() const {
  // Null before the first layout and after the base view has released the form, because pForm
  // locks a weak pointer.
  return std::dynamic_pointer_cast<qzrRZRQBankDealerView>(pForm());
}

std::shared_ptr<qzrBaseTradeView> qzrUIRZRQBankDealerViewController::MakeForm() {
  // The kind before the first frame: the form builds its definition then.
  auto form = std::make_shared<qzrRZRQBankDealerView>();
  form->setNTransferType(nMsgType());
  return form;
}
