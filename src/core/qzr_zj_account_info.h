// qzrZJAccountInfo: one saved trading account, and the process-wide list of saved accounts
// that the trading-session code keeps. The trading subsystem completes this class.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/object.h"

class qzrZJAccountInfo : public sys::Object {
public:
  std::string className() const override { return "qzrZJAccountInfo"; }

  // The saved accounts of this process, in list order.
  static std::vector<std::shared_ptr<qzrZJAccountInfo>>& savedAccounts();

  // Texts: empty means not set.
  std::string nsAccount;
  std::string nsAccountType;
  std::string nsCellIndex;
  std::string nsCellName;
  std::string nsCustomID;
  std::string nsPassword;
  int64_t nNeedComPwd = 0;
};
