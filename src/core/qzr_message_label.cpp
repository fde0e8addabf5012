/*
 * Puts a message on the key window over a dimmed background, sizes the label to the text and fades
 * it out after a delay. ShowForView measures the text, places the label and starts a timer whose
 * action calls hide; the stop action of hide's animation then takes the view off the window. Style
 * values have to be set before the first ShowForView, which makes the label from them. The object
 * must be held by a shared_ptr, because the window and the callbacks get it through sharedView().
 */
#include "core/qzr_message_label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qzr_message_box.h"
#include "core/qzr_ui_support.h"
#include "core/qzr_utility.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/queue.h"
#include "platform/sys/timer.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

qzrMessageLabel::qzrMessageLabel() : qzrMessageLabel(gfx::Rect()) {}

qzrMessageLabel::qzrMessageLabel(gfx::Rect frame)
    : ui::View(frame),
      pContentFont_(gfx::Font::named("HelveticaNeue", 14)),
      pTitleFont_(gfx::Font::named("HelveticaNeue-Bold", 18)),
      pBackColor_(gfx::Color::grey()),
      pTextColor_(gfx::Color::black()) {
  // Clear and not opaque, so the dimming view shows around the label although this view covers the
  // whole window.
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
}

qzrMessageLabel::~qzrMessageLabel() {
  if (timer_) timer_->cancel();
}

void qzrMessageLabel::setArrtibuteForShow(const QzrLabelAttributes& attributes) {
  auto find = [&](const char* key) -> const QzrLabelAttribute* {
    auto it = attributes.find(key);
    return it == attributes.end() ? nullptr : &it->second;
  };
  // Takes both numeric alternatives; a font or colour gives nullopt and the field keeps its value.
  // The integer fields drop a fraction: 1.9 becomes 1.
  auto number = [](const QzrLabelAttribute& v) -> std::optional<double> {
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
  };
  if (auto* v = find("qzrLabelContentFont"); v && std::holds_alternative<gfx::Font>(*v))
    pContentFont_ = std::get<gfx::Font>(*v);
  if (auto* v = find("qzrLabelTextColor"); v && std::holds_alternative<gfx::Color>(*v))
    pTextColor_ = std::get<gfx::Color>(*v);
  if (auto* v = find("qzrLabelBackgroudnColor"); v && std::holds_alternative<gfx::Color>(*v))
    pBackColor_ = std::get<gfx::Color>(*v);
  if (auto* v = find("qzrLabelTextAligment"))
    if (auto n = number(*v)) nTextAlignment_ = static_cast<int32_t>(*n);
  if (auto* v = find("qzrLabelCornRadius"))
    if (auto n = number(*v)) fCornRadius_ = *n;
  if (auto* v = find("qzrLabelShowPosition"))
    if (auto n = number(*v)) nShowPosition_ = static_cast<int32_t>(*n);
}

void qzrMessageLabel::ShowForView(ui::View*) {
  if (nsContent_.empty()) return;
  auto window = ui::Application::shared().keyWindowShared();
  if (!window || !qzrInterfaceOrientationIsKnown()) return;
  setTransform(gfx::AffineTransform::identity());
  setFrame(window->frame());

  const gfx::Rect view = bounds();
  const double lw = view.size.width - 68;
  const double available = view.size.height - ui::Application::shared().statusBarHeight() - 84;
  const auto& metrics = gfx::FontMetrics::current();
  const double lineHeight = metrics.lineHeight(pContentFont_);
  const long lh = static_cast<long>(lineHeight);
  const gfx::Size measured =
      metrics.measureIn(nsContent_, pContentFont_, {lw, available}, gfx::LineBreakMode::CharacterWrap);
  // Counts a started line as a full one: with lh 16, a measured height of 40 gives 2, remainder 8,
  // so n is 3. A line height of 0 skips both divisions and leaves n at 0, the one-line case.
  long n = lh > 0 ? static_cast<long>(measured.height / static_cast<double>(lh)) : 0;
  if (lh > 0 && static_cast<long>(measured.height) % lh != 0) n += 1;

  double height;
  if (n <= 1)
    height = std::max(62.0, std::trunc(static_cast<double>(lh) + 39));
  else if (n <= 4)
    height = static_cast<double>((n + 1) * (lh + 3));
  else
    height = static_cast<double>(n * 20);
  // With a view 568 high and a status bar of 20, available is 464; a height of 62 then gives y =
  // 402 for position 1 and 201 + 39 = 240 for the centred default.
  const double y = nShowPosition_ == 1   ? available - height
                   : nShowPosition_ == 2 ? 83
                                         : (available - height) / 2 + 39;

  if (!pLabel_) {
    pLabel_ = std::make_shared<ui::Label>(gfx::Rect(34, y, lw, height));
    pLabel_->setFont(pContentFont_);
    pLabel_->setNumberOfLines(0);
    pLabel_->setClipsToBounds(true);
    pLabel_->layer().cornerRadius = fCornRadius_;
    pLabel_->setTextAlignment(gfx::TextAlignment::Center);
    pLabel_->setTextColor(pTextColor_);
    pLabel_->setBackgroundColor(pBackColor_);
    addSubview(pLabel_);
    layer().cornerRadius = fCornRadius_;
  }
  pLabel_->setText(nsContent_);
  // Values above 2 count as 2. Zero or less, as in the initial -1, lets the line count choose.
  if (nTextAlignment_ >= 1)
    pLabel_->setTextAlignment(static_cast<gfx::TextAlignment>(std::min(nTextAlignment_, 2)));
  else
    pLabel_->setTextAlignment(n <= 1 ? gfx::TextAlignment::Center : gfx::TextAlignment::Left);

  setCenter(window->center());
  // If the window already has a dimming view, no second one is laid over it, and hide leaves that
  // one to whoever added it.
  if (!window->viewWithTag(QZRUIMessageBox::kDimmingViewTag)) {
    pBackView_ = std::make_shared<ui::View>(bounds());
    pBackView_->setTag(QZRUIMessageBox::kDimmingViewTag);
    pBackView_->setBackgroundColor(gfx::Color::grey(0, 0.3));
    pBackView_->setUserInteractionEnabled(true);
    window->addSubview(pBackView_);
  }
  window->addSubview(sharedView());
  window->bringSubviewToFront(this);
  setNeedsDisplay();
  std::weak_ptr<ui::View> weak = sharedView();
  // A repeated show restarts the full delay. The action holds only a weak pointer, so a waiting
  // timer does not keep the view alive.
  if (timer_) timer_->cancel();
  timer_ = sys::Timer::once(sys::Queue::main(), kShowSeconds, [weak] {
    if (auto self = std::dynamic_pointer_cast<qzrMessageLabel>(weak.lock())) self->hide();
  });
}

void qzrMessageLabel::hide() {
  if (qzrLogMask() & kQzrLogTraffic) std::fprintf(stderr, "MessageLabel = hide\n");
  if (pBackView_) pBackView_->removeFromSuperview();
  auto keep = sharedView();
  ui::beginAnimations(kHideAnimation);
  ui::setAnimationDuration(kHideSeconds);
  std::weak_ptr<ui::View> weak = keep;
  ui::setAnimationDidStopAction([weak](const std::string&, bool) {
    auto self = std::dynamic_pointer_cast<qzrMessageLabel>(weak.lock());
    if (!self) return;
    if (qzrLogMask() & kQzrLogTraffic) std::fprintf(stderr, "MessageBox = animationDidStop\n");
    if (self->pBackView_) self->pBackView_->removeFromSuperview();
    self->removeFromSuperview();
  });
  setAlpha(0.1);
  ui::commitAnimations();
}
