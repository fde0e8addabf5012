// qzrUserStock: the own-stock store. Its core here is the list it starts from: the
// configuration's default own stocks. The quote subsystem completes the class.
#pragma once
#include "platform/sys/value.h"

class qzrUserStock {
public:
  // The configured default own-stock list ("qzrDefaultUserStock": stock dictionaries with
  // "Code", "Name", "StockType"); an empty array when none is configured.
  static sys::Value defaultUserStockList();

  // The one-time import of the legacy own-stock block file "QzrData/Block/UserStock.blk"
  // (Documents): only when the own-stock list "qzrUserStock" is empty or absent and the file
  // exists. Its 56-byte records (code at bytes 2-7, ASCII; name at bytes 8-23, GB18030; both
  // ending at the first zero byte) become stock dictionaries with market type 0, in file
  // order; a non-empty result is saved as the own-stock list. The file is then deleted, also
  // when it held no record.
  static void readOldVersionUserStock();
};
