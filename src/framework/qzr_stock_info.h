// qzrStockInfo: the record naming one security as it travels between pages and views.
// Code, name and market type, plus margin-debt and third-board fields that trade pages fill
// in. Its dictionary form holds "Code", "Name" and "StockType" only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

class qzrStockInfo : public sys::Object {
public:
  using Text = std::optional<std::string>;  // none until set

  qzrStockInfo();  // code and name empty texts, type 0
  static std::shared_ptr<qzrStockInfo> create() { return std::make_shared<qzrStockInfo>(); }
  std::string className() const override { return "qzrStockInfo"; }

  // True when the code is present and not empty.
  bool isVaildStock() const;

  // A new dictionary: "Name" and "Code" when present, always "StockType" as decimal text.
  sys::Value GetStockDict() const;
  // Name and code from "Name" / "Code" (looked up ignoring case; absent keys give none);
  // the type from a present, non-empty "StockType", else the type stays.
  void setStockDict(const sys::Value& dict);

  const Text& stockCode() const { return stockCode_; }
  void setStockCode(Text v) { stockCode_ = std::move(v); }
  const Text& stockName() const { return stockName_; }
  void setStockName(Text v) { stockName_ = std::move(v); }
  int32_t stockType() const { return stockType_; }
  void setStockType(int32_t v) { stockType_ = v; }

  const Text& contractNumber() const { return contractNumber_; }
  void setContractNumber(Text v) { contractNumber_ = std::move(v); }
  const Text& repaymentAmount() const { return repaymentAmount_; }
  void setRepaymentAmount(Text v) { repaymentAmount_ = std::move(v); }
  const Text& backDate() const { return backDate_; }
  void setBackDate(Text v) { backDate_ = std::move(v); }
  const Text& debitBalance() const { return debitBalance_; }
  void setDebitBalance(Text v) { debitBalance_ = std::move(v); }
  const Text& debitInterest() const { return debitInterest_; }
  void setDebitInterest(Text v) { debitInterest_ = std::move(v); }
  const Text& debitType() const { return debitType_; }
  void setDebitType(Text v) { debitType_ = std::move(v); }
  const Text& tradeUnit() const { return tradeUnit_; }
  void setTradeUnit(Text v) { tradeUnit_ = std::move(v); }
  const Text& appointmentSerial() const { return appointmentSerial_; }
  void setAppointmentSerial(Text v) { appointmentSerial_ = std::move(v); }

private:
  Text stockCode_;
  Text stockName_;
  int32_t stockType_ = 0;
  Text contractNumber_;
  Text repaymentAmount_;
  Text backDate_;
  Text debitBalance_;
  Text debitInterest_;
  Text debitType_;
  Text tradeUnit_;
  Text appointmentSerial_;
};
