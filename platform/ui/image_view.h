// ui::ImageView: shows an image (or its highlighted variant) placed by the content mode.
#pragma once
#include "platform/gfx/image.h"
#include "platform/ui/view.h"

namespace ui {

class ImageView : public View {
public:
  ImageView();
  explicit ImageView(gfx::Rect frame);
  // Frame at the origin, sized to the image.
  explicit ImageView(gfx::ImagePtr image);
  std::string className() const override { return "UIImageView"; }

  const gfx::ImagePtr& image() const { return image_; }
  void setImage(gfx::ImagePtr image);
  const gfx::ImagePtr& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(gfx::ImagePtr image) { highlightedImage_ = std::move(image); setNeedsDisplay(); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool v) { highlighted_ = v; setNeedsDisplay(); }

  gfx::Size sizeThatFits(gfx::Size size) const override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  gfx::ImagePtr image_;
  gfx::ImagePtr highlightedImage_;
  bool highlighted_ = false;
};

// Where an image of a size goes in bounds for a content mode.
gfx::Rect placeContent(gfx::Size content, gfx::Rect bounds, ContentMode mode);

}  // namespace ui
