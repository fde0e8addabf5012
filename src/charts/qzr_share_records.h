// Small quote records charts can show beside prices: an order signal with its price
// (qzrShareData), a point of the fund index (qzrZJZS), a point of the strategy indicator
// 纵横决胜 (qzrQBTS), all read from packed little-endian records, and the fund flow of one
// investor kind (qzrTrendFundFlows). A record shorter than its length is refused: the
// constructor gives nothing and setdata leaves the object as it was.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/gfx/color.h"
#include "platform/sys/object.h"

using qzrRecordBytes = std::span<const uint8_t>;

// One order signal: date, time, kind of order with the account kind, price.
class qzrShareData : public sys::Object {
public:
  // date (4, signed), time hhmm (4, signed), order kind (1), account kind (1), decimals (1),
  // price scaled by 10^decimals (4).
  static constexpr std::size_t kRecordLength = 15;

  static std::shared_ptr<qzrShareData> initwithdata(qzrRecordBytes record);
  std::string className() const override { return "qzrShareData"; }

  // Fills the fields from a packed record; false (nothing changed) when it is too short.
  bool setdata(qzrRecordBytes record);
  // Usable when time, price, kind and date are all non-empty.
  bool isVaild() const;

  const std::string& nsTime() const { return nsTime_; }
  void setNsTime(std::string v) { nsTime_ = std::move(v); }
  const std::string& nsDate() const { return nsDate_; }
  void setNsDate(std::string v) { nsDate_ = std::move(v); }
  const std::string& nsWTType() const { return nsWTType_; }
  void setNsWTType(std::string v) { nsWTType_ = std::move(v); }
  const std::string& nsPrice() const { return nsPrice_; }
  void setNsPrice(std::string v) { nsPrice_ = std::move(v); }
  // The rise colour for a buy order, the fall colour for a sell order, none otherwise.
  const std::optional<gfx::Color>& Color() const { return color_; }
  void setColor(std::optional<gfx::Color> c) { color_ = std::move(c); }

private:
  std::string nsTime_, nsDate_, nsWTType_, nsPrice_;
  std::optional<gfx::Color> color_;
};

// One point of the fund index: time and its main-force and retail lines.
class qzrZJZS : public sys::Object {
public:
  static constexpr std::size_t kRecordLength = 12;

  static std::shared_ptr<qzrZJZS> initwithdata(qzrRecordBytes record);
  std::string className() const override { return "qzrZJZS"; }
  bool setdata(qzrRecordBytes record);
  // Usable when all three values are non-zero.
  bool isVaild() const;

  uint32_t m_ulTime() const { return m_ulTime_; }
  void setM_ulTime(uint32_t v) { m_ulTime_ = v; }
  uint32_t m_ZLline() const { return m_ZLline_; }
  void setM_ZLline(uint32_t v) { m_ZLline_ = v; }
  uint32_t m_SHline() const { return m_SHline_; }
  void setM_SHline(uint32_t v) { m_SHline_ = v; }

private:
  uint32_t m_ulTime_ = 0, m_ZLline_ = 0, m_SHline_ = 0;
};

// One point of the strategy indicator: 34 unsigned values in the record's order.
class qzrQBTS : public sys::Object {
public:
  static constexpr std::size_t kFieldCount = 34;
  static constexpr std::size_t kRecordLength = kFieldCount * 4;
  // The fields' names in record order (each read through m_<name>()).
  static const std::array<const char*, kFieldCount>& fieldNames();

  static std::shared_ptr<qzrQBTS> initwithdata(qzrRecordBytes record);
  std::string className() const override { return "qzrQBTS"; }
  bool setdata(qzrRecordBytes record);
  // A strategy point is never usable on its own.
  bool isVaild() const { return false; }

  // The value at a record position (0 = ulTime ... 33 = A18).
  uint32_t field(std::size_t index) const { return index < kFieldCount ? values_[index] : 0; }
  uint32_t m_ulTime() const { return values_[0]; }
  uint32_t m_line1() const { return values_[1]; }
  uint32_t m_line2() const { return values_[2]; }
  uint32_t m_buy() const { return values_[3]; }
  uint32_t m_Con1() const { return values_[4]; }
  uint32_t m_Con2() const { return values_[5]; }
  uint32_t m_NewPr1() const { return values_[6]; }
  uint32_t m_NewPr2() const { return values_[7]; }
  uint32_t m_NewPr3() const { return values_[8]; }
  uint32_t m_NewPr4() const { return values_[9]; }
  uint32_t m_NewPr6() const { return values_[10]; }
  uint32_t m_NewPr7() const { return values_[11]; }
  uint32_t m_lNum1() const { return values_[12]; }
  uint32_t m_lNum2() const { return values_[13]; }
  uint32_t m_lNum3() const { return values_[14]; }
  uint32_t m_lNum4() const { return values_[15]; }
  // A1 to A18 (n from 1 to 18; 0 otherwise).
  uint32_t m_A(int n) const { return n >= 1 && n <= 18 ? values_[15 + static_cast<std::size_t>(n)] : 0; }

private:
  std::array<uint32_t, kFieldCount> values_{};
};

// The fund flow of one investor kind.
class qzrTrendFundFlows : public sys::Object {
public:
  std::string className() const override { return "qzrTrendFundFlows"; }

  const std::optional<std::string>& nsKind() const { return nsKind_; }
  // Ignores an empty text; otherwise keeps it and sets nKind from "机构" 1, "大户" 2, "主力" 4
  // or "散户" 3 (another text leaves nKind alone).
  void setNsKind(const std::string& kind);
  int32_t nKind() const { return nKind_; }
  void setNKind(int32_t v) { nKind_ = v; }
  const std::string& nsFundIn() const { return nsFundIn_; }
  void setNsFundIn(std::string v) { nsFundIn_ = std::move(v); }
  const std::string& nsFundOut() const { return nsFundOut_; }
  void setNsFundOut(std::string v) { nsFundOut_ = std::move(v); }
  const std::string& nsFundJE() const { return nsFundJE_; }
  void setNsFundJE(std::string v) { nsFundJE_ = std::move(v); }

private:
  std::optional<std::string> nsKind_;
  int32_t nKind_ = 0;
  std::string nsFundIn_, nsFundOut_, nsFundJE_;
};
