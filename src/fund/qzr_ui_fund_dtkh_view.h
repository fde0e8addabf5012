// qzrUIFundDTKHView: the fixed-investment plan form. It opens a plan for a fund (4024, sent
// as 551) or changes one (4039, sent as 615): the fund's name and company come from the plan
// fund list (616), the usable money from the money list (132); the customer picks the cycle
// (monthly or weekly), the deduction day, the start and end dates, the plan title and the
// amount, confirms (the form's 确定, or the tablet tool bar's) and the form sends the plan and
// stays filled. A plan dictionary of the opener (the query grid's row) prefills the form when
// it names the fund the answer names.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_base_trade_view.h"
#include "platform/sys/value.h"

// Tags of the form's controls.
inline constexpr int64_t kFundDTCode = 1000;
inline constexpr int64_t kFundDTName = 2000;
inline constexpr int64_t kFundDTCompany = 2001;
inline constexpr int64_t kFundDTCycle = 3000;
inline constexpr int64_t kFundDTDay = 4000;
inline constexpr int64_t kFundDTBegin = 5000;
inline constexpr int64_t kFundDTEnd = 6000;
inline constexpr int64_t kFundDTTitle = 7000;
inline constexpr int64_t kFundDTAmount = 8000;
inline constexpr int64_t kFundDTUsable = 9000;
// The order row's buttons (hidden while the tablet tool bar confirms).
inline constexpr int64_t kFundDTOk = 10000;
inline constexpr int64_t kFundDTBack = 10001;

class qzrUIFundDTKHView : public qzrFundBaseTradeView,
                          public qzrUIButtonDelegate,
                          public qzrUIDroplistViewDelegate,
                          public qzrUIBaseViewTextDelegate {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  static constexpr const char* kTableConfig = "qzrUITradeFundDTKH";
  // The ID that changes a plan (any other opens one).
  static constexpr int64_t kChangeID = 4039;
  // The share of the width the form takes on a tablet.
  static constexpr double kPadWidthShare = 0.6;

  qzrUIFundDTKHView();
  ~qzrUIFundDTKHView() override;
  std::string className() const override { return "qzrUIFundDTKHView"; }

  // The form made on the first non-empty frame (3/5 of the width on a tablet); the code
  // field is read-only when the plan dictionary names a fund, else the customer types it.
  void setFrame(gfx::Rect frame) override;
  // The code shown (and asked for at six characters), the day list of the cycle, start
  // today and end tomorrow.
  void SetDefaultData() override;
  void setCurStockCode(const std::string& code) override { CurStockCode_ = code; }

  // ---- requests
  // The fund's name and company (616).
  void OnRefresh() override;
  // The usable money (132).
  void OnQueryFund();
  // The checks, then the confirmation: YES whenever a message or the confirmation showed.
  bool CheckInput() override;
  // The plan: 551, or 615 for a change.
  void OnSend();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- controls
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  // 确定: the checks and the confirmation, as the tool bar's 6801; 返回: back.
  void OnButtonClick(qzrUIButton& button) override;
  void ClearData() override {}

  // ---- accessors
  const std::string& CurStockCode() const { return CurStockCode_; }
  const std::vector<std::string>& ayZqData() const { return ayZqData_; }
  const std::vector<std::string>& ayZq() const { return ayZq_; }
  const std::string& nsCompanyCode() const { return nsCompanyCode_; }
  // The plan dictionary: an empty one for a new form, nothing when the page has none.
  const std::optional<sys::Value>& pDefaultDataDict() const { return pDefaultDataDict_; }
  void setPDefaultDataDict(std::optional<sys::Value> dict) { pDefaultDataDict_ = std::move(dict); }

  // The day list of a cycle index: "1".."31" for 0 (monthly), "1".."7" for any other.
  static std::vector<std::string> DaysOfCycle(int64_t cycle);
  // Today and today plus a day, as the form's dates ("yyyyMMdd" in the form's zone).
  static std::string Today();
  static std::string Tomorrow();

protected:
  void OnConfirmed(int32_t tag) override;

private:
  // Shows the refusal of the code or the amount; YES when the input passes.
  bool CheckFields();
  void SetDays(std::vector<std::string> days);
  void TakeFund(qzrNewMSParse& answer);
  void TakeUsable(qzrNewMSParse& answer);
  // The plan's values, for a plan of the answered fund.
  void Prefill();
  // A text of the plan dictionary ("" when absent).
  std::string PlanText(const char* key) const;
  bool HasPlanKey(const char* key) const;

  std::string CurStockCode_;
  std::vector<std::string> ayZqData_;
  std::vector<std::string> ayZq_;
  std::string nsCompanyCode_;
  std::optional<sys::Value> pDefaultDataDict_ = sys::Value::object();
};
