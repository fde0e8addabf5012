/*
 * Splits action texts into an ID and parameters, and puts values into texts that carry
 * placeholders. Two fillers exist because their rules differ: one knows several placeholder forms
 * and "%%", the other knows "%@" alone and leaves all else as written. Both count the places
 * before filling, and this count is what keeps the argument access in range. On a mismatch the
 * first gives back its input and the second gives nothing.
 */
#include "framework/qzr_msg_text.h"

#include "core/qzr_utility.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"

std::string qzrdecodeURLStringOrText(std::string_view text) {
  return qzrdecodeURLString(text).value_or(std::string(text));
}

sys::Value qzrActionParamDict(std::string_view text) {
  // Looking for "&&" first keeps a lone "&" inside a value, as in "a=1&&b=x&y".
  if (text.find("&&") != std::string_view::npos) return qzrNSMutableDictionarySeparatedByString(text, "&&", qzrEmptyValue::Skip);
  return qzrNSMutableDictionarySeparatedByString(text, "&", qzrEmptyValue::Skip);
}

// "3303/?a=1" gives 3303 and "a=1", whereas "3303?a=1" gives 330, because the character before the
// "?" is dropped whatever it is.
qzrActionText qzrParseActionText(std::string_view text) {
  qzrActionText out;
  auto q = text.find('?');
  if (q == std::string_view::npos) {
    out.nId = sys::longLongValue(text);
    return out;
  }
  out.hasQuestion = true;
  out.params = std::string(text.substr(q + 1));
  // The character before the "?" (normally the slash) is dropped; with nothing before the
  // "?" there is no ID.
  out.nId = q == 0 ? 0 : sys::longLongValue(text.substr(0, q - 1));
  return out;
}

namespace {
// Length of the placeholder at text[i] (which is '%'), 0 when there is none.
std::size_t placeholderAt(std::string_view text, std::size_t i) {
  // No form is the start of another, so their order is free. Forms with a width or precision, such
  // as "%5d", are not listed and stay plain text.
  static const std::string_view kForms[] = {"%@", "%s", "%d", "%i", "%ld", "%u", "%lu"};
  for (auto form : kForms)
    if (text.substr(i, form.size()) == form) return form.size();
  return 0;
}
}  // namespace

std::size_t qzrCountPlaceholders(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // The pair is skipped as a whole, so "%%d" counts as a percent sign and a letter, not as "%d".
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    if (auto len = placeholderAt(text, i)) {
      ++n;
      i += len - 1;
    }
  }
  return n;
}

std::string qzrFillPlaceholders(std::string_view text, const std::vector<std::string>& args) {
  // The count must follow the same scanning rules as the loop below, or args[next++] could run
  // past the end. On a mismatch "%%" also stays doubled.
  if (qzrCountPlaceholders(text) != args.size()) {
    qzrWriteLog("configured text has " + std::to_string(qzrCountPlaceholders(text)) + " places for " +
                    std::to_string(args.size()) + " values; used unchanged",
                qzrLogMask() & kQzrLogToFile);
    return std::string(text);
  }
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (text[i] == '%') {
      if (auto len = placeholderAt(text, i)) {
        out += args[next++];
        i += len - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<std::string> qzrFillTemplateMarks(std::string_view text, const std::vector<std::string>& args) {
  constexpr std::string_view kMark = "%@";
  std::size_t marks = 0;
  // "%%" has no meaning here, so "%%@" holds one mark and keeps its first percent sign.
  for (std::size_t at = text.find(kMark); at != std::string_view::npos; at = text.find(kMark, at + kMark.size())) ++marks;
  if (marks != args.size()) {
    qzrWriteLog("page template has " + std::to_string(marks) + " marks for " + std::to_string(args.size()) +
                    " values; not used",
                qzrLogMask() & kQzrLogToFile);
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (const auto& value : args) {
    // The count above guarantees a hit for each value.
    const std::size_t at = text.find(kMark, from);
    out.append(text.substr(from, at - from));
    out += value;
    from = at + kMark.size();
  }
  out.append(text.substr(from));
  return out;
}
