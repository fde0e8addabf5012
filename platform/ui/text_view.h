// ui::TextView: scrollable multi-line text, editable or not, with attribute runs (colours,
// underline) over parts of it. Its content height follows the wrapped text; edits go
// through the delegate and post the text-did-change notification.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/text_attributes.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_buffer.h"
#include "platform/ui/text_field.h"

namespace ui {

class TextView;

inline constexpr const char* TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class TextViewDelegate : public ScrollViewDelegate {
public:
  virtual std::optional<bool> textViewShouldBeginEditing(TextView&) { return {}; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual std::optional<bool> textViewShouldEndEditing(TextView&) { return {}; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual std::optional<bool> shouldChangeTextInRange(TextView&, TextRange, const std::string&) { return {}; }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView {
public:
  TextView();
  explicit TextView(gfx::Rect frame);
  std::string className() const override { return "UITextView"; }

  const std::string& text() const { return buffer_.text(); }
  // Replaces the text; its attribute runs go with the old text.
  void setText(std::string text);
  // The attribute runs, over bytes of text(); edits move them along.
  const gfx::TextRuns& attributeRuns() const { return runs_; }
  // Adds attributes over a range in UTF-16 units (each given attribute replaces the same one
  // there); false, changing nothing, for a range that reaches past the text.
  bool addTextAttributes(const gfx::TextAttributes& attributes, TextRange range);
  const gfx::Font& font() const { return font_; }
  void setFont(gfx::Font f);
  const gfx::Color& textColor() const { return textColor_; }
  void setTextColor(gfx::Color c) { textColor_ = std::move(c); setNeedsDisplay(); }
  gfx::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(gfx::TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
  bool isEditable() const { return editable_; }
  void setEditable(bool v);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool v) { selectable_ = v; }
  TextInputTraits& traits() { return traits_; }
  bool isSecureTextEntry() const { return traits_.secureTextEntry; }
  void setSecureTextEntry(bool v) { traits_.secureTextEntry = v; }
  gfx::EdgeInsets textContainerInset() const { return containerInset_; }
  void setTextContainerInset(gfx::EdgeInsets e) { containerInset_ = e; updateContentSize(); }
  double lineFragmentPadding() const { return padding_; }
  void setLineFragmentPadding(double p) { padding_ = p; updateContentSize(); }
  std::shared_ptr<View> inputView() const override { return inputView_; }
  void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }

  void setDelegate(std::weak_ptr<TextViewDelegate> d);
  // Height of the text laid out in the current width, with the container insets.
  double textHeight() const;
  // Number of lines the text takes in the current width.
  long numberOfLines() const;

  bool isEditing() const { return editing_; }
  bool insertText(const std::string& text);
  bool deleteBackward();
  bool replaceRange(TextRange range, const std::string& text);
  std::size_t cursor() const { return buffer_.cursor(); }
  void setCursor(std::size_t i) { buffer_.setCursor(i); }

  bool canBecomeFirstResponder() const override { return editable_ && !isHidden(); }
  bool becomeFirstResponder() override;
  bool canResignFirstResponder() const override;
  bool usesKeyboard() const override { return editable_; }
  void setFrame(gfx::Rect frame) override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

private:
  void updateContentSize();
  bool edit(TextRange range, const std::string& text);
  double textWidth() const;

  TextBuffer buffer_;
  gfx::TextRuns runs_;
  gfx::Font font_ = gfx::Font::system(12);
  gfx::Color textColor_ = gfx::Color::black();
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  bool editable_ = true;
  bool selectable_ = true;
  TextInputTraits traits_;
  gfx::EdgeInsets containerInset_{8, 0, 8, 0};
  double padding_ = 5;
  std::shared_ptr<View> inputView_;
  std::weak_ptr<TextViewDelegate> textDelegate_;
  bool editing_ = false;
};

}  // namespace ui
