/*
 * Answers the questions the web-data object asks by name: which session a request runs under,
 * which keys a page may not set, what a named value is, and which native action a page wants. The
 * registration function at the end binds hooks to the functions of qzrBaseExten, so asking by name
 * reaches them only after it has run. A name goes first to an optional override hook, then through
 * a table of names and lambdas; a pushed dictionary goes entry by entry through a chain of action
 * names. Some answers come from the session passed in, others from process-wide state such as user
 * data, configuration and keychain.
 */
#include "web/qzr_http_data_exten.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_gcd_data_socket.h"
#include "core/qzr_comm_login_account.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_ns_location.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/net/reachability.h"
#include "platform/sys/app_info.h"
#include "platform/sys/file.h"
#include "platform/sys/format.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/queue.h"
#include "platform/sys/text.h"
#include "platform/sys/thread_owned.h"
#include "quotes/qzr_user_stock.h"
#include "web/qzr_http_data.h"

namespace {

using Session = std::shared_ptr<qzrJYLoginInfo>;
using Answer = std::optional<std::string>;

// The header fields the communication layer fills itself.
constexpr std::array<std::string_view, 8> kExtenHeaderFields = {"MOBILECODE", "FROM",       "CFROM", "TFROM",
                                                                "REQNO",      "ZLIB",       "MOBILETYPE", "TOKEN"};

// Turns an empty text into no answer, so the asker can take its fallback. Rows that build an
// Answer directly skip this and may answer with an empty text.
Answer extenText(const std::string& text) { return text.empty() ? Answer() : Answer(text); }

// A missing item and one that is no text both give no answer; a stored empty text is still passed
// on as an answer.
Answer extenKeyChainText(const std::string& item) {
  auto value = qzrKeyChain::load(item);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// The session's saved-account record when it has an account.
const qzrZJAccountInfo* extenRecord(const Session& session) {
  // Tested from the outside in: session, then its record, then the account. A record without an
  // account counts as none, so its other fields are not answered either.
  if (!session || !session->ZjAccountInfo() || session->ZjAccountInfo()->nsAccount().empty()) return nullptr;
  // The pointer owns nothing; use it at once, while the caller's session is still held, and do not
  // store it.
  return session->ZjAccountInfo().get();
}

// Takes the getter as a member pointer, so a table row only has to name the field.
Answer extenRecordText(const Session& session, const std::string& (qzrZJAccountInfo::*field)() const) {
  const qzrZJAccountInfo* record = extenRecord(session);
  return record ? extenText((record->*field)()) : Answer();
}

// Reads the session itself and needs no saved-account record, so "usercode" can answer where
// "account" does not.
Answer extenSessionText(const Session& session, const std::string& (qzrJYLoginInfo::*field)() const) {
  return session ? extenText(((*session).*field)()) : Answer();
}

// Without a monitor the device counts as unreachable, which the callers turn into "unknown" or
// into the connection mode's text.
net::Reachability::Status extenReachability() {
  auto monitor = net::Reachability::shared();
  return monitor ? monitor->currentReachabilityStatus() : net::Reachability::Status::NotReachable;
}

Answer extenGps(bool longitude) {
  auto location = qzrNSLocation::getShareClass();
  // Before a position is known the answer is an empty text, not nothing, so the lookup still
  // counts as answered.
  if (!location->bGetOk()) return std::string();
  return longitude ? location->strGpsX() : location->strGpsY();
}

// The own-stock codes and the saved-account list belong to the main loop (reading the list
// refills the process-wide saved accounts), so the reads run there.
Answer extenOnMainText(std::string (*read)()) {
  std::string text;
  // The caller waits until the read is done, which is why the lambda may capture the local by
  // reference. Do not call this holding a lock the main loop may want, or both wait for ever.
  sys::Queue::main()->sync([&] { text = read(); });
  return text;
}

Answer extenToken(const Session& session) {
  auto user = qzrUserData::existingShareClass();
  if (!session || !user) return std::nullopt;
  // The session holds only the kind and index of its token; the token text is looked up in the
  // user data with them.
  return extenText(user->getAccountTokenOfKind(session->nTokenKind(), session->nTokenIndex()));
}

// One answer under one or more names. The session handed to the lambda may be null, so a row that
// uses it must go through the helpers above or check it.
struct ExtenRow {
  std::vector<std::string_view> names;
  std::function<Answer(const Session&)> answer;
};

const std::vector<ExtenRow>& extenRows() {
  // Built once on first use and only read afterwards, so several threads can scan it without a
  // lock. The name views point at literals, which live as long as the program.
  static const std::vector<ExtenRow> rows = {
      {{"mobilecode"}, [](const Session&) { return extenKeyChainText(qzrKeyChainMobileCodeName()); }},
      {{"qzruniqueid"}, [](const Session&) { return extenKeyChainText(qzrKeyChainUniqueIDName()); }},
      {{"jyloginflag"},
       [](const Session&) { return Answer(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock) ? "2" : "0"); }},
      {{"qzrrzrqloginflag"},
       [](const Session&) { return Answer(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginMargin) ? "1" : "0"); }},
      {{"qzrnettype"},
       [](const Session&) {
         // Only WiFi is told apart here. Every other state, no connection included, is answered
         // from the connection mode: unreachable in HTTP mode still gives "wap".
         if (extenReachability() == net::Reachability::Status::ReachableViaWiFi) return Answer("wifi");
         return Answer(qzrConnectionMode() == kQzrConnModeHttp ? "wap" : "net");
       }},
      {{"surfMethod"},
       [](const Session&) {
         switch (extenReachability()) {
           case net::Reachability::Status::ReachableViaWiFi: return Answer("wifi");
           case net::Reachability::Status::ReachableViaWWAN: return Answer("3g");
           default: return Answer("unknown");
         }
       }},
      {{"localversion"}, [](const Session&) { return Answer(std::string(kQzrInternalVersion)); }},
      {{"softversion"}, [](const Session&) { return extenText(sys::AppInfo::value("CFBundleVersion")); }},
      {{"appname"},
       [](const Session&) {
         auto config = QZRCSystermConfig::existingShareClass();
         return config ? extenText(config->strMainTitle()) : Answer();
       }},
      {{"stockcode"}, [](const Session&) { return Answer("600000"); }},
      {{"stockname"}, [](const Session&) { return Answer("浦发银行"); }},
      {{"checkkey"},
       [](const Session&) {
         // Without user data there is no answer, but an empty check key is given as it is.
         auto user = qzrUserData::existingShareClass();
         return user ? Answer(user->nsCheckKEY()) : Answer();
       }},
      {{"cfrom", "from"},
       [](const Session&) {
         auto config = QZRCSystermConfig::existingShareClass();
         return config ? extenText(config->strSysFrom()) : Answer();
       }},
      {{"tfrom"}, [](const Session&) { return Answer(qzrDeviceIsPad() ? "ipad" : "iphone"); }},
      {{"upversion"}, [](const Session&) { return Answer(qzrGetSysFromVer()); }},
      {{"selfstocklist"}, [](const Session&) { return extenOnMainText([] { return qzrUserStock::GetNSUserStock(); }); }},
      {{"jyaccountlist", "qzrjyaccountlist"}, [](const Session&) { return extenOnMainText(&qzrZJAccountInfo::GetWebAccountList); }},
      {{"qzrgpsx"}, [](const Session&) { return extenGps(true); }},
      {{"qzrgpsy"}, [](const Session&) { return extenGps(false); }},
      {{"qzrpid"},
       [](const Session& session) {
         // Each account has its own keychain item: the PID name, a dash and the account, so
         // account 1001 is looked up under a name ending in "-1001".
         const qzrZJAccountInfo* record = extenRecord(session);
         return record ? extenKeyChainText(qzrKeyChainPIDName() + "-" + record->nsAccount()) : Answer();
       }},
      {{"account"}, [](const Session& s) { return extenRecordText(s, &qzrZJAccountInfo::nsAccount); }},
      {{"qzrcurlcaccount"},
       [](const Session& s) {
         // Stricter than "account": a session with a saved account gets no answer here until a
         // stock login exists.
         if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) return Answer();
         return extenRecordText(s, &qzrZJAccountInfo::nsAccount);
       }},
      {{"accounttype"}, [](const Session& s) { return extenRecordText(s, &qzrZJAccountInfo::nsAccountType); }},
      {{"yybcode", "cellindex", "yyb"}, [](const Session& s) { return extenRecordText(s, &qzrZJAccountInfo::nsCellIndex); }},
      {{"password"}, [](const Session& s) { return extenSessionText(s, &qzrJYLoginInfo::nsPassword); }},
      {{"fund_account"}, [](const Session& s) { return extenSessionText(s, &qzrJYLoginInfo::nsFundAccount); }},
      {{"token"}, [](const Session& s) { return extenToken(s); }},
      {{"usercode"}, [](const Session& s) { return extenSessionText(s, &qzrJYLoginInfo::nsUserCode); }},
      {{"khbranch"}, [](const Session& s) { return extenSessionText(s, &qzrJYLoginInfo::nsKHBranch); }},
      {{"oskey"}, [](const Session& s) { return extenSessionText(s, &qzrJYLoginInfo::nsOsKey); }},
      {{"username"}, [](const Session& s) { return extenSessionText(s, &qzrJYLoginInfo::nsUserName); }},
      {{"lastnetaddr"}, [](const Session& s) { return extenSessionText(s, &qzrJYLoginInfo::nsLastAddr); }},
      {{"qzrskintype"}, [](const Session&) { return Answer(sys::sprintf("%d", qzrSkinIndex())); }},
      {{"qzrlcaccountlist"}, [](const Session&) { return Answer(qzrBaseExten::commonLoginAccountList()); }},
      {{"qzrtraderights"}, [](const Session& s) { return extenSessionText(s, &qzrJYLoginInfo::nsRights); }},
      {{"qzrrzrqright"},
       [](const Session&) {
         // "0" unless the credit fund flag is exactly 1; then "2" with the ZRT right and "1"
         // without. Both are read from the class, so the session passed in plays no part.
         if (qzrJYLoginInfo::getcreditfund() != 1) return Answer("0");
         return Answer(qzrJYLoginInfo::getZRTRight() ? "2" : "1");
       }},
      {{"qzrsysnodeid"}, [](const Session&) { return extenText(qzrJYLoginInfo::sysnodeid()); }},
      {{"qzrbadgenumber"},
       [](const Session&) { return Answer(sys::sprintf("%ld", static_cast<long>(qzrApplicationIconBadgeNumber()))); }},
  };
  return rows;
}

// Flattens a page's value to text: 7 gives "7" and true gives "1", while 1.5, null, a list or a
// dictionary gives an empty text.
std::string extenParamText(const sys::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return std::string();
}

// Work on saved accounts runs on the main loop, which owns them (at once when already there).
void extenOnMain(const std::function<void()>& work) { sys::Queue::main()->sync(work); }

// Runs at most one action per entry, matched ignoring case; an unknown key is passed over
// silently.
void extenRunAction(const std::string& key, const std::string& value) {
  if (sys::equalsIgnoreCase(key, "savesharesetting")) {
    auto user = qzrUserData::existingShareClass();
    // An empty value leaves the setting alone, so a null from the page does not switch it off; "0"
    // does.
    if (user && !value.empty()) user->setBCGFenXiang(sys::intValue(value) != 0);
  } else if (sys::equalsIgnoreCase(key, "qzrdeletejyaccount")) {
    extenOnMain([&] { qzrZJAccountInfo().DeLAccount(value); });
  } else if (sys::equalsIgnoreCase(key, "qzrtraderight")) {
    // Asked through the hook with token type 0, so the common-login fallback applies here as well.
    auto session = qzrHTTPData::httpLoginInfo(0);
    // Rights are only replaced, never given for the first time: a session whose rights are empty
    // stays as it is.
    if (session && !session->nsRights().empty()) session->setNsRights(value);
  } else if (sys::equalsIgnoreCase(key, "qzrdeljyaccount")) {
    // Deletion and message share one main-loop block, in this order, so whoever receives the
    // message finds the account already gone. The "qzrdeletejyaccount" action above deletes
    // without any message.
    extenOnMain([&] {
      qzrZJAccountInfo().DeLAccount(value);
      qzrPageHub::OnMsg(kQzrMsgAccountsChanged, sys::Param(value), sys::Param(0));
    });
  } else if (sys::equalsIgnoreCase(key, "qzrdellcaccount")) {
    extenOnMain([&] {
      // Same steps on the customer file's list; the message carries no account.
      qzrZJAccountInfo().DeLAccount(value, kQzrCustomerFile);
      qzrPageHub::OnMsg(kQzrMsgAccountsChanged, sys::Param(), sys::Param(0));
    });
  }
}

}  // namespace

namespace qzrBaseExten {

Session getHTTPJYLoginInfo(int64_t tokenType) {
  // A current session of the asked type wins, and the flag file is not even read then.
  if (auto session = qzrJYLoginInfo::GetCurJYLoginInfo(tokenType)) return session;
  auto path = qzrDocumentPlistPath("qzrLoginFlag", true);
  if (!path) return nullptr;
  auto text = sys::readFile(*path);
  // A missing or unreadable file, or a number below 1, means no session; only then is the
  // common-login type below not tried.
  if (!text || sys::intValue(*text) < 1) return nullptr;
  return qzrJYLoginInfo::GetCurJYLoginInfo(qzrJYLoginInfo::kCommLoginType);
}

bool isHttpFilterKey(std::string_view key) {
  // An empty key is refused as well, since it could name no parameter.
  if (key.empty() || qzrHTTPData::isHttpUseAddKey(key)) return true;
  for (std::string_view field : kExtenHeaderFields) {
    if (sys::equalsIgnoreCase(key, field)) return true;
  }
  return false;
}

std::optional<std::string> getlocalValueExten(std::string_view name, const Session& session) {
  // Uses the instance only if it exists, so looking up a name does not create the shared object.
  if (auto instance = qzrHTTPData::existingShareInstance()) {
    sys::Param sessionParam = session ? sys::Param(session) : sys::Param();
    auto other = qzrperformSelector(*instance, "getlocalOtherValue:withJyLoginInfo:", sys::Param(name), sessionParam);
    // Only a text answer overrides the table; an absent hook or an answer of another kind falls
    // through to it.
    if (other && other->isText()) return other->asText();
  }
  for (const auto& row : extenRows()) {
    for (std::string_view rowName : row.names) {
      // The first row with the name decides, even when its answer is nothing: "account" without a
      // session ends the search here.
      if (sys::equalsIgnoreCase(name, rowName)) return row.answer(session);
    }
  }
  return std::nullopt;
}

bool setlocalValueExten(const sys::Value& params) {
  // Anything but a dictionary is accepted and does nothing. The result is YES either way, so it
  // does not tell whether an action ran.
  if (!params.is_object()) return true;
  for (auto it = params.begin(); it != params.end(); ++it) {
    if (it.key().empty()) continue;
    extenRunAction(it.key(), extenParamText(it.value()));
  }
  return true;
}

std::string commonLoginAccountList() {
  std::vector<std::shared_ptr<qzrZJAccountInfo>> list;
  qzrZJAccountInfo::ReadAccountInfo(kQzrCustomerFile, list);
  std::string out;
  for (const auto& record : list) {
    // Skipped so that the list has no entry with an empty account before its "=".
    if (!record || record->nsAccount().empty()) continue;
    // Account 1001 named A with auto login 1 adds "1001=A;1|". The last entry ends in "|" too, and
    // no saved login gives an empty text.
    out += sys::sprintf("%@=%@;%@|", record->nsAccount(), record->nsAccountName(),
                        sys::sprintf("%ld", static_cast<long>(record->nAutoLogin())));
  }
  return out;
}

}  // namespace qzrBaseExten

void qzrRegisterHTTPDataHooks() {
  // Must equal what qzrHTTPData::className() returns, as hooks are found by that name.
  const std::string cls = "qzrHTTPData";
  sys::Hooks::addBuiltin<qzrHTTPData>(cls, "getHTTPJYLoginInfo:", [](qzrHTTPData&, const sys::Param& type) {
    // The answer travels as a weak reference: the common-login session is made for this
    // ask, so the thread keeps it until its next ask.
    Session& held = sys::threadOwned<Session>();
    // Storing the new session releases the one this thread got from its previous ask, so a caller
    // that needs a session longer must hold its own reference.
    held = qzrBaseExten::getHTTPJYLoginInfo(type.asInt());
    return held ? sys::Param(held) : sys::Param();
  });
  sys::Hooks::addBuiltin<qzrHTTPData>(cls, "isHttpFilterKey:", [](qzrHTTPData&, const sys::Param& key) {
    return sys::Param(qzrBaseExten::isHttpFilterKey(key.asText()));
  });
  sys::Hooks::addBuiltin<qzrHTTPData>(
      cls, "getlocalValueExten:withJyLoginInfo:", [](qzrHTTPData&, const sys::Param& name, const sys::Param& session) {
        // No answer travels as an empty parameter, which keeps it distinct from an empty text.
        auto value = qzrBaseExten::getlocalValueExten(name.asText(), session.asObject<qzrJYLoginInfo>());
        return value ? sys::Param(*value) : sys::Param();
      });
  sys::Hooks::addBuiltin<qzrHTTPData>(cls, "setlocalValueExten:", [](qzrHTTPData&, const sys::Param& params) {
    // A parameter that holds no dictionary is replaced by an empty one, so no action runs.
    const sys::Value* dict = params.asValue();
    return sys::Param(qzrBaseExten::setlocalValueExten(dict ? *dict : sys::Value::object()));
  });
}
