// ui::ActivityIndicatorView: a spinner; large white (37 x 37) or white / grey (20 x 20).
#pragma once
#include "platform/ui/view.h"

namespace ui {

// The style picks both the size and the starting colour.
enum class ActivityIndicatorStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  std::string className() const override { return "UIActivityIndicatorView"; }

  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle s);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  // Takes effect at once: true hides a spinner that is not animating, false shows it even when
  // stopped.
  void setHidesWhenStopped(bool v);
  const gfx::Color& color() const { return color_; }
  // Lasts until the next setStyle(), which puts the style's own colour back.
  void setColor(gfx::Color c) { color_ = std::move(c); setNeedsDisplay(); }

  gfx::Size sizeThatFits(gfx::Size) const override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  ActivityIndicatorStyle style_;
  // Changed by startAnimating() and stopAnimating(); setHidesWhenStopped() reads it to decide
  // whether to hide.
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
  gfx::Color color_;
};

}  // namespace ui
