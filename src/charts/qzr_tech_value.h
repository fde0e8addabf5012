// One K-line bar, read from a 24-byte row of a K-line answer.
#pragma once
#include <cstddef>
#include <cstdint>

struct qzrTechValue {
  static constexpr std::size_t kRowSize = 24;

  uint16_t uYear = 0;       // year byte of the bar ("price" field); sorts before ulTime
  uint32_t ulTime = 0;      // YYYYMMDD, or MMDDhhmm for minute cycles
  int32_t nOpenPrice = 0;
  int32_t nHighPrice = 0;
  int32_t nLowPrice = 0;
  int32_t nClosePrice = 0;
  double ulTotal_h = 0;     // volume = row volume x nVolume
  int32_t nVolume = 0;      // the answer's volume multiplier; set before setdata

  // Fills time, prices and volume from a row (little-endian u32 time, four i32 prices,
  // u32 volume); uYear goes back to 0.
  void setdata(const uint8_t* row);
  // Only bars whose time and four prices are all non-zero are kept.
  bool isVaild() const;
};
