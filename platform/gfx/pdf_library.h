// poppler-glib as the document previews call it: opened when the first PDF is previewed,
// not linked, like the drawing libraries (platform/gfx/drawing_libraries.h). Cairo and
// g_object_unref come from the drawing table; this table holds what only PDFs need.
// Included by .cpp files of the drawing library only.
#pragma once

#include <string>

#include <poppler.h>

#define QZR_PDF_FUNCTIONS(X) \
  X(g_bytes_new) \
  X(g_bytes_unref) \
  X(g_error_free) \
  X(poppler_document_get_n_pages) \
  X(poppler_document_get_page) \
  X(poppler_document_new_from_bytes) \
  X(poppler_page_get_size) \
  X(poppler_page_render)

namespace gfx::pdf {

struct Calls {
#define QZR_PDF_MEMBER(name) decltype(&::name) name##_ = nullptr;
  QZR_PDF_FUNCTIONS(QZR_PDF_MEMBER)
#undef QZR_PDF_MEMBER
  // Empty when every function was found; else what failed (no library, no symbol).
  std::string error;
};

// The table, filled on first use. A process without poppler keeps running: its PDFs are
// simply not previewable (error() says why).
const Calls& calls();

}  // namespace gfx::pdf
