// qzrFundAgreementView: the base of the two agreement forms a caller opens for one product,
// the cash-product signing (555) and the timed fixed-amount transfer (557). The caller hands
// the product (fund code and name, company code and name) and the kind of operation; the form
// shows the product and the current ordinary session's customer name and capital account,
// checks the product and the form's own fields, confirms and sends one order whose OPERATION
// the kind chooses. What differs is data and the few steps the subclass answers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_agreement_values.h"
#include "fund/qzr_fund_base_trade_view.h"

class qzrUIButton;

// Tags shared by both forms.
inline constexpr int64_t kFundAgreeCode = 1000;
inline constexpr int64_t kFundAgreeName = 2000;
inline constexpr int64_t kFundAgreeCompany = 3000;
inline constexpr int64_t kFundAgreeCustomer = 4000;
inline constexpr int64_t kFundAgreeAccount = 5000;
inline constexpr int64_t kFundAgreeOk = 4001;

class qzrFundAgreementView : public qzrFundBaseTradeView,
                             public qzrUIButtonDelegate,
                             public qzrFundAgreementValues {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  // The share of a tablet's width the form takes, centred.
  static constexpr double kPadWidthShare = 0.6;

  std::string className() const override { return "qzrFundAgreementView"; }

  // The first non-empty frame makes the form (3/5 of the width on a tablet) and fills it
  // (SetDefaultData); later frames resize it.
  void setFrame(gfx::Rect frame) override;
  // The product labels, the session's customer name and account (left as the definition
  // made them without an ordinary session), then the subclass's fields.
  void SetDefaultData() override;
  // The product checks, the subclass's checks, then the confirmation; YES when it was shown.
  bool CheckInput() override;
  // The order; nothing without a form.
  void OnSend();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // 4001 confirms.
  void OnButtonClick(qzrUIButton& button) override;

protected:
  // ---- what a form states
  virtual const char* TableConfig() const = 0;
  virtual const char* OrderAction() const = 0;
  // Fills the form's own fields (after the product and session labels).
  virtual void SetOwnDefaults() {}
  // The first failing check's message of the form's own fields, or nothing.
  virtual std::optional<std::string> CheckOwnFields() const = 0;
  // The confirmation's lines after the capital account.
  virtual std::string ConfirmFields() const = 0;
  // The order's own fields (OPERATION and the product's are added by the base).
  virtual void AddOrderFields(sys::Value& fields) const = 0;
  // The OPERATION of the kind.
  virtual std::string Operation() const = 0;

  void OnConfirmed(int32_t tag) override;
};
