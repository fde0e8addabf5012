/*
 * Checks the shared user record, above all its table of account tokens for kinds 0 to 10 and
 * indexes 0 to 10, and the login sessions that reserve their places in it. An empty text marks a
 * free slot; reserving takes the lowest free one from index 1 up and marks it as taken. Sessions
 * get their index through GetTokenIndex(), so they compete for the same slots as direct callers.
 * RecordsTest resets the shared instances, so each test starts with an empty table.
 */
#include "core/qzr_user_data.h"

#include <gtest/gtest.h>

#include "core/qzr_jy_login_info.h"
#include "core/qzr_user_info_deal.h"
#include "records_fixture.h"

namespace {

using UserDataTest = qzrtest::RecordsTest;

TEST_F(UserDataTest, FreshRecordHasEmptyTokensAndDefaults) {
  auto record = qzrUserData::getShareClass();
  for (int kind = 0; kind <= 10; ++kind) {
    for (int index = 0; index <= 10; ++index) EXPECT_EQ(record->getAccountTokenOfKind(kind, index), "");
  }
  EXPECT_EQ(record->nMZTKFlag(), 0);
  EXPECT_TRUE(record->bCGFenXiang());
  EXPECT_FALSE(record->bRememberPWD());
  EXPECT_EQ(qzrUserData::getShareClass(), record);
}

TEST_F(UserDataTest, ReservesSlotsFromOneUpAndFreesAKind) {
  auto record = qzrUserData::getShareClass();
  // Reserving writes "1" into the slot as a placeholder, which is why the next call moves on to 2
  // although no real token was stored.
  EXPECT_EQ(record->getCanUseTokenOfKind(0), 1);
  EXPECT_EQ(record->getCanUseTokenOfKind(0), 2);
  EXPECT_EQ(record->getCanUseTokenOfKind(0), 3);
  // Index 0 is never handed out, even though it can be read.
  EXPECT_EQ(record->getAccountTokenOfKind(0, 0), "");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(record->getAccountTokenOfKind(0, i), "1");
  EXPECT_EQ(record->getCanUseTokenOfKind(1), 1);  // kinds are independent
  record->delAccountToken(0);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(record->getAccountTokenOfKind(0, i), "");
  EXPECT_EQ(record->getAccountTokenOfKind(1, 1), "1");
  EXPECT_EQ(record->getCanUseTokenOfKind(0), 1);
}

TEST_F(UserDataTest, FullRowAnswersNoSlotAndChangesNothing) {
  auto record = qzrUserData::getShareClass();
  for (int i = 1; i <= 10; ++i) record->setAccountToken("T" + std::to_string(i), 5, i);
  // Slot 0 is still empty here but does not count as free, so the answer is no slot rather than 0.
  EXPECT_EQ(record->getCanUseTokenOfKind(5), std::nullopt);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(record->getAccountTokenOfKind(5, i), "T" + std::to_string(i));
  EXPECT_EQ(record->getAccountTokenOfKind(5, 0), "");
  record->setAccountToken("", 5, 7);  // a session ended: its slot is free again
  EXPECT_EQ(record->getCanUseTokenOfKind(5), 7);
}

TEST_F(UserDataTest, OutOfRangeKindsAndIndexesAreIgnored) {
  auto record = qzrUserData::getShareClass();
  // Each call has one coordinate just outside the range. In a flat table of 11 by 11, kind 1 with
  // index 11 would land on kind 2, index 0, so the loop looks at every slot.
  record->setAccountToken("X", 11, 1);
  record->setAccountToken("X", 1, -1);
  record->setAccountToken("X", -1, 1);
  record->setAccountToken("X", 1, 11);
  for (int kind = 0; kind <= 10; ++kind) {
    for (int index = 0; index <= 10; ++index) EXPECT_EQ(record->getAccountTokenOfKind(kind, index), "");
  }
  // Both upper bounds are inclusive: 10 and 10 is the last valid slot.
  record->setAccountToken("LAST", 10, 10);
  EXPECT_EQ(record->getAccountTokenOfKind(10, 10), "LAST");
  EXPECT_EQ(record->getAccountTokenOfKind(10, 11), "");
  EXPECT_EQ(record->getAccountTokenOfKind(11, 10), "");
  EXPECT_EQ(record->getAccountTokenOfKind(10, -1), "");
  EXPECT_EQ(record->getCanUseTokenOfKind(11), 1);  // no row: answers 1, marks nothing
  record->delAccountToken(11);
  EXPECT_EQ(record->getAccountTokenOfKind(10, 10), "LAST");
}

TEST_F(UserDataTest, ResetEmptiesFieldsTokensAndLogsOut) {
  // Every field is given something other than its default, so that the reset has something to
  // undo; bCGFenXiang is set to false because it starts as true.
  auto record = qzrUserData::getShareClass();
  record->setNsMobileCode("13800138000");
  record->setNsCheckKEY("ck");
  record->setNsPassword("pw");
  record->setIUserType(2);
  record->setNsDBPLoginToken("dbp");
  record->setNMZTKFlag(1);
  record->setBRememberPWD(true);
  record->setNsLockTradeTime("30");
  record->setNsSecure("2");
  record->setBNeedShowLock(true);
  record->setBCGFenXiang(false);
  record->setAccountToken("tok", 3, 4);
  QZRUserInfoDeal::SetTradeLogState(1, 0x10019);

  record->reSetUserData();
  EXPECT_EQ(record->nsMobileCode(), "");
  EXPECT_EQ(record->nsCheckKEY(), "");
  EXPECT_EQ(record->nsPassword(), "");
  EXPECT_EQ(record->iUserType(), 0);
  EXPECT_EQ(record->nsDBPLoginToken(), "");
  EXPECT_EQ(record->nMZTKFlag(), 1);  // the disclaimer flag survives a reset
  EXPECT_FALSE(record->bRememberPWD());
  EXPECT_EQ(record->nsLockTradeTime(), "");
  EXPECT_EQ(record->nsSecure(), "");
  EXPECT_FALSE(record->bNeedShowLock());
  EXPECT_TRUE(record->bCGFenXiang());
  EXPECT_EQ(record->getAccountTokenOfKind(3, 4), "");
  // The mask was 0x10019, that is 0x10000, 0x10, 0x8 and 0x1; the logout clears the others and
  // leaves 0x10.
  EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask(), 0x10u);  // 0x10 is not part of the logout mask

  // initData() goes further than reSetUserData() and clears the disclaimer flag too.
  record->initData();
  EXPECT_EQ(record->nMZTKFlag(), 0);
}

TEST_F(UserDataTest, SessionRefusedWhenNoTokenSlotIsFree) {
  auto record = qzrUserData::getShareClass();
  std::vector<std::shared_ptr<qzrJYLoginInfo>> sessions;
  // Ten sessions of one kind take slots 1 to 10. The vector keeps them alive, so all the slots are
  // held together.
  for (int i = 1; i <= 10; ++i) {
    auto session = std::make_shared<qzrJYLoginInfo>();
    session->setNTokenKind(0);
    EXPECT_EQ(session->GetTokenIndex(), i);
    EXPECT_EQ(session->GetTokenIndex(), i);  // kept once reserved
    sessions.push_back(session);
  }
  qzrJYLoginInfo extra;
  extra.setNTokenKind(0);
  EXPECT_EQ(extra.GetTokenIndex(), std::nullopt);
  // A refused session keeps -1 as its index, so it can be told from one that holds a slot.
  EXPECT_EQ(extra.nTokenIndex(), -1);
  EXPECT_FALSE(qzrJYLoginInfo::NoTokenSlotMessage().empty());
}

TEST_F(UserDataTest, CurrentSessionOfAKind) {
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(0), nullptr);
  auto a = std::make_shared<qzrJYLoginInfo>();
  auto b = std::make_shared<qzrJYLoginInfo>();
  // sessionsOfKind() returns a reference to the shared list, so the assignment replaces the
  // sessions of kind 1.
  qzrJYLoginInfo::sessionsOfKind(1) = {a, b};
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(1), nullptr);  // none selected
  // The first argument is the kind, the second a position counted from 0, so 1 selects b.
  qzrJYLoginInfo::setCurrentIndex(1, 1);
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(1), b);
  // Kinds outside the range answer null, just like a kind with no sessions.
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(11), nullptr);
  EXPECT_EQ(qzrJYLoginInfo::GetCurJYLoginInfo(-1), nullptr);
}

}  // namespace
