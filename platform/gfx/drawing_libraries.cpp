#include "platform/gfx/drawing_libraries.h"

#include <cstdlib>

#include "platform/sys/loaded_library.h"

namespace gfx::drawing {

Calls loadCalls() {
  Calls calls;
  sys::LoadedLibraries libraries(QZR_DRAWING_LIBRARIES);
#define QZR_DRAWING_BIND(name) libraries.bind(calls.name##_, #name);
  QZR_DRAWING_FUNCTIONS(QZR_DRAWING_BIND)
#undef QZR_DRAWING_BIND
  if (!libraries.ok()) {
    std::fprintf(stderr, "qzr: the drawing libraries could not be loaded: %s\n", libraries.error().c_str());
    std::abort();
  }
  return calls;
}

}  // namespace gfx::drawing
