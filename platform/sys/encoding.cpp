/*
 * Turns UTF-8 text into other byte encodings and back, with UTF-16 units as the middle step of the
 * ICU conversions. GB18030, GBK and Mac Roman go through ICU: fromUtf8 and toUtf8 each open a
 * strict converter for one call, so no converter state is shared between calls. UTF-16 and ASCII
 * are handled by hand, byte by byte. A failed step comes back as an empty optional, never as
 * partly converted text.
 */
#include "platform/sys/encoding.h"

#include <memory>

#include "platform/sys/icu_calls.h"
#include "platform/sys/text.h"

namespace sys {
namespace {

using icucalls::calls;

struct ConverterCloser {
  // unique_ptr skips the deleter for a null pointer, so a converter that failed to open is not
  // closed.
  void operator()(UConverter* c) const { calls().ucnv_close_(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first byte or character it cannot convert.
Converter openStrict(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(calls().ucnv_open_(name, &status));
  if (U_FAILURE(status)) return nullptr;
  // ICU's default callbacks put a substitute character in place of what they cannot convert and
  // report success; the stop callbacks turn that into a failing status. Both directions are set
  // because fromUtf8 and toUtf8 share this function.
  calls().ucnv_setFromUCallBack_(converter.get(), calls().UCNV_FROM_U_CALLBACK_STOP_, nullptr, nullptr, nullptr,
                                 &status);
  calls().ucnv_setToUCallBack_(converter.get(), calls().UCNV_TO_U_CALLBACK_STOP_, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

std::optional<std::string> fromUtf8(const char* encoding, std::string_view text) {
  // Checked first, so the answer for malformed input does not depend on how toUtf16 treats it.
  if (!isValidUtf8(text)) return std::nullopt;
  Converter converter = openStrict(encoding);
  if (!converter) return std::nullopt;
  const std::u16string units = toUtf16(text);
  // Four bytes is the longest GB18030 form of a character, so the first call normally has room;
  // the retry below covers the rest.
  std::string out(units.size() * 4 + 16, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = calls().ucnv_fromUChars_(converter.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                                       static_cast<int32_t>(units.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n), '\0');
    // On overflow n is the length needed. The status must be reset, since ICU functions return at
    // once when handed a failing one.
    status = U_ZERO_ERROR;
    n = calls().ucnv_fromUChars_(converter.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                                 static_cast<int32_t>(units.size()), &status);
  }
  // An exactly filled buffer, as after the retry, yields only a "not terminated" warning, which
  // U_FAILURE does not count.
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> toUtf8(const char* encoding, std::string_view bytes) {
  Converter converter = openStrict(encoding);
  if (!converter) return std::nullopt;
  std::u16string units(bytes.size() + 16, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = calls().ucnv_toUChars_(converter.get(), units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                     static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    units.assign(static_cast<std::size_t>(n), u'\0');
    status = U_ZERO_ERROR;
    n = calls().ucnv_toUChars_(converter.get(), units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                               static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  units.resize(static_cast<std::size_t>(n));
  return fromUtf16(units);
}

bool isAscii(std::string_view bytes) {
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE4 would be negative and pass as below 0x80 without
    // the cast.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> encodeGB18030(std::string_view text, std::size_t maxBytes) {
  auto bytes = fromUtf8("GB18030", text);
  // The cut counts bytes, not characters: "中文" takes four bytes, so a limit of 3 leaves "中" and
  // the first byte of "文".
  if (bytes && bytes->size() > maxBytes) bytes->resize(maxBytes);
  return bytes;
}

std::optional<std::string> decodeGB18030(std::string_view bytes) { return toUtf8("GB18030", bytes); }

std::optional<std::string> encodeGBK(std::string_view text) { return fromUtf8("GBK", text); }

std::optional<std::string> decodeGBK(std::string_view bytes) { return toUtf8("GBK", bytes); }

std::optional<std::string> decodeUtf16(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  bool bigEndian = false;
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFE && b1 == 0xFF) {
      bigEndian = true;
      bytes.remove_prefix(2);
    } else if (b0 == 0xFF && b1 == 0xFE) {
      bytes.remove_prefix(2);
    }
  }
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    // For FE FF 00 41 the mark is gone by now and bigEndian is set, so lo is 0x41, hi is 0x00 and
    // the unit is U+0041, "A".
    const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    units.push_back(static_cast<char16_t>((hi << 8) | lo));
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate needs a low one right after it: D83D DE00 passes and both are skipped,
      // while D83D 0041 or a final D83D fails.
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
        return std::nullopt;
      }
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return fromUtf16(units);
}

std::string encodeUtf16LE(std::string_view text) {
  const std::u16string units = toUtf16(text);
  std::string out;
  out.reserve(units.size() * 2);
  for (const char16_t u : units) {
    // Low byte first and no byte-order mark: U+4E2D becomes 2D 4E, which decodeUtf16 reads back as
    // little-endian by default.
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::optional<std::string> encodeAscii(std::string_view text) {
  if (!isAscii(text)) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> decodeAscii(std::string_view bytes) {
  if (!isAscii(bytes)) return std::nullopt;
  return std::string(bytes);
}

std::optional<std::string> encodeMacRoman(std::string_view text) { return fromUtf8("macintosh", text); }

}  // namespace sys
