// QZRFundCashProdSignView: the cash-product agreement form. For one product it signs the
// customer up (nType 0), changes the minimum retained amount (1) or ends the agreement (any
// other kind) with one order (555), after the mobile number, e-mail and minimum retained
// amount are given and confirmed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "fund/qzr_fund_agreement_view.h"

inline constexpr int64_t kFundCashPhone = 6000;
inline constexpr int64_t kFundCashEmail = 7000;
inline constexpr int64_t kFundCashLowmat = 8000;

class QZRFundCashProdSignView : public qzrFundAgreementView {
public:
  static constexpr const char* kTableConfig = "qzrUITradeFundXJCP";

  std::string className() const override { return "QZRFundCashProdSignView"; }

  const std::string& nsPhone() const { return nsPhone_; }
  void setNsPhone(std::string v) { nsPhone_ = std::move(v); }
  const std::string& nsEmail() const { return nsEmail_; }
  void setNsEmail(std::string v) { nsEmail_ = std::move(v); }
  const std::string& nsLowmat() const { return nsLowmat_; }
  void setNsLowmat(std::string v) { nsLowmat_ = std::move(v); }

  // "A" signs, "U" changes the minimum retained amount, "D" ends.
  static std::string OperationOf(int32_t type);

protected:
  const char* TableConfig() const override { return kTableConfig; }
  const char* OrderAction() const override { return "555"; }
  void SetOwnDefaults() override;
  std::optional<std::string> CheckOwnFields() const override;
  std::string ConfirmFields() const override;
  void AddOrderFields(sys::Value& fields) const override;
  std::string Operation() const override { return OperationOf(nType_); }

private:
  std::string nsPhone_, nsEmail_, nsLowmat_;
};
