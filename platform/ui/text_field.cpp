/*
 * Runs a one-line editor: input becomes a range in the text buffer, the delegate may refuse it,
 * and an accepted change is redrawn, sent to the control's targets and posted as a notification.
 * Typing, deleting and range replacement meet in edit, which works only while editing_ is set;
 * setText and clear write to the buffer directly. Gaining and losing first responder status switch
 * editing_, which in turn decides the side views, the clear button and the text rectangle.
 */
#include "platform/ui/text_field.h"

#include <algorithm>

#include "platform/gfx/context.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/text.h"
#include "platform/ui/keyboard.h"

namespace ui {

namespace {
// A field not owned by a shared pointer cannot be passed along, so its notification goes out
// without a sender.
void postFor(const char* name, TextField& field) {
  std::shared_ptr<sys::Object> self = field.weak_from_this().lock();
  if (self) sys::NotificationCenter::shared().post(name, sys::Param(self));
  else sys::NotificationCenter::shared().post(name);
}
}  // namespace

TextField::TextField() : TextField(gfx::Rect()) {}

TextField::TextField(gfx::Rect frame) : Control(frame) {
  setOpaque(false);
  setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

void TextField::setText(std::string text) {
  buffer_.setText(std::move(text));
  setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
  // The old view leaves the hierarchy before its pointer is replaced. Passing null therefore just
  // removes it.
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(v);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> v) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(v);
  if (rightView_) addSubview(rightView_);
  setNeedsLayout();
}

void TextField::reloadInputViews() {
  // Names the field as both old and new responder, since focus stays put and only the input view
  // differs.
  if (isFirstResponder()) Keyboard::responderChanged(this, this);
}

bool TextField::shows(TextFieldViewMode mode) const {
  switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
  }
  return false;
}

bool TextField::isClearButtonShown() const { return hasText() && shows(clearMode_); }

bool TextField::canBecomeFirstResponder() const { return isEnabled() && !isHidden(); }

bool TextField::becomeFirstResponder() {
  // A field that already has focus succeeds at once, so the delegate is not asked a second time.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto d = delegate_.lock()) {
    // Only an explicit false refuses; an empty answer lets editing begin. The other delegate
    // questions are tested the same way.
    if (auto answer = d->textFieldShouldBeginEditing(*this); answer && !*answer) return false;
  }
  return Control::becomeFirstResponder();
}

bool TextField::canResignFirstResponder() const {
  if (auto d = delegate_.lock()) {
    // The delegate takes a non-const field, hence the cast. Merely asking whether the field can
    // resign runs delegate code.
    if (auto answer = d->textFieldShouldEndEditing(const_cast<TextField&>(*this)); answer && !*answer) return false;
  }
  return true;
}

void TextField::didBecomeFirstResponder() {
  // Keeps a shared field alive to the end of the method, even if a callback drops its last owner.
  auto keep = weak_from_this().lock();
  editing_ = true;
  // Empties the buffer before any callback runs, so listeners see the cleared text. No change
  // event or notification is sent for it.
  if (clearsOnBegin_) buffer_.setText("");
  // Side views may depend on editing_, so their visibility is worked out again after the flag
  // changes.
  setNeedsLayout();
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
  postFor(TextFieldTextDidBeginEditingNotification, *this);
}

void TextField::didResignFirstResponder() {
  auto keep = weak_from_this().lock();
  editing_ = false;
  setNeedsLayout();
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
  postFor(TextFieldTextDidEndEditingNotification, *this);
}

bool TextField::edit(TextRange range, const std::string& text) {
  if (!editing_) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) {
    // Asked while the buffer still holds the old text, so the delegate can work out the result
    // from the range and replacement.
    if (auto answer = d->shouldChangeCharactersInRange(*this, range, text); answer && !*answer) return false;
  }
  buffer_.replace(range, text);
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingChanged);
  postFor(TextFieldTextDidChangeNotification, *this);
  return true;
}

bool TextField::insertText(const std::string& text) {
  // Only a lone newline acts as the return key; a longer string containing one is inserted as
  // text.
  if (text == "\n") return pressReturn();
  return edit(buffer_.insertionRange(), text);
}

bool TextField::deleteBackward() {
  TextRange r = buffer_.backwardDeletionRange();
  // At the start of the text there is nothing to remove, so the delegate is not asked.
  if (r.length == 0) return false;
  return edit(r, "");
}

bool TextField::replaceRange(TextRange range, const std::string& text) { return edit(range, text); }

bool TextField::clear() {
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) {
    if (auto answer = d->textFieldShouldClear(*this); answer && !*answer) return false;
  }
  // Clearing an empty field succeeds once the delegate agrees, but sends no event, since nothing
  // changed.
  if (!hasText()) return true;
  buffer_.setText("");
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingChanged);
  postFor(TextFieldTextDidChangeNotification, *this);
  return true;
}

bool TextField::pressReturn() {
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) {
    if (auto answer = d->textFieldShouldReturn(*this); answer && !*answer) return false;
  }
  // Counted before sending, because an action could add or remove targets. The field gives up
  // focus only if something listens for this event.
  bool dismisses = targetActionCount(ControlEventEditingDidEndOnExit) > 0;
  sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
  if (dismisses) resignFirstResponder();
  return true;
}

std::string TextField::displayText() const {
  if (!traits_.secureTextEntry) return buffer_.text();
  std::string dots;
  // One bullet for each UTF-16 unit, so an emoji outside the basic plane shows as two.
  for (std::size_t i = 0, n = sys::utf16Length(buffer_.text()); i < n; ++i) dots += "\u2022";
  return dots;
}

gfx::Rect TextField::textRectForBounds(gfx::Rect b) const {
  // A visible side view replaces the border inset with its own width. For a bordered field 200
  // wide with only the clear button showing, left is 7 and right is 24, leaving 169 for text.
  double left = borderStyle_ == TextBorderStyle::None ? 0 : 7;
  double right = left;
  if (leftView_ && shows(leftMode_)) left = leftView_->frame().size.width;
  if (rightView_ && shows(rightMode_)) right = rightView_->frame().size.width;
  else if (isClearButtonShown()) right = 24;
  return gfx::Rect(b.origin.x + left, b.origin.y, std::max(0.0, b.size.width - left - right), b.size.height);
}

gfx::Rect TextField::clearButtonRectForBounds(gfx::Rect b) const {
  // For bounds of 200 by 30 the button is at x 178 and y 5.5, which leaves 3 points to the right
  // edge.
  return gfx::Rect(b.maxX() - 22, b.midY() - 9.5, 19, 19);
}

void TextField::layoutSubviews() {
  gfx::Rect b = bounds();
  if (leftView_) {
    gfx::Rect f = leftView_->frame();
    leftView_->setFrame(gfx::Rect(0, (b.size.height - f.size.height) / 2, f.size.width, f.size.height));
    // Views are hidden and not removed, so a mode change only needs another layout pass.
    leftView_->setHidden(!shows(leftMode_));
  }
  if (rightView_) {
    gfx::Rect f = rightView_->frame();
    rightView_->setFrame(gfx::Rect(b.size.width - f.size.width, (b.size.height - f.size.height) / 2,
                                   f.size.width, f.size.height));
    rightView_->setHidden(!shows(rightMode_));
  }
}

void TextField::drawTextInRect(gfx::Context& ctx, gfx::Rect rect) {
  const auto& m = gfx::FontMetrics::current();
  double h = m.lineHeight(font_);
  gfx::TextOptions o;
  o.alignment = alignment_;
  o.lineBreak = gfx::LineBreakMode::Clip;
  if (adjusts_ && minimumFontSize_ > 0) o.minimumFontSize = minimumFontSize_;
  ctx.setFillColor(isEnabled() ? textColor_ : gfx::dimmedOn(textColor_, backgroundBehind(*this)));
  // Centres the line vertically: a 20-point line in a 30-point rectangle starts 5 points down.
  ctx.drawText(displayText(), gfx::Point{rect.origin.x, rect.origin.y + (rect.size.height - h) / 2},
               rect.size.width, font_, o);
}

void TextField::drawPlaceholderInRect(gfx::Context& ctx, gfx::Rect rect) {
  const auto& m = gfx::FontMetrics::current();
  double h = m.lineHeight(font_);
  gfx::TextOptions o;
  o.alignment = alignment_;
  o.lineBreak = gfx::LineBreakMode::TruncatingTail;
  // The hint shrinks as the text does before it is truncated.
  if (adjusts_ && minimumFontSize_ > 0) o.minimumFontSize = minimumFontSize_;
  ctx.setFillColor(gfx::Color::placeholderGrey());
  ctx.drawText(placeholder_, gfx::Point{rect.origin.x, rect.origin.y + (rect.size.height - h) / 2},
               rect.size.width, font_, o);
}

void TextField::drawRect(gfx::Context& ctx, gfx::Rect) {
  gfx::Rect b = bounds();
  switch (borderStyle_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
      ctx.setStrokeColor(gfx::Color::grey(borderStyle_ == TextBorderStyle::Line ? 0 : 0.5));
      ctx.setLineWidth(1);
      // The half-point inset keeps the 1-point stroke, which is centred on its path, inside the
      // bounds.
      ctx.strokeRect(b.inset(0.5, 0.5));
      break;
    case TextBorderStyle::RoundedRect:
      ctx.setFillColor(gfx::Color::white());
      ctx.addRoundedRect(b.inset(0.5, 0.5), 5);
      ctx.fillPath();
      ctx.setStrokeColor(gfx::Color::grey(0.8));
      ctx.setLineWidth(1);
      ctx.addRoundedRect(b.inset(0.5, 0.5), 5);
      ctx.strokePath();
      break;
  }
  if (hasText()) drawTextInRect(ctx, editing_ ? editingRectForBounds(b) : textRectForBounds(b));
  else if (!placeholder_.empty()) drawPlaceholderInRect(ctx, placeholderRectForBounds(b));
  // A visible right view takes the place of the clear button.
  if (isClearButtonShown() && !(rightView_ && shows(rightMode_))) {
    gfx::Rect r = clearButtonRectForBounds(b);
    ctx.setFillColor(gfx::Color::grey(0.7));
    ctx.fillEllipse(r);
    ctx.setStrokeColor(gfx::Color::white());
    ctx.setLineWidth(1.5);
    ctx.strokeLine({r.midX() - 3.5, r.midY() - 3.5}, {r.midX() + 3.5, r.midY() + 3.5});
    ctx.strokeLine({r.midX() + 3.5, r.midY() - 3.5}, {r.midX() - 3.5, r.midY() + 3.5});
  }
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
  Control::touchesEnded(touches, event);
  if (touches.empty() || !isEnabled()) return;
  gfx::Point p = touches.front()->locationInView(this);
  // The button clears only during editing; otherwise a tap there falls through and starts editing.
  if (editing_ && isClearButtonShown() && clearButtonRectForBounds(bounds()).contains(p)) {
    clear();
    return;
  }
  if (bounds().contains(p)) becomeFirstResponder();
}

}  // namespace ui
