// qzrAddAccountView: the add-account form. The user picks the securities company, its branch
// and the account type from the server's lists (actions 200 and 201), types the account
// number, the trade password and, where the branch asks for it, the communication password,
// and the form registers the account with the server (action 208). A segmented control at
// the top leads back to the login.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_trade_pending_message.h"

class qzrZJAccountInfo;

class qzrUIVCBaseView;
namespace ui {
class SegmentedControl;
class Toolbar;
}  // namespace ui

// Tags and rows of the page definition "qzrUIAddAccount".
inline constexpr int64_t kQzrAddAccountCompany = 5000;
inline constexpr int64_t kQzrAddAccountBranch = 1000;
inline constexpr int64_t kQzrAddAccountType = 2000;
inline constexpr int64_t kQzrAddAccountNumber = 3000;
inline constexpr int64_t kQzrAddAccountPassword = 4000;
inline constexpr int64_t kQzrAddAccountComPassword = 4001;
inline constexpr int64_t kQzrAddAccountButton = 6000;

// What the form asks of its page: back to the login.
class qzrAddAccountOwner {
public:
  virtual ~qzrAddAccountOwner() = default;
  virtual void OnPopSelf() = 0;
};

class qzrAddAccountView : public qzrBaseTradeView, public qzrUIButtonDelegate, public qzrUIDroplistViewDelegate {
public:
  // One entry of the company, branch or account-type list.
  struct Entry {
    std::string code;  // "Stock_Code"
    std::string name;  // "Stock_Name"
  };
  enum class List { Companies = 1, Branches = 2, AccountTypes = 3 };

  static constexpr double kBarHeight = 44;

  qzrAddAccountView() = default;
  std::string className() const override { return "qzrAddAccountView"; }

  // The bar with the segmented control across the top, the form below it (inset on a
  // tablet); made once.
  void setFrame(gfx::Rect frame) override;
  static void ChangeSegmentFont(ui::View& view);
  void doSelect(ui::SegmentedControl& control);

  void setMsgID(int64_t msgID, const sys::Param& info, const sys::Param& lParam) { pending_.set(msgID, info, lParam); }
  const qzrTradePendingMessage& pendingMessage() const { return pending_; }

  // 200: the companies.
  void OnRefreshData();
  // 201 for the chosen company.
  void OnLoadYYB();
  void OnSetPicker(List kind, qzrNewMSParse* answer);
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) override;
  void OnButtonClick(qzrUIButton& button) override;
  // The four checks, then 208.
  void AddAccount();
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void SetDefaultData();

  // ---- accessors
  const std::shared_ptr<ui::Toolbar>& pView() const { return pView_; }
  const std::shared_ptr<qzrUIVCBaseView>& qzrTableView() const { return qzrTableView_; }
  const std::shared_ptr<ui::SegmentedControl>& segmentControl() const { return segmentControl_; }
  const std::vector<Entry>& ayZQGS() const { return ayZQGS_; }
  const std::vector<Entry>& ayYYB() const { return ayYYB_; }
  const std::vector<Entry>& ayType() const { return ayType_; }
  int64_t nZQGSIndex() const { return nZQGSIndex_; }
  int64_t nYYBIndex() const { return nYYBIndex_; }
  int64_t nTypeIndex() const { return nTypeIndex_; }
  bool bNeedComPass() const { return bNeedComPass_; }
  int64_t nLoginType() const { return nLoginType_; }
  void setNLoginType(int64_t v) { nLoginType_ = v; }

private:
  void fillList(int64_t tag, const std::vector<Entry>& entries, int64_t index);
  void fillCompanies(qzrNewMSParse& answer);
  void fillBranches(qzrNewMSParse& answer);
  void fillAccountTypes(qzrNewMSParse& answer);
  static std::string codeAt(const std::vector<Entry>& entries, int64_t index);

  std::shared_ptr<ui::Toolbar> pView_;
  std::shared_ptr<qzrUIVCBaseView> qzrTableView_;
  std::shared_ptr<ui::SegmentedControl> segmentControl_;
  std::vector<Entry> ayZQGS_, ayYYB_, ayType_;
  int64_t nZQGSIndex_ = -1;
  int64_t nYYBIndex_ = -1;
  int64_t nTypeIndex_ = -1;
  bool bNeedComPass_ = false;
  qzrTradePendingMessage pending_;
  // The account of the 208 on its way, saved on the device when the server takes it.
  std::shared_ptr<qzrZJAccountInfo> pAdding_;
  int64_t nLoginType_ = 0;
};
