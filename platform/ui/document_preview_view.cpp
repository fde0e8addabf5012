/*
 * Opens a document on a queue and shows it as pages in a zoomable scroll view. loadFile resets the
 * state and queues the opening; opened takes the result on the main loop, and relayout fits the
 * content to the width as it looks at zoom 1. Zooming scales those fitted rectangles without a new
 * layout. PDF pages are drawn from bitmaps that requestRenders queues for pages near the view;
 * rendered stores them and asks again for what is still wanted. Queued results carry the
 * generation of their load and are dropped once a newer load has begun.
 */
#include "platform/ui/document_preview_view.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"

namespace ui {

namespace {

// Lines of a text file laid out and drawn together; only the blocks in view are drawn.
constexpr std::size_t kLinesPerTextBlock = 40;
// Pages this far (in screens) above and below the visible area keep or get their bitmaps.
constexpr double kRenderAhead = 1;
// A bitmap is rendered again when it is this much coarser, or this much finer (memory), than
// the zoom wants.
constexpr double kCoarserThan = 0.95;
constexpr double kFinerThan = 2.5;

const gfx::Color kBackground = gfx::Color::grey(0.86);
const gfx::Color kPageEdge = gfx::Color::grey(0.7);
const gfx::Color kMutedText = gfx::Color::grey(0.4);

// Cuts after each fortieth newline and drops that newline, since the next block is placed below
// anyway: 100 lines become blocks of 40, 40 and 20. Empty text still gives one empty block, so the
// layout has something to place.
std::vector<std::string> splitIntoBlocks(std::string_view text) {
  std::vector<std::string> blocks;
  std::size_t start = 0, lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (++lines == kLinesPerTextBlock) {
      blocks.emplace_back(text.substr(start, i - start));
      start = i + 1;
      lines = 0;
    }
  }
  if (start < text.size() || blocks.empty()) blocks.emplace_back(text.substr(start));
  return blocks;
}

gfx::Rect scaled(const gfx::Rect& r, double z) {
  return gfx::Rect(r.origin.x * z, r.origin.y * z, r.size.width * z, r.size.height * z);
}

}  // namespace

DocumentPreviewView::DocumentPreviewView(gfx::Rect frame) : ScrollView(frame) {
  setBackgroundColor(kBackground);
  setMultipleTouchEnabled(true);
  setAlwaysBounceVertical(true);
  // Two fingers zoom; one finger scrolls.
  panGestureRecognizer()->maximumNumberOfTouches = 1;
  // setContentOffset and setZoomScale read pinch_ without a null check, so it has to exist before
  // either of them moves the content.
  pinch_ = std::make_shared<PinchGestureRecognizer>();
  pinch_->addAction([this](GestureRecognizer& g) { onPinch(static_cast<PinchGestureRecognizer&>(g)); });
  addGestureRecognizer(pinch_);
  doubleTap_ = std::make_shared<TapGestureRecognizer>();
  doubleTap_->numberOfTapsRequired = 2;
  doubleTap_->addAction([this](GestureRecognizer& g) { onDoubleTap(static_cast<TapGestureRecognizer&>(g)); });
  addGestureRecognizer(doubleTap_);
  queue_ = sys::Queue::create("documentpreview");
}

DocumentPreviewView::~DocumentPreviewView() = default;

void DocumentPreviewView::loadFile(const std::filesystem::path& path, std::string name) {
  // Work queued for an earlier load keeps the older number, which no longer matches when its
  // result comes back.
  const unsigned generation = ++generation_;
  path_ = path;
  name_ = name.empty() ? path.filename().string() : std::move(name);
  file_ = gfx::DocumentFile{};
  file_.name = name_;
  pages_.clear();
  textBlocks_.clear();
  bitmaps_.clear();
  inFlight_.clear();
  failed_.clear();
  zoom_ = 1;
  state_ = State::Loading;
  // In the loading state this leaves no pages and a content height of zero, so nothing of the
  // previous document can be scrolled.
  relayout();
  setNeedsDisplay();
  // The job holds the view weakly: a view that goes away while its file is being opened is not
  // kept alive, and the result is discarded.
  std::weak_ptr<View> weak = sharedView();
  queue_->async([weak, generation, path] {
    gfx::DocumentFile file = gfx::DocumentFile::open(path);
    sys::MainLoop::shared().post([weak, generation, file = std::move(file)]() mutable {
      auto view = std::static_pointer_cast<DocumentPreviewView>(weak.lock());
      if (view && view->generation_ == generation) view->opened(std::move(file));
    });
  });
}

void DocumentPreviewView::opened(gfx::DocumentFile file) {
  file_ = std::move(file);
  // The name chosen in loadFile replaces whatever name the opened file brought along.
  file_.name = name_;
  state_ = file_.kind == gfx::DocumentFile::Kind::Unpreviewable ? State::Unpreviewable : State::Shown;
  relayout();
  // A new document starts at its top, wherever the view was scrolled before.
  setContentOffset(minimumOffset());
  setNeedsDisplay();
  requestRenders();
}

std::vector<std::string> DocumentPreviewView::unpreviewableLines() const {
  std::vector<std::string> lines{kUnpreviewableText};
  if (std::string why = gfx::documentProblemText(file_.problem); !why.empty()) lines.push_back(std::move(why));
  lines.push_back(file_.name);
  lines.push_back(gfx::documentSizeText(file_.size));
  return lines;
}

// ---- layout

void DocumentPreviewView::setFrame(gfx::Rect frame) {
  // Read before the base class takes the new frame, to tell a change of width, which needs a new
  // layout, from a mere move.
  const double width = bounds().size.width;
  ScrollView::setFrame(frame);
  if (bounds().size.width != width) {
    relayout();
    requestRenders();
  }
}

void DocumentPreviewView::relayout() {
  const double width = bounds().size.width;
  fittedWidth_ = width;
  fittedHeight_ = 0;
  pages_.clear();
  textBlocks_.clear();
  // A view no wider than its two margins gets no pages, which keeps the widths computed below
  // above zero.
  if (state_ == State::Shown && width > 2 * kMargin) {
    switch (file_.kind) {
      case gfx::DocumentFile::Kind::Pdf: layoutPdf(width); break;
      case gfx::DocumentFile::Kind::Picture: layoutPicture(width); break;
      case gfx::DocumentFile::Kind::Text: layoutText(width); break;
      case gfx::DocumentFile::Kind::Unpreviewable: break;
    }
  }
  applyZoom();
}

void DocumentPreviewView::layoutPdf(double width) {
  double y = kMargin;
  for (int i = 0; i < file_.pdf->pageCount(); ++i) {
    const gfx::Size natural = file_.pdf->pageSize(i);
    // A page fills the width between the margins but grows no further than kMaxFitScale times its
    // natural size. The height follows in proportion: a 600 x 800 page fitted to 300 wide is 400
    // high.
    const double w = std::min(width - 2 * kMargin, natural.width * kMaxFitScale);
    const double h = w * natural.height / natural.width;
    pages_.push_back({gfx::Rect((width - w) / 2, y, w, h), natural});
    y += h + kPageGap;
  }
  // The note under the last page when pages were left out.
  if (file_.pdf->pageListCut()) y += gfx::FontMetrics::current().lineHeight(gfx::Font::system(13)) + kPageGap;
  // The loop, or the note, has added a gap after the last item; it is taken off again and the
  // bottom margin put in its place.
  fittedHeight_ = y - kPageGap + kMargin;
}

void DocumentPreviewView::layoutPicture(double width) {
  // A picture is shown at its own size in points, shrunk to the width when wider.
  const double scale = Device::current().scale();
  // Pixels become points by the screen scale: at scale 2 a picture of 800 x 600 pixels is 400 x
  // 300 points.
  const gfx::Size natural{file_.picture->pixelWidth() / scale, file_.picture->pixelHeight() / scale};
  const double w = std::min(width - 2 * kMargin, natural.width);
  const double h = w * natural.height / natural.width;
  // The content is at least as high as the view, so a low picture is centred in it, while a tall
  // one keeps a margin above and below.
  const double height = std::max(bounds().size.height, h + 2 * kMargin);
  pages_.push_back({gfx::Rect((width - w) / 2, (height - h) / 2, w, h), natural});
  fittedHeight_ = height;
}

// Stacks the blocks below one another and puts a single page behind them. Their heights are
// measured at the fitted width, so line breaks do not change with the zoom.
void DocumentPreviewView::layoutText(double width) {
  const gfx::Font font = gfx::Font::system(kTextFontSize);
  const double textWidth = width - 2 * kMargin - 2 * kTextPadding;
  const auto& metrics = gfx::FontMetrics::current();
  double y = kMargin + kTextPadding;
  for (auto& block : splitIntoBlocks(file_.text)) {
    // A block takes up at least one line, even when it holds no text.
    const double h = std::max(metrics.lineHeight(font), metrics.wrappedHeight(block, font, textWidth));
    textBlocks_.push_back({std::move(block), gfx::Rect(kMargin + kTextPadding, y, textWidth, h)});
    y += h;
  }
  // A short text still gets a page reaching down to the bottom margin: in a view 500 high the page
  // is 500 less two margins, and the content is exactly 500 high.
  const double pageHeight = std::max(y + kTextPadding, bounds().size.height - kMargin) - kMargin;
  pages_.push_back({gfx::Rect(kMargin, kMargin, width - 2 * kMargin, pageHeight), {}});
  fittedHeight_ = pageHeight + 2 * kMargin;
}

void DocumentPreviewView::applyZoom() {
  setContentSize(gfx::Size{fittedWidth_ * zoom_, fittedHeight_ * zoom_});
  setContentOffset(contentOffset());  // clamped by the content's new size
}

// Gives the page's place in content coordinates at the current zoom, and a null rectangle for an
// index out of range.
gfx::Rect DocumentPreviewView::pageRect(int index) const {
  if (index < 0 || index >= pageCount()) return gfx::Rect::null();
  return scaled(pages_[static_cast<std::size_t>(index)].fitted, zoom_);
}

int DocumentPreviewView::currentPage() const {
  const double middle = bounds().midY();
  for (int i = 0; i < pageCount(); ++i) {
    // The gap below a page counts as part of that page. With a page ending at 400, a gap of 10 and
    // the view's middle at 405, the page above is still the current one.
    if (pageRect(i).maxY() + kPageGap * zoom_ > middle) return i;
  }
  return std::max(0, pageCount() - 1);
}

// Keeps the content under the anchor in place while the zoom changes; the anchor is measured from
// the corner of the visible area. At zoom 1 with offset 100 and anchor 50, the content point is
// 150; at zoom 2 it lies at 300, so the offset becomes 250.
void DocumentPreviewView::setZoomScale(double zoom, gfx::Point anchor) {
  if (state_ != State::Shown) return;  // a message is not zoomed
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  // Compared after clamping, so pinching on beyond a limit neither moves nor redraws the content.
  if (zoom == zoom_) return;
  const gfx::Point offset = contentOffset();
  const gfx::Point content{(offset.x + anchor.x) / zoom_, (offset.y + anchor.y) / zoom_};
  zoom_ = zoom;
  // The new size has to be set first, because the offset limits read next depend on it.
  setContentSize(gfx::Size{fittedWidth_ * zoom_, fittedHeight_ * zoom_});
  const gfx::Point lo = minimumOffset(), hi = maximumOffset();
  setContentOffset({std::clamp(content.x * zoom_ - anchor.x, lo.x, hi.x),
                    std::clamp(content.y * zoom_ - anchor.y, lo.y, hi.y)});
  setNeedsDisplay();
  // During a pinch each small step would queue bitmaps that the next step outdates, so rendering
  // waits until onPinch sees the gesture end.
  if (!pinch_->isActive()) requestRenders();
}

void DocumentPreviewView::setContentOffset(gfx::Point offset) {
  const gfx::Point before = contentOffset();
  ScrollView::setContentOffset(offset);
  // The base class may hold the offset back, so the offset actually reached is compared, not the
  // one asked for.
  if (contentOffset() == before) return;
  setNeedsDisplay();
  if (!pinch_->isActive()) requestRenders();
}

// ---- gestures

void DocumentPreviewView::onPinch(PinchGestureRecognizer& pinch) {
  if (state_ != State::Shown) return;
  const gfx::Point at = pinch.locationInView(this);
  // The location includes the scrolled distance; taking the offset off gives the place within the
  // visible area that setZoomScale expects.
  const gfx::Point anchor{at.x - contentOffset().x, at.y - contentOffset().y};
  switch (pinch.state()) {
    case GestureState::Began:
      // The gesture's scale counts from its start, so it is applied to the zoom held then.
      // Applying it to the current zoom would compound it with every change.
      pinchStartZoom_ = zoom_;
      setZoomScale(pinchStartZoom_ * pinch.scale(), anchor);
      break;
    case GestureState::Changed: setZoomScale(pinchStartZoom_ * pinch.scale(), anchor); break;
    default: requestRenders(); break;  // ended or cancelled: the pages catch up with the zoom
  }
}

void DocumentPreviewView::onDoubleTap(TapGestureRecognizer& tap) {
  if (state_ != State::Shown) return;
  const gfx::Point at = tap.locationInView(this);
  const gfx::Point anchor{at.x - contentOffset().x, at.y - contentOffset().y};
  setZoomScale(zoom_ > kMinZoom ? kMinZoom : kDoubleTapZoom, anchor);
}

// ---- PDF page bitmaps

double DocumentPreviewView::wantedResolution(int index) const {
  if (file_.kind != gfx::DocumentFile::Kind::Pdf || index < 0 || index >= pageCount()) return 0;
  const Page& page = pages_[static_cast<std::size_t>(index)];
  // Bitmap pixels per natural point: a page 600 wide, fitted to 300, at zoom 2 on a scale 2 screen
  // wants 300 * 2 / 600 * 2 = 2.
  return page.fitted.size.width * zoom_ / page.natural.width * Device::current().scale();
}

double DocumentPreviewView::pageResolution(int index) const {
  auto it = bitmaps_.find(index);
  // Zero stands for no bitmap; it is coarser than any positive wish, so requestRenders asks for
  // the page.
  return it == bitmaps_.end() ? 0 : it->second.resolution;
}

void DocumentPreviewView::requestRenders() {
  if (state_ != State::Shown || file_.kind != gfx::DocumentFile::Kind::Pdf) return;
  const gfx::Rect b = bounds();
  // The negative inset grows the area by one view height at the top and the bottom: a view 500
  // high covers 1500.
  const gfx::Rect near = b.inset(0, -b.size.height * kRenderAhead);
  std::weak_ptr<View> weak = sharedView();
  for (int i = 0; i < pageCount(); ++i) {
    if (!pageRect(i).intersects(near)) {
      bitmaps_.erase(i);  // far from view: its memory goes
      continue;
    }
    // A page has at most one render under way. If the zoom changes meanwhile, the request that
    // rendered makes afterwards picks up the new wish.
    if (failed_.count(i) || inFlight_.count(i)) continue;
    // The wish is capped before it is compared. Otherwise a page at the cap would look too coarse
    // at high zoom and be rendered over and over.
    const double wanted = gfx::PdfDocument::cappedResolution(pages_[static_cast<std::size_t>(i)].natural,
                                                            wantedResolution(i));
    const double have = pageResolution(i);
    // With a wish of 2, a bitmap between 1.9 and 5 is kept, so small zoom changes do not cause new
    // renders.
    if (have >= wanted * kCoarserThan && have <= wanted * kFinerThan) continue;
    inFlight_[i] = wanted;
    const unsigned generation = generation_;
    queue_->async([weak, generation, pdf = file_.pdf, i, wanted] {
      gfx::ImagePtr image = pdf->renderPage(i, wanted);
      sys::MainLoop::shared().post([weak, generation, i, wanted, image = std::move(image)]() mutable {
        auto view = std::static_pointer_cast<DocumentPreviewView>(weak.lock());
        if (view && view->generation_ == generation) view->rendered(i, wanted, std::move(image));
      });
    });
  }
}

void DocumentPreviewView::rendered(int index, double resolution, gfx::ImagePtr image) {
  // Must come before the request below, which skips pages still marked as in flight.
  inFlight_.erase(index);
  if (!image) {
    failed_.insert(index);  // drawn as a blank page, not asked for again
  } else {
    bitmaps_[index] = Bitmap{std::move(image), resolution};
  }
  setNeedsDisplay();
  // The view may have moved or zoomed during the render. Asking again replaces a bitmap that no
  // longer fits and drops one whose page is now far away.
  if (!pinch_->isActive()) requestRenders();
}

// ---- drawing

void DocumentPreviewView::drawRect(gfx::Context& context, gfx::Rect rect) {
  const gfx::Rect visible = bounds();
  switch (state_) {
    case State::Empty: break;
    case State::Loading: drawCentredLines(context, {kLoadingText}); break;
    case State::Unpreviewable: drawCentredLines(context, unpreviewableLines()); break;
    case State::Shown:
      if (file_.kind == gfx::DocumentFile::Kind::Text) {
        drawText(context, visible);
      } else {
        drawPages(context, visible);
      }
      drawPageNumber(context, visible);
      break;
  }
  // Drawn last, so whatever the base class paints lies over the document.
  ScrollView::drawRect(context, rect);
}

void DocumentPreviewView::drawPages(gfx::Context& context, gfx::Rect visible) {
  for (int i = 0; i < pageCount(); ++i) {
    const gfx::Rect r = pageRect(i);
    if (!r.intersects(visible)) continue;
    if (file_.kind == gfx::DocumentFile::Kind::Picture) {
      context.drawImage(*file_.picture, r);
      continue;
    }
    // The white page goes down first, so a page whose bitmap is pending or failed shows as blank
    // paper.
    context.setFillColor(gfx::Color::white());
    context.fillRect(r);
    // The bitmap is stretched to the page's present rectangle, so after a zoom the old one stands
    // in until a new one arrives.
    if (auto it = bitmaps_.find(i); it != bitmaps_.end()) context.drawImage(*it->second.image, r);
    context.setStrokeColor(kPageEdge);
    context.setLineWidth(0.5);
    context.strokeRect(r);
  }
  if (file_.kind == gfx::DocumentFile::Kind::Pdf && file_.pdf->pageListCut() && pageCount() > 0) {
    const gfx::Rect last = pageRect(pageCount() - 1);
    context.setFillColor(kMutedText);
    gfx::TextOptions centred;
    centred.alignment = gfx::TextAlignment::Center;
    // The note sits one gap below the last page, in the room layoutPdf reserved for it, and its
    // font grows with the zoom.
    context.drawText(fmt::format("仅显示前 {} 页", pageCount()),
                     gfx::Rect(last.minX(), last.maxY() + kPageGap * zoom_, last.size.width, 40 * zoom_),
                     gfx::Font::system(13 * zoom_), centred);
  }
}

void DocumentPreviewView::drawText(gfx::Context& context, gfx::Rect visible) {
  const gfx::Rect page = pageRect(0);
  context.setFillColor(gfx::Color::white());
  context.fillRect(page);
  context.setStrokeColor(kPageEdge);
  context.setLineWidth(0.5);
  context.strokeRect(page);
  // The text is laid out at the fitted width and drawn scaled by the zoom.
  const gfx::Rect fittedVisible = scaled(visible, 1 / zoom_);
  const gfx::Font font = gfx::Font::system(kTextFontSize);
  // The scale must not outlast the text, because the page number is drawn afterwards with the same
  // context.
  context.save();
  context.scale(zoom_, zoom_);
  context.setFillColor(gfx::Color::black());
  for (const auto& block : textBlocks_) {
    if (block.fitted.intersects(fittedVisible)) context.drawText(block.text, block.fitted, font);
  }
  context.restore();
}

void DocumentPreviewView::drawCentredLines(gfx::Context& context, const std::vector<std::string>& lines) {
  const gfx::Rect b = bounds();
  const double width = b.size.width - 4 * kMargin;
  if (width <= 0) return;
  const auto& metrics = gfx::FontMetrics::current();
  gfx::TextOptions centred;
  centred.alignment = gfx::TextAlignment::Center;
  centred.lineBreak = gfx::LineBreakMode::CharacterWrap;
  // The first line is the message; the others (name, size) are smaller and muted.
  std::vector<std::pair<gfx::Font, double>> laid;
  double total = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const gfx::Font font = i == 0 ? gfx::Font::boldSystem(17) : gfx::Font::system(14);
    // Measured with the same wrap mode the drawing uses, so the reserved height fits the lines
    // drawn.
    const double h = metrics.wrappedHeight(lines[i], font, width, centred.lineBreak);
    laid.emplace_back(font, h);
    // These spacings, 10 after the message and 4 after the others, must match those in the drawing
    // loop, or the text drifts from the middle.
    total += h + (i == 0 ? 10 : 4);
  }
  // Starting from the bounds' origin keeps the message in the visible area even when the view is
  // scrolled.
  double y = b.origin.y + (b.size.height - total) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    context.setFillColor(i == 0 ? gfx::Color::grey(0.2) : kMutedText);
    context.drawText(lines[i], gfx::Rect(b.origin.x + 2 * kMargin, y, width, laid[i].second), laid[i].first, centred);
    y += laid[i].second + (i == 0 ? 10 : 4);
  }
}

void DocumentPreviewView::drawPageNumber(gfx::Context& context, gfx::Rect visible) {
  if (file_.kind != gfx::DocumentFile::Kind::Pdf || pageCount() < 2) return;
  const std::string text = fmt::format("{} / {}", currentPage() + 1, pageCount());
  const gfx::Font font = gfx::Font::system(13);
  const gfx::Size size = gfx::FontMetrics::current().measure(text, font);
  // The badge adds 10 at either side of the text and 4 above and below. Its bottom edge ends 10
  // above the view's: 18 less the 8 of added height.
  const gfx::Rect badge(visible.midX() - size.width / 2 - 10, visible.maxY() - size.height - 18, size.width + 20,
                        size.height + 8);
  context.setFillColor(gfx::Color::grey(0, 0.55));
  // A radius of half the height makes the ends of the badge fully round.
  context.addRoundedRect(badge, badge.size.height / 2);
  context.fillPath();
  context.setFillColor(gfx::Color::white());
  context.drawText(text, gfx::Point{badge.origin.x + 10, badge.origin.y + 4}, font);
}

}  // namespace ui
