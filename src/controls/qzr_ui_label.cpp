/*
 * Builds form controls from property strings: a label, a multi-line text view and a date panel.
 * For the first two, setProperty puts back defaults, reads the keys in an order where later steps
 * lean on earlier ones, and sets the frame last, once font, text and sizes are known. Text view
 * edits come in through a notification, refit the height, apply the length limit and then reach
 * the delegate. On phones its focus changes bind and release one shared keyboard. The date panel
 * creates its children after construction, and its size and button row are laid out together.
 */
#include "controls/qzr_ui_label.h"

#include <cmath>

#include "controls/qzr_keyboard_view.h"
#include "controls/qzr_property_string.h"
#include "core/qzr_device_facts.h"
#include "framework/qzr_theme_color.h"
#include "core/image_ext.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/text.h"

namespace {

// Passes the control itself as a shared pointer, so the control must already be owned by one when
// this is called.
void post(const char* name, sys::Object& control) {
  sys::NotificationCenter::shared().post(name, sys::Param(control.shared_from_this()));
}

}  // namespace

// A fixed answer: the label's reset therefore starts from white text until a property string sets
// a colour.
bool qzrDarkBackground() { return true; }

// ---- qzrUILabel

qzrUILabel::qzrUILabel() { setProperty(""); }

std::shared_ptr<qzrUILabel> qzrUILabel::initWithProperty(std::string_view property) {
  auto label = std::make_shared<qzrUILabel>();
  label->setProperty(property);
  return label;
}

std::shared_ptr<qzrUILabel> qzrUILabel::initWithProperty(std::string_view property, double cellWidth,
                                                         double cellHeight) {
  auto label = std::make_shared<qzrUILabel>();
  // The cell size has to be in place before setProperty, which reads both values for the default
  // frame.
  label->cellWidth_ = cellWidth;
  // Takes a quarter off the cell height: 40 gives 40 - 10 = 30. A height of 0 falls back to 30
  // with nothing taken off.
  label->cellHeight_ = (cellHeight > 0 ? cellHeight : 30) - cellHeight / 4;
  label->setProperty(property);
  return label;
}

// The constructor runs this with an empty string, so a label has usable defaults and a frame
// before it is configured. An empty string skips the key handling but still sets the frame.
void qzrUILabel::setProperty(std::string_view property) {
  tagcode_.clear();
  margins_ = gfx::EdgeInsets{};
  setBackgroundColor(gfx::Color::clear());
  setTextColor(qzrDarkBackground() ? gfx::Color::white() : gfx::Color::black());
  setFont(qzrControlFont(15));
  setContentMode(ui::ContentMode::Center);
  QzrPropertyTable table;
  setqzrProperty(table, property);
  if (!property.empty()) {
    if (auto* v = qzrPropertyValue(table, "tag")) tagcode_ = *v;
    if (auto* v = qzrPropertyValue(table, "lines")) setNumberOfLines(qzrPropertyInt(*v));
    auto* bg = qzrPropertyValue(table, "backgroundcolor");
    setBackgroundColor(bg ? qzrPropertyColor(*bg) : gfx::Color::clear());
    const std::string* text = qzrPropertyRaw(table, "text");
    setText(text ? *text : std::string());
    auto* color = qzrPropertyValue(table, "textcolor");
    // A configured colour on the page (no fill of its own) follows the skin's pages.
    textColour_ = {};
    if (color && bg) {
      // A label with its own fill keeps the configured colour as it is. textColour_ stays in the
      // empty state set above, so no skin source is attached.
      setTextColor(qzrPropertyColor(*color));
    } else if (color) {
      // The parsed colour is captured by value, so the page colour can be worked out again later
      // without the property string.
      textColour_ = qzrSkinColour([onPage = qzrPropertyColor(*color)] {
        return qzrThemeColor::qzrThemeTextColorOnPage(onPage);
      });
      setTextColor(textColour_.colour());
    } else {
      textColour_ = qzrSkinColour(&qzrThemeColor::qzrThemeTextColorLabel);
      setTextColor(textColour_.colour());
    }
    if (auto* v = qzrPropertyValue(table, "textalignment")) setTextAlignment(qzrPropertyAlignment(*v));
    auto* font = qzrPropertyValue(table, "font");
    setFont(qzrControlFont(font ? qzrPropertyFontSize(*font) : 15));
    if (auto* v = qzrPropertyValue(table, "enabled")) setEnabled(qzrPropertyFlag(*v));
    if (auto* v = qzrPropertyValue(table, "adjustsfontsizetofitwidth")) {
      setAdjustsFontSizeToFitWidth(qzrPropertyFlag(*v));
      // Runs after "lines" and so overrides it: lines of 3 with fitting switched on ends as one
      // line.
      if (qzrPropertyFlag(*v)) setNumberOfLines(1);
    }
    // Replaces the height given by the factory. It must be read before the rule below, which uses
    // cellHeight_ as the default height.
    if (auto* v = qzrPropertyValue(table, "height")) cellHeight_ = qzrPropertyNumber(*v);
  }
  const std::string* rect = qzrPropertyValue(table, "rect");
  QzrRectRule rule{gfx::Rect(10, qzrDeviceIsPad() ? 2 : 7, 90, cellHeight_), cellWidth_, qzrControlBaseHeight()};
  setFrame(qzrPropertyRect(rect ? *rect : ",,,", rule));
}

void qzrUILabel::layoutSubviews() {
  ui::Label::layoutSubviews();
  // The colour is set only when the skin source hands back a new one; other layout passes leave it
  // alone.
  if (auto renewed = textColour_.renewed(textColor())) setTextColor(*renewed);
}

// Shrinks the drawing area by the margins: a width of 90 with 5 left and 10 right draws in 75,
// starting 5 further in. setProperty zeroes the margins, so set them after it.
void qzrUILabel::drawTextInRect(gfx::Context& context, gfx::Rect rect) {
  ui::Label::drawTextInRect(context, gfx::Rect(rect.origin.x + margins_.left, rect.origin.y + margins_.top,
                                               rect.size.width - margins_.left - margins_.right,
                                               rect.size.height - margins_.top - margins_.bottom));
}

// ---- qzrUITextView

qzrUITextView::qzrUITextView() {
  changeToken_ = sys::NotificationCenter::shared().addObserver(
      ui::TextViewTextDidChangeNotification, [this](const sys::Notification& n) {
        // The notification name is shared by all text views, so the sender is compared with this
        // one. The cast brings both pointers to the same base type. The handler holds a bare this,
        // so the registration must not outlive the view.
        if (n.object.asObject<sys::Object>().get() == static_cast<sys::Object*>(this)) textViewDidChange();
      });
  setProperty("");
}

std::shared_ptr<qzrUITextView> qzrUITextView::initWithProperty(std::string_view property) {
  auto view = std::make_shared<qzrUITextView>();
  view->setProperty(property);
  return view;
}

void qzrUITextView::setProperty(std::string_view property) {
  tagcode_.clear();
  checkdata_ = false;
  sendaction_ = false;
  keyboardBits_ = kQzrKeyIsSys;
  layer().cornerRadius = 5;
  setTextAlignment(gfx::TextAlignment::Left);
  layer().borderColor = gfx::Color::lightGrey();
  setBackgroundColor(gfx::Color::white());
  traits().autocorrectionType = ui::AutocorrectionType::No;
  maxLines_ = minLines_ = 0;
  minHeight_ = 0;
  maxHeight_ = std::numeric_limits<double>::max();
  gfx::Font font = qzrControlFont(15);

  QzrPropertyTable table;
  setqzrProperty(table, property);
  if (property.empty()) {
    setFont(font);
  } else {
    if (auto* v = qzrPropertyValue(table, "tag")) tagcode_ = *v;
    ui::KeyboardType type = ui::KeyboardType::Default;
    if (auto* v = qzrPropertyValue(table, "keyboardtype"); v && *v == "number") {
      // Clearing the system bit is what lets setQzrKeyboardTypeFor choose the app's own keyboard
      // on a phone. It comes before "type", which starts from the current bits.
      keyboardBits_ &= ~kQzrKeyIsSys;
      type = ui::KeyboardType::NumbersAndPunctuation;
    }
    if (auto* v = qzrPropertyValue(table, "maxlines")) maxLines_ = qzrPropertyInt(*v);
    if (auto* v = qzrPropertyValue(table, "minlines")) minLines_ = qzrPropertyInt(*v);
    const std::string* text = qzrPropertyRaw(table, "text");
    // Turns the two-character sequences \n and \r of the property string into real line breaks.
    std::string shown = text ? sys::replaceAll(sys::replaceAll(*text, "\\n", "\n"), "\\r", "\r") : "";
    setText(shown);
    if (auto* v = qzrPropertyValue(table, "textalignment")) setTextAlignment(qzrPropertyAlignment(*v));
    if (auto* v = qzrPropertyValue(table, "font")) font.size = qzrPropertyNumber(*v);
    if (auto* v = qzrPropertyValue(table, "enabled")) {
      // Must follow the white fill set above, because switching editing off clears the background.
      // With interaction off as well, the text cannot be scrolled or selected by touch.
      setEditable(qzrPropertyFlag(*v));
      setUserInteractionEnabled(qzrPropertyFlag(*v));
    }
    if (auto* v = qzrPropertyValue(table, "textcolor")) setTextColor(qzrPropertyColor(*v));
    if (auto* v = qzrPropertyValue(table, "checkdata")) checkdata_ = qzrPropertyFlag(*v);
    if (auto* v = qzrPropertyValue(table, "password")) setSecureTextEntry(qzrPropertyFlag(*v));
    if (auto* v = qzrPropertyValue(table, "maxlen")) maxlen_ = qzrPropertyInt(*v);
    // Needs maxlen_ from the line before: without a positive limit the action stays off even when
    // its flag is set.
    if (auto* v = qzrPropertyValue(table, "maxaction")) sendaction_ = qzrPropertyFlag(*v) && maxlen_ > 0;
    if (auto* v = qzrPropertyValue(table, "type")) keyboardBits_ = qzrPropertyFlagList(*v, keyboardBits_);
    setQzrKeyboardTypeFor(type);
    // Set after the line limits are read, since setFont turns them into heights, and before
    // setFrame, which applies those heights.
    setFont(font);
  }
  const std::string* rect = qzrPropertyValue(table, "rect");
  double width = qzrScreenWidth() - 30;
  QzrRectRule rule{gfx::Rect(10, qzrDeviceIsPad() ? 1 : 3, width, qzrDeviceIsPad() ? 32 : 37), width, qzrControlBaseHeight()};
  setFrame(qzrPropertyRect(rect ? *rect : ",,,", rule));
}

// The app's own keyboard needs three things: a phone, the system bit cleared and a numeric type.
// The trait then goes to Default, as the input view takes the place of the system keyboard. In
// other cases the input view is removed, so a view configured again does not keep the old one.
void qzrUITextView::setQzrKeyboardTypeFor(ui::KeyboardType type) {
  ownKeyboard_ = false;
  if (!qzrDeviceIsPad()) {
    bool numeric = type == ui::KeyboardType::NumbersAndPunctuation || type == ui::KeyboardType::NumberPad ||
                   type == ui::KeyboardType::PhonePad || type == ui::KeyboardType::DecimalPad;
    ownKeyboard_ = !(keyboardBits_ & kQzrKeyIsSys) && numeric;
  }
  traits().keyboardType = ownKeyboard_ ? ui::KeyboardType::Default : type;
  if (ownKeyboard_) {
    if (auto keyboard = qzrKeyboardView::shareKeyboardView()) setInputView(keyboard);
  } else {
    setInputView(nullptr);
  }
}

void qzrUITextView::setEditable(bool editable) {
  ui::TextView::setEditable(editable);
  if (!editable) setBackgroundColor(gfx::Color::clear());
}

void qzrUITextView::setFont(gfx::Font font) {
  ui::TextView::setFont(std::move(font));
  // Both height limits derive from the line height, so a new font means computing them again from
  // the stored line counts.
  setMaxNumberOfLines(maxLines_);
  setMinNumberOfLines(minLines_);
}

// With insets of 8 and 8 and a line height of 17.9, three lines need 16 + 53.7 = 69.7, rounded up
// to 70 so the last line is not clipped.
double qzrUITextView::heightOfLines(int lines) const {
  gfx::EdgeInsets inset = textContainerInset();
  double line = gfx::FontMetrics::current().lineHeight(font());
  return std::ceil(inset.top + inset.bottom + lines * line);
}

void qzrUITextView::setMaxNumberOfLines(std::int32_t n) {
  // Below 1 means no limit: the height becomes the largest double, which never wins the std::min
  // in setFrame.
  if (n < 1) {
    maxLines_ = 0;
    maxHeight_ = std::numeric_limits<double>::max();
    return;
  }
  maxLines_ = n;
  maxHeight_ = heightOfLines(n);
}

void qzrUITextView::setMinNumberOfLines(std::int32_t n) {
  if (n < 1) {
    minLines_ = 0;
    minHeight_ = 0;
    return;
  }
  minLines_ = n;
  minHeight_ = heightOfLines(n);
}

// Fits the height to the text when a line limit is set. A frame without positive width and height
// is ignored and the old one stays. The base class setFrame is called directly, as calling this
// override again would recurse.
void qzrUITextView::setFrame(gfx::Rect frame) {
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  ui::TextView::setFrame(frame);
  // The frame is applied first so that the text is measured at its new width.
  double content = std::ceil(textHeight());
  double h = content;
  // The minimum is applied before the maximum, so the maximum wins if they conflict. With limits
  // of 40 and 100, content of 25 gives 40 and content of 250 gives 100.
  if (minLines_ > 0 && minHeight_ > 0) h = std::max(content, minHeight_);
  else minHeight_ = 0;
  if (maxLines_ > 0 && maxHeight_ > 0) h = std::min(h, maxHeight_);
  else maxHeight_ = std::numeric_limits<double>::max();
  if (minLines_ == 0 && maxLines_ == 0) return;
  if (frame.size.height == h) return;
  // The delegate hears of the change before it happens and gets the height of the surrounding row:
  // the top offset counts twice, as equal space above and below. For h = 60 at y = 3 that is 66.
  if (auto d = delegate_.lock()) d->qzrUIBaseView_willChangeHeight(*this, h + 2 * frame.origin.y);
  if (h <= frame.size.height) {
    double single = gfx::FontMetrics::current().measure(text(), font()).height;
    h = std::max(h, single);
  }
  ui::TextView::setFrame(gfx::Rect(frame.origin, {frame.size.width, h}));
  if (content >= maxHeight_ && !isScrollEnabled()) flashScrollIndicators();
}

void qzrUITextView::textViewDidChange() {
  // Holds the view alive to the end, as a delegate call below may release its last owner.
  auto keep = weak_from_this().lock();
  setFrame(frame());
  std::string current = text();
  std::int64_t length = static_cast<std::int64_t>(sys::utf16Length(current));
  // Length counts UTF-16 units, so a character outside the basic plane counts as two. With a limit
  // of 6, five units are a plain change, six give up the focus and report, and seven are cut back
  // to six. A limit below 1 switches the check off.
  if (!current.empty() && maxlen_ >= 1 && length >= maxlen_) {
    if (length > maxlen_) {
      setText(sys::utf16SubstringTo(current, static_cast<std::size_t>(maxlen_)));
      return;
    }
    resignFirstResponder();
    if (auto d = delegate_.lock()) d->qzrUIBaseView_textchange(*this, text());
    if (sendaction_)
      if (auto d = delegate_.lock()) d->qzrUIBaseView_textmaxlen(*this, text());
    return;
  }
  if (auto d = delegate_.lock()) d->qzrUIBaseView_textchange(*this, text());
}

bool qzrUITextView::becomeFirstResponder() {
  bool ok = ui::TextView::becomeFirstResponder();
  if (ok) {
    // The keyboard is bound before the notification goes out, so observers find it already
    // attached to this view.
    qzrUITextViewGainedFocus(*this);
    post(kQzrShowKeyBoard, *this);
  }
  return ok;
}

void qzrUITextView::qzrUITextViewGainedFocus(ui::View& sender) {
  if (qzrDeviceIsPad()) return;
  auto keyboard = qzrKeyboardView::existingKeyboardView();
  if (!keyboard) return;
  keyboard->setTextView(sender.sharedView());
  if (!(keyboardBits_ & kQzrKeyIsSys)) keyboard->addCustomButton("More-Key", "123");
  keyboard->setKeyboardViewType(keyboardBits_);
}

void qzrUITextView::unbindKeyboard() {
  if (qzrDeviceIsPad()) return;
  auto keyboard = qzrKeyboardView::existingKeyboardView();
  // When another view has already taken the shared keyboard, it is left alone; otherwise a late
  // loss of focus would detach the new owner.
  if (keyboard && keyboard->textView().get() == this) {
    keyboard->removeCustomButton();
    keyboard->setTextView(nullptr);
  }
}

bool qzrUITextView::resignFirstResponder() {
  // While focused, the unbinding is left to didResignFirstResponder. Without focus that hook has
  // nothing to report, so the keyboard is released directly below.
  if (isFirstResponder()) return ui::TextView::resignFirstResponder();
  unbindKeyboard();
  return true;
}

void qzrUITextView::didResignFirstResponder() {
  ui::TextView::didResignFirstResponder();
  unbindKeyboard();
}

// ---- qzrUIDatePicker

qzrUIDatePicker::qzrUIDatePicker(gfx::Rect frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.3));
  showButtons_ = false;
}

// The children are made here and not in the constructor, because makeParts needs shared_from_this,
// which works only once a shared pointer owns the panel. The frame starts empty; setting one later
// does the layout.
std::shared_ptr<qzrUIDatePicker> qzrUIDatePicker::create() {
  auto panel = std::make_shared<qzrUIDatePicker>(gfx::Rect());
  panel->makeParts();
  return panel;
}

void qzrUIDatePicker::makeParts() {
  if (picker_) return;
  // The panel owns the picker and buttons, and they own these actions. A strong pointer in the
  // actions would form a cycle and keep the panel alive.
  std::weak_ptr<qzrUIDatePicker> weak = std::static_pointer_cast<qzrUIDatePicker>(shared_from_this());
  picker_ = std::make_shared<ui::DatePicker>();
  picker_->setDatePickerMode(ui::DatePickerMode::Date);
  picker_->setLocale("zh_Hans_CN");
  // A fixed zone keeps the chosen day independent of the device's own time zone.
  picker_->setTimeZone("Asia/Shanghai");
  picker_->setMinimumDate(0.0);
  picker_->setMaximumDate(sys::Clock::now());
  picker_->setBackgroundColor(gfx::Color::white());
  picker_->addAction([weak](ui::Control&) {
    if (auto self = weak.lock()) self->shouldDatePickerChanged();
  }, ui::ControlEventValueChanged);
  addSubview(picker_);
  auto makeButton = [&](const char* title, void (qzrUIDatePicker::*action)()) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setBackgroundImage(imageQzrNamed("QZRButtonBackSmall.png"), ui::ControlStateNormal);
    button->setTitle(std::string(title), ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
    button->addAction([weak, action](ui::Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    }, ui::ControlEventTouchUpInside);
    addSubview(button);
    return button;
  };
  // Shares its handler with the picker's value change, so the delegate can receive the same date
  // twice: when the wheel stops and again on this button.
  ok_ = makeButton("确 定", &qzrUIDatePicker::shouldDatePickerChanged);
  back_ = makeButton("返 回", &qzrUIDatePicker::shouldCancel);
  setShowBtn(false);
}

void qzrUIDatePicker::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  addSubControl();
}

void qzrUIDatePicker::addSubControl() {
  if (!picker_) return;
  // Gives the picker the full panel height first; setShowBtn then takes off the button row if it
  // is showing.
  picker_->setFrame(gfx::Rect(0, 0, qzrScreenWidth(), frame().size.height));
  setShowBtn(showButtons_);
}

// Keeps the choice for later layouts and places the buttons under the picker. The 40 is taken from
// the panel's bounds, so repeated calls do not shrink the picker further. In a panel 320 wide and
// 256 high, with the picker as wide, the picker gets 216, the gap is 160 / 3 = 53.3, and the
// buttons sit at x 53 and 186, y 221.
void qzrUIDatePicker::setShowBtn(bool show) {
  showButtons_ = show;
  if (ok_) ok_->setHidden(!show);
  if (back_) back_->setHidden(!show);
  if (!show || !picker_) return;
  gfx::Rect before = picker_->frame();
  double gap = (before.size.width - 160) / 3;
  double x1 = std::trunc(before.origin.x + gap);
  gfx::Rect b = bounds();
  picker_->setFrame(gfx::Rect(b.origin.x, b.origin.y, b.size.width, b.size.height - 40));
  gfx::Rect p = picker_->frame();
  ok_->setFrame(gfx::Rect(x1, p.maxY() + 5, 80, 30));
  double x2 = std::trunc(x1 + ok_->frame().size.width + (p.size.width - 160) / 3);
  back_->setFrame(gfx::Rect(x2, p.maxY() + 5, 80, 30));
}

void qzrUIDatePicker::setCurDate(std::optional<double> date) {
  // No date means the current time; the change is not animated.
  if (picker_) picker_->setDate(date ? *date : sys::Clock::now(), false);
}

void qzrUIDatePicker::shouldDatePickerChanged() {
  if (delegate_ && picker_) delegate_->qzrUIDatePicker_selectDate(*this, picker_->date());
}

// The panel is hidden but stays in its parent, and the delegate is not told.
void qzrUIDatePicker::shouldCancel() { setHidden(true); }
