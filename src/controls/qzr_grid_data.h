// The two records a report grid shows: one cell (`QZRGridData`) and one column title
// (`QZRGridDataTitle`, which also knows the server sort field its title text stands for).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/color.h"

// A colour of the skin, asked at each call (a theme colour's getter). A cell or title that
// takes its colour from one takes it again when its grid meets another skin.
using QZRGridSkinColour = gfx::Color (*)();

// One grid cell: its text and text colour, and a value-changed mark the page keeps.
struct QZRGridData {
  std::string text;
  // Nothing when the page cleared it: the fixed panes then use a theme colour.
  std::optional<gfx::Color> textColor = gfx::Color::white();
  // Where the colour came from when it follows the skin; nothing for a colour of its own.
  QZRGridSkinColour skinColour = nullptr;
  std::int8_t cChanged = 0;

  static std::shared_ptr<QZRGridData> make(std::string text,
                                           gfx::Color color = gfx::Color::white()) {
    auto cell = std::make_shared<QZRGridData>();
    cell->text = std::move(text);
    cell->textColor = color;
    return cell;
  }
  // A cell whose colour follows the skin.
  static std::shared_ptr<QZRGridData> make(std::string text, QZRGridSkinColour colour) {
    auto cell = make(std::move(text), colour());
    cell->skinColour = colour;
    return cell;
  }
};
using QZRGridDataPtr = std::shared_ptr<QZRGridData>;
// A row: one cell per column, in title order; a missing cell is nullptr.
using QZRGridRow = std::vector<QZRGridDataPtr>;
using QZRGridRowPtr = std::shared_ptr<QZRGridRow>;

// One column title.
struct QZRGridDataTitle {
  std::int64_t tag = -1;  // server sort field; -1 = not sortable
  std::string text;
  gfx::Color textColor = gfx::Color::black();
  // Where the colour came from when it follows the skin; nothing for a colour of its own.
  QZRGridSkinColour skinColour = nullptr;
  double width = 0;
  bool enabled = false;  // sortable: a tap is reported to the page
  std::int64_t order = 0;

  // Sets `tag` and `enabled` from the whole title text (exact, case-sensitive match).
  void setTagValue();

  static std::shared_ptr<QZRGridDataTitle> make(std::string text) {
    auto title = std::make_shared<QZRGridDataTitle>();
    title->text = std::move(text);
    return title;
  }
  // A title whose colour follows the skin.
  static std::shared_ptr<QZRGridDataTitle> make(std::string text, QZRGridSkinColour colour) {
    auto title = make(std::move(text));
    title->textColor = colour();
    title->skinColour = colour;
    return title;
  }
};
using QZRGridDataTitlePtr = std::shared_ptr<QZRGridDataTitle>;
