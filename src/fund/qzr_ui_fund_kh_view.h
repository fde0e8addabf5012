// qzrUIFundKHView: the fund account opening form. The customer picks a fund company from the
// server's list (154) or takes the one the opener names, chooses to open a new account or to
// add an existing registrar account (whose cells "QZRJJZH" show only then), confirms, and
// the form sends the opening (153); the registrar account field is emptied afterwards.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_base_trade_view.h"

class qzrUIButton;

// Tags of the form's controls.
inline constexpr int64_t kFundKHCode = 1000;
inline constexpr int64_t kFundKHCompany = 2000;
inline constexpr int64_t kFundKHKind = 2001;
inline constexpr int64_t kFundKHAccount = 3000;
inline constexpr int64_t kFundKHAddress = 3001;
inline constexpr int64_t kFundKHPost = 3002;
inline constexpr int64_t kFundKHTelephone = 3003;
inline constexpr int64_t kFundKHMobile = 3004;
inline constexpr int64_t kFundKHEmail = 3005;
inline constexpr int64_t kFundKHOk = 5000;
inline constexpr int64_t kFundKHBack = 5001;

class qzrUIFundKHView : public qzrFundBaseTradeView, public qzrUIButtonDelegate, public qzrUIDroplistViewDelegate {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  static constexpr const char* kTableConfig = "qzrUITradeFundKH";
  // The cells of the registrar account, shown for "增加账号" only.
  static constexpr const char* kAccountCells = "QZRJJZH";

  qzrUIFundKHView();
  ~qzrUIFundKHView() override;
  std::string className() const override { return "qzrUIFundKHView"; }

  // The form made on the first usable frame, the account kinds offered with the first chosen.
  void setFrame(gfx::Rect frame) override;

  // ---- data
  // The company list.
  void SetDefaultData() override;
  // Offers exactly that company (no list request).
  void SetShowMSG(const std::string& name, const std::string& code, int64_t flag);
  // 154 with Maxcount "1000" and StartPos "0".
  void OnRequestData() override;
  bool CheckInput() override;
  // 153 for the chosen company, with the registrar account typed (or the empty text).
  void OnSendKH();
  // Empties the company code and the registrar account.
  void ClearData() override;
  // The contact fields from the contact texts, each only when non-empty.
  void SetUserInfo();
  // Empty hooks: nothing asks the contact details.
  void GetUserInfo() {}
  void OnButton(int64_t) {}
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- controls
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  void OnButtonClick(qzrUIButton& button) override;

  // ---- accessors
  const std::vector<std::map<std::string, std::string>>& ayCompanyData() const { return ayCompanyData_; }
  const std::vector<std::string>& ayKHType() const { return ayKHType_; }
  int64_t nReturn() const { return nReturn_; }
  void setNReturn(int64_t v) { nReturn_ = v; }
  const std::string& nsAddress() const { return nsAddress_; }
  const std::string& nsPost() const { return nsPost_; }
  const std::string& nsTelPhone() const { return nsTelPhone_; }
  const std::string& nsPhone() const { return nsPhone_; }
  const std::string& nsEmail() const { return nsEmail_; }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  void takeCompanies(qzrNewMSParse& answer);
  void takeContact(qzrNewMSParse& answer);
  // Company names (texts) and codes (values) into list 2000 with that entry chosen.
  void offerCompanies(int64_t chosen);
  // The chosen company when it lies inside the list, else -1.
  int64_t chosenCompany() const;

  std::vector<std::map<std::string, std::string>> ayCompanyData_;
  std::vector<std::string> ayKHType_{"新开账号", "增加账号"};
  int64_t nReturn_ = 0;
  std::string nsAddress_, nsPost_, nsTelPhone_, nsPhone_, nsEmail_;
};
