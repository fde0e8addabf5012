/*
 * Keeps one shared wait panel whose state is touched on the main loop. Showing stores the delegate
 * and message, then runs layoutSubviews, which measures the text, places the spinner and label,
 * and leaves the panel size in szSize_. Drawing reads that size back through panelRect, so a
 * layout has to come before a useful draw. When the fonts are not ready, the layout stops early
 * and is run again after a worker has prepared them. A tap only makes the panel transparent, while
 * hiding also gives the shared instance up.
 */
#include "framework/qzr_wait_indicator.h"

#include <algorithm>
#include <cmath>

#include "core/qzr_compress.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/sys/shared_instance.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

namespace {

// The shared indicator; touched on the main thread only.
// Made over the key window (and added to it) when shown; a hidden indicator is released.
sys::SharedInstance<qzrUIProgressView>& sharedIndicator() {
  // Without a key window the view takes the screen's bounds and gets no superview, so
  // layoutSubviews then keeps the frame it already has.
  static sys::SharedInstance<qzrUIProgressView> indicator("qzrUIProgressView", [] {
    ui::Window* key = ui::Application::shared().keyWindow();
    auto made = std::make_shared<qzrUIProgressView>(key ? key->bounds() : ui::Device::current().screenBounds());
    if (key) key->addSubview(made);
    return made;
  });
  return indicator;
}

// Shared by layoutSubviews and panelRect: both must round the same way, or the spinner and label
// would shift against the panel drawn behind them.
double roundPoint(double v) { return static_cast<double>(qzrRoundHalfAway(v)); }

// One font for the label and for the measuring in layoutSubviews, so the measured size fits the
// text shown.
const gfx::Font& messageFont() {
  static const gfx::Font font = gfx::Font::named("HelveticaNeue", 12);
  return font;
}

}  // namespace

// Shows are not counted: a second one replaces the message and delegate of the first, and a single
// hidden() ends them all. The delegate is held weakly, so a queued show does not keep its owner
// alive.
void qzrUIProgressView::showWithMsg(std::string message, std::weak_ptr<qzrUIProgressViewDelegate> delegate) {
  sys::MainLoop::shared().post([message = std::move(message), delegate = std::move(delegate)] {
    auto indicator = sharedIndicator().get();
    indicator->qzrdelegate_ = delegate;
    indicator->nsShowMsg_ = message;
    // A new indicator starts at alpha 0 and a tap sets it back to 0 without releasing it, so each
    // show has to raise it again.
    indicator->setAlpha(1);
    indicator->layoutSubviews();
    indicator->setNeedsDisplay();
  });
}

void qzrUIProgressView::showWithMsg(std::string message) { showWithMsg(std::move(message), {}); }

void qzrUIProgressView::hidden() {
  sys::MainLoop::shared().post([] {
    // Taking the instance out of the holder lets the next show make a new one over whatever window
    // is key by then.
    auto indicator = sharedIndicator().take();
    if (!indicator) return;
    indicator->setAlpha(0);
    // Dropped without a call: hiding is not a cancel, so the delegate hears nothing.
    indicator->qzrdelegate_.reset();
    // A hidden indicator leaves the window: a transparent full-window view would stay in
    // the tree for good otherwise.
    indicator->removeFromSuperview();
  });
}

std::shared_ptr<qzrUIProgressView> qzrUIProgressView::shared() { return sharedIndicator().peek(); }

qzrUIProgressView::qzrUIProgressView(gfx::Rect frame) : ui::View(frame) {
  setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                      ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
  setOpaque(false);
  setBackgroundColor(gfx::Color::clear());
  setAlpha(0);

  pLabel_ = std::make_shared<ui::Label>(bounds());
  pLabel_->setTextAlignment(gfx::TextAlignment::Center);
  pLabel_->setNumberOfLines(2);
  pLabel_->setTextColor(gfx::Color::white());
  pLabel_->setFont(messageFont());
  pLabel_->setBackgroundColor(gfx::Color::clear());
  pLabel_->setAdjustsFontSizeToFitWidth(false);
  pLabel_->setText(nsShowMsg_);
  addSubview(pLabel_);

  pIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  pIndicator_->startAnimating();
  addSubview(pIndicator_);

  // The view has no superview yet at this point, so the turn works on the frame passed in.
  setTransformForCurrentOrientation(false);
}

qzrUIProgressView::~qzrUIProgressView() { qzrdelegate_.reset(); }

void qzrUIProgressView::setTransformForCurrentOrientation(bool animate) {
  if (View* parent = superview()) {
    setBounds(parent->bounds());
    setNeedsDisplay();
  }
  const ui::InterfaceOrientation o = ui::Application::shared().statusBarOrientation();
  double angle = 0;
  if (ui::isLandscape(o)) {
    // From version 8 on the window turns with the interface: no turn of our own.
    gfx::Rect b = bounds();
    // Swaps the sides, so 320 by 480 becomes 480 by 320. Once there is a superview, layoutSubviews
    // sets the frame from the parent's bounds again.
    setBounds(gfx::Rect(b.origin.x, b.origin.y, b.size.height, b.size.width));
  } else if (o == ui::InterfaceOrientation::PortraitUpsideDown) {
    angle = M_PI;
  }
  // The angle is still 0 for portrait and landscape, which gives the identity; only the
  // upside-down portrait makes a half turn.
  rotationTransform_ = gfx::AffineTransform::rotation(angle);
  if (animate) {
    ui::animate(0.3, [this] { setTransform(rotationTransform_); });
  } else {
    setTransform(rotationTransform_);
  }
}

void qzrUIProgressView::layoutSubviews() {
  if (View* parent = superview()) setFrame(parent->bounds());
  const double W = bounds().size.width, H = bounds().size.height;
  const double m = nMargin_;
  // Leaves room for two margins inside the panel and two outside. With W = 320 and m = 20 the
  // content gets at most 240, the panel at most 280, and 20 stays free on each side.
  const double maxW = W - 4 * m;

  double iw = pIndicator_->bounds().size.width, ih = pIndicator_->bounds().size.height;
  iw = std::min(iw, maxW);

  if (!pLabel_ || pLabel_->text().empty()) return;
  if (!gfx::FontMetrics::currentReady()) {
    // The first font set-up (font libraries, font configuration) takes tens of milliseconds:
    // it is made on a worker so that the main loop goes on (at start-up: the balancing
    // request and the links), and the indicator is laid out again when it is ready.
    if (fontsAwaited_) return;
    // Keeps it to one worker at a time. Layouts asked for meanwhile return early, and the later
    // run reads nsShowMsg_ afresh, so the latest message is the one laid out.
    fontsAwaited_ = true;
    // Weak, so that an indicator hidden while the worker runs can be released; the queued step
    // then finds nothing and stops.
    std::weak_ptr<qzrUIProgressView> weak = std::static_pointer_cast<qzrUIProgressView>(shared_from_this());
    sys::Queue::global()->async([weak] {
      gfx::FontMetrics::current();
      sys::MainLoop::shared().post([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->fontsAwaited_ = false;
        self->layoutSubviews();
        self->setNeedsDisplay();
      });
    });
    return;
  }

  gfx::Size measured = gfx::FontMetrics::current().measure(nsShowMsg_, messageFont());
  // A message wider than maxW is cut to that width and wraps. Two lines of height are reserved
  // below even for a short text.
  const double lw = std::min(measured.width, maxW);
  const double lh = measured.height;
  const double gap = (2 * lh > 0 && ih > 0) ? 5 : 0;

  const double panelW = std::max(iw, lw) + 2 * m;
  // With ih = 37, lh = 15, gap = 5 and m = 20 the height is 112. In H = 480 the panel starts at
  // 184, the spinner at 204 and the label at 246, which ends at 276, one margin above the panel's
  // bottom at 296.
  const double panelH = ih + 2 * lh + gap + 2 * m;
  const double y = roundPoint((H - panelH) / 2) + m;

  pIndicator_->setFrame(gfx::Rect(roundPoint((W - iw) / 2), y, iw, ih));
  pLabel_->setFrame(gfx::Rect(roundPoint((W - lw) / 2), y + ih + gap, lw, 2 * lh));
  pLabel_->setText(nsShowMsg_);
  szSize_ = gfx::Size(panelW, panelH);
}

gfx::Rect qzrUIProgressView::panelRect() const {
  const double W = bounds().size.width, H = bounds().size.height;
  return gfx::Rect(roundPoint((W - szSize_.width) / 2), roundPoint((H - szSize_.height) / 2), szSize_.width,
                   szSize_.height);
}

void qzrUIProgressView::drawRect(gfx::Context& context, gfx::Rect) {
  const gfx::Rect r = panelRect();
  const double radius = 10;
  context.setFillColor(gfx::Color::grey(0.2, 0.8));
  context.beginPath();
  // The path starts after the top left corner and goes round by the top right. Each arc begins
  // where the straight edge before it ends, and the path joins the two with a line.
  context.moveTo({r.minX() + radius, r.minY()});
  context.arc({r.maxX() - radius, r.minY() + radius}, radius, 3 * M_PI / 2, 0, true);
  context.arc({r.maxX() - radius, r.maxY() - radius}, radius, 0, M_PI / 2, true);
  context.arc({r.minX() + radius, r.maxY() - radius}, radius, M_PI / 2, M_PI, true);
  context.arc({r.minX() + radius, r.minY() + radius}, radius, M_PI, 3 * M_PI / 2, true);
  context.closePath();
  context.fillPath();
}

void qzrUIProgressView::touchesEnded(const ui::TouchSet&, const ui::Event&) {
  setAlpha(0);
  if (auto delegate = qzrdelegate_.lock()) {
    delegate->qzrUIProgressViewCancel(*this);
    // Cleared after the call, so a second tap tells nobody. A show made inside the callback is
    // queued and sets its delegate after this reset, so it is not lost.
    qzrdelegate_.reset();
  }
}
