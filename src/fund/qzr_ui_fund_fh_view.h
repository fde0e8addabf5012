// qzrUIFundFHView: the dividend-mode form. The customer opens the list of held funds (name
// first, with the current setting and net value), picks a fund and a mode (cash "1" or shares
// "0"), confirms, and the form sends the setting; it is cleared afterwards. The wealth
// funds' IDs 18001 and 18002 use their own definition and list action.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_base_trade_view.h"

class qzrUIVCBaseView;
class qzrUIButton;

// Tags of the form's controls.
inline constexpr int64_t kFundFHList = 4000;
inline constexpr int64_t kFundFHCode = 1000;
inline constexpr int64_t kFundFHPrice = 2001;
inline constexpr int64_t kFundFHCurrent = 3000;
inline constexpr int64_t kFundFHMode = 2000;
inline constexpr int64_t kFundFHOk = 10000;
inline constexpr int64_t kFundFHBack = 10001;

class qzrUIFundFHView : public qzrFundBaseTradeView,
                        public qzrUIButtonDelegate,
                        public qzrUIDroplistViewDelegate {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  static constexpr const char* kTableConfig = "qzrUITradeFundKSetFH";
  static constexpr const char* kWealthTableConfig = "qzrUITradeLCFundKSetFH";

  qzrUIFundFHView();
  ~qzrUIFundFHView() override;
  std::string className() const override { return "qzrUIFundFHView"; }

  // The form made on the first non-empty frame (less the tablet tool bar while it shows)
  // with the ID's definition and the two modes; every frame offers the modes in list 2000.
  void setFrame(gfx::Rect frame) override;

  // ---- requests
  // The held funds: 137, or 355 for the wealth funds.
  void OnSendRequestData();
  // Shows the chosen fund's code, net value and current setting.
  void setSelectData(int64_t index);
  bool CheckInput() override;
  void OnSendFH();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Empties the chosen fund's labels and the two lists' texts (and the mode's choice).
  void ClearData() override;

  // ---- controls
  void qzrDroplistViewBeginShowData(qzrUIDroplistView& list) override;
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;

  // ---- buttons
  void OnButtonClick(qzrUIButton& button) override;
  void OnButton(int64_t tag);

  // ---- accessors
  const std::vector<std::string>& ayType() const { return ayType_; }
  const std::vector<std::string>& ayTypeData() const { return ayTypeData_; }
  const std::vector<std::map<std::string, std::string>>& ayFundData() const { return ayFundData_; }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  bool wealth() const;
  // The selected mode when it lies inside the modes, else -1.
  int64_t selectedMode() const;
  void takeList(qzrNewMSParse& answer);

  std::vector<std::string> ayType_, ayTypeData_;
  std::vector<std::map<std::string, std::string>> ayFundData_;
};
