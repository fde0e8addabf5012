// poppler's headers come first: drawing_libraries.h turns library names into table calls.
#include "platform/gfx/pdf_library.h"

#include "platform/sys/loaded_library.h"

namespace gfx::pdf {

namespace {

Calls loadCalls() {
  Calls calls;
  sys::LoadedLibraries libraries(QZR_POPPLER_LIBRARIES);
#define QZR_PDF_BIND(name) libraries.bind(calls.name##_, #name);
  QZR_PDF_FUNCTIONS(QZR_PDF_BIND)
#undef QZR_PDF_BIND
  if (!libraries.ok()) calls.error = libraries.error();
  return calls;
}

}  // namespace

const Calls& calls() {
  static const Calls loaded = loadCalls();
  return loaded;
}

}  // namespace gfx::pdf
