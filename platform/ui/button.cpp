/*
 * Picks a button's title, colours and images from per-state tables and lays image and title out
 * side by side. The setters for title, title colour and images, and every change of control state,
 * end in refresh(), which copies the values for the current state into the label and image view
 * and requests layout and drawing. Layout then shrinks the bounds to a content rect and places
 * both subviews in it. The background image and the round glyphs are no subviews: drawRect()
 * paints them.
 */
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/gfx/context.h"

namespace ui {

Button::Button(ButtonType type) : Button(type, gfx::Rect()) {}

Button::Button(ButtonType type, gfx::Rect frame) : Control(frame), type_(type) {
  setOpaque(false);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(gfx::Font::system(15));
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  titleLabel_->setLineBreakMode(gfx::LineBreakMode::TruncatingMiddle);
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ContentMode::Center);
  addSubview(imageView_);
  addSubview(titleLabel_);
  // For these types only the origin of the given frame is kept; the size becomes 22 by 22, the box
  // drawRect() fits the glyph into.
  if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight ||
      type == ButtonType::InfoDark || type == ButtonType::ContactAdd) {
    setFrame(gfx::Rect(frame.origin.x, frame.origin.y, 22, 22));
  }
  // Must follow the creation of the label and image view, since refresh() writes through both
  // pointers.
  refresh();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
  return std::make_shared<Button>(type);
}

// Resolves a combined state to one stored value. For highlighted plus selected (1 | 4 = 5) it
// tries key 5, then 1, then 4, then 0, and gives nullopt if none is stored.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state) {
  // Exact state, then the single most telling flag, then normal.
  if (auto it = values.find(state); it != values.end()) return it->second;
  // The order is the priority: a disabled and selected button without a value for the pair takes
  // the disabled one first.
  for (unsigned flag : {ControlStateDisabled, ControlStateHighlighted, ControlStateSelected}) {
    if (state & flag) {
      if (auto it = values.find(flag); it != values.end()) return it->second;
    }
  }
  if (auto it = values.find(ControlStateNormal); it != values.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  // nullopt erases the entry, so the state falls back through lookup(). An empty string is stored
  // as a value and so hides the normal title in that state.
  if (title) titles_[state] = *title; else titles_.erase(state);
  refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColor(std::optional<gfx::Color> color, unsigned state) {
  if (color) titleColors_[state] = *color; else titleColors_.erase(state);
  refresh();
}

gfx::Color Button::titleColorForState(unsigned state) const {
  // A stored colour wins over the defaults below, even when it was found by falling back to
  // normal: a button with only a normal colour keeps it while disabled.
  if (auto c = lookup(titleColors_, state)) return *c;
  if (type_ == ButtonType::Custom) return gfx::Color::white();
  if (state & ControlStateDisabled) return gfx::Color::grey(0.5);
  return state & ControlStateHighlighted ? tint_.withAlpha(0.2) : tint_;
}

void Button::setTitleShadowColor(std::optional<gfx::Color> color, unsigned state) {
  if (color) shadowColors_[state] = *color; else shadowColors_.erase(state);
}

std::optional<gfx::Color> Button::titleShadowColorForState(unsigned state) const {
  return lookup(shadowColors_, state);
}

void Button::setImage(gfx::ImagePtr image, unsigned state) {
  // A null image erases the entry, so the maps hold no null pointers and lookup() can go on to the
  // normal image.
  if (image) images_[state] = std::move(image); else images_.erase(state);
  refresh();
}

gfx::ImagePtr Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
  if (image) backgrounds_[state] = std::move(image); else backgrounds_.erase(state);
  refresh();
}

gfx::ImagePtr Button::backgroundImageForState(unsigned state) const {
  return lookup(backgrounds_, state).value_or(nullptr);
}

void Button::refresh() {
  titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(currentTitleColor());
  imageView_->setImage(currentImage());
  setNeedsLayout();
  setNeedsDisplay();
}

// In these three the base call comes first because refresh() reads state(), which must already
// hold the new flag.
void Button::setEnabled(bool v) { Control::setEnabled(v); refresh(); }
void Button::setSelected(bool v) { Control::setSelected(v); refresh(); }
void Button::setHighlighted(bool v) { Control::setHighlighted(v); refresh(); }

gfx::Rect Button::contentRectForBounds(gfx::Rect b) const { return b.inset(contentInsets_); }

gfx::Size Button::titleSize() const {
  std::string t = currentTitle();
  if (t.empty()) return {};
  const auto& m = gfx::FontMetrics::current();
  // A single line takes the font's line height instead of the measured height, so the height does
  // not depend on which characters the title has.
  if (titleLabel_->numberOfLines() == 1) {
    gfx::Size s = m.measure(t, titleLabel_->font());
    return {s.width, m.lineHeight(titleLabel_->font())};
  }
  return m.measure(t, titleLabel_->font());
}

namespace {
// Places a block of a size in a content rect by the control's alignments.
gfx::Point alignIn(gfx::Size s, gfx::Rect r, ContentHorizontalAlignment h, ContentVerticalAlignment v) {
  // Centred unless an alignment below overrides it. Fill does not stretch the block here; it
  // starts at the left or top edge.
  double x = r.origin.x + (r.size.width - s.width) / 2;
  if (h == ContentHorizontalAlignment::Left || h == ContentHorizontalAlignment::Fill) x = r.origin.x;
  if (h == ContentHorizontalAlignment::Right) x = r.origin.x + r.size.width - s.width;
  double y = r.origin.y + (r.size.height - s.height) / 2;
  if (v == ContentVerticalAlignment::Top || v == ContentVerticalAlignment::Fill) y = r.origin.y;
  if (v == ContentVerticalAlignment::Bottom) y = r.origin.y + r.size.height - s.height;
  return {x, y};
}
}  // namespace

gfx::Rect Button::imageRectForContentRect(gfx::Rect content) const {
  gfx::ImagePtr img = currentImage();
  if (!img) return gfx::Rect(content.midX(), content.midY(), 0, 0);
  gfx::Size is = img->size();
  gfx::Size ts = titleSize();
  // Image and title are aligned as one block, with the title cut to the room the image leaves. In
  // a 100 by 44 content rect, a 20 by 20 image and a 50 by 18 title make a block 70 wide starting
  // at x = 15. titleRectForContentRect() must compute the same block, or the two would overlap or
  // drift apart.
  gfx::Size block{is.width + std::min(ts.width, std::max(0.0, content.size.width - is.width)),
                  std::max(is.height, ts.height)};
  gfx::Point at = alignIn(block, content, contentHorizontalAlignment(), contentVerticalAlignment());
  // Only the x of the block is used. Image and title differ in height, so each is aligned
  // vertically on its own.
  double y = content.origin.y + (content.size.height - is.height) / 2;
  if (contentVerticalAlignment() == ContentVerticalAlignment::Top) y = content.origin.y;
  if (contentVerticalAlignment() == ContentVerticalAlignment::Bottom) {
    y = content.origin.y + content.size.height - is.height;
  }
  return gfx::Rect(at.x, y, is.width, is.height).inset(imageInsets_);
}

gfx::Rect Button::titleRectForContentRect(gfx::Rect content) const {
  gfx::Size ts = titleSize();
  if (ts.width == 0) return gfx::Rect(content.midX(), content.midY(), 0, 0);
  gfx::ImagePtr img = currentImage();
  double imageWidth = img ? img->size().width : 0;
  // With a 20 wide image in a 100 wide content rect, a 120 wide title is cut to 80; an image wider
  // than the content leaves it 0, never a negative width.
  double width = std::min(ts.width, std::max(0.0, content.size.width - imageWidth));
  gfx::Size block{imageWidth + width, std::max(ts.height, img ? img->size().height : 0.0)};
  gfx::Point at = alignIn(block, content, contentHorizontalAlignment(), contentVerticalAlignment());
  double y = content.origin.y + (content.size.height - ts.height) / 2;
  if (contentVerticalAlignment() == ContentVerticalAlignment::Top) y = content.origin.y;
  if (contentVerticalAlignment() == ContentVerticalAlignment::Bottom) {
    y = content.origin.y + content.size.height - ts.height;
  }
  // The title starts where the image ends: x = 15 + 20 = 35 in the example above. The insets are
  // applied last, so they move or shrink the title without affecting the image.
  return gfx::Rect(at.x + imageWidth, y, width, ts.height).inset(titleInsets_);
}

gfx::Size Button::sizeThatFits(gfx::Size) const {
  gfx::Size ts = titleSize();
  gfx::ImagePtr img = currentImage();
  gfx::Size is = img ? img->size() : gfx::Size{};
  gfx::Size s{ts.width + is.width, std::max(ts.height, is.height)};
  // The background sets a minimum size before the content insets are added. A 70 by 20 content on
  // a 100 by 30 background with 5 left and right gives 110 by 30.
  if (gfx::ImagePtr bg = currentBackgroundImage()) {
    s.width = std::max(s.width, bg->size().width);
    s.height = std::max(s.height, bg->size().height);
  }
  return {s.width + contentInsets_.left + contentInsets_.right,
          s.height + contentInsets_.top + contentInsets_.bottom};
}

void Button::layoutSubviews() {
  gfx::Rect content = contentRectForBounds(bounds());
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
  if (contentHorizontalAlignment() == ContentHorizontalAlignment::Left) {
    titleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  } else if (contentHorizontalAlignment() == ContentHorizontalAlignment::Right) {
    titleLabel_->setTextAlignment(gfx::TextAlignment::Right);
  }
  imageView_->setAlpha(!isEnabled() && adjustsImageDisabled_ ? 0.5 : 1);
}

void Button::drawRect(gfx::Context& ctx, gfx::Rect) {
  if (gfx::ImagePtr bg = currentBackgroundImage()) {
    ctx.drawImage(*bg, bounds());
  } else if (type_ == ButtonType::DetailDisclosure || type_ == ButtonType::InfoLight ||
             type_ == ButtonType::InfoDark || type_ == ButtonType::ContactAdd) {
    gfx::Rect b = bounds();
    // The margin of 2 keeps the 1 wide stroke inside the bounds: a 22 by 22 button gets a circle
    // of diameter 20, from 1 to 21.
    double d = std::min(b.size.width, b.size.height) - 2;
    gfx::Rect circle(b.midX() - d / 2, b.midY() - d / 2, d, d);
    ctx.setStrokeColor(type_ == ButtonType::InfoLight ? gfx::Color::white() : tint_);
    ctx.setLineWidth(1);
    ctx.strokeEllipse(circle);
    ctx.setFillColor(type_ == ButtonType::InfoLight ? gfx::Color::white() : tint_);
    if (type_ == ButtonType::ContactAdd) {
      ctx.strokeLine({b.midX() - d / 4, b.midY()}, {b.midX() + d / 4, b.midY()});
      ctx.strokeLine({b.midX(), b.midY() - d / 4}, {b.midX(), b.midY() + d / 4});
    } else {
      ctx.fillRect(gfx::Rect(b.midX() - 1, b.midY() - d / 8, 2, d / 2.6));
      ctx.fillEllipse(gfx::Rect(b.midX() - 1.25, b.midY() - d / 3.2, 2.5, 2.5));
    }
  }
  // Drawn after the background or glyph so that the half-transparent spot lies over it.
  if (isHighlighted() && showsTouch_) {
    gfx::Rect b = bounds();
    ctx.setFillColor(gfx::Color::grey(1, 0.5));
    ctx.fillEllipse(gfx::Rect(b.midX() - 10, b.midY() - 10, 20, 20));
  }
}

}  // namespace ui
