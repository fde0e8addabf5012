// The editable text behind text fields and text views: a UTF-8 text with a cursor, edited
// by insert-at-cursor and delete-backward. Ranges are in UTF-16 units, as delegates see them.
#pragma once
#include <cstddef>
#include <string>

namespace ui {

struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool operator==(const TextRange&) const = default;
};

class TextBuffer {
public:
  const std::string& text() const { return text_; }
  // Replaces the text and puts the cursor at its end.
  void setText(std::string text);
  // Cursor position in UTF-16 units from the start.
  std::size_t cursor() const { return cursor_; }
  void setCursor(std::size_t utf16Index);
  std::size_t length() const;  // UTF-16 units

  // The range insert(s) replaces (empty, at the cursor) and the range deleteBackward
  // removes (the character before the cursor; empty at the start).
  TextRange insertionRange() const { return {cursor_, 0}; }
  TextRange backwardDeletionRange() const;
  // Replaces a range; the cursor ends after the replacement.
  void replace(TextRange range, const std::string& replacement);
  // The text with a range replaced, without changing the buffer.
  std::string replaced(TextRange range, const std::string& replacement) const;

private:
  std::size_t byteOffset(std::size_t utf16Index) const;
  std::string text_;
  std::size_t cursor_ = 0;
};

}  // namespace ui
