/*
 * Decodes one K-line row into a bar and tells whether the bar is complete enough to keep.
 */
#include "charts/qzr_tech_value.h"

#include <cstring>

namespace {

uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int32_t readI32(const uint8_t* p) { return static_cast<int32_t>(readU32(p)); }

}  // namespace

void qzrTechValue::setdata(const uint8_t* row) {
  uYear = 0;
  ulTime = readU32(row);
  nOpenPrice = readI32(row + 4);
  nHighPrice = readI32(row + 8);
  nLowPrice = readI32(row + 12);
  nClosePrice = readI32(row + 16);
  // Widened to double before multiplying, so a large volume cannot overflow 32 bits; with nVolume
  // still 0 the result is 0.
  ulTotal_h = static_cast<double>(readU32(row + 20)) * nVolume;
}

bool qzrTechValue::isVaild() const {
  return ulTime != 0 && nOpenPrice != 0 && nHighPrice != 0 && nLowPrice != 0 && nClosePrice != 0;
}
