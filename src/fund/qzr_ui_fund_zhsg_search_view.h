// qzrUIFundZHSGSearchView: the member list of one portfolio in the fund query grid. For the
// members (4040) it lists the member funds (624) with each one's weight and amount; for a
// purchase (4041) it first checks that the customer holds a fund account at every member's
// company (620), opens the missing accounts (621) and then lists the members; the buy
// button confirms the batch (each member's code and amount in whole cents, and the total)
// and sends it (622). The portfolio order dictionary comes from the purchase form.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fund/qzr_ui_fund_search_view.h"
#include "platform/sys/value.h"

class qzrUIFundZHSGSearchView : public qzrUIFundSearchView {
public:
  using qzrUIFundSearchView::clickedButtonAtIndex;
  using qzrUIFundSearchView::OnCommNotify;
  using qzrUIFundSearchView::OnRequestData;

  static constexpr int64_t kBuyID = 4041;
  // The batch purchase's confirmation box.
  static constexpr int32_t kBatchConfirmTag = 17476;
  static constexpr const char* kWeightTitle = "基金权重";
  static constexpr const char* kAmountTitle = "基金金额";

  std::string className() const override { return "qzrUIFundZHSGSearchView"; }

  // 4041: "624" once the accounts exist, else "620"; any other ID "624".
  std::string GetReqAction(int64_t pageId) override;
  // The request of the current state with the members' codes.
  void OnRequestData() override;
  void OnDealOtherData(qzrNewMSParse& answer) override;
  // The batch purchase: the confirmation of what will be sent (nothing when its conditions
  // fail), and on OK the 622 of exactly those lines.
  void OnZHSG();
  // The account opening (621) of the companies the check listed.
  void OnOpenAccount();

  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  // The batch text of the order's members ("code,amount;..."), with the confirmation's text;
  // nothing when the order has no total or no members.
  struct Batch {
    std::string entrust;
    std::string confirm;
  };
  static std::optional<Batch> BatchOf(const sys::Value& order);

  // ---- accessors
  const std::optional<sys::Value>& ayFundCode() const { return ayFundCode_; }
  void setAyFundCode(std::optional<sys::Value> order) { ayFundCode_ = std::move(order); }
  int32_t nOpenAccountFlag() const { return nOpenAccountFlag_; }
  void setNOpenAccountFlag(int32_t flag) { nOpenAccountFlag_ = flag; }
  int32_t nErrorNO() const { return nErrorNO_; }

protected:
  // 624: the weight and amount of each member when the rows are the members.
  void AddColumns(qzrNewMSParse& answer, std::vector<QZRGridRowPtr>& rows,
                  std::vector<QZRGridDataTitlePtr>& titles) override;
  // The accounts exist: the flag (the page told), then the member list.
  void AccountsExist();
  // A 621/622/623 answer: its message (box type 0), or its Grid as lines (box type 1). YES
  // when there was a message.
  bool ShowBatchAnswer(qzrNewMSParse& answer, int32_t boxType);
  // The members of ayFundCode, or nullptr.
  virtual const sys::Value* Members() const;
  // A confirmation box of this view; the batch waits for its OK.
  void ConfirmBatch(const std::string& text, const std::string& title, std::string entrust);
  // OK of the confirmation: the batch goes out.
  virtual void SendBatch(const std::string& entrust);
  void OnBatchBox(int64_t tag, int64_t index);

  std::optional<sys::Value> ayFundCode_;
  int32_t nOpenAccountFlag_ = 0;
  int32_t nErrorNO_ = 1;
  std::optional<std::string> pendingBatch_;
};
