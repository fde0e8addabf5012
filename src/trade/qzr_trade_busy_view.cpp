/*
 * Shows a waiting state as a dark rounded panel holding a spinner and a line of text. The
 * constructor builds the subviews once, with the spinner already running, and sets no frames;
 * layoutSubviews then derives them from the superview's bounds and the measured text.
 */
#include "trade/qzr_trade_busy_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gfx/font_metrics.h"
#include "platform/ui/layer.h"

namespace {

constexpr double kBusyMargin = 12;
constexpr double kBusyGap = 8;
constexpr double kBusyCorner = 8;

const gfx::Font& busyFont() {
  static const gfx::Font font = gfx::Font::system(14);
  return font;
}

}  // namespace

qzrTradeBusyView::qzrTradeBusyView(std::string text) {
  setTag(kTag);
  setOpaque(false);
  setBackgroundColor(gfx::Color::clear());

  panel_ = std::make_shared<ui::View>();
  panel_->setBackgroundColor(gfx::Color::grey(0.2, 0.85));
  panel_->layer().cornerRadius = kBusyCorner;
  addSubview(panel_);

  spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
  spinner_->startAnimating();
  panel_->addSubview(spinner_);

  label_ = std::make_shared<ui::Label>();
  label_->setFont(busyFont());
  label_->setTextColor(gfx::Color::white());
  label_->setBackgroundColor(gfx::Color::clear());
  label_->setTextAlignment(gfx::TextAlignment::Left);
  label_->setText(std::move(text));
  panel_->addSubview(label_);
}

void qzrTradeBusyView::layoutSubviews() {
  if (View* parent = superview()) setFrame(parent->bounds());
  const gfx::Rect b = bounds();
  const gfx::Size spin = spinner_->sizeThatFits({});
  // Measures with the font the label draws in; another font here would give the label a wrong
  // width.
  const gfx::Size measured = gfx::FontMetrics::current().measure(label_->text(), busyFont());
  // Widest text that still leaves a margin on both sides of the panel as well as inside it. In a
  // view 320 wide with a spinner 20 wide this is 320 - 24 - 20 - 8 - 24 = 244, so the panel is at
  // most 296 wide. The floor of 0 stops a very narrow view from giving a negative width.
  const double most = std::max(0.0, b.size.width - 2 * kBusyMargin - spin.width - kBusyGap - 2 * kBusyMargin);
  const double textWidth = std::min(std::ceil(measured.width), most);
  const double height = std::max(spin.height, std::ceil(measured.height)) + 2 * kBusyMargin;
  const double width = kBusyMargin + spin.width + kBusyGap + textWidth + kBusyMargin;
  panel_->setFrame(gfx::Rect(std::round((b.size.width - width) / 2), std::round((b.size.height - height) / 2), width,
                             height));
  spinner_->setFrame(gfx::Rect(kBusyMargin, (height - spin.height) / 2, spin.width, spin.height));
  label_->setFrame(gfx::Rect(kBusyMargin + spin.width + kBusyGap, kBusyMargin, textWidth, height - 2 * kBusyMargin));
}
