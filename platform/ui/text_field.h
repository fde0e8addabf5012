// ui::TextField: one line of editable text with a placeholder, secure entry, keyboard and
// return-key types, a clear button and optional side and input views. Edits go through the
// delegate, send editing-changed and post the text-did-change notification.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/control.h"
#include "platform/ui/text_buffer.h"

namespace ui {

// The delegate interface refers to the field before the class is defined.
class TextField;

// Inline constants in a header give every source file that includes it the same definition.
// Observers must register with these exact names, since the field posts by name.
inline constexpr const char* TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

enum class KeyboardType {
  Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4, PhonePad = 5,
  NamePhonePad = 6, EmailAddress = 7, DecimalPad = 8
};
// Values count up from 0, so Go is 1, Done is 9 and EmergencyCall is 10. An entry inserted in the
// middle would renumber those after it.
enum class ReturnKeyType { Default = 0, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class AutocapitalizationType { None = 0, Words, Sentences, AllCharacters };
enum class AutocorrectionType { Default = 0, No, Yes };
enum class TextBorderStyle { None = 0, Line, Bezel, RoundedRect };
// Judged against the editing state by TextField::shows: WhileEditing is true only while editing_
// is set, and UnlessEditing is its opposite.
enum class TextFieldViewMode { Never = 0, WhileEditing, UnlessEditing, Always };

// Every operation is optional: nothing = not implemented (the edit or change goes ahead).
class TextFieldDelegate {
public:
  virtual ~TextFieldDelegate() = default;
  virtual std::optional<bool> textFieldShouldBeginEditing(TextField&) { return {}; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  // Asked from canResignFirstResponder, so it can be called without editing ending afterwards.
  // Work that belongs to the end of editing goes in textFieldDidEndEditing.
  virtual std::optional<bool> textFieldShouldEndEditing(TextField&) { return {}; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // Typing passes a range of length 0 at the cursor; deleting passes the doomed range with an
  // empty replacement. The text in the field is still the old one during the call.
  virtual std::optional<bool> shouldChangeCharactersInRange(TextField&, TextRange, const std::string&) { return {}; }
  // Also asked when the field is already empty.
  virtual std::optional<bool> textFieldShouldClear(TextField&) { return {}; }
  // A false answer stops everything the return key does: no end-on-exit event is sent and the
  // field keeps focus.
  virtual std::optional<bool> textFieldShouldReturn(TextField&) { return {}; }
};

// Settings shared by the text inputs.
struct TextInputTraits {
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  AutocapitalizationType autocapitalizationType = AutocapitalizationType::Sentences;
  AutocorrectionType autocorrectionType = AutocorrectionType::Default;
  // Changes only how the text is shown. The buffer and text() keep the real characters.
  bool secureTextEntry = false;
};

// Text and cursor live in a TextBuffer, while this class adds focus, delegate questions, events
// and drawing. Side views are real subviews placed by layoutSubviews; the clear button and border
// are painted in drawRect.
class TextField : public Control {
public:
  TextField();
  explicit TextField(gfx::Rect frame);
  std::string className() const override { return "UITextField"; }

  // The reference points into the buffer, so copy the string if it is needed after an edit.
  const std::string& text() const { return buffer_.text(); }
  // Set from code: no delegate question, no notification.
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); setNeedsDisplay(); }
  const gfx::Font& font() const { return font_; }
  void setFont(gfx::Font f) { font_ = std::move(f); setNeedsDisplay(); }
  const gfx::Color& textColor() const { return textColor_; }
  void setTextColor(gfx::Color c) { textColor_ = std::move(c); setNeedsDisplay(); }
  gfx::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(gfx::TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; setNeedsDisplay(); }
  // Writing through this reference asks for no redraw. Use setSecureTextEntry when the change
  // should show at once.
  TextInputTraits& traits() { return traits_; }
  const TextInputTraits& traits() const { return traits_; }
  bool isSecureTextEntry() const { return traits_.secureTextEntry; }
  void setSecureTextEntry(bool v) { traits_.secureTextEntry = v; setNeedsDisplay(); }
  KeyboardType keyboardType() const { return traits_.keyboardType; }
  void setKeyboardType(KeyboardType t) { traits_.keyboardType = t; }
  ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
  void setReturnKeyType(ReturnKeyType t) { traits_.returnKeyType = t; }
  TextFieldViewMode clearButtonMode() const { return clearMode_; }
  // The clear button is drawn and not a subview, so a redraw is requested here, whereas the side
  // view modes request layout.
  void setClearButtonMode(TextFieldViewMode m) { clearMode_ = m; setNeedsDisplay(); }
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool v) { clearsOnBegin_ = v; }
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool v) { adjusts_ = v; }
  double minimumFontSize() const { return minimumFontSize_; }
  // Has an effect only when positive and when adjustsFontSizeToFitWidth is on; both drawing
  // methods check for the two together.
  void setMinimumFontSize(double s) { minimumFontSize_ = s; }
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> v);
  TextFieldViewMode leftViewMode() const { return leftMode_; }
  void setLeftViewMode(TextFieldViewMode m) { leftMode_ = m; setNeedsLayout(); }
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> v);
  TextFieldViewMode rightViewMode() const { return rightMode_; }
  void setRightViewMode(TextFieldViewMode m) { rightMode_ = m; setNeedsLayout(); }
  // A custom keyboard instead of the system one.
  std::shared_ptr<View> inputView() const override { return inputView_; }
  // Only stores the view. If the field already has focus, call reloadInputViews so that the
  // keyboard code hears of it.
  void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
  const std::shared_ptr<View>& inputAccessoryView() const { return accessory_; }
  void setInputAccessoryView(std::shared_ptr<View> v) { accessory_ = std::move(v); }
  // Tells the keyboard machinery the input view changed (posts the show notification again).
  void reloadInputViews();

  // Held weakly, so the caller keeps the delegate alive. Once it is gone, questions count as
  // unanswered and edits go ahead.
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  bool isEditing() const { return editing_; }
  std::size_t cursor() const { return buffer_.cursor(); }
  // An index beyond the end is clamped to the text length.
  void setCursor(std::size_t utf16Index) { buffer_.setCursor(utf16Index); }

  // ---- editing as the keyboard does it (false when refused)
  bool insertText(const std::string& text);
  // Returns false at the start of the text as well as on refusal, so false does not prove that the
  // delegate said no.
  bool deleteBackward();
  bool replaceRange(TextRange range, const std::string& text);
  // The clear button.
  bool clear();
  // The return key: asks the delegate; sends editing-did-end-on-exit.
  bool pressReturn();
  bool hasText() const { return !buffer_.text().empty(); }
  bool isClearButtonShown() const;

  // ---- geometry and drawing hooks (overridable)
  virtual gfx::Rect textRectForBounds(gfx::Rect bounds) const;
  // Forwards through the virtual textRectForBounds, as the placeholder version does, so overriding
  // that one method moves all three rectangles.
  virtual gfx::Rect editingRectForBounds(gfx::Rect bounds) const { return textRectForBounds(bounds); }
  virtual gfx::Rect placeholderRectForBounds(gfx::Rect bounds) const { return textRectForBounds(bounds); }
  virtual gfx::Rect clearButtonRectForBounds(gfx::Rect bounds) const;
  virtual void drawTextInRect(gfx::Context& context, gfx::Rect rect);
  virtual void drawPlaceholderInRect(gfx::Context& context, gfx::Rect rect);
  // What the text shows as (bullets for secure entry).
  std::string displayText() const;

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  // A const query that may still call the delegate.
  bool canResignFirstResponder() const override;
  bool usesKeyboard() const override { return true; }
  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
  // Turns editing_ on and announces the start to targets, then the delegate, then notification
  // observers. An override that skips this version leaves the field refusing edits.
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

private:
  // The shared path for typed, deleted and replaced text. It returns false, with the buffer
  // untouched, when the field is not editing or the delegate refuses.
  bool edit(TextRange range, const std::string& text);
  bool shows(TextFieldViewMode mode) const;

  TextBuffer buffer_;
  std::string placeholder_;
  gfx::Font font_ = gfx::Font::system(17);
  gfx::Color textColor_ = gfx::Color::black();
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  TextInputTraits traits_;
  TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
  bool clearsOnBegin_ = false;
  bool adjusts_ = false;
  // 0 means no minimum is set, which leaves shrinking off even when adjusts_ is true.
  double minimumFontSize_ = 0;
  std::shared_ptr<View> leftView_;
  TextFieldViewMode leftMode_ = TextFieldViewMode::Never;
  std::shared_ptr<View> rightView_;
  TextFieldViewMode rightMode_ = TextFieldViewMode::Never;
  std::shared_ptr<View> inputView_;
  std::shared_ptr<View> accessory_;
  // Weak so that a delegate owning the field does not form an ownership cycle with it.
  std::weak_ptr<TextFieldDelegate> delegate_;
  // Changed only by the two responder hooks, so it follows focus and cannot be set from outside.
  bool editing_ = false;
};

}  // namespace ui
