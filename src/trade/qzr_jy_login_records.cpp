/*
 * Turns server answers into login state held by qzrJYLoginInfo and into the saved-account list. A
 * login answer finds or makes a record, must get a token slot before the answer's fields are
 * stored, then fills the customer fields and the bank model, and is placed in the registry last.
 * The later score and bank helpers work on the current complete ordinary record and do nothing
 * without one. Text is read through two small helpers that turn a missing field into an empty
 * string, so emptiness is the test for absence here.
 */
#include "trade/qzr_jy_login_records.h"

#include <string>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_zj_account_info.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "trade/qzr_card_bank_transform.h"

namespace {

std::string jyAnswerText(const qzrNewMSParse& answer, std::string_view name) {
  return answer.GetByName(name).value_or(std::string());
}

std::string jyAnswerTextGBK(const qzrNewMSParse& answer, std::string_view name) {
  return answer.GetByNameGBK(name).value_or(std::string());
}

}  // namespace

bool qzrJYLoginIscreditfund(const qzrNewMSParse& answer) {
  const std::string value = jyAnswerText(answer, "creditfund");
  return !value.empty() && sys::intValue(value) == 1;
}

std::shared_ptr<qzrCardBankTransform> qzrJYLoginBankModel(qzrJYLoginInfo& record) {
  // The cast gives null both for a missing model and for one of another type; either way a new
  // model is made and handed to the record, so callers get a non-null pointer.
  auto model = std::dynamic_pointer_cast<qzrCardBankTransform>(record.pBDTranseInfo());
  if (!model) {
    model = std::make_shared<qzrCardBankTransform>();
    record.setPBDTranseInfo(model);
  }
  return model;
}

std::shared_ptr<qzrCardBankTransform> qzrJYLoginMoreAccountModel(qzrJYLoginInfo& record) {
  auto model = std::dynamic_pointer_cast<qzrCardBankTransform>(record.pMoreAccountTranseInfo());
  if (!model) {
    model = std::make_shared<qzrCardBankTransform>();
    record.setPMoreAccountTranseInfo(model);
  }
  return model;
}

void qzrJYLoginSaveBankToDealerInfo(qzrJYLoginInfo& record, const qzrNewMSParse& answer) {
  qzrJYLoginBankModel(record)->FillFromLoginAnswer(answer, record.nsAccount(), record.nsPassword());
}

void qzrJYLoginSaveMoreAccountToDealerInfo(qzrJYLoginInfo& record, const qzrNewMSParse& answer) {
  qzrJYLoginMoreAccountModel(record)->FillFromMoreAccountsAnswer(answer, record.nsAccount(), record.nsPassword(),
                                                                  record.nsFundAccount());
}

bool qzrJYLoginSetLoginInAccount(const qzrNewMSParse& answer, std::string_view password,
                                 const qzrZJAccountInfo* account, int64_t loginType) {
  // Checked first because loginType later picks the session list and the token kind.
  if (loginType < 0 || loginType >= qzrJYLoginInfo::kLoginKinds) return false;
  const std::string fund = jyAnswerText(answer, "FundAccount");
  std::shared_ptr<qzrJYLoginInfo> record;
  if (!fund.empty()) {
    int64_t listIndex = -1;
    const int64_t position = qzrJYLoginInfo::GetLoginIndexOfAyJYLoginEx(fund, loginType, listIndex);
    // The search also reports which list it found the record in; a hit in another type's list is
    // not reused, so one fund account can have a separate record per type.
    if (position >= 0 && listIndex == loginType) record = qzrJYLoginInfo::sessionsOfKind(loginType)[position];
  }
  const bool reused = record != nullptr;
  if (!record) record = std::make_shared<qzrJYLoginInfo>();
  record->setNTokenKind(static_cast<int32_t>(loginType));
  // A record never shares a token slot: with every slot of the type taken, nothing is
  // registered and the caller tells the user.
  const auto slot = record->GetTokenIndex();
  // Leaving here keeps the password, the token and the login bit untouched.
  if (!slot) return false;

  record->setNsPassword(std::string(password));
  record->setNsFundAccount(fund);
  record->setNLoginType(loginType);
  const std::string token = jyAnswerText(answer, "Token");
  if (!token.empty()) {
    // The token goes to the user data only when that object already exists and the slot is 0 to
    // 10; otherwise the login goes on without this step.
    if (auto user = qzrUserData::existingShareClass(); user && *slot >= 0 && *slot <= 10)
      user->setAccountToken(token, loginType, *slot);
  }
  if (qzrJYLoginIscreditfund(answer)) record->setOtherType(1);
  const uint64_t bit = loginType == 0 ? 1 : loginType == 1 ? 8 : 0;
  QZRUserInfoDeal::SetTradeLogState(1, bit);

  // Empty values are skipped, so a reused record keeps its earlier value for a field this answer
  // leaves out, and a new record keeps its default.
  const auto copy = [&](std::string_view name, void (qzrJYLoginInfo::*set)(std::string), bool gbk) {
    std::string value = gbk ? jyAnswerTextGBK(answer, name) : jyAnswerText(answer, name);
    if (!value.empty()) ((*record).*set)(std::move(value));
  };
  copy("UserCode", &qzrJYLoginInfo::setNsUserCode, false);
  copy("KHBranch", &qzrJYLoginInfo::setNsKHBranch, false);
  const std::string rights = jyAnswerTextGBK(answer, "CLIENT_RIGHTS");
  if (!rights.empty()) {
    record->setNsRights(rights);
    record->setQzrtraderights(rights);
  }
  copy("UserName", &qzrJYLoginInfo::setNsUserName, true);
  copy("Score", &qzrJYLoginInfo::setNsScore, false);
  copy("UserLevel", &qzrJYLoginInfo::setNsUserLevel, false);
  copy("LastLoginTime", &qzrJYLoginInfo::setNsLastTime, false);
  copy("lastnetAddr", &qzrJYLoginInfo::setNsLastAddr, false);
  copy("YLXX", &qzrJYLoginInfo::setNsYLXX, false);
  copy("LoginEcho", &qzrJYLoginInfo::setNsLoginEcho, false);
  copy("OsKey", &qzrJYLoginInfo::setNsOsKey, false);
  // Static, so not kept per login, and written even when the answer has no value.
  qzrJYLoginInfo::setSysnodeid(jyAnswerText(answer, "sysnodeid"));

  // The saved-account record carries the customer name from now on.
  std::shared_ptr<qzrZJAccountInfo> named;
  if (account) {
    // The name is set on a new object filled from account, since the caller's object is const;
    // without an account, SetAccountInfo gets null.
    named = std::make_shared<qzrZJAccountInfo>();
    named->SetZJAccountInfo(account);
    const std::string userName = jyAnswerTextGBK(answer, "UserName");
    if (!userName.empty()) named->setNsAccountName(userName);
  }
  record->SetAccountInfo(named.get());
  // The fill reads the record's account and password, so it must come after the password is
  // stored.
  qzrJYLoginSaveBankToDealerInfo(*record, answer);
  record->setBGetInfoSuc(true);
  // Placed last, so a new record enters the registry only once its fields and bank model are
  // filled.
  qzrJYLoginInfo::placeRegisteredRecord(record, loginType);
  (void)reused;
  return true;
}

bool qzrJYLoginSetLoginAllOut(bool notify) {
  // Cleared before the message goes out, so whoever handles it finds the logins already gone.
  qzrJYLoginInfo::clearAllLogins();
  if (notify) qzrPageHub::OnMsg(10302, sys::Param(), sys::Param(int64_t{1}));
  return true;
}

void qzrJYLoginSaveMoreAccountToDealerInfoWithData(const qzrNewMSParse& answer) {
  if (auto record = qzrJYLoginInfo::currentCompleteOrdinary()) qzrJYLoginSaveMoreAccountToDealerInfo(*record, answer);
}

void qzrJYLoginSetCurJyLoginInfoScore(const qzrNewMSParse& answer) {
  if (auto record = qzrJYLoginInfo::currentCompleteOrdinary()) {
    // Unlike at login, empty values are written too: an answer without these fields clears the old
    // score and level.
    record->setNsScore(jyAnswerText(answer, "Score"));
    record->setNsUserLevel(jyAnswerText(answer, "UserLevel"));
  }
}

bool qzrJYLoginIsSupportMoreBank() {
  auto record = qzrJYLoginInfo::currentCompleteOrdinary();
  if (!record) return false;
  // Asks without making a missing model, unlike qzrJYLoginMoreAccountModel, so the check leaves
  // the record unchanged.
  auto model = std::dynamic_pointer_cast<qzrCardBankTransform>(record->pMoreAccountTranseInfo());
  return model && model->HaveBankInfo();
}

bool qzrJYLoginSetAccountList(const qzrNewMSParse& answer) {
  auto& list = qzrZJAccountInfo::savedAccounts();
  // Emptied before the grid is read, so an answer without one leaves no saved accounts and gives
  // false.
  list.clear();
  const auto grid = answer.GetArrayByName("Grid");
  if (grid.empty()) return false;
  for (const auto& row : grid) {
    // The first four cells are required; shorter rows are dropped, yet the result stays true even
    // if no row is kept.
    if (row.size() < 4) continue;
    auto saved = std::make_shared<qzrZJAccountInfo>();
    saved->setNsAccount(row[0]);
    saved->setNsAccountType(row[1]);
    saved->setNsCellIndex(row[2]);
    saved->setNsCellName(row[3]);
    if (row.size() >= 5) saved->setNNeedComPwd(sys::intValue(row[4]));
    // Counted from the end: a row of 8 cells gives row[6].
    if (row.size() >= 6) saved->setNsCustomID(row[row.size() - 2]);
    list.push_back(saved);
  }
  return true;
}
