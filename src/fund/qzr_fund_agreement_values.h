// qzrFundAgreementValues: what a caller hands an agreement page (cash-product signing, timed
// transfer) before it loads, and the page its form: the product (fund code and name, company
// code and name) and the kind of operation.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

// The product and the kind of operation: the caller sets them on the page before it loads,
// the page hands them to its form.
class qzrFundAgreementValues {
public:
  const std::string& nsCode() const { return nsCode_; }
  void setNsCode(std::string v) { nsCode_ = std::move(v); }
  const std::string& nsCodeName() const { return nsCodeName_; }
  void setNsCodeName(std::string v) { nsCodeName_ = std::move(v); }
  const std::string& nsGSDM() const { return nsGSDM_; }
  void setNsGSDM(std::string v) { nsGSDM_ = std::move(v); }
  const std::string& nsGSMC() const { return nsGSMC_; }
  void setNsGSMC(std::string v) { nsGSMC_ = std::move(v); }
  int32_t nType() const { return nType_; }
  void setNType(int32_t v) { nType_ = v; }

protected:
  std::string nsCode_, nsCodeName_, nsGSDM_, nsGSMC_;
  int32_t nType_ = 0;
};
