// Bars and panes for the chart tests: an owner that hands a fixed bar list to its panes,
// inside a fresh home so the chart settings start from their defaults.
#pragma once
#include <memory>
#include <vector>

#include "charts/qzr_tech_pane.h"
#include "charts/qzr_tech_setting.h"
#include "charts/tech_math.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/device.h"
#include "support/home_fixture.h"

namespace charttest {

constexpr int64_t NV = tech::kNoValue;

inline qzrTechValue bar(int32_t open, int32_t high, int32_t low, int32_t close, double volume = 0) {
  qzrTechValue v;
  v.ulTime = 20150105;
  v.nOpenPrice = open;
  v.nHighPrice = high;
  v.nLowPrice = low;
  v.nClosePrice = close;
  v.ulTotal_h = volume;
  v.nVolume = 1;
  return v;
}

// A bar whose open, high, low and close are all `price`.
inline qzrTechValue flat(int32_t price, double volume = 0) { return bar(price, price, price, price, volume); }

inline std::vector<qzrTechValue> closes(std::initializer_list<int32_t> values) {
  std::vector<qzrTechValue> out;
  for (int32_t c : values) out.push_back(flat(c));
  return out;
}

class BarOwner : public qzrTechObjDelegate {
public:
  std::vector<qzrTechValue> bars;
  const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane&) override { return bars; }
};

class PaneTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    qzrTechSetting::resetForTests();
    owner = std::make_shared<BarOwner>();
    pane.setTechView(owner);
  }
  void TearDown() override {
    qzrTechSetting::resetForTests();
    HomeTest::TearDown();
  }

  // Shows the indicator with the given parameters and line count over the bars.
  void show(int32_t id, std::vector<int32_t> params, int32_t lines) {
    pane.setKLineZhibiao(id);
    qzrtechParamSet set;
    set.setValueNums(lines);
    set.ayParams() = std::move(params);
    pane.setTechParamSet(set);
  }
  const qzrTechPane::Line& line(std::size_t k) const { return pane.ayParamsValue().at(k); }

  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
  std::shared_ptr<BarOwner> owner;
  qzrTechPane pane;
};

}  // namespace charttest
