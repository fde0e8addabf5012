// Pango set-up shared by text measuring and text drawing (included by .cpp files only).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/drawing_libraries.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/text_attributes.h"

namespace gfx::pango {

struct DescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using Description = std::unique_ptr<PangoFontDescription, DescriptionFree>;

struct ObjectUnref {
  void operator()(void* o) const { g_object_unref(o); }
};
using Layout = std::unique_ptr<PangoLayout, ObjectUnref>;
using Context = std::unique_ptr<PangoContext, ObjectUnref>;

Description describe(const Font& font);
// One point per Pango device unit and no metric hinting, so measures do not depend on the
// output scale and drawing matches measuring.
void configure(PangoContext* context);
// Sets the layout's wrapping for a mode (WordWrap breaks long words by character, as the
// platform does).
void setWrap(PangoLayout* layout, LineBreakMode mode);

// The text itself when it is valid UTF-8, else a copy in `storage` with each bad byte
// replaced by U+FFFD (Pango refuses invalid text).
std::string_view validText(std::string_view text, std::string& storage);

// A Pango attribute list for the runs, clipped to a text of textBytes bytes; nullptr when
// no run applies. The caller owns the list.
PangoAttrList* attributesOf(const TextRuns& runs, std::size_t textBytes);

inline double toPoints(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }
inline int toPango(double points) { return static_cast<int>(points * PANGO_SCALE + 0.5); }

}  // namespace gfx::pango
