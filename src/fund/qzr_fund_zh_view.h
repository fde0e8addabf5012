// qzrFundZHView: the fund conversion form. The customer picks a held fund (the holdings list),
// the form asks for its information to learn its company, then for the funds that company
// allows as targets; the customer picks the target, enters the shares and confirms, and the
// form sends the conversion. The form stays filled for another conversion.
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
inline constexpr int64_t kFundZHSource = 3000;
inline constexpr int64_t kFundZHSourceCode = 2000;
inline constexpr int64_t kFundZHUsable = 2002;
inline constexpr int64_t kFundZHTarget = 3001;
inline constexpr int64_t kFundZHShares = 1000;
inline constexpr int64_t kFundZHOk = 5000;
inline constexpr int64_t kFundZHClear = 5001;

class qzrFundZHView : public qzrFundBaseTradeView,
                      public qzrUIButtonDelegate,
                      public qzrUIDroplistViewDelegate,
                      public qzrUIBaseViewTextDelegate {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  static constexpr const char* kTableConfig = "qzrUITradeFundZH";

  qzrFundZHView();
  ~qzrFundZHView() override;
  std::string className() const override { return "qzrFundZHView"; }

  // The form over the whole bounds, made on the first non-empty frame; later frames resize.
  void setFrame(gfx::Rect frame) override;

  // ---- requests
  // The holdings (137).
  void OnSendRequestData();
  // The source fund's information (145), for its company.
  void OnRefresh() override;
  // A conversion's outcome is unknown: the source's usable shares (and every source's, kept
  // for its choice) show kQzrFigureNotKnown until the holdings (137) asked again once the
  // link is open (OnMoneyLinkBack, instead of the source's information) bring the server's;
  // the list then keeps its choice and stays shut.
  void ShowMoneyFiguresNotKnown() override;
  void OnMoneyLinkBack(qzrMoneyKind kind) override;
  // The company's conversion targets (10109).
  void getListByCompany(const std::string& company);
  bool CheckInput() override;
  void OnSend();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;

  // ---- controls
  void qzrDroplistViewGetData(qzrUIDroplistView& list) override;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  // Six characters typed into field 2000 become the source and are asked for.
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;

  // ---- buttons: 5000 confirms; the clear button and ClearData do nothing
  void ClearData() override {}
  void OnButtonClick(qzrUIButton& button) override;
  void OnButton(int64_t tag);

  // ---- accessors
  const std::vector<std::string>& ayZHCode() const { return ayZHCode_; }
  const std::map<std::string, std::string>& ayKYFenE() const { return ayKYFenE_; }
  const std::map<std::string, std::string>& ayZHCompany() const { return ayZHCompany_; }
  const std::vector<std::string>& ayZRCode() const { return ayZRCode_; }
  const std::string& nsCurStock() const { return nsCurStock_; }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  // The selected entry of a list when it lies inside the codes, else -1.
  int64_t selectedIn(int64_t tag, const std::vector<std::string>& codes) const;
  void sendHoldings();
  void takeInformation(qzrNewMSParse& answer);
  void takeList(qzrNewMSParse& answer, bool holdings);

  std::vector<std::string> ayZHCode_;
  std::map<std::string, std::string> ayKYFenE_;
  std::map<std::string, std::string> ayZHCompany_;
  std::vector<std::string> ayZRCode_;
  std::string nsCurStock_;
  // The holdings were asked again for the usable shares: their answer keeps the choice.
  bool holdingsAskedAgain_ = false;
};
