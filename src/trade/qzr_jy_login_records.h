// The operations of the trading login registry (qzrJYLoginInfo, core) that read answer
// objects or post hub messages, which core cannot reach: registering a login answer, the
// bank-transfer model fills, log-out of everything with its hub message, the saved-account
// list from a server answer. The class hook "SetLoginAllOut" the hub calls is registered
// by qzrRegisterTradeClasses.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

class qzrJYLoginInfo;
class qzrNewMSParse;
class qzrZJAccountInfo;
class qzrCardBankTransform;

// Registers a successful login answer for a login type: reuses the complete record of the
// same fund account and type, else makes one; takes a token slot, stores the answer's token,
// sets the login bit (1 for type 0, 8 for type 1), copies the customer fields the answer
// carries, takes the saved-account record and fills the bank model; the record becomes the
// type's current one. NO, with nothing registered, when no token slot of the type is free
// (the login form then shows qzrJYLoginInfo::NoTokenSlotMessage()).
bool qzrJYLoginSetLoginInAccount(const qzrNewMSParse& answer, std::string_view password,
                                 const qzrZJAccountInfo* account, int64_t loginType);
// Logs everything out (qzrJYLoginInfo::clearAllLogins); with notify, hub message 10302 with
// lParam 1. Answers YES.
bool qzrJYLoginSetLoginAllOut(bool notify = true);
// The answer's "creditfund" is non-empty with the integer value 1.
bool qzrJYLoginIscreditfund(const qzrNewMSParse& answer);
// The record's bank models, made when missing.
std::shared_ptr<qzrCardBankTransform> qzrJYLoginBankModel(qzrJYLoginInfo& record);
std::shared_ptr<qzrCardBankTransform> qzrJYLoginMoreAccountModel(qzrJYLoginInfo& record);
void qzrJYLoginSaveBankToDealerInfo(qzrJYLoginInfo& record, const qzrNewMSParse& answer);
void qzrJYLoginSaveMoreAccountToDealerInfo(qzrJYLoginInfo& record, const qzrNewMSParse& answer);
// For the current complete ordinary record (nothing without one).
void qzrJYLoginSaveMoreAccountToDealerInfoWithData(const qzrNewMSParse& answer);
void qzrJYLoginSetCurJyLoginInfoScore(const qzrNewMSParse& answer);
bool qzrJYLoginIsSupportMoreBank();
// Rebuilds the saved-account list from the answer's grid, every row taken (row 0 too).
bool qzrJYLoginSetAccountList(const qzrNewMSParse& answer);
