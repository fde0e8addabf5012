// Texts the message hub reads: parameter texts ("key=value" pairs joined by "&&" or "&"),
// menu item texts ("|"-joined fields), the action text of a web link, URL decoding, and the
// filling of configured texts that carry placeholders. The web-file cache paths it writes to
// come from core/qzr_http_file_path.h; the query split, URL decoding and menu-item fields
// from core/qzr_http_private.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/qzr_http_file_path.h"
#include "core/qzr_http_private.h"
#include "platform/sys/value.h"

// The hub's reading of a URL-encoded text: decoded, or the text itself when it does not
// decode (a page's parameter is used as written rather than dropped).
std::string qzrdecodeURLStringOrText(std::string_view text);

// The parameter dictionary of a web action: the text split on "&&", or on "&" when it holds
// no "&&" (pages write both). Empty for an empty text.
sys::Value qzrActionParamDict(std::string_view text);

// An action text ("3303/?a=1", "3303"): the ID is the integer value of the text before
// the "?" without its last character (the whole text without a "?"); the parameter text is
// what follows the "?". A "?" in first place gives ID 0.
struct qzrActionText {
  int64_t nId = 0;
  std::string params;
  bool hasQuestion = false;
};
qzrActionText qzrParseActionText(std::string_view text);

// Fills the placeholders of a configured text ("%@", "%s", "%d", "%i", "%ld", "%u"; "%%" is a
// percent sign) with `args` in order. The text is never used as a format: when the number of
// placeholders differs from the number of arguments, the text comes back unchanged and the
// mismatch is logged.
std::string qzrFillPlaceholders(std::string_view text, const std::vector<std::string>& args);
// Number of placeholders qzrFillPlaceholders would fill.
std::size_t qzrCountPlaceholders(std::string_view text);

// Fills the "%@" marks of a page template (the article and version pages' HTML) with
// `args`, the first mark with the first value and so on. Nothing else in the text is read as
// a format: "%%", "%d" and a lone "%" stay as written, and marks inside the values are not
// filled again. A template whose number of marks differs from the number of values is not
// used: nothing comes back and the mismatch is logged.
std::optional<std::string> qzrFillTemplateMarks(std::string_view text, const std::vector<std::string>& args);
