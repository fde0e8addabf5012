// What the intraday trend chart tells its embedded price panel besides what every quote view
// offers (stock, quote-link membership, clearing, frame, hiding, redraw). The panel belongs to
// the quotes library above this one: the chart makes it by the class name kQzrPriceViewClass
// through the class registry and reaches it through this interface; with no class
// registered under that name the chart has no panel.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr const char* kQzrPriceViewClass = "qzrPriceView";

class qzrPricePanel {
public:
  // The quote record (241 bytes) and the level-2 record (108 bytes): each setter zeroes its
  // buffer and copies at most that many of the bytes given.
  static constexpr std::size_t kPriceDataLength = 241;
  static constexpr std::size_t kPriceDataExLength = 108;

  virtual ~qzrPricePanel() = default;
  virtual void setQzrPriceStyle(int32_t style) = 0;
  virtual void setPriceData(const void* data, std::size_t len) = 0;
  virtual void setPriceDataEx(const void* data, std::size_t len) = 0;
  // Landscape layout on or off.
  virtual void setBHoriShow(bool flag) = 0;
};
