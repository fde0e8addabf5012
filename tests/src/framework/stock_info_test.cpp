/*
 * Checks when a stock record counts as valid and how it goes to and from its dictionary form,
 * where the type is written as text.
 */
#include "framework/qzr_stock_info.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(StockInfo, FreshRecordIsNotValidUntilItHasACode) {
  qzrStockInfo s;
  EXPECT_FALSE(s.isVaildStock());
  EXPECT_EQ(s.stockCode(), std::string());
  EXPECT_EQ(s.stockType(), 0);
  EXPECT_FALSE(s.contractNumber().has_value());
  s.setStockCode(std::string("600000"));
  EXPECT_TRUE(s.isVaildStock());
  s.setStockCode(std::nullopt);
  EXPECT_FALSE(s.isVaildStock());
}

TEST(StockInfo, DictionaryFormHoldsCodeNameAndTypeOnly) {
  qzrStockInfo s;
  sys::Value d = s.GetStockDict();
  // Empty and absent differ: a fresh record's empty strings are written out, while the name set to
  // nullopt below loses its key.
  EXPECT_EQ(d, (sys::Value{{"Name", ""}, {"Code", ""}, {"StockType", "0"}}));

  s.setStockCode(std::string("000001"));
  s.setStockName(std::nullopt);
  s.setStockType(-17);
  s.setDebitType(std::string("x"));
  d = s.GetStockDict();
  EXPECT_EQ(d, (sys::Value{{"Code", "000001"}, {"StockType", "-17"}}));
}

TEST(StockInfo, SetStockDictReadsKeysIgnoringCaseAndKeepsTypeWhenEmpty) {
  qzrStockInfo s;
  s.setStockType(5);
  s.setStockDict(sys::Value{{"code", "600000"}, {"name", "PF Bank"}, {"StockType", ""}});
  EXPECT_EQ(s.stockCode(), std::string("600000"));
  EXPECT_EQ(s.stockName(), std::string("PF Bank"));
  EXPECT_EQ(s.stockType(), 5);

  s.setStockDict(sys::Value{{"Code", "1"}, {"STOCKTYPE", "4609"}});
  EXPECT_FALSE(s.stockName().has_value()) << "a missing Name clears the name";
  EXPECT_EQ(s.stockType(), 4609);

  // The type may arrive as text or as a number. GetStockDict writes it as text, so the 12 stored
  // here passes through the round trip below as "12".
  s.setStockDict(sys::Value{{"Code", "1"}, {"StockType", 12}});
  EXPECT_EQ(s.stockType(), 12);

  // Round trip through the dictionary form.
  qzrStockInfo t;
  t.setStockDict(s.GetStockDict());
  EXPECT_EQ(t.stockCode(), s.stockCode());
  EXPECT_EQ(t.stockType(), s.stockType());
}
