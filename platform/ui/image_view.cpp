/*
 * Shows an image inside a view, placed by the view's content mode. Drawing picks the normal or the
 * highlighted image and leaves the geometry to placeContent(), a free function that works only
 * from its arguments.
 */
#include "platform/ui/image_view.h"

#include <algorithm>

#include "platform/gfx/context.h"

namespace ui {

ImageView::ImageView() : ImageView(gfx::Rect()) {}

ImageView::ImageView(gfx::Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
  // The view cannot promise to cover its bounds: with no image it draws nothing, and a fitted
  // image may leave bands at the sides.
  setOpaque(false);
}

// The size is read before the body moves the pointer into image_. A null image gives an empty
// frame.
ImageView::ImageView(gfx::ImagePtr image)
    : ImageView(gfx::Rect(gfx::Point{}, image ? image->size() : gfx::Size{})) {
  image_ = std::move(image);
}

// Asks for a redraw but leaves the frame as it was, even if the new image has another size.
void ImageView::setImage(gfx::ImagePtr image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

gfx::Size ImageView::sizeThatFits(gfx::Size) const { return image_ ? image_->size() : gfx::Size{}; }

// Content of 200 by 100 in a 100 by 100 box has scales 0.5 and 1. Fit takes the smaller and gives
// 100 by 50 at (0, 25); fill takes the larger and gives 200 by 100 at (-50, 0), reaching past both
// sides.
gfx::Rect placeContent(gfx::Size c, gfx::Rect b, ContentMode mode) {
  double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // Avoids dividing by zero when the content has no area.
      if (c.width <= 0 || c.height <= 0) return b;
      double sx = w / c.width, sy = h / c.height;
      double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      double cw = c.width * s, ch = c.height * s;
      return gfx::Rect(x + (w - cw) / 2, y + (h - ch) / 2, cw, ch);
    }
    default: break;
  }
  // The other modes keep the content's size. For 40 by 20 in a 100 by 100 box at the origin,
  // centerX is 30, right is 60, centerY is 40 and bottom is 80. Content larger than the box gets
  // negative offsets.
  double left = x, centerX = x + (w - c.width) / 2, right = x + w - c.width;
  double top = y, centerY = y + (h - c.height) / 2, bottom = y + h - c.height;
  switch (mode) {
    case ContentMode::Top: return gfx::Rect(centerX, top, c.width, c.height);
    case ContentMode::Bottom: return gfx::Rect(centerX, bottom, c.width, c.height);
    case ContentMode::Left: return gfx::Rect(left, centerY, c.width, c.height);
    case ContentMode::Right: return gfx::Rect(right, centerY, c.width, c.height);
    case ContentMode::TopLeft: return gfx::Rect(left, top, c.width, c.height);
    case ContentMode::TopRight: return gfx::Rect(right, top, c.width, c.height);
    case ContentMode::BottomLeft: return gfx::Rect(left, bottom, c.width, c.height);
    case ContentMode::BottomRight: return gfx::Rect(right, bottom, c.width, c.height);
    // A mode without a case of its own is centred.
    default: return gfx::Rect(centerX, centerY, c.width, c.height);
  }
}

void ImageView::drawRect(gfx::Context& ctx, gfx::Rect) {
  // A highlighted view without a highlighted image falls back to the normal one.
  const gfx::ImagePtr& img = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  if (!img) return;
  ctx.drawImage(*img, placeContent(img->size(), bounds(), contentMode()));
}

}  // namespace ui
