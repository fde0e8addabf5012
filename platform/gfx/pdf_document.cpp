// poppler's headers come first: drawing_libraries.h turns library names into table calls.
#include "platform/gfx/pdf_library.h"

#include "platform/gfx/pdf_document.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gfx/image_pixels.h"

namespace gfx {

namespace {

const pdf::Calls& P() { return pdf::calls(); }

std::string takeError(GError* error, const char* fallback) {
  if (!error) return fallback;
  std::string text = error->message ? error->message : fallback;
  P().g_error_free_(error);
  return text;
}

// A page size worth laying out: finite and positive, each side clamped to the format's limit.
bool usableSize(double w, double h, Size* size) {
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return false;
  *size = Size{std::clamp(w, 1.0, PdfDocument::kMaxPageSide), std::clamp(h, 1.0, PdfDocument::kMaxPageSide)};
  return true;
}

}  // namespace

struct PdfDocument::Handle {
  PopplerDocument* document = nullptr;
  ~Handle() {
    if (document) g_object_unref(document);
  }
};

PdfDocument::PdfDocument(std::unique_ptr<Handle> handle, std::vector<int> pages, std::vector<Size> sizes, bool cut)
    : handle_(std::move(handle)), pages_(std::move(pages)), sizes_(std::move(sizes)), cut_(cut) {}

PdfDocument::~PdfDocument() = default;

bool PdfDocument::available() { return P().error.empty(); }

std::shared_ptr<PdfDocument> PdfDocument::open(const std::string& bytes, std::string* error) {
  auto fail = [error](std::string why) -> std::shared_ptr<PdfDocument> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!available()) return fail("poppler is missing: " + P().error);
  if (bytes.empty()) return fail("empty file");
  if (bytes.size() > kMaxBytes) return fail("file too large");
  // Cairo and GLib's object calls come from the drawing table: opened before poppler needs them.
  (void)drawing::calls();

  GBytes* data = P().g_bytes_new_(bytes.data(), bytes.size());
  GError* gerror = nullptr;
  auto handle = std::make_unique<Handle>();
  handle->document = P().poppler_document_new_from_bytes_(data, nullptr, &gerror);
  P().g_bytes_unref_(data);  // the document keeps its own reference
  if (!handle->document) {
    // A document locked by a password is told apart: the customer can be told why.
    const bool locked = gerror && gerror->code == POPPLER_ERROR_ENCRYPTED;
    const std::string why = takeError(gerror, "not a PDF");
    return fail(locked ? std::string(kEncrypted) + ": " + why : why);
  }
  if (gerror) P().g_error_free_(gerror);

  const int total = P().poppler_document_get_n_pages_(handle->document);
  std::vector<int> pages;
  std::vector<Size> sizes;
  // Only the first kMaxPages entries are looked at: a page count from the file is not trusted.
  const bool cut = total > kMaxPages;
  for (int i = 0; i < total && i < kMaxPages; ++i) {
    PopplerPage* page = P().poppler_document_get_page_(handle->document, i);
    if (!page) continue;
    double w = 0, h = 0;
    P().poppler_page_get_size_(page, &w, &h);
    g_object_unref(page);
    Size size;
    if (!usableSize(w, h, &size)) continue;
    pages.push_back(i);
    sizes.push_back(size);
  }
  if (pages.empty()) return fail("no page to show");
  return std::shared_ptr<PdfDocument>(new PdfDocument(std::move(handle), std::move(pages), std::move(sizes), cut));
}

Size PdfDocument::pageSize(int index) const {
  if (index < 0 || index >= pageCount()) return {};
  return sizes_[static_cast<std::size_t>(index)];
}

double PdfDocument::cappedResolution(Size page, double pixelsPerPoint) {
  if (!std::isfinite(pixelsPerPoint) || pixelsPerPoint <= 0) pixelsPerPoint = 1;
  double r = pixelsPerPoint;
  const double longest = std::max(page.width, page.height);
  if (longest * r > kMaxRenderSide) r = kMaxRenderSide / longest;
  const double area = page.width * page.height * r * r;
  if (area > static_cast<double>(kMaxRenderPixels)) r *= std::sqrt(static_cast<double>(kMaxRenderPixels) / area);
  return r;
}

ImagePtr PdfDocument::renderPage(int index, double pixelsPerPoint) const {
  if (index < 0 || index >= pageCount()) return nullptr;
  const Size size = sizes_[static_cast<std::size_t>(index)];
  const double r = cappedResolution(size, pixelsPerPoint);
  const int width = std::max(1, static_cast<int>(std::lround(size.width * r)));
  const int height = std::max(1, static_cast<int>(std::lround(size.height * r)));

  std::lock_guard<std::mutex> lock(mutex_);
  PopplerPage* page = P().poppler_document_get_page_(handle_->document, pages_[static_cast<std::size_t>(index)]);
  if (!page) return nullptr;
  double w = 0, h = 0;
  P().poppler_page_get_size_(page, &w, &h);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    g_object_unref(page);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_paint(cr);
  // The page's own size may have been clamped: it is fitted into the bitmap whole.
  cairo_scale(cr, width / w, height / h);
  P().poppler_page_render_(page, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  g_object_unref(page);
  return std::make_shared<Image>(std::make_shared<Image::Pixels>(surface), static_cast<double>(width) / size.width);
}

}  // namespace gfx
