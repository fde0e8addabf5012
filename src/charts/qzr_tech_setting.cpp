/*
 * Builds the chart settings in two layers, built-in defaults first and the settings file's values
 * over them, and writes the stored part back on request. The constructor fills colours, sizes and
 * indicator sets, calls ReadData, then corrects values out of range and makes the font. Setters
 * change memory alone; a change lasts only once SaveData has run. Integers travel as decimal text
 * both ways, since the reader accepts nothing else. Glyph sizes are a cache under glyphMutex_,
 * dropped when the font changes and refilled by the next read.
 */
#include "charts/qzr_tech_setting.h"

#include <memory>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "charts/qzr_tech_indicator_table.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_utility.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "core/qzr_device_facts.h"

namespace {

constexpr const char* kSettingsName = "qzrCustomSetting";


// The stored integer of a key (looked up ignoring case), when it is present, non-empty text.
std::optional<int32_t> storedInt(const sys::Value& dict, std::string_view key) {
  const sys::Value* v = qzrObjectForKey(dict, key);
  // A value stored as a JSON number counts as absent, so the caller keeps its default.
  if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return std::nullopt;
  return sys::intValue(v->get_ref<const std::string&>());
}

}  // namespace

sys::SharedInstance<qzrTechSetting>& qzrTechSetting::shared() {
  // A function-local static is set up once even when threads race to it. The lambda calls new
  // itself because the constructor is private and std::make_shared could not reach it.
  static sys::SharedInstance<qzrTechSetting> setting(
      "qzrTechSetting", [] { return std::shared_ptr<qzrTechSetting>(new qzrTechSetting()); });
  return setting;
}

qzrTechSetting& qzrTechSetting::getInstance() { return *shared().get(); }

void qzrTechSetting::resetForTests() { shared().free(); }

qzrTechSetting::qzrTechSetting() {
  const bool pad = qzrDeviceIsPad();
  // The fifth line (MA120 on the K-line and volume panes) is a light blue: pure blue reads at
  // 1.9:1 on the chart's dark background, this one at 5.6:1 like the other line colours.
  for (uint32_t rgb : {0xFFFFFFu, 0xFFFF00u, 0xFF00FFu, 0x00FF00u, 0x5A96FFu, 0xFF8400u, 0x00E600u}) {
    ayParamColors_.push_back(gfx::Color::fromHex(rgb));
  }
  for (const qzrTechIndicator& row : qzrTechIndicators()) {
    // An indicator skipped here has no set, so paramSet answers nothing for it unless the file
    // brings one.
    if (!row.hasDefaults) continue;
    qzrtechParamSet set;
    // A tablet may have its own title and line count; a null title or a zero count in the row
    // falls back to the common value. Names and parameters are the same on both.
    set.setKindName(std::string(pad && row.padKindName ? row.padKindName : row.kindName));
    set.setValueNums(pad && row.padValueNums ? row.padValueNums : row.valueNums);
    set.ayNames() = row.names;
    set.ayParams() = row.params;
    // The key is the plain decimal ID, 1902 as "1902"; every lookup builds it the same way.
    techParamSetting_[std::to_string(row.id)] = std::move(set);
  }
  upColor_ = gfx::Color::fromHex(0xFF4040);
  downColor_ = gfx::Color::fromHex(0x00BB33);
  balanceColor_ = gfx::Color::fromHex(0xFFFFFF);
  kLineUpColor_ = gfx::Color::fromHex(0xFF0000);
  kLineDownColor_ = gfx::Color::fromHex(0x00FFFF);
  sumColor_ = gfx::Color::fromHex(0x11FFFF);
  backgroundColor_ = gfx::Color::fromHex(0x1B1B1B);
  gridColor_ = gfx::Color::fromHex(0x282828);
  cursorColor_ = gfx::Color::fromHex(0xFFFFFF);
  hideGridColor_ = gfx::Color::fromHex(0x606060);
  tipBackColor_ = gfx::Color::fromHex(0x111111);
  fixTxtColor_ = gfx::Color::fromHex(0xCCCCCC);
  axisTxtColor_ = gfx::Color::fromHex(0xFFFFCC);
  drawTxtSize_ = pad ? 15 : 12.5;
  reportTxtSize_ = pad ? 14.5 : 15;
  nRequestTimer_ = 5;
  nKLineChuQuan_ = 0;
  nAutoUseFastServer_ = 1;
  nAutoTestServer_ = 1;
  nDateMargin_ = 6;
  nMenuType_ = 0;
  // Has to follow the defaults, as it overwrites only what the file holds, and precede the checks
  // below, which also cover stored values.
  ReadData();
  // The members start at 2 and 3, so a zero here can only have come from the file.
  if (nTechCustomDay_ == 0) nTechCustomDay_ = 2;
  if (nTechCustomMin_ == 0) nTechCustomMin_ = 3;
  if (nDateMargin_ < 1) nDateMargin_ = 30;
  // Goes through the setter so that the font is made for the chosen size; until then drawTxtFont_
  // is merely default-constructed.
  setDrawTxtSize(drawTxtSize_);
}

void qzrTechSetting::ReadData() {
  const std::optional<sys::Value> stored = qzrLoadDictionaryPlist(kSettingsName);
  if (!stored || !stored->is_object() || stored->empty()) return;
  const sys::Value& dict = *stored;
  // 32-bit readings; the 64-bit fields take them sign-extended.
  const auto widen = [](int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); };
  if (auto v = storedInt(dict, "RequestTimer")) nRequestTimer_ = *v;
  if (auto v = storedInt(dict, "DateMargin")) nDateMargin_ = *v;
  if (auto v = storedInt(dict, "MenuType")) nMenuType_ = *v;
  if (auto v = storedInt(dict, "AutoUseFastServer")) nAutoUseFastServer_ = *v;
  if (auto v = storedInt(dict, "AutoTestServer")) nAutoTestServer_ = *v;
  if (auto v = storedInt(dict, "KLineChuQuan")) nKLineChuQuan_ = widen(*v);
  if (auto v = storedInt(dict, "TechCustomDay")) nTechCustomDay_ = widen(*v);
  if (auto v = storedInt(dict, "TechCustomMin")) nTechCustomMin_ = widen(*v);

  const sys::Value* sets = qzrObjectForKey(dict, "TechParamSetting");
  if (!sets || !sets->is_object()) return;
  for (const auto& [key, value] : sets->items()) {
    if (!value.is_object() || value.empty()) continue;
    qzrtechParamSet set;
    // The set starts blank, not from the default of that ID: a stored set replaces the default
    // whole, and a field the file lacks is not filled from it.
    set.setJsonData(value);
    // Passing the key through an integer brings it to the plain decimal form the lookups use. IDs
    // without a default are added.
    techParamSetting_[std::to_string(sys::intValue(key))] = std::move(set);
  }
}

bool qzrTechSetting::SaveData() const {
  sys::Value dict = sys::Value::object();
  dict["RequestTimer"] = std::to_string(nRequestTimer_);
  dict["AutoTestServer"] = std::to_string(nAutoTestServer_);
  dict["AutoUseFastServer"] = std::to_string(nAutoUseFastServer_);
  dict["DateMargin"] = std::to_string(nDateMargin_);
  dict["MenuType"] = std::to_string(nMenuType_);
  // Any non-zero mode is written as "1", so only on or off survives a restart.
  dict["KLineChuQuan"] = nKLineChuQuan_ != 0 ? "1" : "0";
  dict["TechCustomDay"] = std::to_string(nTechCustomDay_);
  dict["TechCustomMin"] = std::to_string(nTechCustomMin_);
  sys::Value sets = sys::Value::object();
  // Untouched defaults are written too, so after the first save the file's sets win over later
  // changes to the built-in table.
  for (const auto& [key, set] : techParamSetting_) sets[key] = set.GetJsonData();
  dict["TechParamSetting"] = std::move(sets);
  return qzrSaveDictionaryPlist(dict, kSettingsName);
}

std::optional<qzrtechParamSet> qzrTechSetting::paramSet(int32_t id) const {
  auto it = techParamSetting_.find(std::to_string(id));
  if (it == techParamSetting_.end()) return std::nullopt;
  // Hands out a copy; edits must go through techParamSetting() to take effect.
  return it->second;
}

gfx::Color qzrTechSetting::getparamcolor(int32_t index) const {
  // Seven colours are held, so index 7 and beyond, like a negative one, gives white.
  if (index < 0 || static_cast<std::size_t>(index) >= ayParamColors_.size()) return gfx::Color::white();
  return ayParamColors_[static_cast<std::size_t>(index)];
}

int32_t qzrTechSetting::getTechParamSettingMAnum() const {
  auto it = techParamSetting_.find(std::to_string(kTechKLine));
  return it == techParamSetting_.end() ? 3 : it->second.valueNums();
}

void qzrTechSetting::setTechParamSettingMAnum(int32_t count) {
  auto it = techParamSetting_.find(std::to_string(kTechKLine));
  // A count outside 1 to 5, or a missing K-line set, changes nothing.
  if (count < 1 || count > 5 || it == techParamSetting_.end()) return;
  std::string title = "MA(%d";
  // One placeholder per line: a count of 3 gives "MA(%d,%d,%d)". The parameter list itself is left
  // alone.
  for (int32_t i = 1; i < count; ++i) title += ",%d";
  title += ")";
  it->second.setValueNums(count);
  it->second.setKindName(std::move(title));
}

void qzrTechSetting::setDrawTxtSize(double size) {
  drawTxtSize_ = size;
  // A size of zero or less still gets a usable font of 15, though drawTxtSize_ keeps the value
  // given.
  drawTxtFont_ = gfx::Font::named("HelveticaNeue", size > 0 ? size : 15);
  std::lock_guard lock(glyphMutex_);
  glyphSizes_.reset();
}

qzrTechSetting::GlyphSizes qzrTechSetting::glyphSizes() const {
  std::lock_guard lock(glyphMutex_);
  // The first reader measures all three glyphs while holding the lock, so others wait instead of
  // measuring again.
  if (!glyphSizes_) {
    const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
    glyphSizes_ = GlyphSizes{metrics.measure("新", drawTxtFont_), metrics.measure("A", drawTxtFont_),
                             metrics.measure("8", drawTxtFont_)};
  }
  return *glyphSizes_;
}
