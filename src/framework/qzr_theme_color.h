// Theme colours: the named colours every view takes instead of fixed values, so the whole
// interface follows the current skin (dark 0, light 1; core/qzr_skin.h). Each getter reads
// the skin index at the call; nothing is cached.
#pragma once
#include <optional>
#include <string>

#include "platform/gfx/color.h"

struct qzrThemeColor {
  static gfx::Color qzrThemeBackgroundColorEditor();
  static gfx::Color qzrThemeBackgroundColorTableJY();
  static gfx::Color qzrThemeBackgroundColorSection();
  static gfx::Color qzrThemeTextColorForSection();
  // No colour: callers use the platform's default text colour.
  static std::optional<gfx::Color> qzrThemeTextColorNormal();
  static gfx::Color qzrThemeTextColorLabel();
  static gfx::Color qzrThemeTextColorReportTitle();
  static gfx::Color qzrThemeTextColorButton();
  static gfx::Color qzrThemeTextColorButtonSel();
  static gfx::Color qzrThemeTextColorEditor();
  static gfx::Color qzrThemeBorderColor();
  static gfx::Color qzrThemeBorderColorLabel();
  static gfx::Color qzrThemeBorderColorEditor();
  static gfx::Color qzrThemeBorderColorGrid();
  // The grid colour as its "r,g,b" text.
  static std::string qzrThemeGridColorString();
  static gfx::Color qzrThemeBackgroundColorTagView();
  static gfx::Color qzrThemeHQTitleBackColor();
  static gfx::Color qzrThemeHQTableSelectColor();

  // Instance operation of the group; answers none.
  static std::optional<std::string> qzrStringWithThemeSubFix(const std::string& text);
};
