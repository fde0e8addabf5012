/*
 * Converts the record to and from its dictionary form; the type is written as text but read back
 * from text or number alike.
 */
#include "framework/qzr_stock_info.h"

#include <nlohmann/json.hpp>

#include "core/qzr_foundation_ext.h"
#include "platform/sys/text.h"

// A Text left alone would be none, so these two are set to empty texts explicitly.
qzrStockInfo::qzrStockInfo() : stockCode_(std::string()), stockName_(std::string()) {}

bool qzrStockInfo::isVaildStock() const { return stockCode_ && !stockCode_->empty(); }

sys::Value qzrStockInfo::GetStockDict() const {
  sys::Value dict = sys::Value::object();
  setQzrValue(dict, "Name", stockName_);
  setQzrValue(dict, "Code", stockCode_);
  setQzrValue(dict, "StockType", std::to_string(stockType_));
  return dict;
}

namespace {
// A dictionary entry as text: texts as they are, numbers in decimal, anything else none.
qzrStockInfo::Text textOf(const sys::Value* v) {
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  // Integers are taken first; dump is left for fractions.
  if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
  if (v->is_number()) return v->dump();
  return std::nullopt;
}
}  // namespace

void qzrStockInfo::setStockDict(const sys::Value& dict) {
  // Name and code are overwritten even when their keys are absent, so a reused record keeps no old
  // ones.
  stockName_ = textOf(qzrValueForKey(dict, "Name"));
  stockCode_ = textOf(qzrValueForKey(dict, "Code"));
  const sys::Value* type = qzrValueForKey(dict, "StockType");
  Text typeText = textOf(type);
  if (typeText && !typeText->empty()) stockType_ = sys::intValue(*typeText);
}
