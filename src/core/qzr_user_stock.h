// qzrUserStock: the own-stock store. Its core here is the list itself: the stored own-stock
// list (Documents "qzrUserStock", oldest first), the configuration's default own stocks it
// starts from, and the one-time import of an earlier version's block file. The quote
// subsystem completes the class (adding, deleting, recent stocks, server sync).
#pragma once
#include <optional>

#include "platform/sys/value.h"

class qzrUserStock {
public:
  // The configured default own-stock list ("qzrDefaultUserStock": stock dictionaries with
  // "Code", "Name", "StockType"); an empty array when none is configured.
  static sys::Value defaultUserStockList();

  // The own-stock list, newest first (a new array, the stored order reversed); nothing when
  // there is no list (no Documents file and none in the bundle).
  static std::optional<sys::Value> GetUserStockArray();
  // Stores the array as the own-stock list (given oldest first), without the change notice.
  // Nothing for a value that is not an array.
  static void SaveUserStockArray(const sys::Value& array);
  // Once, when the own-stock list is empty or absent and the legacy block file
  // (Documents "QzrData/Block/UserStock.blk", 56-byte records) exists: its records become
  // the own-stock list (code, name, market type 0, first record oldest) when there are any;
  // the file is deleted in either case.
  static void readOldVersionUserStock();
};
