// qzrTradePendingMessage: the message a trade login page keeps while the user logs in, to
// run once the login is done (the hub's trade-login gate hands it over). Its words stay as
// the hub holds them, objects weakly, so a closed page is never kept alive; a stock record
// in wParam is the one object kept strongly, because the message that opens an order page
// must still carry its stock after the login, when nothing else holds it.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/qzr_stock_info.h"
#include "platform/sys/param.h"

struct qzrTradePendingMessage {
  // -1: no message to run.
  int64_t nMsgID = -1;
  sys::Param pMsgInfo;
  sys::Param lParam;
  std::shared_ptr<qzrStockInfo> heldStock;

  void set(int64_t id, const sys::Param& info, const sys::Param& param) {
    nMsgID = id;
    pMsgInfo = info;
    lParam = param;
    heldStock = info.asObject<qzrStockInfo>();
  }
  bool has() const { return nMsgID != -1; }
};
