/*
 * Turns a control's configuration text into a key table, and the value texts into numbers,
 * colours, alignments, flag bits and rectangles. A caller parses once, looks a key up with
 * qzrPropertyValue or qzrPropertyRaw, and hands the text found to one of the value readers. The
 * lookups return pointers into the caller's table, so they stop being valid when setqzrProperty
 * fills that table again.
 */
#include "controls/qzr_property_string.h"

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"

void setqzrProperty(QzrPropertyTable& table, std::string_view property) {
  table.clear();
  if (property.empty()) return;
  for (const std::string& piece : sys::split(property, "|")) {
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    if (eq == std::string::npos) continue;
    // "Title=a=b" is stored as "title" with "a=b". "title=" stores an empty value, because substr
    // may start at the very end of the text.
    table[sys::toLower(std::string_view(piece).substr(0, eq))] = piece.substr(eq + 1);
  }
}

QzrPropertyTable qzrParseProperty(std::string_view property) {
  QzrPropertyTable table;
  setqzrProperty(table, property);
  return table;
}

const std::string* qzrPropertyValue(const QzrPropertyTable& table, std::string_view key) {
  const std::string* raw = qzrPropertyRaw(table, key);
  return raw && !raw->empty() ? raw : nullptr;
}

const std::string* qzrPropertyRaw(const QzrPropertyTable& table, std::string_view key) {
  // The key is compared as passed, so one with capitals finds nothing in a parsed table.
  auto it = table.find(std::string(key));
  return it == table.end() ? nullptr : &it->second;
}

int qzrPropertyInt(std::string_view value) { return sys::intValue(value); }

bool qzrPropertyFlag(std::string_view value) { return sys::intValue(value) != 0; }

double qzrPropertyNumber(std::string_view value) { return sys::doubleValue(value); }

gfx::Color qzrPropertyColor(std::string_view value) { return colorWithQzrRGBStr(value); }

gfx::Color qzrPropertyBackgroundColor(std::string_view value) {
  // The length test comes first: for a shorter value, size() - 4 would wrap round and substr would
  // throw.
  if (value.size() >= 4 && value.substr(value.size() - 4) == ".png") {
    if (auto image = imageQzrNamed(value)) return gfx::Color::patternImage(image);
    // A name without an image ends here, so that a file name is not read as "r,g,b".
    return gfx::Color::clear();
  }
  if (sys::equalsIgnoreCase(value, "clearcolor")) return gfx::Color::clear();
  return colorWithQzrRGBStr(value);
}

double qzrPropertyFontSize(std::string_view value) {
  double size = qzrPropertyNumber(value);
  return size > 0 ? size : 15;
}

gfx::TextAlignment qzrPropertyAlignment(std::string_view value, bool ignoreCase) {
  auto is = [&](std::string_view word) {
    return ignoreCase ? sys::equalsIgnoreCase(value, word) : value == word;
  };
  if (is("right")) return gfx::TextAlignment::Right;
  if (is("center")) return gfx::TextAlignment::Center;
  return gfx::TextAlignment::Left;
}

std::int32_t qzrPropertyFlagList(std::string_view value, std::int32_t bits) {
  // Unknown words are skipped and bits already set stay: "isnumber&nodot" on bits 2 gives 2 + 1 +
  // 4 = 7.
  for (const std::string& word : sys::split(sys::toLower(value), "&")) {
    if (word == "isnumber") bits |= kQzrKeyIsNumber;
    else if (word == "noabc") bits |= kQzrKeyNoAbc;
    else if (word == "nodot") bits |= kQzrKeyNoDot;
    else if (word == "issys") bits |= kQzrKeyIsSys;
  }
  return bits;
}

gfx::Rect qzrPropertyRect(std::string_view value, const QzrRectRule& rule) {
  double out[4] = {rule.defaults.origin.x, rule.defaults.origin.y, rule.defaults.size.width,
                   rule.defaults.size.height};
  const double bases[4] = {rule.widthBase, rule.heightBase, rule.widthBase, rule.heightBase};
  // An empty value is read as bare commas, which leaves every default in place.
  std::vector<std::string> parts = sys::split(value.empty() ? std::string_view(",,,") : value, ",");
  for (std::size_t i = 0; i < 4 && i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    double number = qzrPropertyNumber(part);
    // With widthBase 320 and a default y of 5, "10,,50%,30" gives x 10, y 5, width 320 * 50 / 100
    // = 160 and height 30.
    out[i] = part.back() == '%' ? number * bases[i] / 100 : number;
  }
  return gfx::Rect(out[0], out[1], out[2], out[3]);
}

double qzrControlBaseHeight() { return qzrDeviceIsPad() ? 35 : 44; }

double qzrScreenWidth() { return ui::Device::current().screenBounds().size.width; }

double qzrScreenHeight() { return ui::Device::current().screenBounds().size.height; }

gfx::Font qzrControlFont(double size) { return gfx::Font::named("HelveticaNeue", size > 0 ? size : 15); }

gfx::Font qzrControlBoldFont(double size) {
  return gfx::Font::named("HelveticaNeue-Bold", size > 0 ? size : 15);
}
