// ui::Label: read-only text in a font and colour, aligned, on one or more lines, optionally
// shrunk to fit its width. Text is centred vertically in the bounds, as the platform does.
#pragma once
#include <string>

#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/view.h"

namespace ui {

enum class BaselineAdjustment { AlignBaselines, AlignCenters, None };

class Label : public View {
public:
  Label();
  explicit Label(gfx::Rect frame);
  std::string className() const override { return "UILabel"; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const gfx::Font& font() const { return font_; }
  void setFont(gfx::Font font);
  const gfx::Color& textColor() const { return textColor_; }
  void setTextColor(gfx::Color c) { textColor_ = std::move(c); setNeedsDisplay(); }
  const gfx::Color& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(gfx::Color c) { highlightedTextColor_ = std::move(c); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool v) { highlighted_ = v; setNeedsDisplay(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; setNeedsDisplay(); }
  gfx::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(gfx::TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
  int numberOfLines() const { return lines_; }  // 0 = as many as needed
  void setNumberOfLines(int n) { lines_ = n; fit_.valid = false; setNeedsDisplay(); }
  gfx::LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(gfx::LineBreakMode m) { lineBreak_ = m; setNeedsDisplay(); }
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool v) { adjusts_ = v; fit_.valid = false; setNeedsDisplay(); }
  double minimumScaleFactor() const { return minimumScale_; }
  void setMinimumScaleFactor(double f) { minimumScale_ = f; fit_.valid = false; }
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double s) { minimumFontSize_ = s; fit_.valid = false; }
  BaselineAdjustment baselineAdjustment() const { return baseline_; }
  void setBaselineAdjustment(BaselineAdjustment b) { baseline_ = b; }
  const gfx::Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(gfx::Color c) { shadowColor_ = std::move(c); }
  gfx::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(gfx::Size s) { shadowOffset_ = s; }

  // The rect the text takes within bounds for a line limit (0 = none); overridable for
  // margins.
  virtual gfx::Rect textRectForBounds(gfx::Rect bounds, int numberOfLines) const;
  // Draws the text in the rect (vertically centred); overridable.
  virtual void drawTextInRect(gfx::Context& context, gfx::Rect rect);
  // The font size used when shrinking to fit the width.
  double fittedFontSize() const;

  gfx::Size sizeThatFits(gfx::Size size) const override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  double minimumSizeForShrink() const;
  // The size the text shrinks to in a width (the font's size when it does not shrink).
  double fittedFontSizeIn(double width) const;

  // The last fitted size, kept until the text, the font or a shrinking setting changes:
  // fitting measures the text at several sizes.
  struct FitCache {
    bool valid = false;
    const gfx::FontMetrics* metrics = nullptr;  // the metrics it was measured with
    double width = 0;
    double size = 0;
  };
  mutable FitCache fit_;

  std::string text_;
  gfx::Font font_ = gfx::Font::system(17);
  gfx::Color textColor_ = gfx::Color::black();
  gfx::Color highlightedTextColor_ = gfx::Color::white();
  bool highlighted_ = false;
  bool enabled_ = true;
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  int lines_ = 1;
  gfx::LineBreakMode lineBreak_ = gfx::LineBreakMode::TruncatingTail;
  bool adjusts_ = false;
  double minimumScale_ = 0;
  double minimumFontSize_ = 0;
  BaselineAdjustment baseline_ = BaselineAdjustment::AlignBaselines;
  gfx::Color shadowColor_;
  gfx::Size shadowOffset_{0, -1};
};

}  // namespace ui
