/*
 * Leads a customer through the risk check as a chain of requests, boxes and web pages, ending in a
 * follow-up message or a plain stop. requestID_ ties the chain together: Dorequest sends the
 * action set there, the later sends replace it, and OnCommNotify passes on only an answer whose
 * action equals it. The answer goes to the checker in requestBody_, where doGetReturnBackData
 * picks the next step, while box buttons come back through OnConfirmed. Ownership moves between
 * the registry and an open web page, and finish() releases both.
 */
#include "fund/qzr_fund_fx_vc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/file.h"
#include "platform/sys/format.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"

namespace {

constexpr const char* kAssessTitle = "风险测评";
constexpr const char* kDisclosureTitle = "风险揭示书";
constexpr const char* kQuestionnaireTitle = "风险问卷测评";

// The checkers the registry holds (a checker whose page is open is held by that page).
sys::SharedState<std::vector<std::shared_ptr<qzrFundFxVC>>>& fundFxRunning() {
  static sys::SharedState<std::vector<std::shared_ptr<qzrFundFxVC>>> state("qzrFundFxVC.running");
  return state;
}

void holdRunning(const std::shared_ptr<qzrFundFxVC>& check) {
  auto& running = fundFxRunning().get();
  // A checker already in the list is not added again, so one dropRunning is enough to let it go.
  if (std::find(running.begin(), running.end(), check) == running.end()) running.push_back(check);
}

void dropRunning(const qzrFundFxVC* check) {
  auto& running = fundFxRunning().get();
  // Erasing may release the last owner and destroy the checker, so a caller that goes on using it
  // must hold its own shared_ptr, as finish() and showWebPage do.
  running.erase(std::remove_if(running.begin(), running.end(), [check](const auto& c) { return c.get() == check; }),
                running.end());
}

// The address of one of the two pages: a loopback path from the configuration made a
// loopback URL, a full URL as it is.
std::string fundFxPageAddress(const char* setting) {
  // A missing configuration, or a setting that is absent or not a string, gives an empty address;
  // showWebPage still opens the page with it.
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config) return {};
  const sys::Value& dict = config->pDict();
  if (!dict.is_object() || !dict.contains(setting) || !dict.at(setting).is_string()) return {};
  const std::string address = dict.at(setting).get<std::string>();
  return address.empty() ? address : qzrmsg::localHttpUrl(address);
}

}  // namespace

std::shared_ptr<qzrFundFxVC> qzrFundFxVC::create() {
  auto check = std::make_shared<qzrFundFxVC>();
  // Joining happens here and not in the constructor because it needs a shared_ptr to the finished
  // object. The two-argument shared_ptr shares ownership with check while pointing at its delegate
  // base.
  check->link_.join(std::shared_ptr<qzrSocketDataDelegate>(check, static_cast<qzrSocketDataDelegate*>(check.get())));
  holdRunning(check);
  return check;
}

// Covers the checker that is freed with its web page, where finish() has not run and the link has
// not yet been left.
qzrFundFxVC::~qzrFundFxVC() { link_.leave(); }

void qzrFundFxVC::didMoveToSuperview() { QZRUIBaseView::didMoveToSuperview(); }

std::size_t qzrFundFxVC::runningCount() { return fundFxRunning().get().size(); }

std::vector<std::weak_ptr<qzrFundFxVC>> qzrFundFxVC::runningChecks() {
  const auto& running = fundFxRunning().get();
  // The shared pointers are turned into weak ones, so holding the returned list does not prolong a
  // check.
  return {running.begin(), running.end()};
}

void qzrFundFxVC::finish() {
  if (finished_) return;
  // Set before anything is released, so a call that comes back into finish() during the teardown
  // returns at once.
  finished_ = true;
  link_.leave();
  // The caller may be the registry's last holder: keep the checker to the end of the call.
  auto keep = std::static_pointer_cast<qzrFundFxVC>(shared_from_this());
  dropRunning(this);
  if (superview()) removeFromSuperview();
}

// ---- requests

void qzrFundFxVC::Dorequest() {
  if (!requestID_.empty()) MakeSimpleRequestStr();
}

void qzrFundFxVC::MakeSimpleRequestStr() {
  sys::Value fields = sys::Value::object();
  fields["HsString"] = "PMD";
  SendFundRequest(requestID_, std::move(fields), kWideReqnoLimit);
}

bool qzrFundFxVC::showWebPage(int64_t viewTag, std::optional<int64_t> webType, const std::string& title,
                              const char* setting) {
  // Both early returns come before the checker's owner changes, so on false the registry still
  // holds it and the caller ends the check with finish().
  auto nav = qzrCurrentNavigationController();
  if (!nav) return false;
  auto page = qzrmsg::createPage("qzrWebViewController");
  if (!page) return false;
  auto self = std::static_pointer_cast<qzrFundFxVC>(shared_from_this());
  sys::perform(*page, "setViewTag:", {viewTag});
  if (webType) sys::perform(*page, "setNWebType:", {*webType});
  sys::perform(*page, "setQzrDelegate:", {sys::Param(self)});
  sys::perform(*page, "setTitle:", {title});
  sys::perform(*page, "setLocalWebURL:", {fundFxPageAddress(setting)});
  qzrmsg::pushPage(nav, page, false);
  // The page holds the checker from now on: closing it without a result ends the check.
  if (auto view = page->view()) {
    setHidden(true);
    setFrame(gfx::Rect());
    // The page's view takes hold before the registry lets go, so the checker is never without an
    // owner. If the page has no view, the registry simply keeps it.
    view->addSubview(self);
    dropRunning(this);
  }
  return true;
}

void qzrFundFxVC::DoShowFXCP() {
  if (!showWebPage(kQuestionnaireTag, std::nullopt, kQuestionnaireTitle, kQuestionnaireSetting)) finish();
}

void qzrFundFxVC::DoShowFXJSS() {
  if (!showWebPage(kDisclosureTag, kDisclosureWebType, kDisclosureTitle, kDisclosureSetting)) finish();
}

void qzrFundFxVC::DoSendFXCP(int64_t score) {
  if (finished_) return;
  // Back in the registry's hands: the page that held the checker is closing.
  auto self = std::static_pointer_cast<qzrFundFxVC>(shared_from_this());
  // The registry takes the checker back before it leaves the page's view. Without this entry
  // nothing shown here would own it after the call returns, and the answer to 560 would find no
  // listener.
  holdRunning(self);
  if (superview()) removeFromSuperview();
  // Has to change together with the action sent, because OnCommNotify ignores answers whose action
  // differs from requestID_.
  requestID_ = "560";
  sys::Value fields = sys::Value::object();
  fields["SCORE"] = std::to_string(score);
  SendFundRequest(requestID_, std::move(fields), kWideReqnoLimit);
}

void qzrFundFxVC::DealToolClick(ui::View* sender) {
  if (finished_ || !sender || sender->tag() != kDisclosureTag) return;
  DoSendFXJSS();
}

void qzrFundFxVC::DoSendFXJSS() {
  requestID_ = "510";
  SendFundRequest(requestID_, sys::Value::object(), kWideReqnoLimit);
}

void qzrFundFxVC::doOpenAccount(const std::string& company, const std::string& code, int64_t changeMsgID) {
  // Kept for OnConfirmed, which builds the account-opening message from these three values once
  // the agreement is accepted.
  m_nsCompany_ = company;
  m_nsCompanyDM_ = code;
  nChangeMsgID_ = changeMsgID;
  ShowConfirm(*this, qzrLocalizedString("FundAccountAgreement").value_or("FundAccountAgreement"), kBoxAccount,
              "请阅读以下开户协议", "同意", "不同意");
}

// ---- answers

std::optional<uint64_t> qzrFundFxVC::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || finished_) return 0;
  const qzrTradeAnswer verdict = TakeAnswer(*answer);
  // An answer that is outdated or belongs to another view leaves the flow waiting. The remaining
  // verdicts other than Take mean the request failed, and they end the check below.
  if (verdict == qzrTradeAnswer::NotMine || verdict == qzrTradeAnswer::Outdated) return 0;
  // finish() may drop the last owner, so this reference keeps the object valid until the method
  // returns.
  auto keep = std::static_pointer_cast<qzrFundFxVC>(shared_from_this());
  if (verdict != qzrTradeAnswer::Take) {
    finish();
    return 0;
  }
  // An answer of another action is not the one the flow waits for.
  if (std::to_string(answer->GetAction()) != requestID_) return 1;
  // The body is held weakly and may be a different checker from this one; it is the body that then
  // advances and finishes. If it is gone or is of another type, nobody can continue the flow, so
  // this checker ends.
  if (auto body = std::dynamic_pointer_cast<qzrFundFxVC>(requestBody_.lock())) body->doGetReturnBackData(*answer);
  else finish();
  return 1;
}

void qzrFundFxVC::doGetReturnBackData(qzrNewMSParse& answer) {
  switch (answer.GetAction()) {
    case 188: takeStatus(answer); break;
    case 560:
      ShowFundMessage(sys::sprintf("%@  请返回继续操作。", answer.GetErrorMessage().value_or("")));
      finish();
      break;
    case 510: {
      const std::string message = answer.GetErrorMessage().value_or("");
      ShowFundMessage(message.empty() ? "签署成功请继续操作！" : message);
      finish();
      break;
    }
    default: finish(); break;
  }
}

void qzrFundFxVC::takeStatus(qzrNewMSParse& answer) {
  // "2" means nothing is missing, "1" that the disclosure is unsigned and "0" that there is no
  // assessment yet; any other value, including an absent field, ends the check.
  const std::string state = answer.GetByName("Signed").value_or("");
  if (state == "2") {
    const std::string level = answer.GetByNameGBK("levname").value_or("");
    const std::string levelId = answer.GetByNameGBK("LEVID").value_or("");
    // Without a current session the level is not recorded, but the flow goes on.
    if (auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0)) {
      session->setFundTradefxmc(level);
      session->setFundTradefxjb(sys::intValue(levelId));
      session->setBCheckFXCP(true);
    }
    // A follow-up message wins over the opener's own message: with nChangeMsgID_ set, neither the
    // "already signed" text nor the offer to reassess appears, even for 4033 or 4032.
    if (nChangeMsgID_ != 0) {
      // The message and its words are copied, and the object behind them held, so the follow-up
      // sent after finish() does not depend on the checker's members.
      const int64_t next = nChangeMsgID_;
      const sys::Param nextW = changeW_, nextL = changeL_;
      const auto keep = changeObject_;
      finish();
      QZRUIBaseVCMsg::OnMsg(next, nextW, nextL);
    } else if (m_nMsgID_ == 4033) {
      ShowFundMessage("您已经签署过风险揭示书了!");
      finish();
    } else if (m_nMsgID_ == 4032) {
      showBox(sys::sprintf("您已经做过风险测评了,当前风险等级为:%@。是否要重新进行测评？", level), kBoxReassess,
              kAssessTitle, "评测");
    } else {
      finish();
    }
  } else if (state == "1") {
    showBox("您未签署风险风险揭示书所以无法进行此操作，是否进行签署？", kBoxSign, kDisclosureTitle, "签署");
  } else if (state == "0") {
    // For 4032 the customer asked for the assessment, so the questionnaire opens directly; for
    // other messages a box asks first.
    if (m_nMsgID_ == 4032) DoShowFXCP();
    else showBox("您未做过风险测评所以无法进行此操作，是否进行测评？", kBoxAssess, kAssessTitle, "评测");
  } else {
    finish();
  }
}

void qzrFundFxVC::showBox(const std::string& text, int32_t tag, const std::string& title, const std::string& ok) {
  ShowConfirm(*this, text, tag, title, ok, "返回");
}

// ---- boxes

void qzrFundFxVC::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  // Index 0 is the OK button, and the tag tells which question was answered. The alert version
  // below follows the same rule.
  if (index == 0) OnConfirmed(static_cast<int32_t>(box.tag()));
  else finish();
}

void qzrFundFxVC::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (index == 0) OnConfirmed(static_cast<int32_t>(alert.tag()));
  else finish();
}

void qzrFundFxVC::OnConfirmed(int32_t tag) {
  // A box can still be on screen when the check ends by another path; its late OK is ignored here.
  if (finished_) return;
  switch (tag) {
    case kBoxAssess:
    case kBoxReassess: DoShowFXCP(); break;
    case kBoxSign: DoShowFXJSS(); break;
    case kBoxAccount:
    case kBoxAccountAlt: {
      // Built before finish(), which may free this object, so that only the local text is used
      // afterwards. Code "12", company "AB" and message 4032 give "12|AB|4032".
      const std::string text = sys::sprintf("%@|%@|%ld", m_nsCompanyDM_, m_nsCompany_, static_cast<long>(nChangeMsgID_));
      finish();
      QZRUIBaseVCMsg::OnMsg(4014, sys::Param(text), sys::Param());
      break;
    }
    default: finish(); break;
  }
}

// ---- class helpers

std::string qzrFundFxVC::get_filename(const std::string& name) { return qzrDocumentPath(name, false).value_or(""); }

bool qzrFundFxVC::is_file_exist(const std::string& name) {
  const std::string path = get_filename(name);
  return !path.empty() && sys::exists(path);
}

void qzrFundFxVC::ShowMessageBox(const std::string& title, const std::string& content) {
  if (auto nav = qzrCurrentNavigationController()) {
    // The box is given an empty delegate, so its button reports to no one; without a navigation
    // controller or a top page view nothing is shown.
    if (auto* top = nav->topViewController(); top && top->view())
      showMessageBox(*top->view(), content, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), title);
  }
}

// ---- names

void qzrFundFxVC::registerHooks() {
  const std::string cls = kClassName;
  using C = qzrFundFxVC;
  // Numbers may arrive as integers or as text, so 4032 and "4032" set the same value.
  auto number = [](const sys::Param& p) -> int64_t { return p.isInt() ? p.asInt() : sys::longLongValue(p.asText()); };
  sys::Hooks::addBuiltin<C>(cls, "setM_nMsgID:", [number](C& c, const sys::Param& v) { c.setM_nMsgID(number(v)); });
  sys::Hooks::addBuiltin<C>(cls, "setRequestID:", [](C& c, const sys::Param& v) { c.setRequestID(v.asText()); });
  sys::Hooks::addBuiltin<C>(cls, "setNChangeMsgID:",
                            [number](C& c, const sys::Param& v) { c.setNChangeMsgID(number(v)); });
  sys::Hooks::addBuiltin<C>(cls, "setChangeWParam:", [](C& c, const sys::Param& v) { c.setChangeWParam(v); });
  sys::Hooks::addBuiltin<C>(cls, "setChangeLParam:", [](C& c, const sys::Param& v) { c.setChangeLParam(v); });
  sys::Hooks::addBuiltin<C>(cls, "setRequestBody:",
                            [](C& c, const sys::Param& v) { c.setRequestBody(v.asObject<sys::Object>()); });
  sys::Hooks::addBuiltin<C>(cls, "Dorequest", [](C& c) { c.Dorequest(); });
  sys::Hooks::addBuiltin<C>(cls, "DoSendFXCP:", [number](C& c, const sys::Param& v) { c.DoSendFXCP(number(v)); });
  // The shared_ptr from asObject lives until the call has returned, so the raw pointer stays valid
  // throughout DealToolClick.
  sys::Hooks::addBuiltin<C>(cls, "DealToolClick:",
                            [](C& c, const sys::Param& v) { c.DealToolClick(v.asObject<ui::View>().get()); });
}
