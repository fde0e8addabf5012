// qzrFundFxVC: the fund risk-suitability check, a form-less trade view that is never shown.
// The hub makes one for 4032 (risk assessment) or 4033 (risk disclosure) with the page to
// open once the check passes, and starts it: it asks the customer's status (188), says what
// is missing in a box, opens the questionnaire or the disclosure as a web page, sends the
// score (560) or the signature (510), records the risk level in the current ordinary trading
// session and opens the follow-up page.
//
// Lifetime: a running check is held by a small registry from the moment it is made and
// listens on the trading link; while one of its web pages is open the page holds it instead
// (as a hidden subview of the page's view), so closing the page without a result ends it.
// When its flow ends (status answered with nothing left to do, a box cancelled, 560 or 510
// answered, its page gone) it leaves the link and the registry and is freed.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fund/qzr_fund_base_trade_view.h"
#include "platform/sys/param.h"
#include "trade/qzr_trade_link_listener.h"

class qzrFundFxVC : public qzrFundBaseTradeView {
public:
  using qzrFundBaseTradeView::OnCommNotify;
  using qzrFundBaseTradeView::OnRequestData;

  static constexpr const char* kClassName = "qzrFundFxVC";
  // Message-box tags.
  static constexpr int32_t kBoxAssess = 4369;
  static constexpr int32_t kBoxSign = 8738;
  static constexpr int32_t kBoxReassess = 13107;
  static constexpr int32_t kBoxAccount = 4014;
  static constexpr int32_t kBoxAccountAlt = 12715;
  // The web pages' view tags and the disclosure's page type.
  static constexpr int64_t kQuestionnaireTag = 1122;
  static constexpr int64_t kDisclosureTag = 1123;
  static constexpr int64_t kDisclosureWebType = 10;
  // The configuration's addresses of the two pages (a loopback path or a full URL).
  static constexpr const char* kQuestionnaireSetting = "qzrFundFXCPURL";
  static constexpr const char* kDisclosureSetting = "qzrFundFXJSSURL";

  // A new checker, listening on the trading link and held by the registry.
  static std::shared_ptr<qzrFundFxVC> create();
  ~qzrFundFxVC() override;
  std::string className() const override { return kClassName; }

  // ---- what the opener sets
  const std::string& requestID() const { return requestID_; }
  void setRequestID(std::string id) { requestID_ = std::move(id); }
  std::shared_ptr<sys::Object> requestBody() const { return requestBody_.lock(); }
  void setRequestBody(std::weak_ptr<sys::Object> body) { requestBody_ = std::move(body); }
  int64_t m_nMsgID() const { return m_nMsgID_; }
  void setM_nMsgID(int64_t id) { m_nMsgID_ = id; }
  int64_t nChangeMsgID() const { return nChangeMsgID_; }
  void setNChangeMsgID(int64_t id) { nChangeMsgID_ = id; }
  // The message words the follow-up opens with (a form's fund record, a portfolio's index):
  // none and 0 unless the opener sets them. An object in the words is held until then.
  const sys::Param& changeWParam() const { return changeW_; }
  void setChangeWParam(sys::Param w) {
    changeObject_ = w.asObject<sys::Object>();
    changeW_ = std::move(w);
  }
  const sys::Param& changeLParam() const { return changeL_; }
  void setChangeLParam(sys::Param l) { changeL_ = std::move(l); }
  const std::string& m_nsCompanyDM() const { return m_nsCompanyDM_; }
  const std::string& m_nsCompany() const { return m_nsCompany_; }

  // ---- requests
  // The request of requestID when it is set.
  void Dorequest();
  // requestID with Reqno and HsString "PMD".
  void MakeSimpleRequestStr();
  // The questionnaire (view tag 1122) and the disclosure (1123, web type 10) pages, pushed
  // on the current navigation controller; without one (or without the web page class) the
  // check ends.
  void DoShowFXCP();
  void DoShowFXJSS();
  // The questionnaire's score: 560 with SCORE.
  void DoSendFXCP(int64_t score);
  // The signing button of a page this checker opened; the disclosure's (tag 1123) signs.
  void DealToolClick(ui::View* sender);
  // 510 with Reqno only.
  void DoSendFXJSS();
  // The fund-account agreement; OK opens the account opening for that company.
  void doOpenAccount(const std::string& company, const std::string& code, int64_t changeMsgID);

  // ---- answers
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void doGetReturnBackData(qzrNewMSParse& answer);

  // ---- boxes: OK acts by tag, any other button ends the check
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  // ---- the registry
  // Checkers held by the registry now (pages hold the others).
  static std::size_t runningCount();
  static std::vector<std::weak_ptr<qzrFundFxVC>> runningChecks();
  // Ends the flow: off the link, out of the registry and off any page holding it.
  void finish();
  bool finished() const { return finished_; }

  // ---- class helpers
  // The path of a file of that name in the documents folder.
  static std::string get_filename(const std::string& name);
  static bool is_file_exist(const std::string& name);
  // A message box of type 0, tag 0, with the title, over the top page.
  static void ShowMessageBox(const std::string& title, const std::string& content);

  // The names the hub and the web pages call.
  static void registerHooks();

  qzrFundFxVC() = default;

protected:
  // Never listed through a view tree: the checker's own listing stays as it is.
  void didMoveToSuperview() override;
  void OnConfirmed(int32_t tag) override;

private:
  void takeStatus(qzrNewMSParse& answer);
  // Pushes the web page and hands the checker to it; false when it could not.
  bool showWebPage(int64_t viewTag, std::optional<int64_t> webType, const std::string& title, const char* setting);
  void showBox(const std::string& text, int32_t tag, const std::string& title, const std::string& ok);

  std::string requestID_;
  std::weak_ptr<sys::Object> requestBody_;
  int64_t m_nMsgID_ = 0;
  int64_t nChangeMsgID_ = 0;
  sys::Param changeW_;
  std::shared_ptr<sys::Object> changeObject_;
  sys::Param changeL_{int64_t{0}};
  std::string m_nsCompanyDM_, m_nsCompany_;
  qzrTradeLinkMembership link_;
  bool finished_ = false;
};
