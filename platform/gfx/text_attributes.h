// Attribute runs of a text: colours and underline over byte ranges of its UTF-8 form, as
// an attributed string keeps them. Runs only paint; they never change where text wraps, so
// measuring the plain text stays exact.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/gfx/color.h"

namespace gfx {

struct TextAttributes {
  std::optional<Color> foregroundColor;  // none: the context's fill colour
  std::optional<Color> backgroundColor;  // none: nothing behind the glyphs
  std::optional<bool> underline;         // none: not underlined
  bool empty() const { return !foregroundColor && !backgroundColor && !underline; }
  bool operator==(const TextAttributes&) const = default;
};

// Bytes [start, start + length) of the UTF-8 text carry the attributes.
struct TextRun {
  std::size_t start = 0;
  std::size_t length = 0;
  TextAttributes attributes;
  std::size_t end() const { return start + length; }
  bool operator==(const TextRun&) const = default;
};

// Runs kept sorted, without overlaps and without empty runs.
using TextRuns = std::vector<TextRun>;

// Adds the attributes over [start, start + length): each one given replaces the same
// attribute there and the others stay, as adding attributes to an attributed string does.
void addTextAttributes(TextRuns& runs, std::size_t start, std::size_t length, const TextAttributes& attributes);
// Follows an edit that replaced `removed` bytes at `start` with `inserted` bytes: runs
// after it move, the removed part loses its attributes and the inserted text has none.
void replaceInTextRuns(TextRuns& runs, std::size_t start, std::size_t removed, std::size_t inserted);

}  // namespace gfx
