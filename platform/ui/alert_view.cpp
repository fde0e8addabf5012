/*
 * Shows alerts and action sheets and records them. A show call leads to present(), which puts a
 * backdrop and the panel into the shared alert window, or to presentOver(), which puts both into a
 * page. A pressed button goes through pressButton(), which tells the delegate, runs the completion
 * and then dismisses the panel. The recorder holds shared pointers to the panels on show, so one
 * stays alive without its owner, and the panel shown last is the one Alerts::pressButton()
 * reaches.
 */
#include "platform/ui/alert_view.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
// history grows with each presentation until reset(); visible is in order of showing, with the top
// panel last. The window is made on first use.
struct AlertState {
  std::vector<std::shared_ptr<AlertBase>> history;
  std::vector<std::shared_ptr<AlertBase>> visible;
  std::shared_ptr<Window> window;
};
AlertState& state() {
  static AlertState s;
  return s;
}
const double kButtonHeight = 44;
}  // namespace

// ---- recorder

std::vector<std::shared_ptr<AlertBase>> Alerts::history() { return state().history; }
std::vector<std::shared_ptr<AlertBase>> Alerts::visible() { return state().visible; }
std::shared_ptr<AlertBase> Alerts::top() { return state().visible.empty() ? nullptr : state().visible.back(); }
std::shared_ptr<AlertView> Alerts::topAlert() { return std::dynamic_pointer_cast<AlertView>(top()); }
std::shared_ptr<ActionSheet> Alerts::topSheet() { return std::dynamic_pointer_cast<ActionSheet>(top()); }

bool Alerts::pressButton(long index) {
  auto a = top();
  // The index is checked here because AlertBase::pressButton() passes on what it gets: with two
  // buttons, 0 and 1 are accepted.
  if (!a || index < 0 || index >= a->numberOfButtons()) return false;
  a->pressButton(index);
  return true;
}

std::shared_ptr<Window> Alerts::window() {
  auto& s = state();
  if (!s.window) {
    s.window = std::make_shared<Window>(Device::current().screenBounds());
    s.window->setWindowLevel(WindowLevelAlert);
    // Clear, so that the dimming comes from the backdrop alone and a popped-over sheet leaves the
    // screen undimmed.
    s.window->setBackgroundColor(gfx::Color::clear());
  }
  return s.window;
}

void Alerts::reset() {
  auto& s = state();
  s.visible.clear();
  s.history.clear();
  // Hidden before it is released, since a caller of window() may still hold a pointer to it.
  if (s.window) s.window->setHidden(true);
  s.window.reset();
}

void Alerts::shown(const std::shared_ptr<AlertBase>& a) {
  auto& s = state();
  s.history.push_back(a);
  s.visible.push_back(a);
}

void Alerts::hidden(const AlertBase* a) {
  auto& s = state();
  s.visible.erase(std::remove_if(s.visible.begin(), s.visible.end(), [&](auto& v) { return v.get() == a; }),
                  s.visible.end());
  // The alert window goes once no alert is left in it (one over a page lies in that page): an
  // empty one would still take every touch.
  const bool inWindow = std::any_of(s.visible.begin(), s.visible.end(),
                                    [&](auto& v) { return s.window && v->superview() == s.window.get(); });
  if (!inWindow && s.window) s.window->setHidden(true);
}

// ---- shared base

// The layer over the screen under a panel: it holds the taps around the panel, and passes a
// tap on it to the panel's owner.
class AlertBase::Backdrop : public View {
public:
  explicit Backdrop(gfx::Rect frame) : View(frame) {}
  void touchesEnded(const TouchSet&, const Event&) override {
    if (tapped) tapped();
  }
  // Only the end of a touch counts as a tap; the other phases do nothing here.
  void touchesBegan(const TouchSet&, const Event&) override {}
  void touchesMoved(const TouchSet&, const Event&) override {}
  void touchesCancelled(const TouchSet&, const Event&) override {}
  std::function<void()> tapped;
};

AlertBase::AlertBase() {
  // Opaque: nothing blurs what lies under it, so a see-through panel would let the page show through.
  setBackgroundColor(gfx::Color::grey(0.97));
  layer().cornerRadius = 12;
  setClipsToBounds(true);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(gfx::Font::boldSystem(17));
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  addSubview(titleLabel_);
}

void AlertBase::setTitle(std::string t) {
  title_ = std::move(t);
  titleLabel_->setText(title_);
  setNeedsLayout();
}

// Returns the index of the new button, so a third button gets 2. All button views are made anew,
// so a pointer got from buttonView() must not be kept across this call.
long AlertBase::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  rebuildButtons();
  return numberOfButtons() - 1;
}

std::string AlertBase::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttons_[static_cast<std::size_t>(index)];
}

Button* AlertBase::buttonView(long index) const {
  if (index < 0 || index >= static_cast<long>(buttonViews_.size())) return nullptr;
  return buttonViews_[static_cast<std::size_t>(index)].get();
}

// Makes the views again from buttons_. cancelIndex_ has to be set before the call, because the
// bold font is chosen here; the constructors fill both first and call this once.
void AlertBase::rebuildButtons() {
  for (auto& b : buttonViews_) b->removeFromSuperview();
  buttonViews_.clear();
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto b = std::make_shared<Button>(ButtonType::System);
    b->setTitle(buttons_[i], ControlStateNormal);
    b->titleLabel()->setFont(static_cast<long>(i) == cancelIndex_ ? gfx::Font::boldSystem(17) : gfx::Font::system(17));
    long index = static_cast<long>(i);
    // The index is copied into the action, so each button reports its place in buttons_ wherever
    // layout puts it.
    b->addAction([this, index](Control&) { pressButton(index); }, ControlEventTouchUpInside);
    addSubview(b);
    buttonViews_.push_back(b);
  }
  setNeedsLayout();
}

void AlertBase::present() {
  // Showing a panel that is already up does nothing, so it is recorded once per presentation.
  if (visible_) return;
  auto self = std::static_pointer_cast<AlertBase>(sharedView());
  auto w = Alerts::window();
  // The window is kept between alerts, so its frame is brought up to the present screen size each
  // time.
  w->setFrame(Device::current().screenBounds());
  auto backdrop = std::dynamic_pointer_cast<Backdrop>(dimming_);
  if (!backdrop) {
    backdrop = std::make_shared<Backdrop>(w->bounds());
    dimming_ = backdrop;
  }
  dimming_->setFrame(w->bounds());
  // A sheet that pops over its anchor leaves the screen undimmed and lets a tap beside it cancel;
  // for other panels such a tap is swallowed.
  const bool over = popsOver();
  dimming_->setBackgroundColor(over ? gfx::Color::clear() : gfx::Color::grey(0, 0.4));
  std::weak_ptr<AlertBase> weak = self;
  // The panel owns the backdrop, which owns this closure; a strong pointer here would form a cycle
  // and keep the panel alive for good.
  backdrop->tapped = [weak, over] {
    if (auto panel = weak.lock(); panel && over) panel->pressButton(panel->cancelIndex_);
  };
  notifyWillPresent();
  // The backdrop goes in before placeIn() adds the panel, so the panel lies above it and gets its
  // own touches.
  w->addSubview(dimming_);
  placeIn(*w);
  w->setHidden(false);
  // Set before the delegate hears of the presentation, because a button pressed from that call
  // would otherwise be ignored.
  visible_ = true;
  Alerts::shown(self);
  layoutIfNeeded();
  notifyDidPresent();
}

void AlertBase::presentOver(View& page) {
  if (visible_) return;
  auto self = std::static_pointer_cast<AlertBase>(sharedView());
  auto backdrop = std::dynamic_pointer_cast<Backdrop>(dimming_);
  if (!backdrop) {
    backdrop = std::make_shared<Backdrop>(page.bounds());
    dimming_ = backdrop;
  }
  // The backdrop may be left from an earlier present(); over a page, taps around the panel do
  // nothing.
  backdrop->tapped = nullptr;
  dimming_->setFrame(page.bounds());
  // The backdrop follows the page when its size changes.
  dimming_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  dimming_->setBackgroundColor(gfx::Color::grey(0, 0.4));
  notifyWillPresent();
  page.addSubview(dimming_);
  // Called directly because the centring below needs the final height.
  layoutSubviews();
  const gfx::Rect b = page.bounds();
  const gfx::Size size = bounds().size;
  // Rounded to whole units: a panel of 270 x 151 in a page of 320 x 480 lands at x 25 and y 165,
  // from 164.5.
  setFrame(gfx::Rect(std::round((b.size.width - size.width) / 2), std::round((b.size.height - size.height) / 2),
                     size.width, size.height));
  // With all four margins flexible the panel stays centred as the page changes size.
  setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin |
                      AutoresizingFlexibleBottomMargin);
  page.addSubview(self);
  visible_ = true;
  Alerts::shown(self);
  layoutIfNeeded();
  notifyDidPresent();
}

void AlertBase::pressButton(long index) {
  if (!visible_) return;
  // Keeps the panel alive to the end of the method, whatever the delegate or the completion lets
  // go of.
  auto keep = weak_from_this().lock();
  notifyClicked(index);
  if (completion_) {
    // Moved out before it runs, so the completion is called once even if it presses a button
    // itself.
    auto done = std::move(completion_);
    completion_ = nullptr;
    done(index);
  }
  // Does nothing when the delegate or the completion has already dismissed the panel.
  dismissWithClickedButtonIndex(index, true);
}

void AlertBase::dismissWithClickedButtonIndex(long index, bool) {
  if (!visible_) return;
  // Alerts::hidden() drops the recorder's pointer, which may be the last one, and the delegate is
  // still to be told after that.
  auto keep = weak_from_this().lock();
  notifyWillDismiss(index);
  // Cleared before the final notification, so a delegate may show the same panel again from there.
  visible_ = false;
  removeFromSuperview();
  if (dimming_) dimming_->removeFromSuperview();
  Alerts::hidden(this);
  notifyDidDismiss(index);
}

void AlertBase::layoutSubviews() {}

// ---- alert view

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : delegate_(std::move(delegate)) {
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setFont(gfx::Font::system(13));
  messageLabel_->setTextAlignment(gfx::TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  addSubview(messageLabel_);
  setTitle(std::move(title));
  setMessage(std::move(message));
  // The cancel button comes first: with "No" as cancel and "Yes" as the other, the indexes are 0
  // and 1. Without a cancel title the other buttons start at 0.
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    cancelIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(t);
  rebuildButtons();
}

void AlertView::setMessage(std::string m) {
  message_ = std::move(m);
  messageLabel_->setText(message_);
  setNeedsLayout();
}

// Replaces the fields, so typed text is lost and pointers from textFieldAtIndex() must not be kept
// across the call.
void AlertView::setAlertViewStyle(AlertViewStyle s) {
  style_ = s;
  for (auto& f : fields_) f->removeFromSuperview();
  fields_.clear();
  int count = s == AlertViewStyle::Default ? 0 : s == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    auto f = std::make_shared<TextField>();
    f->setBorderStyle(TextBorderStyle::Line);
    f->setFont(gfx::Font::system(13));
    // For a login only the second field, the password, hides its text.
    f->setSecureTextEntry(s == AlertViewStyle::SecureTextInput || (s == AlertViewStyle::LoginAndPasswordInput && i == 1));
    addSubview(f);
    fields_.push_back(f);
  }
  setNeedsLayout();
}

TextField* AlertView::textFieldAtIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(fields_.size())) return nullptr;
  return fields_[static_cast<std::size_t>(index)].get();
}

void AlertView::show() { present(); }

void AlertView::showOverPage(View& page) {
  overPage_ = true;
  constexpr double kMargin = 16;
  // Has to be set before presentOver(), whose layout reads it. A page 480 high gives a limit of
  // 448.
  heightLimit_ = std::max(0.0, page.bounds().size.height - 2 * kMargin);
  presentOver(page);
}

void AlertView::placeIn(Window& w) {
  // The height comes from the texts and buttons, so layout runs before the panel is centred.
  layoutSubviews();
  gfx::Rect b = w.bounds();
  double h = bounds().size.height;
  setFrame(gfx::Rect((b.size.width - kWidth) / 2, (b.size.height - h) / 2, kWidth, h));
  w.addSubview(sharedView());
}

// Stacks title, message, fields and buttons from the top, with y as the running edge, then makes
// the panel as high as y ends up.
void AlertView::layoutSubviews() {
  const auto& m = gfx::FontMetrics::current();
  double inner = kWidth - 32;
  double y = 20;
  double th = title_.empty() ? 0 : m.wrappedHeight(title_, titleLabel_->font(), inner);
  titleLabel_->setFrame(gfx::Rect(16, y, inner, th));
  y += th + (th > 0 ? 4 : 0);
  double mh = message_.empty() ? 0 : m.wrappedHeight(message_, messageLabel_->font(), inner);
  if (heightLimit_ > 0) {
    // Over a page: what the title, fields and buttons leave, at least one line.
    const std::size_t n = buttonViews_.size();
    const double rows = n == 2 ? 1 : static_cast<double>(n);
    // Everything but the message: the part above it, the gap below it, the fields and the button
    // rows.
    const double rest = y + 16 + 30 * static_cast<double>(fields_.size()) + rows * kButtonHeight;
    // With y at 45, no fields and two buttons, rest is 45 + 16 + 44 = 105, so a limit of 448
    // leaves the message 343. The second term wins when less than a line is left, and keeps an
    // empty message at 0.
    mh = std::max(std::min(mh, heightLimit_ - rest), std::min(mh, m.lineHeight(messageLabel_->font())));
  }
  messageLabel_->setFrame(gfx::Rect(16, y, inner, mh));
  y += mh + 16;
  for (auto& f : fields_) {
    f->setFrame(gfx::Rect(16, y, inner, 24));
    y += 30;
  }
  // Two buttons share a row; otherwise one row each, cancel last.
  std::size_t n = buttonViews_.size();
  if (n == 2) {
    buttonViews_[0]->setFrame(gfx::Rect(0, y, kWidth / 2, kButtonHeight));
    buttonViews_[1]->setFrame(gfx::Rect(kWidth / 2, y, kWidth / 2, kButtonHeight));
    y += kButtonHeight;
  } else {
    // Three buttons with cancel at 0 are placed in the order 1, 2, 0; their indexes do not change.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i) {
      if (static_cast<long>(i) != cancelIndex_) order.push_back(i);
    }
    if (cancelIndex_ >= 0 && cancelIndex_ < static_cast<long>(n)) order.push_back(static_cast<std::size_t>(cancelIndex_));
    for (std::size_t i : order) {
      buttonViews_[i]->setFrame(gfx::Rect(0, y, kWidth, kButtonHeight));
      y += kButtonHeight;
    }
  }
  gfx::Rect f = frame();
  if (f.size.height != y) {
    // Keeping the centre makes the panel grow both ways: 40 more in height moves the top up by 20.
    gfx::Point c = center();
    setBounds(gfx::Rect(0, 0, kWidth, y));
    setCenter(c);
  }
}

void AlertView::drawRect(gfx::Context& ctx, gfx::Rect) {
  ctx.setFillColor(gfx::Color::grey(0.8));
  for (auto& b : buttonViews_) {
    gfx::Rect f = b->frame();
    ctx.fillRect(gfx::Rect(0, f.origin.y, bounds().size.width, 0.5));
    // Only the right one of two buttons in a row has x above 0, so this draws the line between
    // them.
    if (f.origin.x > 0) ctx.fillRect(gfx::Rect(f.origin.x, f.origin.y, 0.5, f.size.height));
  }
}

// The delegate is held weakly; once it is gone, these notifications are dropped and the panel
// works on.
void AlertView::notifyClicked(long i) { if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, i); }
void AlertView::notifyWillPresent() { if (auto d = delegate_.lock()) d->willPresentAlertView(*this); }
void AlertView::notifyDidPresent() { if (auto d = delegate_.lock()) d->didPresentAlertView(*this); }
void AlertView::notifyWillDismiss(long i) { if (auto d = delegate_.lock()) d->willDismissWithButtonIndex(*this, i); }
void AlertView::notifyDidDismiss(long i) { if (auto d = delegate_.lock()) d->didDismissWithButtonIndex(*this, i); }

// ---- action sheet

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : delegate_(std::move(delegate)) {
  titleLabel_->setFont(gfx::Font::system(13));
  titleLabel_->setTextColor(gfx::Color::grey(0.5));
  setTitle(std::move(title));
  // Indexes run destructive, others, cancel: with one destructive, two others and a cancel button
  // they are 0, 1 and 2, and 3.
  if (destructiveButtonTitle) {
    buttons_.push_back(*destructiveButtonTitle);
    destructiveIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(t);
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    cancelIndex_ = numberOfButtons() - 1;
  }
  rebuildButtons();
  // Must follow rebuildButtons(), which makes the views; the destructive button is the first of
  // them.
  if (destructiveIndex_ >= 0) buttonViews_[0]->setTitleColor(gfx::Color::red(), ControlStateNormal);
}

void ActionSheet::showInView(View* view) {
  anchor_ = SheetAnchor::View;
  // Stored before present(), which leads to placeIn(); a null view gives an empty rect.
  anchorRect_ = view ? view->convertRectTo(view->bounds(), nullptr) : gfx::Rect();
  present();
}

void ActionSheet::showFromToolbar(View* toolbar) {
  anchor_ = SheetAnchor::Toolbar;
  anchorRect_ = toolbar ? toolbar->convertRectTo(toolbar->bounds(), nullptr) : gfx::Rect();
  present();
}

void ActionSheet::showFromTabBar(View* tabBar) {
  anchor_ = SheetAnchor::TabBar;
  anchorRect_ = tabBar ? tabBar->convertRectTo(tabBar->bounds(), nullptr) : gfx::Rect();
  present();
}

void ActionSheet::showFromRect(gfx::Rect rect, View* inView, bool) {
  anchor_ = SheetAnchor::Rect;
  // The rect is in the coordinates of inView; without a view it is used as given.
  anchorRect_ = inView ? inView->convertRectTo(rect, nullptr) : rect;
  present();
}

void ActionSheet::showFromBarButtonItem(const BarButtonItem*, bool) {
  anchor_ = SheetAnchor::BarButtonItem;
  present();
}

// Decides the placement in placeIn() as well as the backdrop's colour and taps in present().
bool ActionSheet::popsOver() const { return Device::current().isPad() && anchor_ == SheetAnchor::Rect; }

void ActionSheet::placeIn(Window& w) {
  gfx::Rect b = w.bounds();
  double width = Device::current().isPad() ? 300 : b.size.width - 16;
  // The width goes in before layout, because the title wraps to it and so sets the height.
  setBounds(gfx::Rect(0, 0, width, bounds().size.height));
  layoutSubviews();
  double h = bounds().size.height;
  if (popsOver()) {
    // Under the anchor, or over it where there is no room under it, within what the
    // application's window keeps in sight (the status bar and a tab bar along the foot stay).
    const Window* app = Application::shared().keyWindow();
    const gfx::Rect area = app && app != &w ? PopoverController::keptArea(*app) : b;
    // Keeps 8 units from both sides: in a window 768 wide, an anchor centred at 20 would give -130
    // and gets 8, and x never passes 460.
    double x = std::clamp(anchorRect_.midX() - width / 2, 8.0, b.size.width - width - 8);
    double y = anchorRect_.maxY() + 8;
    // With the area ending at 1024, an anchor from 900 to 944 and a height of 200, y would be 952
    // and the foot 1152, so the sheet moves above, to 692.
    if (y + h > area.maxY()) y = std::max(area.minY(), anchorRect_.minY() - 8 - h);
    setFrame(gfx::Rect(x, y, width, h));
  } else if (Device::current().isPad()) {
    setFrame(gfx::Rect((b.size.width - width) / 2, (b.size.height - h) / 2, width, h));
  } else {
    // Eight units are left at the sides and the foot: in a window 480 high, a sheet of 200 starts
    // at 272.
    setFrame(gfx::Rect(8, b.size.height - h - 8, width, h));
  }
  w.addSubview(sharedView());
}

void ActionSheet::layoutSubviews() {
  const auto& m = gfx::FontMetrics::current();
  double width = bounds().size.width;
  double y = 0;
  if (!title_.empty()) {
    double th = m.wrappedHeight(title_, titleLabel_->font(), width - 32);
    titleLabel_->setFrame(gfx::Rect(16, 14, width - 32, th));
    // The title's height plus 14 above and 14 below; without a title the first button starts at
    // the top edge.
    y = th + 28;
  }
  for (std::size_t i = 0; i < buttonViews_.size(); ++i) {
    if (static_cast<long>(i) == cancelIndex_) continue;
    buttonViews_[i]->setFrame(gfx::Rect(0, y, width, kButtonHeight + 13));
    y += kButtonHeight + 13;
  }
  // Cancel is placed last and set apart by a gap, even if a button added later has a higher index.
  if (cancelIndex_ >= 0 && cancelIndex_ < static_cast<long>(buttonViews_.size())) {
    y += 8;
    buttonViews_[static_cast<std::size_t>(cancelIndex_)]->setFrame(gfx::Rect(0, y, width, kButtonHeight + 13));
    y += kButtonHeight + 13;
  }
  // A view its owner adds to the sheet (a date picker) is part of it: the sheet holds it whole.
  for (const auto& sub : subviews()) {
    const bool own = sub == titleLabel_ || std::find(buttonViews_.begin(), buttonViews_.end(), sub) != buttonViews_.end();
    // With buttons ending at 171 and an added view ending at 230, the sheet becomes 230 high.
    // Hidden views take no room.
    if (!own && !sub->isHidden()) y = std::max(y, sub->frame().maxY());
  }
  if (bounds().size.height != y) {
    gfx::Point c = center();
    double oldH = bounds().size.height;
    setBounds(gfx::Rect(0, 0, width, y));
    // Moving the centre by half the change keeps the top edge still: from 100 to 140 high, the
    // centre goes down by 20.
    setCenter({c.x, c.y + (y - oldH) / 2});
  }
}

void ActionSheet::drawRect(gfx::Context& ctx, gfx::Rect) {
  ctx.setFillColor(gfx::Color::grey(0.8));
  // A thin line along the top of each button, taken from the frames that layout has set.
  for (auto& b : buttonViews_) ctx.fillRect(gfx::Rect(0, b->frame().origin.y, bounds().size.width, 0.5));
}

void ActionSheet::notifyClicked(long i) { if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, i); }
void ActionSheet::notifyWillPresent() { if (auto d = delegate_.lock()) d->willPresentActionSheet(*this); }
void ActionSheet::notifyDidPresent() { if (auto d = delegate_.lock()) d->didPresentActionSheet(*this); }
void ActionSheet::notifyWillDismiss(long i) { if (auto d = delegate_.lock()) d->willDismissWithButtonIndex(*this, i); }
void ActionSheet::notifyDidDismiss(long i) { if (auto d = delegate_.lock()) d->didDismissWithButtonIndex(*this, i); }

}  // namespace ui
