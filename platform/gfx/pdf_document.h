// gfx::PdfDocument: a PDF opened by poppler for a preview: its pages' sizes, and a page
// rendered into a bitmap at a chosen resolution. Outside files are distrusted: the bytes
// are capped, at most kMaxPages pages are offered, every page size is checked and clamped,
// and a rendering never exceeds the pixel caps. Calls are serialised (poppler keeps one
// document to one thread at a time), so a worker may render while another asks sizes.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"

namespace gfx {

class PdfDocument {
 public:
  // Larger files are not opened.
  static constexpr std::size_t kMaxBytes = 64u * 1024 * 1024;
  // Pages past this many are not offered (pageListCut() tells).
  static constexpr int kMaxPages = 1000;
  // A page's side in points is clamped to this (the format's own limit is 14,400 units).
  static constexpr double kMaxPageSide = 14400;
  // A rendered page never has more pixels than this, nor a side longer than kMaxRenderSide.
  static constexpr long long kMaxRenderPixels = 12LL * 1024 * 1024;
  static constexpr int kMaxRenderSide = 8192;

  // The document in the bytes; nullptr (with the reason in *error) when poppler is missing,
  // the bytes are too many or do not open as a PDF (damaged, garbage, protected by a
  // password), or no page has a usable size.
  // An error that starts with kEncrypted is a document locked by a password.
  static std::shared_ptr<PdfDocument> open(const std::string& bytes, std::string* error = nullptr);
  static constexpr const char* kEncrypted = "encrypted";
  // Whether poppler could be opened in this process.
  static bool available();

  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  int pageCount() const { return static_cast<int>(sizes_.size()); }
  // The document has more pages than are offered.
  bool pageListCut() const { return cut_; }
  // A page's size in points (0 x 0 for an index out of range).
  Size pageSize(int index) const;
  // The page on white at `pixelsPerPoint`, lowered as far as the pixel caps need; the image's
  // scale is the resolution used, so its size in points is the page's. nullptr for an index
  // out of range or a page poppler cannot give.
  ImagePtr renderPage(int index, double pixelsPerPoint) const;
  // The resolution renderPage uses for a page at a wanted one (after the caps).
  static double cappedResolution(Size page, double pixelsPerPoint);

 private:
  struct Handle;
  PdfDocument(std::unique_ptr<Handle> handle, std::vector<int> pages, std::vector<Size> sizes, bool cut);

  mutable std::mutex mutex_;
  std::unique_ptr<Handle> handle_;
  std::vector<int> pages_;  // poppler's index of each offered page
  std::vector<Size> sizes_;
  bool cut_ = false;
};

}  // namespace gfx
