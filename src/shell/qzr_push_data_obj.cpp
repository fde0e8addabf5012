/*
 * Moves pushes and their registration through one shared object: platform events come in as
 * notifications or named hooks, and requests go out over the trading link. A device token and a
 * stored unique id are both needed before the full device report (44804) can be sent, so the steps
 * that supply either one try it again. Requests pass through send(), which parks them while the
 * link refuses them, and their answers come back to OnCommNotify, which stores ids or opens a
 * page. An arriving push is shown as a banner or followed straight to its detail, depending on
 * flags set by the application's state changes. The token text and the sibling list live outside
 * the object, so they outlast freeShareInstance().
 */
#include "shell/qzr_push_data_obj.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "comm/comm_log.h"
#include "comm/qzr_comm_services.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_ui_ext.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/color.h"
#include "platform/sys/app_info.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/value_text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "shell/qzr_app_obj_service.h"

namespace {

// The factory goes through create() rather than a bare constructor, so the shared object is
// already observing notifications when it is first handed out.
sys::SharedInstance<qzrPushDataObj>& sharedPushDataObj() {
  static sys::SharedInstance<qzrPushDataObj> shared("qzrPushDataObj", [] { return qzrPushDataObj::create(); });
  return shared;
}

std::string& pushDeviceTokenText() {
  static sys::SharedState<std::string> text("qzrDeviceTokenText");
  return text.get();
}

// The sibling applications of this build; empty texts never match a bundle identifier.
std::vector<std::string> pushDefaultSiblingIdentifiers() { return {"com.qzr.mobile.hd", "com.qzr.mobile.lite"}; }

std::vector<std::string>& pushSiblingIdentifiers() {
  static sys::SharedState<std::vector<std::string>> ids(
      "qzrPushSiblingBundleIdentifiers", [](std::vector<std::string>& v) { v = pushDefaultSiblingIdentifiers(); });
  // Runs once, on the first call. The setter also reaches the list through this function, so the
  // defaults are written before a caller's list replaces them, and later calls leave that list
  // alone.
  static const bool filled = [] {
    ids.get() = pushDefaultSiblingIdentifiers();
    return true;
  }();
  (void)filled;
  return ids.get();
}

bool pushEqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because this form of std::equal reads b for as long as a lasts and
  // would run past a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, so a char with its high bit set has to pass
           // through unsigned char first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Identifies the device to the push service: the log gets only its first characters.
std::string pushShortenedSecret(std::string_view text) {
  // A six-character prefix would reveal a text this short in full, so it is masked at its own
  // length: "abcd" becomes "****", while "abcdefgh" is logged as "abcdef...".
  if (text.size() <= 6) return std::string(text.size(), '*');
  return std::string(text.substr(0, 6)) + "...";
}

// Empty fields are kept so that positions stay meaningful: "a||b" gives "a", "", "b", and a
// trailing bar gives a trailing empty field. Empty input gives one empty field, so the result has
// at least one entry and fields[0] exists.
std::vector<std::string> pushSplitFields(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    fields.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return fields;
}

// The stored unique id; empty when none.
std::string pushStoredUniqueId() {
  auto v = qzrKeyChain::load(kQzrKeyChainUniqueID);
  return v ? sys::asText(&*v) : std::string();
}

// "aps" -> key of a payload when every level has the right type.
const sys::Value* pushApsEntry(const sys::Value& payload, std::string_view key) {
  // The result points into the payload, so it must not be used after the payload is changed or
  // destroyed. Null covers a payload that is no object, a missing or mistyped "aps", and a missing
  // key.
  if (!payload.is_object()) return nullptr;
  auto aps = payload.find("aps");
  if (aps == payload.end() || !aps->is_object()) return nullptr;
  auto entry = aps->find(std::string(key));
  return entry == aps->end() ? nullptr : &*entry;
}

std::string pushApsText(const sys::Value& payload, std::string_view key) {
  const sys::Value* v = pushApsEntry(payload, key);
  // An entry of another type, such as an alert sent as an object, reads as empty text just like a
  // missing one.
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Reads leading blanks, one optional sign and then digits, stopping at the first other character:
// " -12ab" gives -12, and "abc" or empty text gives 0.
int64_t pushLeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // The index moves past the sign for both "-" and "+", while the flag is set for "-" alone.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t n = 0;
  // The bound is tested before a digit is added, so n is at most 999,999,999,999 on entry and
  // 9,999,999,999,999 after the step. That is far below the int64_t limit, so a long run of digits
  // cannot overflow; the remaining digits are ignored.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 1'000'000'000'000; ++i) {
    n = n * 10 + (text[i] - '0');
  }
  return negative ? -n : n;
}

}  // namespace

void qzrRegisterPushDataObj() {
  sys::ClassRegistry::shared().addBuiltin(
      "qzrPushDataObj", [] { return std::static_pointer_cast<sys::Object>(qzrPushDataObj::getShareInstance()); });
  using P = qzrPushDataObj;
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrRegistPush", [](P& push) { push.qzrRegistPush(); });
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrRegistPushSucc:",
                            [](P& push, const sys::Param& token) { push.qzrRegistPushSucc(token.asText()); });
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrDidRecivePushData:", [](P& push, const sys::Param& payload) {
    // A call without a value passes a null payload, which the handler reads as badge 0 and no
    // attachment.
    push.qzrDidRecivePushData(payload.asValue() ? *payload.asValue() : sys::Value());
  });
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrRequestDetailOfPushInfo:",
                            [](P& push, const sys::Param& text) { push.qzrRequestDetailOfPushInfo(text.asText()); });
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrRequestUniqueId", [](P& push) { push.qzrRequestUniqueId(); });
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrSendDeviceToken", [](P& push) { push.qzrSendDeviceToken(); });
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrSendUniqueIdWithDeviceToken",
                            [](P& push) { push.qzrSendUniqueIdWithDeviceToken(); });
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrSendUniqueIdWithAccount:", [](P& push, const sys::Param& dict) {
    push.qzrSendUniqueIdWithAccount(dict.asValue() ? *dict.asValue() : sys::Value::object());
  });
  sys::Hooks::addBuiltin<P>("qzrPushDataObj", "qzrRequestSignOutTrade:",
                            [](P& push, const sys::Param& account) { push.qzrRequestSignOutTrade(account.asText()); });
}

const std::string& qzrDeviceTokenText() { return pushDeviceTokenText(); }
void qzrSetDeviceTokenText(std::string text) { pushDeviceTokenText() = std::move(text); }

std::string qzrDeviceTokenFromDescription(std::string_view description) {
  const std::size_t first = description.find_first_not_of("<>");
  // Empty text, or text made of brackets alone, leaves no token. The early return also keeps npos
  // out of the length calculation below.
  if (first == std::string_view::npos) return {};
  const std::size_t last = description.find_last_not_of("<>");
  // For "<ab cd>" first is 1 and last is 5, so five characters are taken: "ab cd".
  return std::string(description.substr(first, last - first + 1));
}

const std::vector<std::string>& qzrPushSiblingBundleIdentifiers() { return pushSiblingIdentifiers(); }
void qzrSetPushSiblingBundleIdentifiers(std::vector<std::string> identifiers) {
  pushSiblingIdentifiers() = std::move(identifiers);
}

std::string qzrPushCertType() {
  // The tablet test comes first, so a sibling application on a tablet still answers "3".
  if (qzrDeviceIsPad()) return "3";
  const std::string bundle = sys::AppInfo::value("CFBundleIdentifier");
  if (bundle.empty()) return "1";
  for (const auto& id : pushSiblingIdentifiers()) {
    if (!id.empty() && pushEqualsIgnoringCase(bundle, id)) return "4";
  }
  return "1";
}

std::shared_ptr<qzrPushDataObj> qzrPushDataObj::create() {
  auto obj = std::make_shared<qzrPushDataObj>();
  // observe() calls shared_from_this(), which works only once a shared_ptr owns the object, so
  // this cannot move into the constructor.
  obj->observe();
  return obj;
}

std::shared_ptr<qzrPushDataObj> qzrPushDataObj::getShareInstance() { return sharedPushDataObj().get(); }

void qzrPushDataObj::freeShareInstance() { sharedPushDataObj().free(); }


void qzrPushDataObj::observe() {
  // The callbacks hold a weak pointer, so the notification center does not keep the object alive
  // and a notification arriving after its release does nothing.
  std::weak_ptr<qzrPushDataObj> weak = std::static_pointer_cast<qzrPushDataObj>(shared_from_this());
  auto& center = sys::NotificationCenter::shared();
  auto on = [weak](void (qzrPushDataObj::*fn)()) {
    return [weak, fn](const sys::Notification&) {
      if (auto self = weak.lock()) ((*self).*fn)();
    };
  };
  observers_.push_back(center.addObserver(ui::ApplicationDidBecomeActiveNotification, on(&qzrPushDataObj::didBecomActive)));
  observers_.push_back(
      center.addObserver(ui::ApplicationWillEnterForegroundNotification, on(&qzrPushDataObj::willEnterForeground)));
  observers_.push_back(
      center.addObserver(ui::ApplicationDidEnterBackgroundNotification, on(&qzrPushDataObj::didEnterBakground)));
  observers_.push_back(center.addObserver(kQzrOnSendDeviceToken, on(&qzrPushDataObj::OnGetDeviceToken)));
}

// ---- registration

void qzrPushDataObj::qzrRegistPush() {
  if (ui::Device::current().model().find("Simulator") != std::string::npos) {
    if (qzrCommLogOn(kQzrLogDetails)) qzrCommLog(kQzrLogDetails, "模拟器不支持推送!");
    return;
  }
  auto& app = ui::Application::shared();
  constexpr unsigned kTypes = ui::RemoteNotificationTypeBadge | ui::RemoteNotificationTypeSound |
                              ui::RemoteNotificationTypeAlert;
  // Version 8 split the older single call in two: the alert, badge and sound settings are asked
  // for separately from the remote registration itself.
  if (ui::Device::current().systemVersionNumber() < 8) {
    app.registerForRemoteNotificationTypes(kTypes);
  } else {
    app.registerUserNotificationSettings(kTypes);
    app.registerForRemoteNotifications();
  }
}

void qzrPushDataObj::qzrRegistPushSucc(std::string token) {
  if (qzrCommLogOn(kQzrLogDetails)) {
    // The enabled types are read for the log line alone; the token is stored whatever they are.
    const unsigned types = ui::Application::shared().enabledRemoteNotificationTypes();
    auto yes = [types](unsigned bit) { return std::string((types & bit) ? "Yes" : "No"); };
    qzrCommLog(kQzrLogDetails, "results: Badge: " + yes(ui::RemoteNotificationTypeBadge) +
                                   ", Alert:" + yes(ui::RemoteNotificationTypeAlert) +
                                   ", Sound: " + yes(ui::RemoteNotificationTypeSound));
  }
  // This stores the token without sending it. The requests go out when kQzrOnSendDeviceToken is
  // posted or a send method is called.
  qzrSetDeviceTokenText(qzrDeviceTokenFromDescription(token));
  if (qzrCommLogOn(kQzrLogTraffic)) {
    qzrCommLog(kQzrLogTraffic, "deviceToken: " + pushShortenedSecret(qzrDeviceTokenText()));
  }
}

// ---- requests

std::string qzrPushDataObj::reqno() {
  // The serial moves on before the text is built, so it must be called once per request;
  // nqzrReqNo_ stays as it is, because OnCommNotify checks answers against it.
  requestSerial_ = qzrNextRequestCounter(requestSerial_);
  return qzrMakeReqnoEx(*this, nqzrReqNo_, 0, 0, requestSerial_);
}

// Hears the trading link open for the push object's held requests.
class qzrPushLinkWait : public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;
  explicit qzrPushLinkWait(std::weak_ptr<qzrPushDataObj> push) : push_(std::move(push)) {}
  std::optional<uint64_t> OnCommNotify(int64_t eventType, const qzrMessageEvent*) override {
    if (eventType != kQzrEventOpen) return 0;
    // Sent after this turn: the link's listeners are being told now.
    sys::MainLoop::shared().post([push = push_] {
      if (auto p = push.lock()) p->sendHeld();
    });
    return 0;
  }

private:
  std::weak_ptr<qzrPushDataObj> push_;
};

qzrPushDataObj::~qzrPushDataObj() {
  if (linkWait_) {
    if (auto comm = qzrMoblieStockComm::getInstance()) comm->removeObj(linkWait_.get());
  }
}

void qzrPushDataObj::send(std::string_view action, sys::Value fields) {
  auto self = std::static_pointer_cast<qzrPushDataObj>(shared_from_this());
  // The fields are moved into the send call, so a copy is taken beforehand; without it a refused
  // request would have nothing left to hold.
  sys::Value kept = fields;
  if (!qzrHTTPSendData::socketSendData(qzrMoblieStockComm::getShareInstance(), action, std::move(fields),
                                       std::weak_ptr<qzrHTTPSendDataDelegate>(self))) {
    // The held copy keeps its request number, so when it is sent later its answer is matched by
    // the same text.
    holdUntilOpen(std::string(action), std::move(kept));
  }
}

void qzrPushDataObj::holdUntilOpen(std::string action, sys::Value fields) {
  held_.push_back({std::move(action), std::move(fields), sys::Clock::now()});
  // One listener serves the whole queue; later requests join held_ without registering another.
  if (linkWait_) return;
  linkWait_ = std::make_shared<qzrPushLinkWait>(std::static_pointer_cast<qzrPushDataObj>(shared_from_this()));
  qzrMoblieStockComm::getShareInstance()->addObj(linkWait_);
}

void qzrPushDataObj::sendHeld() {
  // The listener is removed and cleared before anything is sent. If the link refuses a request
  // again, holdUntilOpen() then finds no listener and registers a new one.
  if (linkWait_) {
    if (auto comm = qzrMoblieStockComm::getInstance()) comm->removeObj(linkWait_.get());
    linkWait_.reset();
  }
  // The queue is emptied into a local first, because send() may append to held_ while the loop
  // runs, which would upset iteration over the member itself.
  auto held = std::move(held_);
  held_.clear();
  const double now = sys::Clock::now();
  for (auto& request : held) {
    // A request held longer than the time-out is dropped here. One that is sent and refused again
    // is queued with a new time.
    if (now - request.at > qzrHTTPSendData::kDefaultTimeout) continue;
    send(request.action, std::move(request.fields));
  }
}

void qzrPushDataObj::OnGetDeviceToken() {
  // 10120 needs the token alone, so it can go out before a unique id exists. The 44804 call after
  // it returns quietly in that case and is tried again when an answer brings the id.
  qzrSendDeviceToken();
  qzrSendUniqueIdWithDeviceToken();
}

void qzrPushDataObj::qzrSendDeviceToken() {
  const std::string& token = qzrDeviceTokenText();
  if (token.empty()) return;
  sys::Value fields = sys::Value::object();
  fields["devicetoken"] = token;
  fields["devicetype"] = qzrDeviceIsPad() ? "1" : "0";
  fields["certtype"] = qzrPushCertType();
  fields["ReqNo"] = reqno();
  fields["qzrIphoneReSend"] = "1";
  // The id is optional here: on a first start the token is registered without one.
  if (auto id = pushStoredUniqueId(); !id.empty()) fields["uniqueid"] = id;
  send("10120", std::move(fields));
}

void qzrPushDataObj::qzrRequestUniqueId() {
  // With an id already stored no request is needed, but the finish notification is still posted,
  // so listeners hear the same signal as after a 44802 answer.
  if (!pushStoredUniqueId().empty()) {
    sys::NotificationCenter::shared().post(kQzrOnInitFinish, sys::Param(std::string("QZROnInitReqUniqueId")));
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = reqno();
  fields["qzrIphoneReSend"] = "1";
  send("44802", std::move(fields));
}

void qzrPushDataObj::qzrSendUniqueIdWithDeviceToken() {
  const std::string& token = qzrDeviceTokenText();
  const std::string id = pushStoredUniqueId();
  // Both parts are required. The token and the id can arrive in either order, and the callers that
  // follow each arrival run this again, so whichever comes last lets the request through.
  if (token.empty() || id.empty()) return;
  const sys::Value device = qzrDeviceInfo();
  auto fact = [&device](const char* key) { return sys::asText(qzrObjectForKey(device, key)); };
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = reqno();
  fields["uniqueid"] = id;
  if (const auto& version = qzrGetSysFromVer(); !version.empty()) fields["version"] = version;
  fields["devicetoken"] = token;
  fields["devicetype"] = qzrDeviceIsPad() ? "1" : "0";
  fields["certtype"] = qzrPushCertType();
  fields["platform"] = fact("devicemodel");
  fields["model"] = fact("systemnameex");
  fields["mobileversion"] = fact("systemversion");
  fields["resolution"] = fact("screensize");
  send("44804", std::move(fields));
}

void qzrPushDataObj::qzrSendUniqueIdWithAccount(const sys::Value& dict) {
  // The object's number moves on before reqno() builds the text, so the number sent and the one
  // OnCommNotify compares against are the same.
  nqzrReqNo_ = qzrNextRequestCounter(nqzrReqNo_);
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = reqno();
  // Account, version, branch and id are left out when empty rather than sent as empty texts.
  if (auto account = sys::asText(qzrObjectForKey(dict, "account")); !account.empty()) fields["account"] = account;
  if (const auto& version = qzrGetSysFromVer(); !version.empty()) fields["version"] = version;
  if (auto branch = sys::asText(qzrObjectForKey(dict, "khbranch")); !branch.empty()) fields["khbranch"] = branch;
  if (auto id = pushStoredUniqueId(); !id.empty()) fields["uniqueid"] = id;
  send("44800", std::move(fields));
}

void qzrPushDataObj::qzrRequestSignOutTrade(const std::string& account) {
  if (account.empty()) return;
  sys::Value fields = sys::Value::object();
  fields["Reqno"] = reqno();
  fields["Account"] = account;
  if (auto id = pushStoredUniqueId(); !id.empty()) fields["uniqueid"] = id;
  if (const auto& version = qzrGetSysFromVer(); !version.empty()) fields["version"] = version;
  // The branch comes from the current login, which may be null; the sign-out is still sent without
  // it.
  if (auto login = qzrJYLoginInfo::GetCurJYLoginInfo(0); login && !login->nsKHBranch().empty()) {
    fields["khbranch"] = login->nsKHBranch();
  }
  send("44801", std::move(fields));
}

void qzrPushDataObj::qzrRequestDetailOfPushInfo(const std::string& text) {
  if (text.empty()) return;
  const auto fields = pushSplitFields(text);
  // Two fields are the minimum: "123|2|x" asks for socid "123" and type "2", while "123" alone is
  // dropped before strPushInfo_ changes.
  if (fields.size() < 2) return;
  // The whole text is kept because the answer handler passes it on to the hub when no special page
  // applies.
  strPushInfo_ = text;
  sys::Value request = sys::Value::object();
  request["Reqno"] = reqno();
  if (auto id = pushStoredUniqueId(); !id.empty()) request["uniqueid"] = id;
  request["socid"] = fields[0];
  request["type"] = fields[1];
  send("41048", std::move(request));
}

// ---- answers

std::optional<uint64_t> qzrPushDataObj::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // An answer that is missing or does not carry this object's key and number is ignored before any
  // of its fields are read.
  if (!answer || !answer->IsIphoneKey(qzrListenerKey(), nqzrReqNo_)) return 0;
  const int error = answer->GetErrorNo();
  if (answer->IsAction("44800")) {
    auto login = qzrJYLoginInfo::GetCurJYLoginInfo(0);
    const auto account = login && login->ZjAccountInfo() ? login->ZjAccountInfo()->nsAccount() : std::string();
    const std::string pid = answer->GetByName("PID").value_or(std::string());
    // The PID is filed under the account that is current when the answer arrives, as the PID key,
    // a dash and the account. Without a login, an account or a PID nothing is saved, so no entry
    // with an empty suffix appears.
    if (error >= 0 && !account.empty() && !pid.empty()) {
      qzrKeyChain::save(std::string(kQzrKeyChainPID) + "-" + account, sys::Value(pid));
    }
  } else if (answer->IsAction("41048")) {
    // On failure the message is shown and the badge and current page stay as they are.
    if (error < 0) {
      qzrShowMessage(answer->GetErrorMessage().value_or(std::string()));
      return 0;
    }
    // The detail has been fetched successfully, so the icon's badge is cleared before a page is
    // opened.
    qzrSetApplicationIconBadgeNumber(0);
    const int oper = answer->GetIntByName("oper");
    const int modify = answer->GetIntByName("modify");
    // The pair selects the page: oper 4 with modify 24 opens 12051 for the answered stock, while
    // oper 4 with modify 30, or any other oper, falls through to the last branch.
    if (oper == 4 && modify == 24) {
      auto stock = qzrStockInfo::create();
      stock->setStockCode(answer->GetByName("stockcode").value_or(std::string()));
      QZRUIBaseVCMsg::OnMsg(12051, sys::Param(stock));
    } else if (oper == 4 && modify == 23) {
      QZRUIBaseVCMsg::OnMsg(12363);
    } else if (oper == 4 && modify == 22) {
      QZRUIBaseVCMsg::OnMsg(12361);
    } else {
      // The length is counted in bytes, not characters, and goes along with the text as a second
      // argument.
      const auto length = static_cast<int64_t>(strPushInfo_.size());
      QZRUIBaseVCMsg::OnMsg(3216, sys::Param(strPushInfo_), sys::Param(length));
    }
  } else if (answer->IsAction("10120")) {
    // This does not look at the error number; the called method does its own check for token and
    // id.
    qzrSendUniqueIdWithDeviceToken();
  } else if (answer->IsAction("44802")) {
    const std::string id = answer->GetByName("uniqueid").value_or(std::string());
    if (!id.empty()) {
      // The id must be saved before the call below, which reads it back from the keychain.
      qzrKeyChain::save(kQzrKeyChainUniqueID, sys::Value(id));
      if (qzrCommLogOn(kQzrLogTraffic)) qzrCommLog(kQzrLogTraffic, "uniqueid: " + pushShortenedSecret(id));
      qzrSendUniqueIdWithDeviceToken();
    }
    // Posted even when the answer brought no id, so start-up listeners waiting for this step are
    // not left hanging.
    sys::NotificationCenter::shared().post(kQzrOnInitFinish, sys::Param(std::string("QZROnInitReqUniqueId")));
  }
  return 0;
}

// ---- pushes

void qzrPushDataObj::refreshTradePage() {
  std::shared_ptr<ui::NavigationController> nav;
  // An open side panel takes precedence over the main page, since the trade page may be showing
  // there. Side 4 means the right panel and any other non-zero value the left.
  if (auto root = qzrRootTabBarController(); root && qzrSideToClose() != 0) {
    auto side = qzrSideToClose() == 4 ? root->rightVC() : root->leftVC();
    nav = std::dynamic_pointer_cast<ui::NavigationController>(side);
    // The panel may be a plain page inside a navigation controller instead of being one itself;
    // its enclosing controller is used then.
    if (!nav && side && side->navigationController()) {
      nav = std::static_pointer_cast<ui::NavigationController>(side->navigationController()->shared_from_this());
    }
  }
  // Reached when no panel is open or it yields no controller.
  if (!nav) nav = qzrCurrentNavigationController();
  auto top = nav ? nav->topViewController() : nullptr;
  if (!top) return;
  const std::string name = top->className();
  // The page is recognised by class name and called through a named hook, so this code needs
  // neither page's header. Renaming either class or the hook would stop the refresh without a
  // build error.
  if (name != "qzrWebTradeWithDrawViewController" && name != "qzrUIStockBuySellViewController") return;
  auto fn = sys::Hooks::find(name, "qzrRefreshData");
  if (!fn) return;
  (*fn)(*top, {});
  // Set only after the hook has run; qzrDidRecivePushData reads it to decide whether the banner
  // reacts to a tap.
  refreshedTradePage_ = true;
}

void qzrPushDataObj::qzrDidRecivePushData(const sys::Value& payload) {
  // Stored first because a later tap on the banner reads the attachment from here, not from the
  // payload argument.
  pushInfo_ = payload;
  const sys::Value* badge = pushApsEntry(payload, "badge");
  int64_t number = 0;
  // The badge may arrive as an integer, a fraction or text: 3, 3.7 and "3" all give 3. A missing
  // badge or another type gives 0.
  if (badge && badge->is_number_integer()) number = badge->get<int64_t>();
  else if (badge && badge->is_number()) number = static_cast<int64_t>(badge->get<double>());
  else if (badge && badge->is_string()) number = pushLeadingInteger(badge->get<std::string>());
  qzrSetApplicationIconBadgeNumber(number);

  const std::string att = pushApsText(payload, "att");
  // Cleared for each push, so a refresh done for an earlier one does not disable this banner's
  // tap.
  refreshedTradePage_ = false;
  if (!att.empty()) {
    const auto fields = pushSplitFields(att);
    // The kind is the fifth field: "a|b|c|d|22" splits into five and fields[4] is 22, so the trade
    // page is refreshed. With four fields or an empty fifth the check ends before the number is
    // read.
    if (fields.size() >= 5 && !fields[4].empty() && pushLeadingInteger(fields[4]) == kTradeNoticeKind) {
      refreshTradePage();
    }
  }
  // True means the push is taken as the one that opened the application, so its detail is
  // requested at once and no banner is shown.
  if (bOpenPush_) {
    if (auto service = QZRAppObjService::getShareInstance()) service->qzrGetPushDetailInfo(att);
  } else {
    std::weak_ptr<qzrStatusBarDelegate> delegate;
    // After a refresh the delegate stays empty, so tapping the banner does not also request the
    // detail of what the page already shows.
    if (!refreshedTradePage_) delegate = std::static_pointer_cast<qzrPushDataObj>(shared_from_this());
    qzrStatusBar::qzrShowMessageInStatusBar(pushApsText(payload, "alert"),
                                            gfx::Color::rgb255(kBannerRed, kBannerGreen, kBannerBlue),
                                            gfx::Color::grey(1), -1, delegate, 1);
  }
  // The flag is used up by one push; the next one shows a banner unless a state change sets it
  // again.
  bOpenPush_ = false;
  sys::NotificationCenter::shared().post(kQzrGetPushMessage);
  ui::Application::shared().playSystemSound(kVibrateSound);
}

void qzrPushDataObj::qzrStatusBarClicked(qzrStatusBar*) {
  // A null, non-object or empty payload has no attachment to ask for, so the tap is ignored.
  if (!pushInfo_.is_object() || pushInfo_.empty()) return;
  if (auto service = QZRAppObjService::getShareInstance()) service->qzrGetPushDetailInfo(pushApsText(pushInfo_, "att"));
}

// ---- states

void qzrPushDataObj::didBecomActive() {
  // nFlag_ is 1 at creation and after a stay in the background. On return, willEnterForeground
  // sets bOpenPush_, a push delivered before activation counts as opened, and activation then
  // clears both, so pushes arriving afterwards show a banner.
  if (nFlag_ == 1) {
    bOpenPush_ = false;
    nFlag_ = 0;
  } else {
    bOpenPush_ = true;
  }
}

void qzrPushDataObj::willEnterForeground() {
  // Must be set before activation, since a push that brought the application back is handled in
  // the gap between the two events.
  bOpenPush_ = true;
  sys::NotificationCenter::shared().post(kQzrGetPushMessage);
}

void qzrPushDataObj::didEnterBakground() { nFlag_ = 1; }
