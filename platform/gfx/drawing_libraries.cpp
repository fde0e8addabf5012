/*
 * Fills the table of drawing-library function pointers by looking up each listed name in the
 * opened libraries.
 */
#include "platform/gfx/drawing_libraries.h"

#include "platform/sys/loaded_library.h"

namespace gfx::drawing {

Calls loadCalls() {
  return sys::loadCallsOrStop<Calls>(QZR_DRAWING_LIBRARIES, "the drawing libraries",
                                     [](sys::LoadedLibraries& libraries, Calls& calls) {
// The parameter appears only beside ## and #, so the preprocessor does not expand it first:
// cairo_clip gives calls.cairo_clip_ and "cairo_clip". Used bare, it would turn into a call to
// calls(), which is still waiting for this function.
#define QZR_DRAWING_BIND(name) libraries.bind(calls.name##_, #name);
                                       QZR_DRAWING_FUNCTIONS(QZR_DRAWING_BIND)
#undef QZR_DRAWING_BIND
                                     });
}

}  // namespace gfx::drawing
