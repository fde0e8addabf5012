// ui::DocumentPreviewView: a document file for reading. PDF pages stand one below the other
// and a picture or plain text on one page, fitted to the view's width (small pages and
// pictures are not blown up past it); a drag scrolls, a
// pinch or a double tap zooms (1x to 4x, around the fingers). A file that cannot be shown
// (another kind, empty, damaged, locked by a password, too large) gives "无法预览此文件" with
// the reason, its name and size.
// The file is read and PDF pages are rendered, at the view's scale and zoom, on a serial
// queue of the view's own, so no file can stall the main loop; only the pages near the
// visible area keep bitmaps.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/document_file.h"
#include "platform/ui/scroll_view.h"

namespace sys {
class Queue;
}

namespace ui {

class PinchGestureRecognizer;
class TapGestureRecognizer;

class DocumentPreviewView : public ScrollView {
public:
  enum class State { Empty, Loading, Shown, Unpreviewable };
  static constexpr double kMinZoom = 1;
  static constexpr double kMaxZoom = 4;
  // The zoom a double tap goes to from the fitted width.
  static constexpr double kDoubleTapZoom = 2;
  static constexpr double kMargin = 8;
  // A PDF page is fitted to the width but never shown larger than this times its own size
  // (a small page on a tablet stays readable, not blown up).
  static constexpr double kMaxFitScale = 1.5;
  static constexpr double kPageGap = 8;
  static constexpr double kTextPadding = 12;
  static constexpr double kTextFontSize = 15;
  static constexpr const char* kUnpreviewableText = "无法预览此文件";
  static constexpr const char* kLoadingText = "正在打开文件...";

  explicit DocumentPreviewView(gfx::Rect frame = {});
  ~DocumentPreviewView() override;
  std::string className() const override { return "DocumentPreviewView"; }

  // Shows the file (read on the view's queue; the view shows the loading text meanwhile).
  // `name` is the document's name as shown (empty: the file's name).
  void loadFile(const std::filesystem::path& path, std::string name = {});
  const std::filesystem::path& filePath() const { return path_; }
  State state() const { return state_; }
  gfx::DocumentFile::Kind kind() const { return file_.kind; }
  const std::string& fileName() const { return file_.name; }
  std::uint64_t fileSize() const { return file_.size; }
  // The lines shown for a file that cannot be previewed: the message, the reason (when
  // known), its name, its size.
  std::vector<std::string> unpreviewableLines() const;

  // Pages: a PDF's pages (at most gfx::PdfDocument::kMaxPages), one for a picture or text.
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // A page's rectangle in content coordinates at the present zoom.
  gfx::Rect pageRect(int index) const;
  // The page under the middle of the visible area (0 when there is none).
  int currentPage() const;
  // A PDF page's bitmap resolution in pixels per point (0 while it has none).
  double pageResolution(int index) const;
  // The resolution a PDF page wants at the present zoom: its shown width in pixels over its
  // width in points (before the render caps).
  double wantedResolution(int index) const;
  // Renders asked for and not yet back.
  std::size_t rendersInFlight() const { return inFlight_.size(); }

  double zoomScale() const { return zoom_; }
  // Zooms (clamped to kMinZoom..kMaxZoom) keeping the content under `anchor` (a point in the
  // view's frame coordinates, relative to its visible top-left) where it is.
  void setZoomScale(double zoom, gfx::Point anchor);
  void setZoomScale(double zoom) { setZoomScale(zoom, {bounds().size.width / 2, bounds().size.height / 2}); }

  void setFrame(gfx::Rect frame) override;
  void setContentOffset(gfx::Point offset) override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

  PinchGestureRecognizer* pinchGestureRecognizer() const { return pinch_.get(); }
  TapGestureRecognizer* doubleTapGestureRecognizer() const { return doubleTap_.get(); }

private:
  struct Page {
    gfx::Rect fitted;  // at zoom 1
    gfx::Size natural;  // the PDF page in points, the picture in points
  };
  struct TextBlock {
    std::string text;
    gfx::Rect fitted;  // at zoom 1
  };
  struct Bitmap {
    gfx::ImagePtr image;
    double resolution = 0;
  };

  void opened(gfx::DocumentFile file);
  void relayout();
  void layoutPdf(double width);
  void layoutPicture(double width);
  void layoutText(double width);
  void applyZoom();
  void requestRenders();
  void rendered(int index, double resolution, gfx::ImagePtr image);
  void onPinch(PinchGestureRecognizer& pinch);
  void onDoubleTap(TapGestureRecognizer& tap);
  void drawPages(gfx::Context& context, gfx::Rect visible);
  void drawText(gfx::Context& context, gfx::Rect visible);
  void drawCentredLines(gfx::Context& context, const std::vector<std::string>& lines);
  void drawPageNumber(gfx::Context& context, gfx::Rect visible);

  std::filesystem::path path_;
  std::string name_;
  State state_ = State::Empty;
  gfx::DocumentFile file_;
  unsigned generation_ = 0;
  double fittedWidth_ = 0;
  double fittedHeight_ = 0;
  double zoom_ = 1;
  double pinchStartZoom_ = 1;
  std::vector<Page> pages_;
  std::vector<TextBlock> textBlocks_;
  std::map<int, Bitmap> bitmaps_;
  std::map<int, double> inFlight_;  // page -> resolution asked for
  std::set<int> failed_;
  std::shared_ptr<sys::Queue> queue_;
  std::shared_ptr<PinchGestureRecognizer> pinch_;
  std::shared_ptr<TapGestureRecognizer> doubleTap_;
};

}  // namespace ui
