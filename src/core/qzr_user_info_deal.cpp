#include "core/qzr_user_info_deal.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/qzr_app_obj.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_stored_value.h"
#include "core/qzr_user_data.h"
#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "platform/sys/file.h"
#include "platform/sys/format.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"

namespace {

void printUserInfoLine(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

struct LoginState {
  uint64_t mask = 0;
};

LoginState& loginState() {
  static sys::SharedState<LoginState> s("QZRUserInfoDeal.login");
  return s.get();
}

// Installed once at start-up, like the registrations, so it outlives the test resets.
std::function<void(const std::string&)>& logUploadHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

// A value of the record as text: texts as they are, numbers in decimal; nothing otherwise.
std::optional<std::string> textOf(const sys::Value* v) {
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
  if (v->is_number()) return sys::sprintf("%g", v->get<double>());
  if (v->is_boolean()) return std::string(v->get<bool>() ? "1" : "0");
  return std::nullopt;
}

std::optional<std::string> recordText(const sys::Value& dict, std::string_view key) {
  return textOf(qzrObjectForKey(dict, key));
}

constexpr std::string_view kUserRecordFile = "qzrUserSysternInfo";
constexpr std::string_view kLegacyUserFile = "QzrData/Config/Systerm.cfg";
constexpr std::string_view kLegacyCheckKeyKey = "SysAccountPW";

// The record in the plain form, which holds no secret: version "0", every field under its
// own key, the check key and the password as empty texts. The record file keeps this form,
// whatever the secret store keeps.
sys::Value plainRecordDictionary(const qzrUserData& record) {
  sys::Value dict = sys::Value::object();
  dict["qzrUserDataVersion"] = "0";
  dict["qzrMobileCode"] = record.nsMobileCode();
  dict["qzrCheckKEY"] = "";
  dict["qzrUserType"] = std::to_string(record.iUserType());
  dict["QZRMZTKFLAG"] = std::to_string(record.nMZTKFlag());
  dict["qzrRememberPWD"] = record.bRememberPWD() ? "1" : "0";
  dict["qzrPassword"] = "";
  dict["qzrLockTradeTime"] = record.nsLockTradeTime();
  dict["qzrSecure"] = record.nsSecure();
  return dict;
}

// The record's fields as read from a saved dictionary, before they are stored.
struct RecordFields {
  std::optional<std::string> mobile, checkKey, password, mztk, userType, remember, lockTime, secure;
};

void readRecordDictionary(const sys::Value& dict, qzrUserData& record) {
  RecordFields f;
  const auto version = recordText(dict, "qzrUserDataVersion");
  const bool versionOne = version && !version->empty() && sys::intValue(*version) == 1;
  f.mobile = recordText(dict, "qzrMobileCode");
  f.checkKey = recordText(dict, "qzrCheckKEY");
  f.password = recordText(dict, "qzrPassword");
  f.mztk = recordText(dict, "qzrMZTKFLAG");
  f.userType = recordText(dict, "qzrUserType");
  f.remember = recordText(dict, "qzrRememberPWD");
  f.lockTime = recordText(dict, "qzrLockTradeTime");
  f.secure = recordText(dict, "qzrSecure");

  const auto value = recordText(dict, "qzrUserDataValue");
  if (versionOne && value && !value->empty()) {
    const auto plain = qzrDecryptFromBase64(value);
    if (plain && !plain->empty()) {
      const auto pieces = sys::split(*plain, "|");
      if (pieces.size() >= 4) {
        f.mobile = pieces[0];
        f.checkKey = pieces[1];
        f.userType = pieces[2];
        f.mztk = pieces[3];
        if (pieces.size() > 4) f.remember = pieces[4];
        if (pieces.size() > 5) f.password = pieces[5];
        if (pieces.size() > 6) f.lockTime = pieces[6];
        if (pieces.size() > 7) f.secure = pieces[7];
      }
    }
  }

  if (f.mobile) record.setNsMobileCode(*f.mobile);
  if (f.checkKey) record.setNsCheckKEY(*f.checkKey);
  if (f.password) record.setNsPassword(*f.password);
  if (f.mztk && !f.mztk->empty()) record.setNMZTKFlag(sys::longLongValue(*f.mztk));
  if (f.userType && !f.userType->empty()) record.setIUserType(sys::longLongValue(*f.userType));
  if (f.remember && !f.remember->empty()) record.setBRememberPWD(sys::boolValue(*f.remember));
  record.setNsLockTradeTime(f.lockTime && !f.lockTime->empty() ? *f.lockTime : "20");
  record.setNsSecure(f.secure && !f.secure->empty() ? *f.secure : "1");
}

// The older text file: CR LF lines of key=value; "SysAccount" and "SysAccountPW" matter.
// Answers whether it gave a check key.
bool readLegacyFile(qzrUserData& record) {
  const auto path = qzrDocumentPath(kLegacyUserFile, false);
  if (!path) return false;
  const auto text = sys::readFile(*path);
  if (!text || !sys::isValidUtf8(*text)) return false;
  bool checkKey = false;
  for (const auto& line : sys::split(*text, "\r\n")) {
    if (line.empty()) continue;
    const auto pieces = sys::split(line, "=");
    if (pieces.size() < 2) continue;
    if (pieces[0] == "SysAccount") {
      record.setNsMobileCode(pieces[1]);
    } else if (pieces[0] == kLegacyCheckKeyKey) {
      record.setNsCheckKEY(pieces[1]);
      checkKey = checkKey || !pieces[1].empty();
    }
  }
  return checkKey;
}

// The legacy file keeps its lines but no check key once the secret store holds it.
void blankLegacySecrets() {
  if (const auto path = qzrDocumentPath(kLegacyUserFile, false)) {
    qzrBlankKeyValueFile(*path, kLegacyCheckKeyKey);
  }
}

// Whether a saved record file holds a secret: a stored value that decodes (any copy of the
// program holds the key) or a non-empty check key or password in the plain form.
bool recordFileHoldsSecrets(const sys::Value& dict) {
  if (qzrDecryptFromBase64(recordText(dict, "qzrUserDataValue"))) return true;
  for (std::string_view key : {"qzrCheckKEY", "qzrPassword"}) {
    const auto text = recordText(dict, key);
    if (text && !text->empty()) return true;
  }
  return false;
}

// The record in the stored form: version "1" with the eight fields in the stored-value
// form, or the plain form (version "0", check key and password empty) when that fails.
sys::Value storedRecordDictionary(const qzrUserData& record) {
  const std::string& mobile = record.nsMobileCode();
  const std::string fields = sys::sprintf(
      "%@|%@|%@|%@|%@|%@|%@|%@|", mobile, record.nsCheckKEY(), record.iUserType(), record.nMZTKFlag(),
      record.bRememberPWD() ? "1" : "0", record.nsPassword(),
      record.nsLockTradeTime().empty() ? std::string("20") : record.nsLockTradeTime(),
      record.nsSecure().empty() ? std::string("1") : record.nsSecure());
  if (const auto stored = qzrEncryptToBase64(fields); stored && !stored->empty()) {
    return sys::Value{{"qzrUserDataVersion", "1"}, {"qzrUserDataValue", *stored}};
  }
  return plainRecordDictionary(record);
}

void reportWriteFailure(const std::string& mobile, sys::Value dict) {
  dict.erase("qzrUserDataValue");
  dict.erase("qzrCheckKEY");
  dict.erase("qzrPassword");
  std::string text = sys::sprintf("File=%@\r\nFunction=%@\r\nLine=%d\r\n", "QZRUserInfoDeal",
                                  "+[QZRUserInfoDeal writeQzrUserData]", 417);
  text += sys::sprintf("写入用户%@失败:%@", mobile, dict.dump());
  if (const auto& upload = logUploadHandler()) upload(text);
  qzrWriteLog(text, 1);
}

// The record file in the plain form; a failed write is reported.
void saveRecordFile(const qzrUserData& record) {
  const sys::Value file = plainRecordDictionary(record);
  if (!qzrSaveDictionaryPlist(file, kUserRecordFile)) reportWriteFailure(record.nsMobileCode(), file);
}

// Secrets an older build kept outside the secret store (the record file, the legacy file)
// move into it: the record read goes to the secret store, and only once it is there do the
// files lose them, so a failed save loses nothing.
void moveSecretsIntoStore(const qzrUserData& record, bool legacyCheckKey) {
  const auto file = qzrReadDocumentDictionary(std::string(kUserRecordFile) + ".plist");
  const bool fileSecrets = file && recordFileHoldsSecrets(*file);
  if (!fileSecrets && !legacyCheckKey) return;
  if (!qzrKeyChain::save(kQzrKeyChainUserData, storedRecordDictionary(record))) return;
  if (fileSecrets) saveRecordFile(record);
  if (legacyCheckKey) blankLegacySecrets();
}

}  // namespace

void QZRUserInfoDeal::setLogUploadHandler(std::function<void(const std::string&)> handler) {
  logUploadHandler() = std::move(handler);
}

bool QZRUserInfoDeal::SaveAndLoadLogin(bool bLoad, int) {
  qzrUserData::initShareClass();
  return bLoad ? readQzrUserData() : writeQzrUserData();
}

bool QZRUserInfoDeal::readQzrUserData() {
  auto record = qzrUserData::getShareClass();
  if (qzrLogMask() & kQzrLogDetails) printUserInfoLine("SaveAndLoadLogin -- Read");
  record->reSetUserData();

  std::optional<sys::Value> dict = qzrKeyChain::load(kQzrKeyChainUserData);
  if (!dict || !dict->is_object()) dict = qzrLoadDictionaryPlist(kUserRecordFile);
  bool legacyCheckKey = false;
  if (dict && dict->is_object()) readRecordDictionary(*dict, *record);
  else legacyCheckKey = readLegacyFile(*record);
  moveSecretsIntoStore(*record, legacyCheckKey);
  return true;
}

bool QZRUserInfoDeal::writeQzrUserData() {
  auto record = qzrUserData::getShareClass();
  if (record->nsMobileCode().empty()) SetTradeLogState(0, kQzrAllLoginsMask);
  // The whole record goes to the secret store; the record file gets the plain form, which
  // holds no secret.
  qzrKeyChain::save(kQzrKeyChainUserData, storedRecordDictionary(*record));
  saveRecordFile(*record);
  return true;
}

bool QZRUserInfoDeal::IsTradeLogin(uint64_t mask) { return (loginState().mask & mask) == mask; }

bool QZRUserInfoDeal::IsHaveTradeLogin(uint64_t mask) { return (loginState().mask & mask) != 0; }

uint64_t QZRUserInfoDeal::tradeLoginMask() { return loginState().mask; }

bool QZRUserInfoDeal::HasVerifiedMobile() {
  auto user = qzrUserData::existingShareClass();
  return user && sys::utf16Length(user->nsMobileCode()) >= 11 && IsHaveTradeLogin(kQzrLoginSystem);
}

void QZRUserInfoDeal::SetTradeLogState(uint8_t state, uint64_t mask, bool withNotifi) {
  auto& center = sys::NotificationCenter::shared();
  const std::string change = sys::sprintf("%ld|%d", static_cast<long>(mask), static_cast<int>(state));
  if (state == 1) {
    if (withNotifi) {
      center.post(kQzrNotifiChangeLoginState, sys::Param(change));
      loginState().mask |= mask;
    }
  } else {
    if (withNotifi && IsHaveTradeLogin(mask)) {
      center.post(kQzrNotifiChangeLoginState, sys::Param(change));
      center.post(kQzrNotifiCheckTradeGrid, sys::Param::dictionary(sys::Value{{"ShowAll", "1"}}));
    }
    loginState().mask &= ~mask;
    if (mask & kQzrLoginStock) {
      auto host = std::dynamic_pointer_cast<qzrHostCallback>(QZRAppObj::hostDelegate());
      if (host) {
        if (qzrLogMask() & kQzrLogDetails) {
          printUserInfoLine(IsHaveTradeLogin(kQzrLoginStock) ? "StockTrade_Log Exist ISBUG"
                                                         : "StockTrade_Log NO Exist ISOK!");
        }
        host->callback("QZRUserInfoDeal", sys::Value{{"JYLOGOUT", sys::Value::array({"0"})}});
      }
    }
  }
  if (mask == kQzrLoginStock) center.post(kQzrNotifiChangeShortCut, sys::Param(std::string("LoginOnLoad();")));
}

int QZRUserInfoDeal::SaveAndLoadJYAccountList(bool bSave) {
  if (!bSave) return 0;
  sys::Value list = sys::Value::array();
  for (const auto& account : qzrZJAccountInfo::savedAccounts()) {
    if (!account) continue;
    sys::Value entry = sys::Value::object();
    const auto put = [&entry](const char* key, const std::string& v) {
      if (!v.empty()) entry[key] = v;
    };
    put("nsAccount", account->nsAccount());
    put("nsAccountType", account->nsAccountType());
    put("nsCellIndex", account->nsCellIndex());
    put("nsCellName", account->nsCellName());
    put("nsCustomID", account->nsCustomID());
    // Trade and communication passwords are never written here: the stored-value key is
    // known to every copy of the program, so an enciphered copy would be readable by anyone
    // holding the file.
    entry["nNeedComPwd"] = sys::sprintf("%ld", static_cast<long>(account->nNeedComPwd()));
    list.push_back(std::move(entry));
  }
  qzrSaveArrayPlist(list, "qzrLoginUserList");
  return 0;
}

int QZRUserInfoDeal::SaveAddLoadJYAccountList(bool, std::size_t givenListCount) {
  if (givenListCount == 0) return 0;
  const auto list = qzrLoadArrayPlist("qzrTradeAccountInfo");
  return list && list->is_array() ? static_cast<int>(list->size()) : 0;
}
