/*
 * Stamps outgoing request dictionaries with client, device and login fields, and files the tokens
 * that come back in answers. Both head functions edit the caller's dictionary in place and look
 * fields up by name, so what one call has set the next one sees. The link between request and
 * answer is the request number: AddCommJYHead writes the token kind and slot into "Reqno", and
 * SetCommToken reads them back from the answer to find where the new token belongs.
 */
#include "comm/qzr_comm_head.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_machine_name.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_web_data_target.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"

namespace {

constexpr std::string_view kDefaultClientSource = "qzr.iphone";

// A field that is present but holds empty text counts as unset here, so callers fill it in.
bool hasNonEmptyField(const sys::Value& dict, std::string_view key) {
  return !sys::asText(qzrObjectForKey(dict, key)).empty();
}

std::string storedMobileCode() {
  // A missing item and one that is not text both give an empty string; AddCommHead then checks the
  // number before using it.
  std::optional<sys::Value> item = qzrKeyChain::load(qzrKeyChainMobileCodeName());
  if (!item || !item->is_string()) return {};
  return item->get<std::string>();
}

std::string clientSource() {
  auto config = QZRCSystermConfig::existingShareClass();
  if (config && !config->strSysFrom().empty()) return config->strSysFrom();
  return std::string(kDefaultClientSource);
}

// Sets the field, replacing an entry of the same name in any letter case.
void replaceField(sys::Value& dict, std::string_view key, const std::string& value) {
  // The frame gets one body record per dictionary key, so an old "cfrom" left beside the new
  // "Cfrom" would send the field twice.
  removeQzrObjectForKey(dict, key);
  setQzrValue(dict, key, value);
}

// The web-data object's own trade fields, when it implements the hook: it edits the request
// in place, so the request is lent to it as a shared dictionary and taken back after.
void offerToWebData(sys::Value& dict, int32_t tokenType) {
  std::shared_ptr<sys::Object> webData = qzrWebDataHookTarget();
  // Tested before the move below: returning after it would leave the caller with a moved-from
  // request.
  if (!sys::Hooks::responds(*webData, "AddJYCommHeaderEx:withTokenType:")) return;
  auto shared = std::make_shared<sys::Value>(std::move(dict));
  sys::perform(*webData, "AddJYCommHeaderEx:withTokenType:", {sys::Param(shared), sys::Param(std::to_string(tokenType))});
  // Only edits made before perform returns reach the request; a later change through a kept
  // pointer would touch a moved-from value.
  dict = std::move(*shared);
}

}  // namespace

namespace qzrCommHead {

void AddClientInfo(sys::Value&) {}

void AddCommHead(sys::Value& dict) {
  // A number the caller has set wins over the stored one, while the fields below are overwritten
  // on each call.
  if (!hasNonEmptyField(dict, "MobileCode")) {
    const std::string mobile = storedMobileCode();
    if (qzrIsValidMobileCode(mobile)) replaceField(dict, "MobileCode", mobile);
  }
  const std::string source = clientSource();
  replaceField(dict, "Cfrom", source);
  replaceField(dict, "from", source);
  replaceField(dict, "TFrom", qzrDeviceFacts().isTablet ? "ipad" : "iphone");
  const std::string reqno = sys::asText(qzrObjectForKey(dict, "Reqno"));
  // Without a request number the key is 0 and "IphoneKey" is sent as the text "0".
  const int64_t key = reqno.empty() ? 0 : qzrNewReqno(reqno).getIphoneKey();
  replaceField(dict, "IphoneKey", sys::sprintf("%ld", static_cast<long>(key)));
  AddClientInfo(dict);
}

void AddCommJYHead(sys::Value& dict) {
  const std::string kind = sys::asText(qzrObjectForKey(dict, "tokentype"));
  AddCommJYHead(dict, kind.empty() ? 0 : sys::intValue(kind));
}

void AddCommJYHead(sys::Value& dict, int32_t tokenType) {
  const QzrDeviceFacts facts = qzrDeviceFacts();
  if (qzrIsValidMobileCode(facts.identifier)) {
    replaceField(dict, "IMEI", facts.identifier);
    // Fills in only when no number is there yet, so one that AddCommHead added earlier is kept.
    if (!hasNonEmptyField(dict, "MobileCode")) replaceField(dict, "MobileCode", facts.identifier);
  }
  const std::string model = deviceString();
  replaceField(dict, "mobilekind",
               facts.systemVersion.empty() ? model : sys::sprintf("%@-%@", model, facts.systemVersion));

  auto login = qzrJYLoginInfo::GetCurJYLoginInfo(tokenType);
  // Presence alone decides here: a "Token" field set by the caller, even an empty one, leaves both
  // it and "Reqno" as they are.
  if (!qzrObjectForKey(dict, "Token")) {
    // Index 0 stands for no usable slot: a record with slot 3 gives 3, while slot 0, slot 11 or no
    // record gives 0.
    int32_t index = 0;
    // Read the record's slot without reserving one: a registered record reserved its slot at
    // login, and the common-login fallback record (in no list) must not take a slot per request.
    if (login && login->nTokenIndex() >= 1 && login->nTokenIndex() <= 10) index = login->nTokenIndex();
    qzrNewReqno record(sys::asText(qzrObjectForKey(dict, "Reqno")));
    record.setTokenKind(tokenType);
    record.setTokenIndex(index);
    // Written before "needToken" is looked at, so a request sent without a token still names the
    // slot for a token in its answer.
    replaceField(dict, "Reqno", record.getReqnoValue());
    const std::string needToken = sys::asText(qzrObjectForKey(dict, "needToken"));
    // A missing or empty "needToken" means yes; only a text that reads as false keeps the token
    // out.
    if (needToken.empty() || sys::boolValue(needToken)) {
      auto user = qzrUserData::existingShareClass();
      replaceField(dict, "Token", user ? user->getAccountTokenOfKind(tokenType, index) : std::string());
    }
  }
  if (!qzrObjectForKey(dict, "Account") && login &&
      sys::intValue(sys::asText(qzrObjectForKey(dict, "action"))) != 20106) {
    setQzrValue(dict, "Account", login->nsAccount());
  }
  // Comes last so that the hook sees the finished fields and can change them.
  offerToWebData(dict, tokenType);
}

std::string deviceStringForMachine(const std::string& machine) { return qzrMachineName(machine); }

std::string deviceString() { return deviceStringForMachine(qzrDeviceFacts().machine); }

void SetCommToken(qzrNewMSParse& answer) {
  const std::string token = answer.GetToken().value_or("");
  if (token.empty()) return;
  if (answer.IsAllJyLogin()) return;  // the trading sessions keep their login tokens themselves
  const std::string reqno = answer.GetByName("Reqno").value_or("");
  auto user = qzrUserData::existingShareClass();
  if (reqno.empty() || !user) return;
  const qzrNewReqno parsed(reqno);
  // Kind and slot come from the answer's own request number, not from the current login, which may
  // have changed since the request was sent.
  user->setAccountToken(token, parsed.getTokenKind(), parsed.getTokenIndex());
}

}  // namespace qzrCommHead
