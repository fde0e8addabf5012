/*
 * Edits UTF-8 text through positions counted in UTF-16 units. replaced turns both ends of a range
 * into byte offsets with byteOffset and splices the string; replace stores that result and then
 * moves the cursor.
 */
#include "platform/ui/text_buffer.h"

#include <algorithm>

#include "platform/sys/text.h"
#include "platform/sys/utf8.h"

namespace ui {

namespace {
std::size_t units(char32_t c) { return c >= 0x10000 ? 2 : 1; }
}  // namespace

void TextBuffer::setText(std::string text) {
  text_ = std::move(text);
  cursor_ = length();
}

std::size_t TextBuffer::length() const { return sys::utf16Length(text_); }

void TextBuffer::setCursor(std::size_t utf16Index) { cursor_ = std::min(utf16Index, length()); }

std::size_t TextBuffer::byteOffset(std::size_t utf16Index) const {
  // Walks the UTF-8 sequences; an index inside a surrogate pair rounds up to the next
  // character.
  std::size_t units16 = 0, i = 0;
  while (i < text_.size() && units16 < utf16Index) {
    unsigned char b = static_cast<unsigned char>(text_[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes. An unexpected byte counts as 1,
    // so the walk keeps moving.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text must not carry i past it.
    len = std::min(len, text_.size() - i);
    units16 += len == 4 ? 2 : 1;
    i += len;
  }
  return i;
}

TextRange TextBuffer::backwardDeletionRange() const {
  if (cursor_ == 0) return {0, 0};
  std::u32string chars = sys::decodeUtf8(text_);
  std::size_t at = 0;
  for (char32_t c : chars) {
    std::size_t n = units(c);
    // With one letter and one emoji and the cursor at 3, the letter ends at 1 and the emoji at 3,
    // giving {1, 2}: both halves go together.
    if (at + n >= cursor_) return {at, n};
    at += n;
  }
  return {cursor_ - 1, 1};
}

std::string TextBuffer::replaced(TextRange range, const std::string& replacement) const {
  std::size_t start = byteOffset(range.location);
  std::size_t end = byteOffset(range.location + range.length);
  return text_.substr(0, start) + replacement + text_.substr(end);
}

void TextBuffer::replace(TextRange range, const std::string& replacement) {
  text_ = replaced(range, replacement);
  cursor_ = std::min(range.location + sys::utf16Length(replacement), length());
}

}  // namespace ui
