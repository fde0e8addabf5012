// qzrUIFundZHSGView: the portfolio purchase form (4036). It lists the portfolios (25024), shows
// the selected one's minimum amount and the usable money (132), checks the typed amount
// against both the smallest amount and the minimum as exact decimals, and opens the member
// page with the portfolio order (4041 to buy, 4040 for the members). qzrUIFundZHInfoView,
// the information form (4042), shows the same list with the portfolio's dates, type, amount
// and count, and its overview and risk warning on request.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "fund/qzr_fund_base_trade_view.h"
#include "fund/qzr_fund_portfolio.h"
#include "platform/sys/value.h"

// Tags of the portfolio forms' controls.
inline constexpr int64_t kFundZHSGGroup = 1000;
inline constexpr int64_t kFundZHSGUsable = 2000;    // information form: update date
inline constexpr int64_t kFundZHSGMinimum = 3000;   // information form: start date
inline constexpr int64_t kFundZHSGMembers = 4000;
inline constexpr int64_t kFundZHSGRiskWarning = 4001;
inline constexpr int64_t kFundZHSGOverview = 4002;
inline constexpr int64_t kFundZHSGBuy = 5000;
inline constexpr int64_t kFundZHSGAmount = 6000;    // information form: portfolio type
inline constexpr int64_t kFundZHSGCount = 7000;
inline constexpr int64_t kFundZHSGInfoAmount = 8000;

class qzrUIFundZHSGView : public qzrFundBaseTradeView, public qzrUIButtonDelegate, public qzrUIDroplistViewDelegate {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  static constexpr int64_t kPurchaseID = 4036;
  static constexpr int64_t kInfoID = 4042;
  // The member page's IDs: buying and the member list.
  static constexpr int64_t kBuyMsg = 4041;
  static constexpr int64_t kMembersMsg = 4040;

  qzrUIFundZHSGView();
  ~qzrUIFundZHSGView() override;
  std::string className() const override { return "qzrUIFundZHSGView"; }

  // The page definition of an ID and flag: 4036 "qzrUITradeFundZHSG"/"...Ex", 4042
  // "qzrUITradeFundZHInfo"/"...Ex", none for another ID.
  static std::string TableConfigFor(int64_t id, bool showAll);

  // The form made on the first non-empty frame from the definition of nMsgType and bShowAll
  // (both set before), later only resized.
  void setFrame(gfx::Rect frame) override;
  // The portfolio list (25024, p_type "2").
  void OnRefresh() override;
  // The usable money (132).
  void OnQueryFund();
  // The fund-account check (620) of a member list; no page sends it.
  void OnQueryOpenAccount(const sys::Value& members);
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // Shows the portfolio at an index.
  virtual void SetSelectData(int64_t index);
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  void OnButtonClick(qzrUIButton& button) override;
  // The button of a tag: 5000 buys, 4000 opens the members.
  virtual void OnButton(int64_t tag);
  void ClearData() override {}

  // The member list of a member text (never null).
  static sys::Value GetFundCode(std::string_view text) { return qzrFundPortfolioMembers(text); }

  // ---- accessors
  const std::vector<std::vector<std::string>>& pAyData() const { return pAyData_; }
  int64_t nCurrentIndex() const { return nCurrentIndex_; }
  void setNCurrentIndex(int64_t index) { nCurrentIndex_ = index; }
  bool bShowAll() const { return bShowAll_; }
  void setBShowAll(bool showAll) { bShowAll_ = showAll; }
  const qzrFundPortfolioColumns& columns() const { return columns_; }

protected:
  // The list answer: rows, indexes, drop list, selection.
  void TakeList(qzrNewMSParse& answer);
  // The selected row, when pAyData, the index and the form allow it.
  const std::vector<std::string>* SelectedRow(int64_t index) const;
  // The member list of the current portfolio; nothing when its member column is invalid.
  std::optional<sys::Value> CurrentMembers() const;
  // The portfolio name: the drop list's text with bShowAll, else text field 1000's.
  std::string GroupName() const;
  // 4040 with the members and the name.
  void OpenMembers();
  // Without bShowAll, text field 1000 shows the row's name; NO when the row has none.
  bool ShowName(const std::vector<std::string>& row);
  // A column's text of the row on a label, an empty text for a missing column.
  void ShowColumn(const std::vector<std::string>& row, int64_t column, int64_t tag);

  std::vector<std::vector<std::string>> pAyData_;
  int64_t nCurrentIndex_ = 0;
  bool bShowAll_ = true;
  qzrFundPortfolioColumns columns_;

  // The portfolio forms ask for no confirmation.
  void OnConfirmed(int32_t) override {}

private:
  void Buy();
  void TakeUsable(qzrNewMSParse& answer);
  void TakeAccountCheck(qzrNewMSParse& answer);
};

class qzrUIFundZHInfoView : public qzrUIFundZHSGView {
public:
  using qzrUIFundZHSGView::OnCommNotify;

  std::string className() const override { return "qzrUIFundZHInfoView"; }

  // The list answer only.
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // The name (without bShowAll), amount, update and start dates, type and the count.
  void SetSelectData(int64_t index) override;
  // 4002 the overview, 4001 the risk warning (box type 1), 4000 the members.
  void OnButton(int64_t tag) override;

  static constexpr const char* kOverviewTitle = "组合概况";
  static constexpr const char* kRiskTitle = "风险提示";
  static constexpr const char* kNoText = "无相关信息";

private:
  void ShowText(int64_t column, const char* title);
};
