// qzrTechSetting: the chart and quote display settings every chart and quote view reads:
// indicator parameter sets, line and price colours, chart font and its glyph sizes, the
// refresh interval, ex-rights mode, custom cycle lengths and the date-range margin. Made
// on first use from defaults overlaid with the user's saved "qzrCustomSetting".
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_tech_param_set.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

namespace sys {
template <class T>
class SharedInstance;
}

class qzrTechSetting {
public:
  // The shared instance, made on first use; never released (tests reset it).
  static qzrTechSetting& getInstance();
  static void resetForTests();

  // Overlays the saved values; SaveData writes them. Colours and sizes are never saved.
  void ReadData();
  // Answers whether the file was written.
  bool SaveData() const;

  // Parameter sets by indicator ID ("1902").
  const std::map<std::string, qzrtechParamSet>& techParamSetting() const { return techParamSetting_; }
  std::map<std::string, qzrtechParamSet>& techParamSetting() { return techParamSetting_; }
  std::optional<qzrtechParamSet> paramSet(int32_t id) const;

  gfx::Color getparamcolor(int32_t index) const;
  const std::vector<gfx::Color>& ayParamColors() const { return ayParamColors_; }
  int32_t getTechParamSettingMAnum() const;
  void setTechParamSettingMAnum(int32_t count);

  // Text sizes and the chart font with its measured glyph sizes.
  double drawTxtSize() const { return drawTxtSize_; }
  void setDrawTxtSize(double size);
  const gfx::Font& drawTxtFont() const { return drawTxtFont_; }
  // Measured on first read after the font is set: the first measure opens the font
  // libraries, which start-up need not wait for.
  gfx::Size chinaTxtSize() const { return glyphSizes().china; }
  gfx::Size englishTxtSize() const { return glyphSizes().english; }
  gfx::Size numberTxtSize() const { return glyphSizes().number; }
  double reportTxtSize() const { return reportTxtSize_; }
  void setReportTxtSize(double v) { reportTxtSize_ = v; }

  // Stored values
  int32_t nRequestTimer() const { return nRequestTimer_; }
  void setNRequestTimer(int32_t v) { nRequestTimer_ = v; }
  uint64_t nTechCustomDay() const { return nTechCustomDay_; }
  void setNTechCustomDay(uint64_t v) { nTechCustomDay_ = v; }
  uint64_t nTechCustomMin() const { return nTechCustomMin_; }
  void setNTechCustomMin(uint64_t v) { nTechCustomMin_ = v; }
  uint64_t nKLineChuQuan() const { return nKLineChuQuan_; }
  void setNKLineChuQuan(uint64_t v) { nKLineChuQuan_ = v; }
  int32_t nAutoTestServer() const { return nAutoTestServer_; }
  void setNAutoTestServer(int32_t v) { nAutoTestServer_ = v; }
  int32_t nAutoUseFastServer() const { return nAutoUseFastServer_; }
  void setNAutoUseFastServer(int32_t v) { nAutoUseFastServer_ = v; }
  int32_t nDateMargin() const { return nDateMargin_; }
  void setNDateMargin(int32_t v) { nDateMargin_ = v; }
  int32_t nMenuType() const { return nMenuType_; }
  void setNMenuType(int32_t v) { nMenuType_ = v; }

  // Colours
#define QZR_TECH_COLOR(getter, setter) \
  const gfx::Color& getter() const { return getter##_; } \
  void setter(const gfx::Color& c) { getter##_ = c; }
  QZR_TECH_COLOR(upColor, setUpColor)
  QZR_TECH_COLOR(downColor, setDownColor)
  QZR_TECH_COLOR(balanceColor, setBalanceColor)
  QZR_TECH_COLOR(kLineUpColor, setKLineUpColor)
  QZR_TECH_COLOR(kLineDownColor, setKLineDownColor)
  QZR_TECH_COLOR(sumColor, setSumColor)
  QZR_TECH_COLOR(backgroundColor, setBackgroundColor)
  QZR_TECH_COLOR(gridColor, setGridColor)
  QZR_TECH_COLOR(cursorColor, setCursorColor)
  QZR_TECH_COLOR(hideGridColor, setHideGridColor)
  QZR_TECH_COLOR(fixTxtColor, setFixTxtColor)
  QZR_TECH_COLOR(axisTxtColor, setAxisTxtColor)
  QZR_TECH_COLOR(tipBackColor, setTipBackColor)
#undef QZR_TECH_COLOR

private:
  static sys::SharedInstance<qzrTechSetting>& shared();
  qzrTechSetting();

  std::vector<gfx::Color> ayParamColors_;
  std::map<std::string, qzrtechParamSet> techParamSetting_;
  gfx::Color upColor_, downColor_, balanceColor_, kLineUpColor_, kLineDownColor_, sumColor_,
      backgroundColor_, gridColor_, cursorColor_, hideGridColor_, fixTxtColor_, axisTxtColor_,
      tipBackColor_;
  double reportTxtSize_ = 15;
  double drawTxtSize_ = 12.5;
  gfx::Font drawTxtFont_;
  struct GlyphSizes {
    gfx::Size china, english, number;
  };
  GlyphSizes glyphSizes() const;
  mutable std::mutex glyphMutex_;
  mutable std::optional<GlyphSizes> glyphSizes_;  // of drawTxtFont_, once measured
  int32_t nRequestTimer_ = 5;
  uint64_t nTechCustomDay_ = 2;
  uint64_t nTechCustomMin_ = 3;
  uint64_t nKLineChuQuan_ = 0;
  int32_t nAutoTestServer_ = 1;
  int32_t nAutoUseFastServer_ = 1;
  int32_t nDateMargin_ = 6;
  int32_t nMenuType_ = 0;
};
