/*
 * Keeps a text, its attribute runs and the scrollable content height in step. Inserted, deleted
 * and replaced text goes through edit(), which asks the delegate, changes the buffer, shifts the
 * runs and then announces the change, while setText() skips the delegate and drops the runs.
 * Ranges arrive in UTF-16 units but runs are held in byte offsets, so a range is converted against
 * the text it refers to. Gaining and losing focus switches editing_, without which edit() refuses
 * to work.
 */
#include "platform/ui/text_view.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/context.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/text.h"

namespace ui {

namespace {
void postFor(const char* name, TextView& view) {
  // The lock fails for a view that no shared_ptr owns; the notification then goes out without a
  // sender.
  std::shared_ptr<sys::Object> self = view.weak_from_this().lock();
  if (self) sys::NotificationCenter::shared().post(name, sys::Param(self));
  else sys::NotificationCenter::shared().post(name);
}
}  // namespace

TextView::TextView() : TextView(gfx::Rect()) {}

TextView::TextView(gfx::Rect frame) : ScrollView(frame) {
  setBackgroundColor(gfx::Color::white());
  setAlwaysBounceVertical(true);
}

void TextView::setText(std::string text) {
  buffer_.setText(std::move(text));
  runs_.clear();
  updateContentSize();
  setNeedsDisplay();
}

bool TextView::addTextAttributes(const gfx::TextAttributes& attributes, TextRange range) {
  const std::string& t = buffer_.text();
  // A range may end exactly at the end of the text: with 5 units, {3, 2} passes and {3, 3} is
  // refused.
  if (range.location + range.length > sys::utf16Length(t)) return false;
  const std::size_t start = sys::utf16ToByteOffset(t, range.location);
  const std::size_t end = sys::utf16ToByteOffset(t, range.location + range.length);
  gfx::addTextAttributes(runs_, start, end - start, attributes);
  setNeedsDisplay();
  return true;
}

void TextView::setFont(gfx::Font f) {
  font_ = std::move(f);
  updateContentSize();
}

void TextView::setEditable(bool v) {
  editable_ = v;
  if (!v && isFirstResponder()) resignFirstResponder();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
  textDelegate_ = d;
  // The base class keeps its own weak link for the scrolling callbacks. Neither link owns the
  // delegate, so the caller must keep it alive.
  std::weak_ptr<ScrollViewDelegate> sd = d.lock();
  ScrollView::setDelegate(sd);
}

double TextView::textWidth() const {
  // With the default insets and padding, a width of 320 leaves 310; a view narrower than its
  // margins gives 0, not a negative width.
  return std::max(0.0, bounds().size.width - containerInset_.left - containerInset_.right - 2 * padding_);
}

double TextView::textHeight() const {
  const auto& m = gfx::FontMetrics::current();
  // Empty text still counts as one line here, though numberOfLines() reports 0 for it.
  double h = buffer_.text().empty() ? m.lineHeight(font_)
                                    : m.wrappedHeight(buffer_.text(), font_, textWidth(), gfx::LineBreakMode::WordWrap);
  return containerInset_.top + h + containerInset_.bottom;
}

long TextView::numberOfLines() const {
  const auto& m = gfx::FontMetrics::current();
  if (buffer_.text().empty()) return 0;
  double lh = m.lineHeight(font_);
  // Rounding absorbs floating-point error in the division, so 44.99 / 15 still gives 3 lines.
  return lh > 0 ? std::lround(m.wrappedHeight(buffer_.text(), font_, textWidth(), gfx::LineBreakMode::WordWrap) / lh) : 0;
}

void TextView::updateContentSize() { setContentSize({bounds().size.width, textHeight()}); }

void TextView::setFrame(gfx::Rect frame) {
  // The base call comes first because the text is wrapped again to the new bounds.
  ScrollView::setFrame(frame);
  updateContentSize();
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto d = textDelegate_.lock()) {
    // Only an explicit false is a veto; an empty answer lets editing begin.
    if (auto answer = d->textViewShouldBeginEditing(*this); answer && !*answer) return false;
  }
  return ScrollView::becomeFirstResponder();
}

bool TextView::canResignFirstResponder() const {
  if (auto d = textDelegate_.lock()) {
    if (auto answer = d->textViewShouldEndEditing(const_cast<TextView&>(*this)); answer && !*answer) return false;
  }
  return true;
}

void TextView::didBecomeFirstResponder() {
  // A delegate may drop the last owner of the view, so this reference keeps it alive until the
  // notification is posted.
  auto keep = weak_from_this().lock();
  // Set before the delegate is told, so that it can already insert text from its callback.
  editing_ = true;
  if (auto d = textDelegate_.lock()) d->textViewDidBeginEditing(*this);
  postFor(TextViewTextDidBeginEditingNotification, *this);
}

void TextView::didResignFirstResponder() {
  auto keep = weak_from_this().lock();
  editing_ = false;
  if (auto d = textDelegate_.lock()) d->textViewDidEndEditing(*this);
  postFor(TextViewTextDidEndEditingNotification, *this);
}

bool TextView::edit(TextRange range, const std::string& text) {
  if (!editing_) return false;
  auto keep = weak_from_this().lock();
  auto d = textDelegate_.lock();
  if (d) {
    if (auto answer = d->shouldChangeTextInRange(*this, range, text); answer && !*answer) return false;
  }
  const std::string& before = buffer_.text();
  // Both offsets must be taken before the buffer changes, since the runs still describe the old
  // bytes. Replacing the first unit of UTF-8 "éa" with "xyz" gives start 0, 2 bytes removed and 3
  // added.
  const std::size_t start = sys::utf16ToByteOffset(before, range.location);
  const std::size_t removed = sys::utf16ToByteOffset(before, range.location + range.length) - start;
  buffer_.replace(range, text);
  gfx::replaceInTextRuns(runs_, start, removed, text.size());
  updateContentSize();
  setNeedsDisplay();
  if (d) d->textViewDidChange(*this);
  postFor(TextViewTextDidChangeNotification, *this);
  return true;
}

bool TextView::insertText(const std::string& text) { return edit(buffer_.insertionRange(), text); }

bool TextView::deleteBackward() {
  TextRange r = buffer_.backwardDeletionRange();
  // With nothing to delete, the delegate is not asked and no change is announced.
  if (r.length == 0) return false;
  return edit(r, "");
}

bool TextView::replaceRange(TextRange range, const std::string& text) { return edit(range, text); }

void TextView::drawRect(gfx::Context& ctx, gfx::Rect rect) {
  std::string shown = buffer_.text();
  if (traits_.secureTextEntry) {
    shown.clear();
    // One bullet stands for each UTF-16 unit, so a character outside the basic plane shows as two.
    for (std::size_t i = 0, n = sys::utf16Length(buffer_.text()); i < n; ++i) shown += "\u2022";
  }
  gfx::TextOptions o;
  o.alignment = alignment_;
  o.lineBreak = gfx::LineBreakMode::WordWrap;
  if (!traits_.secureTextEntry) o.runs = runs_;  // bullets have no runs
  ctx.setFillColor(textColor_);
  gfx::Rect r(containerInset_.left + padding_, containerInset_.top, textWidth(),
              std::max(0.0, contentSize().height - containerInset_.top - containerInset_.bottom));
  ctx.drawText(shown, r, font_, o);
  ScrollView::drawRect(ctx, rect);
}

void TextView::touchesEnded(const TouchSet& touches, const Event&) {
  if (editable_) becomeFirstResponder();
}

}  // namespace ui
