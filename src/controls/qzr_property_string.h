// Property strings: the configuration language of the input controls. "key=value" pieces
// joined by "|" are parsed into a table of lower-case keys; the controls then read values
// out of it in a handful of shared forms (integers, flags, numbers, colours, font sizes,
// alignments, flag lists and rectangles with percentages).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/geometry.h"

// Parsed property string: lower-case key to value text, values kept exactly as written.
using QzrPropertyTable = std::map<std::string, std::string>;

// Replaces the table's whole content with the pairs of the string. Pieces without "=" are
// skipped; the key is the text before the first "=", lower-cased (nothing trimmed); the
// value is everything after it; the last occurrence of a key wins.
void setqzrProperty(QzrPropertyTable& table, std::string_view property);
QzrPropertyTable qzrParseProperty(std::string_view property);

// The value of a key that is present with a non-empty value, else nullptr (the presence
// rule: a missing or empty key keeps the control's default).
const std::string* qzrPropertyValue(const QzrPropertyTable& table, std::string_view key);
// The value of a key whatever it holds, nullptr only when the key is missing.
const std::string* qzrPropertyRaw(const QzrPropertyTable& table, std::string_view key);

// ---- value forms
// Leading decimal integer (blanks skipped, optional sign), saturating at the 32-bit range.
int qzrPropertyInt(std::string_view value);
// Any integer but 0 is on.
bool qzrPropertyFlag(std::string_view value);
// Leading decimal number ("12.5pt" is 12.5, "50%" is 50, none is 0).
double qzrPropertyNumber(std::string_view value);
// "r,g,b" on 0..255, a missing part 255, alpha 1.
gfx::Color qzrPropertyColor(std::string_view value);
// An image name ending in ".png" (case-sensitive) as a tiled pattern, "clearcolor" in any
// case as transparent, else a colour.
gfx::Color qzrPropertyBackgroundColor(std::string_view value);
// Point size of "HelveticaNeue": 0 or less means 15.
double qzrPropertyFontSize(std::string_view value);
// "right" / "center" / anything else left; exact unless ignoreCase.
gfx::TextAlignment qzrPropertyAlignment(std::string_view value, bool ignoreCase = false);

// Keyboard-type bits of the text controls.
enum QzrKeyboardBits : std::int32_t {
  kQzrKeyIsNumber = 1,  // price input: decimals limited
  kQzrKeyNoAbc = 2,     // the own keyboard may not switch to the system one
  kQzrKeyNoDot = 4,     // no decimal point key
  kQzrKeyIsSys = 8,     // the system keyboard, not the own one
};
// "isnumber&noabc&nodot&issys" words (lower-cased, split at "&") added to `bits`.
std::int32_t qzrPropertyFlagList(std::string_view value, std::int32_t bits);

// Defaults and percentage bases of a control's "rect".
struct QzrRectRule {
  gfx::Rect defaults;     // DX, DY, DW, DH
  double widthBase = 0;   // BW: x and width percentages
  double heightBase = 0;  // BH: y and height percentages
};
// x,y,w,h: an empty (or missing) part keeps its default, a part ending in "%" is that
// percentage of its base, any other part its number; parts after the fourth are ignored.
gfx::Rect qzrPropertyRect(std::string_view value, const QzrRectRule& rule);

// ---- device figures the controls share
// Height base of control rectangles: 44 on a phone, 35 on a tablet.
double qzrControlBaseHeight();
// Width of the main screen's bounds now.
double qzrScreenWidth();
double qzrScreenHeight();
// "HelveticaNeue" at a size (15 when 0 or less), and its bold face.
gfx::Font qzrControlFont(double size);
gfx::Font qzrControlBoldFont(double size);
