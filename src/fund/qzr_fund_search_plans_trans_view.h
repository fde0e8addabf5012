// QZRFundSearchPlansTransView: the timed fixed-amount transfer form. For one product it sets
// up (nType 0) or ends (any other kind) a transfer of a fixed amount on a chosen day of every
// month (1 to 28) with one order (557). Without a product from the caller it offers the
// configured default product of the Shanghai registrar (company "19").
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "fund/qzr_fund_agreement_view.h"

inline constexpr int64_t kFundTransAmount = 6000;
inline constexpr int64_t kFundTransDay = 7000;

class QZRFundSearchPlansTransView : public qzrFundAgreementView {
public:
  static constexpr const char* kTableConfig = "qzrUITradeFundZZCY";
  // The default product's company.
  static constexpr const char* kDefaultCompany = "19";
  static constexpr const char* kDefaultCompanyName = "上海登记";
  // The configuration keys of the default product's code and name, and their defaults.
  static constexpr const char* kDefaultCodeKey = "TransferFundCode";
  static constexpr const char* kDefaultNameKey = "TransferFundName";
  static constexpr const char* kDefaultCode = "519800";
  static constexpr const char* kDefaultName = "现金添利";
  static constexpr int kLastDay = 28;

  std::string className() const override { return "QZRFundSearchPlansTransView"; }

  // "A" sets up, "D" ends.
  static std::string OperationOf(int32_t type) { return type == 0 ? "A" : "D"; }
  // The default product's code and name: the configuration's, else the built-in ones.
  static std::string DefaultCode();
  static std::string DefaultName();

  // The default product for the fund fields left empty, then the base's labels and the days.
  void SetDefaultData() override;

protected:
  const char* TableConfig() const override { return kTableConfig; }
  const char* OrderAction() const override { return "557"; }
  void SetOwnDefaults() override;
  std::optional<std::string> CheckOwnFields() const override;
  std::string ConfirmFields() const override;
  void AddOrderFields(sys::Value& fields) const override;
  std::string Operation() const override { return OperationOf(nType_); }
};
