// qzrRZRQVotingView: the shareholder voting form of the credit account. For the vote code
// typed (six characters) it asks the security's information (429 with CREDITTYPE "4"): the
// name and the credit shareholder accounts; with an account, a vote price (the motion) and
// a quantity (the choice) it asks for confirmation and sends the vote (440). Every non-zero
// error number is shown as an error; the inputs stay after the vote.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "margin/qzr_rzrq_base_trade_view.h"

class qzrUIVCBaseView;
class qzrUIButton;

// Tags of the voting form's controls (page definition "qzrRZRQVotingSetting").
inline constexpr int64_t kRZRQVoteAccount = 1000;
inline constexpr int64_t kRZRQVoteCode = 2000;
inline constexpr int64_t kRZRQVotePrice = 2001;
inline constexpr int64_t kRZRQVoteVolume = 2002;
inline constexpr int64_t kRZRQVoteName = 3000;
inline constexpr int64_t kRZRQVoteButton = 4000;

class qzrRZRQVotingView : public qzrRZRQBaseTradeView, public qzrUIButtonDelegate, public qzrUIBaseViewTextDelegate {
public:
  using qzrRZRQBaseTradeView::OnCommNotify;
  using qzrRZRQBaseTradeView::OnRequestData;

  // The confirmation's tag.
  static constexpr int32_t kVoteConfirmTag = 1024;

  std::string className() const override { return "qzrRZRQVotingView"; }

  // The form over the full bounds, the tablet trade tool bar's area included (the bar has
  // no buttons for the voting IDs); made on the first usable frame.
  void setFrame(gfx::Rect frame) override;

  // ---- code entry: field 2000 only; six characters ask the information
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;

  // ---- requests and answers
  // The information request (429), or "请输入正确的证券代码!" for a code of other than six
  // characters.
  void OnRefresh() override;
  // NO: the confirmation; YES: the vote (440). Both only with complete input.
  void OnOK(bool send);
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // An information answer (429, 151) for the current code: name and accounts.
  void dealInquireStock(qzrNewMSParse& answer);

  // ---- buttons: 4000 votes (after the confirmation)
  void OnButtonClick(qzrUIButton& button) override;

  // ---- accessors
  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  const std::string& CurStockCode() const { return CurStockCode_; }
  void setCurStockCode(std::string v) { CurStockCode_ = std::move(v); }
  const std::vector<std::string>& ayAccount() const { return ayAccount_; }
  void setAyAccount(std::vector<std::string> v) { ayAccount_ = std::move(v); }
  const std::vector<std::string>& ayType() const { return ayType_; }
  void setAyType(std::vector<std::string> v) { ayType_ = std::move(v); }

protected:
  void OnConfirmed(int32_t tag) override;

private:
  std::string editorText(int64_t tag) const;
  // The vote's inputs when every condition holds: account text, its type, code, price and
  // quantity; else nothing, with the tag of the first input missing in `missing`.
  struct Ballot {
    std::string account, type, code, price, volume;
  };
  std::optional<Ballot> completeBallot(int64_t& missing) const;
  // Tells the customer which input the vote lacks; nothing is sent.
  void refuseBallot(int64_t missing);

  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  std::string CurStockCode_;
  std::vector<std::string> ayAccount_, ayType_;
};
