// qzrUserStock: the own-stock store. Its core here is the list it starts from: the
// configuration's default own stocks. The quote subsystem completes the class.
#pragma once
#include "platform/sys/value.h"

class qzrUserStock {
public:
  // The configured default own-stock list ("qzrDefaultUserStock": stock dictionaries with
  // "Code", "Name", "StockType"); an empty array when none is configured.
  static sys::Value defaultUserStockList();
};
