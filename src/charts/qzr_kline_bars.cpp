#include "charts/qzr_kline_bars.h"

#include <algorithm>

#include "platform/sys/format.h"
#include "platform/sys/home.h"

std::size_t qzrAppendKLineBars(std::vector<qzrTechValue>& bars, std::string_view grid, std::string_view years,
                               int32_t unit, bool* ragged) {
  const std::size_t rows = grid.size() / qzrTechValue::kRowSize;
  if (ragged) *ragged = grid.size() % qzrTechValue::kRowSize != 0;
  bars.reserve(bars.size() + rows);
  for (std::size_t i = 0; i < rows; ++i) {
    qzrTechValue bar;
    bar.nVolume = std::max(unit, 1);
    bar.setdata(reinterpret_cast<const uint8_t*>(grid.data()) + i * qzrTechValue::kRowSize);
    if (i < years.size()) bar.uYear = static_cast<uint8_t>(years[i]);
    if (bar.isVaild()) bars.push_back(bar);
  }
  return rows;
}

void qzrMergeKLineBars(std::vector<qzrTechValue>& bars) {
  if (bars.empty()) return;
  std::stable_sort(bars.begin(), bars.end(), [](const qzrTechValue& a, const qzrTechValue& b) {
    if (a.uYear != b.uYear) return a.uYear < b.uYear;
    if (a.ulTime != b.ulTime) return a.ulTime < b.ulTime;
    return a.ulTotal_h < b.ulTotal_h;
  });
  // Of each run of equal times the last stays; years are not compared here.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (i + 1 < bars.size() && bars[i + 1].ulTime == bars[i].ulTime) continue;
    bars[kept++] = bars[i];
  }
  bars.resize(kept);
}

bool qzrIsFundMarketType(int32_t marketType) {
  return (marketType >= 113 && marketType <= 116) || (marketType & 0xFFF0) == 0x4600;
}

bool qzrIsMoneyFundMarketType(int32_t marketType) {
  return marketType == 116 || ((marketType & 0xFFF0) == 0x4600 && (marketType & 0xF) == 4);
}

bool qzrKLineCacheReadable(int32_t marketType) {
  return !(marketType >= 80 && marketType <= 89) && (marketType & 0xF000) != 0x8000;
}

std::optional<std::string> qzrKLineCachePath(std::string_view code, int32_t marketType) {
  return qzrChartCachePath("Tech", code, marketType);
}

std::optional<std::string> qzrChartCachePath(std::string_view folder, std::string_view code, int32_t marketType) {
  if (code.empty() || code == "." || code == "..") return std::nullopt;
  const bool plain = std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
  if (!plain) return std::nullopt;
  const std::string name = sys::sprintf("%@_%d.data", std::string(code), static_cast<int>(marketType));
  return (sys::Home::libraryDocumentsDir(false) / std::string(folder) / name).string();
}
