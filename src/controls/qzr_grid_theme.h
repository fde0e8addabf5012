// The theme colours the grid panes paint with, in one place: the ones the framework's theme
// offers come from it; the quote-grid colours it does not offer yet follow the skin here.
#pragma once
#include <string>

#include "platform/gfx/color.h"

namespace qzrgridtheme {

gfx::Color backgroundColor();       // page background (the page tip's fill)
gfx::Color backgroundColorHQ();     // quote background
gfx::Color backgroundColorJY();     // trade background (trade-grid rows and title band)
gfx::Color reportCellColor();       // even rows of quote grids
gfx::Color reportCellColorEx();     // odd rows of quote grids
gfx::Color tableSelectColor();      // current-row band
gfx::Color gridColor();             // row lines of quote grids
std::string gridColorString();      // row lines of trade grids, as "r,g,b"
gfx::Color fixTextColor();          // fixed-column and quote-grid title text
gfx::Color titleBackColor();        // title band of quote grids
gfx::Color textColorLabel();        // label text (trade-grid titles, page tip)
gfx::Color borderColor();           // page tip border

}  // namespace qzrgridtheme
