// The pages of the two agreement forms: QZRFundCashProdSignViewController (cash-product
// signing) and QZRFundSearchPlansTransVC (timed fixed-amount transfer). The fund menus open
// them to sign up (kind 0) through the hub's messages 4028 and 4026; any other caller makes
// the page by class name, sets the product and the kind before it loads, and shows it. The
// page titles itself by the kind and hands the values to its form, made on the first layout
// under the title bar, in the fund page pattern.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "fund/qzr_fund_agreement_values.h"
#include "fund/qzr_ui_fund_base_view_controller.h"

class qzrFundAgreementView;
class QZRFundCashProdSignView;
class QZRFundSearchPlansTransView;

class qzrFundAgreementViewController : public qzrUIFundBaseViewController, public qzrFundAgreementValues {
public:
  std::string className() const override { return "qzrFundAgreementViewController"; }

  // Any orientation on a tablet, portrait on a phone.
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

protected:
  bool FormTakesMsgType() const override { return false; }
  bool FormTakesPreset() const override { return false; }
  // Hands the product and the kind to a new form.
  void HandValues(qzrFundAgreementView& form) const;
};

class QZRFundCashProdSignViewController : public qzrFundAgreementViewController {
public:
  std::string className() const override { return "QZRFundCashProdSignViewController"; }

  // The fund menus' entry. Opened by it without a product, the page offers the brokerage's
  // cash product (the one the timed transfer falls back to).
  static constexpr int64_t kMenuMsgID = 4028;

  // 0 "现金产品账户签约", 1 "最低留存金设置", any other "现金产品账户解约".
  static std::string TitleOf(int32_t type);

  std::shared_ptr<QZRFundCashProdSignView> pFundTradeZH() const;
  const std::string& nsPhone() const { return nsPhone_; }
  void setNsPhone(std::string v) { nsPhone_ = std::move(v); }
  const std::string& nsEmail() const { return nsEmail_; }
  void setNsEmail(std::string v) { nsEmail_ = std::move(v); }
  const std::string& nsLowmat() const { return nsLowmat_; }
  void setNsLowmat(std::string v) { nsLowmat_ = std::move(v); }

protected:
  std::string FixedTitle(int64_t) const override { return TitleOf(nType_); }
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;

private:
  std::string nsPhone_, nsEmail_, nsLowmat_;
};

class QZRFundSearchPlansTransVC : public qzrFundAgreementViewController {
public:
  std::string className() const override { return "QZRFundSearchPlansTransVC"; }

  // 0 "定时定额转账参与签约", any other "定时定额转账参与解约" (the order ends the transfer).
  static std::string TitleOf(int32_t type);

  std::shared_ptr<QZRFundSearchPlansTransView> pFundTrade() const;

protected:
  std::string FixedTitle(int64_t) const override { return TitleOf(nType_); }
  // The title bar's fourth button stays as it is.
  bool HidesFourthButton() const override { return false; }
  std::shared_ptr<qzrFundBaseTradeView> MakeForm() override;
};
