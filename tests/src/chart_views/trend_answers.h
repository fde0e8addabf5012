// Builders of action-20109 answers for the trend chart's tests: a field table made from a
// small description (points as prices, the head, the optional fields), and the three
// answers of a short session: a whole day so far and two increments.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_quote_records.h"
#include "platform/sys/crypto.h"
#include "platform/sys/encoding.h"
#include "support/comm/quote_link_double.h"

namespace trendtest {

struct Point {
  int32_t price, average, volume;
};

struct TrendAnswer {
  int32_t marketType = 4353;
  std::optional<int64_t> startPos = 0;
  std::optional<std::string> maxCount = "241";
  std::vector<Point> points;
  int32_t low = 10000, high = 12000, preClose = 11000;
  uint8_t decimals = 2, divPower = 3;  // the head's scale
  bool reset = false;
  bool withHead = true;
  std::optional<int64_t> count;          // ErrorNo; the number of points when absent
  std::optional<std::string> rawGrid;    // Grid bytes as given instead of the points
  std::vector<int16_t> titleOffsets;     // with a count in front
  std::optional<int32_t> titleCount;     // the count written, when not the offsets' number
  std::vector<int32_t> lead, chiCangL;   // empty: field absent
  std::string beginDate = "09:30|11:30|13:00|15:00|";
  std::string endDate = "20261211";
  std::string name = "浦发银行";
  std::optional<TNewPriceDataEx> level2;
};

inline void putLE32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
}

inline std::string int32Array(const std::vector<int32_t>& values) {
  std::string bytes;
  for (int32_t v : values) putLE32(bytes, static_cast<uint32_t>(v));
  return sys::base64Encode(bytes);
}

inline std::string quoteRecordText(const std::string& name, int32_t preClose) {
  TNewPriceData record{};
  const std::string gb = sys::encodeGB18030(name, sizeof record.sName).value_or("");
  std::memcpy(record.sName, gb.data(), gb.size());
  record.nPreClosePrice = preClose;
  record.nNewPrice = preClose + 10;
  record.ucDecimal = 2;
  return qzrFormatPriceData(record);
}

inline qzrtest::AnswerFields fields(const TrendAnswer& a) {
  std::string grid;
  if (a.rawGrid) {
    grid = *a.rawGrid;
  } else {
    for (const Point& p : a.points) {
      putLE32(grid, static_cast<uint32_t>(p.price - a.low));
      putLE32(grid, static_cast<uint32_t>(p.average - a.low));
      putLE32(grid, static_cast<uint32_t>(p.volume));
    }
  }
  qzrtest::AnswerFields out = {
      {"ErrorNo", std::to_string(a.count.value_or(static_cast<int64_t>(a.points.size())))},
      {"NewMarketNo", std::to_string(a.marketType)},
  };
  if (a.maxCount) out.emplace_back("MaxCount", *a.maxCount);
  if (a.startPos) out.emplace_back("StartPos", std::to_string(*a.startPos));
  if (a.withHead) {
    TNewTrendHead head{};
    head.nPreClosePrice = a.preClose;
    head.ucDecimal = a.decimals;
    head.ucDivPower = a.divPower;
    head.nLowPrice = a.low;
    head.nHighPrice = a.high;
    head.cReset = a.reset ? 1 : 0;
    out.emplace_back("BinData", qzrFormatTrendHead(a.name, head));
  }
  if (!grid.empty()) out.emplace_back("Grid", sys::base64Encode(grid));
  if (!a.titleOffsets.empty() || a.titleCount) {
    std::string title;
    putLE32(title, static_cast<uint32_t>(a.titleCount.value_or(static_cast<int32_t>(a.titleOffsets.size()))));
    for (int16_t v : a.titleOffsets) {
      title.push_back(static_cast<char>(v & 0xFF));
      title.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    out.emplace_back("Title", sys::base64Encode(title));
  }
  if (!a.lead.empty()) out.emplace_back("Lead", int32Array(a.lead));
  if (!a.chiCangL.empty()) out.emplace_back("ChiCangL", int32Array(a.chiCangL));
  if (!a.beginDate.empty()) out.emplace_back("BeginDate", a.beginDate);
  if (!a.endDate.empty()) out.emplace_back("EndDate", a.endDate);
  out.emplace_back("WTAccount", quoteRecordText(a.name, a.preClose));
  if (a.level2) {
    out.emplace_back("AnswerNo", sys::base64Encode(std::string(reinterpret_cast<const char*>(&*a.level2),
                                                               sizeof(TNewPriceDataEx))));
  }
  return out;
}

// n minutes from the first, prices rising by 10 from 10500.
inline std::vector<Point> minutes(int first, int n) {
  std::vector<Point> out;
  for (int k = first; k < first + n; ++k) out.push_back({10500 + 10 * k, 10400 + 5 * k, 100 + k});
  return out;
}

// A whole day of 121 minutes so far (09:30 to 11:30).
inline TrendAnswer morning() {
  TrendAnswer a;
  a.points = minutes(0, 121);
  return a;
}
// The increment from the last minute held (120) on: it again, newer, and five more.
inline TrendAnswer firstIncrement() {
  TrendAnswer a;
  a.startPos = 120;
  a.points = minutes(120, 6);
  a.points.front().volume += 50;
  return a;
}
// The next increment: minute 125 again and one more.
inline TrendAnswer secondIncrement() {
  TrendAnswer a;
  a.startPos = 125;
  a.points = minutes(125, 2);
  return a;
}

}  // namespace trendtest
